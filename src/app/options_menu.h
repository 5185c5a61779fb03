#pragma once
// The options menu of the relevé list.  It dispatches to the species list
// and to packing, so it sits above both.
namespace orvex::app {

// The options menu; returns to the relevé list after one choice or Esc.
void O5OPTIO3();

}  // namespace orvex::app
