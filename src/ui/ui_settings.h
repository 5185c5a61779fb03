#pragma once
// Program-wide switches of the form services.  The start-up code sets them
// once before anything is shown; until then they have the services' own
// defaults (all off).  The light-bar menu's wrap switch is kept by the menu
// itself (set_menu_wrap in ui/menu.h).  The form services never draw a status
// line on row 0, so that switch needs no field here.
namespace orvex::ui {

struct UiSettings {
  // Typing past the end of an input field keeps the cursor on its last
  // position; the field is left only by Enter or a cursor key.  Off: filling
  // the last position leaves the field as Enter would.
  bool confirm = false;
  // Up in the first field and Down in the last field end the form input.
  // Off: the cursor stays in that field.
  bool exit_at_edges = false;
  // Insert mode of the form input; the Ins key toggles it and the mode holds
  // from one form to the next.
  bool insert = false;
};

UiSettings& ui_settings();

}  // namespace orvex::ui
