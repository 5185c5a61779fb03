// The tab-separated raw table and the transposed table.
#include "export/tab_separated.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::exports {
namespace {

RawTableHooks hooks() {
  RawTableHooks h;
  h.species_code = [](const std::string& name) { return name.substr(0, 4) + "xxxx"; };
  h.user_layer = [](char letter) { return letter == 'B' ? 'b' : 'k'; };
  return h;
}

// The percent is stet * 100 / releves rounded, so 3/8 = 37.5 gives 38 and 1/8 = 12.5 gives 13. In
// these cases the classes step at 20, 40, 60 and 80, and each limit belongs to the lower class (20
// is I, 80 is IV, 81 is V).
TEST(TabSeparated, ConstancyPercentAndClass) {
  struct Case {
    long stet, releves, percent;
    const char* cls;
  } cases[] = {{3, 8, 38, "II"}, {1, 8, 13, "I"}, {8, 8, 100, "V"}, {2, 5, 40, "II"},
               {1, 5, 20, "I"},  {3, 5, 60, "III"}, {4, 5, 80, "IV"}, {81, 100, 81, "V"}};
  for (const Case& c : cases) {
    EXPECT_EQ(constancy_percent(c.stet, c.releves), c.percent) << c.stet << "/" << c.releves;
    EXPECT_STREQ(constancy_class(c.percent), c.cls) << c.percent;
  }
}

// Relevé 2 and the Carex flacca row are excluded. That leaves two columns, and Abies alba, found
// in one of them, has Stet% 50.
TEST(TabSeparated, WholeTable) {
  const std::vector<ReleveValues> rel = {
      {"AB___001", false, {{"Poa annua", 'F', "2a", "2", ""}, {"Abies alba", 'B', "1", "", ""}}},
      {"AB___002", true, {{"Poa annua", 'F', "5", "", ""}}},
      {"AB___003", false, {{"Poa annua", 'F', "+", "", ""}, {"Carex flacca", 'F', "r", "", ""}}},
  };
  RawTable t = build_raw_table(rel, hooks());
  t.set_current_order(RowOrder::kAlphabetical);
  for (size_t r = 0; r < t.row_count(); ++r)
    if (t.row(r).ARTNAME == "Carex flacca") t.toggle_excluded(r);
  t.renumber();

  TabTableOptions o;
  o.fileset_name = "PROJ.O5O";
  o.title = "Wiesen   ";
  // tm_year counts from 1900 and tm_mon from 0, so the expected stamp is 1998.03.05.
  o.when.tm_year = 98;
  o.when.tm_mon = 2;
  o.when.tm_mday = 5;
  o.when.tm_hour = 14;
  o.when.tm_min = 7;
  o.when.tm_sec = 9;
  o.header = {{" Hoehe ", {" 12.50", "  3.00"}}, {"Expo", {"SW ", ""}}};
  const std::string bytes = tab_separated_table(t, o);
  // The first line holds the file-set name and the trimmed title, and the second the excluded
  // count and time stamp. Header values are trimmed and placed after eight empty fields, under the
  // relevé columns. A missing cell is written as "." and the excluded row is not written.
  const std::string expected =
      "PROJ.O5O Wiesen\r\n"
      "1 Aufnahmen wurden exkludiert, erstellt am 1998.03.05 14:07:09\r\n"
      "\t\t\t\t\t\t\t\tAB___001\tAB___003\r\n"
      "Hoehe\t\t\t\t\t\t\t\t12.50\t3.00\r\n"
      "Expo\t\t\t\t\t\t\t\tSW\t\r\n"
      "\r\n"
      "Artname\tSchicht\tSchicht\tCode\tStetigkeit\tStet%\tStetKl\tReihenf.\tAB___001\tAB___003\r\n"
      "Abies alba\tB\tb\tAbiexxxx\t1\t50\tIII\t0\t1\t.\r\n"
      "Poa annua\tF\tk\tPoa xxxx\t2\t100\tV\t0\t2a2\t+\r\n";
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(t.current_order(), RowOrder::kLayerConstancy);

  // A blank empty-cell character leaves the cell empty.
  o.empty_cell = " ";
  EXPECT_NE(tab_separated_table(t, o).find("\t1\t\r\n"), std::string::npos);
}

TEST(TabSeparated, TransposedInCurrentOrder) {
  const std::vector<ReleveValues> rel = {
      {"AB___001", false, {{"Poa annua", 'F', "2a", "2", ""}, {"Abies alba", 'B', "1", "", ""}}},
      {"AB___002", false, {{"Poa annua", 'F', "+", "", ""}}},
  };
  RawTable t = build_raw_table(rel, hooks());
  t.set_current_order(RowOrder::kAlphabetical);
  // The first line gives the species labels, with the B-layer label ending in "b". Each included
  // relevé gets one line, an empty cell written as " " comes out empty, and the text ends with
  // byte 0x1A after the last CR LF.
  EXPECT_EQ(transposed_table(t, " "),
            "ARTNAME\tAbiexxxb\tPoa xxxx\r\n"
            "AB___001\t1\t2a2\r\n"
            "AB___002\t\t+\r\n\x1a");
  t.set_current_order(RowOrder::kLayerConstancy);
  // toggle_excluded takes a row index, not a place in the order, and the excluded row's column is
  // dropped from the transposed table.
  t.toggle_excluded(0);  // Poa annua
  EXPECT_EQ(transposed_table(t, "-"),
            "ARTNAME\tAbiexxxb\r\n"
            "AB___001\t1\r\n"
            "AB___002\t-\r\n\x1a");
}

}  // namespace
}  // namespace orvex::exports
