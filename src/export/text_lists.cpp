/*
 * Builds the three readable text lists of the export menu, and the screens that ask for a file and
 * write them. Each list function takes its Stamp and data as arguments, so its text depends only
 * on them. The screens take the raw table, read the export sources they need, build the text and
 * pass it to write_echoed, which writes it and shows it. releve_list_text skips excluded relevés
 * and pulls each relevé's note through the given NoteReader when there is one.
 */
#include "export/text_lists.h"

#include "export/export_menu.h"
#include "export/format_screens.h"
#include "export/text_export.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "ui/console.h"
#include "ui/screen_services.h"

namespace orvex::exports {

namespace {

constexpr char kHeavyRule = '\xc4';  // ─

// Header fields of other types never appear in the relevé list.
bool listed_header_type(char type) { return type == 'C' || type == 'N'; }

std::string_view trimmed_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

Stamp stamp_now() { return {frame::date_text(), frame::time_text()}; }

// Example: "a\nb\r\n\x1a junk" gives "a\r\nb\r\n"; everything after byte 26 is ignored and a stray
// CR is dropped.
std::string note_text(std::string_view bytes) {
  std::string out;
  // The extra sixteenth leaves room for the CR added to each line feed.
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char ch : bytes) {
    if (ch == '\x1a') break;
    if (ch == '\r') continue;
    if (ch == '\n') out += "\r\n";
    else out += ch;
  }
  return out;
}

std::string releve_list_text(const ExportSources& src, const ExportCounters& counters,
                             const Stamp& stamp, const NoteReader& note) {
  TextOut out;
  out.line("Datei: " + src.facts.file_name + " " + src.facts.title);
  // Prints ANZAUFE and ANZAUFG from the counters in that order.
  out.line("(" + num(counters.ANZAUFE) + " von " + num(counters.ANZAUFG) + " wurden exkludiert)");
  out.line(stamp.date + " " + stamp.time);
  out.empty_line();
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    out.line(rule(kHeavyRule, 70));
    out.line(r.langtitel);
    out.line(rule('-', 70));
    // With no reader, or when it returns nothing for this code, neither the note nor its
    // 50-character rule is written.
    if (note) {
      if (std::optional<std::string> bytes = note(r.code)) {
        out.put(note_text(*bytes));
        // end_line follows the note, so a note that already ends with CR LF leaves one empty line
        // before the rule.
        out.end_line();
        out.line(rule('-', 50));
      }
    }
    out.line("Datenzahl:\t" + number_field_text(r.datenzahl));
    out.line("Artenzahl:\t" + number_field_text(r.artenzahl));
    for (size_t i = 0; i < src.header_fields.size(); ++i) {
      const HeaderField& h = src.header_fields[i];
      // A relevé can hold fewer header values than there are fields; the missing ones are skipped
      // like blank values.
      if (!listed_header_type(h.type) || i >= r.header_values.size()) continue;
      const std::string value = text::trim(r.header_values[i]);
      if (value.empty()) continue;
      out.line(text::trim(h.label) + "\t" + value);
    }
    out.line(rule('-', 70));
    for (const SpeciesLine& l : r.lines) {
      out.put(src.facts.user_layer(l.str));
      out.put('\t');
      // Cover, sociability and vitality are joined without separators after their trailing blanks
      // are cut.
      out.put(trimmed_right(l.deck));
      out.put(trimmed_right(l.soz));
      out.put(trimmed_right(l.vit));
      out.put('\t');
      out.put(trimmed_right(l.name));
      out.end_line();
    }
    out.empty_line();
    // Two empty lines separate one relevé's block from the next.
    out.empty_line();
  }
  return out.take();
}

std::string species_list_text(const RawTable& table, const FileSetFacts& facts, const Stamp& stamp) {
  const ExportCounters& c = table.counters();
  TextOut out;
  out.line("Arten der Datei: " + facts.file_name + " " + facts.title);
  out.line("(" + num(c.ANZAUF) + " von " + num(c.ANZAUFG) + " Aufnahmen)");
  out.line(stamp.date + " " + stamp.time);
  out.empty_line();
  const std::string* previous = nullptr;
  // Equal names sit next to each other in alphabetical order, so comparing with the previous name
  // writes each name once: Abies, Abies, Acer gives Abies, Acer.
  for (uint32_t r : table.order(RowOrder::kAlphabetical)) {
    const std::string& name = table.row(r).ARTNAME;
    if (previous && *previous == name) continue;
    out.line(name);
    // The pointer refers to a row held by the table, which is not changed during the loop.
    previous = &name;
  }
  return out.take();
}

std::string titles_text(const ExportSources& src, const ExportCounters& counters, const Stamp& stamp) {
  TextOut out;
  out.line("Aufnahmen der Datei: " + src.facts.file_name + " " + src.facts.title);
  out.line("(" + num(counters.ANZAUFE) + " wurden exkludiert)");
  out.line(stamp.date + " " + stamp.time);
  out.empty_line();
  // Only included relevés are counted, so the numbers run 1, 2, 3 with no gaps where relevés are
  // excluded.
  long n = 0;
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    out.line("\t" + num(++n) + "\t" + text::trim_right(r.langtitel));
  }
  return out.take();
}

// ---------------------------------------------------------------- screens

void EXPASCII() {
  RawTable& table = raw_table();
  frame::RoutineScope routine("EXPASCII", __LINE__);
  std::string file;
  // When ask_output_file returns false, nothing is read or written.
  if (!ask_output_file("Aufnahmenliste als Text-Datei (ASCII-Datei) ausgeben", "AUFNLIST.TXT", file)) return;
  // Header values and species lines are both needed by releve_list_text.
  const ExportSources src = read_export_sources({.header_values = true, .lines = true});
  const std::string content = releve_list_text(src, table.counters(), stamp_now(), read_note_file);
  write_echoed(file, content);
}

void EXPARTLIST() {
  RawTable& table = raw_table();
  frame::RoutineScope routine("EXPARTLIST", __LINE__);
  std::string file;
  if (!ask_output_file(cp437::lit("Arten der ausgewählten Aufnahmen als Text-Datei (ASCII-Datei) ausgeben"), "ARTEN.TXT   ",
                       file))
    return;
  const ExportSources src = read_export_sources({});
  // Sets the table's current order to alphabetical; that order stays in effect after the screen.
  table.set_current_order(RowOrder::kAlphabetical);
  write_echoed(file, species_list_text(table, src.facts, stamp_now()));
}

void EXPTITEL() {
  RawTable& table = raw_table();
  frame::RoutineScope routine("EXPTITEL", __LINE__);
  std::string file;
  if (!ask_output_file("Aufnahmentitel als Text-Datei (ASCII-Datei) ausgeben", "TITEL.TXT   ", file)) return;
  const ExportSources src = read_export_sources({});
  write_echoed(file, titles_text(src, table.counters(), stamp_now()));
}

}  // namespace orvex::exports
