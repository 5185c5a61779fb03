/*
 * Exports the species lines of the included relevés to a dBase III table in the predecessor
 * version's five-field layout. EXPORVEX4 first refuses the export when a record number would not
 * fit AUFN, then asks for the file, adds ".DBF" when the name has no extension, writes the table
 * and afterwards shows the progress text. write_predecessor_table fills blank records in a memory
 * block and appends them in batches, with split_species_name supplying the two name fields.
 */
#include "export/predecessor_table.h"

#include <cstring>
#include <vector>

#include "export/export_menu.h"
#include "export/format_screens.h"
#include "export/text_export.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "store/dbf_table.h"
#include "ui/console.h"
#include "ui/screen_services.h"

namespace orvex::exports {

namespace {

// write_predecessor_table takes the layout fields by position, so this order decides which field
// is BRBL, STR, GATTUNG, ART and AUFN.
const std::vector<store::FieldSpec>& predecessor_fields() {
  static const std::vector<store::FieldSpec> fields = {
      {"BRBL", 'C', 4, 0}, {"STR", 'C', 1, 0}, {"GATTUNG", 'C', 16, 0}, {"ART", 'C', 16, 0}, {"AUFN", 'N', 4, 0}};
  return fields;
}

}  // namespace

void split_species_name(std::string_view name, std::string& gattung, std::string& art) {
  const std::string trimmed = text::trim_right(name);
  const size_t blank = trimmed.find(' ');
  // Only trailing blanks are removed. Example: "Carex flacca" gives gattung "Carex" and art
  // "flacca"; a name without a blank gives an empty gattung and the whole name, cut to 16, as art.
  if (blank == std::string::npos) {
    gattung.clear();
    art = trimmed.substr(0, 16);
    return;
  }
  gattung = trimmed.substr(0, std::min<size_t>(blank, 16));
  art = trimmed.substr(blank + 1, 16);
}

std::string predecessor_table_name(const std::string& dos_name) {
  const std::string name = text::trim(dos_name);
  // The extension is searched for only after the last separator or drive colon, so
  // "C:\DATA.1\AUFN" becomes "C:\DATA.1\AUFN.DBF", while "AUFN." keeps its name.
  const size_t step = name.find_last_of("\\/:");
  const size_t start = step == std::string::npos ? 0 : step + 1;
  if (name.find('.', start) == std::string::npos) return name + ".DBF";
  return name;
}

const ReleveRecord* releve_beyond_aufn(const ExportSources& src) {
  for (const ReleveRecord& r : src.releves)
    if (!r.excluded && r.recno > kMaxPredecessorAufn) return &r;
  return nullptr;
}

void write_predecessor_table(const std::string& host_path, const ExportSources& src) {
  auto table = store::DbfTable::create(host_path, predecessor_fields());
  const store::RecordLayout& layout = table->layout();
  const size_t len = static_cast<size_t>(layout.record_length);
  const store::Field& f_brbl = layout.fields[0];
  const store::Field& f_str = layout.fields[1];
  const store::Field& f_gat = layout.fields[2];
  const store::Field& f_art = layout.fields[3];
  const store::Field& f_aufn = layout.fields[4];

  // Records are gathered in blocks and appended together.
  constexpr size_t kBlock = 4096;
  std::string block;
  // The reserve covers a full block and flush empties it at kBlock records, so appending never
  // moves the buffer and rec stays valid while its fields are written.
  block.reserve(kBlock * len);
  uint32_t pending = 0;
  auto flush = [&] {
    if (pending == 0) return;
    table->append_records(block.data(), pending);
    block.clear();
    pending = 0;
  };
  std::string gattung, art;
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    // AUFN's text is formatted once per relevé and shared by all of its lines.
    const std::string aufn = store::format_number_or_stars(static_cast<double>(r.recno), 4, 0);
    for (const SpeciesLine& l : r.lines) {
      const size_t at = block.size();
      // Each record starts as blanks; values are copied left-aligned, cut to the field width and
      // not padded, so an empty gattung leaves GATTUNG blank.
      block.append(len, ' ');
      char* rec = block.data() + at;
      auto put = [&](const store::Field& f, std::string_view v) {
        std::memcpy(rec + f.offset, v.data(), std::min<size_t>(v.size(), static_cast<size_t>(f.width)));
      };
      put(f_brbl, l.deck);
      put(f_str, std::string(1, src.facts.user_layer(l.str)));
      split_species_name(l.name, gattung, art);
      put(f_gat, gattung);
      put(f_art, art);
      put(f_aufn, aufn);
      if (++pending == kBlock) flush();
    }
  }
  // The last partial block goes out before commit; with no lines at all, flush does nothing and
  // the table has no records.
  flush();
  table->commit();
}

std::string predecessor_progress(const ExportSources& src) {
  std::string out;
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    out += "\r\n";
    out += r.code;
    out += " : ";
    out.append(r.lines.size(), '.');
  }
  return out;
}

void EXPORVEX4() {
  frame::RoutineScope routine("EXPORVEX4", __LINE__);
  const ExportSources src = read_export_sources({.header_values = false, .lines = true});
  // The check runs before the file is asked for, so a refused export writes no file.
  if (const ReleveRecord* r = releve_beyond_aufn(src)) {
    message_box({"Aufnahme " + text::trim_right(r->code) + " ist Datensatz Nr. " + num(r->recno) + ",",
                 cp437::lit("das alte Format faßt höchstens 9999."), "Es wurde nichts geschrieben."});
    return;
  }
  std::string file;
  if (!ask_output_file("Aufnahmenliste in altes ORVEX 4 -Format", "AUFNLIST.AUF", file)) return;
  const std::string name = predecessor_table_name(file);
  ui::set_color(frame::settings().FARB_N);
  ui::clear_screen();
  ui::set_cursor(0, 0);
  write_predecessor_table(platform::resolve_for_create(name), src);
  // The table replaces the file the check created: when ".DBF" was added,
  // that file stands under the name as typed and still holds at most the two
  // end-of-file bytes.
  const std::string typed = text::trim(file);
  if (name != typed && platform::file_exists(typed) && platform::file_size(typed) <= 2) platform::delete_file(typed);
  // The progress text is built from the same sources and shown only once the table is complete.
  echo_text(predecessor_progress(src));
}

}  // namespace orvex::exports
