/*
 * Tests KeyExpr, which compiles a key expression text against a RecordLayout and evaluates it over
 * a raw record into a fixed-length key string. test_layout builds a layout of seven fields, record
 * fills a record by field name, and descend builds the expected bytes of a descending key. The
 * tests check keys, key lengths and kept source text, then the error reports for bad texts, then
 * which fields a compiled key reads.
 */
#include "store/key_expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace orvex::store {
namespace {

// Fields are laid end to end from offset 1, so offset 0 belongs to no field; the final
// record_length is 1+8+4+12+1+5+7+8 = 46.
RecordLayout test_layout() {
  RecordLayout l;
  int off = 1;
  // off is captured by reference, so each field starts where the previous one ended: AUFNCODE at
  // 1, ALFDNR at 9, ARTNAME at 13.
  auto add = [&](const char* name, char type, int width, int dec = 0) {
    l.fields.push_back({name, type, off, width, dec});
    off += width;
  };
  add("AUFNCODE", 'C', 8);
  add("ALFDNR", 'N', 4);
  add("ARTNAME", 'C', 12);
  add("STR", 'C', 1);
  add("STET", 'N', 5);
  add("WERT", 'N', 7, 2);
  add("DATUM", 'D', 8);
  l.record_length = off;
  return l;
}

// A raw record: fields given by name as stored text (padded here the way the
// table stores them: text left-aligned, numbers right-aligned).
std::string record(const RecordLayout& l, const std::map<std::string, std::string>& values) {
  // Fields not named stay blank; the "########   0" case relies on this, since a blank ALFDNR
  // evaluates as 0.
  std::string r(l.record_length, ' ');
  for (auto& [name, v] : values) {
    const Field& f = l.fields[l.find(name)];
    // Longer values are cut to the field width first, so the left padding of numbers never goes
    // negative: "12" in the 4-wide ALFDNR becomes "  12".
    std::string s = v.substr(0, f.width);
    if (f.type == 'N') s = std::string(f.width - s.size(), ' ') + s;
    r.replace(f.offset, s.size(), s);
  }
  return r;
}

// Maps each byte b to 255 - b, which reverses unsigned byte order; a blank (32) becomes 223.
std::string descend(std::string s) {
  for (char& c : s) c = static_cast<char>(255 - static_cast<uint8_t>(c));
  return s;
}

TEST(KeyExpr, EvaluatesTheKeysThePartsBuild) {
  const RecordLayout l = test_layout();
  const std::string name = cp437::lit("äöüß abies");
  struct Case {
    std::string text;
    std::map<std::string, std::string> rec;
    std::string key;
  } cases[] = {
      {"upper(AUFNCODE)+str(ALFDNR,4)", {{"AUFNCODE", "abcde001"}, {"ALFDNR", "12"}}, "ABCDE001  12"},
      {"upper(AUFNCODE)+str(ALFDNR,4)", {{"AUFNCODE", "########"}}, "########   0"},
      {"upper(ARTNAME)", {{"ARTNAME", name}}, cp437::lit("ÄÖÜß ABIES  ")},
      {"upper(ARTNAME)+STR", {{"ARTNAME", "abies"}, {"STR", "b"}}, "ABIES       b"},
      {"upper(ARTNAME+STR)", {{"ARTNAME", "abies"}, {"STR", "b"}}, "ABIES       B"},
      {"STR+descend(str(STET,5))+upper(ARTNAME)",
       {{"STR", "C"}, {"STET", "17"}, {"ARTNAME", "acer"}},
       "C" + descend("   17") + "ACER        "},
      // Case, blanks and quotes as written by hand.
      {" Upper( aufncode ) + 'x' + \"Y\" ", {{"AUFNCODE", "ab"}}, "AB      xY"},
      {"str(ALFDNR)", {{"ALFDNR", "7"}}, "         7"},
      {"str(ALFDNR,4)", {{"ALFDNR", "-7"}}, "  -7"},
      {"str(STET,2)", {{"STET", "123"}}, "**"},
      {"str(WERT,6,1)", {{"WERT", "2.25"}}, "   2.3"},
      {"str(WERT,6,1)", {{"WERT", "-2.25"}}, "  -2.3"},
      {"str(WERT,5)", {{"WERT", "99.50"}}, "  100"},
      {"str(WERT,7,3)", {{"WERT", "1.5"}}, "  1.500"},
      {"str(WERT,4,2)", {{"WERT", "12.5"}}, "****"},
      {"str(ALFDNR+WERT,7,2)", {{"ALFDNR", "3"}, {"WERT", "0.25"}}, "   3.25"},
      {"str(ALFDNR-1,4)", {{"ALFDNR", "3"}}, "   2"},
      {"DATUM", {{"DATUM", "19970514"}}, "19970514"},
      // Text minus text moves the first text's trailing blanks to the end.
      {"AUFNCODE-STR", {{"AUFNCODE", "AB"}, {"STR", "x"}}, "ABx      "},
  };
  // The expected key's size doubles as the expected length(), e.g. 8 + 4 = 12 for the first case,
  // and text() must return the text exactly as written, blanks and case included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyExpr k(c.text, l);
    std::string rec = record(l, c.rec);
    EXPECT_EQ(k.evaluate(rec.data()), c.key);
    EXPECT_EQ(k.length(), static_cast<int>(c.key.size()));
    EXPECT_EQ(k.text(), c.text);
  }
}

// A bare N field compiles to an 8-byte numeric key whose byte order follows numeric order; descend
// on it must reverse that order.
TEST(KeyExpr, NumericKeysAndDescendSortInTheirOrder) {
  const RecordLayout l = test_layout();
  const std::vector<std::string> values = {"-12", "-1.5", "0", "", "0.01", "3", "12", "999.99"};
  KeyExpr up("WERT", l), down("descend(WERT)", l), text_down("descend(str(STET,5))", l);
  ASSERT_TRUE(up.numeric());
  EXPECT_EQ(up.length(), 8);
  std::vector<std::string> ups, downs, text_downs;
  for (auto& v : values) {
    ups.push_back(up.evaluate(record(l, {{"WERT", v}}).data()));
    downs.push_back(down.evaluate(record(l, {{"WERT", v}}).data()));
  }
  for (const char* v : {"0", "5", "17", "120", "4000"})
    text_downs.push_back(text_down.evaluate(record(l, {{"STET", v}}).data()));
  // Blank and 0 are the same number; otherwise strictly ascending.
  EXPECT_EQ(ups[2], ups[3]);
  // Index 3 is the blank value, which equals "0" at index 2, so that neighbour pair is skipped
  // while every other pair must be strictly ordered.
  for (std::size_t i = 1; i < ups.size(); ++i) {
    if (i == 3) continue;
    EXPECT_LT(ups[i - 1], ups[i]) << values[i];
    EXPECT_GT(downs[i - 1], downs[i]) << values[i];
  }
  // STET values rise from 0 to 4000, so the descending keys must be sorted when read from the
  // back.
  EXPECT_TRUE(std::is_sorted(text_downs.rbegin(), text_downs.rend()));
  // number_key builds the key from a double; ups[5] came from "3" and ups[1] from "-1.5", so both
  // must match byte for byte.
  EXPECT_EQ(up.number_key(3), ups[5]);
  EXPECT_EQ(up.number_key(-1.5), ups[1]);
}

// The model replaces each operand with _1, _2 and so on; syntax errors (open parenthesis, unclosed
// quote, empty text, two operands with no operator) are all kMisc, with the model "INDEX ON" and
// the whole text as the only operand.
TEST(KeyExpr, ReportsErrorsWithKindDescriptionAndModel) {
  const RecordLayout l = test_layout();
  using K = KeyExprError::Kind;
  struct Case {
    std::string text;
    K kind;
    std::string description, model;
    std::vector<std::string> operands;
  } cases[] = {
      {"upper(ALFDNR)", K::kExpr, "type mismatch", "UPPER(_1)", {"ALFDNR"}},
      {"AUFNCODE+ALFDNR", K::kExpr, "type mismatch", "_1 + _2", {"AUFNCODE", "ALFDNR"}},
      {"str(ARTNAME,4)", K::kExpr, "type mismatch", "STR(_1,_2)", {"ARTNAME", "4"}},
      {"upper(NOFIELD)", K::kUndef, "undefined identifier", "_1", {"NOFIELD"}},
      {"lower(ARTNAME)", K::kUndef, "missing EXTERNAL", "_1", {"LOWER"}},
      {"upper(AUFNCODE", K::kMisc, "expression error", "INDEX ON", {"upper(AUFNCODE"}},
      {"str(ALFDNR,ALFDNR)", K::kMisc, "expression error", "INDEX ON", {"str(ALFDNR,ALFDNR)"}},
      {"str(ALFDNR,3,3)", K::kMisc, "expression error", "INDEX ON", {"str(ALFDNR,3,3)"}},
      {"'abc", K::kMisc, "expression error", "INDEX ON", {"'abc"}},
      {"", K::kMisc, "expression error", "INDEX ON", {""}},
      {"AUFNCODE ARTNAME", K::kMisc, "expression error", "INDEX ON", {"AUFNCODE ARTNAME"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      KeyExpr k(c.text, l);
      // Reached only when the constructor did not throw.
      ADD_FAILURE() << "compiled";
    } catch (const KeyExprError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.description(), c.description);
      EXPECT_EQ(e.model(), c.model);
      EXPECT_EQ(e.operands(), c.operands);
      EXPECT_EQ(e.key_text(), c.text);
    }
  }
  // Twenty-two 12-byte ARTNAME terms would make a 264-byte key, which must be refused as a
  // KeyExprError.
  EXPECT_THROW(KeyExpr("''", l), ZeroLengthKey);
  EXPECT_THROW(KeyExpr("ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+"
                       "ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+"
                       "ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME+ARTNAME",
                       l),
               KeyExprError);
}

TEST(KeyExpr, KnowsWhichFieldsItReads) {
  const RecordLayout l = test_layout();
  KeyExpr k("upper(AUFNCODE)+str(ALFDNR,4)", l);
  // uses_field takes a field's index as returned by find.
  EXPECT_TRUE(k.uses_field(l.find("AUFNCODE")));
  EXPECT_TRUE(k.uses_field(l.find("ALFDNR")));
  EXPECT_FALSE(k.uses_field(l.find("ARTNAME")));
}

}  // namespace
}  // namespace orvex::store
