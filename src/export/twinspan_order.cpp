/*
 * Reads a TWINSPAN listing and carries its species and sample orders over to the raw table and the
 * relevé codes. parse_twi and read_twi split bytes or a file into lines, ending at byte 26 and
 * dropping the CR, and feed each line to TwiReader. TwiReader is a state machine: it waits for
 * "ORDER OF SPECIES", collects slot entries up to a blank line, waits for "ORDER OF SAMPLES", then
 * collects entries up to a form feed. import_twinspan_order resets TWINORD, numbers the rows
 * matching each species code, then builds SORTORD from the sample names. At the first miss it
 * stops and records the reason in its protocol.
 */
#include "export/twinspan_order.h"

#include <cstdio>
#include <unordered_map>

#include "platform/text.h"

namespace orvex::exports {

namespace {

// After its first character, a listing line holds up to eight slots of 15 characters: a
// 5-character number, then the name.
constexpr int kSlots = 8;
constexpr size_t kSlotWidth = 15;
constexpr size_t kNumberWidth = 5;

// The section state machine; fed one line at a time.
class TwiReader {
 public:
  void line(std::string_view raw) {
    // Cut to 120 characters and pad with blanks, as the line table holds it.
    std::string l(raw.substr(0, kTwiLineWidth));
    // Every line becomes exactly 120 characters, so the slot bounds in entries depend only on the
    // slot widths.
    l.resize(kTwiLineWidth, ' ');
    switch (state_) {
      case kBeforeSpecies:
        if (l.find("ORDER OF SPECIES") != std::string::npos) {
          out_.has_species = true;
          state_ = kSpecies;
        }
        break;
      case kSpecies:
        // A line of blanks ends the species list; the break keeps that same line from being tested
        // for the samples heading.
        if (text::trim(l).empty()) {
          state_ = kBeforeSamples;
          // The blank line itself may not name the samples section.
          break;
        }
        entries(l, 9, out_.species);
        break;
      case kBeforeSamples:
        if (l.find("ORDER OF SAMPLES") != std::string::npos) {
          out_.has_samples = true;
          state_ = kSamples;
        }
        break;
      case kSamples:
        // A form feed anywhere in the line ends the samples list, and entries on that line are not
        // read.
        if (l.find('\f') != std::string::npos) {
          state_ = kDone;
          break;
        }
        entries(l, 8, out_.samples);
        break;
      // Only the first species and the first samples section are read; later lines are ignored.
      case kDone:
        break;
    }
  }
  TwiListing take() { return std::move(out_); }

 private:
  enum State { kBeforeSpecies, kSpecies, kBeforeSamples, kSamples, kDone };

  static void entries(const std::string& line, size_t name_width, std::vector<TwiEntry>& to) {
    const std::string_view rest = std::string_view(line).substr(1);
    for (int s = 0; s < kSlots; ++s) {
      const size_t at = static_cast<size_t>(s) * kSlotWidth;
      // rest has 119 characters; the last slot starts at 105, so a species slot needs 105 + 5 + 9
      // = 119 and fits, and so does a sample slot at 118.
      if (at + kNumberWidth + name_width > rest.size()) break;
      TwiEntry e;
      e.number = std::string(rest.substr(at, kNumberWidth));
      e.name = std::string(rest.substr(at + kNumberWidth, name_width));
      // A blank slot is skipped, not treated as the end, so filled slots after it are still read.
      if (text::trim(e.name).empty()) continue;
      to.push_back(std::move(e));
    }
  }

  State state_ = kBeforeSpecies;
  TwiListing out_;
};

std::string right10(long v) {
  char buf[32];
  // Pads to at least 10 places; longer numbers are not cut.
  std::snprintf(buf, sizeof buf, "%10ld", v);
  return buf;
}

}  // namespace

TwiListing parse_twi(std::string_view bytes) {
  TwiReader reader;
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // A final line without LF is still fed, and a trailing LF adds no empty line because start
    // then equals the size.
    const bool last = end == std::string_view::npos;
    if (last) end = bytes.size();
    std::string_view l = bytes.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    reader.line(l);
    start = end + 1;
  }
  return reader.take();
}

TwiListing read_twi(std::FILE* f) {
  TwiReader reader;
  std::string l;
  bool ended = false;
  int ch = 0;
  while (!ended) {
    ch = std::fgetc(f);
    // At the end, or at byte 26, a pending unterminated line is still fed; an empty pending line
    // is not.
    if (ch == EOF || ch == 0x1a) {
      ended = true;
      if (l.empty()) break;
    } else if (ch != '\n') {
      // Only the first 120 characters (and a possible CR) are kept.
      if (l.size() <= kTwiLineWidth) l += static_cast<char>(ch);
      continue;
    }
    // Empty lines are fed too, because a blank line is what ends the species section.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    reader.line(l);
    l.clear();
  }
  return reader.take();
}

std::string twi_species_code(std::string_view name9) {
  std::string n = text::pad(name9, 9);
  // Index 4 is dropped: "Fagu sylv" gives "Fagusylv"; a shorter name is first padded with blanks
  // to 9.
  return n.substr(0, 4) + n.substr(5, 4);
}

TwiImport import_twinspan_order(const TwiListing& listing, RawTable& table,
                                const std::vector<std::string>& releve_codes) {
  TwiImport out;
  // Without a species section, neither the table nor the protocol is touched.
  if (!listing.has_species) {
    out.stop = TwiStop::kNoSpecies;
    return out;
  }
  // Every row starts at -1, so rows that a run does not reach keep no number from an earlier
  // import.
  for (size_t r = 0; r < table.row_count(); ++r) table.set_twinord(r, -1);
  std::unordered_map<std::string, uint32_t> by_label;
  // emplace keeps the first row per label in the current order; later rows with the same label are
  // never numbered.
  for (uint32_t r : table.rows_in_current_order()) by_label.emplace(table.species_label(r), r);

  std::vector<std::string>& p = out.protocol;
  p.push_back("Art-Code   TWINSPAN-   Sortier-");
  p.push_back("           Nummer      folge");
  long counter = 0;
  for (const TwiEntry& e : listing.species) {
    std::string line = text::pad(e.name, 9) + "  " + text::pad(e.number, 5);
    const std::string code = twi_species_code(e.name);
    auto it = by_label.find(code);
    // At the first unknown code, the rows already matched keep their numbers and the rest stay -1;
    // sortord stays empty.
    if (it == by_label.end()) {
      p.push_back(line);
      p.push_back(code + " nicht gefunden!  Zuordnung wird abgebrochen.");
      p.push_back("Press any key to continue...");
      out.stop = TwiStop::kSpeciesNotFound;
      return out;
    }
    // A species listed twice sets the same row again, to the later number.
    table.set_twinord(it->second, ++counter);
    p.push_back(line + "  " + right10(counter));
  }
  p.push_back("");
  // With species done but no samples section, sortord stays empty, so the relevés are left as they
  // are.
  if (!listing.has_samples) {
    p.push_back("Order of Samples nicht gefunden!");
    p.push_back("Press any key to continue...");
    out.stop = TwiStop::kNoSamples;
    return out;
  }

  // Relevés that are not listed keep -1.
  out.sortord.assign(releve_codes.size(), -1);
  std::unordered_map<std::string, size_t> by_code;
  // Codes are padded to 8 characters to match the sample names; for duplicate codes the first
  // index wins.
  for (size_t i = 0; i < releve_codes.size(); ++i) by_code.emplace(text::pad(releve_codes[i], 8), i);
  p.push_back("ORVEX5-    TWINSPAN-   Sortier-");
  p.push_back("Aufnahme-  Aufnahme-   reihen-");
  p.push_back("nummer     nummer      folge");
  counter = 0;
  for (const TwiEntry& e : listing.samples) {
    const std::string code = text::pad(e.name, 8);
    std::string line = code + "  " + text::pad(e.number, 5);
    auto it = by_code.find(code);
    // Returns with sortord partly filled and non-empty, so the caller still writes the numbers
    // given so far.
    if (it == by_code.end()) {
      p.push_back(line);
      p.push_back("Aufnahme " + code + " nicht gefunden!  Zuordnung wird abgebrochen.");
      p.push_back("Press any key to continue...");
      out.stop = TwiStop::kReleveNotFound;
      return out;
    }
    out.sortord[it->second] = ++counter;
    p.push_back(line + "  " + right10(counter));
  }
  return out;
}

}  // namespace orvex::exports
