#include "species/species_code.h"

#include "platform/cp437.h"

namespace orvex::species {
namespace {

// Characters that end a word of a species name when looking for its second
// word ("Dryopteris filix-mas" -> "filix", "Carex flacca {x}" -> "flacca").
bool is_word_separator(char c) {
  switch (c) {
    case ' ': case '.': case ',': case ';': case '-': case '(': case ')':
      return true;
    default:
      return false;
  }
}

// The first `width` characters of `s`, padded with `fill` on the right.
std::string left_padded(std::string_view s, std::size_t width, char fill) {
  std::string out(s.substr(0, width));
  out.resize(width, fill);
  return out;
}

}  // namespace

std::string propose_code(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);

  // The first four characters are taken as they stand, separators included:
  // "Poa annua" keeps its blank, which becomes the "_" of "Poa_annu".
  std::string code = left_padded(name, 4, ' ');

  std::size_t i = 0;
  while (i < name.size() && !is_word_separator(name[i])) ++i;
  while (i < name.size() && is_word_separator(name[i])) ++i;
  std::size_t end = i;
  while (end < name.size() && !is_word_separator(name[end]) && end - i < 4) ++end;
  code += left_padded(name.substr(i, end - i), 4, ' ');

  // Every code input forces the first character to upper case, so a proposal
  // made from a name typed in lower case (an imported one) ends up the same.
  code[0] = cp437::upper(code[0]);
  return blanks_to_underscores(code);
}

bool derive_code(std::string& name, std::string& code) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  name.erase(0, first);
  if (code.empty() || code.front() == ' ') {
    code = propose_code(name);
  } else {
    code = blanks_to_underscores(left_padded(code, kCodeWidth, ' '));
    code[0] = cp437::upper(code[0]);
  }
  return true;
}

std::string blanks_to_underscores(std::string_view code) {
  std::string out(code);
  for (char& c : out) {
    if (c == ' ') c = '_';
  }
  return out;
}

std::string code_key(std::string_view code) {
  return cp437::upper(left_padded(code, kCodeKeyWidth, ' '));
}

bool codes_clash(std::string_view a, std::string_view b) {
  return code_key(a) == code_key(b);
}

}  // namespace orvex::species
