// Tables from descriptions, and copies between tables and text files.
#include "store/table_copy.h"
#include "store/table_create.h"
#include "store_fixture.h"

namespace orvex::store::testing {
namespace {

// One "NAME,T,width,decimals;" part per field, so a whole layout compares as a single string.
std::string layout_text(const RecordLayout& l) {
  std::string s;
  for (const Field& f : l.fields)
    s += f.name + "," + f.type + "," + std::to_string(f.width) + "," + std::to_string(f.decimals) + ";";
  return s;
}

// Valid texts may use commas or blanks between parts, ";" between fields, widths like "70.0",
// lowercase names (stored uppercase) and no decimals (stored as 0); invalid texts throw DbError
// and leave no .DBF behind.
TEST_F(StoreTest, DefinitionTextsAndStructureTables) {
  struct Case {
    const char* text;
    const char* layout;  // nullptr: invalid
  } const cases[] = {
      {"AAZEILE,C,70.0;ALFDNR,N,4.0", "AAZEILE,C,70,0;ALFDNR,N,4,0;"},
      {"TWI_ZEILE,C,120,0", "TWI_ZEILE,C,120,0;"},
      {"TWI_ZEILE,C,120.0", "TWI_ZEILE,C,120,0;"},
      {"  wert n 7 2 ; datum,d,8,0", "WERT,N,7,2;DATUM,D,8,0;"},
      {"NAME,C,10", "NAME,C,10,0;"},
      {"LANG,C,300,0", "LANG,C,300,0;"},
      {"NAME,C", nullptr},
      {"NAME,C,X,0", nullptr},
      {"1NAME,C,5,0", nullptr},
      {"NAME,Q,5,0", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    // n is incremented between the two names, so target numbers run one ahead: the sixth case
    // writes o5t5.TMP and neu6, the LANG,C,300 table used below.
    std::string tmp = path("o5t" + std::to_string(n++) + ".TMP");
    spit(tmp, "");
    std::string target = path("neu" + std::to_string(n));
    if (!c.layout) {
      EXPECT_THROW(o5dcreate(areas_, target, c.text, tmp), DbError) << c.text;
      EXPECT_FALSE(std::filesystem::exists(target + ".DBF"));
      continue;
    }
    o5dcreate(areas_, target, c.text, tmp);
    Area& a = areas_.current();
    ASSERT_TRUE(a.used());
    EXPECT_EQ(a.path(), target + ".DBF");
    EXPECT_EQ(layout_text(a.layout()), c.layout) << c.text;
    EXPECT_FALSE(std::filesystem::exists(tmp));
  }
  // The structure of a table written out and read back gives the same table.
  ASSERT_TRUE(areas_.use(path("neu6")));
  copy_structure_extended(areas_, path("struktur.dbf"));
  create_from_structure(areas_, path("kopie.dbf"), path("struktur.dbf"));
  EXPECT_EQ(layout_text(areas_.current().layout()), "LANG,C,300,0;");
  areas_.close_all();
  std::string s = testsupport::read_file(path("struktur.dbf"));
  // A width of 300 fits no single byte, so the structure table holds 44 in the width column and 1
  // in the decimals column.
  EXPECT_NE(s.find(" LANG      C 44  1"), std::string::npos);  // 44 + 256 * 1
}

// Four records with STET 0.5 to 3.5, record 3 "weg" deleted, then an index on upper(ARTNAME)
// created last.
class Copies : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    areas_.create(path("quelle.dbf"),
                  {{"ARTNAME", 'C', 50, 0}, {"STET", 'N', 5, 1}, {"DATUM", 'D', 8, 0}});
    Area& a = areas_.current();
    const char* names[] = {"Abies alba", "Zea mays", "weg", "Carex \"x\""};
    for (int i = 0; i < 4; ++i) {
      a.append_blank();
      a.replace("ARTNAME", names[i]);
      a.replace("STET", i + 0.5);
      a.replace("DATUM", "19970514");
    }
    a.go_to(3);
    a.delete_record();
    a.create_index("upper(ARTNAME)", path("quelle.ix"));
  }
};

TEST_F(Copies, ToDelimitedAndFixedTextInControllingOrder) {
  Area& a = areas_.current();
  a.go_to(2);
  // Index order gives Abies, Carex, Zea; deleted record 3 is left out, text is quoted with inner
  // quotes left untouched, numbers are trimmed, lines end in CR LF and the file ends with 0x1A.
  copy_to_delimited(a, path("out.txt"));
  EXPECT_EQ(a.recno(), 2u);  // the pointer stays
  EXPECT_EQ(testsupport::read_file(path("out.txt")),
            "\"Abies alba\",0.5,19970514\r\n"
            "\"Carex \"x\"\",3.5,19970514\r\n"
            "\"Zea mays\",1.5,19970514\r\n\x1a");
  // Order 0 is record-number order; fixed text writes every field at full width: 50 name bytes, 5
  // right-aligned number bytes, 8 date bytes.
  a.set_order(0);
  copy_to_fixed_text(a, path("out.sdf"));
  EXPECT_EQ(testsupport::read_file(path("out.sdf")),
            "Abies alba" + std::string(40, ' ') + "  0.519970514\r\n" +
            "Zea mays" + std::string(42, ' ') + "  1.519970514\r\n" +
            "Carex \"x\"" + std::string(41, ' ') + "  3.519970514\r\n\x1a");
  // A longer file there before is cut off after the end byte.
  for (uint32_t r = 1; r <= 4; ++r) {
    a.go_to(r);
    a.delete_record();
  }
  // With every record deleted only the 0x1A byte is written, even over the longer earlier file.
  copy_to_delimited(a, path("out.txt"));
  EXPECT_EQ(testsupport::read_file(path("out.txt")), "\x1a");
}

TEST_F(Copies, ToTableAndBackWithCondition) {
  Area& a = areas_.current();
  copy_to_table(a, path("kopie"));
  areas_.select(2);
  ASSERT_TRUE(areas_.use(path("kopie")));
  Area& b = areas_.current();
  EXPECT_EQ(b.record_count(), 3u);  // deleted record left out, name order kept
  EXPECT_EQ(b.get("ARTNAME").substr(0, 5), "Abies");
  b.go_bottom();
  EXPECT_EQ(b.get("ARTNAME").substr(0, 3), "Zea");
  areas_.close_all();
  EXPECT_EQ(testsupport::read_file(path("kopie.DBF")).back(), 26);

  // Into a table with other fields: same names only, numbers re-formatted.
  areas_.create(path("ziel.dbf"), {{"STET", 'N', 3, 0}, {"ARTNAME", 'C', 5, 0}, {"NEU", 'C', 2, 0}});
  Area& z = areas_.current();
  // Fields are matched by name: STET 3.5 and 1.5 pass the condition and round to 4 and 2 in the
  // 3-wide field, ARTNAME is cut to 5 bytes and NEU stays blank; Abies (0.5) is left out.
  append_from_table(z, path("kopie.DBF"), [](const RecordView& r) { return r.get_number("STET") > 1; });
  ASSERT_EQ(z.record_count(), 2u);
  z.go_top();
  EXPECT_EQ(z.record(), "   4Carex  ");
  z.skip();
  EXPECT_EQ(z.record(), "   2Zea m  ");
  // An attached index hears of appended records.
  z.create_index("upper(ARTNAME)", path("ziel.ix"));
  append_from_table(z, path("kopie.DBF"));
  // Abies is appended as record 3; in index order the next entry is CAREX, whose equal keys put
  // record 1 before record 4.
  EXPECT_TRUE(z.seek("ABIES"));
  EXPECT_EQ(z.recno(), 3u);
  z.skip();
  EXPECT_EQ(z.recno(), 1u);
}

TEST_F(StoreTest, AppendFromDelimitedAndFixedText) {
  areas_.create(path("ziel.dbf"), {{"NAME", 'C', 6, 0}, {"ZAHL", 'N', 5, 1}, {"KURZ", 'C', 2, 0}});
  Area& a = areas_.current();
  spit(path("in.txt"),
       "\"Abies alba\",12.25,\"xy\"\r\n"  // cut to the widths
       "  \"a,b\" , 3 ,zz\r\n"            // blanks skipped, comma inside delimiters
       "plain,-1\n"                       // a bare line feed ends a line too
       "\r\n"                             // an empty line: a blank record
       "\"letzte\",7,\"q\"\x1a\"nie\",1,\"x\"\r\n");
  // 12.25 in the N 5,1 field rounds to 12.3, and nothing after the 0x1A byte is read, so "nie"
  // never becomes a record.
  append_from_delimited(a, path("in.txt"));
  std::vector<std::string> got;
  for (a.go_top(); !a.eof(); a.skip()) got.push_back(a.record());
  EXPECT_EQ(got, (std::vector<std::string>{" Abies  12.3xy", " a,b     3.0zz", " plain  -1.0  ",
                                           "              ", " letzte  7.0q "}));
  a.zap();
  spit(path("in.sdf"), "Name01 12.5ab\r\nkurz\r\n\x1aNachher\r\n");
  // Fields are cut by position; the short line "kurz" fills only NAME and the other fields stay
  // blank.
  append_from_fixed_text(a, path("in.sdf"));
  got.clear();
  for (a.go_top(); !a.eof(); a.skip()) got.push_back(a.record());
  EXPECT_EQ(got, (std::vector<std::string>{" Name01 12.5ab", " kurz         "}));
  spit(path("gross.txt"), "x,123456\r\n");
  // 123456 does not fit the five bytes of ZAHL, so the append throws.
  EXPECT_THROW(append_from_delimited(a, path("gross.txt")), FieldNumericOverflow);
}

}  // namespace
}  // namespace orvex::store::testing
