/*
 * Draws the fixed dialog pieces onto the shared virtual screen: shadowed boxes, three-dimensional
 * frames, OK and Ja/Nein buttons driven by menu_to, the row-24 key legend and a progress gauge
 * with its free-space line. Routines that switch colour keep the caller's colour string from
 * set_color or color_query and set it again before returning; panel is the one that leaves its own
 * colour current. Free-space figures come from a replaceable provider and otherwise from the
 * platform's drive and memory queries.
 */
#include "ui/dialogs.h"

#include <vector>

#include "platform/drives.h"
#include "platform/host_info.h"
#include "ui/menu.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace orvex::ui {

namespace {

// Empty until set_free_space_provider stores a function; while empty, free_space() uses
// default_free_space().
FreeSpaceProvider g_provider;

FreeSpace default_free_space() {
  FreeSpace fs;
  fs.drive = platform::current_drive();
  fs.drive_bytes = platform::disk_free();
  // Drive C is asked separately, whatever the current drive is.
  fs.c_bytes = platform::disk_free('C');
  fs.memory_kb = platform::free_memory_kb();
  return fs;
}

constexpr uint8_t kLightShade = 176;
constexpr uint8_t kDarkShade = 178;
constexpr int kGaugeRow = 11;
constexpr int kGaugeCol = 20;

}  // namespace

DialogColors& dialog_colors() {
  static DialogColors colors;
  return colors;
}

void set_free_space_provider(FreeSpaceProvider provider) { g_provider = std::move(provider); }

FreeSpace free_space() { return g_provider ? g_provider() : default_free_space(); }

int64_t megabytes(int64_t bytes) {
  if (bytes <= 0) return 0;
  // Rounds half up: 1499999 bytes give 1, 1500000 give 2; zero or negative counts give 0.
  return (bytes + 500000) / 1000000;
}

std::string free_space_line(const FreeSpace& fs) {
  std::string s = "Freier Speicher -  Daten ";
  s += fs.drive;
  s += ": " + std::to_string(megabytes(fs.drive_bytes));
  s += " MB / Temp C: " + std::to_string(megabytes(fs.c_bytes));
  s += " MB / RAM: " + std::to_string(fs.memory_kb < 0 ? 0 : fs.memory_kb);
  s += " KB    ";
  return s;
}

void FLAECHE(int top, int left, int bottom, int right, int /*ignored*/) {
  VirtualScreen& scr = screen();
  // set_color returns the colour that was current, so the shadow attribute is read in FARB_SCHAT
  // and the caller's colour comes back for the box.
  const std::string caller = set_color(dialog_colors().FARB_SCHAT);
  // The shadow re-colours what is already there, so the old screen shows
  // through it dimmed; it is drawn before the box so that the box's own
  // cells are cleared afterwards.
  const uint8_t shadow = standard_attr();
  for (int r = top + 1; r <= bottom + 1; ++r) {
    if (r < 0 || r >= VirtualScreen::kRows) continue;
    for (int c = left + 2; c <= right + 2; ++c) {
      if (c < 0 || c >= VirtualScreen::kCols) continue;
      scr.put(r, c, scr.at(r, c).ch, shadow);
    }
  }
  set_color(caller);
  // Clearing and framing run in the caller's colour, restored just above.
  clear_region(top, left, bottom, right);
  box(top, left, bottom, right);
}

void BUTTON3(int top, int left, int bottom, int right, int raised) {
  const std::string caller = color_query();
  // The standard background: the text between the first "/" and the first
  // ",", as the query gives it ("N/W,GR+/GR,..." -> "W").
  const size_t slash = caller.find('/');
  const size_t comma = caller.find(',');
  std::string bg = "N";
  if (slash != std::string::npos && (comma == std::string::npos || slash < comma))
    bg = caller.substr(slash + 1, comma == std::string::npos ? std::string::npos : comma - slash - 1);
  // Example: a background of "W" gives "W+/W" for the light edges and "n/W" for the dark ones.
  const uint8_t light = parse_color_part(bg + "+/" + bg);
  const uint8_t dark = parse_color_part("n/" + bg);
  const uint8_t top_left = raised ? light : dark;
  const uint8_t bottom_right = raised ? dark : light;

  clear_region(top, left, bottom, right);
  // Horizontal lines cover the columns strictly between the corners: left 10, right 19 gives 8
  // cells at columns 11 to 18.
  const int inner = right - left - 1;
  if (inner > 0) {
    const std::string line(inner, static_cast<char>(196));
    write_at_attr(top, left + 1, line, top_left);
    write_at_attr(bottom, left + 1, line, bottom_right);
  }
  for (int r = top + 1; r < bottom; ++r) {
    write_at_attr(r, left, "\xB3", top_left);
    write_at_attr(r, right, "\xB3", bottom_right);
  }
  // Corners are written last, over the line ends.
  write_at_attr(top, left, "\xDA", top_left);       // 218
  write_at_attr(bottom, left, "\xC0", top_left);    // 192
  write_at_attr(top, right, "\xBF", bottom_right);  // 191
  write_at_attr(bottom, right, "\xD9", bottom_right);  // 217
  set_color(caller);
}

bool OK(int row, int col) {
  BUTTON3(row, col, row + 2, col + 9, 1);
  // The menu's result is not used; the function returns true whatever key ended it.
  menu_to({{row + 1, col + 2, "  OK  "}}, 1);
  return true;
}

bool JANEIN(int row, int col, int preset) {
  BUTTON3(row, col, row + 3, col + 9, 1);
  const std::vector<MenuItem> items = {{row + 1, col + 2, " Ja   "}, {row + 2, col + 2, " Nein "}};
  // Only answers 1 and 2 leave the loop; any other result of menu_to redraws the menu on the
  // preset.
  for (;;) {
    const int answer = menu_to(items, preset);
    if (answer == 1) return true;
    if (answer == 2) return false;
  }
}

void RETESC24() {
  const std::string caller = set_color(dialog_colors().FTITEL);
  write_at(24, 1, "Weiter mit Eingabetaste            Abbrechen mit Esc");
  set_color(dialog_colors().FHELL2);
  // The legend's first word runs from column 1 to 23, so columns 25 and 26 are blanks that take
  // the Enter symbol, and "Esc" at column 50 lands exactly on the legend's own "Esc".
  write_at(24, 25, "\x11\xD9");
  write_at(24, 50, "Esc");
  set_color(caller);
}

void INITGAUGE(int cells) {
  // A count of zero or less draws nothing.
  if (cells > 0) write_at(kGaugeRow, kGaugeCol, std::string(cells, static_cast<char>(kLightShade)));
}

void NEXTGAUGE(std::string& gauge) {
  // The gauge string belongs to the caller and grows by three cells on each call, so after n calls
  // it covers 3n of the light cells.
  gauge.append(3, static_cast<char>(kDarkShade));
  write_at(23, 5, free_space_line(free_space()));
  write_at(kGaugeRow, kGaugeCol, gauge);
}

void panel(const std::string& color, int top, int left, int bottom, int right) {
  set_color(color);
  FLAECHE(top, left, bottom, right);
}

// Saves rows 0 to 24 and columns 0 to 79, the whole screen, together with the current colour.
ScreenKeeper::ScreenKeeper() : saved_(save_region(0, 0, 24, 79)), color_(color_query()) {}

// The destructor calls this as well, so after an explicit restore the same screen and colour are
// put back once more when the keeper goes away.
void ScreenKeeper::restore() {
  restore_region(0, 0, 24, 79, saved_);
  set_color(color_);
}

}  // namespace orvex::ui
