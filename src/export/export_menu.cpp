/*
 * Runs the export-to-other-formats menu over one table shared by this module. MAKEO5T fills it
 * through read_raw_table, drawing progress as it goes, and then lets the user change the row order
 * and exclude species. O5EXPOR3 then loops over the format menu, calling format slots from
 * export_formats() or routines directly. On leaving, it restores the starting drive and directory
 * and empties the table. Browses share one key handler, ANSTFUNC, which acts on the mark target
 * that a MarkTargetScope installs for the browse's duration. Species codes come from
 * file_set_hooks: a cache of the internal list's codes, falling back to SPCODEFUNC, which tries
 * the shared species list and otherwise asks the user.
 */
#include "export/export_menu.h"
#include "export/format_screens.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <unordered_map>

#include "export/export_screens.h"
#include "fileset/scales.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "species/species_code.h"
#include "store/work_areas.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::exports {

using cp437::lit;
using frame::settings;
namespace fld = fileset::fld;

namespace {

// The table built by MAKEO5T. It is read by every export until O5EXPOR3 resets it on leaving.
RawTable g_table;
// The toggle and limits actions ANSTFUNC calls. Only MarkTargetScope replaces them.
MarkTarget g_target;
// Points at a stack object, set only while species_browse runs.
RawTableRows* g_rows = nullptr;  // the species browse's rows while it runs

// Right-aligns in 10 places. Longer numbers are not cut.
std::string right10(long v) {
  std::string s = std::to_string(v);
  return s.size() >= 10 ? s : std::string(10 - s.size(), ' ') + s;
}

constexpr const char* kLight = "\xB0";  // ░
constexpr const char* kDark = "\xB2";   // ▓

// ------------------------------------------------------------ build screen

void build_screen() {
  ui::set_color(settings().FARB_N);
  ui::clear_region(4, 0, 24, 79);
  ui::BUTTON3(4, 5, 10, 67, 0);
  ui::write_at(5, 21, "Aufnahmen insgesamt");
  ui::write_at(6, 21, "davon wurden exkludiert");
  ui::write_at(8, 21, "Spalten (Aufnahmen)");
  ui::write_at(9, 21, lit("Zeilen  (Arten mehrfach gezählt in Schichten)"));
  ui::write_at(11, 5, "Export wird vorbereitet...");
  ui::BUTTON3(12, 2, 14, 77, 0);
  std::string bar;
  for (int i = 0; i < 70; ++i) bar += kLight;
  ui::write_at(13, 5, bar);
  ui::write_at(13, 5, std::string(kDark) + kDark);
}

// Only darkens cells from the left, at most 70 of them. A dark count of 0 writes nothing, so the
// bar never shrinks.
void draw_bar(int dark) {
  std::string bar;
  for (int i = 0; i < dark && i < 70; ++i) bar += kDark;
  if (!bar.empty()) ui::write_at(13, 5, bar);
}

// Packs 8 upper-cased bytes into one integer, so relevé codes are matched ignoring case and
// without building strings. p must have 8 readable bytes. For example a code "ab" padded to 8
// gives the key of "AB" followed by six blanks.
uint64_t code_key(const char* p) {
  uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = (k << 8) | static_cast<uint8_t>(cp437::upper(p[i]));
  return k;
}

// Takes every digit in the field and ignores other characters, and any '-' makes the result
// negative. For example " 1-2" gives -12 and "12a3" gives 123.
long field_number(const char* p, int width) {
  long v = 0;
  bool neg = false;
  for (int i = 0; i < width; ++i) {
    if (p[i] == '-') neg = true;
    if (p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i] - '0');
  }
  return neg ? -v : v;
}

// Where the fields of a relevé-data line lie in its record.
struct RecordLayoutView {
  // Looks up the field descriptors once, so the scans can index raw records directly.
  explicit RecordLayoutView(const store::Area& d)
      : code(at(d, fld::AUFNCODE)), nr(at(d, fld::ALFDNR)), name(at(d, fld::ARTNAME)), str(at(d, fld::STR)),
        deck(at(d, fld::DECK)), soz(at(d, fld::DECK_SOZ)), vit(at(d, fld::DECK_VIT)) {}
  static store::Field at(const store::Area& d, const char* name) { return d.field(d.field_index(name)); }
  store::Field code, nr, name, str, deck, soz, vit;
};

// ------------------------------------------------------------ preparation

void renumber_and_show() {
  // Numbers the rows again after exclusions and shows the new row count.
  g_table.renumber();
  ui::write_at(9, 10, right10(g_table.counters().ANZART));
}

void species_browse() {
  ui::ScreenKeeper keep;
  ui::set_color(settings().FARB_N);
  ui::BUTTON3(4, 1, 21, 78, 0);
  ui::write_in(settings().FTITEL, 24, 0,
               "  v, ^, Bildv^     Zur\x81" "ck mit Esc        Auswahl/Exkludieren von Arten");
  const std::string& h = settings().FHELL2;
  ui::write_in(h, 24, 2, "\x19");
  ui::write_in(h, 24, 5, "\x18");
  ui::write_in(h, 24, 8, "Bild\x19\x18");
  ui::write_in(h, 24, 30, "Esc");
  ui::write_in(h, 24, 42, "u");
  ui::write_in(h, 24, 50, "x");

  RawTableRows rows(g_table);
  g_rows = &rows;
  // While the browse runs, x toggles exclusion of the current row and u excludes rows whose
  // constancy lies in a range.
  MarkTargetScope target({[&rows] { g_table.toggle_excluded(rows.current_row()); },
                          [](long lo, long hi) { g_table.exclude_by_constancy(lo, hi); }});
  ui::BrowseOptions options;
  // Eight fixed headings, then one heading per relevé code.
  std::vector<std::string> headings = {"Stet", "S", "S", "Ex", "Artname", "Code", "Nr", "Twin"};
  for (size_t c = 0; c < g_table.column_count(); ++c) headings.push_back(g_table.column_code(c));
  options.headings = headings;
  options.heading_separator = "\xC4";
  options.start_column = 5;
  options.callback = [](int mode, int column) { return ANSTFUNC(mode, column); };
  ui::set_color(settings().FARB_N);
  ui::browse(rows, 5, 3, 20, 77, options);
  g_rows = nullptr;
}

void preparation_menu() {
  ui::set_color(settings().FARB_N);
  ui::clear_region(11, 0, 24, 79);
  // Choice 3, "Weiter", starts highlighted, so Enter moves on. After a browse the highlight
  // returns there. Choice 1 switches between the two orders and redraws the menu with the new
  // label.
  int choice = 3;
  for (;;) {
    ui::cursor_on(false);
    ui::BUTTON3(12, 8, 20, 60, 1);
    ui::LightBar bar;
    bar.prompt(13, 10,
               std::string(" Sortierung Zeilen: ") + (g_table.current_order() == RowOrder::kAlphabetical
                                                          ? "Arten alphabetisch"
                                                          : "nach Schicht u. Stetigkeit"));
    bar.prompt(14, 10, " Arten ansehen / exkludieren");
    bar.prompt(16, 10, " Weiter >> ");
    bar.run(choice);
    if (choice == 1) {
      g_table.set_current_order(g_table.current_order() == RowOrder::kAlphabetical ? RowOrder::kLayerConstancy
                                                                                    : RowOrder::kAlphabetical);
      ui::clear_region(12, 8, 20, 62);
    } else if (choice == 2) {
      species_browse();
      renumber_and_show();
      choice = 3;
    } else {
      break;
    }
  }
  ui::clear_region(11, 0, 24, 79);
}

// ------------------------------------------------------------ the menu

void run_slot(const std::function<void()>& f) {
  // An empty slot, a format with no screen, does nothing.
  if (f) f();
}

}  // namespace

RawTable& raw_table() { return g_table; }

ExportFormats& export_formats() {
  // Built once, on the first call.
  static ExportFormats f = format_screens();
  return f;
}

// The current target is saved and then replaced. The destructor puts it back, so nested scopes
// unwind in reverse order.
MarkTargetScope::MarkTargetScope(MarkTarget target) : previous_(std::move(g_target)) {
  g_target = std::move(target);
}
MarkTargetScope::~MarkTargetScope() { g_target = std::move(previous_); }

// ------------------------------------------------------------ row source

std::vector<std::string> RawTableRows::all_columns() {
  std::vector<std::string> out;
  // Fields are numbered from 1 up to field_count.
  for (int f = 1; f <= table_.field_count(); ++f) out.push_back(table_.field_name(f));
  return out;
}

std::vector<int> RawTableRows::prepare_columns(const std::vector<std::string>& expressions) {
  fields_.clear();
  std::vector<int> widths;
  for (size_t i = 0; i < expressions.size(); ++i) {
    // All columns come in field order; look a name up only when it is not
    // the field at its own position.
    int f = static_cast<int>(i) + 1;
    // An index of 0 or less counts as unknown: its width is 0 and its text is empty.
    if (table_.field_name(f) != expressions[i]) f = table_.field_of(expressions[i]);
    fields_.push_back(f);
    widths.push_back(f > 0 ? table_.field_width(f) : 0);
  }
  return widths;
}

std::vector<std::string> RawTableRows::row_texts() {
  std::vector<std::string> out;
  out.reserve(fields_.size());
  if (!valid()) {
    // Past the end, each column is blanks of its field's width.
    for (int f : fields_) out.emplace_back(static_cast<size_t>(f > 0 ? table_.field_width(f) : 0), ' ');
    return out;
  }
  const size_t r = current_row();
  for (int f : fields_) out.push_back(f > 0 ? table_.field_text(r, f) : std::string());
  return out;
}

long RawTableRows::skip(long n) {
  const long count = static_cast<long>(table_.row_count());
  if (count == 0) return 0;
  long from = static_cast<long>(pos_);
  if (from >= count) from = count;  // past the end: skip(-1) lands on the last
  // For example with 10 rows at position 3, skip(-5) lands on 0 and returns -3.
  long to = std::clamp(from + n, 0L, count - 1);
  pos_ = static_cast<size_t>(to);
  return to - from;
}

void RawTableRows::go_to_row(size_t row) {
  // Searches the current order in a straight line. A row that is not found puts the browse on the
  // first row.
  const auto& order = table_.rows_in_current_order();
  auto it = std::find(order.begin(), order.end(), static_cast<uint32_t>(row));
  pos_ = it == order.end() ? 0 : static_cast<size_t>(it - order.begin());
}

// ------------------------------------------------------------ key handler

int ANSTFUNC(int mode, int) {
  // An empty browse writes "leer" at a fixed place and goes on.
  if (mode == ui::kBrowseEmpty) {
    ui::write_at(8, 10, "leer");
    return ui::kBrowseContinue;
  }
  if (mode != ui::kBrowseKey) return ui::kBrowseContinue;
  switch (ui::keyboard().last_key()) {
    case ui::key::kEsc:
    case ui::key::kEnter:
      return ui::kBrowseEnd;
    case 'U':
    case 'u': {
      // Without a limits action the key is ignored.
      if (!g_target.limits) return ui::kBrowseContinue;
      // Both numbers start at 99999 and 0, and both are passed on as entered. Their meaning is up
      // to exclude_by_constancy.
      double at_least = 99999, at_most = 0;
      ui::cursor_on(true);
      ui::Form form;
      ui::write_at(22, 20, " Alle Arten exkludieren mit Stetigkeit >= ");
      form.add_after(ui::FieldBinding::number(at_least, 5, 0), "99999");
      ui::write_at(23, 43, " und Stetigkeit <= ");
      form.add_after(ui::FieldBinding::number(at_most, 5, 0), "99999");
      const int k = form.read();
      ui::cursor_on(false);
      // Esc on the form cancels. The browse is repainted either way.
      if (k != ui::key::kEsc)
        g_target.limits(static_cast<long>(at_least), static_cast<long>(at_most));
      return ui::kBrowseRepaint;
    }
    case 'X':
    case 'x':
      if (g_target.toggle) g_target.toggle();
      return ui::kBrowseRepaint;
    default:
      return ui::kBrowseContinue;
  }
}

// ------------------------------------------------------------ species codes

std::string SPCODEFUNC(const std::string& name) {
  frame::RoutineScope routine("SPCODEFUNC", __LINE__);
  store::WorkAreas& db = frame::db();
  const std::string key = cp437::upper(text::trim_right(name));
  store::Area& internal = db.area(fileset::kAreaInternal);
  // The name is compared again after seek, so only an exact upper-case match counts.
  const bool in_internal = internal.used() && internal.seek(key) &&
                           cp437::upper(text::trim_right(internal.get(fld::ARTNAME))) == key;
  // The record is remembered, so a chosen code can be written back to it later.
  const uint32_t internal_rec = in_internal ? internal.recno() : 0;
  if (in_internal) {
    const std::string code = internal.get(fld::SPCODE1);
    if (!text::trim(code).empty()) return text::pad(code, species::kCodeWidth);
  }
  // Writes back only into the internal list, and only when the name was found there. It returns to
  // the remembered record first.
  auto store_code = [&](const std::string& code) {
    if (!in_internal) return;
    internal.go_to(internal_rec);
    internal.replace(fld::SPCODE1, code);
  };

  store::Area& shared = db.area(fileset::kAreaSpecies);
  // The shared list is searched only when it has an active order.
  if (shared.used() && shared.order() > 0 && shared.seek(key) &&
      cp437::upper(text::trim_right(shared.get(fld::ARTNAME))) == key) {
    const std::string code = shared.get(fld::SPCODE1);
    if (!text::trim(code).empty()) {
      store_code(code);
      return text::pad(code, species::kCodeWidth);
    }
  }

  // The missing-code dialog.
  const std::string old = ui::set_color(settings().FARB_ARTKA);
  ui::panel(settings().FARB_ARTKA, 15, 5, 23, 75);
  ui::write_at(16, 7, lit("Bitte Code für folgende Art festlegen:"));
  ui::write_at(18, 7, "Artname : " + text::trim_right(name));
  ui::write_at(19, 7, "Code    :");
  ui::write_at(20, 7, lit("          └-----┘"));
  std::string code = text::pad(species::propose_code(name), species::kCodeWidth);
  const bool cursor = ui::cursor_is_on();
  ui::cursor_on(true);
  for (;;) {
    ui::Form form;
    form.add(19, 17, code, "!XXXXXXX");
    form.read();
    // The code is padded to the code width and its blanks become underscores before the clash
    // check.
    code = species::blanks_to_underscores(text::pad(code, species::kCodeWidth));
    // Another species of the internal list with the same first seven.
    std::string clash;
    if (internal.used()) {
      const int code_f = internal.field_index(fld::SPCODE1);
      const int name_f = internal.field_index(fld::ARTNAME);
      const store::Field& cf = internal.field(code_f);
      const store::Field& nf = internal.field(name_f);
      // Skips deleted records and the species' own record, and stops at the first clash. The
      // dialog repeats until no other species shares the code.
      internal.table().scan(1, [&](uint32_t recno, const char* rec) {
        if (rec[0] == '*' || recno == internal_rec) return true;
        const std::string other(rec + cf.offset, static_cast<size_t>(cf.width));
        if (text::trim(other).empty() || !species::codes_clash(other, code)) return true;
        clash = text::trim_right(std::string(rec + nf.offset, static_cast<size_t>(nf.width)));
        return false;
      });
    }
    if (clash.empty()) break;
    ui::clear_region(21, 7, 22, 73);
    ui::write_at(21, 7, "Code '" + code + "' wird bereits verwendet f\x81r");
    ui::write_at(22, 7, clash);
  }
  // Restores the cursor state and colour, and clears the dialog area.
  ui::cursor_on(cursor);
  ui::set_color(old);
  ui::clear_region(15, 5, 24, 79);
  store_code(code);
  return code;
}

// ------------------------------------------------------------ the build

RawTable read_raw_table(const RawTableHooks& hooks,
                        const std::function<void(const ExportCounters&, long)>& progress) {
  store::WorkAreas& db = frame::db();
  RawTableBuilder builder(hooks);

  // Relevés in the physical order of the relevé table.
  std::unordered_map<uint64_t, uint32_t> column_of;
  {
    store::Area& h = db.area(fileset::kAreaReleve);
    column_of.reserve(h.table().record_count());
    builder.reserve_releves(h.table().record_count());
    const store::Field& code_f = h.field(h.field_index(fld::ORIG_AUFNR));
    const store::Field& mark_f = h.field(h.field_index(fld::SELEKTIERT));
    // add_releve gives a negative column for a relevé without one, and such relevés are not
    // mapped. With a repeated code, the first column stays in the map.
    h.table().scan(1, [&](uint32_t, const char* rec) {
      if (rec[0] == '*') return true;
      const std::string code(rec + code_f.offset, static_cast<size_t>(code_f.width));
      const bool excluded = rec[mark_f.offset] != ' ';
      const long col = builder.add_releve(code, excluded);
      if (col >= 0) {
        char key[8];
        const std::string padded = text::pad(code, 8);
        std::memcpy(key, padded.data(), 8);
        column_of.emplace(code_key(key), static_cast<uint32_t>(col));
      }
      return true;
    });
  }
  // Column 0 reports the counts after the relevé pass.
  if (progress) progress(builder.counters(), 0);

  // The lines of the included relevés: one pass in record order, then per
  // relevé in line-number order (the order of the relevé-data ordering).
  store::Area& d = db.area(fileset::kAreaData);
  const RecordLayoutView lv{d};
  struct LineRef {
    uint32_t col;
    int32_t alfdnr;
    uint32_t recno;
  };
  std::vector<LineRef> refs;
  bool in_column_order = true;
  const long columns = builder.counters().ANZAUF;
  // Counts sit one place to the right, so the prefix sum below turns them into start offsets.
  std::vector<uint32_t> per_column(static_cast<size_t>(columns) + 1, 0);
  if (columns > 0) {
    // A relevé's lines mostly follow each other: the last code's column
    // is kept.
    uint64_t last_key = 0;
    long last_col = -1;
    bool have_last = false;
    refs.reserve(d.table().record_count());
    d.table().scan(1, [&](uint32_t recno, const char* rec) {
      if (rec[0] == '*') return true;
      // The column lookup is repeated only when the code changes from the line before.
      const uint64_t key = code_key(rec + lv.code.offset);
      if (!have_last || key != last_key) {
        auto it = column_of.find(key);
        last_key = key;
        last_col = it == column_of.end() ? -1 : static_cast<long>(it->second);
        have_last = true;
      }
      if (last_col < 0) return true;
      const auto col = static_cast<uint32_t>(last_col);
      // The flag stays true only while the columns never go down in record order.
      if (!refs.empty() && col < refs.back().col) in_column_order = false;
      refs.push_back({col, static_cast<int32_t>(field_number(rec + lv.nr.offset, lv.nr.width)), recno});
      ++per_column[col + 1];
      return true;
    });
  }
  // Counting sort by column (keeping record order; not needed when the
  // lines came relevé by relevé), then each relevé's lines by line number;
  // equal numbers stay in record order.
  for (size_t c = 1; c < per_column.size(); ++c) per_column[c] += per_column[c - 1];
  std::vector<LineRef> sorted;
  if (in_column_order) {
    sorted = std::move(refs);
  } else {
    sorted.resize(refs.size());
    // Scatters the lines in record order, so equal columns keep their order.
    std::vector<uint32_t> next(per_column.begin(), per_column.end() - 1);
    for (const LineRef& r : refs) sorted[next[r.col]++] = r;
  }
  // Assigning a new vector frees the old storage before the lines are added.
  refs = std::vector<LineRef>();
  for (long col = 0; col < columns; ++col) {
    auto first = sorted.begin() + per_column[static_cast<size_t>(col)];
    auto last = sorted.begin() + per_column[static_cast<size_t>(col) + 1];
    // A relevé whose lines are already in order is not sorted again.
    if (!std::is_sorted(first, last, [](const LineRef& a, const LineRef& b) { return a.alfdnr < b.alfdnr; }))
      std::stable_sort(first, last, [](const LineRef& a, const LineRef& b) { return a.alfdnr < b.alfdnr; });
  }
  builder.reserve_lines(sorted.size());
  auto view = [](const char* rec, const store::Field& f) {
    return std::string_view(rec + f.offset, static_cast<size_t>(f.width));
  };
  size_t i = 0;
  // end_column is called for every column, even one without lines, and progress goes from 1 to the
  // column count.
  for (long col = 0; col < columns; ++col) {
    for (; i < sorted.size() && sorted[i].col == static_cast<uint32_t>(col); ++i) {
      const char* rec = d.table().record(sorted[i].recno);
      builder.add_line(static_cast<size_t>(col), view(rec, lv.name), rec[lv.str.offset], view(rec, lv.deck),
                       view(rec, lv.soz), view(rec, lv.vit));
    }
    builder.end_column();
    if (progress) progress(builder.counters(), col + 1);
  }
  return builder.finish();
}

RawTableHooks file_set_hooks() {
  // The internal list's codes read once: most rows find theirs there, as
  // the first step of SPCODEFUNC would; the others go through SPCODEFUNC.
  auto codes = std::make_shared<std::unordered_map<std::string, std::string>>();
  store::Area& internal = frame::db().area(fileset::kAreaInternal);
  if (internal.used()) {
    const store::Field& nf = internal.field(internal.field_index(fld::ARTNAME));
    const store::Field& cf = internal.field(internal.field_index(fld::SPCODE1));
    internal.table().scan(1, [&](uint32_t, const char* rec) {
      if (rec[0] == '*') return true;
      const std::string code(rec + cf.offset, static_cast<size_t>(cf.width));
      if (text::trim(code).empty()) return true;
      // With a repeated name, the first code stays.
      codes->emplace(cp437::upper(text::trim_right(std::string_view(rec + nf.offset, static_cast<size_t>(nf.width)))),
                     text::pad(code, species::kCodeWidth));
      return true;
    });
  }
  // STR_H2U per letter, once.
  auto layers = std::make_shared<std::array<char, 256>>();
  // Fills a table of all 256 byte values, so each later lookup is just an array index.
  for (int c = 0; c < 256; ++c) (*layers)[static_cast<size_t>(c)] = fileset::STR_H2U(static_cast<char>(c));
  RawTableHooks hooks;
  hooks.species_code = [codes](const std::string& name) {
    auto it = codes->find(cp437::upper(name));
    if (it != codes->end()) return it->second;
    std::string code = SPCODEFUNC(name);
    codes->emplace(cp437::upper(name), code);
    return code;
  };
  // Indexing through uint8_t maps negative chars onto places 128 to 255.
  hooks.user_layer = [layers](char letter) { return (*layers)[static_cast<uint8_t>(letter)]; };
  return hooks;
}

void MAKEO5T() {
  frame::RoutineScope routine("MAKEO5T", __LINE__);
  build_screen();
  const RawTableHooks hooks = file_set_hooks();
  long shown_art = -1, shown_bar = -1;
  g_table = read_raw_table(hooks, [&](const ExportCounters& c, long col) {
    ui::set_color(settings().FARB_N);
    if (col == 0) {
      ui::write_at(5, 10, right10(c.ANZAUFG));
      ui::write_at(6, 10, right10(c.ANZAUFE));
      return;
    }
    // For example with 140 columns, column 70 gives a bar of 35. The bar and the species count are
    // redrawn only when they change.
    const long bar = c.ANZAUF > 0 ? (70 * col) / c.ANZAUF : 0;
    if (bar != shown_bar) {
      draw_bar(static_cast<int>(bar));
      shown_bar = bar;
    }
    if (c.ANZART != shown_art) {
      ui::write_at(9, 10, right10(c.ANZART));
      shown_art = c.ANZART;
    }
    ui::write_at(8, 10, right10(col));
  });
  // Shows the final row count once the build is done.
  ui::write_at(9, 10, right10(g_table.counters().ANZART));
  preparation_menu();
}

bool O5EXPOR3() {
  frame::RoutineScope routine("O5EXPOR3", __LINE__);
  // The drive and directory are saved before anything else, so leaving can return to them.
  const char drive = platform::current_drive();
  const std::string dir = platform::dir_name(drive);
  MAKEO5T();

  int choice = 1;
  for (;;) {
    ui::set_color(settings().FARB_N);
    ui::clear_screen();
    ui::keyboard().clear();
    const ExportCounters& c = g_table.counters();
    ui::write_at(2, 3, "Auswahl:");
    ui::write_at(2, 14, right10(c.ANZAUF) + " Aufnahmen,    (" + std::to_string(c.ANZAUFE) + " exkludiert)");
    ui::write_at(3, 14, right10(c.ANZART) + lit(" Zeilen  (Arten mehrfach gezählt in Schichten)"));
    ui::write_in(settings().FTITEL, 0, 1, "Export in Fremdformate");
    ui::BUTTON3(4, 6, 22, 70, 1);
    ui::write_at(5, 8, "Allgemeine Formate:");
    ui::write_at(12, 8, "Spezielle Formate:");
    ui::LightBar bar;
    bar.prompt(6, 10, lit("Aufnahmenliste als Text-Datei (für Import in Word)"));
    bar.prompt(7, 10, lit("Rohtabelle als Text-Datei     (für Import in Excel)"));
    bar.prompt(8, 10, "Liste aller vorkommenden Arten");
    bar.prompt(9, 10, lit("Liste aller Aufnahmen (Überschriften)"));
    bar.prompt(10, 10, lit("Transponierte Rohtabelle (90° gekippt)"));
    bar.prompt(13, 10, "TAB, ESPRESSO");
    bar.prompt(14, 10, "ORVEX 4              ");
    bar.prompt(15, 10, "Cornell-Formate (TWINSPAN, DECORANA, CANOCO, VTAB, ...)");
    bar.prompt(16, 10, "SYN-TAX 5.0");
    bar.prompt(17, 10, "MULVA5 Importformat");
    bar.prompt(18, 10, "VEGI");
    bar.prompt(19, 10, "(in Vorbereitung: Turboveg, VegBase, WinVeg, Flora_D)");
    bar.prompt(21, 10, lit("<< Zurück zur Aufnahmenansicht"));
    bar.run(choice);
    const ExportFormats& f = export_formats();
    switch (choice) {
      case 1: run_slot(f.releve_list_text); break;
      case 2: EXPEXCEL2(); break;
      case 3: run_slot(f.species_list); break;
      case 4: run_slot(f.releve_titles); break;
      case 5: EXPTRANSPO(); break;
      case 6: run_slot(f.tab_espresso); break;
      case 7: run_slot(f.predecessor); break;
      case 8: EXPCORNELL(); break;
      case 9: run_slot(f.syntax); break;
      case 10: run_slot(f.mulva); break;
      case 11: run_slot(f.vegi); break;
      // The "in Vorbereitung" item does nothing.
      case 12: break;
      default: {  // the last item or Esc
        ui::set_color(settings().FARB_N);
        ui::clear_screen();
        platform::change_drive(std::string(1, drive));
        platform::change_dir(std::string(1, drive) + ":" + dir);
        // Leaving empties the shared table and returns true.
        g_table = RawTable();
        return true;
      }
    }
    // After any action the highlight moves to "<< Zurück", item 13, so Enter leaves the menu.
    choice = 13;
  }
}

}  // namespace orvex::exports
