// Saving the current-relevé work table back into the relevé data.
//
// The new lines are planned completely before anything is written: which
// stored record each line goes to (the relevé's old lines in key order,
// then free lines, then new records), which old lines are left over and
// become free lines, and the relevé's new DATENZAHL and ARTENZAHL.  All of
// it is one store transaction (store/transaction.h): a save cut off anywhere
// is undone when the tables are next opened, so a relevé has either its old
// lines or its new ones.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileset/scales.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "releve/species_entry.h"
#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/field.h"
#include "store/transaction.h"
#include "store/work_areas.h"

namespace orvex::releve {

namespace {

namespace fld = fileset::fld;
using frame::db;

// One line of the work table as it will be stored.
struct Line {
  std::string name;
  std::string code;
  char layer = ' ';  // user code
  std::string deck;
  std::string soz;
  std::string vit;
};

std::string field_text(const char* rec, const store::Field& f) {
  return std::string(rec + f.offset, static_cast<std::size_t>(f.width));
}

void put_text(std::string& rec, const store::Field& f, std::string_view text) {
  std::string v(text.substr(0, static_cast<std::size_t>(f.width)));
  v.resize(static_cast<std::size_t>(f.width), ' ');
  rec.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width), v);
}

void put_number(std::string& rec, const store::Field& f, double value) {
  if (f.type != 'N' && f.type != 'F') {
    put_text(rec, f, store::format_number(value, f.width, 0).value_or(std::string()));
    return;
  }
  const std::optional<std::string> text = store::format_number(value, f.width, f.decimals);
  if (!text) throw store::FieldNumericOverflow("REPLACE", f.name);
  put_text(rec, f, *text);
}

// The work table's visible lines in ARTNAME+STR order.
std::vector<Line> work_lines() {
  store::Area& work = db().area(fileset::kAreaWork);
  const store::RecordLayout& l = work.layout();
  const store::Field& name = l.fields.at(static_cast<std::size_t>(work.field_index(fld::ARTNAME)));
  const store::Field& code = l.fields.at(static_cast<std::size_t>(work.field_index(fld::SPCODE1)));
  const store::Field& layer = l.fields.at(static_cast<std::size_t>(work.field_index(fld::STR)));
  const store::Field& deck = l.fields.at(static_cast<std::size_t>(work.field_index(fld::DECK)));
  const store::Field& soz = l.fields.at(static_cast<std::size_t>(work.field_index(fld::DECK_SOZ)));
  const store::Field& vit = l.fields.at(static_cast<std::size_t>(work.field_index(fld::DECK_VIT)));

  // The ordering is off while lines are entered and on for saving.
  const bool ordered = work.index_count() > 0;
  if (ordered) work.set_order(1);
  std::vector<Line> lines;
  std::vector<std::string> keys;
  work.for_each_visible([&](const char* rec) {
    if (rec[0] == '*') return true;  // deleted during entry: never saved
    Line line;
    line.name = field_text(rec, name);
    line.code = field_text(rec, code);
    line.layer = rec[layer.offset];
    line.deck = field_text(rec, deck);
    line.soz = field_text(rec, soz);
    line.vit = field_text(rec, vit);
    if (!ordered) keys.push_back(line.name + field_text(rec, layer));
    lines.push_back(std::move(line));
    return true;
  });
  if (!ordered) {
    // Without its index file the table is put in the same order here.
    std::vector<std::size_t> idx(lines.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<Line> sorted;
    sorted.reserve(lines.size());
    for (std::size_t i : idx) sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
  }
  return lines;
}

// The record number of the relevé's row: the current row of the relevé
// table when it is this relevé (the relevé menu stands on it), otherwise
// the first visible row with this code.
std::optional<uint32_t> releve_row(store::Area& releves, const std::string& key) {
  const int code_field = releves.field_index(fld::ORIG_AUFNR);
  if (!releves.eof() && !releves.deleted() &&
      cp437::upper(releves.get(code_field)) == key)
    return releves.recno();
  const store::Field& f = releves.field(code_field);
  std::optional<uint32_t> found;
  releves.table().scan(1, [&](uint32_t recno, const char* rec) {
    if (rec[0] == '*') return true;
    if (cp437::upper(field_text(rec, f)) != key) return true;
    found = recno;
    return false;
  });
  return found;
}

}  // namespace

void save_releve(std::string_view code) {
  frame::RoutineScope routine("AUFNSPEICH", __LINE__);
  store::WorkAreas& w = db();
  store::Area& data = w.area(fileset::kAreaData);
  store::Area& releves = w.area(fileset::kAreaReleve);
  const std::string key = fileset::releve_lines_key(code);

  // 1. The lines in name and layer order; a name that differs from the one
  // before starts a new species.
  const std::vector<Line> lines = work_lines();
  int species = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i == 0 || lines[i].name != lines[i - 1].name) ++species;

  // The relevé's row and its new counts, ready before anything is written.
  const std::optional<uint32_t> row = releve_row(releves, key);
  if (!row) throw store::DbError("record not found", "REPLACE", std::string(code));
  store::DbfTable& releve_table = releves.table("REPLACE");
  const std::string old_row(releve_table.record(*row),
                            static_cast<std::size_t>(releve_table.record_length()));
  std::string new_row = old_row;
  put_number(new_row, releves.field(releves.field_index(fld::DATENZAHL)),
             static_cast<double>(lines.size()));
  put_number(new_row, releves.field(releves.field_index(fld::ARTENZAHL)),
             static_cast<double>(species));

  // 2. Where the lines go: the relevé's stored lines in key order, then free
  // lines, then new records.
  w.select(fileset::kAreaData);
  const store::DbfTable& data_table = data.table("REPLACE");
  const store::Field& f_code = data.field(data.field_index(fld::AUFNCODE));
  const store::Field& f_line = data.field(data.field_index(fld::ALFDNR));
  const store::Field& f_name = data.field(data.field_index(fld::ARTNAME));
  const store::Field& f_spcode = data.field(data.field_index(fld::SPCODE1));
  const store::Field& f_layer = data.field(data.field_index(fld::STR));
  const store::Field& f_deck = data.field(data.field_index(fld::DECK));
  const store::Field& f_soz = data.field(data.field_index(fld::DECK_SOZ));
  const store::Field& f_vit = data.field(data.field_index(fld::DECK_VIT));

  std::vector<uint32_t> old_lines;
  fileset::for_each_line(data, code, [&](store::Area& a) {
    old_lines.push_back(a.recno());
    return true;
  });
  std::vector<uint32_t> free_lines;
  if (lines.size() > old_lines.size()) {
    const std::size_t wanted = lines.size() - old_lines.size();
    for (data.seek(fileset::kFreeLineCode);
         free_lines.size() < wanted && !data.eof() &&
         data.get(f_code.name).compare(0, 8, fileset::kFreeLineCode) == 0;
         data.skip())
      free_lines.push_back(data.recno());
  }

  // 3.-4. Every change staged in one transaction: its journal is on disk
  // before the first table write and removed once every table is synced.
  store::Transaction tx("REPLACE");
  std::size_t next_free = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    uint32_t recno = 0;  // 0: appended
    if (k < old_lines.size()) {
      recno = old_lines[k];
    } else if (next_free < free_lines.size()) {
      recno = free_lines[next_free++];
    }
    std::string rec = recno ? tx.record(data, recno) : data_table.blank_record();
    rec[0] = ' ';
    const Line& line = lines[k];
    // The relevé's own lines keep their code as stored; a free or new
    // record takes the relevé's number.
    if (k >= old_lines.size()) put_text(rec, f_code, code);
    put_number(rec, f_line, static_cast<double>(k + 1));
    put_text(rec, f_name, line.name);
    put_text(rec, f_spcode, line.code);
    put_text(rec, f_layer, std::string(1, fileset::STR_U2H(line.layer)));
    put_text(rec, f_deck, line.deck);
    put_text(rec, f_soz, line.soz);
    put_text(rec, f_vit, line.vit);
    if (recno)
      tx.replace(data, recno, std::move(rec));
    else
      tx.append(data, std::move(rec));
  }
  // 4. Lines beyond the new count become free lines.
  for (std::size_t k = lines.size(); k < old_lines.size(); ++k) {
    std::string rec = tx.record(data, old_lines[k]);
    put_text(rec, f_code, fileset::kFreeLineCode);
    put_number(rec, f_line, 0);
    tx.replace(data, old_lines[k], std::move(rec));
  }
  tx.replace(releves, *row, new_row);

  // 5. Journal, writes, syncs.
  routine.at(__LINE__);
  tx.commit();
  w.commit_all();
  releves.go_to(*row);
  w.select(fileset::kAreaData);
  data.seek(key);
}

}  // namespace orvex::releve
