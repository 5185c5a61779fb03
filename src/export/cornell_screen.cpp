// The Cornell screen: variant menu, transformation form, title and output
// file, and the header-field selection of the header-data variant.
#include <string>
#include <vector>

#include "export/cornell.h"
#include "export/export_menu.h"
#include "export/export_screens.h"
#include "frame/output_file.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/console.h"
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

// A rule of 79 characters, drawn above and below the output file name after a species export.
const std::string kRule79(79, '\xC4');

// Edits the ten numbers of `t` in place, through the form's bindings, with a picture of 99.99.
// EXPCORNELL keeps one CoverTransform across its menu loop, so the edits last until that screen is
// left.
void transformation_form(CoverTransform& t) {
  ui::BUTTON3(4, 53, 16, 78, 0);
  ui::write_at(5, 55, "Transformation:");
  const std::pair<const char*, double*> rows[] = {
      {"r ", &t.D_R},  {"+ ", &t.D_KREUZ}, {"1 ", &t.D_1},  {"2 ", &t.D_2}, {"2m", &t.D_2M},
      {"2a", &t.D_2A}, {"2b", &t.D_2B},    {"3 ", &t.D_3},  {"4 ", &t.D_4}, {"5 ", &t.D_5}};
  ui::Form form;
  int row = 6;
  for (const auto& [label, value] : rows) {
    ui::write_at(row++, 55, std::string(label) + "\x1A");
    form.add_after(ui::FieldBinding::number(*value, 5, 2), "99.99");
  }
  ui::cursor_on(true);
  form.read();
  ui::cursor_on(false);
}

// The header-definition records a browse shows: those of type C or N.
class HeaderFieldRows : public ui::RowSource {
 public:
  // Scans the raw records once and keeps the numbers of records that are not marked deleted with
  // '*' and are of type C or N. The list is fixed for the object's life.
  explicit HeaderFieldRows(store::Area& k) : k_(k) {
    const int type_f = k_.field_index(fld::FIELD_TYPE);
    const store::Field& tf = k_.field(type_f);
    k_.table().scan(1, [&](uint32_t recno, const char* rec) {
      const char t = rec[tf.offset];
      if (rec[0] != '*' && (t == 'C' || t == 'N')) recnos_.push_back(recno);
      return true;
    });
  }
  std::vector<std::string> all_columns() override {
    std::vector<std::string> out;
    for (const store::Field& f : k_.layout().fields) out.push_back(f.name);
    return out;
  }
  // Maps each requested field name to its index and returns the field widths, in the same order,
  // for the browse.
  std::vector<int> prepare_columns(const std::vector<std::string>& expressions) override {
    fields_.clear();
    std::vector<int> widths;
    for (const std::string& e : expressions) {
      const int i = k_.field_index(e);
      fields_.push_back(i);
      widths.push_back(k_.field(i).width);
    }
    return widths;
  }
  // Moves the area to the current record before reading it. A position past the end gives blanks
  // as wide as each field.
  std::vector<std::string> row_texts() override {
    std::vector<std::string> out;
    if (valid()) k_.go_to(recnos_[pos_]);
    for (int i : fields_) out.push_back(valid() ? k_.get(i) : std::string(static_cast<size_t>(k_.field(i).width), ' '));
    return out;
  }
  bool empty() override { return recnos_.empty(); }
  bool valid() override { return pos_ < recnos_.size(); }
  void go_top() override { pos_ = 0; }
  void go_bottom() override { pos_ = recnos_.empty() ? 0 : recnos_.size() - 1; }
  // Clamps the move to the list and returns the steps actually taken. For example with 5 records
  // at position 2, skip(10) lands on 4 and returns 2.
  long skip(long n) override {
    if (recnos_.empty()) return 0;
    const long from = static_cast<long>(std::min(pos_, recnos_.size()));
    const long to = std::clamp(from + n, 0L, static_cast<long>(recnos_.size()) - 1);
    pos_ = static_cast<size_t>(to);
    return to - from;
  }
  // The bookmark is an index into recnos_, not a record number.
  Bookmark position() override { return pos_; }
  void go_to(Bookmark where) override { pos_ = static_cast<size_t>(where); }
  // Valid only while valid() holds.
  uint32_t current_recno() const { return recnos_[pos_]; }

 private:
  store::Area& k_;
  std::vector<uint32_t> recnos_;
  std::vector<int> fields_;
  size_t pos_ = 0;
};

// Shows the error number on a cleared screen and waits for a key.
void file_error(int err) {
  ui::clear_screen();
  ui::con_write("DOS-Fehler " + std::to_string(err));
  ui::con_wait();
}

}  // namespace

void EXPCEPKOPF(const std::string& dos_name, const std::string& title) {
  frame::RoutineScope routine("EXPCEPKOPF", __LINE__);
  store::WorkAreas& db = frame::db();
  store::Area& k = db.area(fileset::kAreaHeaderDef);
  ui::set_color(settings().FARB_N);
  ui::clear_screen();
  ui::write_at(1, 1, "Export Kopfdaten");

  // Preset marks: C and N fields shorter than 10 are exported.
  const int type_f = k.field_index(fld::FIELD_TYPE);
  const int len_f = k.field_index(fld::FIELD_LEN);
  const int mark_f = k.field_index(fld::SELEKTIERT);
  for (k.go_top(); !k.eof(); k.skip(1)) {
    const std::string t = k.get(type_f);
    const bool exported = (t == "C" || t == "N") && k.get_number(len_f) < 10;
    k.replace(mark_f, exported ? " " : "x");
  }

  ui::box(4, 1, 21, 79);
  ui::write_at(23, 1, "                            Weiter mit \x11\xD9       Abbrechen mit Esc");
  ui::write_at(24, 1, "Die mit 'x' markierten Kopfdaten werden NICHT exportiert");
  HeaderFieldRows rows(k);
  {
    // While this scope lives, the x key handled by ANSTFUNC flips the mark of the browsed record.
    // No limits action is given, so u does nothing here.
    MarkTargetScope target({[&] {
                              k.go_to(rows.current_recno());
                              k.replace(mark_f, k.get(mark_f) == " " ? "x" : " ");
                            },
                            {}});
    ui::BrowseOptions options;
    options.start_column = 2;
    options.callback = [](int mode, int column) { return ANSTFUNC(mode, column); };
    ui::browse(rows, 5, 2, 20, 78, options);
  }
  // After Esc, the file holds only the title, CR LF and byte 26.
  if (ui::keyboard().last_key() == ui::key::kEsc) {
    const int err = write_export_file(dos_name, title + "\r\n\x1a");
    if (err != 0) file_error(err);
    return;
  }

  std::vector<CornellHeaderField> fields;
  const int name_f = k.field_index(fld::FIELD_NAME);
  const int dec_f = k.field_index(fld::FIELD_DEC);
  const int code_f = k.field_index(fld::K_EXPCODE);
  // Only fields still marked blank and of type C or N are taken, in the area's order after go_top.
  for (k.go_top(); !k.eof(); k.skip(1)) {
    const std::string t = k.get(type_f);
    if ((t != "C" && t != "N") || k.get(mark_f) != " ") continue;
    CornellHeaderField f;
    f.field_name = text::trim(k.get(name_f));
    f.type = t[0];
    f.length = static_cast<int>(k.get_number(len_f));
    f.decimals = static_cast<int>(k.get_number(dec_f));
    f.expcode = k.get(code_f);
    fields.push_back(f);
  }
  // The included relevés' values, as stored.
  store::Area& h = db.area(fileset::kAreaReleve);
  std::vector<int> positions;
  // A field name not found in the relevé layout gives a negative position. That field is then
  // written as blanks of the definition's length.
  for (const CornellHeaderField& f : fields) positions.push_back(h.layout().find(f.field_name));
  const store::Field& hmark = h.field(h.field_index(fld::SELEKTIERT));
  const store::Field& hcode = h.field(h.field_index(fld::ORIG_AUFNR));
  std::vector<std::vector<std::string>> values;
  std::vector<std::string> codes;
  h.table().scan(1, [&](uint32_t, const char* rec) {
    // Skips deleted relevés and relevés whose mark is not blank. The code is taken in its full
    // field width.
    if (rec[0] == '*' || rec[hmark.offset] != ' ') return true;
    codes.emplace_back(rec + hcode.offset, static_cast<size_t>(hcode.width));
    std::vector<std::string> v;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (positions[i] < 0) {
        v.emplace_back(static_cast<size_t>(std::max(0, fields[i].length)), ' ');
      } else {
        const store::Field& f = h.field(positions[i]);
        v.emplace_back(rec + f.offset, static_cast<size_t>(f.width));
      }
    }
    values.push_back(std::move(v));
    return true;
  });
  const std::string bytes = cornell_header_file(title, fields, values, codes);
  const int err = write_export_file(dos_name, bytes);
  if (err != 0) {
    file_error(err);
    return;
  }
  ui::clear_screen();
  // Shows the last 16 lines of what was written, then the warning.
  show_text_tail(bytes, 16);
  ui::con_newline();
  ui::con_write(std::string(80, '\xC4'));
  ui::con_write("Ausgabedatei: " + dos_name);
  ui::con_newline();
  const std::string old = ui::set_color(settings().FWARN1);
  ui::con_write(lit("Diese Datei MUSS noch HÄNDISCH NACHBEARBEITET werden!!"));
  ui::set_color(settings().FARB_N);
  ui::con_newline();
  ui::con_wait();
}

void EXPCORNELL() {
  frame::RoutineScope routine("EXPCORNELL", __LINE__);
  store::WorkAreas& db = frame::db();
  RawTable& table = raw_table();
  CoverTransform transform;
  int choice = 1;
  for (;;) {
    ui::set_color(settings().FARB_N);
    ui::clear_screen();
    ui::write_at(4, 3, "Cornell-Format");
    ui::BUTTON3(5, 8, 15, 70, 1);
    ui::LightBar bar;
    bar.prompt(6, 10, "Transformation der Deckungswerte:");
    bar.prompt(8, 10, "TWINSPAN    ");
    bar.prompt(9, 10, "CANOCO & Co ");
    bar.prompt(10, 10, "Kopfdaten  ");
    bar.prompt(11, 10, "VTAB-geeignetes Cornell-Format");
    bar.prompt(13, 10, lit("<< Zurück  "));
    bar.run(choice);
    // Choice 1 only edits the transformation, then highlights TWINSPAN for the next pass through
    // the menu.
    if (choice == 1) {
      transformation_form(transform);
      choice = 2;
      continue;
    }
    // Choice 6, "<< Zurück", and anything else leave the screen.
    if (choice != 2 && choice != 3 && choice != 4 && choice != 5) return;

    std::string name;
    const ExportCounters& c = table.counters();
    store::Area& o = db.area(fileset::kAreaOptions);
    std::string title = o.get(fld::DATEITITEL);
    switch (choice) {
      case 2:
        name = "AUFNLIST.CEP";
        ui::write_at(17, 2, lit("Bezüglich cut levels Handbücher beachten!"));
        break;
      case 3: name = "AUFNLIST.CCF"; break;
      // Each file name is 12 characters long, padded with blanks where needed.
      case 4: name = "KOPFDAT.CCF "; break;
      default: {
        name = "VTABIMP.CEP ";
        char buf[32];
        // VTAB replaces the stored title with the species count and the relevé count, 5 places
        // each, followed by 40 blanks. For example 123 and 45 give "  123   45" and then the
        // blanks.
        std::snprintf(buf, sizeof buf, "%5ld%5ld", c.ANZART, c.ANZAUF);
        title = std::string(buf) + std::string(40, ' ');
        break;
      }
    }
    ui::write_at(19, 2, "Titel: ");
    ui::Form form;
    // The picture has as many X's as the title has characters, so input can't go beyond the
    // title's width.
    form.add_after(title, std::string(title.size(), 'X'));
    // Two Enter keys are queued ahead of OUTFILE's input.
    ui::keyboard().stuff(std::vector<int>{ui::key::kEnter, ui::key::kEnter});
    std::string path;
    ui::cursor_on(true);
    const bool ok = OUTFILE(21, 3, name, path, form);
    ui::cursor_on(false);
    if (!ok) return;
    const std::string dos_name = ui::text_file_name(output_file_name(name, path));
    ui::clear_screen();

    // The header-data variant writes through EXPCEPKOPF and then comes back to this menu.
    if (choice == 4) {
      EXPCEPKOPF(dos_name, title);
      continue;
    }
    CornellOptions opt;
    opt.variant = choice == 2 ? CornellVariant::kTwinspan
                  : choice == 3 ? CornellVariant::kCanoco
                                : CornellVariant::kVtab;
    opt.title = title;
    // The transformation is used only when the DECKDISKRL option is not blank. Otherwise each
    // DECK's leading number is used.
    opt.transform = !text::trim(o.get(fld::DECKDISKRL)).empty();
    opt.cover = transform;
    const std::string bytes = cornell_species_file(table, opt);
    const int err = write_export_file(dos_name, bytes);
    if (err != 0) {
      file_error(err);
      // After a failed write the error is shown and the menu comes back.
      continue;
    }
    show_text_tail(bytes, 18);
    ui::con_newline();
    ui::con_write(kRule79);
    ui::con_newline();
    ui::con_write("Ausgabedatei:  " + text::trim(dos_name));
    ui::con_newline();
    ui::con_write(kRule79);
    ui::con_wait();
  }
}

}  // namespace orvex::exports
