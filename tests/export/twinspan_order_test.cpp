// Reading TWINSPAN listings back: the real listings of the fixtures against
// the order an independent reader found, and listings that are cut short,
// hold binary junk, overlong lines or codes that match nothing.
#include "export/twinspan_order.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/files.h"

namespace orvex::exports {
namespace {

const std::string kFixtures = std::string(ORVEX_SOURCE_DIR) + "/../shared/fixtures/twinspan/";

using testsupport::read_file;

// UTF-8 of the order files back to the listing's bytes (each code point
// below 256 is one byte).
std::string bytes_of(const std::string& utf8) {
  // Keeps ASCII bytes and folds each two-byte sequence into one byte, e.g. C3 A9 gives (0x03 << 6)
  // | 0x29 = 0xE9; lead bytes of longer sequences and stray continuation bytes are dropped.
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      ++i;
    }
  }
  return out;
}

struct OrderEntry {
  std::string number, name;
};
// section -> entries in listing order, blank names left out as the reader
// leaves them out.
std::map<std::string, std::vector<OrderEntry>> read_order(const std::string& path) {
  // Each line is section, an unused column, number, then the name in double quotes; c3 + 2 skips
  // the comma and opening quote, and the length leaves off the closing one.
  std::map<std::string, std::vector<OrderEntry>> out;
  std::istringstream in(read_file(path));
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    const size_t c1 = line.find(','), c2 = line.find(',', c1 + 1), c3 = line.find(',', c2 + 1);
    const std::string section = line.substr(0, c1);
    const std::string number = line.substr(c2 + 1, c3 - c2 - 1);
    std::string name = bytes_of(line.substr(c3 + 2, line.size() - c3 - 3));
    // Species names are padded or cut to nine characters, as the listing writes "Agro stol", and
    // samples to eight.
    name.resize(section == "species" ? 9 : 8, ' ');
    if (name.find_first_not_of(' ') == std::string::npos) continue;
    out[section].push_back({number, name});
  }
  return out;
}

// The labels of a Cornell file: after "00000", eight characters each.
std::vector<std::string> cep_labels(const std::string& cep) {
  // Everything up to the end of the line holding the first "00000" is skipped; the rest is joined
  // without line breaks and cut into eight-character labels, with any short remainder dropped.
  const size_t at = cep.find("00000");
  std::string joined;
  std::istringstream in(cep.substr(at));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    joined += line;
  }
  std::vector<std::string> out;
  for (size_t i = 0; i + 8 <= joined.size(); i += 8) out.push_back(joined.substr(i, 8));
  return out;
}

// Pads on the left to width w; a longer string comes back unchanged because of the min.
std::string right(const std::string& s, size_t w) { return std::string(w - std::min(w, s.size()), ' ') + s; }

class RealListing : public ::testing::TestWithParam<const char*> {};

TEST_P(RealListing, OrdersMatchTheIndependentReader) {
  const std::string base = kFixtures + GetParam();
  const std::string twi = read_file(base + ".TWI");
  ASSERT_FALSE(twi.empty()) << base;
  auto order = read_order(base + ".order.csv");
  const TwiListing listing = parse_twi(twi);
  ASSERT_TRUE(listing.has_species);
  ASSERT_TRUE(listing.has_samples);
  ASSERT_EQ(listing.species.size(), order["species"].size());
  ASSERT_EQ(listing.samples.size(), order["samples"].size());
  for (size_t i = 0; i < listing.species.size(); ++i) {
    EXPECT_EQ(listing.species[i].name, order["species"][i].name) << i;
    // The listing keeps the number's padding, so it is trimmed before comparing with the CSV.
    EXPECT_EQ(text::trim(listing.species[i].number), order["species"][i].number) << i;
  }
  // Reading the file line by line gives the same.
  std::FILE* f = std::fopen((base + ".TWI").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // read_twi from the open file must yield the same sample names as parse_twi on the whole text.
  const TwiListing streamed = read_twi(f);
  std::fclose(f);
  ASSERT_EQ(streamed.samples.size(), listing.samples.size());
  for (size_t i = 0; i < listing.samples.size(); ++i) EXPECT_EQ(streamed.samples[i].name, listing.samples[i].name);

  // A raw table whose labels are the Cornell file's: every species in the
  // first relevé, relevé columns named by the relevé labels; one relevé
  // more that TWINSPAN never saw.
  const std::vector<std::string> labels = cep_labels(read_file(base + ".cep"));
  // The first n_species labels are species codes, the rest relevé codes.
  const size_t n_species = order["species"].size();
  ASSERT_GE(labels.size(), n_species);
  std::vector<ReleveValues> rel;
  for (size_t i = n_species; i < labels.size(); ++i) rel.push_back({labels[i], false, {}});
  // Excluded and absent from the listing, so its sort order must stay -1.
  rel.push_back({"ZZ___999", true, {}});
  for (size_t s = 0; s < n_species; ++s) rel[0].lines.push_back({labels[s], 'F', "1", "", ""});
  RawTableHooks hooks;
  std::map<std::string, std::string> code_of;
  for (size_t s = 0; s < n_species; ++s) code_of[labels[s]] = labels[s];
  hooks.species_code = [&](const std::string& name) {
    for (const auto& [label, code] : code_of)
      if (label.substr(0, name.size()) == name && label.find_first_not_of(' ', name.size()) == std::string::npos)
        return code;
    return std::string("????????");
  };
  hooks.user_layer = [](char) { return 'k'; };
  RawTable t = build_raw_table(rel, hooks);
  std::vector<std::string> codes;
  // The codes in relevé order; sortord is indexed the same way.
  for (const ReleveValues& r : rel) codes.push_back(r.code);

  const TwiImport result = import_twinspan_order(listing, t, codes);
  EXPECT_EQ(result.stop, TwiStop::kDone);
  for (size_t p = 0; p < order["species"].size(); ++p) {
    const OrderEntry& e = order["species"][p];
    // A nine-character listing name drops its fifth character, the blank, to give the row label:
    // "Agro stol" gives "Agrostol".
    const std::string code = e.name.substr(0, 4) + e.name.substr(5, 4);
    bool found = false;
    for (size_t r = 0; r < t.row_count(); ++r) {
      if (t.species_label(r) != code) continue;
      // TWINORD is the 1-based position in the listing's species order; the loop goes on to check
      // every row with that label.
      EXPECT_EQ(t.row(r).TWINORD, static_cast<long>(p + 1)) << code;
      found = true;
    }
    EXPECT_TRUE(found) << code;
  }
  ASSERT_EQ(result.sortord.size(), codes.size());
  for (size_t p = 0; p < order["samples"].size(); ++p) {
    const auto it = std::find(codes.begin(), codes.end(), order["samples"][p].name);
    ASSERT_NE(it, codes.end()) << order["samples"][p].name;
    // sortord at a relevé's index holds its 1-based position in the samples order.
    EXPECT_EQ(result.sortord[static_cast<size_t>(it - codes.begin())], static_cast<long>(p + 1));
  }
  EXPECT_EQ(result.sortord.back(), -1);  // the relevé TWINSPAN never saw

  // The protocol: headings, one line per species, an empty line, the
  // sample headings, one line per sample.
  const std::vector<std::string>& pr = result.protocol;
  const size_t ns = order["species"].size(), nr = order["samples"].size();
  // For example, 10 species and 5 samples give 2 + 10 + 1 + 3 + 5 = 21 lines.
  ASSERT_EQ(pr.size(), 2 + ns + 1 + 3 + nr);
  EXPECT_EQ(pr[0], "Art-Code   TWINSPAN-   Sortier-");
  EXPECT_EQ(pr[1], "           Nummer      folge");
  // The number as the slot holds it: right-aligned in four and a blank.
  EXPECT_EQ(pr[2], order["species"][0].name + "  " + right(order["species"][0].number, 4) + "   " + right("1", 10));
  EXPECT_EQ(pr[2 + ns], "");
  EXPECT_EQ(pr[3 + ns], "ORVEX5-    TWINSPAN-   Sortier-");
  // Sample lines: an eight-character name, two blanks, the number right-aligned in five, two
  // blanks, and the position right-aligned in ten.
  EXPECT_EQ(pr[6 + ns], order["samples"][0].name + "  " + right(order["samples"][0].number, 5) + "  " + right("1", 10));
  EXPECT_EQ(pr.back().substr(0, 8), order["samples"].back().name);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealListing, ::testing::Values("dune", "small"));

// A listing of a few lines; the species and samples sections as given.
std::string listing(const std::string& species, const std::string& samples) {
  // Two fixed heading lines with leading control bytes, the species section, an empty line, the
  // samples heading and section, and a closing form-feed line.
  return std::string("\x1b@\x0f TWINSPAN\r\n ORDER OF SPECIES INCLUDING RARER ONES\r\n") + species + "\r\n\r\n" +
         " ORDER OF SAMPLES\r\n" + samples + "\r\n \f\r\n";
}

RawTable small_table() {
  RawTableHooks h;
  // Names are their own codes, so labels equal the names given below; the cases expect the B-layer
  // Trifrepe row under "Trifrepb".
  h.species_code = [](const std::string& name) { return name; };
  h.user_layer = [](char) { return 'b'; };
  return build_raw_table({{"R1      ", false, {{"Agrostol", 'F', "1", "", ""}, {"Trifrepe", 'F', "1", "", ""},
                                              {"Trifrepe", 'B', "1", "", ""}}},
                          {"R2      ", false, {}}},
                         h);
}

long twinord_of(const RawTable& t, const std::string& label) {
  for (size_t r = 0; r < t.row_count(); ++r)
    if (t.species_label(r) == label) return t.row(r).TWINORD;
  // Returns -99 when no row carries the label.
  return -99;
}

TEST(TwiListing, StopsAndOutsideInput) {
  // Slots are separated by '!': number, blank, nine-character name.
  const std::string sp = "    6 Agro stol!   8 Trif repe!   9 Trif repb";
  // R2 comes first, so a complete run gives R1 position 2 and R2 position 1, the {2, 1} below.
  const std::string sa = "     2R2       !    1R1       ";
  // A TWINORD of 0 is expected where no species section was found, and -1 for a row the species
  // section did not place, such as Trifrepb when the listing is cut after Agrostol.
  struct Case {
    const char* what;
    std::string bytes;
    TwiStop stop;
    long agro, trifb;      // TWINORD after the run (-99: not checked)
    // The expected sortord gives a 1-based position per relevé, -1 when not placed, and is empty
    // when the run stopped before the samples.
    std::vector<long> sortord;
  } cases[] = {
      {"complete", listing(sp, sa), TwiStop::kDone, 1, 3, {2, 1}},
      {"empty file", "", TwiStop::kNoSpecies, 0, 0, {}},
      {"binary junk only", std::string("\0\xff\x01ORDER OF\x00SPECIES", 20), TwiStop::kNoSpecies, 0, 0, {}},
      {"cut short in the species section", " ORDER OF SPECIES\r\n    6 Agro stol!   8 Tr", TwiStop::kSpeciesNotFound, 1, -1, {}},
      {"no samples section", " ORDER OF SPECIES\r\n" + sp + "\r\n\r\n", TwiStop::kNoSamples, 1, 3, {}},
      {"code differs in case", listing("    6 agro stol", sa), TwiStop::kSpeciesNotFound, -1, -1, {}},
      {"relevé not in the file set", listing(sp, "     1R1       !    7R7       !    2R2       "),
       TwiStop::kReleveNotFound, 1, 3, {1, -1}},
      {"numbers that are not numbers", listing("  x?! Agro stol", "   ###R2      "), TwiStop::kDone, 1, -1, {-1, 1}},
      {"end-of-file byte ends the listing", listing(sp, sa).substr(0, 60) + "\x1a" + listing(sp, sa), TwiStop::kNoSamples, -1, -1, {}},
      {"overlong line keeps eight slots", listing(sp + std::string(200, 'Z'), sa), TwiStop::kSpeciesNotFound, 1, 3, {}},
      {"lines without CR", " ORDER OF SPECIES\n" + sp + "\n\n ORDER OF SAMPLES\n" + sa + "\n", TwiStop::kDone, 1, 3, {2, 1}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh table, since the import writes TWINORD into it.
    RawTable t = small_table();
    const TwiImport r = import_twinspan_order(parse_twi(c.bytes), t, {"R1      ", "R2      "});
    EXPECT_EQ(r.stop, c.stop) << c.what;
    if (c.agro != -99) {
      EXPECT_EQ(twinord_of(t, "Agrostol"), c.agro) << c.what;
    }
    if (c.trifb != -99) {
      EXPECT_EQ(twinord_of(t, "Trifrepb"), c.trifb) << c.what;
    }
    EXPECT_EQ(r.sortord, c.sortord) << c.what;
    // With no species section the protocol stays empty; any other early stop ends it with the key
    // prompt.
    if (c.stop == TwiStop::kNoSpecies) {
      EXPECT_TRUE(r.protocol.empty()) << c.what;
    } else if (c.stop != TwiStop::kDone) {
      EXPECT_EQ(r.protocol.back(), "Press any key to continue...") << c.what;
    }
  }
}

TEST(TwiListing, EightSlotsALine) {
  std::string line = " ";
  // Nine slots of fifteen characters each; the parser reads only the first eight.
  for (int i = 1; i <= 9; ++i) line += "   " + std::to_string(i) + " Agro stol!";
  const TwiListing l = parse_twi(" ORDER OF SPECIES\r\n" + line + "\r\n");
  ASSERT_EQ(l.species.size(), 8u);
  // The number keeps its slot form, right-aligned in four and followed by one blank.
  EXPECT_EQ(l.species[7].number, "   8 ");
}

TEST(TwiListing, SpeciesNotFoundMessageNamesTheCode) {
  RawTable t = small_table();
  const TwiImport r =
      import_twinspan_order(parse_twi(listing("    6 Agro stol!   4 Cirs arve", "")), t, {"R1      ", "R2      "});
  ASSERT_EQ(r.stop, TwiStop::kSpeciesNotFound);
  // The last three protocol lines are the unmatched slot, the message naming its joined code, and
  // the prompt.
  const std::vector<std::string> tail(r.protocol.end() - 3, r.protocol.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Cirs arve     4 ", "Cirsarve nicht gefunden!  Zuordnung wird abgebrochen.",
                                            "Press any key to continue..."}));
  EXPECT_EQ(twinord_of(t, "Agrostol"), 1);
  // Trifrepe was not reached before the stop, so it holds -1, not the 0 that an untouched row
  // keeps.
  EXPECT_EQ(twinord_of(t, "Trifrepe"), -1);
}

TEST(TwiListing, RandomBytesNeverFail) {
  // The fixed seed 7 keeps the mangled inputs the same on every run.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = listing("    6 Agro stol!   8 Trif repe", "     1R1       ");
    // Twenty random byte overwrites, then a cut to a random length, possibly zero.
    for (int k = 0; k < 20; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
    bytes.resize(rng() % (bytes.size() + 1));
    RawTable t = small_table();
    const TwiImport r = import_twinspan_order(parse_twi(bytes), t, {"R1      ", "R2      "});
    // Beyond not crashing, only a complete run is checked: it must give a sort order for both
    // relevés.
    if (r.stop == TwiStop::kDone) {
      EXPECT_EQ(r.sortord.size(), 2u);
    }
  }
}

}  // namespace
}  // namespace orvex::exports
