/*
 * Holds what the import screens share. directory_names() lists the files, cannot_open() and
 * key_says_yes() handle the screen, and existing_codes() gathers the relevé codes from area 4.
 * SourceTable reads a source table, reusing the table of a work area that already holds the file
 * and opening it itself only when none does. put_text() and put_number() write single fields into
 * raw record bytes; RecordImage builds new records with them, and FieldCopier uses them to convert
 * records between two layouts, pairing fields by name once at construction.
 */
#include "import/import_common.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "fileset/tables.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "store/work_areas.h"
#include "ui/keyboard.h"
#include "ui/screen_services.h"

namespace orvex::import {

using cp437::lit;

std::vector<std::string> directory_names(const std::vector<std::string>& patterns) {
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (const std::string& p : patterns) {
    for (const platform::DirEntry& e : platform::find_all(p, 0)) {
      // Skips directories and volume labels; the set drops a name that a second pattern matches
      // again.
      if (e.attr & (platform::kAttrDirectory | platform::kAttrLabel)) continue;
      if (seen.insert(e.name).second) names.push_back(e.name);
    }
  }
  // Names compare by their code page 437 upper case, and names equal in that case fall back to
  // their raw bytes, so the order is fixed: "A.O5O" sorts before "a.o5o".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = cp437::upper(a);
    const std::string ub = cp437::upper(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

void cannot_open(const std::string& name) {
  ui::clear_screen();
  ui::write_at(1, 1, "Datei " + name + lit(" konnte nicht geöffnet werden"));
  ui::keyboard().wait();
}

bool key_says_yes() {
  const int k = ui::keyboard().wait();
  return k == 'j' || k == 'J';
}

ExistingCodes existing_codes() {
  store::Area& h = frame::db().area(fileset::kAreaReleve);
  const store::Field& f = h.field(h.field_index(fileset::fld::ORIG_AUFNR));
  std::vector<std::string> codes;
  // Takes the ORIG_AUFNR bytes at the field's full width; ExistingCodes drops the trailing blanks.
  h.for_each_visible([&](const char* rec) {
    codes.emplace_back(rec + f.offset, static_cast<std::size_t>(f.width));
    return true;
  });
  return ExistingCodes(codes);
}

store::Area* area_holding(const std::string& host_path) {
  store::WorkAreas& w = frame::db();
  // Searches areas 1 to kAreas-1. A plain string match is tried first; std::filesystem::equivalent
  // with an error_code gives false instead of throwing when a path cannot be checked.
  for (int n = 1; n < store::WorkAreas::kAreas; ++n) {
    store::Area& a = w.area(n);
    if (!a.used()) continue;
    std::error_code ec;
    if (a.path() == host_path || std::filesystem::equivalent(a.path(), host_path, ec)) return &a;
  }
  return nullptr;
}

SourceTable::SourceTable(const std::string& dos_name) {
  const std::string host =
      platform::resolve_path(store::WorkAreas::with_default_extension(dos_name));
  // table_ then points into the area, and owned_ stays empty, so that area has to stay open while
  // this SourceTable is used.
  if (store::Area* a = area_holding(host)) {
    table_ = &a->table();
    return;
  }
  // Opens in shared or exclusive mode, as the program's shared_open setting says.
  owned_ = store::DbfTable::open(host,
                                 frame::db().shared_open() ? store::DbfTable::Access::kShared
                                                           : store::DbfTable::Access::kExclusive);
  table_ = owned_.get();
}

void SourceTable::scan(const std::function<void(uint32_t, const char*)>& f) {
  const bool hide = frame::db().deleted_hidden();
  table_->scan(1, [&](uint32_t recno, const char* rec) {
    // The first byte '*' marks a deleted record; deleted records are passed on too when the
    // setting does not hide them.
    if (!(hide && rec[0] == '*')) f(recno, rec);
    return true;
  });
}

// ------------------------------------------------------------ record images

namespace {

bool numeric(const store::Field& f) { return f.type == 'N' || f.type == 'F'; }

}  // namespace

void put_text(std::string& rec, const store::Field& f, std::string_view value) {
  if (numeric(f)) {
    // All-blank text leaves a numeric field blank rather than writing a zero.
    if (value.find_first_not_of(' ') == std::string_view::npos) {
      std::memset(rec.data() + f.offset, ' ', static_cast<std::size_t>(f.width));
      return;
    }
    put_number(rec, f, store::parse_number(value));
    return;
  }
  const std::size_t w = static_cast<std::size_t>(f.width);
  // Longer text is cut to the width, and shorter text is padded with blanks.
  const std::size_t n = std::min(w, value.size());
  std::memcpy(rec.data() + f.offset, value.data(), n);
  std::memset(rec.data() + f.offset + n, ' ', w - n);
}

void put_number(std::string& rec, const store::Field& f, double value) {
  if (!numeric(f)) {
    // A number for a character field is formatted in 20 characters, stripped of its leading
    // blanks, and then passed to put_text, so it stands left-aligned and cut to the field.
    std::string t = store::format_number_or_stars(value, 20, f.decimals);
    t.erase(0, t.find_first_not_of(' '));
    put_text(rec, f, t);
    return;
  }
  const std::string t = store::format_number_or_stars(value, f.width, f.decimals);
  // Copies exactly the field's width of the formatted text over the field.
  std::memcpy(rec.data() + f.offset, t.data(), static_cast<std::size_t>(f.width));
}

RecordImage::RecordImage(const store::RecordLayout& layout) : layout_(layout) {
  // All blanks, including the deletion flag in the first byte, so a new record starts out not
  // deleted.
  blank_.assign(static_cast<std::size_t>(layout.record_length), ' ');
  rec_ = blank_;
}

void RecordImage::reset() { rec_ = blank_; }

RecordImage& RecordImage::text(std::string_view field, std::string_view value) {
  const int i = layout_.find(field);
  // An unknown field name throws UnknownField, tagged "REPLACE".
  if (i < 0) throw store::UnknownField("REPLACE", std::string(field));
  put_text(rec_, layout_.fields[static_cast<std::size_t>(i)], value);
  return *this;
}

RecordImage& RecordImage::number(std::string_view field, double value) {
  const int i = layout_.find(field);
  if (i < 0) throw store::UnknownField("REPLACE", std::string(field));
  put_number(rec_, layout_.fields[static_cast<std::size_t>(i)], value);
  return *this;
}

FieldCopier::FieldCopier(const store::RecordLayout& from, const store::RecordLayout& to)
    : from_(from), to_(to) {
  blank_.assign(static_cast<std::size_t>(to.record_length), ' ');
  for (std::size_t i = 0; i < from.fields.size(); ++i) {
    const int t = to.find(from.fields[i].name);
    if (t < 0) continue;
    const store::Field& a = from.fields[i];
    const store::Field& b = to.fields[static_cast<std::size_t>(t)];
    // A field whose type, width and decimals all match is copied byte for byte. Fields missing
    // from `to` are skipped, and fields of `to` that have no partner stay blank.
    const bool raw = a.type == b.type && a.width == b.width && a.decimals == b.decimals;
    pairs_.push_back({static_cast<int>(i), t, raw});
  }
}

std::string FieldCopier::copy(const char* from_record) const {
  std::string out = blank_;
  for (const Pair& p : pairs_) {
    const store::Field& a = from_.fields[static_cast<std::size_t>(p.from)];
    const store::Field& b = to_.fields[static_cast<std::size_t>(p.to)];
    std::string_view v(from_record + a.offset, static_cast<std::size_t>(a.width));
    if (p.raw) {
      std::memcpy(out.data() + b.offset, v.data(), v.size());
      continue;
    }
    // Strips the leading blanks of a right-aligned number so that its digits start the character
    // field; an all-blank number becomes empty text.
    if (numeric(a) && !numeric(b)) {
      const std::size_t s = v.find_first_not_of(' ');
      v = s == std::string_view::npos ? std::string_view() : v.substr(s);
    }
    put_text(out, b, v);
  }
  return out;
}

}  // namespace orvex::import

namespace orvex::import {

bool open_in_scratch(const std::string& name) {
  store::WorkAreas& w = frame::db();
  // Selects the scratch area first, because dbuse opens into the current area.
  w.select(fileset::kAreaScratch);
  int r = -1;
  try {
    r = w.dbuse(name);
  } catch (const store::OpenError&) {
    // An OpenError closes whatever the scratch area holds and counts as a failure, just like any
    // dbuse result other than 1.
    w.current().close();
    r = -1;
  }
  if (r == 1) return true;
  cannot_open(name);
  return false;
}

}  // namespace orvex::import
