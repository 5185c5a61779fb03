/*
 * Carries out one batch export: it opens the file set through BatchFileSet, builds the raw table
 * with the request's exclusions and order, lets the chosen format's writer produce its bytes and
 * passes them to OutputFiles or standard output. Species without a code get one from CodeLookup,
 * which tries the internal list, then the shared list, then proposes a code kept unique against
 * the codes in use and reports each proposal to the error stream. Several formats also read header
 * values or numbered data lines straight from the work areas through scan_area and field_of. Files
 * are only added to OutputFiles until commit at the very end, so a Failure thrown earlier never
 * reaches commit.
 */
#include "cli/batch_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "cli/batch_fileset.h"
#include "cli/cli_failure.h"
#include "cli/output_files.h"
#include "cli/tidy_csv.h"
#include "export/cornell.h"
#include "export/export_menu.h"
#include "export/export_sources.h"
#include "export/mulva.h"
#include "export/predecessor_table.h"
#include "export/syntax.h"
#include "export/tab_espresso.h"
#include "export/tab_separated.h"
#include "export/text_lists.h"
#include "export/twinspan_order.h"
#include "export/vegi.h"
#include "fileset/scales.h"
#include "fileset/tables.h"
#include "frame/settings.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "species/species_code.h"
#include "store/work_areas.h"

namespace orvex::cli {

namespace {

namespace fs = std::filesystem;
namespace fld = fileset::fld;
using exports::RawTable;
using exports::RowOrder;

std::string utf8(std::string_view cp437_text) { return cp437::to_utf8(cp437_text); }
// Key for name lookups: trailing blanks are dropped and the rest is upper-cased by the CP437
// rules, so "Poa annua  " and "POA ANNUA" reach the same entry.
std::string upper_name(std::string_view name) { return cp437::upper(text::trim_right(name)); }

// Every visible record of an area's table in physical order.
template <typename F>
void scan_area(int area, F f) {
  store::Area& a = frame::db().area(area);
  a.table().scan(1, [&](uint32_t recno, const char* rec) {
    if (rec[0] != '*') f(recno, rec);
    return true;
  });
}

// Returns the field's raw bytes at full width and untrimmed; callers trim or upper-case them as
// they need. The field is looked up by name on every call.
std::string field_of(const store::Area& a, const char* rec, const char* name) {
  const store::Field& f = a.field(a.field_index(name));
  return std::string(rec + f.offset, static_cast<size_t>(f.width));
}

// ------------------------------------------------------------ species codes

// The missing-code lookup without its dialog: the internal list's code,
// else the shared list's, else the code the dialog would propose, made
// unique in its first seven characters among the codes the dialog would
// compare it with.  Nothing is stored; proposals are reported.
class CodeLookup {
 public:
  // The whole internal list is read up front; when a name occurs twice, emplace keeps the first
  // record's code.
  explicit CodeLookup(std::ostream& err) : err_(err) {
    store::Area& a = frame::db().area(fileset::kAreaInternal);
    scan_area(fileset::kAreaInternal, [&](uint32_t, const char* rec) {
      internal_.emplace(upper_name(field_of(a, rec, fld::ARTNAME)), field_of(a, rec, fld::SPCODE1));
    });
  }

  // Lookup order is: codes already given in this run, then a nonblank internal code, then a
  // nonblank shared code, then a proposal. Internal hits are not put into given_ because the
  // internal map answers them again. Shared hits and proposals are stored, so a name keeps one
  // code for the whole run.
  std::string operator()(const std::string& name) {
    const std::string key = upper_name(name);
    if (auto g = given_.find(key); g != given_.end()) return g->second;
    if (auto i = internal_.find(key); i != internal_.end() && !text::trim(i->second).empty())
      return text::pad(i->second, species::kCodeWidth);
    // The shared list is read only when the first name misses both given_ and the internal list.
    load_shared();
    if (auto s = shared_.find(key); s != shared_.end() && !text::trim(s->second).empty()) {
      const std::string code = text::pad(s->second, species::kCodeWidth);
      give(key, code);
      return code;
    }
    load_taken();
    std::string code = species::blanks_to_underscores(text::pad(species::propose_code(name), species::kCodeWidth));
    // While the proposal's key collides, the digits of n overwrite the end of the key part and the
    // rest of the code stays as proposed. With a key width of seven, n = 1 keeps six characters
    // plus "1" and n = 12 keeps five plus "12". Each attempt starts from a fresh proposal, so
    // digits never pile up.
    for (int n = 1; taken_.count(species::code_key(code)); ++n) {
      const std::string digits = std::to_string(n);
      const std::string base = species::blanks_to_underscores(text::pad(species::propose_code(name), species::kCodeWidth));
      code = base.substr(0, species::kCodeKeyWidth - digits.size()) + digits + base.substr(species::kCodeKeyWidth);
    }
    give(key, code);
    // The proposal is reported with the name and code converted to UTF-8 and is counted; it is not
    // written to any list.
    err_ << "orvex: Art \"" << utf8(text::trim_right(name)) << "\" hat keinen Artcode; vorgeschlagen: " << utf8(code)
         << " (nicht gespeichert)\n";
    ++proposed_;
    return code;
  }

  long proposed() const { return proposed_; }

 private:
  // Once the taken set exists, each new code joins it at once so that later proposals avoid it.
  // Codes given before that are added by load_taken from given_.
  void give(const std::string& key, const std::string& code) {
    given_.emplace(key, code);
    if (taken_loaded_) taken_.insert(species::code_key(code));
  }

  void load_shared() {
    // The loaded flag is set before the area check, so a set without a shared list is not probed
    // again.
    if (shared_loaded_) return;
    shared_loaded_ = true;
    store::Area& a = frame::db().area(fileset::kAreaSpecies);
    if (!a.used()) return;
    scan_area(fileset::kAreaSpecies, [&](uint32_t, const char* rec) {
      shared_.emplace(upper_name(field_of(a, rec, fld::ARTNAME)), field_of(a, rec, fld::SPCODE1));
    });
  }

  // The codes the dialog compares a new code with: those of the internal
  // list's species that the relevé data name (the opening drops the others),
  // and every code given in this run.
  void load_taken() {
    if (taken_loaded_) return;
    taken_loaded_ = true;
    std::unordered_set<std::string> used;
    store::Area& d = frame::db().area(fileset::kAreaData);
    const store::Field& code_f = d.field(d.field_index(fld::AUFNCODE));
    const store::Field& name_f = d.field(d.field_index(fld::ARTNAME));
    scan_area(fileset::kAreaData, [&](uint32_t, const char* rec) {
      // Lines carrying the free-line code are skipped, so their names do not make internal codes
      // count as taken.
      if (std::string_view(rec + code_f.offset, static_cast<size_t>(code_f.width)) == fileset::kFreeLineCode) return;
      used.insert(upper_name(std::string_view(rec + name_f.offset, static_cast<size_t>(name_f.width))));
    });
    // Internal codes count only when nonblank and only for names that the data lines use.
    for (const auto& [name, code] : internal_)
      if (used.count(name) && !text::trim(code).empty()) taken_.insert(species::code_key(code));
    for (const auto& [name, code] : given_) taken_.insert(species::code_key(code));
  }

  std::ostream& err_;
  // All three maps are keyed by upper_name: the internal list's codes, the shared list's codes and
  // the codes handed out in this run.
  std::unordered_map<std::string, std::string> internal_, shared_, given_;
  std::unordered_set<std::string> taken_;
  bool shared_loaded_ = false, taken_loaded_ = false;
  long proposed_ = 0;
};

// ------------------------------------------------------------ preparation

RawTable prepared_table(const ExportRequest& req, std::ostream& err) {
  // The species_code hook captures codes by reference, so codes must outlive read_raw_table.
  CodeLookup codes(err);
  exports::RawTableHooks hooks;
  hooks.species_code = [&codes](const std::string& name) { return codes(name); };
  hooks.user_layer = [](char letter) { return fileset::STR_H2U(letter); };
  RawTable table = exports::read_raw_table(hooks);
  // The order is set first, then exclusion by constancy, then by name; renumber is called only
  // after every exclusion is set.
  table.set_current_order(req.order);
  table.exclude_by_constancy(req.exclude_ge, req.exclude_le);
  // A name exclusion marks every row with that name, or with a layer given, only the rows of that
  // layer. A name that matches no row is a usage error, so a misspelt name is not silently
  // ignored.
  for (const NameExclusion& e : req.exclude_names) {
    const std::string key = upper_name(e.name);
    bool found = false;
    for (size_t r = 0; r < table.row_count(); ++r) {
      const exports::RawRow& row = table.row(r);
      if (upper_name(row.ARTNAME) != key || (e.layer && row.STR1 != *e.layer)) continue;
      table.set_excluded(r, true);
      found = true;
    }
    if (!found)
      throw Failure{kExitUsage, "--exclude: keine Zeile der Rohtabelle heißt \"" + utf8(e.name) +
                                    (e.layer ? "\" in Schicht " + utf8(std::string(1, *e.layer)) : std::string("\""))};
  }
  table.renumber();
  return table;
}

// The counters of a build without building the table (formats that read
// the relevé table only).
exports::ExportCounters counters_of(const exports::ExportSources& src) {
  // ANZAUFG counts every relevé, ANZAUFE the excluded ones and ANZAUF the rest: 10 relevés with 3
  // excluded give 10, 3 and 7. The other counters keep their defaults.
  exports::ExportCounters c;
  for (const exports::ReleveRecord& r : src.releves) {
    ++c.ANZAUFG;
    ++(r.excluded ? c.ANZAUFE : c.ANZAUF);
  }
  return c;
}

// A title as the screens' title field holds it: padded to the field's width.
std::string title_field(const std::optional<std::string>& given, const std::string& preset) {
  // Without --title the preset stands as it is. With a 40-character preset, "Wald" becomes "Wald"
  // followed by 36 blanks, and a 41-character title is refused.
  if (!given) return preset;
  if (given->size() > preset.size())
    throw Failure{kExitUsage, "--title: höchstens " + std::to_string(preset.size()) + " Zeichen"};
  return text::pad(*given, preset.size());
}

std::string dateititel() { return frame::db().area(fileset::kAreaOptions).get(fld::DATEITITEL); }

// ------------------------------------------------------------ file-set values

// The header items of type C or N (either case) with the included relevés'
// values: what the tab-separated table writes above the species.
std::vector<exports::TabHeaderLine> tab_header(const exports::ExportSources& src) {
  std::vector<exports::TabHeaderLine> out;
  // Entry k of header_fields pairs with header_values[k] of each relevé; only included relevés add
  // values, in the order src.included() gives.
  for (size_t k = 0; k < src.header_fields.size(); ++k) {
    const char t = cp437::upper(src.header_fields[k].type);
    if (t != 'C' && t != 'N') continue;
    exports::TabHeaderLine line;
    line.label = src.header_fields[k].label;
    for (const exports::ReleveRecord* r : src.included()) line.values.push_back(r->header_values[k]);
    out.push_back(std::move(line));
  }
  return out;
}

// The Cornell header file from the header-definition table and the
// included relevés.
std::string cornell_header(const ExportRequest& req, const std::string& title) {
  store::Area& k = frame::db().area(fileset::kAreaHeaderDef);
  std::vector<exports::CornellHeaderField> fields;
  std::vector<std::string> wanted;
  if (req.header_fields)
    for (const std::string& f : *req.header_fields) wanted.push_back(cp437::upper(text::trim(f)));
  std::vector<bool> matched(wanted.size(), false);
  scan_area(fileset::kAreaHeaderDef, [&](uint32_t, const char* rec) {
    const std::string t = field_of(k, rec, fld::FIELD_TYPE);
    // Only records whose type field reads exactly "C" or "N" count here, while tab_header
    // upper-cases the type first.
    if (t != "C" && t != "N") return;
    exports::CornellHeaderField f;
    f.field_name = text::trim(field_of(k, rec, fld::FIELD_NAME));
    f.type = t[0];
    f.length = std::atoi(text::trim(field_of(k, rec, fld::FIELD_LEN)).c_str());
    f.decimals = std::atoi(text::trim(field_of(k, rec, fld::FIELD_DEC)).c_str());
    f.expcode = field_of(k, rec, fld::K_EXPCODE);
    // Without --header-fields, fields shorter than 10 characters are exported. With it, exactly
    // the named fields are exported, matched by field name or trimmed export code regardless of
    // case. One name may match several fields, but each name must match at least one.
    bool exported = f.length < 10;
    if (req.header_fields) {
      exported = false;
      for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] == cp437::upper(f.field_name) || wanted[i] == cp437::upper(text::trim(f.expcode)))
          exported = matched[i] = true;
    }
    if (exported) fields.push_back(f);
  });
  for (size_t i = 0; i < wanted.size(); ++i)
    if (!matched[i])
      throw Failure{kExitUsage, "--header-fields: kein Kopfdatenfeld vom Typ C oder N heißt \"" + utf8(wanted[i]) + "\""};

  store::Area& h = frame::db().area(fileset::kAreaReleve);
  std::vector<int> positions;
  // A header field missing from the relevé table gives a negative position, and its value is
  // written as blanks of the declared length, never fewer than zero.
  for (const exports::CornellHeaderField& f : fields) positions.push_back(h.layout().find(f.field_name));
  std::vector<std::vector<std::string>> values;
  std::vector<std::string> codes;
  scan_area(fileset::kAreaReleve, [&](uint32_t, const char* rec) {
    // Only relevés with a blank SELEKTIERT flag are included, the same test numbered_lines uses.
    if (field_of(h, rec, fld::SELEKTIERT)[0] != ' ') return;
    codes.push_back(field_of(h, rec, fld::ORIG_AUFNR));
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
  });
  return exports::cornell_header_file(title, fields, values, codes);
}

// Every included relevé's lines with their line numbers, in line-number
// order, and SORTORD and the relevé codes of every relevé.
struct DataValues {
  std::vector<std::string> codes;          // included relevés, as stored
  std::vector<std::vector<NumberedLine>> lines;
};

DataValues numbered_lines() {
  DataValues v;
  std::unordered_map<std::string, size_t> by_code;
  store::Area& h = frame::db().area(fileset::kAreaReleve);
  scan_area(fileset::kAreaReleve, [&](uint32_t, const char* rec) {
    if (field_of(h, rec, fld::SELEKTIERT)[0] != ' ') return;
    const std::string code = field_of(h, rec, fld::ORIG_AUFNR);
    // Codes are keyed upper-cased and without trailing blanks. With a duplicate code, emplace
    // keeps the first relevé, so the data lines of both go to it.
    by_code.emplace(cp437::upper(text::trim_right(code)), v.codes.size());
    v.codes.push_back(code);
  });
  v.lines.resize(v.codes.size());
  store::Area& d = frame::db().area(fileset::kAreaData);
  scan_area(fileset::kAreaData, [&](uint32_t, const char* rec) {
    // Data lines of relevés that are not included find no key and are dropped.
    auto it = by_code.find(cp437::upper(text::trim_right(field_of(d, rec, fld::AUFNCODE))));
    if (it == by_code.end()) return;
    NumberedLine l;
    l.line.name = text::trim_right(field_of(d, rec, fld::ARTNAME));
    const std::string str = field_of(d, rec, fld::STR);
    // A zero-width STR field gives a blank layer.
    l.line.str = str.empty() ? ' ' : str[0];
    l.line.deck = field_of(d, rec, fld::DECK);
    l.line.soz = field_of(d, rec, fld::DECK_SOZ);
    l.line.vit = field_of(d, rec, fld::DECK_VIT);
    l.line.code = field_of(d, rec, fld::SPCODE1);
    // ALFDNR is parsed with atol, so a blank or non-numeric number reads as 0.
    l.number = std::atol(text::trim(field_of(d, rec, fld::ALFDNR)).c_str());
    v.lines[it->second].push_back(std::move(l));
  });
  // stable_sort keeps lines with equal numbers in their physical order.
  for (auto& ls : v.lines)
    std::stable_sort(ls.begin(), ls.end(), [](const NumberedLine& a, const NumberedLine& b) { return a.number < b.number; });
  return v;
}

std::vector<std::string> releve_field(const char* name) {
  std::vector<std::string> out;
  store::Area& h = frame::db().area(fileset::kAreaReleve);
  // Unlike numbered_lines, this takes every visible relevé, selected or not, in physical order.
  scan_area(fileset::kAreaReleve, [&](uint32_t, const char* rec) { out.push_back(field_of(h, rec, name)); });
  return out;
}

std::vector<std::string> header_expcodes() {
  std::vector<std::string> out;
  store::Area& k = frame::db().area(fileset::kAreaHeaderDef);
  // Every visible header-definition record's export code, untrimmed and whatever its type.
  scan_area(fileset::kAreaHeaderDef, [&](uint32_t, const char* rec) { out.push_back(field_of(k, rec, fld::K_EXPCODE)); });
  return out;
}

// The TWINSPAN listing's species order into TWINORD.
void take_twinspan_order(const std::string& path, RawTable& table, const exports::ExportSources& src, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{kExitFailed, "TWINSPAN-Ausgabedatei " + path + " kann nicht gelesen werden"};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const exports::TwiListing listing = exports::parse_twi(bytes);
  std::vector<std::string> codes;
  // The codes of all relevés, excluded ones included, are passed in record order.
  for (const exports::ReleveRecord& r : src.releves) codes.push_back(r.code);
  const exports::TwiImport result = exports::import_twinspan_order(listing, table, codes);
  // Only a missing species order or a species that cannot be found stops the export. For the
  // latter, the message is the last line of the import protocol, or empty if there is none.
  switch (result.stop) {
    case exports::TwiStop::kNoSpecies:
      throw Failure{kExitFailed, path + ": Order of Species nicht gefunden!"};
    case exports::TwiStop::kSpeciesNotFound: {
      const std::string last = result.protocol.empty() ? std::string() : result.protocol.back();
      throw Failure{kExitFailed, path + ": " + utf8(text::trim(last))};
    }
    case exports::TwiStop::kNoSamples:
    case exports::TwiStop::kReleveNotFound:
    case exports::TwiStop::kDone:
      // The relevés' order goes into SORTORD on the screens; a batch run
      // stores nothing.
      break;
  }
  (void)err;
}

std::string with_eof(std::string text) {
  // Appends the DOS end-of-file byte Ctrl-Z, as the text formats' files end with it.
  text += '\x1a';
  return text;
}

// The name of a second file: the given one, or `proposal` beside the output.
std::string second_file(const ExportRequest& req, const std::string& proposal) {
  // Output "out/tab.txt" with proposal TABNAMEN.TXT gives "out/TABNAMEN.TXT". An output without a
  // directory part, such as "-", leaves the bare proposal.
  if (req.names) return *req.names;
  const fs::path dir = fs::path(req.output).parent_path();
  return (dir / proposal).string();
}

}  // namespace

void run_export(const ExportRequest& req, std::ostream& out, std::ostream& err) {
  // The file set stays open for the whole export. Its destructor closes the tables and restores
  // the directory on every exit, a thrown Failure included.
  BatchFileSet set(req.fileset, err);
  const Format format = req.format->format;
  OutputFiles files;
  std::string main_bytes;
  // Formats that produce one file put their bytes here; they go to standard output or OutputFiles
  // after the switch.
  auto main_file = [&](std::string bytes) { main_bytes = std::move(bytes); };

  switch (format) {
    case Format::kCornellTwinspan:
    case Format::kCornellCanoco:
    case Format::kCornellVtab: {
      RawTable table = prepared_table(req, err);
      exports::CornellOptions o;
      o.variant = format == Format::kCornellTwinspan ? exports::CornellVariant::kTwinspan
                  : format == Format::kCornellCanoco ? exports::CornellVariant::kCanoco
                                                     : exports::CornellVariant::kVtab;
      std::string preset = dateititel();
      if (format == Format::kCornellVtab) {
        char buf[32];
        // VTAB's preset is the species and relevé counts, five columns each, followed by 40
        // blanks. For 123 species and 45 relevés this is "  123   45" plus 40 blanks, 50
        // characters, which is also the limit for --title.
        std::snprintf(buf, sizeof buf, "%5ld%5ld", table.counters().ANZART, table.counters().ANZAUF);
        preset = std::string(buf) + std::string(40, ' ');
      }
      o.title = title_field(req.title, preset);
      // Cover transformation is on whenever the options table's DECKDISKRL field is nonblank.
      o.transform = !text::trim(frame::db().area(fileset::kAreaOptions).get(fld::DECKDISKRL)).empty();
      if (req.cover) o.cover = *req.cover;
      main_file(exports::cornell_species_file(table, o));
      break;
    }
    case Format::kCornellHeader:
      main_file(cornell_header(req, title_field(req.title, dateititel())));
      break;
    case Format::kTable: {
      RawTable table = prepared_table(req, err);
      const exports::ExportSources src = exports::read_export_sources({.header_values = true, .lines = false});
      // The TWINSPAN order goes into the table after preparation and before the writer runs.
      if (req.twinspan) take_twinspan_order(*req.twinspan, table, src, err);
      exports::TabTableOptions o;
      o.fileset_name = frame::settings().AUFNLI;
      o.title = dateititel();
      o.when = platform::local_now();
      o.empty_cell = req.empty_cell.value_or(".");
      o.header = tab_header(src);
      main_file(exports::tab_separated_table(table, o));
      break;
    }
    case Format::kTransposed: {
      RawTable table = prepared_table(req, err);
      main_file(exports::transposed_table(table, req.empty_cell.value_or(" ")));
      break;
    }
    case Format::kSyntax: {
      RawTable table = prepared_table(req, err);
      // Syntax always writes in alphabetical order, whatever order the request asked for.
      table.set_current_order(RowOrder::kAlphabetical);
      const exports::SyntaxFiles s = exports::syntax_files(table, req.syntax_digits.value_or(exports::SyntaxDigits{}));
      std::string base = req.output;
      const std::string ext = fs::path(base).extension().string();
      // A .SYN extension in any case is dropped, so "a.syn" gives a.SYN, a.LBZ and a.LBS. Any
      // other extension stays part of the base name.
      if (cp437::iequals(ext, ".SYN")) base.resize(base.size() - ext.size());
      files.add(base + ".SYN", with_eof(s.table));
      files.add(base + ".LBZ", with_eof(s.row_labels));
      files.add(base + ".LBS", with_eof(s.column_labels));
      break;
    }
    case Format::kReleveList: {
      const exports::ExportSources src = exports::read_export_sources({.header_values = true, .lines = true});
      main_file(with_eof(exports::releve_list_text(src, counters_of(src), exports::stamp_now(), exports::read_note_file)));
      break;
    }
    case Format::kSpeciesList: {
      RawTable table = prepared_table(req, err);
      const exports::ExportSources src = exports::read_export_sources({});
      table.set_current_order(RowOrder::kAlphabetical);
      main_file(with_eof(exports::species_list_text(table, src.facts, exports::stamp_now())));
      break;
    }
    case Format::kTitles: {
      const exports::ExportSources src = exports::read_export_sources({});
      main_file(with_eof(exports::titles_text(src, counters_of(src), exports::stamp_now())));
      break;
    }
    case Format::kPredecessor: {
      const exports::ExportSources src = exports::read_export_sources({.header_values = false, .lines = true});
      // The check comes before reserve, so a relevé beyond the old format's limit reserves no
      // file.
      if (const exports::ReleveRecord* r = exports::releve_beyond_aufn(src))
        throw Failure{kExitFailed, "Aufnahme " + utf8(text::trim_right(r->code)) + " ist Datensatz Nr. " +
                                       std::to_string(r->recno) +
                                       ", das alte Format faßt höchstens 9999; nichts geschrieben"};
      // This writer fills the reserved file itself; main_bytes stays empty, and the output step
      // after the switch skips this format.
      exports::write_predecessor_table(files.reserve(req.output), src);
      break;
    }
    case Format::kTabEspresso: {
      RawTable table = prepared_table(req, err);
      const exports::ExportSources src = exports::read_export_sources({});
      const std::vector<long> counts = exports::tab_line_counts(table, src);
      // The line counts come from the prepared table; a refusal's lines are joined with blanks
      // into one failure message.
      if (auto refusal = exports::tab_refusal(table, counts)) {
        std::string m;
        for (const std::string& l : *refusal) m += (m.empty() ? "" : " ") + utf8(l);
        throw Failure{kExitFailed, m};
      }
      table.set_current_order(RowOrder::kLayerConstancy);
      main_file(with_eof(exports::tab_table_text(table, counts)));
      if (!req.no_names) files.add(second_file(req, "TABNAMEN.TXT"), with_eof(exports::tab_names_text(table)));
      break;
    }
    case Format::kMulva: {
      RawTable table = prepared_table(req, err);
      const exports::ExportSources src = exports::read_export_sources({.header_values = true, .lines = false});
      table.set_current_order(RowOrder::kLayerConstancy);
      main_file(with_eof(exports::mulva_text(table, src).text));
      break;
    }
    case Format::kVegi: {
      RawTable table = prepared_table(req, err);
      const exports::ExportSources src = exports::read_export_sources({.header_values = false, .lines = true});
      exports::VegiDigits digits;
      const auto layers = exports::vegi_layers(src.facts);
      // Each layer given in --vegi-digits must be one that vegi_layers finds in the set's facts;
      // any other layer is a usage error.
      for (const auto& [letter, digit] : req.vegi_digits) {
        const bool offered = std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l.first == letter; });
        if (!offered)
          throw Failure{kExitUsage, "--vegi-digits: Schicht " + std::string(1, letter) +
                                        " hat in dieser Aufnahmendatei keinen Schichtcode"};
        digits.set(letter, digit);
      }
      const std::string title = title_field(req.title, src.facts.title);
      table.set_current_order(RowOrder::kAlphabetical);
      main_file(with_eof(exports::vegi_data_text(table, src, title, digits)));
      if (!req.no_names) {
        // The names file's proposal is derived from the output's file name, converted to CP437 for
        // the writer and back to UTF-8 for the path.
        const std::string proposal = cp437::to_utf8(exports::vegi_names_proposal(cp437::from_utf8(fs::path(req.output).filename().string())));
        files.add(second_file(req, proposal), with_eof(exports::vegi_names_text(table, digits)));
      }
      break;
    }
    case Format::kLongCsv: {
      RawTable table = prepared_table(req, err);
      const exports::ExportSources src = exports::read_export_sources({});
      const DataValues v = numbered_lines();
      main_file(long_csv(table, v.codes, v.lines, src.facts));
      break;
    }
    case Format::kHeaderCsv: {
      const exports::ExportSources src = exports::read_export_sources({.header_values = true, .lines = false});
      main_file(header_csv(src, releve_field(fld::SORTORD), header_expcodes()));
      break;
    }
  }

  // Syntax and Predecessor have already placed their files. All other formats send main_bytes to
  // standard output for "-" and treat a failed write or flush as a failure; otherwise the bytes
  // are added under the output name.
  if (format != Format::kSyntax && format != Format::kPredecessor) {
    if (req.output == "-") {
      out.write(main_bytes.data(), static_cast<std::streamsize>(main_bytes.size()));
      out.flush();
      if (!out) throw Failure{kExitFailed, "die Standardausgabe kann nicht geschrieben werden"};
    } else {
      files.add(req.output, main_bytes);
    }
  }
  // commit runs last, after every writer and check has succeeded.
  files.commit();
}

}  // namespace orvex::cli
