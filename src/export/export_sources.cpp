/*
 * Reads the open file set's work areas into plain values for the export writers. The first live
 * record of the options table gives the title and layer scale, and the header-definition table
 * gives the header fields in physical order. The relevé table then gives one record per live row,
 * with header values looked up by those field names, so the header fields must be read first.
 * Species lines are matched to relevés through a map from the upper-cased, right-trimmed relevé
 * code to its index, then sorted per relevé by line number.
 */
#include "export/export_sources.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "fileset/tables.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/text.h"
#include "store/work_areas.h"

namespace orvex::exports {

namespace {

// A field's text inside a raw record.
std::string field_text(const store::RecordLayout& layout, int index, const char* record) {
  // A negative index, as the relevé pass passes for a nameless header field, yields an empty
  // string; callers turn that into a blank letter or an empty value.
  if (index < 0) return {};
  const store::Field& f = layout.fields[static_cast<size_t>(index)];
  // The text keeps the field's full stored width with its blanks; each caller trims only as it
  // needs.
  return std::string(record + f.offset, static_cast<size_t>(f.width));
}

// Calls f with every record of the area's table that is not deleted, in
// physical order.
void scan_physical(store::Area& area, const std::function<void(uint32_t, const char*)>& f) {
  // Scanning starts at record 1; a record whose first byte is '*' carries the deletion mark and
  // never reaches f.
  area.table().scan(1, [&](uint32_t recno, const char* rec) {
    if (rec[0] != '*') f(recno, rec);
    return true;
  });
}

}  // namespace

char FileSetFacts::user_layer(char letter) const {
  // The letter's position in the scale picks the user code at the same position, e.g. strskala
  // "BSK" and strdiskrli "321" give '2' for 'S'; a letter not in the scale, or past the end of
  // strdiskrli, gives a blank.
  const size_t pos = strskala.find(letter);
  if (pos == std::string::npos || pos >= strdiskrli.size()) return ' ';
  return strdiskrli[pos];
}

std::vector<const ReleveRecord*> ExportSources::included() const {
  // The pointers point into releves and stay valid only while that vector is neither resized nor
  // destroyed.
  std::vector<const ReleveRecord*> out;
  out.reserve(releves.size());
  for (const ReleveRecord& r : releves)
    if (!r.excluded) out.push_back(&r);
  return out;
}

std::string number_field_text(std::string_view stored) { return text::trim(stored); }

ExportSources read_export_sources(SourceParts parts) {
  namespace fld = fileset::fld;
  store::WorkAreas& areas = frame::db();
  ExportSources src;

  // The file set's title and layer scale: the options table's first record.
  {
    store::Area& opt = areas.area(fileset::kAreaOptions);
    const store::RecordLayout& layout = opt.layout();
    bool first = true;
    scan_physical(opt, [&](uint32_t, const char* rec) {
      // Only the first live record is taken; the scan still visits the rest, which the flag
      // ignores.
      if (!first) return;
      first = false;
      src.facts.title = field_text(layout, layout.find(fld::DATEITITEL), rec);
      // Trailing blanks are removed so that a blank letter cannot match a padding position in
      // user_layer.
      src.facts.strskala = text::trim_right(field_text(layout, layout.find(fld::STRSKALA), rec));
      src.facts.strdiskrli = field_text(layout, layout.find(fld::STRDISKRLI), rec);
    });
    // The file name comes from the settings, not from the options table.
    src.facts.file_name = frame::settings().AUFNLI;
  }

  // The header definitions in their order.
  {
    store::Area& defs = areas.area(fileset::kAreaHeaderDef);
    const store::RecordLayout& layout = defs.layout();
    const int i_type = layout.find(fld::FIELD_TYPE);
    const int i_name = layout.find(fld::FIELD_NAME);
    const int i_label = layout.find(fld::K_BEZEICHN);
    scan_physical(defs, [&](uint32_t, const char* rec) {
      HeaderField h;
      const std::string type = field_text(layout, i_type, rec);
      // An empty type text gives a blank rather than the struct's default 'C'.
      h.type = type.empty() ? ' ' : type[0];
      h.name = text::trim(field_text(layout, i_name, rec));
      h.label = field_text(layout, i_label, rec);
      src.header_fields.push_back(std::move(h));
    });
  }

  // The relevé table in physical order.
  std::unordered_map<std::string, size_t> by_code;  // upper code -> index
  {
    store::Area& rel = areas.area(fileset::kAreaReleve);
    const store::RecordLayout& layout = rel.layout();
    const int i_code = layout.find(fld::ORIG_AUFNR);
    const int i_title = layout.find(fld::LANGTITEL);
    const int i_sel = layout.find(fld::SELEKTIERT);
    const int i_dz = layout.find(fld::DATENZAHL);
    const int i_az = layout.find(fld::ARTENZAHL);
    std::vector<int> i_header;
    // One column index per header field, in the same order, so each relevé's header_values line up
    // with header_fields; a nameless field gets -1 and yields "".
    for (const HeaderField& h : src.header_fields) i_header.push_back(h.name.empty() ? -1 : layout.find(h.name));
    scan_physical(rel, [&](uint32_t recno, const char* rec) {
      ReleveRecord r;
      r.recno = recno;
      r.code = field_text(layout, i_code, rec);
      r.langtitel = field_text(layout, i_title, rec);
      // Any non-blank SELEKTIERT text marks the relevé as excluded.
      r.excluded = !text::trim(field_text(layout, i_sel, rec)).empty();
      r.datenzahl = field_text(layout, i_dz, rec);
      r.artenzahl = field_text(layout, i_az, rec);
      if (parts.header_values) {
        r.header_values.reserve(i_header.size());
        for (int i : i_header) r.header_values.push_back(field_text(layout, i, rec));
      }
      // Codes are keyed upper-cased and right-trimmed so lines match regardless of case and
      // padding; emplace keeps the first relevé for a duplicate code, so a later duplicate gets no
      // lines.
      by_code.emplace(cp437::upper(text::trim_right(r.code)), src.releves.size());
      src.releves.push_back(std::move(r));
    });
  }

  // The species lines, gathered in one pass and put in line-number order.
  if (parts.lines) {
    store::Area& data = areas.area(fileset::kAreaData);
    const store::RecordLayout& layout = data.layout();
    const int i_code = layout.find(fld::AUFNCODE);
    const int i_nr = layout.find(fld::ALFDNR);
    const int i_name = layout.find(fld::ARTNAME);
    const int i_str = layout.find(fld::STR);
    const int i_deck = layout.find(fld::DECK);
    const int i_soz = layout.find(fld::DECK_SOZ);
    const int i_vit = layout.find(fld::DECK_VIT);
    const int i_spc = layout.find(fld::SPCODE1);
    // One bucket per relevé, indexed like src.releves, collecting line number and line.
    std::vector<std::vector<std::pair<long, SpeciesLine>>> numbered(src.releves.size());
    std::string key;
    scan_physical(data, [&](uint32_t, const char* rec) {
      // The same normalisation as the relevé codes, so lookups agree with the map's keys.
      key = cp437::upper(text::trim_right(field_text(layout, i_code, rec)));
      auto it = by_code.find(key);
      if (it == by_code.end()) return;  // free lines and orphans
      SpeciesLine l;
      l.name = text::trim_right(field_text(layout, i_name, rec));
      const std::string str = field_text(layout, i_str, rec);
      l.str = str.empty() ? ' ' : str[0];
      l.deck = field_text(layout, i_deck, rec);
      l.soz = field_text(layout, i_soz, rec);
      l.vit = field_text(layout, i_vit, rec);
      l.code = field_text(layout, i_spc, rec);
      // A line number that is not a number parses as 0 and sorts accordingly.
      const long nr = std::atol(text::trim(field_text(layout, i_nr, rec)).c_str());
      numbered[it->second].emplace_back(nr, std::move(l));
    });
    for (size_t i = 0; i < numbered.size(); ++i) {
      auto& v = numbered[i];
      // The stable sort keeps lines with equal numbers in their physical order.
      std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      src.releves[i].lines.reserve(v.size());
      for (auto& [nr, line] : v) src.releves[i].lines.push_back(std::move(line));
    }
  }
  return src;
}

std::optional<std::string> read_note_file(std::string_view releve_code) {
  // Trailing blanks are removed from the code first, e.g. "A12     " becomes "A12.TXT"; a resolve
  // error gives nothing.
  const platform::ResolvedPath p = platform::resolve(text::trim_right(releve_code) + ".TXT");
  if (p.error != 0) return std::nullopt;
  std::ifstream in(p.host, std::ios::binary);
  if (!in) return std::nullopt;
  // Binary mode returns the bytes unchanged, without newline translation.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvex::exports
