/*
 * Returns the one UiSettings instance, created on first use.
 */
#include "ui/ui_settings.h"

namespace orvex::ui {

UiSettings& ui_settings() {
  static UiSettings s;
  return s;
}

}  // namespace orvex::ui
