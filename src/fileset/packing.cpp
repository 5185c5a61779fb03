#include "fileset/packing.h"

#include <string>

#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "store/dbf_table.h"
#include "store/transaction.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/screen_services.h"

namespace orvex::fileset {

namespace {

using cp437::lit;
using frame::db;
using frame::settings;

// The shared-open switch of the table engine set for a while.
class SharedOpenScope {
 public:
  explicit SharedOpenScope(bool shared) : previous_(db().shared_open()) {
    db().set_shared_open(shared);
  }
  ~SharedOpenScope() { db().set_shared_open(previous_); }
  SharedOpenScope(const SharedOpenScope&) = delete;
  SharedOpenScope& operator=(const SharedOpenScope&) = delete;

 private:
  bool previous_;
};

// Packing moves records forward in place; through a transaction, a run cut
// off anywhere is undone at the next opening instead of leaving records
// twice.
void pack_table(store::Area& area) {
  store::Transaction tx("PACK");
  tx.pack(area);
  tx.commit();
  area.go_top();
}

// Record 1 is the list's title record and carries the in-use mark.  Were it
// packed away, the first species would move into its place and the mark
// would be written into that species' name, so a deleted title record is
// recalled instead.
void keep_title_record(store::Area& list) {
  if (list.record_count() < 1) return;
  list.go_to(1);
  if (list.deleted()) list.recall();
}

// A list reached at the network location is open for shared use, and the
// table engine packs only what it holds alone: the list is opened again
// exclusively for the packing, which works only while no other workstation
// has it open at all, and then shared again with both orders.
void pack_shared_list(store::Area& list) {
  store::WorkAreas& w = db();
  const std::string& path = settings().EXTARTLIST;
  // The index files the run works with, as they were opened (host paths):
  // the list's own, or this run's temporary ones while others use the list.
  std::vector<std::string> indexes;
  for (int n = 1; n <= list.index_count(); ++n) indexes.push_back(list.index_path(n));
  const int order = list.order();
  list.close();
  int r;
  {
    SharedOpenScope exclusive(false);
    r = w.dbuse(path);
  }
  if (r == 1) {
    w.open_indexes(indexes);
    keep_title_record(list);
    pack_table(list);
    list.close();
  }
  {
    SharedOpenScope shared(true);
    if (!w.use(path)) throw store::TableBusy("USE", path);
  }
  // Held again as for the rest of the run, so that others see it in use.
  list.hold(store::DbfTable::Hold::kShared, 30000);
  w.open_indexes(indexes);
  list.set_order(order);
  list.go_top();
}

// Step 4.1: the shared species list, only while no other workstation holds a
// lock on it.
void pack_species_list() {
  store::WorkAreas& w = db();
  store::Area& list = w.area(kAreaSpecies);
  if (!list.used()) return;
  w.select(kAreaSpecies);
  if (!list.lock_file()) return;
  if (list.table().shared()) {
    list.unlock();
    pack_shared_list(list);
    return;
  }
  keep_title_record(list);
  pack_table(list);
  list.unlock();
}

void pack_area(int area) {
  db().select(area);
  pack_table(db().current());
}

// Step 4.4: free lines are packed away with the deleted ones.
void pack_releve_data() {
  db().select(kAreaData);
  store::Area& data = db().current();
  const int code = data.field_index(fld::AUFNCODE);
  // A free line marked deleted and left so by a run cut off here is as
  // free as before: it is hidden, and the next packing takes it.
  for (data.go_top(); !data.eof(); data.skip()) {
    if (data.get(code).starts_with(kFreeLinePrefix)) data.delete_record();
  }
  pack_table(data);
}

}  // namespace

void pack_files() {
  frame::RoutineScope routine("PACKEN", __LINE__);
  ui::clear_screen();
  ui::con_newline();
  ui::con_newline();
  ui::con_write(lit(" Löschmarkierte Datensätze werden physisch entfernt,"));
  ui::con_newline();
  ui::con_write(lit(" die Dateigröße wird damit verkleinert."));
  ui::con_newline();
  ui::con_newline();
  ui::con_write(" Bitte um etwas Geduld ..");

  routine.at(__LINE__);
  pack_species_list();
  ui::con_write("....");
  routine.at(__LINE__);
  pack_area(kAreaInternal);
  ui::con_write("..");
  routine.at(__LINE__);
  pack_area(kAreaReleve);
  ui::con_write("..");
  routine.at(__LINE__);
  pack_releve_data();
  ui::con_write(".....");
  // The header definitions and the options table are never packed.
}

}  // namespace orvex::fileset
