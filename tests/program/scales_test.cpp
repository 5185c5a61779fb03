// Layer codes and cover scales of a file set: the two conversions, the input
// checks of species entry, the layer and cover dialogs and the options card.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fileset/scales.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"
#include "support/text.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using testsupport::ProgramFixture;
using testsupport::rtrim;
using testsupport::ScriptDriver;

// The options table of a new file set, open in its area as while a set is
// open (layers ADFG coded BSKM, the Braun-Blanquet cover scale).
class ScalesTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    make_file_set("S", "O");
    reset_state();
    frame::S5INI();
    frame::DECKSTR();
    db().select(fileset::kAreaOptions);
    ASSERT_TRUE(db().use("S.O5O"));
    options().go_top();
  }

  static store::Area& options() { return db().area(fileset::kAreaOptions); }
  static std::string field(const char* name) { return rtrim(options().get(name)); }
  static void set_layers(const std::string& skala, const std::string& codes) {
    options().replace(fileset::fld::STRSKALA, skala);
    options().replace(fileset::fld::STRDISKRLI, codes);
  }
  // Runs fn on the script; true when fn returned before the keys ran out.
  static bool run(std::string_view keys, const std::function<void()>& fn) {
    ScriptDriver driver(keys);
    return driver.run(fn);
  }
};

TEST_F(ScalesTest, LayerConversions) {
  ASSERT_EQ(field(fileset::fld::STRSKALA), "ADFG");
  ASSERT_EQ(field(fileset::fld::STRDISKRLI), "BSKM");
  struct Case {
    char in;
    char user_to_internal;
    char internal_to_user;
  };
  // B is both a user code (of A) and an internal letter without a code.
  for (const Case& c : std::vector<Case>{{'K', 'F', ' '},
                                         {'B', 'A', ' '},
                                         {'M', 'G', ' '},
                                         {'X', ' ', ' '},
                                         {'D', ' ', 'S'},
                                         {'F', ' ', 'K'},
                                         {'A', ' ', 'B'}}) {
    EXPECT_EQ(fileset::STR_U2H(c.in), c.user_to_internal) << c.in;
    EXPECT_EQ(fileset::STR_H2U(c.in), c.internal_to_user) << c.in;
  }
  // A code given to two layers converts to the first of them.
  set_layers("AFH", "KKZ");
  EXPECT_EQ(fileset::STR_U2H('K'), 'A');
  EXPECT_EQ(fileset::STR_H2U('F'), 'K');
  // No layer scale at all: every conversion gives a blank.
  set_layers("", "");
  EXPECT_EQ(fileset::STR_U2H('K'), ' ');
  EXPECT_EQ(fileset::STR_H2U('A'), ' ');
}

TEST_F(ScalesTest, InputChecks) {
  for (const auto& [layer, ok] : std::vector<std::pair<std::string, bool>>{
           {"K", true}, {"B", true}, {"M", true}, {"k", false}, {"F", false}, {" ", false},
           {"", false}})
    EXPECT_EQ(fileset::layer_input_ok(layer), ok) << "'" << layer << "'";

  for (const auto& [cover, ok] : std::vector<std::pair<std::string, bool>>{
           {"r", true}, {"+", true}, {"2m", true}, {"2m  ", true}, {" 5  ", true},
           {"2", false}, {"R", false}, {"6", false}, {"2m2a", false}, {"m", false}})
    EXPECT_EQ(fileset::cover_input_ok(cover), ok) << "'" << cover << "'";

  // Without a cover scale any value goes.
  options().replace(fileset::fld::DECKDISKRL, "");
  for (const char* cover : {"2", "xyz", "99"}) EXPECT_TRUE(fileset::cover_input_ok(cover));
}

TEST_F(ScalesTest, LayerDialog) {
  // Esc leaves the scale as it was, whatever was typed.
  EXPECT_TRUE(run("{Down}{Down}{Down}{Space}{Esc}", [] { fileset::OPT_STREDI(); }));
  EXPECT_EQ(field(fileset::fld::STRSKALA), "ADFG");
  EXPECT_EQ(field(fileset::fld::STRDISKRLI), "BSKM");

  EXPECT_FALSE(run("", [] { fileset::OPT_STREDI(); }));
  EXPECT_SCREEN(3, 12, "┌");
  EXPECT_SCREEN(17, 66, "┘");
  EXPECT_SCREEN(4, 14, "Benutzerdefinierte Schichtcodes:");
  EXPECT_SCREEN(6, 15, "B A .. Baumschicht 1");
  EXPECT_SCREEN(7, 15, "  B .. Baumschicht 2");
  EXPECT_SCREEN(9, 15, "S D .. Strauchschicht 1");
  EXPECT_SCREEN(11, 15, "K F .. Krautschicht");
  EXPECT_SCREEN(15, 15, "  J .. keine feste Verwendung");

  // D loses its code, H gets one; the letters stay in the order A-J.
  EXPECT_TRUE(run("{Down}{Down}{Down}{Space}{Enter}{Down}{Down}{Down}Z{PgDn}",
                  [] { fileset::OPT_STREDI(); }));
  EXPECT_EQ(field(fileset::fld::STRSKALA), "AFGH");
  EXPECT_EQ(field(fileset::fld::STRDISKRLI), "BKMZ");
  // Lines stored with D now come up with a blank layer.
  EXPECT_EQ(fileset::STR_H2U('D'), ' ');
  EXPECT_EQ(fileset::STR_U2H('Z'), 'H');

  // Codes typed in lower case are stored upper-cased, as the card of species
  // entry upper-cases what is typed there.
  EXPECT_TRUE(run("x{Enter}{Down}{Down}{Down}{Down}k{Enter}{Down}{Down}ä{PgDn}",
                  [] { fileset::OPT_STREDI(); }));
  EXPECT_EQ(field(fileset::fld::STRSKALA), "AFGHI");
  EXPECT_EQ(field(fileset::fld::STRDISKRLI), cp437::lit("XKMZÄ"));
  EXPECT_EQ(fileset::STR_U2H('K'), 'F');
}

TEST_F(ScalesTest, CoverDialog) {
  EXPECT_FALSE(run("", [] { fileset::OPT_DECKED(); }));
  EXPECT_SCREEN(3, 12, "┌");
  EXPECT_SCREEN(21, 66, "┘");
  EXPECT_SCREEN(4, 14, "Benutzerdefinierte Deckungswerte:");
  EXPECT_SCREEN(6, 14, "  1.) r   ");
  EXPECT_SCREEN(9, 14, "  4.) 2m  ");
  EXPECT_SCREEN(14, 14, "  9.) 5   ");
  EXPECT_SCREEN(19, 14, " 14.)     ");

  // Esc keeps the scale.
  EXPECT_TRUE(run("{Down}{Down}{Ctrl+Y}{Esc}", [] { fileset::OPT_DECKED(); }));
  EXPECT_EQ(field(fileset::fld::DECKDISKRL), " r + 1 2m 2a 2b 3 4 5");

  // The third value emptied, a tenth one added with blanks around it.
  EXPECT_TRUE(run("{Down}{Down}{Ctrl+Y}{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Space}x{PgDn}",
                  [] { fileset::OPT_DECKED(); }));
  const std::string stored = options().get(fileset::fld::DECKDISKRL);
  EXPECT_EQ(rtrim(stored), " r +  2m 2a 2b 3 4 5 x");
  EXPECT_TRUE(fileset::cover_input_ok("x"));
  EXPECT_TRUE(fileset::cover_input_ok("2m"));
  EXPECT_FALSE(fileset::cover_input_ok("1"));

  // Shown again, every value keeps its place.
  EXPECT_FALSE(run("", [] { fileset::OPT_DECKED(); }));
  EXPECT_SCREEN(8, 14, "  3.)     ");
  EXPECT_SCREEN(9, 14, "  4.) 2m  ");
  EXPECT_SCREEN(15, 14, " 10.) x   ");
  EXPECT_SCREEN(16, 14, " 11.)     ");
  // Leaving unchanged writes the same text back.
  EXPECT_TRUE(run("{PgDn}", [] { fileset::OPT_DECKED(); }));
  EXPECT_EQ(options().get(fileset::fld::DECKDISKRL), stored);
}

TEST_F(ScalesTest, OptionsCard) {
  EXPECT_FALSE(run("", [] { fileset::EINGOPTION(10); }));
  EXPECT_SCREEN(10, 3, "┌");
  EXPECT_SCREEN(19, 63, "┘");
  EXPECT_SCREEN(11, 5, "Deckungswerte:");
  EXPECT_SCREEN(11, 34, "r + 1 2m 2a 2b 3 4 5");
  EXPECT_SCREEN(12, 5, "Schichten    :");
  EXPECT_SCREEN(12, 34, "BSKM");
  EXPECT_SCREEN(13, 5, "Soziabilität (Stellen): ");
  EXPECT_SCREEN(13, 34, "1");
  EXPECT_SCREEN(14, 5, "Vitalität    (Stellen):");
  EXPECT_SCREEN(14, 34, "0");

  // One digit in place for sociability, then the card is done.
  EXPECT_TRUE(run("{Down}{Down}{Enter}2{Enter}", [] { fileset::EINGOPTION(10); }));
  EXPECT_EQ(options().get_number(fileset::fld::DECKSOZ), 2);
  EXPECT_TRUE(run("{Up}{Enter}1{Esc}", [] { fileset::EINGOPTION(10); }));
  EXPECT_EQ(options().get_number(fileset::fld::DECKVIT), 0);
  EXPECT_TRUE(run("{Up}{Enter}1{Enter}", [] { fileset::EINGOPTION(10); }));
  EXPECT_EQ(options().get_number(fileset::fld::DECKVIT), 1);

  // The first two items open the scale dialogs.
  EXPECT_FALSE(run("{Enter}", [] { fileset::EINGOPTION(10); }));
  EXPECT_SCREEN(4, 14, "Benutzerdefinierte Deckungswerte:");
  EXPECT_FALSE(run("S", [] { fileset::EINGOPTION(10); }));
  EXPECT_SCREEN(4, 14, "Benutzerdefinierte Schichtcodes:");
  EXPECT_TRUE(run("S{Space}{PgDn}", [] { fileset::EINGOPTION(10); }));
  EXPECT_EQ(field(fileset::fld::STRDISKRLI), "SKM");

  // Esc returns at once.
  EXPECT_TRUE(run("{Esc}", [] { fileset::EINGOPTION(10); }));
  EXPECT_EQ(field(fileset::fld::DECKDISKRL), " r + 1 2m 2a 2b 3 4 5");
}

}  // namespace
}  // namespace orvex
