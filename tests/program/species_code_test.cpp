/*
 * Tests how species codes are derived and compared, and how relevé codes are checked, formatted
 * and counted up, then checks the shipped files under tools/data against the same rules. Most
 * tests walk a table of cases and print the input on failure. The data-file tests read each file
 * with read_lines, split the fields and convert them from UTF-8 to code page 437, so they compare
 * the same bytes the code functions see. The species-list test fills a map from code key to name
 * in its first loop, and its second loop relies on that map.
 */
#include "species/species_code.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fileset/codes.h"
#include "platform/cp437.h"

namespace orvex::species {
namespace {

using cp437::lit;
using fileset::make_releve_code;
using fileset::next_releve_code;
using fileset::releve_code_base;
using fileset::releve_code_key;
using fileset::valid_releve_code;

// Per the table, a code is the name's first four characters plus the first four of its second
// word, with blanks as underscores and padding to eight. For example, "Poa annua" gives "Poa_" +
// "annu" and "Ribes uva-crispa" gives "Ribe" + "uva" + "_".
TEST(SpeciesCode, DerivationFromNameAndPresetCode) {
  struct Case {
    const char* name;
    const char* code;       // code before the derivation
    const char* want_name;  // name afterwards
    const char* want_code;
  };
  const Case cases[] = {
      {"Abies alba", "", "Abies alba", "Abiealba"},
      {"Poa annua", "", "Poa annua", "Poa_annu"},
      {"Carex", "", "Carex", "Care____"},
      {"Poa", "", "Poa", "Poa_____"},
      {"Fagus sylvatica", "        ", "Fagus sylvatica", "Fagusylv"},
      {"   Fagus sylvatica", "", "Fagus sylvatica", "Fagusylv"},
      // The second word ends at the next separator of the set blank . , ; - ( ).
      {"Carex flacca {blaugrün}", "", "Carex flacca {blaugrün}", "Careflac"},
      {"Dryopteris filix-mas", "", "Dryopteris filix-mas", "Dryofili"},
      {"Ribes uva-crispa", "", "Ribes uva-crispa", "Ribeuva_"},
      {"Rubus fruticosus agg.", "", "Rubus fruticosus agg.", "Rubufrut"},
      {"Carex ,;-( flava)", "", "Carex ,;-( flava)", "Careflav"},
      {"Sal.ix", "", "Sal.ix", "Sal.ix__"},
      // Case is taken from the name, except that a code starts upper case.
      {"abies ALBA", "", "abies ALBA", "AbieALBA"},
      {"äbies alba", "", "äbies alba", "Äbiealba"},
      {"Abies alba", "xyz", "Abies alba", "Xyz_____"},
      // A code the user has begun stays; it only gets its blanks filled.
      {"Abies alba", "Abal", "Abies alba", "Abal____"},
      {"Abies alba", "Ab al x", "Abies alba", "Ab_al_x_"},
      {"Abies alba", "Xyzzy123", "Abies alba", "Xyzzy123"},
      // A blank first character counts as no code at all.
      {"Abies alba", " bcdefgh", "Abies alba", "Abiealba"},
      // Code page 437 bytes pass through unchanged.
      {"Ähre über", "", "Ähre über", "Ähreüber"},
  };
  // lit converts each UTF-8 literal to code page 437, so the umlaut cases compare single bytes.
  for (const auto& c : cases) {
    std::string name = lit(c.name);
    std::string code = lit(c.code);
    // derive_code returns true for any non-blank name, whether or not a code was preset.
    EXPECT_TRUE(derive_code(name, code)) << c.name;
    EXPECT_EQ(name, lit(c.want_name)) << c.name;
    EXPECT_EQ(code, lit(c.want_code)) << c.name << " / '" << c.code << "'";
  }
  // propose_code skips leading blanks, as derive_code does; an empty name yields all underscores.
  EXPECT_EQ(propose_code("  Abies alba"), "Abiealba");
  EXPECT_EQ(propose_code(""), "________");
}

TEST(SpeciesCode, EmptyNameCancelsAndLeavesBothAlone) {
  // A name of blanks only counts as empty, so both the empty and the blank name return false and
  // change neither argument.
  for (const char* empty : {"", "    "}) {
    std::string name = empty;
    std::string code = "Abie";
    EXPECT_FALSE(derive_code(name, code)) << "'" << empty << "'";
    EXPECT_EQ(name, empty);
    EXPECT_EQ(code, "Abie");
  }
}

// Per these cases, codes clash when their upper-cased first seven characters match, with short
// codes padded with blanks; ß has no upper case here, so it does not turn into SS.
TEST(SpeciesCode, SevenCharacterClashRegardlessOfCase) {
  struct Case {
    const char* a;
    const char* b;
    bool clash;
  };
  const Case cases[] = {
      {"Careflac", "Careflav", true},   // only the eighth character differs
      {"CAREFLAC", "careflax", true},   // case does not count
      {"äbcdefgh", "Äbcdefgx", true},   // nor for the umlauts
      {"Poa_ann", "Poa_annu", true},    // a short code is padded, not extended
      {"Careflac", "Careflbc", false},  // the seventh differs
      {"Poa annu", "Poa_annu", false},  // blanks are not underscores
      {"ßbcdefgh", "SSbcdefg", false},  // ß is not upper-cased
  };
  for (const auto& c : cases) {
    // Both argument orders are checked, because the clash must be symmetric.
    EXPECT_EQ(codes_clash(lit(c.a), lit(c.b)), c.clash) << c.a << " " << c.b;
    EXPECT_EQ(codes_clash(lit(c.b), lit(c.a)), c.clash) << c.b << " " << c.a;
  }
  // code_key upper-cases and pads to seven with blanks: "Ab" gives "AB" plus five blanks.
  EXPECT_EQ(code_key("Ab"), "AB     ");
  EXPECT_EQ(blanks_to_underscores("A b  c"), "A_b__c");
}

// Valid codes have exactly eight characters, an ASCII capital first, and only capitals, digits and
// underscores after it; blanks, hyphens, lower case and umlauts are rejected.
TEST(ReleveCode, CharacterRules) {
  struct Case {
    const char* code;
    bool valid;
  };
  const Case cases[] = {
      {"ABCDE001", true},   {"A_______", true},   {"Z9999999", true},
      {"AB___007", true},   {"ABCDE01", false},   {"ABCDE0001", false},
      {"", false},          {"1BCDE001", false},  {"_BCDE001", false},
      {"aBCDE001", false},  {"ABcDE001", false},  {"ABC E001", false},
      {"ABCDE-01", false},  {"ABCDE00 ", false},  {"ÄBCDE001", false},
      {"AÖCDE001", false},  {"10000000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_releve_code(lit(c.code)), c.valid) << c.code;
}

TEST(ReleveCode, FormattingFromDialogInputs) {
  struct Case {
    const char* project;
    const char* number;
    const char* code;
  };
  // The project is trimmed, upper-cased, cut to five characters and padded with underscores; the
  // number is trimmed and cut to three digits with leading zeros. For example, "ABCDEFG"/"1234"
  // gives "ABCDE" + "123".
  const Case cases[] = {
      {"AB", "7", "AB___007"},      {"proj", "12", "PROJ_012"},
      {" AB  ", " 7 ", "AB___007"}, {"ABCDE", "123", "ABCDE123"},
      {"", "", "_____000"},         {"ABCDEFG", "1234", "ABCDE123"},
  };
  for (const auto& c : cases) EXPECT_EQ(make_releve_code(c.project, c.number), c.code) << c.project;
  EXPECT_EQ(releve_code_key("abcde001"), "ABCDE001");
  // releve_code_key upper-cases and pads to eight with blanks, so keys compare without regard to
  // case.
  EXPECT_EQ(releve_code_key("ab"), "AB      ");
}

TEST(ReleveCode, OdometerAndStartFromFileName) {
  struct Case {
    const char* from;
    const char* next;
  };
  // When the number overflows, it grows into the prefix: "ABCDE999" becomes "ABCD1000", and
  // "Z9999999" becomes "10000000".
  const Case cases[] = {
      {"ABCDE009", "ABCDE010"}, {"ABCDE999", "ABCD1000"}, {"ABCDE12X", "ABCDE121"},
      {"Z9999999", "10000000"}, {"PROJ_000", "PROJ_001"}, {"ABCDE_9_", "ABCDE_91"},
      {"ABCD_999", "ABCD1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_releve_code(c.from), c.next) << c.from;
  // The base is the file name before the dot, cut to five characters, padded with underscores,
  // with "000" after it.
  EXPECT_EQ(releve_code_base("PROJ.O5O"), "PROJ_000");
  EXPECT_EQ(releve_code_base("VERYLONG.O5O"), "VERYL000");
  EXPECT_EQ(releve_code_base("AB"), "AB___000");
  EXPECT_EQ(next_releve_code(releve_code_base("PROJ.O5O")), "PROJ_001");
}

// ----------------------------------------------------- the shipped data files

std::vector<std::string> read_lines(const std::string& relative) {
  // ORVEX_SOURCE_DIR must be defined by the build; the files are read from the source tree, not
  // from the build output.
  std::string path = std::string(ORVEX_SOURCE_DIR) + "/tools/data/" + relative;
  // Binary mode keeps a carriage return in the line, so the check below can see CRLF endings.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The line number is 1-based, because the current line has not been pushed yet.
    EXPECT_TRUE(line.empty() || line.back() != '\r') << relative << ": CR in line " << lines.size() + 1;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  // getline drops an empty last field, so it is added back here: "a\t" gives two fields, which
  // lets a missing code fail the size check.
  if (!s.empty() && s.back() == sep) parts.emplace_back();
  return parts;
}

struct SpeciesEntry {
  std::string name;  // code page 437
  std::string code;
};

std::vector<SpeciesEntry> read_species_list() {
  std::vector<SpeciesEntry> entries;
  for (const auto& line : read_lines("species.txt")) {
    auto fields = split(line, '\t');
    EXPECT_EQ(fields.size(), 2u) << "species.txt: '" << line << "'";
    // A malformed line is reported above and then skipped, so that indexing fields[1] stays in
    // range.
    if (fields.size() != 2) continue;
    entries.push_back({cp437::from_utf8(fields[0]), cp437::from_utf8(fields[1])});
  }
  return entries;
}

TEST(SpeciesListFile, CodesFollowTheRuleAndAreUniqueInSevenCharacters) {
  auto entries = read_species_list();
  EXPECT_GE(entries.size(), 500u);

  std::map<std::string, std::string> by_key;  // code key -> name holding it
  std::set<std::string> names;
  for (const auto& e : entries) {
    EXPECT_FALSE(e.name.empty());
    EXPECT_LE(e.name.size(), 50u) << e.name;
    EXPECT_NE(e.name.front(), ' ') << "only the title record starts with a blank";
    EXPECT_GE(e.name.front(), 'A') << e.name;
    EXPECT_LE(e.name.front(), 'Z') << e.name;
    // Names must be unique regardless of case, so they are compared upper-cased.
    EXPECT_TRUE(names.insert(cp437::upper(e.name)).second) << "name twice: " << e.name;
    EXPECT_EQ(e.code.size(), 8u) << e.name;
    EXPECT_EQ(e.code.find(' '), std::string::npos) << e.name;
    // emplace fails for a second code with the same seven-character key; it then points at the
    // first holder, whose name goes into the message.
    auto [it, fresh] = by_key.emplace(code_key(e.code), e.name);
    EXPECT_TRUE(fresh) << e.name << " " << e.code << " clashes with " << it->second;
  }

  // A code differs from the proposal only where the proposal was taken: it
  // keeps the first six characters and another species holds the proposal.
  for (const auto& e : entries) {
    // A code that differs from the proposal must keep its first six characters, and another
    // species must hold the proposal's key; a code that departs from a free proposal fails the
    // assertion.
    std::string proposal = propose_code(e.name);
    if (e.code == proposal) continue;
    EXPECT_EQ(e.code.substr(0, 6), proposal.substr(0, 6)) << e.name << " " << e.code;
    auto holder = by_key.find(code_key(proposal));
    ASSERT_NE(holder, by_key.end()) << e.name << ": " << e.code << " instead of free " << proposal;
    EXPECT_NE(holder->second, e.name);
  }
}

TEST(SpeciesListFile, TitleRecordStartsWithTheBlankMark) {
  auto lines = read_lines("species_title.txt");
  ASSERT_EQ(lines.size(), 1u);
  std::string title = cp437::from_utf8(lines[0]);
  EXPECT_LE(title.size(), 50u);
  ASSERT_GE(title.size(), 2u);
  EXPECT_EQ(title[0], ' ');
  EXPECT_NE(title[1], ' ');
}

TEST(DemoReleves, HeadersAndSpeciesLinesAreValid) {
  std::set<std::string> list_names;
  for (const auto& e : read_species_list()) list_names.insert(e.name);
  // These are the only cover values a species line may carry.
  const std::set<std::string> covers = {"r", "+", "1", "2m", "2a", "2b", "3", "4", "5"};
  auto is_date = [](const std::string& d) {  // yyyy.mm.dd
    if (d.size() != 10 || d[4] != '.' || d[7] != '.') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
      if (d[i] < '0' || d[i] > '9') return false;
    }
    return true;
  };

  struct Releve {
    std::string code;
    std::set<std::string> names;
    std::set<std::string> name_layers;
    int lines = 0;
  };
  std::vector<Releve> releves;
  int line_no = 0;
  for (const auto& raw : read_lines("demo_releves.txt")) {
    ++line_no;
    // Blank lines and lines starting with # are skipped; every other line must be an H header or
    // an S species line.
    if (raw.empty() || raw[0] == '#') continue;
    auto f = split(cp437::from_utf8(raw), '|');
    // Adds the line number to every failure that follows in this iteration.
    SCOPED_TRACE("demo_releves.txt line " + std::to_string(line_no));
    if (f[0] == "H") {
      ASSERT_EQ(f.size(), 20u);
      EXPECT_TRUE(valid_releve_code(f[1])) << f[1];
      EXPECT_TRUE(is_date(f[3])) << f[3];
      EXPECT_EQ(f[4], "Demo");
      // Each header's code must differ from every earlier one regardless of case.
      for (const auto& r : releves) EXPECT_NE(releve_code_key(r.code), releve_code_key(f[1]));
      releves.push_back({f[1], {}, {}, 0});
    } else {
      ASSERT_EQ(f[0], "S");
      // Species lines belong to the latest header, so one may not appear before the first header.
      ASSERT_FALSE(releves.empty()) << "species line before the first header";
      ASSERT_EQ(f.size(), 5u);
      auto& r = releves.back();
      EXPECT_TRUE(list_names.count(f[1])) << f[1] << " not in species.txt";
      ASSERT_EQ(f[2].size(), 1u);
      EXPECT_TRUE(f[2][0] >= 'A' && f[2][0] <= 'J') << f[2];
      EXPECT_TRUE(covers.count(f[3])) << f[3];
      EXPECT_TRUE(f[4].size() == 1 && f[4][0] >= '1' && f[4][0] <= '9') << f[4];
      // The name|layer key allows a species at most once per layer; names counts distinct species
      // across layers for the bounds checked at the end.
      EXPECT_TRUE(r.name_layers.insert(f[1] + "|" + f[2]).second) << f[1] << " twice in layer " << f[2];
      r.names.insert(f[1]);
      ++r.lines;
    }
  }
  // The file must hold exactly 24 relevés, each with 15 to 35 distinct species.
  EXPECT_EQ(releves.size(), 24u);
  for (const auto& r : releves) {
    EXPECT_GE(r.names.size(), 15u) << r.code;
    EXPECT_LE(r.names.size(), 35u) << r.code;
  }
}

}  // namespace
}  // namespace orvex::species
