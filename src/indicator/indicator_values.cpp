/*
 * Builds the indicator-value computations as plain functions of values: the field lists of the
 * three tables, cover weights, the number in an indicator field, weighted tallies with their means
 * and medians, the bar diagram and summary texts, name similarity and the layer walk of the
 * matching, and the protocol, list and means-file texts. A relevé's Tallies are filled line by
 * line through count_line, called from append_line_tail, and are then read by mean_tenths, median,
 * diagram_lines and summary_lines. The local append_fixed writes numbers straight into an existing
 * line instead of returning a string for each one.
 */
#include "indicator/indicator_values.h"

#include <cmath>

#include "platform/cp437.h"
#include "platform/text.h"
#include "store/field.h"
#include "ui/console.h"

namespace orvex::indicator {

namespace {

// These build one string per value; means_file_text uses them for its rows, while the list and
// diagram code appends through append_fixed.
std::string num(long long v, int width) { return ui::format_integer(v, width); }
std::string dec1(double v, int width) { return ui::format_number(v, width, 1); }

// `scaled` / 10^decimals right-aligned in `width` as ui::format_number
// writes it (at least one digit before the point), stars when it does not
// fit; without building a string per number.
void append_fixed(std::string& out, long long scaled, int decimals, int width) {
  // The digits are written backwards from the end of the buffer. 32 bytes hold a 20-digit
  // magnitude plus a point and a sign.
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  // The magnitude is taken as unsigned, so negating the most negative long long wraps to its
  // correct size instead of overflowing.
  unsigned long long u =
      scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
  // The decimal digits come first from the right. Scaled 53 with one decimal gives "3", then ".",
  // then "5", read as "5.3".
  for (int d = 0; d < decimals; ++d) {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  if (decimals > 0) *--p = '.';
  // The do-while always writes at least one whole digit. Scaled 7 with one decimal becomes "0.7",
  // and 0 with no decimals becomes "0".
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (scaled < 0) *--p = '-';
  const int len = static_cast<int>(end - p);
  // A number wider than the field becomes a row of stars as wide as the field, for example 1234 in
  // width 3 gives "***". A width of zero or below appends nothing.
  if (len > width) {
    out.append(static_cast<std::size_t>(width > 0 ? width : 0), '*');
    return;
  }
  // The number is right-aligned by padding blanks in front of it.
  out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(p, static_cast<std::size_t>(len));
}

void append_integer(std::string& out, long long v, int width) { append_fixed(out, v, 0, width); }
void append_tenths(std::string& out, long long tenths, int width) { append_fixed(out, tenths, 1, width); }

}  // namespace

// ------------------------------------------------------------ tables

std::vector<store::FieldSpec> indicator_table_fields(bool with_flag) {
  // The value fields are named ZW_ plus the indicator letter and take their widths from
  // kValueWidths, which together give the 19-character value block.
  std::vector<store::FieldSpec> f{{"ARTNAME", 'C', kNameWidth, 0}, {"STR", 'C', 1, 0}};
  for (int i = 0; i < kIndicators; ++i)
    f.push_back({std::string("ZW_") + kLetters[i], 'C', kValueWidths[i], 0});
  if (with_flag) f.push_back({"ZW_FLAG", 'C', 1, 0});
  return f;
}

std::vector<store::FieldSpec> result_table_fields() {
  std::vector<store::FieldSpec> f{{"AUFNCODE", 'C', 8, 0}};
  // Each indicator gets its count fields X0 to Xhighest, so F gets 13 of them (0 to 12) and every
  // other indicator gets 10.
  for (int i = 0; i < kIndicators; ++i) {
    const std::string x(1, kLetters[i]);
    f.push_back({x + "_ANZAHL", 'N', kAnzahlWidth, 0});
    f.push_back({x + "_SUMME", 'N', kSummeWidth, 0});
    f.push_back({x + "_MITTEL", 'N', mean_width(i), 1});
    f.push_back({x + "_MEDIAN", 'N', kMedianWidth, 1});
    for (int v = 0; v <= kHighest[i]; ++v) f.push_back({x + std::to_string(v), 'N', kCountWidth, 0});
  }
  return f;
}

// ------------------------------------------------------------ weights

Weighting unweighted() { return Weighting{}; }

// The classes keep their defaults r, +, 1 … 5, so with this scheme cover "3" weighs 4 and "5"
// weighs 10.
Weighting fixed_weighting() {
  Weighting w;
  w.weights = {1, 2, 3, 4, 6, 8, 10};
  return w;
}

// Only the first character of the cover is compared, and the first class whose first character
// matches wins. With fixed_weighting, cover "2a" matches class "2" and weighs 4. An empty cover or
// one that matches no class weighs 0, so its line adds nothing to the tallies.
int GEWICHT(const Weighting& w, std::string_view cover) {
  if (cover.empty()) return 0;
  for (int i = 0; i < kClasses; ++i)
    if (!w.classes[i].empty() && w.classes[i][0] == cover[0]) return w.weights[i];
  return 0;
}

// The default weighting gives "  r: 1  +: 1  1: 1" and so on for all seven classes.
std::string MACHE_GEW_(const Weighting& w) {
  std::string s;
  for (int i = 0; i < kClasses; ++i) s += "  " + w.classes[i] + ": " + std::to_string(w.weights[i]);
  return s;
}

// ------------------------------------------------------------ values

namespace {

// The whole number at the start of `s` (no sign), 0 when none.
int leading_number(std::string_view s) {
  // Reading stops at the first non-digit, or once v reaches 100000, so a long run of digits cannot
  // overflow int. Such a value is then above every highest value.
  int v = 0;
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000) v = v * 10 + (s[i++] - '0');
  return v;
}

}  // namespace

// Examples: " 5" gives 5, "x" gives 0, and "(7)" first gives 0 and then 7 from "7)". "10" with
// highest 9 gives 0, while "12" for F with highest 12 gives 12. The "(" case applies only when "("
// is the very first character.
int indicator_value(std::string_view text, int highest) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int v = leading_number(text.substr(i));
  if (v == 0 && !text.empty() && text[0] == '(') v = leading_number(text.substr(1, 2));
  return v > highest ? 0 : v;
}

// A value of 0 (x) adds its weight only to counts[0], so x lines are left out of the mean and the
// median. For example, value 7 with weight 4 adds 4 to anzahl, 28 to summe and 4 to counts[7]. The
// value must lie in 0 … kMaxValue, which indicator_value ensures for any highest up to 12.
void count_line(Tally& t, int value, int weight) {
  if (value > 0) {
    t.anzahl += weight;
    t.summe += static_cast<long long>(value) * weight;
  }
  t.counts[static_cast<std::size_t>(value)] += weight;
}

double mean(const Tally& t) {
  return t.anzahl == 0 ? 0.0 : static_cast<double>(t.summe) / static_cast<double>(t.anzahl);
}

// Rounds summe×10/anzahl half up in integers. Summe 23 over anzahl 4 (5.75) gives (460+4)/8 = 58,
// read as 5.8. Summe 21 over 4 (5.25) gives 424/8 = 53, read as 5.3.
long long mean_tenths(const Tally& t) {
  if (t.anzahl <= 0) return 0;
  return (t.summe * 20 + t.anzahl) / (2 * t.anzahl);
}

// The running weight c is summed from value 1 upward. When exactly half the weight lies at or
// below m, the median is halfway between m and the next value that has weight. For example,
// counts[3]=2 and counts[5]=2 (anzahl 4) set m=3 and then return (3+5)/2 = 4.0 at value 5.
double median(const Tally& t, int highest) {
  // Compared doubled, so that an odd weight sum needs no fraction.
  const long long h2 = t.anzahl;
  if (h2 == 0) return 0.0;
  long long c = 0;
  int m = 0;
  for (int v = 1; v <= highest; ++v) {
    c += t.counts[static_cast<std::size_t>(v)];
    if (m == 0 && 2 * c == h2) m = v;
    if (2 * c > h2) return m == 0 ? v : (m + v) / 2.0;
  }
  // Only when every weight sits at the last value's half: the median is m.
  return m;
}

// ------------------------------------------------------------ diagram

const std::array<std::string, 4>& bar_sets() {
  // Built once. Each entry ends in its full-cell and half-cell characters, and the Stern set has a
  // blank half cell.
  static const std::array<std::string, 4> sets{
      cp437::lit("Voll   █▄"), cp437::lit("Hell   ░ "), cp437::lit("Schmal ▌ "), "Stern  * "};
  return sets;
}

// b is the bar height in rows. top is b rounded up, and the top cell is half when b's fraction
// lies below about one half. With 6 rows and a maximum of 24: n=10 gives b=2.5, t=3.4999, top 3
// and a half cell; n=11 gives b=2.75 and a full cell; n=0 leaves every row blank. A weight above
// the maximum fills all rows and marks the top row with "^".
char diagram_cell(long long n, int z, const DiagramSettings& d) {
  const double b = static_cast<double>(d.rows) / d.max * static_cast<double>(n);
  const double t = b + 0.9999;
  const double top = std::floor(t);
  const double f = t - top;
  if (z > top) return ' ';
  if (z == d.rows && n > d.max) return '^';
  if (z == top) return f >= 0.5 ? d.full : d.half;
  return d.full;
}

std::vector<std::string> diagram_lines(const Tallies& t, const DiagramSettings& d) {
  static const std::string head = cp437::lit(
      "nGew┌─────L────┬─────T────┬────K─────┬───────F─────┬─────R────┬─────N────┐");
  static const std::string labels = cp437::lit(
      "    │x123456789│x123456789│x123456789│x123456789012│x123456789│x123456789│");
  static const std::string bottom = cp437::lit(
      "    └──────────┴──────────┴──────────┴─────────────┴──────────┴──────────┘");
  const char bar = '\xB3';
  // Each column's cells from the bottom up, as diagram_cell gives them.
  constexpr std::size_t kColumns = [] {
    std::size_t n = 0;
    for (int h : kHighest) n += static_cast<std::size_t>(h) + 1;
    return n;
  }();
  // Pointers to the counts, collected once in column order, so each row walks the columns without
  // recomputing indicator and value.
  std::array<const long long*, kColumns> counts{};
  std::size_t c = 0;
  for (int i = 0; i < kIndicators; ++i)
    for (int v = 0; v <= kHighest[i]; ++v) counts[c++] = &t[static_cast<std::size_t>(i)].counts[static_cast<std::size_t>(v)];
  std::vector<std::string> out;
  // The capacity covers the empty line, the heading, the rows, the labels, the bottom line and two
  // empty lines.
  out.reserve(static_cast<std::size_t>(d.rows) + 6);
  out.emplace_back();
  out.push_back(head);
  for (int z = d.rows; z >= 1; --z) {
    // The row label is the weight that row stands for. With the defaults, row 6 gives 24 and row 1
    // gives 4.
    const long long label = std::llround(static_cast<double>(z) * d.max / d.rows);
    std::string& line = out.emplace_back();
    line.reserve(5 + kColumns + kIndicators);
    append_integer(line, label, 3);
    line += ' ';
    line += bar;
    c = 0;
    for (int i = 0; i < kIndicators; ++i) {
      for (int v = 0; v <= kHighest[i]; ++v) line += diagram_cell(*counts[c++], z, d);
      line += bar;
    }
  }
  out.push_back(labels);
  out.push_back(bottom);
  out.emplace_back();
  out.emplace_back();
  return out;
}

std::vector<std::string> summary_lines(const Tallies& t) {
  std::vector<std::string> out{"         _", "   nGew  x   Med   x"};
  // The second heading line gets the value labels 1 to 12, three characters each.
  for (int v = 1; v <= kMaxValue; ++v) append_integer(out[1], v, 3);
  for (int i = 0; i < kIndicators; ++i) {
    const Tally& x = t[static_cast<std::size_t>(i)];
    std::string& line = out.emplace_back(1, kLetters[i]);
    line += ':';
    append_integer(line, x.anzahl, 4);
    append_tenths(line, mean_tenths(x), 5);
    // The median is a whole or a half value.
    append_tenths(line, std::llround(median(x, kHighest[i]) * 10), 5);
    line += ' ';
    for (int v = 0; v <= kHighest[i]; ++v) append_integer(line, x.counts[static_cast<std::size_t>(v)], 3);
  }
  return out;
}

// ------------------------------------------------------------ matching

int ZW_ARTAEHN(std::string_view name, std::string_view other) {
  // The comparison is case-sensitive over both names padded to 50 characters. "Poa annua" against
  // "Poa alpina" gives 5, and two equal names give 49 because the padding blanks count as equal
  // too.
  const std::string a = text::pad(name, kNameWidth), b = text::pad(other, kNameWidth);
  int n = 0;
  while (n < kNameWidth - 1 && a[static_cast<std::size_t>(n)] == b[static_cast<std::size_t>(n)]) ++n;
  return n;
}

// The best layer r starts at 0, so without any smaller layer the group's first entry is the
// result. For wanted "F" with entries of layers B, D and G under the exact name, B and D update r
// in turn and G stops the walk, giving entry 1 (D). Layers are compared as unsigned bytes. The
// caller indexes group by the returned entry, so group must not be empty.
WalkResult walk_species(const std::vector<TableEntry>& group, bool table_ends,
                        std::string_view name, char wanted, int zuordsch) {
  (void)table_ends;  // rules 4 and 5 end alike: R is taken or asked for
  const std::string exact = text::pad(name, kNameWidth);
  const std::string upper = cp437::upper(exact);
  const Outcome best = zuordsch == 2 ? Outcome::kAutoAssigned : Outcome::kAskLayer;
  std::size_t r = 0;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const TableEntry& e = group[i];
    const std::string en = text::pad(e.name, kNameWidth);
    // 1. The wanted layer, or an entry for every layer.
    if (cp437::upper(en) == upper && (e.layer == wanted || e.layer == ' '))
      return {Outcome::kAssigned, i};
    if (en == exact) {
      // 2. A smaller layer: the best so far.
      if (static_cast<unsigned char>(e.layer) < static_cast<unsigned char>(wanted)) {
        r = i;
        continue;
      }
      // 3. Past the wanted layer.
      return {best, r};
    }
    // 4. The same name in other letter case: the species' own entries end.
    return {best, r};
  }
  // 4. Another species follows, or 5. the table ends.
  return {best, r};
}

std::string agreement_hint(std::string_view name, int agree) {
  // The blanks inside the agreeing part show which word differs first. "Poa annua" against "Poa
  // alpina" agrees in "Poa a", which holds one blank, giving the species hint. Each hint is 11
  // characters wide.
  int blanks = 0;
  for (int i = 0; i < agree && i < static_cast<int>(name.size()); ++i)
    if (name[static_cast<std::size_t>(i)] == ' ') ++blanks;
  switch (blanks) {
    case 0: return " Gattung?? ";
    case 1: return " Art??     ";
    case 2: return " Unterart??";
    default: return "";
  }
}

// ------------------------------------------------------------ protocol

std::vector<std::string> protocol_entry(Event e, char layer, std::string_view name,
                                        const TableEntry& entry) {
  // The heads are indexed by the Event value, so their order must follow the enum. The two skips
  // write only the head line.
  static const char* const kHeads[] = {"** autom. zugeordnet : ", "** autom. \x81" "bersprung.: ",
                                       "** manuell zugeordnet: ", "** manuell \x81" "bersprun.: ",
                                       "** manuell definiert : "};
  std::vector<std::string> out{kHeads[static_cast<int>(e)] + std::string(1, layer) + " " +
                               text::pad(name, kNameWidth)};
  if (e == Event::kAutoAssigned || e == Event::kManualAssigned || e == Event::kManualDefined)
    out.push_back("   " + text::pad(entry.values, kValuesWidth) + " " + std::string(1, entry.layer) +
                  " " + text::pad(entry.name, kNameWidth));
  return out;
}

// ------------------------------------------------------------ list lines

std::string species_line(char shown_layer, std::string_view cover, std::string_view name) {
  // A missing cover shows as a blank.
  return std::string(1, shown_layer) + " " + std::string(1, cover.empty() ? ' ' : cover[0]) + " " +
         text::pad(name, kNameWidth);
}

PairValues pair_values(const AssignedPair& pair) {
  PairValues v;
  // 'j' is written by the automatic assignment and 'J' by the manual dialog, and both count. A
  // blank or "N" flag does not.
  v.assigned = pair.flag == 'j' || pair.flag == 'J';
  v.values = text::pad(pair.values, kValuesWidth);
  std::size_t at = 0;
  for (int i = 0; i < kIndicators; ++i) {
    const std::size_t width = static_cast<std::size_t>(kValueWidths[i]);
    // The padded block is cut at offsets 0, 3, 6, 9, 13 and 16 by kValueWidths.
    v.numbers[static_cast<std::size_t>(i)] = indicator_value(std::string_view(v.values).substr(at, width), kHighest[i]);
    at += width;
  }
  return v;
}

// The cases are checked in order, and only a line that passes all three checks is counted.
// ZWAUSGSCH's default "F" followed by blanks also contains a blank, so lines with layer F or with
// a blank layer are counted.
void append_line_tail(std::string& out, char stored_layer, std::string_view cover, const PairValues* pair,
                      const Weighting& w, std::string_view layers, Tallies& t) {
  if (!pair) {
    out += kNotFound;
    return;
  }
  if (!pair->assigned) {
    out += kNotChosen;
    return;
  }
  if (layers.find(stored_layer) == std::string_view::npos) {
    out += kLayerNotChosen;
    return;
  }
  const int weight = GEWICHT(w, cover);
  // Every indicator is counted with the line's weight, including x values into counts[0], and a
  // weight of 0 adds nothing anywhere.
  for (int i = 0; i < kIndicators; ++i)
    count_line(t[static_cast<std::size_t>(i)], pair->numbers[static_cast<std::size_t>(i)], weight);
  out += pair->values;
  append_integer(out, weight, 3);
}

// For a single line. Callers that meet the same pair many times read it once with pair_values and
// call append_line_tail.
std::string evaluate_line(char stored_layer, std::string_view cover, const AssignedPair* pair,
                          const Weighting& w, std::string_view layers, Tallies& t) {
  std::string out;
  if (!pair) {
    append_line_tail(out, stored_layer, cover, nullptr, w, layers, t);
  } else {
    const PairValues v = pair_values(*pair);
    append_line_tail(out, stored_layer, cover, &v, w, layers, t);
  }
  return out;
}

// ------------------------------------------------------------ means file

std::string means_file_text(const std::string& file_text, const std::string& table_name,
                            const std::string& table_title, const std::string& date,
                            const std::string& time, const std::string& gew_string,
                            const std::vector<ResultRow>& rows) {
  // The lines end in carriage return and line feed.
  const std::string nl = "\r\n";
  // The headings follow the column widths: each column's heading gains the
  // blanks its count field is wider than four.
  const std::string wider(static_cast<std::size_t>(kAnzahlWidth - 4), ' ');
  static const char* const kHead1[] = {"      L", "        T", "        K",
                                       "         F", "        R", "        N"};
  static const char* const kHead2[] = {"        n Mw", "     n Mw", "     n Mw",
                                       "     n  Mw", "     n Mw", "     n Mw"};
  std::string h1 = "Aufnahme-", h2 = "nummer";
  for (int i = 0; i < kIndicators; ++i) {
    h1 += wider + kHead1[i];
    h2 += wider + kHead2[i];
  }
  std::string s;
  s += "Datei : " + file_text + nl;
  s += "Zeigerwerte: " + table_name + " " + table_title + nl;
  s += "Erstellt am " + date + " um " + time + nl;
  s += nl;
  s += "n  .. Anzahl der in die Berechnung mit einbezogener Werte" + nl;
  s += "Mw .. Arithmetischer Mittelwert" + nl;
  s += "Gewichtung: " + gew_string + nl;
  s += nl;
  s += h1 + nl + h2 + nl;
  // The rule is 64 dashes plus the widening blanks of the six headings, which is 82 with a count
  // width of 7.
  s += std::string(64 + 6 * wider.size(), '-') + nl;
  for (const ResultRow& r : rows) {
    // Each row is the padded relevé code, then for every indicator its count and its mean with one
    // decimal, the mean being four wide for F and three for the others.
    std::string line = text::pad(r.code, 8) + " :";
    for (int i = 0; i < kIndicators; ++i)
      line += " " + num(r.anzahl[static_cast<std::size_t>(i)], kAnzahlWidth) + " " +
              dec1(r.mittel[static_cast<std::size_t>(i)], mean_width(i));
    s += line + nl;
  }
  return s;
}

}  // namespace orvex::indicator
