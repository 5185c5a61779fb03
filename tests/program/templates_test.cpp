// The program files and the demo workspace as orvex_gen writes them: valid
// dBase III for an outside reader, the defaults a new file set starts from,
// the header template in step with the relevé-table template, the shipped
// species list, and a demo file set that keeps the file set's invariants.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "templates/templates.h"
#include "platform/cp437.h"
#include "fileset/codes.h"
#include "species/species_code.h"
#include "store/work_areas.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "support/text.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramFixture;
using testsupport::trim;

// Opens a table for reading in its own work areas.
struct Reader {
  explicit Reader(const std::string& host_path) {
    areas.select(1);
    EXPECT_TRUE(areas.use(host_path)) << host_path;
    a().go_top();
  }
  store::Area& a() { return areas.current(); }
  std::string s(const char* f) { return a().get(f); }
  std::string t(const char* f) { return trim(a().get(f)); }
  double n(const char* f) { return a().get_number(f); }
  store::WorkAreas areas;
};

class TemplatesTest : public ProgramFixture {
 protected:
  std::string demo_dir() const { return root() + "/demo"; }
};

// Every file the tool writes, read by an independent dBase reader: the
// headers, field descriptors and records must be what a dBase III reader
// expects, in code page 437.
TEST_F(TemplatesTest, OutsideReaderAcceptsEveryTable) {
  write_demo_workspace(demo_dir());
  const std::string script = R"PY(
import dbfread, sys
expect = {
  'ORVEX5.INI': (['OVXPFADSYS','OVXPFADWRK','OVXPFADDAT','OVXPFADART'], 1),
  'o5O.O5Y': (['DATEITITEL','EXTARTLIST','STRSKALA','STRDISKRLI','DECKDISKRL','DECKSOZ','DECKVIT','ZUSATZ1'], 1),
  'o5K.O5Y': (['FIELD_NAME','FIELD_TYPE','FIELD_LEN','FIELD_DEC','K_BEZEICHN','KEDEINGABE','K_EXPCODE','KEDITPICT','SELEKTIERT'], None),
  'o5H.O5Y': (['SELEKTIERT','ORIG_AUFNR','LANGTITEL','DATENZAHL','ARTENZAHL','TEMPORD','SORTORD'], 0),
  'o5D.O5Y': (['AUFNCODE','ALFDNR','ARTNAME','SPCODE1','STR','DECK','DECK_SOZ','DECK_VIT'], 0),
  'o5A.O5Y': (['ARTNAME','SPCODE1','STET'], 0),
  'ORVEX5.O5X': (['ARTNAME','SPCODE1'], None),
  'log/orvex5.log': (['USERID','DATUM','STATID','LIZ'], 0),
}
bad = []
prog, demo = sys.argv[1], sys.argv[2]
def read(path):
  t = dbfread.DBF(path, encoding='cp437', char_decode_errors='strict', load=True)
  if t.header.dbversion != 3: bad.append(path + ': version %r' % t.header.dbversion)
  return t
for name, (fields, count) in expect.items():
  t = read(prog + '/' + name)
  names = t.field_names
  if names[:len(fields)] != fields: bad.append('%s: fields %r' % (name, names))
  if count is not None and len(t.records) != count: bad.append('%s: %d records' % (name, len(t.records)))
opt = read(prog + '/o5O.O5Y').records[0]
if (opt['EXTARTLIST'], opt['STRSKALA'], opt['STRDISKRLI'], opt['DECKDISKRL'], opt['DECKSOZ'], opt['DECKVIT']) != \
   ('ORVEX5.O5X', 'ADFG', 'BSKM', ' r + 1 2m 2a 2b 3 4 5', 1, 0):
  bad.append('options record %r' % dict(opt))
species = read(prog + '/ORVEX5.O5X').records
if not species[0]['ARTNAME'].startswith(' '): bad.append('title record %r' % species[0]['ARTNAME'])
if len(species) < 501: bad.append('%d species' % (len(species) - 1))
for ext, count in (('O5O', 1), ('O5K', None), ('O5H', 24), ('O5D', None), ('O5A', None)):
  t = read(demo + '/DEMO.' + ext)
  if count is not None and len(t.records) != count: bad.append('DEMO.%s: %d records' % (ext, len(t.records)))
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)PY";
  const testsupport::CommandResult r = testsupport::run_python(script, {program_dir(), demo_dir()});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "\n");
}

// The header template describes exactly the header columns of the relevé
// template: every value item names a character column of its width, and the
// edit buffer holds the widest item.
TEST_F(TemplatesTest, HeaderItemsMatchReleveColumns) {
  Reader h(program_dir() + "/o5H.O5Y");
  const store::RecordLayout& layout = h.a().layout();
  Reader k(program_dir() + "/o5K.O5Y");
  const int buffer = k.a().field(k.a().field_index("KEDEINGABE")).width;
  const int label_width = k.a().field(k.a().field_index("K_BEZEICHN")).width;
  std::set<std::string> names;
  int items = 0, captions = 0;
  for (; !k.a().eof(); k.a().skip()) {
    const std::string type = k.s("FIELD_TYPE");
    const std::string label = k.s("K_BEZEICHN");
    const std::string name = k.t("FIELD_NAME");
    SCOPED_TRACE(name + " " + cp437::to_utf8(label));
    if (type == "X") {
      ++captions;
      EXPECT_EQ(k.n("FIELD_LEN"), 0);
      EXPECT_EQ(k.s("SELEKTIERT"), "x");
      continue;
    }
    ASSERT_TRUE(type == "C" || type == "N" || type == "D");
    ++items;
    EXPECT_TRUE(names.insert(name).second) << "duplicate column";
    const int idx = layout.find(name);
    ASSERT_GE(idx, 7) << "no header column after the fixed fields";
    EXPECT_EQ(layout.fields[static_cast<std::size_t>(idx)].type, 'C');
    EXPECT_EQ(layout.fields[static_cast<std::size_t>(idx)].width, static_cast<int>(k.n("FIELD_LEN")));
    EXPECT_LE(k.n("FIELD_LEN"), buffer);
    if (type != "N") {
      EXPECT_EQ(k.n("FIELD_DEC"), 0);
    }
    // Labels are stored right-aligned and end with the colon.
    EXPECT_EQ(static_cast<int>(label.size()), label_width);
    EXPECT_EQ(label.back(), ':');
    EXPECT_NE(trim(k.s("K_EXPCODE")), "");
    const std::string pict = k.t("KEDITPICT");
    if (!pict.empty()) {
      EXPECT_EQ(static_cast<int>(pict.size()), static_cast<int>(k.n("FIELD_LEN")));
    }
  }
  EXPECT_GE(items, 15);
  EXPECT_GE(captions, 3);
  // Every column after the fixed fields belongs to an item.
  EXPECT_EQ(layout.fields.size(), 7 + names.size());
}

// Record 1 is the title record with a blank in-use mark; every code is
// eight characters without blanks, starts upper case and is unique in seven.
TEST_F(TemplatesTest, SpeciesListTitleAndCodes) {
  Reader x(program_dir() + "/ORVEX5.O5X");
  EXPECT_EQ(x.s("ARTNAME")[0], ' ');
  EXPECT_EQ(x.t("SPCODE1"), "");
  std::map<std::string, std::string> keys;
  for (x.a().skip(); !x.a().eof(); x.a().skip()) {
    const std::string name = x.t("ARTNAME");
    const std::string code = x.s("SPCODE1");
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(code.find(' '), std::string::npos);
    EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z');
    const auto [at, fresh] = keys.emplace(species::code_key(code), name);
    EXPECT_TRUE(fresh) << "code clashes with " << at->second;
  }
  EXPECT_GE(keys.size(), 500u);
}

// Rewriting the list drops index files of the old list (the opening would
// trust them), and a rebuild keeps an installation's usage log.
TEST_F(TemplatesTest, RewriteDropsStaleIndexesAndKeepsLog) {
  for (const char* n : {"ORVEX5.IX1", "orvex5.ix2"}) std::ofstream(program_dir() + "/" + n) << "old";
  {
    store::WorkAreas w;
    ASSERT_TRUE(w.use(log_path()));
    w.current().append_blank();
    w.current().replace("LIZ", "Start");
  }
  fileset::write_program_files(program_dir(), data_dir());
  EXPECT_FALSE(exists(program_dir() + "/ORVEX5.IX1"));
  EXPECT_FALSE(exists(program_dir() + "/orvex5.ix2"));
  Reader log(log_path());
  EXPECT_EQ(log.a().record_count(), 1u);
  EXPECT_EQ(log.t("LIZ"), "Start");
}

// The INI names a work directory inside the directory it lies in, in DOS
// spelling, and the directory exists.
TEST_F(TemplatesTest, IniWorkPathPointsIntoItsDirectory) {
  write_demo_workspace(demo_dir());
  for (const std::string& dir : {program_dir(), demo_dir()}) {
    Reader ini(dir + "/ORVEX5.INI");
    EXPECT_EQ(ini.t("OVXPFADWRK"), dos(dir + "/tmp"));
    EXPECT_EQ(ini.t("OVXPFADWRK").substr(0, 3), "C:\\");
    EXPECT_TRUE(fs::is_directory(dir + "/tmp"));
  }
}

// The demo file set as the program would have saved it: counts on the
// relevé records, lines numbered 1..n in name and layer order, internal
// letters, codes from the shared list, and an internal species list with
// the line count of every name.
TEST_F(TemplatesTest, DemoFileSetKeepsInvariants) {
  write_demo_workspace(demo_dir());
  std::map<std::string, std::string> shared;
  {
    Reader x(program_dir() + "/ORVEX5.O5X");
    for (x.a().skip(); !x.a().eof(); x.a().skip()) shared[x.s("ARTNAME")] = x.s("SPCODE1");
  }
  std::map<std::string, std::vector<std::string>> lines;  // code -> name+layer in line order
  std::map<std::string, int> stet;
  {
    Reader d(demo_dir() + "/DEMO.O5D");
    std::map<std::string, int> last_no;
    for (; !d.a().eof(); d.a().skip()) {
      const std::string code = d.s("AUFNCODE");
      SCOPED_TRACE(code + " " + d.t("ARTNAME"));
      EXPECT_EQ(d.n("ALFDNR"), ++last_no[code]);
      EXPECT_EQ(d.s("SPCODE1"), shared.at(d.s("ARTNAME")));
      EXPECT_NE(std::string("ADFG").find(d.s("STR")), std::string::npos);
      lines[code].push_back(d.s("ARTNAME") + d.s("STR"));
      ++stet[d.s("ARTNAME")];
    }
  }
  Reader h(demo_dir() + "/DEMO.O5H");
  int releves = 0;
  for (; !h.a().eof(); h.a().skip(), ++releves) {
    const std::string code = h.s("ORIG_AUFNR");
    SCOPED_TRACE(code);
    EXPECT_TRUE(fileset::valid_releve_code(code));
    EXPECT_EQ(h.s("LANGTITEL").substr(0, 9), code + " ");
    const auto& l = lines[code];
    EXPECT_TRUE(std::is_sorted(l.begin(), l.end()));
    EXPECT_EQ(std::set<std::string>(l.begin(), l.end()).size(), l.size()) << "name and layer twice";
    std::set<std::string> names;
    for (const auto& s : l) names.insert(s.substr(0, 50));
    EXPECT_EQ(h.n("DATENZAHL"), static_cast<double>(l.size()));
    EXPECT_EQ(h.n("ARTENZAHL"), static_cast<double>(names.size()));
    EXPECT_NE(h.t("DATUM"), "");
  }
  EXPECT_GE(releves, 20);
  EXPECT_LE(releves, 30);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(releves));
  h.a().go_top();
  EXPECT_EQ(h.s("HOEHE"), " 550");       // numeric items right-aligned
  EXPECT_EQ(h.s("HOEHE_BAUM"), "26.0");  // with their decimals

  Reader a(demo_dir() + "/DEMO.O5A");
  std::map<std::string, int> listed;
  for (; !a.a().eof(); a.a().skip()) {
    listed[a.s("ARTNAME")] = static_cast<int>(a.n("STET"));
    EXPECT_EQ(a.s("SPCODE1"), shared.at(a.s("ARTNAME")));
  }
  EXPECT_EQ(listed, stet);
  Reader o(demo_dir() + "/DEMO.O5O");
  EXPECT_EQ(o.t("EXTARTLIST"), "ORVEX5.O5X");
  EXPECT_NE(o.t("DATEITITEL"), "");
}

// The fixture's installation is one the program starts from: it finds the
// INI in the program directory (the start directory has none), logs the
// start in the network location's log and ends with Esc at the prompt.
TEST_F(TemplatesTest, ProgramStartsFromPreparedInstallation) {
  EXPECT_EQ(run_script("{Esc}"), 0);
  Reader log(log_path());
  EXPECT_EQ(log.a().record_count(), 1u);
  EXPECT_EQ(log.t("DATUM").size(), 19u);
  EXPECT_EQ(run_script("{Esc}"), 0) << "a second run in the same test starts afresh";
}

// Data files that break their format stop the tool with the file and line.
TEST_F(TemplatesTest, BrokenDataFilesAreRefused) {
  struct Case {
    const char* file;
    const char* content;
    const char* message;
  };
  const Case cases[] = {
      {"species.txt", "Abies alba\tAbiealba\nPoa annua Poa_annu\n", "species.txt:2"},
      {"species.txt", "Abies alba\t\n", "species.txt:1"},
      {"species_title.txt", "Artenliste\n", "species_title.txt"},
      {"demo_releves.txt", "S|Abies alba|A|1|1\n", "demo_releves.txt:1"},
      {"demo_releves.txt", "H|AB___001|x\n", "demo_releves.txt:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string data = root() + "/data";
    fs::remove_all(data);
    fs::create_directories(data);
    for (const char* f : {"species.txt", "species_title.txt", "demo_releves.txt"})
      fs::copy_file(data_dir() + "/" + f, data + "/" + f);
    std::ofstream(data + "/" + c.file, std::ios::trunc) << c.content;
    try {
      if (std::string(c.file) == "demo_releves.txt")
        fileset::write_demo(root() + "/demo", data);
      else
        fileset::write_species_list(root() + "/out", data);
      ADD_FAILURE() << "accepted";
    } catch (const fileset::TemplateDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace orvex
