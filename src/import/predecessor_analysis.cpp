/*
 * Checks a predecessor table's records before any conversion: it confirms the five required fields
 * exist, cuts the records into runs of one relevé number, and for each run counts repeated
 * numbers, codes the file set already has and codes that break the rules, while collecting
 * distinct layers and cover values. stop() turns the counts into one stop reason, the first that
 * is non-zero. Two helpers shape the species names and layer letters of the converted lines.
 */
#include "import/predecessor_analysis.h"

#include <algorithm>
#include <set>

#include "store/field.h"

namespace orvex::import {

namespace {

std::string trim(std::string_view v) {
  const std::size_t b = v.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(v.substr(b, v.find_last_not_of(' ') - b + 1));
}

std::string trim_right(std::string_view v) {
  const std::size_t e = v.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(v.substr(0, e + 1));
}

}  // namespace

std::vector<std::string> missing_predecessor_fields(const store::RecordLayout& layout) {
  std::vector<std::string> out;
  for (const char* f : kPredecessorFields)
    if (layout.find(f) < 0) out.emplace_back(f);
  return out;
}

int PredecessorAnalysis::stop() const {
  // The order sets priority: a table with both repeated numbers and bad codes stops with 1.
  if (repeated > 0) return 1;
  if (existing > 0) return 2;
  if (bad_codes > 0) return 3;
  if (covers_outside > 0) return 4;
  return 0;
}

PredecessorAnalysis analyse_predecessor(const std::vector<PredecessorRecord>& records,
                                        std::string_view project, const ExistingCodes& existing,
                                        std::string_view scale) {
  PredecessorAnalysis a;
  // Numbers are told apart by the four characters their code carries, so
  // two numbers that would give one code count as repeated too.
  std::set<std::string> seen_codes;
  std::set<std::string> layers;
  // i moves only inside the run loop, so AUFN values 5, 5, 7, 5 give three groups, 5 with count 2,
  // then 7, then 5 again, which counts as repeated.
  for (std::size_t i = 0; i < records.size();) {
    PredecessorGroup g;
    g.number = records[i].number;
    g.code = predecessor_code(project, g.number);
    g.first = i;
    while (i < records.size() && records[i].number == g.number) ++i;
    g.count = i - g.first;

    const std::string shown = predecessor_number_text(g.number);
    if (!seen_codes.insert(g.code.substr(4)).second) {
      ++a.repeated;
      a.conflicts += shown + ", ";
    } else {
      a.seen += shown + ",";
    }
    if (existing.has(g.code)) {
      ++a.existing;
      a.conflicts += g.code + ", ";
    }
    // A code must be exactly 8 characters as well as pass the character test.
    if (!code_characters_ok(g.code) || g.code.size() != 8) {
      ++a.bad_codes;
      a.invalid += g.code + ", ";
    }
    for (std::size_t r = g.first; r < i; ++r) {
      const PredecessorRecord& rec = records[r];
      if (layers.insert(rec.layer).second) a.layers.push_back(rec.layer);
      // Both tests look for the text as a piece of the other text, as the
      // predecessor did: the value 2 counts as present when 2m is.
      const std::string cover = " " + trim(rec.cover);
      if (a.covers.find(cover) == std::string::npos) a.covers += cover;
      // The count is per record, not per distinct value, and an all-blank scale turns the test
      // off.
      if (trim(scale).size() > 0 && scale.find(cover) == std::string_view::npos) ++a.covers_outside;
    }
    a.groups.push_back(std::move(g));
  }
  return a;
}

std::string predecessor_species_name(std::string_view genus, std::string_view epithet) {
  const std::string g = trim_right(genus);
  const std::string e = trim_right(epithet);
  if (g.empty()) return e;
  return g + " " + e;
}

char layer_letter_of_description(std::string_view description) {
  return description.empty() ? ' ' : description.front();
}

}  // namespace orvex::import
