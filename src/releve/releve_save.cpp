// Saving the current-relevé work table back into the relevé data.
//
// The new lines are planned completely before anything is written: which
// stored record each line goes to (the relevé's old lines in key order,
// then free lines, then new records), which old lines are left over and
// become free lines, and the relevé's new DATENZAHL and ARTENZAHL.  The old
// bytes of every record the plan touches go into the undo journal
// (save_journal.h), which is on disk before the first table write; after
// the writes every open table is synced and the journal removed.  A save cut
// off anywhere in between is undone when the file set is next opened, so a
// relevé has either its old lines or its new ones.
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
#include "platform/file_seam.h"
#include "releve/save_journal.h"
#include "releve/species_entry.h"
#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/field.h"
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
  store::DbfTable& data_table = data.table("REPLACE");
  const store::Field& f_code = data.field(data.field_index(fld::AUFNCODE));
  const store::Field& f_line = data.field(data.field_index(fld::ALFDNR));
  const store::Field& f_name = data.field(data.field_index(fld::ARTNAME));
  const store::Field& f_spcode = data.field(data.field_index(fld::SPCODE1));
  const store::Field& f_layer = data.field(data.field_index(fld::STR));
  const store::Field& f_deck = data.field(data.field_index(fld::DECK));
  const store::Field& f_soz = data.field(data.field_index(fld::DECK_SOZ));
  const store::Field& f_vit = data.field(data.field_index(fld::DECK_VIT));

  std::vector<uint32_t> old_lines;
  for (data.seek(key); !data.eof() && cp437::upper(data.get(f_code.name)) == key; data.skip())
    old_lines.push_back(data.recno());
  std::vector<uint32_t> free_lines;
  if (lines.size() > old_lines.size()) {
    const std::size_t wanted = lines.size() - old_lines.size();
    for (data.seek(fileset::kFreeLineCode);
         free_lines.size() < wanted && !data.eof() &&
         data.get(f_code.name).compare(0, 8, fileset::kFreeLineCode) == 0;
         data.skip())
      free_lines.push_back(data.recno());
  }

  struct Write {
    uint32_t recno;  // 0: appended
    std::string before;
    std::string after;
  };
  std::vector<Write> writes;
  const std::size_t len = static_cast<std::size_t>(data_table.record_length());
  auto stored = [&](uint32_t recno) { return std::string(data_table.record(recno), len); };
  std::size_t next_free = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    Write wr{0, {}, {}};
    if (k < old_lines.size()) {
      wr.recno = old_lines[k];
    } else if (next_free < free_lines.size()) {
      wr.recno = free_lines[next_free++];
    }
    wr.before = wr.recno ? stored(wr.recno) : data_table.blank_record();
    std::string rec = wr.before;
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
    wr.after = std::move(rec);
    writes.push_back(std::move(wr));
  }
  // 4. Lines beyond the new count become free lines.
  for (std::size_t k = lines.size(); k < old_lines.size(); ++k) {
    Write wr{old_lines[k], stored(old_lines[k]), {}};
    std::string rec = wr.before;
    put_text(rec, f_code, fileset::kFreeLineCode);
    put_number(rec, f_line, 0);
    wr.after = std::move(rec);
    writes.push_back(std::move(wr));
  }
  writes.erase(std::remove_if(writes.begin(), writes.end(),
                              [](const Write& x) { return x.recno && x.before == x.after; }),
               writes.end());

  // The journal, on disk before the first change.
  routine.at(__LINE__);
  const bool row_changes = new_row != old_row;
  const std::string journal = journal_path_for_table(data_table.path());
  const bool changes = !writes.empty() || row_changes;
  if (changes) {
    std::vector<JournalTable> tables{describe_table(data_table), describe_table(releve_table)};
    for (const Write& x : writes)
      if (x.recno) tables[0].images.emplace_back(x.recno, x.before);
    if (row_changes) tables[1].images.emplace_back(*row, old_row);
    try {
      write_save_journal(journal, tables);
    } catch (const platform::FileError&) {
      store::rethrow_io_error("REPLACE");
    }
  }

  // 2.-4. The table writes.
  routine.at(__LINE__);
  for (const Write& x : writes) {
    if (x.recno) {
      data.go_to(x.recno);
      data.replace_record(x.after);
    } else {
      data.append(x.after);
    }
  }
  w.select(fileset::kAreaReleve);
  releves.go_to(*row);
  if (row_changes) releves.replace_record(new_row);

  // 5. Everything on disk; only then is the journal no longer needed.
  routine.at(__LINE__);
  w.commit_all();
  if (changes) {
    try {
      remove_save_journal(journal);
    } catch (const platform::FileError&) {
      store::rethrow_io_error("COMMIT");
    }
  }
  w.select(fileset::kAreaData);
  data.seek(key);
}

}  // namespace orvex::releve
