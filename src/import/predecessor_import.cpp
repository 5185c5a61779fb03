// The import of a predecessor table: chooser, browse, project code, the
// analysis with its conflict screens, the layer mapping and the conversion.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "import/import.h"
#include "import/import_common.h"
#include "import/predecessor_analysis.h"
#include "store/transaction.h"
#include "platform/cp437.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::import {

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

namespace {

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string trim(std::string s) {
  s = trim_right(std::move(s));
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

void close_scratch() { db().area(fileset::kAreaScratch).close(); }

// Lines separated by empty lines, then a key.
void stop_screen(const std::vector<std::string>& lines) {
  // Each line is followed by a blank line, and the screen waits for a key before returning.
  ui::clear_screen();
  for (const std::string& l : lines) {
    ui::con_write(l);
    ui::con_newline();
    ui::con_newline();
  }
  ui::con_write(std::string(" Weiter mit ") + kEnterSymbol);
  ui::keyboard().wait();
}

// The source's records in physical order.
std::vector<PredecessorRecord> read_records(store::Area& a) {
  const store::RecordLayout& l = a.layout();
  // l.find gives a field's index; the lookups assume all five fields are present, which IMPORTO4
  // checks before the analysis runs.
  auto field = [&](const char* name) { return l.fields[static_cast<std::size_t>(l.find(name))]; };
  const store::Field aufn = field("AUFN"), gattung = field("GATTUNG"), art = field("ART"),
                     str = field("STR"), brbl = field("BRBL");
  auto text = [](const char* rec, const store::Field& f) {
    return std::string(rec + f.offset, static_cast<std::size_t>(f.width));
  };
  std::vector<PredecessorRecord> out;
  const bool hide = db().deleted_hidden();
  a.table().scan(1, [&](uint32_t, const char* rec) {
    if (hide && rec[0] == '*') return true;
    PredecessorRecord r;
    // AUFN is parsed as a number and rounded to the nearest whole, so a stored 12.6 becomes 13.
    r.number = std::llround(store::parse_number(text(rec, aufn)));
    r.genus = trim_right(text(rec, gattung));
    r.epithet = trim_right(text(rec, art));
    r.layer = trim_right(text(rec, str));
    // A blank layer becomes one space so it is still listed and mapped like any other layer.
    if (r.layer.empty()) r.layer = " ";
    // The cover keeps its padding; the analysis trims it for its tests, and the data line gets it
    // as read.
    r.cover = text(rec, brbl);
    out.push_back(std::move(r));
    return true;
  });
  return out;
}

}  // namespace

// Frames a chooser of .auf and .dbf files in the given rectangle and opens the choice in the
// scratch area; the name comes back only when opening worked, empty otherwise.
std::string LADEN(int top, int left, int bottom, int right) {
  frame::RoutineScope routine("LADEN", __LINE__);
  const std::vector<std::string> names = directory_names({"*.auf", "*.dbf"});
  ui::FLAECHE(top, left, bottom, right);
  if (names.empty()) {
    ui::write_at(top + 2, left + 1, "Keine Dateien");
    ui::keyboard().wait();
    return {};
  }
  const int n = ui::pick_list(top + 1, left + 1, bottom - 1, right - 1, names);
  if (n <= 0) return {};
  const std::string name = names[static_cast<std::size_t>(n - 1)];
  if (!open_in_scratch(name)) return {};
  return name;
}

void IMPORTO4() {
  frame::RoutineScope routine("IMPORTO4", __LINE__);
  store::WorkAreas& w = db();
  ui::set_color(settings().FARB_N);
  ui::clear_screen();
  ui::write_at(1, 1, "ORVEX4-Aufnahmenliste:");
  const std::string name = LADEN(4, 1, 20, 30);
  if (name.empty()) return;
  store::Area& src = w.area(fileset::kAreaScratch);

  // The table as it is, before anything is asked.
  ui::clear_screen();
  ui::write_at(23, 1, std::string("Weiter mit ") + kEnterSymbol + "       Abbrechen mit ESC");
  ui::box(2, 1, 22, 78);
  src.go_top();
  {
    frame::AreaRows rows(src);
    ui::browse(rows, 3, 2, 21, 77);
  }
  // Any key but Enter leaving the browse abandons the import and closes the table.
  if (ui::keyboard().last_key() != ui::key::kEnter) {
    close_scratch();
    return;
  }

  // A table without the five fields cannot be read: said before anything
  // else is asked.
  const std::vector<std::string> missing = missing_predecessor_fields(src.layout());
  if (!missing.empty()) {
    std::string list;
    for (const std::string& f : missing) list += (list.empty() ? "" : ", ") + f;
    stop_screen({"Die Tabelle " + name + " ist keine ORVEX4-Aufnahmenliste.",
                 "Es fehlen die Felder: " + list,
                 lit(" Import kann daher nicht durchgeführt werden!")});
    close_scratch();
    return;
  }

  // Project code: the file's base name, as codes are written in capitals.
  ui::clear_screen();
  // Up to four characters before the first dot, in capitals and padded with '_': "ab.auf" gives
  // "AB__", "waldrand.dbf" gives "WALD", and a name without a dot yields its first four.
  std::string project = cp437::upper(name.substr(0, std::min(name.find('.'), std::size_t{4})));
  project.resize(4, '_');
  ui::write_at(7, 10, lit("Die Aufnahmenummer älterer ORVEX-Versionen ist 4-stellig."));
  ui::write_at(8, 10, "Bei Umwandlung in 8-stellige Aufnahmenummern wird folgender");
  ui::write_at(9, 10, "Projekt-Code:");
  ui::Form form;
  // The form edits project in place, so what the user types there becomes the code passed on; Esc
  // leaves without analysing.
  form.add_after(project, "!!!!");
  ui::write_at(9, 29, "der Aufnahmenummer vorangestellt.");
  if (form.read() == ui::key::kEsc) {
    close_scratch();
    return;
  }
  // The scratch area is closed after the analysis whether it stopped, was abandoned or converted.
  AUF_ANALYS(name, project);
  close_scratch();
  ui::clear_screen();
}

void AUF_ANALYS(const std::string& file_name, const std::string& project) {
  frame::RoutineScope routine("AUF_ANALYS", __LINE__);
  store::WorkAreas& w = db();
  const frame::Settings& s = settings();
  store::Area& src = w.area(fileset::kAreaScratch);
  store::Area& options = w.area(fileset::kAreaOptions);
  // Allowed layers and the cover scale are read from the first record of the options area.
  options.go_top();
  const std::string layers_allowed = options.get(fld::STRDISKRLI);
  const std::string scale = options.get(fld::DECKDISKRL);

  // Pass 1: analysis.
  ui::clear_screen();
  ui::write_at(4, 2, "Erlaubte Codes in aktueller Datei:");
  ui::write_at(5, 2, "Schichten    : " + layers_allowed);
  ui::write_at(6, 2, "Deckungswerte: " + scale);
  ui::write_at(10, 2, "In der zu importierenden Datei vorkommende Codes:");
  const std::vector<PredecessorRecord> records = read_records(src);
  // Pass 1 reads every record into memory; the conversion later walks the same vector through each
  // group's first and count.
  const PredecessorAnalysis a = analyse_predecessor(records, project, existing_codes(), scale);
  for (const PredecessorGroup& g : a.groups)
    ui::write_at(1, 2, predecessor_number_text(g.number) + " ---> " + g.code);
  std::string layer_text;
  for (const std::string& l : a.layers) layer_text += l;
  if (!a.layers.empty()) ui::write_at(11, 2, "Schichten    : " + layer_text);
  if (!a.covers.empty()) ui::write_at(12, 2, "Deckungswerte: " + a.covers);
  if (!a.conflicts.empty()) ui::write_at(15, 2, "Aufnahmenummernkonflikt mit: " + a.conflicts);
  if (!a.invalid.empty()) ui::write_at(17, 2, lit("Ungültige Aufnahmenummern: ") + a.invalid);
  ui::write_at(23, 1, std::string("Weiter mit ") + kEnterSymbol);
  ui::keyboard().wait();

  const std::string cannot = lit(" Import kann daher nicht durchgeführt werden!");
  // Only the first non-zero reason is shown, in the order stop() gives them, and nothing has been
  // staged yet.
  switch (a.stop()) {
    case 1:
      stop_screen({lit("Die zu importierende Datei enthält in sich mehrdeutige Aufnahmenummern!"),
                   a.conflicts, cannot});
      return;
    case 2:
      stop_screen({lit("Folgende Aufnahmenummern führen zu Mehrdeutigkeit:"), a.conflicts, cannot});
      return;
    case 3:
      stop_screen({lit("Folgende Aufnahmenummern sind ungültig (erlaubt: A-Z, 0-9, _; "
                       "erstes Zeichen A-Z):"),
                   a.invalid, cannot});
      return;
    case 4:
      stop_screen({lit("Skalen für Deckungswerte sind nicht kompatibel:"), a.covers, cannot});
      return;
    default:
      break;
  }

  // Layer mapping.
  ui::clear_screen();
  ui::write_at(1, 1, "Zuordnung von Schichtcodes:");
  const std::vector<std::string> descriptions(s.SCHIBEZ.begin(), s.SCHIBEZ.end());
  LayerMapping mapping;
  // One pick per distinct source layer, in order of first occurrence; leaving any pick without a
  // choice returns with nothing staged.
  for (const std::string& layer : a.layers) {
    ui::write_at(10, 5, "Schichtcode '");
    ui::write_in(s.FHELL2, 10, ui::cursor_col(), layer);
    ui::write_at(10, ui::cursor_col(), "' --> ");
    ui::BUTTON3(5, 35, 22, 69, 1);
    const int n = ui::pick_list(6, 37, 21, 68, descriptions);
    if (n <= 0) return;
    // The letter is the description's first character: "F .. Krautschicht" maps to 'F', an empty
    // description to a blank.
    mapping[layer] = layer_letter_of_description(descriptions[static_cast<std::size_t>(n - 1)]);
  }

  // Pass 2: conversion, staged and made in one commit.
  ui::clear_screen();
  store::Area& releves = w.area(fileset::kAreaReleve);
  store::Area& data = w.area(fileset::kAreaData);
  store::Area& internal = w.area(fileset::kAreaInternal);
  // name_width limits the key to the stored ARTNAME width, so names that differ only past it count
  // as one.
  const int name_width = internal.field(internal.field_index(fld::ARTNAME)).width;
  std::set<std::string> added;  // upper-cased names this import adds to the list
  // Upper-cases the cut name, looks first among the names this import has already staged, then
  // seeks the key padded with blanks to the field width in the internal area. A key found neither
  // way is remembered and false returned, so "Poa annua" and "POA ANNUA" add one entry between
  // them.
  auto listed = [&](const std::string& name) {
    std::string key = cp437::upper(name.substr(0, static_cast<std::size_t>(name_width)));
    if (added.count(key)) return true;
    std::string padded = key;
    padded.resize(static_cast<std::size_t>(name_width), ' ');
    if (internal.seek(padded)) return true;
    added.insert(key);
    return false;
  };
  const std::string title = " Importierte Aufnahme aus " + trim(file_name);
  store::Transaction transfer("APPEND");
  RecordImage rel(releves.layout());
  RecordImage line(data.layout());
  RecordImage entry(internal.layout());
  for (const PredecessorGroup& g : a.groups) {
    ui::con_newline();
    ui::con_write(g.code);
    rel.reset();
    // The relevé's long title is its code followed by " Importierte Aufnahme aus " and the trimmed
    // file name; DATENZAHL is the group's record count.
    rel.text(fld::ORIG_AUFNR, g.code).text(fld::LANGTITEL, g.code + title);
    rel.number(fld::DATENZAHL, static_cast<double>(g.count));
    transfer.append(releves, rel.take());
    for (std::size_t i = 0; i < g.count; ++i) {
      const PredecessorRecord& r = records[g.first + i];
      const std::string name = predecessor_species_name(r.genus, r.epithet);
      if (!listed(name)) {
        entry.reset();
        entry.text(fld::ARTNAME, name);
        transfer.append(internal, entry.take());
      }
      line.reset();
      // ALFDNR counts 1, 2, ... within the group, and STR is the letter the user picked for the
      // record's source layer; every source layer is in a.layers, so each has a mapping.
      line.text(fld::ARTNAME, name)
          .text(fld::DECK, r.cover)
          .text(fld::AUFNCODE, g.code)
          .number(fld::ALFDNR, static_cast<double>(i + 1))
          .text(fld::STR, std::string(1, mapping[r.layer]));
      transfer.append(data, line.take());
    }
    ui::con_write(" ");
    // After each relevé its code and its number of lines stay on screen.
    ui::con_write(static_cast<long long>(g.count));
  }
  transfer.commit();
}

}  // namespace orvex::import
