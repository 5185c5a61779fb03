// The relevé list as text with note files and header values, the species
// list and the relevé titles.
#include "export/text_lists.h"

#include <gtest/gtest.h>

#include <map>

#include "export/format_test_data.h"
#include "platform/cp437.h"

namespace orvex::exports {
namespace {

using namespace testdata;

// Third line of every expected header.
const Stamp kStamp{"2026.12.13", "09:30:05"};

// Three relevés, the second excluded; header fields of every type.
ExportSources list_sources() {
  // The excluded second relevé must leave no block; the third has no lines, so its block holds
  // only the counts.
  std::vector<ReleveValues> rel = {
      {"ABCDE001", false, {{"Poa annua", 'F', "2a", "2", ""}, {"Abies alba", 'B', "1", "", "3"}}},
      {"ABCDE002", true, {{"Poa annua", 'F', "1", "", ""}}},
      {"abcde003", false, {}},
  };
  ExportSources src = sources_of(rel);
  // Counts are stored with leading blanks, which the list drops.
  src.releves[0].artenzahl = "    2";
  src.releves[0].datenzahl = "    2";
  src.releves[2].artenzahl = "    0";
  src.releves[2].datenzahl = "    0";
  // Going by the expected text, only C and N fields print, as trimmed label, tab and trimmed
  // value; the X, D and lower-case c fields leave no line even with a value.
  src.header_fields = {{'X', "", "-- Lage --"},        {'C', "ORT", "                Ort:"},
                       {'N', "HOEHE", cp437::lit("      Höhe:")},     {'N', "NEIGUNG", "Neigung"},
                       {'D', "DATUM", "Datum"},           {'c', "GEHEIM", "Geheim"}};
  // Values match header_fields by position; blank values leave no line.
  src.releves[0].header_values = {"", "Wiese am Bach  ", "  12.5", " 0.0", "1997.05.14", "x"};
  src.releves[2].header_values = {"", "               ", "      ", "    ", "1997.05.15", "y"};
  return src;
}

TEST(ReleveListText, BlocksWithNoteHeaderValuesAndEveryLine) {
  const ExportSources src = list_sources();
  ExportCounters c;
  // The excluded count 1 and the total 3 make the "(1 von 3 wurden exkludiert)" line.
  c.ANZAUFG = 3;
  c.ANZAUF = 2;
  c.ANZAUFE = 1;
  // Everything from the 0x1a byte on is dropped, and the bare LF becomes CRLF.
  std::map<std::string, std::string> notes = {{"ABCDE001", "Erste Zeile\r\nZweite\n\x1aNicht mehr"}};
  // A nullopt note, as for the third relevé, leaves out both the note and its 50-dash rule.
  const NoteReader reader = [&](std::string_view code) -> std::optional<std::string> {
    auto it = notes.find(std::string(code));
    if (it == notes.end()) return std::nullopt;
    return it->second;
  };
  const std::string heavy(70, '\xc4'), dashes(70, '-'), note_rule(50, '-');
  // The list adds CRLF after each note, so a note that already ends in a break gives an empty
  // line. Layer F prints as K and B as b, then cover and the two further values run together: "2a"
  // and "2" give "2a2".
  const std::string expected =
      "Datei: PROJ.O5O " + facts().title + "\r\n" +
      "(1 von 3 wurden exkludiert)\r\n"
      "2026.12.13 09:30:05\r\n"
      "\r\n" +
      heavy + "\r\n" + src.releves[0].langtitel + "\r\n" + dashes + "\r\n" +
      "Erste Zeile\r\nZweite\r\n\r\n" + note_rule + "\r\n" +
      "Datenzahl:\t2\r\nArtenzahl:\t2\r\n"
      "Ort:\tWiese am Bach\r\n" +
      cp437::lit("Höhe:") + "\t12.5\r\n"
      "Neigung\t0.0\r\n" +
      dashes + "\r\n" +
      "K\t2a2\tPoa annua\r\n"
      "b\t13\tAbies alba\r\n"
      "\r\n\r\n" +
      heavy + "\r\n" + src.releves[2].langtitel + "\r\n" + dashes + "\r\n" +
      "Datenzahl:\t0\r\nArtenzahl:\t0\r\n" + dashes + "\r\n\r\n\r\n";
  EXPECT_EQ(releve_list_text(src, c, kStamp, reader), expected);
}

TEST(ReleveListText, NoteWithoutFinalLineBreak) {
  EXPECT_EQ(note_text("a\r\nb"), "a\r\nb");
  EXPECT_EQ(note_text("a\n\nb\n"), "a\r\n\r\nb\r\n");
  // From 0x1a on nothing is kept, here leaving an empty note.
  EXPECT_EQ(note_text("\x1a" "a"), "");
  ExportSources src = sources_of({{"ABCDE001", false, {}}});
  src.releves[0].datenzahl = "0";
  src.releves[0].artenzahl = "0";
  const std::string text =
      releve_list_text(src, {}, kStamp, [](std::string_view) { return std::optional<std::string>("Notiz"); });
  // A note without a final break still ends its line, between the 70-dash rule under the title and
  // the 50-dash rule.
  EXPECT_NE(text.find(std::string(70, '-') + "\r\nNotiz\r\n" + std::string(50, '-') + "\r\nDatenzahl:"),
            std::string::npos);
}

TEST(SpeciesListText, EachNameOnceExcludedRowsToo) {
  RawTable t = table_of({{"R______1", false,
                          {{"Poa annua", 'F', "1", "", ""},
                           {"Abies alba", 'F', "+", "", ""},
                           {"Abies alba", 'B', "2", "", ""},
                           {"Carex flava agg.", 'F', "r", "", ""}}},
                         {"R______2", true, {{"Zea mays", 'F', "1", "", ""}}}});
  // The excluded row is still listed; Zea mays, found only in the excluded relevé, is not, and
  // Abies alba in two layers appears once, in sorted order.
  t.set_excluded(row_of(t, "Poa annua", 'F'), true);
  t.renumber();
  EXPECT_EQ(species_list_text(t, facts(), kStamp),
            "Arten der Datei: PROJ.O5O " + facts().title + "\r\n" +
                "(1 von 2 Aufnahmen)\r\n2026.12.13 09:30:05\r\n\r\n"
                "Abies alba\r\nCarex flava agg.\r\nPoa annua\r\n");
}

// Included relevés are numbered 1, 2 in order, skipping the excluded one; the heading counts only
// the excluded relevés.
TEST(TitlesText, NumbersOnlyIncludedReleves) {
  const ExportSources src = sources_of({{"R______1", false, {}}, {"R______2", true, {}}, {"R______3", false, {}}});
  ExportCounters c;
  c.ANZAUFE = 1;
  EXPECT_EQ(titles_text(src, c, kStamp),
            "Aufnahmen der Datei: PROJ.O5O " + facts().title + "\r\n" +
                "(1 wurden exkludiert)\r\n2026.12.13 09:30:05\r\n\r\n"
                "\t1\tR______1 Titel R______1\r\n"
                "\t2\tR______3 Titel R______3\r\n");
}

}  // namespace
}  // namespace orvex::exports
