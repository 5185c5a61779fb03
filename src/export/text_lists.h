#pragma once
// The readable text lists of the export menu: every included relevé with its
// header data and species lines, the species of the raw table, and the
// numbered relevé titles.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/export_sources.h"
#include "export/raw_table.h"

namespace orvex::exports {

// When a list was made: yyyy.mm.dd and hh:mm:ss.
struct Stamp {
  std::string date;
  std::string time;
};
// Now, by the program's clock.
Stamp stamp_now();

// The text of a relevé's note file, or nothing when it has none.
using NoteReader = std::function<std::optional<std::string>(std::string_view releve_code)>;

// The relevé list as text: header, then one block per included relevé (title,
// note, counts, the header values that are not blank, every species line).
// `src` needs header values and lines.
std::string releve_list_text(const ExportSources& src, const ExportCounters& counters,
                             const Stamp& stamp, const NoteReader& note);

// A note file's text as the list copies it: up to an end-of-file byte, line
// feeds as CR LF, carriage returns dropped.
std::string note_text(std::string_view bytes);

// The species list: every name of the raw table once, in alphabetical order,
// excluded rows too.
std::string species_list_text(const RawTable& table, const FileSetFacts& facts, const Stamp& stamp);

// The relevé titles, the included relevés numbered from 1.
std::string titles_text(const ExportSources& src, const ExportCounters& counters, const Stamp& stamp);

// The export screens.
void EXPASCII();
void EXPARTLIST();
void EXPTITEL();

}  // namespace orvex::exports
