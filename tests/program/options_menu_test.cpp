// The options menu of the relevé list and the packing of a file set: deleted
// records and free lines removed, orderings rebuilt, the shared species list
// packed only when no other workstation holds it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/options_menu.h"
#include "fileset/packing.h"
#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "releve/releve_list.h"
#include "store/work_areas.h"
#include "support/other_workstation.h"
#include "support/program_fixture.h"
#include "support/text.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
namespace fld = fileset::fld;
using frame::db;
using frame::settings;
using testsupport::OtherWorkstation;
using testsupport::ProgramFixture;
using testsupport::rtrim;
using testsupport::ScriptDriver;

// Walks an area in its controlling order: every record's key must be the
// one its fields give (the upper-cased field, with `number` its line number
// appended as four characters), in ascending order.  Returns the records
// seen.
uint32_t check_order(store::Area& a, int order, const char* field, const char* number = nullptr) {
  a.set_order(order);
  uint32_t seen = 0;
  std::string previous;
  for (a.go_top(); !a.eof(); a.skip()) {
    ++seen;
    const std::string key = a.current_key();
    EXPECT_EQ(key, cp437::upper(a.get(field)) + (number ? a.get(number) : ""))
        << "record " << a.recno();
    EXPECT_LE(previous, key);
    previous = key;
  }
  return seen;
}

class OptionsMenuTest : public ProgramFixture {
 protected:
  std::string species_list() const { return program_dir() + "/" + fileset::kSpeciesListName; }

  // File set PACK: relevé PROJA002 deleted with its lines freed, an internal
  // species no relevé uses (the opening marks it deleted), one header item
  // deleted; records 1 (the title) and 3 of the shared list deleted.
  // `ext_list` is the options table's EXTARTLIST.
  void make_set(const std::string& ext_list = fileset::kDefaultExtArtList) {
    make_file_set("PACK");
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work("PACK.O5O")));
    w.current().go_top();
    w.current().replace(fld::EXTARTLIST, ext_list);

    ASSERT_TRUE(w.use(in_work("PACK.O5H")));
    for (const char* code : {"PROJA001", "PROJA002", "PROJA003"}) {
      w.current().append_blank();
      w.current().replace(fld::ORIG_AUFNR, code);
      w.current().replace(fld::LANGTITEL, fileset::make_langtitel(code, "Titel"));
    }
    w.current().go_to(2);
    w.current().delete_record();

    ASSERT_TRUE(w.use(in_work("PACK.O5D")));
    struct Line {
      const char* code;
      int number;
      const char* name;
    };
    for (const Line& l : std::vector<Line>{{"PROJA003", 2, "Carex flacca"},
                                           {"########", 0, "Bromus erectus"},
                                           {"PROJA001", 1, "Fagus sylvatica"},
                                           {"########", 0, "Salvia pratensis"},
                                           {"PROJA003", 1, "Caltha palustris"}}) {
      w.current().append_blank();
      w.current().replace(fld::AUFNCODE, l.code);
      w.current().replace(fld::ALFDNR, static_cast<double>(l.number));
      w.current().replace(fld::ARTNAME, l.name);
      w.current().replace(fld::STR, "F");
    }

    ASSERT_TRUE(w.use(in_work("PACK.O5A")));
    w.current().append_blank();
    w.current().replace(fld::ARTNAME, "Unbenutzte Art");
    w.current().replace(fld::STET, 4.0);

    ASSERT_TRUE(w.use(in_work("PACK.O5K")));
    header_items_ = w.current().record_count();
    w.current().go_to(2);
    w.current().delete_record();

    ASSERT_TRUE(w.use(species_list()));
    list_records_ = w.current().record_count();
    w.current().go_to(1);
    title_ = w.current().get(fld::ARTNAME).substr(1);
    w.current().delete_record();
    w.current().go_to(3);
    deleted_species_ = w.current().get(fld::ARTNAME);
    w.current().delete_record();
    w.close_all();
  }

  void open_set() {
    open_file_set("PACK.O5O");
  }

  static void pack() {
    ScriptDriver driver("");
    ASSERT_TRUE(driver.run([] { fileset::pack_files(); }));
  }

  static store::Area& area(int n) { return db().area(n); }

  // The file set's own tables as packing leaves them.
  void expect_set_packed() {
    store::Area& h = area(fileset::kAreaReleve);
    EXPECT_EQ(h.record_count(), 2u);
    std::vector<std::string> codes;
    for (h.go_top(); !h.eof(); h.skip()) codes.push_back(h.get(fld::ORIG_AUFNR));
    EXPECT_EQ(codes, (std::vector<std::string>{"PROJA001", "PROJA003"}));

    store::Area& d = area(fileset::kAreaData);
    EXPECT_EQ(d.record_count(), 3u);
    EXPECT_EQ(check_order(d, 1, fld::AUFNCODE, fld::ALFDNR), 3u);
    std::vector<std::string> lines;
    for (d.go_top(); !d.eof(); d.skip())
      lines.push_back(d.get(fld::AUFNCODE) + d.get(fld::ALFDNR) + " " + rtrim(d.get(fld::ARTNAME)));
    EXPECT_EQ(lines, (std::vector<std::string>{"PROJA001   1 Fagus sylvatica",
                                               "PROJA003   1 Caltha palustris",
                                               "PROJA003   2 Carex flacca"}));
    EXPECT_FALSE(d.seek(fileset::kFreeLineCode));
    EXPECT_TRUE(d.seek("PROJA003"));
    EXPECT_EQ(rtrim(d.get(fld::ARTNAME)), "Caltha palustris");

    store::Area& a = area(fileset::kAreaInternal);
    EXPECT_EQ(a.record_count(), 3u);
    EXPECT_EQ(check_order(a, 1, fld::ARTNAME), 3u);
    EXPECT_FALSE(a.seek("UNBENUTZTE"));

    // Header items and options are left alone.
    EXPECT_EQ(area(fileset::kAreaHeaderDef).record_count(), header_items_);
    EXPECT_EQ(area(fileset::kAreaOptions).record_count(), 1u);
  }

  // The shared list packed: the deleted species gone, the deleted title
  // record kept in its place with the in-use mark, both orders rebuilt.
  void expect_list_packed(store::Area& list) {
    EXPECT_EQ(list.record_count(), list_records_ - 1);
    EXPECT_EQ(check_order(list, 1, fld::ARTNAME), list_records_ - 1);
    EXPECT_EQ(check_order(list, 2, fld::SPCODE1), list_records_ - 1);
    list.set_order(1);
    EXPECT_FALSE(list.seek(cp437::upper(rtrim(deleted_species_))));
    list.go_to(1);
    EXPECT_FALSE(list.deleted());
    EXPECT_EQ(list.get(fld::ARTNAME), "!" + title_);
  }

  uint32_t header_items_ = 0;
  uint32_t list_records_ = 0;
  std::string title_;
  std::string deleted_species_;
};

TEST_F(OptionsMenuTest, MenuScreenAndWayBack) {
  make_set();
  open_set();
  {
    ScriptDriver driver("O");
    EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
  }
  EXPECT_SCREEN(4, 11, "┌");
  EXPECT_SCREEN(22, 60, "┘");
  EXPECT_SCREEN(5, 15, "Optionen:");
  EXPECT_SCREEN(7, 15, "───── Programm-Optionen ─────");
  EXPECT_SCREEN(8, 15, "(Farben ändern)");
  EXPECT_SCREEN(9, 15, "(Pfade zu Dateien)");
  EXPECT_SCREEN(10, 15, "(Standardkopf bearbeiten)");
  EXPECT_SCREEN(11, 15, "(Optionen f. neue Dateien)");
  EXPECT_SCREEN(13, 15, "────── Datei-Optionen ───────");
  EXPECT_SCREEN(14, 15, "(Kopfdatenstruktur  bearbeiten)");
  EXPECT_SCREEN(15, 15, "(Interne Artenliste bearbeiten)");
  EXPECT_SCREEN(16, 15, "Externe Artenliste bearbeiten");
  EXPECT_SCREEN(17, 15, "Dateien packen");
  EXPECT_SCREEN(18, 25, "────────");
  EXPECT_SCREEN(19, 15, "<< Zurück");

  // Esc, the way back and the items in parentheses return without packing;
  // the menu leaves area 2 selected and a clear screen.
  for (const char* keys : {"{Esc}", "<", "{Enter}", "{Up}{Up}{Up}{Up}{Enter}"}) {
    db().select(fileset::kAreaReleve);
    ScriptDriver driver(keys);
    EXPECT_TRUE(driver.run([] { app::O5OPTIO3(); })) << keys;
    EXPECT_EQ(db().selected(), fileset::kAreaWork) << keys;
    EXPECT_EQ(rtrim(ScriptDriver::row(5)), "") << keys;
  }
  EXPECT_EQ(area(fileset::kAreaData).record_count(), 5u);

  // The shared list's maintenance screen, left with Esc.
  {
    ScriptDriver driver("E{Dump:LIST}{Esc}");
    EXPECT_TRUE(driver.run([] { app::O5OPTIO3(); }));
    ASSERT_EQ(driver.dumps().count("LIST"), 1u);
    EXPECT_NE(driver.dumps().at("LIST").find("Datei: " + settings().EXTARTLIST), std::string::npos);
  }

  // "Dateien packen" from the list, then the list again.
  {
    ScriptDriver driver("OD");
    EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
  }
  EXPECT_SCREEN(1, 3, "Dateiname : PACK.O5O");
  EXPECT_SCREEN(6, 5, "PROJA001");
  EXPECT_SCREEN(7, 5, "PROJA003");
  EXPECT_EQ(area(fileset::kAreaData).record_count(), 3u);
}

TEST_F(OptionsMenuTest, PackRemovesDeletedRecordsAndFreeLines) {
  make_set();
  open_set();
  ASSERT_FALSE(area(fileset::kAreaSpecies).table().shared());
  pack();
  EXPECT_EQ(rtrim(ScriptDriver::row(1)), "");
  EXPECT_EQ(rtrim(ScriptDriver::row(2)), " Löschmarkierte Datensätze werden physisch entfernt,");
  EXPECT_EQ(rtrim(ScriptDriver::row(3)), " die Dateigröße wird damit verkleinert.");
  EXPECT_EQ(rtrim(ScriptDriver::row(4)), "");
  EXPECT_EQ(rtrim(ScriptDriver::row(5)), " Bitte um etwas Geduld .." + std::string(13, '.'));

  expect_set_packed();
  expect_list_packed(area(fileset::kAreaSpecies));

  // The index files beside the list were rebuilt on disk too.
  db().close_all();
  store::WorkAreas w;
  ASSERT_TRUE(w.use(species_list()));
  w.current().open_indexes({program_dir() + "/ORVEX5.IX1", program_dir() + "/ORVEX5.IX2"});
  EXPECT_EQ(check_order(w.current(), 1, fld::ARTNAME), list_records_ - 1);
  EXPECT_EQ(check_order(w.current(), 2, fld::SPCODE1), list_records_ - 1);
}

// The list reached at the network location is open for shared use: another
// workstation's lock, or its mere use, leaves it unpacked; the set's own
// tables are packed either way.  Alone with it, the program packs it and
// keeps it open for shared use.
TEST_F(OptionsMenuTest, SharedListPackedOnlyWhenNoOtherWorkstationHoldsIt) {
  make_set("NIRGENDS\\ORVEX5.O5X");
  open_set();
  store::Area& list = area(fileset::kAreaSpecies);
  ASSERT_TRUE(list.table().shared());
  const std::string host = list.path();
  {
    OtherWorkstation other(host, OtherWorkstation::kSharedLocked);
    ASSERT_EQ(other.state(), OtherWorkstation::kLocked);
    pack();
    EXPECT_EQ(list.record_count(), list_records_);
    expect_set_packed();
  }
  {
    OtherWorkstation other(host, OtherWorkstation::kShared);
    ASSERT_EQ(other.state(), OtherWorkstation::kOpen);
    pack();
    ASSERT_TRUE(list.used());
    EXPECT_TRUE(list.table().shared());
    EXPECT_EQ(list.record_count(), list_records_);
    EXPECT_EQ(check_order(list, 1, fld::ARTNAME), list_records_ - 2);
  }
  pack();
  ASSERT_TRUE(list.used());
  EXPECT_TRUE(list.table().shared());
  EXPECT_EQ(list.order(), 1);
  expect_list_packed(list);
  expect_set_packed();
}

}  // namespace
}  // namespace orvex
