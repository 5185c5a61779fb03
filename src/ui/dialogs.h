#pragma once
// The shared window pieces every screen draws with: the shadowed box, the
// three-dimensional frame, the OK button, the Ja/Nein question, the key
// legend for Enter and Esc, and the progress gauge with its free-space line.
// Callers rely on their exact geometry, so positions here are fixed.
#include <cstdint>
#include <functional>
#include <string>

namespace orvex::ui {

// The colour strings these routines use on their own.  They belong to the
// program's settings; the start-up code copies its values in (and the
// relevé list's colour editing may change them for the rest of the run).
struct DialogColors {
  std::string FARB_SCHAT = "n+/n";  // drop shadow of boxes
  std::string FTITEL = "bg/b";      // key-legend lines
  std::string FHELL2 = "gr+/b";     // hot keys and the Enter symbol in legends
};
DialogColors& dialog_colors();

// What the free-space line of the gauge shows.
struct FreeSpace {
  char drive = 'C';           // current drive letter
  int64_t drive_bytes = 0;    // free bytes on the current drive
  int64_t c_bytes = 0;        // free bytes on drive C:
  int64_t memory_kb = 0;      // free working memory in kilobytes
};
using FreeSpaceProvider = std::function<FreeSpace()>;
// Replaces where the figures come from (tests give fixed ones); an empty
// function restores the default, which asks the platform's drive table and
// the host's free memory.
void set_free_space_provider(FreeSpaceProvider provider);
FreeSpace free_space();
// Bytes as whole millions, rounded (the "MB" of the status texts).
int64_t megabytes(int64_t bytes);
// "Freier Speicher -  Daten D: 12 MB / Temp C: 40 MB / RAM: 212 KB    "
std::string free_space_line(const FreeSpace& fs);

// Shadowed box: the cells one row below and two columns right of the box are
// redrawn in FARB_SCHAT (cells past the screen edge are skipped), then the
// rectangle is cleared in the caller's colour and framed with a single line.
// The fifth argument of the original call is accepted and ignored.
void FLAECHE(int top, int left, int bottom, int right, int ignored = 0);

// Three-dimensional frame in the current colour's background: edges in
// bright-on-background (light) and black-on-background (dark); raised frames
// are light at the top and left, sunken ones at the bottom and right.  The
// rectangle is cleared first; the current colour is left as it was.
void BUTTON3(int top, int left, int bottom, int right, int raised);

// OK button: a raised frame row..row+2, col..col+9 with the one-item menu
// "  OK  " at row+1, col+2.  Returns when the menu ends; always true.
bool OK(int row, int col);

// Ja/Nein question: a raised frame row..row+3, col..col+9 with " Ja   " and
// " Nein " at col+2 on rows row+1 and row+2, starting on `preset` (1 Ja,
// 2 Nein).  Esc does not answer: the menu starts again on the preset.
bool JANEIN(int row, int col, int preset);

// Key legend on row 24: "Weiter mit Eingabetaste            Abbrechen mit
// Esc" in FTITEL with the Enter symbol and "Esc" repainted in FHELL2.
void RETESC24();

// Progress gauge at row 11, column 20: INITGAUGE draws n light-shade cells;
// each NEXTGAUGE adds three dark-shade cells to the caller's gauge text,
// writes it over the light ones and refreshes the free-space line on row 23.
void INITGAUGE(int cells);
void NEXTGAUGE(std::string& gauge);

// A panel: the shadowed box (FLAECHE) in the panel's colour, which stays
// current.
void panel(const std::string& color, int top, int left, int bottom, int right);

// Keeps the whole screen and the colour in a region of its own for as long
// as it lives (or until restore()), not in the one shared screen buffer: a
// dialog it guards may open another that saves the screen too (the help
// screen on F1, a card inside species entry).
class ScreenKeeper {
 public:
  ScreenKeeper();
  ~ScreenKeeper() { restore(); }
  void restore();
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  std::string saved_;
  std::string color_;
};

}  // namespace orvex::ui
