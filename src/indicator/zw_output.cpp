// The output side of the indicator-value function: the output options with
// their sample diagram, the user-defined weights, the computation with its
// list and result table, the save menu and the table window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "frame/output_file.h"
#include "fileset/scales.h"
#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "indicator/indicator.h"
#include "indicator/zw_common.h"
#include "platform/cp437.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "store/field.h"
#include "store/table_copy.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::indicator {

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

namespace {

// Width the proposed output name is padded to before the file dialog.
constexpr int kFileNameWidth = 12;
// The fixed weighting's name in the pick list and over the reference column
// of the user-defined weights.
constexpr const char* kFixedName = "Deckungsgrad";

// ------------------------------------------------------------ list output

// The list goes to the list file and to the screen as console output would
// put it there: rows fill the screen from the top and scroll up at the
// bottom.  Only the last screenful is kept and painted when the user can see
// it (at a pause and at the end), so a long list costs no scrolling.
class ListOut {
 public:
  bool open(const std::string& dos_name) { return file_.open(dos_name); }
  void set_file(bool on) { to_file_ = on; }
  // With file output switched off (diagram-only mode), the screen ring still receives every row.
  void text(std::string_view s) {
    if (to_file_) file_.write(s);
    screen_text(s);
  }
  void line(std::string_view s) {
    text(s);
    newline();
  }
  void newline() {
    if (to_file_) file_.write("\r\n");
    screen_newline();
  }
  // Screen only (the pause message).
  void screen_line(std::string_view s) {
    screen_newline();
    screen_text(s);
  }
  // The list file ends with byte 26.
  void close() { file_.close(true); }
  void paint() const {
    // Paints the most recent rows top to bottom: screen row r gets the row shown-1-r back from the
    // current one, and the remaining rows of the 25 are blanked. For example, with count_ 3, rows
    // 0 to 2 get ring slots 0 to 2 and the cursor lands after the text of row 2.
    const int shown = static_cast<int>(std::min<std::size_t>(count_, kRows));
    for (int r = 0; r < static_cast<int>(kRows); ++r)
      ui::write_at(r, 0, text::pad(r < shown ? row(shown - 1 - r) : std::string(), 80));
    ui::set_cursor(shown - 1, static_cast<int>(row(0).size()));
  }

 private:
  static constexpr std::size_t kRows = 25;
  // Row `back` counted from the current (last) one; the rows are reused, so
  // a long list allocates nothing per line.
  const std::string& row(int back) const { return ring_[(count_ - 1 - static_cast<std::size_t>(back)) % kRows]; }
  std::string& current() { return ring_[(count_ - 1) % kRows]; }
  void screen_text(std::string_view s) {
    while (!s.empty()) {
      // Text wraps at 80 columns: a full row starts a new one, so a 100-byte string on an empty
      // row fills it and puts 20 bytes on the next.
      if (current().size() >= 80) screen_newline();
      const std::size_t n = std::min(s.size(), 80 - current().size());
      current().append(s.data(), n);
      s.remove_prefix(n);
    }
  }
  void screen_newline() {
    // Advancing count_ moves onto the oldest ring slot, which is cleared for the new row.
    ++count_;
    current().clear();
  }

  detail::TextOut file_;
  bool to_file_ = true;
  std::string ring_[kRows];
  // Starts at 1 so the first row exists before any newline; current() indexes with count_ - 1.
  std::size_t count_ = 1;  // rows written since the screen was cleared
};

// A header item of the relevé table shown in the blocks.
struct HeaderItem {
  std::string label;
  // Index into the relevé layout's fields; -1 until matched.
  int field = -1;
  // Numeric items are left out of the listing when their value parses to 0.
  bool numeric = false;
};

// Collects, in definition order, the character and numeric header definitions whose field name
// exists in the relevé layout, matched case-insensitively, each with its label and field index.
std::vector<HeaderItem> header_items(const store::Area& releves) {
  std::vector<HeaderItem> items;
  store::Area& defs = db().area(fileset::kAreaHeaderDef);
  const uint32_t n = defs.record_count();
  // Walk the definitions in their order without disturbing the area.
  const uint32_t keep = defs.recno();
  defs.go_top();
  (void)n;
  while (!defs.eof()) {
    const std::string type = defs.get(fld::FIELD_TYPE);
    const std::string name = text::trim(defs.get(fld::FIELD_NAME));
    if ((type == "C" || type == "N") && !name.empty()) {
      for (std::size_t i = 0; i < releves.layout().fields.size(); ++i) {
        if (cp437::iequals(releves.layout().fields[i].name, name)) {
          items.push_back({defs.get(fld::K_BEZEICHN), static_cast<int>(i), type == "N"});
          break;
        }
      }
    }
    defs.skip(1);
  }
  // The saved record is restored only when it is still within the record count.
  if (keep >= 1 && keep <= defs.record_count()) defs.go_to(keep);
  return items;
}

// The text files of the current directory (upper-cased names): the note
// files are looked for among them, so a relevé without one costs no file
// system call.
std::unordered_set<std::string> text_files() {
  std::unordered_set<std::string> names;
  // Names are stored upper-cased so note_text can test them case-insensitively.
  for (const platform::DirEntry& e : platform::find_all("*.TXT", 0)) names.insert(cp437::upper(e.name));
  return names;
}

// The note file of a relevé, up to its end or a Ctrl+Z; nothing when there
// is none.
std::optional<std::string> note_text(const std::unordered_set<std::string>& files, const std::string& code) {
  // Trailing blanks of the code are dropped before .TXT is added, and the name is matched
  // upper-cased; only a name found in the set is opened.
  const std::string name = text::trim_right(code) + ".TXT";
  if (files.find(cp437::upper(name)) == files.end()) return std::nullopt;
  std::ifstream in(platform::resolve_path(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Everything from the first byte 26 on is cut off.
  const std::size_t eof = s.find('\x1A');
  if (eof != std::string::npos) s.resize(eof);
  return s;
}

// The result record of a relevé.
std::string result_record(const store::Area& results, const std::string& code, const Tallies& t) {
  // Builds one raw record of the result table by filling fields in layout order: the code first,
  // then for each indicator its count, sum, mean, median and one count per value from 0 to
  // kHighest[i]. The result layout has to list its fields in exactly this order.
  std::string rec = results.table().blank_record();
  const store::RecordLayout& lay = results.layout();
  // Text is padded and cut to the field width, then written at the field's offset.
  auto put = [&](std::size_t field, const std::string& text) {
    const store::Field& f = lay.fields[field];
    rec.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width),
                text::pad(text, static_cast<std::size_t>(f.width)).substr(0, static_cast<std::size_t>(f.width)));
  };
  // Whole numbers, and tenths given as a whole number of tenths (never
  // below 0), right-aligned in place.
  auto number = [&](std::size_t field, long long v, bool tenths) {
    const store::Field& f = lay.fields[field];
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    auto u = static_cast<unsigned long long>(std::max(v, 0LL));
    // For tenths the last digit goes after a point: 123 becomes 12.3, and 5 becomes 0.5, because
    // the loop below always writes at least one digit.
    if (tenths) {
      *--p = static_cast<char>('0' + u % 10);
      *--p = '.';
      u /= 10;
    }
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    const auto len = static_cast<std::size_t>(end - p);
    const auto width = static_cast<std::size_t>(f.width);
    char* to = rec.data() + f.offset;
    // A number too wide for its field fills the field with asterisks instead of being cut.
    if (len > width) {
      std::memset(to, '*', width);
    } else {
      std::memset(to, ' ', width - len);
      std::memcpy(to + width - len, p, len);
    }
  };
  std::size_t k = 0;
  put(k++, code);
  for (int i = 0; i < kIndicators; ++i) {
    const Tally& x = t[static_cast<std::size_t>(i)];
    number(k++, x.anzahl, false);
    number(k++, x.summe, false);
    number(k++, mean_tenths(x), true);
    // The median is rounded to whole tenths before formatting, e.g. 4.36 gives 44, written as 4.4.
    number(k++, std::llround(median(x, kHighest[i]) * 10), true);
    for (int v = 0; v <= kHighest[i]; ++v) number(k++, x.counts[static_cast<std::size_t>(v)], false);
  }
  return rec;
}

// The assignment table as the computation reads it.
std::unordered_map<std::string, AssignedPair> assigned_pairs() {
  // Maps the upper-cased name plus layer bytes to the six value fields joined in order, with the
  // flag byte beside them.
  std::unordered_map<std::string, AssignedPair> map;
  store::Area& pairs = db().area(kAreaAssign);
  const store::RecordLayout& lay = pairs.layout();
  std::vector<const store::Field*> f;
  for (const char* n : {"ARTNAME", "STR", "ZW_L", "ZW_T", "ZW_K", "ZW_F", "ZW_R", "ZW_N", "ZW_FLAG"})
    f.push_back(&lay.fields[static_cast<std::size_t>(pairs.field_index(n))]);
  auto raw = [](const char* rec, const store::Field* x) {
    return std::string(rec + x->offset, static_cast<std::size_t>(x->width));
  };
  bool title = true;
  pairs.for_each_visible([&](const char* rec) {
    if (title) {  // the title record sorts first
      title = false;
      return true;
    }
    AssignedPair p;
    for (int i = 2; i < 8; ++i) p.values += raw(rec, f[static_cast<std::size_t>(i)]);
    p.flag = rec[f[8]->offset];
    // Name and layer keep their full field widths, so keys match the padded bytes of species
    // lines; for a duplicate key, emplace keeps the first record.
    map.emplace(cp437::upper(raw(rec, f[0]) + raw(rec, f[1])), std::move(p));
    return true;
  });
  return map;
}

// The pair of a species line, found by the line's own bytes (name and
// stored layer): each spelling is upper-cased and looked up in the
// assignment table once, and its pair's values are read once.
class LinePairs {
 public:
  // words_ rounds the name width plus one layer byte up to 8-byte words; e.g. a width of 30 gives
  // 31 bytes and 4 words.
  LinePairs(const std::unordered_map<std::string, AssignedPair>& pairs, std::size_t name_width)
      : pairs_(pairs), width_(name_width), words_((name_width + 1 + 7) / 8), key_(words_) {}

  // Builds the zero-padded key, hashes its words and probes an open-addressing table. A key met
  // for the first time is looked up through add and remembered, so repeated spellings cost one
  // hash and one key comparison. The result is null when the pair is not in the assignment table.
  const PairValues* find(const char* name, char layer) {
    std::fill(key_.begin(), key_.end(), 0);
    char* k = reinterpret_cast<char*>(key_.data());
    std::memcpy(k, name, width_);
    k[width_] = layer;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t w : key_) {
      h = (h ^ w) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    // The table grows before it would pass half full; the first call grows it to 1024 slots, and
    // the mask depends on sizes staying powers of two.
    if (2 * (found_.size() + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.entry == 0) {
        slot = {h, add(name, layer)};
        return found_[slot.entry - 1];
      }
      // A matching hash is confirmed by comparing every key word with the copy stored in keys_.
      if (slot.hash == h && same_key(keys_.data() + (slot.entry - 1) * words_)) return found_[slot.entry - 1];
    }
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t entry = 0;  // 1-based into found_, 0 empty
  };

  bool same_key(const uint64_t* other) const {
    for (std::size_t i = 0; i < words_; ++i)
      if (other[i] != key_[i]) return false;
    return true;
  }

  // Upper-cases name and layer for the map lookup and returns the new 1-based entry number,
  // matching Slot::entry.
  uint32_t add(const char* name, char layer) {
    detail::upper_into(upper_, name, width_);
    upper_ += cp437::upper(layer);
    const auto p = pairs_.find(upper_);
    // values_ is a deque, so pointers to earlier entries stay valid as it grows.
    found_.push_back(p == pairs_.end() ? nullptr : &values_.emplace_back(pair_values(p->second)));
    keys_.insert(keys_.end(), key_.begin(), key_.end());
    return static_cast<uint32_t>(found_.size());
  }

  // Reinserts the old slots by their stored hash with linear probing; entry numbers are kept, so
  // found_ and keys_ need no change.
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
      if (o.entry == 0) continue;
      std::size_t i = o.hash & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = o;
    }
  }

  const std::unordered_map<std::string, AssignedPair>& pairs_;
  std::size_t width_, words_;
  std::vector<uint64_t> key_;   // the line's key, zero-filled to whole words
  std::vector<uint64_t> keys_;  // the keys met, words_ each
  std::vector<const PairValues*> found_;
  std::deque<PairValues> values_;
  std::vector<Slot> slots_;
  std::string upper_;
};

// ------------------------------------------------------------ options menu

void sample_diagram() {
  static const char* const kRows[] = {
      "1->24 ───►  24┤ █        ",
      "          ▲ 20┤ █        ",
      "          │ 16┤ █  █     ",
      "---->6 ───┤ 12┤ █  █     ",
      "          │  8┤ ██ █ █   ",
      "          ▼  4┤ ██ ██████",
      "              └──────────",
      "               x123456789",
  };
  int r = 4;
  for (const char* row : kRows) ui::write_at(r++, 39, lit(row));
}

// Edits a number in place; 0 is refused with a tone where `zero_ok` is not
// set.
void edit_number(int row, int& value, bool zero_ok) {
  // The form edits a double copy; the value is written back only when the edit did not end with
  // Esc, and the check refuses 0 where it is not allowed.
  double v = value;
  ui::Form form;
  form.add(row, 35, ui::FieldBinding::number(v, 2, 0), "99", [&v, zero_ok] {
    if (!zero_ok && v == 0) {
      ui::tone(440, 3);
      return false;
    }
    return true;
  });
  form.read();
  if (ui::keyboard().last_key() != ui::key::kEsc) value = static_cast<int>(v);
}

void choose_weighting() {
  ZwState& z = zw_state();
  ui::BUTTON3(11, 35, 15, 67, 0);
  const std::vector<std::string> items{"Ungewichtet (alle 1)",
                                       std::string(kFixedName) + " (1,2,3,4,6,8,10)",
                                       "Benutzerdefiniert"};
  // Item 2 selects the fixed weights and item 3 opens the user editor; any other result, including
  // a cancel, sets unweighted.
  switch (ui::pick_list(12, 36, 14, 66, items)) {
    case 2:
      z.weights = fixed_weighting();
      break;
    case 3:
      ZW_GEWICHT();
      break;
    default:
      z.weights = unweighted();
      break;
  }
  // The weights text is rebuilt after every choice, so the menu and the list header show the
  // current weighting.
  z.GEW_STRING = MACHE_GEW_(z.weights);
}

}  // namespace

// ZAAUSGABE is reset to detailed output on each entry. The screen is redrawn on every pass, and
// the loop returns on the exit item or a cancel, or after a run when the save menu returns false.
void ZWAUSGMENU() {
  frame::RoutineScope routine("ZWAUSGMENU", __LINE__);
  ZwState& z = zw_state();
  const frame::Settings& s = settings();
  z.ZAAUSGABE = 1;
  int choice = 9;
  for (;;) {
    ui::set_color(s.FARB_N);
    ui::clear_screen();
    ui::write_in(s.FTITEL, 0, 0, lit(" Optionen für Ausgabe:"));
    ui::BUTTON3(2, 2, 23, 78, 1);
    sample_diagram();
    ui::write_at(4, 4, "   Balkendiagramm:");
    ui::write_at(5, 35, ui::format_integer(z.ZWDIAGMAX, 2));
    ui::write_at(6, 35, ui::format_integer(z.ZWDIAGZEIL, 2));
    // ZWDIAGZEIC is 1-based into bar_sets().
    ui::write_at(8, 35, bar_sets()[static_cast<std::size_t>(z.ZWDIAGZEIC - 1)]);
    ui::write_at(10, 35, z.ZWAUSGTREN);
    ui::write_at(11, 35, z.ZWAUSGVOR);
    ui::write_at(15, 35, z.ZWAUSGSCH);
    ui::LightBar menu;
    menu.prompt(5, 4, lit("Anzahl Arten für max.Balken  :"))
        .prompt(6, 4, lit("Höhe des Diagramms in Zeilen :"))
        .prompt(8, 4, lit("Zeichen für Balkendiagramm   :"))
        .prompt(10, 4, "Trennlinie vor jeder Aufnahme:")
        .prompt(11, 4, "Seitenvorschub nach jed.Aufn.:")
        .prompt(13, 4, "Gewichtung: " + z.GEW_STRING)
        .prompt(15, 4, "auszuwertende Schichten      :")
        .prompt(17, 4, std::string("Ausgabe: ") + (z.ZAAUSGABE == 1 ? lit("ausführlich") : "nur Diagramm"))
        .prompt(19, 4, ">> Auswertung & Ausgabe       ")
        .prompt(21, 4, "<< Beenden                    ");
    switch (menu.run(choice)) {
      case 1:
        edit_number(5, z.ZWDIAGMAX, false);
        break;
      case 2:
        edit_number(6, z.ZWDIAGZEIL, true);
        break;
      case 3: {
        ui::BUTTON3(7, 35, 12, 47, 0);
        const std::vector<std::string> sets(bar_sets().begin(), bar_sets().end());
        const int n = ui::pick_list(8, 36, 11, 46, sets, nullptr, z.ZWDIAGZEIC);
        // A cancelled pick sets bar set 1 rather than keeping the previous one.
        z.ZWDIAGZEIC = n == 0 ? 1 : n;
        break;
      }
      case 4: {
        ui::Form form;
        form.add(10, 35, z.ZWAUSGTREN, "X");
        form.read();
        // An emptied separator field is stored as one blank, which ZWAUSGABE then repeats for the
        // separator line.
        if (z.ZWAUSGTREN.empty()) z.ZWAUSGTREN = " ";
        break;
      }
      case 5: {
        std::string v = z.ZWAUSGVOR;
        ui::Form form;
        form.add(11, 35, v, "!", [&v] { return v == "J" || v == "N"; });
        form.read();
        // Only J or N from an edit not ended with Esc replaces the stored value.
        if (ui::keyboard().last_key() != ui::key::kEsc && (v == "J" || v == "N")) z.ZWAUSGVOR = v;
        break;
      }
      case 6:
        choose_weighting();
        break;
      case 7: {
        ui::ScreenKeeper keep;
        ui::BUTTON3(4, 46, 18, 76, 0);
        // The first ten layer names from the settings are shown as a legend while the layer string
        // is edited.
        for (int i = 0; i < 10; ++i)
          ui::write_at(8 + i, 48, s.SCHIBEZ[static_cast<std::size_t>(i)].substr(0, 28));
        ui::Form form;
        form.add(15, 35, z.ZWAUSGSCH, "@! XXXXXXXXXX");
        form.read();
        // Padded to 10 characters, whatever length the edit left.
        z.ZWAUSGSCH = text::pad(z.ZWAUSGSCH, 10);
        break;
      }
      case 8:
        z.ZAAUSGABE = z.ZAAUSGABE == 1 ? 2 : 1;
        break;
      case 9:
        // After a run the save menu decides: false leaves this menu, true returns here for another
        // run with changed options.
        ZWAUSGABE();
        if (!ZWAUSGSPEI()) return;
        break;
      default:
        return;
    }
  }
}

// Edits the user weight of each class as a whole number of up to three digits, with the fixed
// weighting shown beside it for reference. The edited values are copied back as ints after the
// form is read.
void ZW_GEWICHT() {
  ZwState& z = zw_state();
  static const char* const kFixed[] = {"r: 1", "+: 2", "1: 3", "2: 4", "3: 6", "4: 8", "5:10"};
  ui::BUTTON3(4, 46, 18, 76, 0);
  ui::write_at(7, 57, std::string(kFixedName) + ":");
  std::array<double, kClasses> v{};
  ui::Form form;
  for (int i = 0; i < kClasses; ++i) {
    v[static_cast<std::size_t>(i)] = z.weights.weights[static_cast<std::size_t>(i)];
    ui::write_at(8 + i, 48, z.weights.classes[static_cast<std::size_t>(i)] + " :");
    form.add_after(ui::FieldBinding::number(v[static_cast<std::size_t>(i)], 3, 0), "999");
    ui::write_at(8 + i, 60, kFixed[i]);
  }
  form.read();
  for (int i = 0; i < kClasses; ++i)
    z.weights.weights[static_cast<std::size_t>(i)] = static_cast<int>(v[static_cast<std::size_t>(i)]);
}

// Writes the list to a new temporary file and fills a fresh result table in one pass over the
// relevés. Each relevé that is not deleted and has a blank selection field gets a header, its
// species lines, a result record, a summary and a diagram. A key press pauses the run, and Esc
// stops it.
void ZWAUSGABE() {
  frame::RoutineScope routine("ZWAUSGABE", __LINE__);
  ZwState& z = zw_state();
  const frame::Settings& s = settings();
  store::WorkAreas& w = db();
  ui::set_color(s.FARB_N);
  ui::clear_screen();

  ListOut out;
  z.list_file = frame::O5TEMPF();
  // A list file that cannot be created stops the run with an exception.
  if (!out.open(z.list_file)) throw frame::ExpressionFailure("file create error", "CREATE", {z.list_file});
  store::Area& table = w.area(kAreaTable);
  table.go_to(1);
  const std::string table_title = table.get("ARTNAME");
  out.line("Datei : " + s.AUFNLI + " " + text::trim_right(w.area(fileset::kAreaOptions).get(fld::DATEITITEL)));
  out.line("Zeigerwerte: " + z.ZWDATEI + " " + table_title);
  out.line("Erstellt am " + frame::date_text() + " um " + frame::time_text() +
           " von ORVEX 5 (ZW-Rel.06-18)");
  out.line("");
  out.line("Gewichtung: " + z.GEW_STRING);
  out.line("");
  out.line("");

  // 5. The result table, new and empty.
  routine.at(__LINE__);
  const std::string result = frame::O5TEMPF();
  // The result table starts as a copy of the template from the program directory in a new
  // temporary file.
  platform::copy_file(frame::program_dir() + kResultTemplate, result);
  w.select(kAreaResult);
  w.use(result);
  store::Area& results = w.area(kAreaResult);

  // Lookups are built once before the loop: the assignment map, the header items, the note file
  // names and the field indexes.
  const std::unordered_map<std::string, AssignedPair> pairs = assigned_pairs();
  store::Area& releves = w.area(fileset::kAreaReleve);
  store::Area& data = w.area(fileset::kAreaData);
  const std::vector<HeaderItem> items = header_items(releves);
  const std::unordered_set<std::string> notes = text_files();
  const int f_sel = releves.field_index(fld::SELEKTIERT);
  const int f_code = releves.field_index(fld::ORIG_AUFNR);
  const int f_title = releves.field_index(fld::LANGTITEL);
  const int f_daten = releves.field_index(fld::DATENZAHL);
  const int f_arten = releves.field_index(fld::ARTENZAHL);
  const store::Field& d_code = data.field(data.field_index(fld::AUFNCODE));
  const store::Field& d_name = data.field(data.field_index(fld::ARTNAME));
  const store::Field& d_str = data.field(data.field_index(fld::STR));
  const store::Field& d_deck = data.field(data.field_index(fld::DECK));
  LinePairs line_pairs(pairs, static_cast<std::size_t>(d_name.width));
  std::string line;
  // The displayed layer code of every stored letter.
  std::array<char, 256> shown{};
  for (int c = 0; c < 256; ++c) shown[static_cast<std::size_t>(c)] = static_cast<char>(c);
  // Stored layer letters A to J map to their displayed codes; every other byte shows as itself.
  for (char c = 'A'; c <= 'J'; ++c) shown[static_cast<unsigned char>(c)] = fileset::STR_H2U(c);
  // Characters 7 and 8 of the chosen bar set are handed to the diagram.
  const DiagramSettings diagram{z.ZWDIAGMAX, z.ZWDIAGZEIL,
                                bar_sets()[static_cast<std::size_t>(z.ZWDIAGZEIC - 1)][7],
                                bar_sets()[static_cast<std::size_t>(z.ZWDIAGZEIC - 1)][8]};
  // 76 copies of the first character of ZWAUSGTREN, or byte C4 when it is empty.
  const std::string separator(76, z.ZWAUSGTREN.empty() ? '\xC4' : z.ZWAUSGTREN[0]);
  const bool diagram_only = z.ZAAUSGABE == 2;
  const bool form_feed = z.ZWAUSGVOR == "J";

  w.select(fileset::kAreaData);
  const uint32_t releve_count = releves.record_count();
  for (uint32_t r = 1; r <= releve_count; ++r) {
    releves.go_to(r);
    // A relevé is skipped when it is deleted or its selection field holds anything but blanks.
    if (releves.deleted() || !text::trim(releves.get(f_sel)).empty()) continue;
    const std::string code = releves.get(f_code);
    out.set_file(true);
    out.line(separator);
    out.line(releves.get(f_title));
    // In diagram-only mode the file gets just the separator and the title here; everything up to
    // the summary goes to the screen only.
    if (diagram_only) out.set_file(false);
    out.line(std::string(76, '-'));
    if (const auto note = note_text(notes, code)) {
      out.text(*note);
      if (!note->empty() && note->back() != '\n') out.newline();
      out.line(std::string(50, '-'));
    }
    out.line("       Datenzahl:  " + releves.get(f_daten));
    out.line("       Artenzahl:  " + releves.get(f_arten));
    for (const HeaderItem& h : items) {
      const std::string v = releves.get(h.field);
      if (text::trim(v).empty() || (h.numeric && store::parse_number(v) == 0)) continue;
      out.line(h.label + " " + v);
    }
    out.line("------------------------------------------------------L--T--K--F---R--N-Gew-");

    Tallies t{};
    const std::string ucode = cp437::upper(code);
    // seek finds the first record of the upper-cased code, and the loop stops at the first record
    // whose code differs, so the data area has to be ordered by upper-cased relevé code.
    if (data.seek(ucode)) {
      for (; !data.eof(); data.skip(1)) {
        const char* rec = data.record().data();
        if (!detail::equals_upper(rec + d_code.offset, static_cast<std::size_t>(d_code.width), ucode)) break;
        const std::string_view name(rec + d_name.offset, static_cast<std::size_t>(d_name.width));
        const std::string_view deck(rec + d_deck.offset, static_cast<std::size_t>(d_deck.width));
        const char layer = rec[d_str.offset];
        // A species line starts with the displayed layer, a blank, the first cover byte, a blank
        // and the padded name; append_line_tail adds the rest and updates the tallies t.
        line.assign(1, shown[static_cast<unsigned char>(layer)]);
        line += ' ';
        line += deck.empty() ? ' ' : deck[0];
        line += ' ';
        line += name;
        append_line_tail(line, layer, deck, line_pairs.find(name.data(), layer), z.weights, z.ZWAUSGSCH, t);
        out.line(line);
      }
    }
    // A result record is appended for every listed relevé, also for one without species, whose
    // counts are then all 0.
    results.append(result_record(results, code, t));

    out.set_file(true);
    for (const std::string& l : summary_lines(t)) out.line(l);
    for (const std::string& l : diagram_lines(t, diagram)) out.line(l);
    // Byte 12 ends the relevé when a page break was chosen.
    if (form_feed) out.text("\x0C");

    // A pending key pauses after a relevé: the key is consumed, and the last screenful is painted
    // with the message. Esc then stops the run with a note in the list; any other key goes on.
    if (ui::keyboard().peek() != 0) {
      ui::keyboard().poll();
      out.screen_line("*** Ausgabe angehalten ** Weiter mit beliebiger Taste, Abbrechen mit Esc");
      out.paint();
      if (ui::keyboard().wait() == ui::key::kEsc) {
        out.newline();
        out.line("***** Ausgabe abgebrochen *****");
        break;
      }
    }
  }
  // Closing writes the end byte; the last screenful is then painted.
  out.close();
  out.paint();
}

namespace {

// The output-file dialog at row 21, column 5 with a proposed name; the full
// name to write, or nothing when the dialog was cancelled or refused.
std::optional<std::string> output_name(const char* proposed) {
  // The proposed name is padded to the dialog's name width.
  std::string name = text::pad(proposed, kFileNameWidth);
  std::string path;
  if (!frame::OUTFILE(21, 5, name, path)) return std::nullopt;
  return frame::output_file_name(name, path);
}

// Reads the code, count and mean of each indicator from every visible result record, then writes
// the text from means_file_text under the file, table and weighting headings. The file ends with
// byte 26; when it cannot be created, nothing is written.
void write_means_file(const std::string& target) {
  const ZwState& z = zw_state();
  const frame::Settings& s = settings();
  store::WorkAreas& w = db();
  store::Area& results = w.area(kAreaResult);
  std::vector<ResultRow> rows;
  const store::RecordLayout& lay = results.layout();
  std::array<const store::Field*, kIndicators> anz{}, mit{};
  for (int i = 0; i < kIndicators; ++i) {
    const std::string x(1, kLetters[i]);
    // Field names are formed from the indicator letter, e.g. a letter L gives L_ANZAHL and
    // L_MITTEL.
    anz[static_cast<std::size_t>(i)] = &lay.fields[static_cast<std::size_t>(results.field_index(x + "_ANZAHL"))];
    mit[static_cast<std::size_t>(i)] = &lay.fields[static_cast<std::size_t>(results.field_index(x + "_MITTEL"))];
  }
  const store::Field* code = &lay.fields[static_cast<std::size_t>(results.field_index("AUFNCODE"))];
  results.for_each_visible([&](const char* rec) {
    ResultRow r;
    r.code = std::string(rec + code->offset, static_cast<std::size_t>(code->width));
    for (std::size_t i = 0; i < kIndicators; ++i) {
      r.anzahl[i] = static_cast<long long>(
          store::parse_number(std::string_view(rec + anz[i]->offset, static_cast<std::size_t>(anz[i]->width))));
      r.mittel[i] = store::parse_number(std::string_view(rec + mit[i]->offset, static_cast<std::size_t>(mit[i]->width)));
    }
    rows.push_back(std::move(r));
    return true;
  });
  store::Area& table = w.area(kAreaTable);
  table.go_to(1);
  detail::TextOut f;
  if (!f.open(target)) return;
  f.write(means_file_text(s.AUFNLI + " " + text::trim_right(w.area(fileset::kAreaOptions).get(fld::DATEITITEL)), z.ZWDATEI,
                          table.get("ARTNAME"), frame::date_text(), frame::time_text(), z.GEW_STRING, rows));
  f.close(true);
}

}  // namespace

// Returns true for the repeat item and false for the exit item or a cancel; the other items stay
// in the loop.
bool ZWAUSGSPEI() {
  frame::RoutineScope routine("ZWAUSGSPEI", __LINE__);
  const ZwState& z = zw_state();
  const frame::Settings& s = settings();
  store::Area& results = db().area(kAreaResult);
  int choice = 1;
  for (;;) {
    ui::set_color(s.FARB_N);
    ui::clear_screen();
    ui::write_at(0, 1, "Auswertungen ansehen/exportieren");
    ui::BUTTON3(3, 8, 18, 70, 1);
    ui::write_at(4, 10, "--- Auswertung in Listenform:");
    ui::write_at(7, 10, "--- Auswertung in Tabellenform:");
    ui::LightBar menu;
    menu.prompt(5, 10, " Speichern als Text-Datei           ")
        .prompt(8, 10, " Werte ansehen                      ")
        .prompt(9, 10, " Speichern als dBase-Datei          ")
        .prompt(10, 10, " ASCII-Datei, fixes Format          ")
        .prompt(11, 10, " Comma delimited - Format (CSV)     ")
        .prompt(12, 10, " nur Mittelwerte als Textdatei      ")
        .prompt(14, 10, " Wiederholen mit anderen Optionen >>")
        .prompt(16, 10, " << Beenden                         ");
    const int item = menu.run(choice);
    switch (item) {
      case 1:
        if (const auto name = output_name("ZEIGERW1.TXT")) platform::copy_file(z.list_file, *name);
        // After the list is saved, the bar moves to the repeat item.
        choice = 7;
        break;
      case 2:
        // The result area is selected and rewound because the table window browses the current
        // area.
        db().select(kAreaResult);
        results.go_top();
        DBFFENSTER("");
        break;
      case 3:
        if (const auto name = output_name("ZW_DBF_1.DBF")) store::copy_to_table(results, *name);
        break;
      case 4:
        if (const auto name = output_name("ZW_FIX_1.TXT")) store::copy_to_fixed_text(results, *name);
        break;
      case 5:
        // The double quote is passed as the delimiter character.
        if (const auto name = output_name("ZW_CSV_1.TXT")) store::copy_to_delimited(results, *name, '"');
        break;
      case 6:
        if (const auto name = output_name("ZWMITTEL.TXT")) write_means_file(*name);
        break;
      case 7:
        return true;
      default:
        return false;
    }
  }
}

// Browses the currently selected area in a framed window on rows 1 to 19, with the scroll legend
// on row 24 and the title right-aligned on row 21 to end before column 77.
void DBFFENSTER(const std::string& title) {
  frame::RoutineScope routine("DBFFENSTER", __LINE__);
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  const std::string legend = lit("Blättern mit: ") + "\x19, \x18, \x1A, \x1B" + "     Weiter mit: ";
  ui::write_at(24, 0, legend);
  ui::write_in(s.FHELL2, 24, static_cast<int>(legend.size()), "Esc");
  ui::write_at(21, 77 - static_cast<int>(title.size()), title);
  ui::box(0, 0, 20, 79);
  frame::AreaRows rows(db().current());
  ui::browse(rows, 1, 1, 19, 78);
}

}  // namespace orvex::indicator
