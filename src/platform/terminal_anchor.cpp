// Keeps the terminal library non-empty; the front end lives beside it.
namespace orvex::platform { int terminal_library_anchor = 0; }
