// The header-data editor on small file sets of its own: the screen and the
// values loaded, number input, Esc in the middle of a value, movement over
// caption and hidden rows (also at the ends of the table and with no
// editable item), the rename panel, and items whose column cannot be saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "releve/header_data.h"
#include "releve/releve_list.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"
#include "support/text.h"
#include "ui/hot_keys.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using frame::settings;
using testsupport::ProgramFixture;
using testsupport::ScriptDriver;
using testsupport::rtrim;

constexpr uint8_t kHighlight = 0x6E;  // FARB_N enhanced gr+/gr
constexpr uint8_t kHot = 0x1E;        // FHELL2 gr+/b
constexpr uint8_t kTitle = 0x13;      // FTITEL bg/b
constexpr uint8_t kWarn = 0x4E;       // FWARN1 gr+/r

constexpr int kLabelWidth = 15;  // K_BEZEICHN of these sets
constexpr int kValueCol = 2 + kLabelWidth + 1;

struct Item {
  char type;
  std::string name;
  int len, dec;
  std::string label, code, picture;
};

// A relevé-table column beyond the fixed ones, with its value per relevé.
struct Column {
  store::FieldSpec field;
  std::vector<std::string> values;
};

std::string right(const std::string& utf8, int width) {
  std::string s = cp437::from_utf8(utf8);
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// The standard set: caption rows at both ends and in the middle, hidden
// items between the editable ones.
const std::vector<Item>& standard_items() {
  static const std::vector<Item> items = {
      {'X', "", 0, 0, "Lage", "", ""},
      {'C', "ORT", 20, 0, "Ort:", "ORT", ""},
      {'n', "NHID", 5, 1, "Verdeckt:", "NHID", ""},
      {'N', "HOEHE", 7, 2, "Hoehe (m):", "H", ""},
      {'X', "", 0, 0, "Weiteres", "", ""},
      {'c', "CHID", 6, 0, "Intern:", "CHID", ""},
      {'C', "AUTOR", 10, 0, "Autor:", "AUTOR", ""},
      {'X', "", 0, 0, "Ende", "", ""},
  };
  return items;
}

const std::vector<Column>& standard_columns() {
  static const std::vector<Column> cols = {
      {{"ORT", 'C', 20, 0}, {"Waldrand", "Moor"}},
      {{"NHID", 'C', 5, 0}, {" 42.0", " 17.5"}},
      {{"HOEHE", 'C', 7, 0}, {" 420.00", ""}},
      {{"CHID", 'C', 6, 0}, {"geheim", "privat"}},
      {{"AUTOR", 'C', 10, 0}, {"Meier", "Huber"}},
  };
  return cols;
}

class HeaderDataTest : public ProgramFixture {
 protected:
  // File set KOPF with these header items and two relevés KOPFA001 and
  // KOPFA002 carrying the columns' values.
  void make_set(const std::vector<Item>& items, const std::vector<Column>& columns) {
    make_file_set("KOPF", "ODA");
    store::WorkAreas w;
    w.select(1);

    std::vector<store::FieldSpec> defs = fileset::header_def_fields();
    for (store::FieldSpec& f : defs)
      if (f.name == "K_BEZEICHN") f.width = kLabelWidth;
    w.create(in_work("KOPF.O5K"), defs);
    for (const Item& item : items) {
      w.current().append_blank();
      w.current().replace("FIELD_NAME", item.name);
      w.current().replace("FIELD_TYPE", std::string(1, item.type));
      w.current().replace("FIELD_LEN", static_cast<double>(item.len));
      w.current().replace("FIELD_DEC", static_cast<double>(item.dec));
      w.current().replace("K_BEZEICHN", right(item.label, kLabelWidth));
      w.current().replace("K_EXPCODE", item.code);
      w.current().replace("KEDITPICT", item.picture);
      // The buffer beyond the value is never touched by loading.
      w.current().replace("KEDEINGABE", std::string(40, '~'));
    }

    std::vector<store::FieldSpec> fields = {{"SELEKTIERT", 'C', 1, 0}, {"ORIG_AUFNR", 'C', 8, 0},
                                            {"LANGTITEL", 'C', 69, 0}, {"DATENZAHL", 'N', 4, 0},
                                            {"ARTENZAHL", 'N', 4, 0},  {"TEMPORD", 'N', 6, 0},
                                            {"SORTORD", 'N', 6, 0}};
    for (const Column& c : columns) fields.push_back(c.field);
    w.create(in_work("KOPF.O5H"), fields);
    const std::vector<std::pair<std::string, std::string>> releves = {{"KOPFA001", "Erste"},
                                                                      {"KOPFA002", "Zweite"}};
    for (size_t i = 0; i < releves.size(); ++i) {
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", releves[i].first);
      w.current().replace("LANGTITEL", fileset::make_langtitel(releves[i].first, releves[i].second));
      for (const Column& c : columns) w.current().replace(c.field.name, c.values.at(i));
    }
    w.close_all();
  }

  void open_set() {
    open_file_set("KOPF.O5O");
  }

  void open_standard_set() {
    make_set(standard_items(), standard_columns());
    open_set();
  }

  // Runs the editor on relevé `recno`; true when it returned, false when it
  // was still waiting for a key after the script.
  static bool edit(uint32_t recno, ScriptDriver& driver) {
    db().area(fileset::kAreaReleve).go_to(recno);
    return driver.run([] { releve::header_editor(); });
  }
  static bool edit(uint32_t recno, std::string_view keys) {
    ScriptDriver driver(keys);
    return edit(recno, driver);
  }

  static std::string value(uint32_t recno, const char* column) {
    store::Area& h = db().area(fileset::kAreaReleve);
    h.go_to(recno);
    return h.get(column);
  }
  static std::string header_field(uint32_t recno, const char* field) {
    store::Area& k = db().area(fileset::kAreaHeaderDef);
    k.go_to(recno);
    return k.get(field);
  }
};

// From the relevé list: Enter opens the relevé menu, its header item the
// editor on the chosen relevé; Esc saves and goes back to the list.
TEST_F(HeaderDataTest, ReachedFromTheReleveMenu) {
  open_standard_set();
  ScriptDriver driver("{Down}{Enter}{Up}{Enter}{Dump:editor}Dorf{Enter}{Esc}{Dump:back}");
  EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
  EXPECT_NE(driver.dumps().at("editor").find("KOPFA002 Zweite"), std::string::npos);
  EXPECT_NE(driver.dumps().at("back").find("Dateititel"), std::string::npos);
  EXPECT_EQ(value(2, "ORT"), "Dorf                ");
  EXPECT_EQ(value(1, "ORT"), "Waldrand            ");
}

TEST(HeaderNumber, Conversion) {
  struct Case {
    const char* typed;
    int width, decimals;
    const char* kept;
  } cases[] = {
      {"12,5   ", 7, 2, "  12.50"},
      {"12.5", 7, 2, "  12.50"},
      {"  3", 4, 0, "   3"},
      {"-2,25", 6, 1, "  -2.3"},
      {"abc", 7, 2, "   0.00"},  // no number
      {"       ", 7, 2, "       "},  // empty stays empty
      {"12345", 4, 0, "****"},    // does not fit
  };
  for (const Case& c : cases)
    EXPECT_EQ(releve::header_number(c.typed, c.width, c.decimals), c.kept) << c.typed;
}

// The screen, the current relevé's values in the buffers (hidden items too)
// and the input open on the first editable item.
TEST_F(HeaderDataTest, ScreenAndLoadedValues) {
  open_standard_set();
  EXPECT_FALSE(edit(2, ""));

  EXPECT_SCREEN(0, 1, " Kopfdaten bearbeiten: ");
  EXPECT_EQ(ScriptDriver::attr(0, 1), kTitle);
  EXPECT_SCREEN(1, 2, "KOPFA002 Zweite");
  EXPECT_EQ(rtrim(ScriptDriver::row(23)),
            " Blättern: ↓, ↑, Bild↓↑     Feldbezeichnung ändern: Strg+F");
  EXPECT_EQ(rtrim(ScriptDriver::row(24)),
            " Eingabe beenden: Esc (letze Eingabe muß mit ◄┘ abgeschlossen werden!)");
  for (auto [r, c] : std::vector<std::pair<int, int>>{
           {23, 11}, {23, 14}, {23, 17}, {23, 22}, {23, 52}, {23, 55}, {23, 57}, {24, 18}, {24, 20}})
    EXPECT_EQ(ScriptDriver::attr(r, c), kHot) << r << "," << c;
  EXPECT_EQ(ScriptDriver::attr(23, 12), kTitle);
  EXPECT_EQ(ScriptDriver::attr(23, 56), kTitle);

  // Label, value, type, width, decimals; one blank between them.
  EXPECT_SCREEN(3, 2, "           Lage ");
  EXPECT_SCREEN(4, 2, "           Ort: Moor" + std::string(16, ' ') + std::string(20, '~') + " C  20   0");
  EXPECT_SCREEN(5, 2, "      Verdeckt:  17.5~");
  EXPECT_SCREEN(6, 2, "     Hoehe (m):        ~");
  EXPECT_SCREEN(8, 2, "        Intern: privat~");
  EXPECT_SCREEN(9, 2, "         Autor: Huber     ~");
  EXPECT_EQ(ui::cursor_row(), 4);
  EXPECT_EQ(ui::cursor_col(), kValueCol);
  EXPECT_TRUE(ui::cursor_is_on());
  EXPECT_EQ(ScriptDriver::attr(4, kValueCol), kHighlight);
}

// 12,5 becomes the number's text; Esc while typing keeps that item's value
// and saves every value confirmed before; hidden items are not written.
TEST_F(HeaderDataTest, NumberInputAndEscInTheMiddle) {
  open_standard_set();
  EXPECT_TRUE(edit(2, "{Down}12,5{Enter}Schulz{Enter}{Up}99{Esc}"));

  EXPECT_EQ(value(2, "HOEHE"), "  12.50");
  EXPECT_EQ(value(2, "AUTOR"), "Schulz    ");
  EXPECT_EQ(value(2, "ORT"), cp437::from_utf8("Moor") + std::string(16, ' '));
  EXPECT_EQ(value(2, "CHID"), "privat");
  EXPECT_EQ(value(1, "HOEHE"), " 420.00");
  EXPECT_EQ(value(1, "AUTOR"), "Meier     ");
  EXPECT_FALSE(ui::hot_keys().bound(ui::key::kCtrlF));
  EXPECT_FALSE(ui::hot_keys().bound(ui::key::kAltF));
}

// Up and Down pass over caption and hidden rows in their direction; at the
// top a caption is passed downwards, and a move down past the last row (over
// the trailing caption) ends the editor, which saves; PgUp landing on a
// caption goes on to the nearest value.  Each typed letter shows which item
// the input was open on.
TEST_F(HeaderDataTest, MovementOverCaptionAndHiddenRows) {
  open_standard_set();
  ScriptDriver driver(
      "{Down}"                  // Ort -> Höhe, over the hidden item
      "{Ctrl+Y}1{Down}"         // Höhe -> Autor, over caption and hidden item
      "Y{Up}"                   // Autor -> Höhe
      "{Ctrl+Y}2{Up}"           // Höhe -> Ort
      "{Up}"                    // top caption: back to Ort
      "Z{Enter}"                // Ort -> Höhe
      "{PgUp}"                  // the top caption, then Ort
      "V{Down}{Down}"           // Ort -> Höhe -> Autor
      "W{Enter}"                // past the trailing caption: the end
      "nachher");
  EXPECT_TRUE(edit(1, driver));
  EXPECT_EQ(driver.keys_left(), 7u);
  EXPECT_EQ(value(1, "ORT"), "Valdrand            ");
  EXPECT_EQ(value(1, "HOEHE"), "   2.00");
  EXPECT_EQ(value(1, "AUTOR"), "Weier     ");
  // PgDn onto the trailing caption passes it and ends as well.
  EXPECT_TRUE(edit(2, "{Ctrl+Y}Au{PgDn}"));
  EXPECT_EQ(value(2, "ORT"), "Au                  ");
}

// With an ordinary item last, as in the shipped template, Enter or Down on
// it ends the editor: what is typed afterwards reaches no value.
TEST_F(HeaderDataTest, EnterOrDownOnTheLastItemEndsTheEditor) {
  make_set({{'C', "ORT", 20, 0, "Ort:", "ORT", ""}, {'C', "AUTOR", 10, 0, "Autor:", "AUTOR", ""}},
           {{{"ORT", 'C', 20, 0}, {"Waldrand", "Moor"}}, {{"AUTOR", 'C', 10, 0}, {"Meier", "Huber"}}});
  open_set();
  for (const char* leave : {"{Enter}", "{Down}"}) {
    ScriptDriver driver(std::string("{Down}{Ctrl+Y}Neu") + leave + "xyz");
    EXPECT_TRUE(edit(1, driver)) << leave;
    EXPECT_EQ(driver.keys_left(), 3u) << leave;
    EXPECT_EQ(value(1, "AUTOR"), "Neu       ") << leave;
    EXPECT_EQ(value(1, "ORT"), "Waldrand            ") << leave;
  }
}

// Tables without an editable item, or without any item, never make the
// editor pass over rows without end; Esc leaves, nothing is written.
TEST_F(HeaderDataTest, NoEditableItem) {
  const std::vector<Item> captions_and_hidden = {
      {'X', "", 0, 0, "Eins", "", ""},
      {'c', "CHID", 6, 0, "Intern:", "", ""},
      {'X', "", 0, 0, "Zwei", "", ""},
  };
  const std::vector<Item> no_items;
  // Nothing to type: no width, a picture without input positions.
  const std::vector<Item> nothing_to_type = {{'X', "", 0, 0, "Eins", "", ""},
                                             {'C', "CHID", 0, 0, "Leer:", "", ""},
                                             {'C', "CHID", 6, 0, "Fest:", "", "--.--"},
                                             {'X', "", 0, 0, "Zwei", "", ""}};
  struct Case {
    const char* what;
    const std::vector<Item>& items;
    const char* keys;
  } cases[] = {
      {"captions and a hidden item", captions_and_hidden, "{Down}{Up}{PgDn}{Up}{PgUp}{Enter}{Esc}"},
      {"no item", no_items, ""},
      {"nothing to type", nothing_to_type, "{Down}{Up}{PgDn}x{Esc}"},
  };
  for (const Case& c : cases) {
    make_set(c.items, {{{"CHID", 'C', 6, 0}, {"geheim", "privat"}}});
    open_set();
    EXPECT_TRUE(edit(1, c.keys)) << c.what;
    EXPECT_EQ(value(1, "CHID"), "geheim") << c.what;
  }
}

// Ctrl+F opens the panel beside the item; a new label is stored
// right-aligned with its colon, the code as typed, and the input goes on on
// the same item.  Esc in the panel keeps both.
TEST_F(HeaderDataTest, RenamePanel) {
  open_standard_set();
  {
    ScriptDriver driver("{Down}{Ctrl+F}");
    EXPECT_FALSE(edit(1, driver));
    EXPECT_SCREEN(5, 1, "Neuer Feldname:");
    EXPECT_SCREEN(6, 1, "Hoehe (m)     ");
    EXPECT_SCREEN(7, 1, "Code: H       ");
    EXPECT_EQ(ui::cursor_row(), 6);
    EXPECT_EQ(ui::cursor_col(), 1);
  }
  {
    ScriptDriver driver("{Down}{Ctrl+F}{Ctrl+Y}Höhe{Enter}{Ctrl+Y}HOE{Enter}");
    EXPECT_FALSE(edit(1, driver));
    // Back in the value of the same item, the new label beside it.
    EXPECT_SCREEN(6, 2, "          Höhe:  420.00");
    EXPECT_EQ(ui::cursor_row(), 6);
    EXPECT_EQ(ui::cursor_col(), kValueCol);
  }
  EXPECT_EQ(header_field(4, "K_BEZEICHN"), cp437::from_utf8("          Höhe:"));
  EXPECT_EQ(header_field(4, "K_EXPCODE"), "HOE     ");

  // Alt+F with Esc; then End (the same code as Ctrl+F) over the author, and
  // the values typed around the panel are saved.
  EXPECT_TRUE(edit(1, "{Down}{Alt+F}Neu{Tab}XY{Esc}{Ctrl+Y}5{Enter}"
                      "Lehmann{End}{Ctrl+Y}Name{Enter}{Enter}{Enter}{Esc}"));
  EXPECT_EQ(header_field(4, "K_BEZEICHN"), cp437::from_utf8("          Höhe:"));
  EXPECT_EQ(header_field(4, "K_EXPCODE"), "HOE     ");
  EXPECT_EQ(header_field(7, "K_BEZEICHN"), "          Name:");
  EXPECT_EQ(value(1, "HOEHE"), "   5.00");
  EXPECT_EQ(value(1, "AUTOR"), "Lehmann   ");
}

// Items whose column is missing or holds no text are loaded as far as they
// can be, reported one by one on leaving and skipped; the others are saved.
// A date item on a text column is kept like a text item.
TEST_F(HeaderDataTest, IncompatibleColumnsReportedAndSkipped) {
  make_set({{'C', "ORT", 20, 0, "Ort:", "", ""},
            {'C', "FEHLT", 8, 0, "Fehlt:", "", ""},
            {'N', "ZAHL", 7, 2, "Zahl:", "", ""},
            {'D', "DATUM", 10, 0, "Datum:", "", "9999.99.99"},
            {'D', "TAG", 8, 0, "Tag:", "", ""}},
           {{{"ORT", 'C', 20, 0}, {"Heide", "Moor"}},
            {{"ZAHL", 'N', 6, 2}, {"3.5", "1"}},
            {{"DATUM", 'C', 10, 0}, {"2024.05.01", ""}},
            {{"TAG", 'D', 8, 0}, {"20240501", ""}}});
  open_set();

  EXPECT_FALSE(edit(1, ""));
  EXPECT_SCREEN(3, kValueCol, "Heide   ");
  EXPECT_SCREEN(4, kValueCol, "        ~");
  EXPECT_SCREEN(5, kValueCol, "   3.50~");
  EXPECT_SCREEN(6, kValueCol, "2024.05.01~");
  EXPECT_SCREEN(7, kValueCol, "        ~");

  ScriptDriver driver("Sand{Enter}{Enter}{Enter}2025{Enter}{Esc}"
                      "{Dump:U}{Enter}{Dump:N}{Enter}{Dump:D}{Enter}");
  EXPECT_TRUE(edit(1, driver));
  for (const auto& [dump, line] : std::vector<std::pair<std::string, std::string>>{
           {"U", "Datenfeld: FEHLT      U"}, {"N", "Datenfeld: ZAHL       N"},
           {"D", "Datenfeld: TAG        D"}}) {
    const std::string& screen = driver.dumps().at(dump);
    EXPECT_NE(screen.find("Kopfdaten nicht kompatibel!"), std::string::npos) << dump;
    EXPECT_NE(screen.find(line), std::string::npos) << dump;
  }
  EXPECT_SCREEN(9, 22, "Kopfdaten nicht kompatibel!");
  EXPECT_EQ(ScriptDriver::attr(9, 22), kWarn);

  EXPECT_EQ(value(1, "ORT"), "Sande               ");
  EXPECT_EQ(value(1, "DATUM"), "2025.05.01");
  EXPECT_EQ(db().area(fileset::kAreaReleve).get_number("ZAHL"), 3.5);
  EXPECT_EQ(value(1, "TAG"), "20240501");
}

}  // namespace
}  // namespace orvex
