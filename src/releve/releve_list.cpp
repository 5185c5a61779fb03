#include "releve/releve_list.h"

#include "frame/frame.h"

namespace orvex::releve {

ListState& list_state() {
  static ListState state;
  return state;
}

void releve_list() { frame::O5QUIT(); }

}  // namespace orvex::releve
