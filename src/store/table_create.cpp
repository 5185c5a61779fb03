/*
 * Builds tables from field descriptions held either in a structure-description table or in a
 * definition text. create_from_structure reads each visible description record into a FieldSpec
 * and passes the list to WorkAreas::create; copy_structure_extended writes a table's fields back
 * out as such records. o5dcreate chains the pieces: it parses the text, writes a temporary
 * description table through the selected area and closes it. It then builds the real table from
 * that description and removes the temporary file, whether or not the build succeeded. Character
 * widths are split into FIELD_LEN and FIELD_DEC * 256 on the way out and joined again on the way
 * in.
 */
#include "store/table_create.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_seam.h"

namespace orvex::store {

namespace {

// The structure table is a scratch file: gone or not, the creation's own
// outcome is what the caller hears about.
void remove_quietly(const std::string& dos_name) {
  try {
    // Any failure to remove is swallowed, so a leftover scratch file never replaces the real error
    // or result.
    platform::file_seam().remove(platform::resolve_path(dos_name));
  } catch (const platform::FileError&) {
  }
}

}  // namespace

std::vector<FieldSpec> structure_fields() {
  return {{"FIELD_NAME", 'C', 10, 0},
          {"FIELD_TYPE", 'C', 1, 0},
          {"FIELD_LEN", 'N', 3, 0},
          {"FIELD_DEC", 'N', 3, 0}};
}

void create_structure_table(WorkAreas& areas, const std::string& dos_name) {
  areas.create(dos_name, structure_fields());
}

void create_from_structure(WorkAreas& areas, const std::string& dos_name,
                           const std::string& structure_dos_name) {
  // The selected area is closed before anything is read, so it is left closed even when reading
  // the description fails.
  areas.current().close();
  std::vector<FieldSpec> specs;
  {
    // desc lives only in this block, so the description table is closed before the new table is
    // created.
    auto desc = DbfTable::open(
        platform::resolve_path(WorkAreas::with_default_extension(structure_dos_name)),
        DbfTable::Access::kExclusive, "CREATE");
    const RecordLayout& l = desc->layout();
    const int name = l.find("FIELD_NAME"), type = l.find("FIELD_TYPE"), len = l.find("FIELD_LEN"),
              dec = l.find("FIELD_DEC");
    // All four fields must exist; any other fields in the description table are ignored.
    if (name < 0 || type < 0 || len < 0 || dec < 0)
      throw DbError("invalid field definition", "CREATE", "not a structure table");
    auto text = [&](const char* rec, int i) {
      const Field& f = l.fields[static_cast<std::size_t>(i)];
      return std::string(rec + f.offset, static_cast<std::size_t>(f.width));
    };
    const bool hide = areas.deleted_hidden();
    desc->scan(1, [&](uint32_t, const char* rec) {
      if (hide && rec[0] == '*') return true;
      FieldSpec s;
      s.name = text(rec, name);
      while (!s.name.empty() && s.name.back() == ' ') s.name.pop_back();
      while (!s.name.empty() && s.name.front() == ' ') s.name.erase(0, 1);
      std::string t = text(rec, type);
      s.type = t.empty() ? ' ' : cp437::upper(t[0]);
      int width = static_cast<int>(parse_number(text(rec, len)));
      int decimals = static_cast<int>(parse_number(text(rec, dec)));
      if (s.type == 'C') {
        // Example: FIELD_LEN 44 and FIELD_DEC 1 give a character width of 44 + 256 = 300, with no
        // decimals.
        s.width = width + 256 * decimals;
        s.decimals = 0;
      } else {
        s.width = width;
        s.decimals = decimals;
      }
      specs.push_back(s);
      return true;
    });
  }
  areas.create(dos_name, specs);
}

void copy_structure_extended(WorkAreas& areas, const std::string& dos_name) {
  const RecordLayout layout = areas.current().layout();
  std::string host = platform::resolve_for_create(WorkAreas::with_default_extension(dos_name));
  auto t = DbfTable::create(host, structure_fields(), "COPY STRUCTURE");
  for (const Field& f : layout.fields) {
    std::string rec = t->blank_record();
    // The fixed offsets follow structure_fields: FIELD_NAME at 1 to 10, FIELD_TYPE at 11,
    // FIELD_LEN at 12 to 14 and FIELD_DEC at 15 to 17.
    rec.replace(1, f.name.size(), f.name);
    rec[11] = f.type;
    // Example: a character field of width 300 is written as length 44 and decimals 1.
    int len = f.type == 'C' ? f.width % 256 : f.width;
    int dec = f.type == 'C' ? f.width / 256 : f.decimals;
    rec.replace(12, 3, *format_number(len, 3, 0));
    rec.replace(15, 3, *format_number(dec, 3, 0));
    t->append_record(rec.data());
  }
  // The table is closed when t goes out of scope.
  t->flush();
}

std::vector<FieldSpec> parse_field_definitions(std::string_view text) {
  std::string up = cp437::upper(text);
  std::vector<std::string> tokens;
  std::string cur;
  for (char c : up) {
    unsigned char u = static_cast<unsigned char>(c);
    // Separators are bytes up to the blank and ASCII punctuation other than "_". Bytes 128 and
    // above belong to tokens, so code-page letters stay in names.
    bool sep = u <= ' ' || (u < 128 && std::ispunct(u) && c != '_');
    if (sep) {
      if (!cur.empty()) tokens.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) tokens.push_back(std::move(cur));
  std::vector<FieldSpec> specs;
  // Example: "AAZEILE,C,70.0;ALFDNR,N,4.0" gives eight tokens and so two fields: AAZEILE C 70 0
  // and ALFDNR N 4 0.
  for (std::size_t i = 0; i < tokens.size(); i += 4) {
    std::size_t left = tokens.size() - i;
    if (left < 3) throw DbError("invalid field definition", "CREATE", tokens[i]);
    auto number = [&](const std::string& t) {
      for (char c : t)
        if (c < '0' || c > '9') throw DbError("invalid field definition", "CREATE", t);
      return static_cast<int>(parse_number(t));
    };
    FieldSpec s;
    s.name = tokens[i];
    // The type must be a single character.
    if (tokens[i + 1].size() != 1) throw DbError("invalid field definition", "CREATE", tokens[i + 1]);
    s.type = tokens[i + 1][0];
    s.width = number(tokens[i + 2]);
    s.decimals = left >= 4 ? number(tokens[i + 3]) : 0;
    specs.push_back(s);
  }
  return specs;
}

void o5dcreate(WorkAreas& areas, const std::string& dos_name, std::string_view definition,
               const std::string& temp_name) {
  // Tokenise first: a bad text leaves the selected area as it was.
  std::vector<FieldSpec> specs = parse_field_definitions(definition);
  areas.current().close();
  // Opens the new description table in the selected area, so `a` below refers to it.
  create_structure_table(areas, temp_name);
  Area& a = areas.current();
  for (const FieldSpec& s : specs) {
    a.append_blank();
    a.replace("FIELD_NAME", s.name);
    a.replace("FIELD_TYPE", std::string(1, s.type));
    // The width goes in as given; a character field wider than 999 would
    // not fit FIELD_LEN, so it is split by the FIELD_DEC * 256 rule.
    int len = s.width, dec = s.decimals;
    // Example: width 1000 is stored as FIELD_LEN 232 and FIELD_DEC 3, since 3 * 256 + 232 = 1000.
    if (s.type == 'C' && len > 999) {
      dec = len / 256;
      len %= 256;
    }
    a.replace("FIELD_LEN", static_cast<double>(len));
    a.replace("FIELD_DEC", static_cast<double>(dec));
  }
  // The temporary table is closed here; it is read back by name below.
  a.close();
  try {
    create_from_structure(areas, dos_name, temp_name);
  } catch (...) {
    // Removes the description and rethrows the original error unchanged.
    remove_quietly(temp_name);
    throw;
  }
  remove_quietly(temp_name);
}

}  // namespace orvex::store
