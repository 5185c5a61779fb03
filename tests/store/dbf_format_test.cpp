// The file format: exact header bytes, readers and writers of other
// programs, damaged files.
#include <ctime>
#include <random>

#include "platform/cp437.h"
#include "store_fixture.h"
#include "support/environment.h"

namespace orvex::store::testing {
namespace {

// With the clock variable fixed at 2003-11-09, the header's last-update bytes become 103 (2003
// minus 1900), 11 and 9.
TEST_F(StoreTest, HeaderAndRecordBytesAreDbaseThree) {
  testsupport::ScopedEnv clock("ORVEX_CLOCK", "2003-11-09T23:59:59");
  areas_.create(path("t"), {{"NAME", 'C', 3, 0}, {"ZAHL", 'N', 6, 2}, {"DATUM", 'D', 8, 0}});
  Area& a = areas_.current();
  a.append_blank();
  a.replace("NAME", "ab");
  a.replace("ZAHL", -1.5);
  a.replace("DATUM", "19970514");
  a.append_blank();
  a.delete_record();
  areas_.close_all();

  std::string f = testsupport::read_file(path("t.DBF"));  // ".DBF" added to a name without extension
  // 166 bytes: a 32-byte header, three 32-byte field descriptors, the 0x0D terminator, two 18-byte
  // records and the end byte.
  ASSERT_EQ(f.size(), 32u + 3 * 32 + 1 + 2 * 18 + 1);
  EXPECT_EQ(f[0], 0x03);
  EXPECT_EQ(f[1], 103);  // the date of the last update: years since 1900, month, day
  EXPECT_EQ(f[2], 11);
  EXPECT_EQ(f[3], 9);
  // The record count is stored little-endian in bytes 4 to 7, and the deleted second record still
  // counts.
  EXPECT_EQ(f.substr(4, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(f.substr(8, 2), std::string("\x81\0", 2));  // 129 = 32 + 3*32 + 1
  EXPECT_EQ(f.substr(10, 2), std::string("\x12\0", 2));  // 18 = 1 + 3 + 6 + 8
  EXPECT_EQ(f[29], 0x01);                                 // code page 437
  EXPECT_EQ(f.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(f[32 + 11], 'C');
  EXPECT_EQ(f[32 + 16], 3);
  EXPECT_EQ(f[64 + 11], 'N');
  EXPECT_EQ(f[64 + 16], 6);
  EXPECT_EQ(f[64 + 17], 2);
  EXPECT_EQ(f[128], '\r');
  // The first byte of a record is the deletion flag, blank when the record is live. Then come "ab"
  // padded to width 3, -1.5 right-aligned in width 6 with two decimals, and the date as YYYYMMDD.
  EXPECT_EQ(f.substr(129, 18), " ab  -1.5019970514");
  // The deleted record is the blank record with '*' as its flag.
  EXPECT_EQ(f.substr(147, 18), "*                 ");
  // 26 is 0x1A, the end-of-file byte that follows the last record.
  EXPECT_EQ(f.back(), 26);
}

// A width above 255 cannot fit the length byte: 300 = 1 * 256 + 44 is stored as 44 in byte 16 and
// the high part 1 in the decimals byte 17.
TEST_F(StoreTest, WideCharacterFieldKeepsWidthInDecimalsByte) {
  areas_.create(path("wide.dbf"), {{"TEXT", 'C', 300, 0}});
  areas_.current().append_blank();
  // 301 characters are written, but only the field width of 300 is kept, so the read ends at "y".
  areas_.current().replace("TEXT", std::string(299, 'x') + "yz");
  areas_.close_all();
  std::string f = testsupport::read_file(path("wide.dbf"));
  EXPECT_EQ(static_cast<unsigned char>(f[32 + 16]), 300 % 256);
  EXPECT_EQ(f[32 + 17], 1);
  ASSERT_TRUE(areas_.use(path("wide.dbf")));
  EXPECT_EQ(areas_.current().field(0).width, 300);
  EXPECT_EQ(areas_.current().get("TEXT"), std::string(299, 'x') + "y");
}

TEST_F(StoreTest, DbfreadReadsWhatTheEngineWrites) {
  areas_.create(path("ARTEN.DBF"), {{"ARTNAME", 'C', 20, 0}, {"STET", 'N', 5, 0},
                                    {"WERT", 'N', 7, 2}, {"DATUM", 'D', 8, 0}});
  Area& a = areas_.current();
  const std::string names[] = {cp437::lit("Quercus robur"), cp437::lit("Galium odoratum ä"),
                               cp437::lit("Öl Süß")};
  for (int i = 0; i < 3; ++i) {
    a.append_blank();
    a.replace("ARTNAME", names[i]);
    // STET becomes 1, 11 and 21; WERT becomes -2.345, -1.345 and -0.345, which show with two
    // decimals as -2.35 and -0.35.
    a.replace("STET", 10.0 * i + 1);
    a.replace("WERT", -2.345 + i);
    a.replace("DATUM", "20240229");
  }
  // Record 2 is deleted, so dbfread lists it under deleted and not among the records.
  a.go_to(2);
  a.delete_record();
  areas_.close_all();
  std::string out = python(
      "import dbfread\n"
      "t = dbfread.DBF('" + path("ARTEN.DBF") + "', encoding='cp437', load=True)\n"
      "for r in t.records: print(repr(r['ARTNAME']), r['STET'], r['WERT'], r['DATUM'])\n"
      "for r in t.deleted: print('deleted', repr(r['ARTNAME']))\n");
  EXPECT_EQ(out,
            "'Quercus robur' 1 -2.35 2024-02-29\n"
            "'Öl Süß' 21 -0.35 2024-02-29\n"
            "deleted 'Galium odoratum ä'\n");
}

// The python dbf package writes a dBase III table with logical and memo fields and deletes its
// third record. The engine must then read every field type and the deletion mark.
TEST_F(StoreTest, EngineReadsTableWrittenByPythonDbf) {
  std::string out = python(
      "import dbf\n"
      "t = dbf.Table('" + path("fremd.dbf") + "', 'NAME C(12); ANZ N(6,1); TAG D; OK L; "
      "NOTIZ M', dbf_type='db3', codepage='cp437')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('Fagus', 12.5, dbf.Date(2001, 2, 3), True, 'lang'))\n"
      "t.append(('Ästhetik', -3, dbf.Date(1999, 12, 31), False, ''))\n"
      "t.append(('weg', 0, None, None, ''))\n"
      "dbf.delete(t[2])\n"
      "t.close()\n"
      "print('ok')\n");
  ASSERT_EQ(out, "ok\n");
  ASSERT_TRUE(areas_.use(path("fremd.dbf")));
  Area& a = areas_.current();
  EXPECT_EQ(a.record_count(), 3u);
  EXPECT_EQ(a.get("NAME"), "Fagus       ");
  EXPECT_DOUBLE_EQ(a.get_number("ANZ"), 12.5);
  EXPECT_EQ(a.get("TAG"), "20010203");
  EXPECT_EQ(a.get("OK"), "T");
  EXPECT_EQ(a.get("NOTIZ").size(), 10u);  // the memo pointer, read as text
  a.skip();
  EXPECT_EQ(a.get("NAME"), cp437::lit("Ästhetik    "));
  EXPECT_DOUBLE_EQ(a.get_number("ANZ"), -3);
  a.skip();  // the deleted third record is passed over
  EXPECT_TRUE(a.eof());
  // go_to still reaches a deleted record directly, while skip passes over it.
  a.go_to(3);
  EXPECT_TRUE(a.deleted());
}

// Damaged tables fail to open with "open error", DOS code 13, never crash.
TEST_F(StoreTest, DamagedTablesGiveOpenError) {
  make_names("good.dbf", {{"Abies alba", 1, false}, {"Acer", 2, false}});
  areas_.close_all();
  const std::string good = testsupport::read_file(path("good.dbf"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Byte 32 is where the first descriptor begins, so a terminator there leaves a header with no
  // fields.
  std::string zero_fields = good;
  zero_fields[32] = '\r';
  std::string huge_count = good;
  // Byte 7 is the high byte of the record count, making it at least 0x10000000 records, far more
  // than the file holds.
  huge_count[7] = 0x10;
  std::string short_reclen = good;
  // The record length sits at bytes 10 and 11. A value of 5 is less than the flag byte plus the
  // field widths.
  short_reclen[10] = 5;
  std::string header_beyond = good;
  // Byte 9 is the high byte of the header length, pushing the start of the records to at least
  // 0x4000, past the end of the file.
  header_beyond[9] = 0x40;
  // Header lengths too small for the two field descriptors (97 bytes):
  // the records would be read and written at the wrong place.
  auto with_header_length = [&good](int length) {
    std::string t = good;
    t[8] = static_cast<char>(length & 0xFF);
    t[9] = static_cast<char>(length >> 8);
    return t;
  };
  std::string long_reclen = good;
  // One byte more than the flag and fields add up to is refused just like one byte less.
  long_reclen[10] = static_cast<char>(good[10] + 1);
  const Case cases[] = {
      {"empty", ""},
      {"header only partly there", good.substr(0, 20)},
      {"descriptors cut", good.substr(0, 60)},
      {"records cut", good.substr(0, good.size() - 10)},
      {"no fields", zero_fields},
      {"count beyond file", huge_count},
      {"record shorter than its fields", short_reclen},
      {"header length beyond file", header_beyond},
      {"header length a descriptor short", with_header_length(97 - 32)},
      {"header length cutting a descriptor", with_header_length(97 - 10)},
      {"header length without its terminator", with_header_length(96)},
      {"record longer than its fields", long_reclen},
  };
  for (const Case& c : cases) {
    spit(path("bad.dbf"), c.bytes);
    try {
      areas_.use(path("bad.dbf"));
      ADD_FAILURE() << c.what << ": opened";
    } catch (const OpenError& e) {
      EXPECT_EQ(e.dos_code(), 13) << c.what;
      EXPECT_EQ(e.description(), "open error");
    }
    // A refused file leaves the selected area without a table rather than half opened.
    EXPECT_FALSE(areas_.current().used()) << c.what;
  }
  // Without the end byte the table is still whole.
  spit(path("bad.dbf"), good.substr(0, good.size() - 1));
  // The table opens without its 0x1A end byte, with both records.
  ASSERT_TRUE(areas_.use(path("bad.dbf")));
  EXPECT_EQ(areas_.current().record_count(), 2u);
  areas_.close_all();
  // A header exactly full, written without its terminator, is whole too.
  std::string unterminated = with_header_length(96);
  // Removing the terminator makes the records start right at byte 96, matching the stated header
  // length.
  unterminated.erase(96, 1);
  spit(path("bad.dbf"), unterminated);
  ASSERT_TRUE(areas_.use(path("bad.dbf")));
  areas_.current().go_to(2);
  EXPECT_EQ(areas_.current().get("ARTNAME"), "Acer                ");
}

TEST_F(StoreTest, MissingTableAndDbuseResults) {
  try {
    areas_.use(path("fehlt.dbf"));
    FAIL();
  } catch (const OpenError& e) {
    // DOS code 2 means the file is missing; code 3 on the next call means the directory in the
    // path is missing.
    EXPECT_EQ(e.dos_code(), 2);
  }
  try {
    areas_.use(path("kein/verzeichnis.dbf"));
    FAIL();
  } catch (const OpenError& e) {
    EXPECT_EQ(e.dos_code(), 3);
  }
  // dbuse reports the same failures as return values instead of throwing.
  EXPECT_EQ(areas_.dbuse(path("fehlt.dbf")), -1);
  make_names("da.dbf", {{"x", 1, false}});
  // A missing file leaves the table of the selected area open.
  EXPECT_EQ(areas_.dbuse(path("fehlt.dbf")), -1);
  EXPECT_EQ(areas_.dbuse(path("kein/verzeichnis.dbf")), -1);
  ASSERT_TRUE(areas_.current().used());
  EXPECT_EQ(areas_.current().path(), path("da.dbf"));
  EXPECT_EQ(areas_.dbuse(path("da.dbf")), 1);  // reopened in the same area
  areas_.select(2);
  EXPECT_EQ(areas_.dbuse(path("da.dbf")), -2);  // held exclusively by area 1
  EXPECT_TRUE(areas_.network_error());
  // The failed exclusive open sets the network error flag and leaves area 2 empty.
  EXPECT_FALSE(areas_.current().used());
}

}  // namespace
}  // namespace orvex::store::testing

namespace orvex::store::testing {
namespace {

// The block cache against a plain model: random appends, rewrites and reads
// across many blocks (record length 77 straddles block edges), then the
// file read back cold.
TEST_F(StoreTest, CachedRecordsMatchAModelThroughChanges) {
  // Each record is the flag byte plus TEXT's 76 bytes, so 77 bytes. This length does not divide
  // evenly into blocks, so records straddle block edges.
  auto t = DbfTable::create(path("modell.dbf"), {{"TEXT", 'C', 76, 0}});
  std::vector<std::string> model;
  // A fixed seed makes the sequence of operations repeat on every run.
  std::mt19937 rng(3);
  auto make = [&](std::size_t i) {
    // A leading blank keeps the flag byte "not deleted"; the index and a random number make each
    // version of a record distinct.
    std::string r = " " + std::to_string(i) + ":" + std::to_string(rng());
    r.resize(77, '.');
    return r;
  };
  for (int op = 0; op < 6000; ++op) {
    unsigned kind = rng() % 10;
    // About 30% of steps append (always when the table is empty), 20% rewrite a random record and
    // 50% read one back against the model.
    if (model.empty() || kind < 3) {
      model.push_back(make(model.size()));
      // append_record returns the new record number, which must equal the model's size.
      ASSERT_EQ(t->append_record(model.back().data()), model.size());
    } else if (kind < 5) {
      std::size_t i = rng() % model.size();
      model[i] = make(i);
      t->write_record(static_cast<uint32_t>(i + 1), model[i].data());
    } else {
      std::size_t i = rng() % model.size();
      ASSERT_EQ(std::string(t->record(static_cast<uint32_t>(i + 1)), 77), model[i]) << i;
    }
  }
  uint32_t seen = 0;
  // The callback always returns true, so the scan runs to the last record; the count afterwards
  // checks that none was skipped.
  t->scan(1, [&](uint32_t r, const char* rec) {
    EXPECT_EQ(std::string(rec, 77), model[r - 1]);
    return ++seen > 0;
  });
  EXPECT_EQ(seen, model.size());
  // Releasing the table before reopening it means the reads below come from the file and not from
  // the old cache.
  t.reset();
  auto again = DbfTable::open(path("modell.dbf"), DbfTable::Access::kExclusive);
  ASSERT_EQ(again->record_count(), model.size());
  // Reading from the last record down to the first visits the blocks in the reverse of the order
  // they were written.
  for (uint32_t r = static_cast<uint32_t>(model.size()); r >= 1; --r)
    ASSERT_EQ(std::string(again->record(r), 77), model[r - 1]);
}

}  // namespace
}  // namespace orvex::store::testing
