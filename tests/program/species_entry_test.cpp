// Species entry on a small opened file set: the abbreviation tokens and the
// hit list, the search screen and its keys, the new-line card with its
// checks and the internal-list bookkeeping, the lines browse, the command
// list, loading a relevé and the warning tones.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "releve/abbrev_search.h"
#include "releve/species_entry.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"
#include "support/temp_dir.h"
#include "support/text.h"
#include "ui/vscreen.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using frame::settings;
using releve::HitSource;
using testsupport::ProgramFixture;
using testsupport::rtrim;
using testsupport::ScriptDriver;

constexpr uint8_t kNormal = 0x17;     // FARB_N w/b
constexpr uint8_t kField = 0x6E;      // FARB_FELD gr+/gr
constexpr const char* kNoResult = "<keys ran out>";

struct DataLine {
  std::string code, layer, cover, name, spcode;
  int number;
};

// Shared list of the set: the title record, then these species.
const std::vector<std::pair<std::string, std::string>> kSharedSpecies = {
    {"Abies alba", "ABIEALBA"},          {"Abies grandis", "ABIEGRAN"},
    {"Acer campestre", "ACERCAMP"},      {"Acer platanoides", "ACERPLAT"},
    {"Acer pseudoplatanus", "ACERPSEU"}, {"Achillea millefolium", "ACHIMILL"},
    {"Aconitum napellus", "ACONNAPE"},   {"Actaea spicata", "ACTASPIC"},
    {"Salix alba", "SALIALBA"},          {"Carex flacca {blaugrün}", "CAREFLAC"},
    {"Populus alba", "POPUALBA"},
};

// Relevé PROJA001 brings three names into the internal list; PROJA002 is
// the one entered.
const std::vector<DataLine> kLines = {
    {"########", "F", "1", "Bromus erectus", "BROMEREC", 0},
    {"PROJA001", "F", "1", "Acer campestre", "ACERCAMP", 2},
    {"PROJA001", "A", "3", "Alnus glutinosa", "ALNUGLUT", 5},
    {"proja001", "F", "+", "Agrostis capillaris", "AGROCAPI", 1},
};

class SpeciesEntryTest : public ProgramFixture {
 protected:

  void make_set(const std::string& cover_scale = " r + 1 2m 2a 2b 3 4 5") {
    make_file_set("ENT");
    fs::remove(in_work("ENTLIST.IX1"));
    fs::remove(in_work("ENTLIST.IX2"));
    store::WorkAreas w;
    w.select(1);
    w.create(in_work("ENTLIST.O5X"), {{"ARTNAME", 'C', 50, 0}, {"SPCODE1", 'C', 8, 0}});
    w.current().append_blank();
    w.current().replace("ARTNAME", " Artenliste der Tests");
    for (const auto& [name, code] : kSharedSpecies) {
      w.current().append_blank();
      w.current().replace("ARTNAME", cp437::from_utf8(name));
      w.current().replace("SPCODE1", code);
    }
    ASSERT_TRUE(w.use(in_work("ENT.O5O")));
    w.current().go_top();
    w.current().replace("EXTARTLIST", "ENTLIST.O5X");
    w.current().replace("STRSKALA", "ADFG");
    w.current().replace("STRDISKRLI", "BSKM");
    w.current().replace("DECKDISKRL", cover_scale);
    w.current().replace("DECKSOZ", 1.0);
    w.current().replace("DECKVIT", 0.0);
    ASSERT_TRUE(w.use(in_work("ENT.O5H")));
    for (const char* code : {"PROJA001", "PROJA002"}) {
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", code);
      w.current().replace("LANGTITEL", fileset::make_langtitel(code, "Buchenwald"));
    }
    // The internal list with the codes of its names (the opening recounts
    // STET from the lines).
    ASSERT_TRUE(w.use(in_work("ENT.O5A")));
    for (const DataLine& l : kLines) {
      if (l.code == fileset::kFreeLineCode) continue;
      w.current().append_blank();
      w.current().replace("ARTNAME", l.name);
      w.current().replace("SPCODE1", l.spcode);
    }
    ASSERT_TRUE(w.use(in_work("ENT.O5D")));
    for (const DataLine& l : kLines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(l.number));
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.cover);
      w.current().replace("ARTNAME", l.name);
      w.current().replace("SPCODE1", l.spcode);
    }
    w.close_all();
  }

  // The set opened as the dialogue leaves it, relevé PROJA002 current and
  // its (empty) lines in the work table.
  void open_set() {
    open_file_set("ENT.O5O");
    db().area(fileset::kAreaReleve).go_to(2);
    releve::load_releve("PROJA002");
  }

  void SetUp() override {
    ProgramFixture::SetUp();
    make_set();
    open_set();
  }

  // Runs the entry screen with the keys; its result, or kNoResult when it
  // was still waiting for a key at the end.
  std::string run_entry(std::string_view keys) {
    ui::screen().clear_tones();
    std::string result = kNoResult;
    ScriptDriver driver(keys);
    driver.run([&] { result = releve::entry_screen(); });
    return result;
  }

  static store::Area& work() { return db().area(fileset::kAreaWork); }
  static store::Area& internal() { return db().area(fileset::kAreaInternal); }

  // The work table's lines in record order, deleted ones marked.
  static std::vector<std::string> work_lines() {
    std::vector<std::string> out;
    store::Area& w = work();
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      out.push_back((w.deleted() ? "*" : "") + w.get("STR") + "|" + rtrim(w.get("DECK")) + "|" +
                    rtrim(w.get("DECK_SOZ")) + "|" + rtrim(w.get("ARTNAME")) + "|" +
                    w.get("SPCODE1"));
    }
    return out;
  }

  // The internal list in record order: name/code/STET.
  static std::vector<std::string> internal_list() {
    std::vector<std::string> out;
    store::Area& a = internal();
    for (uint32_t r = 1; r <= a.record_count(); ++r) {
      a.go_to(r);
      if (a.deleted()) continue;
      out.push_back(rtrim(a.get("ARTNAME")) + "/" + rtrim(a.get("SPCODE1")) + "/" +
                    std::to_string(static_cast<int>(a.get_number("STET"))));
    }
    return out;
  }

  static std::vector<int> tone_frequencies() {
    std::vector<int> out;
    for (const auto& t : ui::screen().tones()) out.push_back(t.frequency);
    return out;
  }

  static std::vector<std::string> hit_texts(const std::vector<releve::HitRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(cp437::to_utf8(r.text));
    return out;
  }
};

std::string hit(const std::string& name, const std::string& code, const char* list) {
  std::string text = name;
  text.resize(50, ' ');
  return text + " " + code + " (" + list + ")";
}
const std::string kSeparator = cp437::to_utf8(std::string(60, '\xFA'), true);

// ---------------------------------------------------------------- tokens

TEST(AbbrevSearch, TokensAndMatching) {
  EXPECT_EQ(releve::split_abbrev(" ,a,,b;c d-e f"),
            (releve::AbbrevTokens{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(releve::split_abbrev("(x)[y]/z\\w.v"), (releve::AbbrevTokens{"x", "y", "z", "w", "v"}));
  EXPECT_EQ(releve::search_tokens("?ab alba"), (releve::AbbrevTokens{"", "ALBA", "", "", ""}));

  struct Case {
    const char* abbrev;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"ABI ALB", "Abies alba", true},
      {"abi alb", "Abies alba", true},
      {"ABI GRA", "Abies alba", false},
      {"? ALBA", "Salix alba", true},
      {"? ALBA", "Abies grandis", false},
      {"?X ALBA", "Populus alba", true},
      {"?", "Quercus robur", true},
      {"  ..AC--PS", "Acer pseudoplatanus", true},
      {"ACER(PLAT)", "Acer platanoides", true},
      {"CA", "Acer campestre", false},         // token 1 begins the name, not a word
      {"ABIESA", "Abies alba", false},
      {"ABI ALBA X", "Abies alba", false},     // the name has no third word
      {"CAR FLA", "Carex flacca {blaugrün}", true},
      {"A B C D E", "Aa-Bb.Cc Dd,Ee", true},
      {"A B C D F", "Aa-Bb.Cc Dd,Ee", false},
      {"A B C D E X", "Aa Bb Cc Dd Ee Ff", true},  // a sixth token is never looked at
  };
  for (const Case& c : cases) {
    const std::string name = cp437::upper(cp437::from_utf8(c.name));
    EXPECT_EQ(releve::name_matches(name, releve::search_tokens(c.abbrev)), c.match)
        << c.abbrev << " / " << c.name;
  }
}

// The search without a first token against a plain walk of both lists in
// name order, over generated names (separators, letter case, umlauts, names
// of one word, copies, a title record), for a table of query shapes; again
// after names change in place, records are deleted and appended.
TEST(AbbrevSearch, SecondWordSearchAgreesWithPlainWalk) {
  testsupport::TempDir dir("abbrev");
  std::mt19937 rng(11);
  const char* const syllables[] = {"al", "ba", "Ca", "fl", "ma", "ro", "\x84u", "\x94r", "sa", "TA", "bal"};
  auto word = [&] {
    std::string w;
    for (unsigned n = 1 + rng() % 3; n > 0; --n) w += syllables[rng() % 11];
    return w;
  };
  const char* const separators[] = {" ", " ", " ", ".", "-", " (", ", "};
  auto name = [&] {
    std::string n = word();
    for (unsigned k = rng() % 5; k > 0; --k) n += std::string(separators[rng() % 7]) + word();
    return n.substr(0, 50);
  };
  store::WorkAreas w;
  std::vector<std::string> names;
  for (int list = 1; list <= 2; ++list) {
    w.select(list);
    w.create(dir / (list == 1 ? "INT.DBF" : "EXT.DBF"), {{"ARTNAME", 'C', 50, 0}, {"SPCODE1", 'C', 8, 0}});
    if (list == 2) {
      w.current().append_blank();
      w.current().replace("ARTNAME", " Artenliste");
    }
    for (int i = 0; i < (list == 1 ? 300 : 1200); ++i) {
      names.push_back(i % 50 == 7 ? names.back() : name());  // now and then a copy
      w.current().append_blank();
      w.current().replace("ARTNAME", names.back());
      w.current().replace("SPCODE1", std::to_string(i));
    }
    w.create_index("upper(ARTNAME)", dir / (list == 1 ? "INT.IDX" : "EXT.IDX"));
  }
  store::Area& in = w.area(1);
  store::Area& ext = w.area(2);

  // The rule read plainly: each list walked in name order, the title
  // record left out, up to ten rows with the separator between the lists.
  auto plain = [&](std::string_view abbrev) {
    const releve::AbbrevTokens tokens = releve::search_tokens(abbrev);
    std::vector<std::string> rows;
    for (store::Area* list : {&in, &ext}) {
      if (list == &ext) {
        if (rows.size() >= 10) break;
        rows.push_back("separator");
      }
      for (list->go_top(); !list->eof() && rows.size() < 10; list->skip()) {
        const std::string n = list->get("ARTNAME");
        if (list == &ext && list->recno() == 1) continue;
        if (releve::name_matches(n, tokens)) rows.push_back(std::to_string(list->recno()) + " " + n);
      }
    }
    return rows;
  };
  auto searched = [&](std::string_view abbrev) {
    std::vector<std::string> rows;
    for (const releve::HitRow& r : releve::build_hit_list(abbrev, in, ext))
      rows.push_back(r.source == HitSource::kSeparator ? "separator" : std::to_string(r.recno) + " " + r.text.substr(0, 50));
    return rows;
  };

  // Query shapes: a second token of one to three letters taken from a
  // name's second word, in either case; two, three and four later tokens;
  // "?" glued to letters; an umlaut; separators in the query; no hit.
  std::vector<std::string> queries = {"? al", "? ba", "?x ca", "? \x84u", "? \x94R", "? TA.BA", "?-FL (ma",
                                      "? a b", "? ba ro sa al", "? zz", "? al zz", "? b a", "?? ma"};
  for (int i = 0; i < 40; ++i) {
    const releve::AbbrevTokens words = releve::split_abbrev(names[rng() % names.size()]);
    if (words[1].empty()) continue;
    std::string q = "? " + words[1].substr(0, 1 + rng() % 3);
    if (i % 2) q = cp437::lower(q);
    if (i % 3 == 0 && !words[2].empty()) q += " " + words[2].substr(0, 1 + rng() % 2);
    queries.push_back(q);
  }
  auto check_all = [&](const char* when) {
    for (const std::string& q : queries) EXPECT_EQ(searched(q), plain(q)) << when << ": " << q;
  };
  check_all("fresh");

  // Names changed in place, deleted and added, in both lists.
  for (store::Area* list : {&in, &ext}) {
    for (uint32_t r = 5; r < list->record_count(); r += 37) {
      list->go_to(r);
      list->replace("ARTNAME", "Balro " + word());
    }
    for (uint32_t r = 9; r < list->record_count(); r += 53) {
      list->go_to(r);
      list->delete_record();
    }
    list->append_blank();
    list->replace("ARTNAME", "Zz al" + word());
  }
  check_all("changed");
}

// ---------------------------------------------------------------- hit list

TEST_F(SpeciesEntryTest, HitListInternalFirstThenSeparatorAndSharedUpToTen) {
  store::Area& in = internal();
  store::Area& shared = db().area(fileset::kAreaSpecies);
  auto rows = releve::build_hit_list("a", in, shared);
  EXPECT_EQ(hit_texts(rows),
            (std::vector<std::string>{
                hit("Acer campestre", "ACERCAMP", "Int"), hit("Agrostis capillaris", "AGROCAPI", "Int"),
                hit("Alnus glutinosa", "ALNUGLUT", "Int"), kSeparator,
                hit("Abies alba", "ABIEALBA", "Ext"), hit("Abies grandis", "ABIEGRAN", "Ext"),
                hit("Acer campestre", "ACERCAMP", "Ext"), hit("Acer platanoides", "ACERPLAT", "Ext"),
                hit("Acer pseudoplatanus", "ACERPSEU", "Ext"),
                hit("Achillea millefolium", "ACHIMILL", "Ext")}));
  EXPECT_EQ(rows[3].source, HitSource::kSeparator);
  EXPECT_EQ(rows[3].recno, -1);
  EXPECT_EQ(rows[4].source, HitSource::kShared);
  EXPECT_EQ(rows[4].recno, 2);  // after the title record
  EXPECT_EQ(releve::first_species_row(rows), 0);

  // "?" and a second token: by the second word only; no internal hit, so the
  // first shared row is the first species row.
  rows = releve::build_hit_list("? alba", in, shared);
  EXPECT_EQ(hit_texts(rows), (std::vector<std::string>{
                                 kSeparator, hit("Abies alba", "ABIEALBA", "Ext"),
                                 hit("Populus alba", "POPUALBA", "Ext"),
                                 hit("Salix alba", "SALIALBA", "Ext")}));
  EXPECT_EQ(releve::first_species_row(rows), 1);

  // "?" alone lists everything but the shared list's title record.
  rows = releve::build_hit_list("?", in, shared);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[4].text.substr(0, 10), "Abies alba");

  EXPECT_EQ(hit_texts(releve::build_hit_list("zz", in, shared)),
            std::vector<std::string>{kSeparator});
  EXPECT_EQ(releve::first_species_row(releve::build_hit_list("zz", in, shared)), -1);

  // The title record is no species, whatever is typed.
  EXPECT_EQ(hit_texts(releve::build_hit_list("!", in, shared)), std::vector<std::string>{kSeparator});

  // A waiting key stops the walk where it is: no separator, no shared rows.
  int asked = 0;
  rows = releve::build_hit_list("a", in, shared, [&asked] { return ++asked > 2; });
  EXPECT_EQ(hit_texts(rows), (std::vector<std::string>{hit("Acer campestre", "ACERCAMP", "Int"),
                                                       hit("Agrostis capillaris", "AGROCAPI", "Int")}));
  asked = 0;
  rows = releve::build_hit_list("? c", in, shared, [&asked] { return ++asked > 1; });
  EXPECT_EQ(hit_texts(rows), std::vector<std::string>{hit("Acer campestre", "ACERCAMP", "Int")});

  // Identical records are two rows, each with its own record number.
  for (int i = 0; i < 2; ++i) {
    in.append_blank();
    in.replace("ARTNAME", "Abies alba");
    in.replace("SPCODE1", "ABIEALBA");
  }
  rows = releve::build_hit_list("? alba", in, shared);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].text, rows[1].text);
  EXPECT_EQ(rows[0].recno, 4);
  EXPECT_EQ(rows[1].recno, 5);
  EXPECT_EQ(rows[2].source, HitSource::kSeparator);
  EXPECT_EQ(rows[3].recno, 2);
}

// ---------------------------------------------------------------- search keys

TEST_F(SpeciesEntryTest, SearchScreenAndHighlight) {
  EXPECT_EQ(run_entry("ac"), kNoResult);
  // First character upper-cased, the rest as typed.
  EXPECT_SCREEN(11, 3, "Art(Abk.):");
  EXPECT_SCREEN(11, 14, "Ac ");
  EXPECT_SCREEN(13, 3, hit("Acer campestre", "ACERCAMP", "Int"));
  EXPECT_SCREEN(14, 3, kSeparator);
  EXPECT_SCREEN(15, 3, hit("Acer campestre", "ACERCAMP", "Ext"));
  EXPECT_SCREEN(19, 3, hit("Aconitum napellus", "ACONNAPE", "Ext"));
  EXPECT_SCREEN(20, 3, hit("Actaea spicata", "ACTASPIC", "Ext"));
  EXPECT_SCREEN(21, 3, std::string(20, ' '));
  EXPECT_EQ(ScriptDriver::attr(13, 3), kField);
  EXPECT_EQ(ScriptDriver::attr(15, 3), kNormal);

  // Down skips the separator; Up stops on the first species row; Down stops
  // on the last.
  run_entry("ac{Down}");
  EXPECT_EQ(ScriptDriver::attr(13, 3), kNormal);
  EXPECT_EQ(ScriptDriver::attr(15, 3), kField);
  run_entry("ac{Down}{Up}{Up}");
  EXPECT_EQ(ScriptDriver::attr(13, 3), kField);
  run_entry("ac{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}");
  EXPECT_EQ(ScriptDriver::attr(20, 3), kField);

  // Backspace removes the last character and searches again.
  run_entry("acex{Bs}");
  EXPECT_SCREEN(11, 14, "Ace ");
  EXPECT_SCREEN(13, 3, hit("Acer campestre", "ACERCAMP", "Int"));
}

TEST_F(SpeciesEntryTest, BackspaceOnOneCharacterLeavesWithoutMessage) {
  for (const char* keys : {"a{Bs}", "a{Left}", "ab{Esc}"}) {
    EXPECT_EQ(run_entry(keys), kNoResult) << keys;
    EXPECT_SCREEN(13, 14, " << Zurück zur Aufnahmenliste  ") << keys;
    EXPECT_SCREEN(11, 14, "   ") << keys;
    EXPECT_TRUE(ui::screen().tones().empty()) << keys;
  }
  EXPECT_EQ(run_entry("a{Bs}{Esc}"), "MM");
  EXPECT_TRUE(work_lines().empty());
}

TEST_F(SpeciesEntryTest, EnterWithoutHitsShowsNotFound) {
  EXPECT_EQ(run_entry("zz{Enter}"), kNoResult);  // waiting in the OK box
  EXPECT_SCREEN(14, 5, "'Zz' nicht vorhanden!");
  EXPECT_SCREEN(16, 5, "Um einen Artnamen nur zur aktuellen Datei hinzuzufügen, wählen Sie");
  EXPECT_SCREEN(17, 5, "bitte 'Interne Artenliste erweitern'.");
  EXPECT_SCREEN(19, 5, "haben, wählen Sie bitte 'Externe Artenl. bearb.' und 'Erweitern'.");
  EXPECT_EQ(tone_frequencies(), std::vector<int>{80});
  // OK closes it; nothing was added.
  EXPECT_EQ(run_entry("zz{Enter}{Enter}{Esc}"), "MM");
  EXPECT_TRUE(work_lines().empty());
}

// ---------------------------------------------------------------- new lines

TEST_F(SpeciesEntryTest, CardLayout) {
  EXPECT_EQ(run_entry("ab{Enter}"), kNoResult);
  EXPECT_SCREEN(14, 3, "Artname : Abies alba");
  EXPECT_SCREEN(14, 63, " ABIEALBA");
  EXPECT_EQ(ScriptDriver::attr(14, 13), 0x1E);  // FHELL2
  EXPECT_SCREEN(16, 3, "Schicht : ");
  EXPECT_SCREEN(16, 25, "( B S K M )");
  EXPECT_SCREEN(17, 3, "Deckung :");
  EXPECT_SCREEN(17, 25, "(r + 1 2m 2a 2b 3 4 5)");
  EXPECT_SCREEN(18, 3, "    Soziabilität :");
  EXPECT_SCREEN(18, 32, "(Ändern → Optionen)");
  EXPECT_SCREEN(19, 3, "    Vitalität    :   ");
  EXPECT_SCREEN(20, 3, "Zusatz1 :");
  EXPECT_SCREEN(21, 3, "Zusatz2 :");
  EXPECT_SCREEN(24, 3, "Esc: Abbrechen           ◄┘..Speichern");
  // No layer preset yet: the cursor waits in the layer input.
  EXPECT_EQ(ui::screen().cursor_row(), 16);
  EXPECT_EQ(ui::screen().cursor_col(), 13);
}

// A species of the shared list enters the relevé and the internal list
// (STET 1); entered again it comes from the internal list and counts up.
TEST_F(SpeciesEntryTest, SharedSpeciesJoinsInternalListThenCountsUp) {
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}2a{Enter}3{Enter}{Esc}"), "MM");
  EXPECT_EQ(work_lines(), std::vector<std::string>{"K|2a|3|Abies alba|ABIEALBA"});
  work().go_to(1);
  // The cover block is as wide as the card's inputs: 4 + 1 + 0.
  EXPECT_EQ(work().get("AAZEILE"),
            "K 2a3   Abies alba" + std::string(40, ' ') + "ABIEALBA" + std::string(4, ' '));
  EXPECT_EQ(work().get_number("ALFDNR"), 0);
  EXPECT_EQ(internal_list(),
            (std::vector<std::string>{"Acer campestre/ACERCAMP/1", "Alnus glutinosa/ALNUGLUT/1",
                                      "Agrostis capillaris/AGROCAPI/1", "Abies alba/ABIEALBA/1"}));

  // The last layer is the preset of the next card and confirmed at once,
  // so the cursor starts on the cover; Up goes back to the layer past the
  // cover check.
  EXPECT_EQ(run_entry("ab{Enter}B{Enter}+{Enter}{Enter}"
                      "acer c{Enter}7{Up}K{Enter}{Ctrl+Y}1{Enter}{Enter}{Esc}"),
            "MM");
  EXPECT_EQ(work_lines(), (std::vector<std::string>{"K|2a|3|Abies alba|ABIEALBA",
                                                    "B|+||Abies alba|ABIEALBA",
                                                    "K|1||Acer campestre|ACERCAMP"}));
  EXPECT_EQ(internal_list(),
            (std::vector<std::string>{"Acer campestre/ACERCAMP/2", "Alnus glutinosa/ALNUGLUT/1",
                                      "Agrostis capillaris/AGROCAPI/1", "Abies alba/ABIEALBA/2"}));
  // The newest lines on the entry screen, with their line numbers.
  run_entry("");
  EXPECT_SCREEN(3, 3, "K 2a3   Abies alba");
  EXPECT_SCREEN(5, 3, "K 1     Acer campestre");
  EXPECT_SCREEN(5, 74, "   0");
}

TEST_F(SpeciesEntryTest, SameSpeciesInOneLayerRefused) {
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}2a{Enter}{Enter}"
                      "ab{Enter}{Up}M{Enter}1{Enter}{Enter}"
                      "ab{Enter}{Up}K{Enter}3{Enter}{Enter}"),
            kNoResult);  // waiting in the OK box
  EXPECT_SCREEN(19, 8, "Abies alba");
  EXPECT_SCREEN(20, 8, "in Schicht K");
  EXPECT_SCREEN(21, 8, "ist mit Deckung 2a");
  EXPECT_SCREEN(22, 8, "bereits in der Aufnahme!");
  EXPECT_EQ(tone_frequencies(), (std::vector<int>{80, 180}));
  EXPECT_EQ(work_lines(), (std::vector<std::string>{"K|2a||Abies alba|ABIEALBA",
                                                    "M|1||Abies alba|ABIEALBA"}));
  // A deleted line does not count.
  work().go_to(1);
  work().delete_record();
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}3{Enter}{Enter}{Esc}"), "MM");
  EXPECT_EQ(work_lines().back(), "K|3||Abies alba|ABIEALBA");
}

// The remark in braces is dropped from the line and from the internal list's
// new record.
TEST_F(SpeciesEntryTest, BraceRemarkDropped) {
  EXPECT_EQ(run_entry("car fl{Enter}S{Enter}1{Enter}{Enter}{Esc}"), "MM");
  EXPECT_EQ(work_lines(), std::vector<std::string>{"S|1||Carex flacca|CAREFLAC"});
  EXPECT_EQ(internal_list().back(), "Carex flacca/CAREFLAC/1");
}

TEST_F(SpeciesEntryTest, LayerAndCoverChecks) {
  // A layer outside the list and a cover outside the scale stay with a tone.
  EXPECT_EQ(run_entry("ab{Enter}X{Enter}"), kNoResult);
  EXPECT_EQ(tone_frequencies(), (std::vector<int>{380, 80}));
  EXPECT_EQ(ui::screen().cursor_row(), 16);
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}7{Enter}"), kNoResult);
  EXPECT_EQ(tone_frequencies(), (std::vector<int>{380, 80}));
  EXPECT_EQ(ui::screen().cursor_row(), 17);
  // A cover left upwards and then the whole card left upwards from the layer
  // is refused all the same: the card comes back on the cover.
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}7{Up}{Up}"), kNoResult);
  EXPECT_EQ(tone_frequencies(), (std::vector<int>{380, 80}));
  EXPECT_EQ(ui::screen().cursor_row(), 17);
  EXPECT_SCREEN(17, 13, "7   ");
  EXPECT_TRUE(work_lines().empty());
  // Esc on the card adds nothing but keeps the layer as the next preset.
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}{Esc}ab{Enter}"), kNoResult);
  EXPECT_TRUE(work_lines().empty());
  EXPECT_SCREEN(16, 13, "K");
  EXPECT_EQ(ui::screen().cursor_row(), 17);
  // A cover typed with a leading blank passes the check trimmed and is
  // stored as it was checked.
  EXPECT_EQ(run_entry("ab{Enter}K{Enter} 1{Enter}{Enter}{Esc}"), "MM");
  ASSERT_EQ(work_lines(), std::vector<std::string>{"K|1||Abies alba|ABIEALBA"});
  work().go_to(1);
  EXPECT_EQ(work().get("DECK"), "1   ");
  EXPECT_EQ(work().get("AAZEILE").substr(0, 4), "K 1 ");
}

TEST_F(SpeciesEntryTest, EmptyCoverScaleTakesAnyCoverButNotAnEmptyOne) {
  make_set("");
  open_set();
  EXPECT_EQ(run_entry("ab{Enter}K{Enter}77{Enter}{Enter}"
                      "acer p{Enter}{Enter}{Enter}{Esc}"),
            "MM");
  EXPECT_EQ(work_lines(), std::vector<std::string>{"K|77||Abies alba|ABIEALBA"});
  EXPECT_EQ(tone_frequencies(), (std::vector<int>{80, 180}));
}

// ---------------------------------------------------------------- lines

TEST_F(SpeciesEntryTest, LoadReleve) {
  // Lines of the relevé whatever the case of their code, in line order,
  // numbered anew, layers as user codes; free lines and other relevés stay.
  releve::load_releve("proja001");
  EXPECT_EQ(work_lines(), (std::vector<std::string>{"K|+||Agrostis capillaris|AGROCAPI",
                                                    "K|1||Acer campestre|ACERCAMP",
                                                    "B|3||Alnus glutinosa|ALNUGLUT"}));
  std::vector<double> numbers;
  for (uint32_t r = 1; r <= 3; ++r) {
    work().go_to(r);
    numbers.push_back(work().get_number("ALFDNR"));
  }
  EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3}));
  work().go_to(3);
  EXPECT_EQ(rtrim(work().get("AAZEILE")), "B 3     Alnus glutinosa" + std::string(35, ' ') + "ALNUGLUT");

  // The screen: title, the lines with their numbers, the commands.
  db().area(fileset::kAreaReleve).go_to(1);
  EXPECT_EQ(run_entry(""), kNoResult);
  EXPECT_SCREEN(0, 1, "Dateneingabe:");
  EXPECT_SCREEN(1, 1, "Aufnahme: PROJA001 Buchenwald");
  EXPECT_SCREEN(3, 3, "K +     Agrostis capillaris");
  EXPECT_SCREEN(5, 74, "   3");
  EXPECT_SCREEN(6, 3, "   ");
  EXPECT_SCREEN(11, 72, "↓ ↑ ◄┘");
  EXPECT_SCREEN(13, 14, " << Zurück zur Aufnahmenliste  ");
  EXPECT_SCREEN(18, 14, " (Neue Aufnahme eingeben)      ");
  EXPECT_SCREEN(24, 0, "    Esc: Zurück");

  // Loading another relevé empties the table first.
  releve::load_releve("PROJA002");
  EXPECT_TRUE(work_lines().empty());
}

TEST_F(SpeciesEntryTest, BrowseEditAndDeleteLines) {
  releve::load_releve("PROJA001");
  // Up starts on the last line; Enter opens the edit card on it.
  EXPECT_EQ(run_entry("{Up}{Enter}"), kNoResult);
  EXPECT_SCREEN(4, 4, "Artname     : Alnus glutinosa");
  EXPECT_SCREEN(6, 4, "Schicht     :");
  EXPECT_SCREEN(12, 4, "ganze Zeile löschen und neu einfügen!)");
  // No checks on the edit card: layer X and cover 9 are taken.
  EXPECT_EQ(run_entry("{Up}{Enter}X{Enter}{Ctrl+Y}9{Enter}{Enter}{Enter}{Esc}{Esc}"), "MM");
  work().go_to(3);
  EXPECT_EQ(rtrim(work().get("AAZEILE")), "X 9     Alnus glutinosa" + std::string(35, ' ') + "ALNUGLUT");

  // L asks; Nein keeps the line; Ja deletes it and moves up.
  EXPECT_EQ(run_entry("{Up}L"), kNoResult);
  EXPECT_SCREEN(12, 2, "Löschen 'Alnus glutinosa'");
  EXPECT_EQ(tone_frequencies(), std::vector<int>{180});
  EXPECT_EQ(run_entry("{Up}L{Down}{Enter}{Esc}{Esc}"), "MM");
  EXPECT_EQ(work_lines().size(), 3u);
  EXPECT_EQ(work_lines()[2][0], 'X');
  EXPECT_EQ(run_entry("{Up}L{Enter}{Up}{Del}{Enter}{Esc}"), "MM");  // the browse ended with the first line
  EXPECT_EQ(work_lines(), (std::vector<std::string>{"*K|+||Agrostis capillaris|AGROCAPI",
                                                    "K|1||Acer campestre|ACERCAMP",
                                                    "*X|9||Alnus glutinosa|ALNUGLUT"}));
}

// ---------------------------------------------------------------- commands

TEST_F(SpeciesEntryTest, CommandListAndResults) {
  EXPECT_EQ(run_entry("{Esc}"), "MM");
  EXPECT_EQ(run_entry("{Down}{Enter}"), "NE");
  EXPECT_EQ(run_entry("{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"), "MM");
  // Up on the first item and Esc close the list without a command.
  EXPECT_EQ(run_entry("{Down}{Up}"), kNoResult);
  EXPECT_EQ(ScriptDriver::attr(13, 14), kNormal);
  EXPECT_EQ(run_entry("{Down}{Esc}{Down}{Down}{Esc}{Esc}"), "MM");
  // Other keys do nothing at the top level.
  EXPECT_EQ(run_entry("{F1}{Tab}{Esc}"), "MM");
}

TEST(SpeciesEntryTones, WarningTones) {
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {1, {80}}, {2, {380, 80}}, {3, {80, 180}}, {0, {2000}}, {7, {2000}}};
  for (const auto& [kind, expected] : cases) {
    ui::screen().clear_tones();
    EXPECT_EQ(releve::warning_tone(kind), "");
    std::vector<int> got;
    for (const auto& t : ui::screen().tones()) {
      got.push_back(t.frequency);
      EXPECT_EQ(t.ticks, 1);
    }
    EXPECT_EQ(got, expected) << kind;
  }
}

}  // namespace
}  // namespace orvex
