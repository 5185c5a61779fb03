#pragma once
// Small raw tables and file-set values for the tests of the format writers.
#include <string>
#include <vector>

#include "export/export_sources.h"
#include "export/raw_table.h"
#include "platform/text.h"

namespace orvex::exports::testdata {

// Layers A, B, F and G carry the user codes a, b, K and M.
inline FileSetFacts facts() {
  FileSetFacts f;
  f.file_name = "PROJ.O5O";
  f.title = text::pad("Magerrasen am Hang", 50);
  f.strskala = "ABFG";
  f.strdiskrli = "abKM      ";
  return f;
}

// Species codes: the first four letters of the genus and of the epithet,
// "_" for missing ones ("Abies alba" -> "Abiealba", "Moos" -> "Moos____").
inline std::string code_of(const std::string& name) {
  const size_t blank = name.find(' ');
  std::string genus = name.substr(0, blank), rest = blank == std::string::npos ? "" : name.substr(blank + 1);
  std::string code = genus.substr(0, 4);
  code.resize(4, '_');
  std::string second = rest.substr(0, 4);
  second.resize(4, '_');
  return code + second;
}

inline RawTableHooks hooks() {
  RawTableHooks h;
  h.species_code = code_of;
  h.user_layer = [](char letter) { return facts().user_layer(letter); };
  return h;
}

// The relevé values as the relevé table and the raw table both see them.
inline ExportSources sources_of(const std::vector<ReleveValues>& releves) {
  ExportSources src;
  src.facts = facts();
  uint32_t recno = 0;
  for (const ReleveValues& r : releves) {
    ReleveRecord rec;
    rec.recno = ++recno;
    rec.code = r.code;
    rec.langtitel = text::pad(r.code + " Titel " + r.code, 63);
    rec.excluded = r.excluded;
    rec.datenzahl = std::to_string(r.lines.size());
    for (const LineValues& l : r.lines) {
      SpeciesLine s;
      s.name = l.name;
      s.str = l.str;
      s.deck = text::pad(l.deck, 4);
      s.soz = text::pad(l.soz, 2);
      s.vit = text::pad(l.vit, 1);
      s.code = code_of(l.name);
      rec.lines.push_back(s);
    }
    src.releves.push_back(rec);
  }
  return src;
}

inline RawTable table_of(const std::vector<ReleveValues>& releves) { return build_raw_table(releves, hooks()); }

// The row of a name and layer.
inline size_t row_of(const RawTable& t, const std::string& name, char str) {
  for (size_t r = 0; r < t.row_count(); ++r)
    if (t.row(r).ARTNAME == name && t.row(r).STR == str) return r;
  return static_cast<size_t>(-1);
}

// A text's lines without their CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

// n relevés "R______1" ... each naming the species `names` in the herb layer
// with cover "1".
inline std::vector<ReleveValues> releves_with(size_t n, const std::vector<std::string>& names) {
  std::vector<ReleveValues> out;
  for (size_t i = 1; i <= n; ++i) {
    ReleveValues r;
    std::string nr = std::to_string(i);
    r.code = "R" + std::string(7 - nr.size(), '_') + nr;
    for (const std::string& name : names) r.lines.push_back({name, 'F', "1", "", ""});
    out.push_back(r);
  }
  return out;
}

}  // namespace orvex::exports::testdata
