// The raw table built from plain values: cells, constancy per layer,
// excluded relevés, the two orders, renumbering and the constancy limits.
#include "export/raw_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::exports {
namespace {

RawTableHooks hooks() {
  RawTableHooks h;
  h.species_code = [](const std::string& name) { return name.substr(0, 4) + "CODE"; };
  h.user_layer = [](char letter) { return letter == 'F' ? 'K' : letter == 'B' ? 'b' : ' '; };
  return h;
}

// Finds the row of a name and layer.
long row_of(const RawTable& t, const std::string& name, char str) {
  for (size_t r = 0; r < t.row_count(); ++r)
    if (t.row(r).ARTNAME == name && t.row(r).STR == str) return static_cast<long>(r);
  return -1;
}

std::vector<std::string> names_in(const RawTable& t, RowOrder o) {
  std::vector<std::string> out;
  for (uint32_t r : t.order(o)) out.push_back(t.row(r).ARTNAME + "/" + t.row(r).STR);
  return out;
}

TEST(RawTableCell, JoinsTrimmedPartsAndCutsToFour) {
  struct Case {
    const char* deck;
    const char* soz;
    const char* vit;
    const char* cell;
  } cases[] = {
      {"2a  ", "2 ", " ", "2a2"}, {"+   ", "  ", " ", "+"},   {"2a  ", "22", "3", "2a22"},
      {"r   ", "1 ", "2", "r12"}, {"    ", "  ", " ", ""},    {"100 ", "  ", " ", "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_cell(c.deck, c.soz, c.vit), c.cell) << c.deck << c.soz << c.vit;
}

TEST(RawTableBuild, RowsPerLayerConstancyAndColumns) {
  const std::vector<ReleveValues> releves = {
      {"AB___001", false, {{"Poa annua", 'F', "2a", "2", ""}, {"Abies alba", 'B', "1", "", ""},
                           {"Abies alba", 'F', "+", "", ""}}},
      {"AB___002", true, {{"Poa annua", 'F', "5", "", ""}, {"Carex only", 'F', "1", "", ""}}},
      {"AB___003", false, {{"poa annua", 'F', "1", "", ""}, {"Abies alba", 'B', "3", "", ""},
                           {"Abies alba", 'B', "r", "", ""}}},
  };
  const RawTable t = build_raw_table(releves, hooks());
  const ExportCounters& c = t.counters();
  EXPECT_EQ(c.ANZAUFG, 3);
  EXPECT_EQ(c.ANZAUF, 2);
  EXPECT_EQ(c.ANZAUFE, 1);
  EXPECT_EQ(c.ANZART, 3);  // Poa F, Abies B, Abies F; Carex only in the excluded relevé

  ASSERT_EQ(t.column_count(), 2u);
  EXPECT_EQ(t.column_code(1), "AB___003");
  EXPECT_EQ(t.column_of("ab___003"), 1);
  EXPECT_EQ(t.column_of("AB___002"), -1);
  EXPECT_EQ(t.field_count(), 10);
  EXPECT_EQ(t.field_name(10), "AB___003");
  EXPECT_EQ(t.field_of("AB___001"), 9);

  const long poa = row_of(t, "Poa annua", 'F');
  const long abies_b = row_of(t, "Abies alba", 'B');
  const long abies_f = row_of(t, "Abies alba", 'F');
  ASSERT_GE(poa, 0);
  ASSERT_GE(abies_b, 0);
  ASSERT_GE(abies_f, 0);
  EXPECT_EQ(row_of(t, "Carex only", 'F'), -1);
  // The spelling of the first line names the row; case does not split it.
  EXPECT_EQ(t.row(static_cast<size_t>(poa)).STET, 2);
  // Two lines of one species and layer in one relevé both count; the later
  // value stays in the cell; both stay as entries.
  EXPECT_EQ(t.row(static_cast<size_t>(abies_b)).STET, 3);
  EXPECT_EQ(t.cell(static_cast<size_t>(abies_b), 1), "r   ");
  EXPECT_EQ(t.entries(1).size(), 3u);
  EXPECT_EQ(t.cell(static_cast<size_t>(poa), 0), "2a2 ");
  EXPECT_EQ(t.cell(static_cast<size_t>(abies_f), 1), "    ");
  EXPECT_EQ(t.row(static_cast<size_t>(abies_b)).STR1, 'b');
  EXPECT_EQ(t.row(static_cast<size_t>(abies_b)).SPCODE1, "AbieCODE");
  EXPECT_EQ(t.species_label(static_cast<size_t>(abies_b)), "AbieCODb");
  EXPECT_EQ(t.species_label(static_cast<size_t>(abies_f)), "AbieCODE");

  // Field texts as the table stores them.
  EXPECT_EQ(t.field_text(static_cast<size_t>(abies_b), 1), "    3");
  EXPECT_EQ(t.field_text(static_cast<size_t>(poa), 9), "2a2 ");
  EXPECT_EQ(t.field_text(static_cast<size_t>(poa), 5).size(), 50u);

  // Orders: alphabetical by name then layer letter; by layer, constancy
  // descending, name.  A new table is in order 2.
  EXPECT_EQ(names_in(t, RowOrder::kAlphabetical),
            (std::vector<std::string>{"Abies alba/B", "Abies alba/F", "Poa annua/F"}));
  EXPECT_EQ(names_in(t, RowOrder::kLayerConstancy),
            (std::vector<std::string>{"Abies alba/B", "Poa annua/F", "Abies alba/F"}));
  EXPECT_EQ(t.current_order(), RowOrder::kLayerConstancy);
  // Species numbers in alphabetical order.
  EXPECT_EQ(t.row(static_cast<size_t>(abies_b)).TEMPORD, 1);
  EXPECT_EQ(t.row(static_cast<size_t>(abies_f)).TEMPORD, 2);
  EXPECT_EQ(t.row(static_cast<size_t>(poa)).TEMPORD, 3);
}

TEST(RawTableBuild, NoIncludedRelevesGivesNoColumnsAndNoRows) {
  const RawTable t = build_raw_table({{"AB___001", true, {{"Poa annua", 'F', "1", "", ""}}}}, hooks());
  EXPECT_EQ(t.column_count(), 0u);
  EXPECT_EQ(t.row_count(), 0u);
  EXPECT_EQ(t.counters().ANZAUFE, 1);
  EXPECT_EQ(t.counters().ANZART, 0);
}

TEST(RawTableOrder, ShorterNameSortsBeforeLongerAsPaddedFields) {
  const RawTable t = build_raw_table(
      {{"A0000001", false, {{"Poa annua", 'F', "1", "", ""}, {"Poa", 'F', "1", "", ""},
                            {"POA-X", 'F', "1", "", ""}, {"poa", 'B', "1", "", ""}}}},
      hooks());
  EXPECT_EQ(names_in(t, RowOrder::kAlphabetical),
            (std::vector<std::string>{"poa/B", "Poa/F", "Poa annua/F", "POA-X/F"}));
}

// Constancy 1..6 in six rows; the limits of the U key.
TEST(RawTableExclusion, ConstancyLimitsAndRenumbering) {
  std::vector<ReleveValues> releves;
  for (int i = 0; i < 6; ++i) {
    ReleveValues r{"R000000" + std::to_string(i + 1), false, {}};
    for (int s = i; s < 6; ++s) r.lines.push_back({"Sp" + std::string(1, static_cast<char>('a' + s)), 'F', "1", "", ""});
    releves.push_back(r);
  }
  // Spa occurs once, Spb twice, ... Spf six times.
  struct Case {
    long at_least, at_most;
    const char* marked;  // rows a..f marked
  } cases[] = {
      {99999, 0, "      "}, {5, 0, "    xx"}, {99999, 2, "xx    "}, {99999, 1, "x     "}, {4, 1, "x  xxx"},
  };
  for (const Case& c : cases) {
    RawTable t = build_raw_table(releves, hooks());
    t.exclude_by_constancy(c.at_least, c.at_most);
    std::string marks;
    for (char s = 'a'; s <= 'f'; ++s) marks += t.row(static_cast<size_t>(row_of(t, std::string("Sp") + s, 'F'))).SELEKTIERT;
    EXPECT_EQ(marks, c.marked) << c.at_least << " " << c.at_most;
  }

  RawTable t = build_raw_table(releves, hooks());
  t.toggle_excluded(static_cast<size_t>(row_of(t, "Spb", 'F')));
  t.toggle_excluded(static_cast<size_t>(row_of(t, "Spe", 'F')));
  // A row already marked stays marked by the limits.
  t.exclude_by_constancy(99999, 2);
  EXPECT_EQ(t.row(static_cast<size_t>(row_of(t, "Spb", 'F'))).SELEKTIERT, 'x');
  t.renumber();
  EXPECT_EQ(t.counters().ANZART, 3);
  std::string numbers;
  for (char s = 'a'; s <= 'f'; ++s)
    numbers += std::to_string(t.row(static_cast<size_t>(row_of(t, std::string("Sp") + s, 'F'))).TEMPORD);
  EXPECT_EQ(numbers, "001203");
  t.toggle_excluded(static_cast<size_t>(row_of(t, "Spe", 'F')));
  t.renumber();
  EXPECT_EQ(t.row(static_cast<size_t>(row_of(t, "Spf", 'F'))).TEMPORD, 4);
  EXPECT_EQ(t.exported_rows().size(), 4u);
}

}  // namespace
}  // namespace orvex::exports
