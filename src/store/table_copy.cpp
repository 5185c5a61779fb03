/*
 * Moves records between an open work area and either a new table or a text file, in both
 * directions. Outgoing copies walk the source's visible records through for_each_visible and
 * gather them before writing: about 4 MiB of records at a time for a table, or TextWriter's buffer
 * for text. finish must be TextWriter's last call, because it adds the end byte and cuts the file
 * there. Incoming copies read the whole text file, or scan the whole table, and append record by
 * record; each record starts as the target's blank record, so any field not filled stays blank.
 * put_field is the one rule for fitting a text value into a field, and pair_fields matches the
 * fields of two tables by name.
 */
#include "store/table_copy.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/file_seam.h"

namespace orvex::store {

namespace {

// Byte 26 marks the end of text: finish writes it after the last line, and read_text drops it and
// everything after it.
constexpr char kEndByte = 26;

// Sequential output through the file seam in large blocks; finish() writes
// the end byte and cuts the file there.
class TextWriter {
 public:
  // The file is opened at construction, so a target that cannot be created fails before any record
  // is read. The seam's error becomes OpenError with its DOS code and the operation name.
  TextWriter(const std::string& host_path, const char* operation) : operation_(operation) {
    try {
      file_ = platform::file_seam().open(host_path, platform::OpenMode::kCreate);
    } catch (const platform::FileError& e) {
      throw OpenError(operation, host_path, e.dos_code());
    }
    // Leaves slack beyond a full block, because callers append a whole line before maybe_flush
    // checks the size.
    buf_.reserve(kBlock + 4096);
  }
  // Callers append straight into this string and then call maybe_flush. The writer alone tracks
  // the file offset, so bytes reach the file in the order they were appended.
  std::string& buffer() { return buf_; }
  // Writes only once at least kBlock bytes are waiting, so the writer never splits a line itself.
  // A block written may therefore exceed kBlock by up to one line.
  void maybe_flush() {
    if (buf_.size() >= kBlock) flush();
  }
  void flush() {
    if (buf_.empty()) return;
    try {
      // Writes at the running offset and only then advances it. If the write fails, offset_ and
      // the buffer are left unchanged and the failure is rethrown as the operation's I/O error.
      file_->write_at(offset_, buf_.data(), buf_.size());
    } catch (const platform::FileError&) {
      rethrow_io_error(operation_);
    }
    offset_ += buf_.size();
    buf_.clear();
  }
  void finish() {
    buf_.push_back(kEndByte);
    flush();
    try {
      // Cutting just past the end byte removes any bytes the file held beyond what was written
      // here.
      file_->truncate(offset_);
    } catch (const platform::FileError&) {
      rethrow_io_error(operation_);
    }
  }

 private:
  // 4 MiB per write.
  static constexpr std::size_t kBlock = 4u << 20;
  const char* operation_;
  std::unique_ptr<platform::SeamFile> file_;
  uint64_t offset_ = 0;
  std::string buf_;
};

std::string host_for_create(const std::string& dos_name) {
  return platform::resolve_for_create(dos_name);
}

// The whole text file, up to (not including) the first byte 26.
std::string read_text(const std::string& dos_name, const char* operation) {
  // Only the name mapping for reading is applied; no default extension is added.
  std::string host = platform::resolve_path(dos_name);
  std::unique_ptr<platform::SeamFile> f;
  try {
    f = platform::file_seam().open(host, platform::OpenMode::kRead);
  } catch (const platform::FileError& e) {
    throw OpenError(operation, host, e.dos_code());
  }
  std::string text;
  try {
    // The file is sized first and read in one call. If fewer bytes come back than the reported
    // size, the string shrinks to what was read.
    text.resize(static_cast<std::size_t>(f->size()));
    text.resize(f->read_at(0, text.data(), text.size()));
  } catch (const platform::FileError&) {
    rethrow_io_error(operation);
  }
  // A file without byte 26 is used whole.
  std::size_t end = text.find(kEndByte);
  if (end != std::string::npos) text.resize(end);
  return text;
}

// Lines ended by CR LF, CR or LF; a last line without an end counts when it
// is not empty.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A CR directly followed by LF counts as one line end, and a lone CR or LF ends a line too.
    // Example: "A\r\nB\rC\n" yields A, B, C. "A\n\nB" yields A, an empty line, then B.
    std::size_t end = text.find_first_of("\r\n", pos);
    // The loop runs only while pos is inside the text, so this unterminated last piece is never
    // empty.
    if (end == std::string_view::npos) {
      f(text.substr(pos));
      return;
    }
    f(text.substr(pos, end - pos));
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
}

// Both N and F count as numbers for formatting and copying.
bool numeric(const Field& f) { return f.type == 'N' || f.type == 'F'; }

// Puts `text` into field `f` of `rec`: cut or padded; numbers right-aligned
// with the field's decimals.
void put_field(char* rec, const Field& f, std::string_view text, const char* operation) {
  char* dst = rec + f.offset;
  const std::size_t w = static_cast<std::size_t>(f.width);
  if (numeric(f)) {
    // A numeric field given only blanks, or nothing, is stored as all blanks rather than as zero.
    if (text.find_first_not_of(' ') == std::string_view::npos) {
      std::memset(dst, ' ', w);
      return;
    }
    // The value is parsed, then formatted at the field's width and decimals. An empty result is
    // reported as FieldNumericOverflow naming the field, and the record bytes are left untouched.
    auto s = format_number(parse_number(text), f.width, f.decimals);
    if (!s) throw FieldNumericOverflow(operation, f.name);
    std::memcpy(dst, s->data(), w);
    return;
  }
  // Text longer than the field is cut at the width; shorter text is padded with blanks. Example:
  // "ABC" into a field of width 5 becomes "ABC  ".
  std::size_t n = std::min(w, text.size());
  std::memcpy(dst, text.data(), n);
  std::memset(dst + n, ' ', w - n);
}

struct FieldPair {
  // Indexes into the source and target layouts' field lists.
  int from, to;
};

// Goes through the target fields in target order and pairs each with the source field that
// RecordLayout::find returns for its name. Target fields without a match get no pair and keep the
// blank record's value.
std::vector<FieldPair> pair_fields(const RecordLayout& from, const RecordLayout& to) {
  std::vector<FieldPair> pairs;
  for (std::size_t i = 0; i < to.fields.size(); ++i) {
    int j = from.find(to.fields[i].name);
    if (j >= 0) pairs.push_back({j, static_cast<int>(i)});
  }
  return pairs;
}

}  // namespace

// Returns the field's stored bytes at full width, blanks included. An unknown name throws
// UnknownField tagged APPEND.
std::string RecordView::get(std::string_view name) const {
  int i = layout_.find(name);
  if (i < 0) throw UnknownField("APPEND", std::string(name));
  const Field& f = layout_.fields[static_cast<std::size_t>(i)];
  return std::string(record_ + f.offset, static_cast<std::size_t>(f.width));
}

// Parses the raw field text, so blanks around a number go through parse_number.
double RecordView::get_number(std::string_view name) const { return parse_number(get(name)); }

void copy_to_table(Area& source, const std::string& dos_name) {
  // The layout is copied so that the new table gets exactly the source's structure.
  const RecordLayout layout = source.layout();
  // The name gets the default table extension before it is mapped to a host path for creation.
  auto target = DbfTable::create(host_for_create(WorkAreas::with_default_extension(dos_name)),
                                 layout, "COPY TO");
  const std::size_t len = static_cast<std::size_t>(layout.record_length);
  // Number of records per batch, so that a batch is about 4 MiB; it is at least 1, so a record
  // longer than that still forms a batch. Example: record length 100 gives 4194304 / 100 = 41943
  // records.
  const std::size_t per_block = std::max<std::size_t>(1, (4u << 20) / len);
  std::string block;
  block.reserve(per_block * len);
  source.for_each_visible([&](const char* rec) {
    block.append(rec, len);
    if (block.size() >= per_block * len) {
      target->append_records(block.data(), static_cast<uint32_t>(block.size() / len));
      block.clear();
    }
    return true;
  });
  // Appends the remainder left after the scan. It is empty when the visible count was an exact
  // multiple of per_block.
  target->append_records(block.data(), static_cast<uint32_t>(block.size() / len));
  target->flush();
}

void copy_to_fixed_text(Area& source, const std::string& dos_name) {
  const std::size_t len = static_cast<std::size_t>(source.layout().record_length);
  // Unlike the table copy, no default extension is added to the name.
  TextWriter out(host_for_create(dos_name), "COPY TO");
  std::string& b = out.buffer();
  source.for_each_visible([&](const char* rec) {
    // Skips byte 0, which the code elsewhere tests for '*' as the deleted mark. The remaining len
    // - 1 bytes are all fields at their stored width.
    b.append(rec + 1, len - 1);
    b.append("\r\n", 2);
    out.maybe_flush();
    return true;
  });
  out.finish();
}

void copy_to_delimited(Area& source, const std::string& dos_name, char delimiter) {
  const RecordLayout& layout = source.layout();
  struct Out {
    int offset, width;
    bool text;
  };
  std::vector<Out> fields;
  // Upper bound on one line: CR LF, plus for each field its width and three bytes for a comma and
  // two delimiters. Example: fields of width 10 and 5 give 2 + 13 + 8 = 23.
  std::size_t max_line = 2;
  for (const Field& f : layout.fields) {
    // Only type C counts as text. Every other type is written bare, without delimiters.
    fields.push_back({f.offset, f.width, f.type == 'C'});
    max_line += static_cast<std::size_t>(f.width) + 3;
  }
  TextWriter out(host_for_create(dos_name), "COPY TO");
  std::string& b = out.buffer();
  // Lines are formed in place at the end of the buffer: resize once to the
  // longest possible line, write through a pointer, cut back to what was
  // used.  This loop runs for every record of the table.
  source.for_each_visible([&](const char* rec) {
    std::size_t start = b.size();
    // Space for the longest possible line, so the pointer writes below cannot pass the end of the
    // string.
    b.resize(start + max_line);
    char* o = b.data() + start;
    bool first = true;
    for (const Out& f : fields) {
      if (!first) *o++ = ',';
      first = false;
      const char* p = rec + f.offset;
      const char* e = p + f.width;
      // Text keeps its leading blanks and loses only trailing ones; an all-blank text field
      // becomes two adjacent delimiters.
      if (f.text) {
        while (e > p && e[-1] == ' ') --e;
        *o++ = delimiter;
        std::memcpy(o, p, static_cast<std::size_t>(e - p));
        o += e - p;
        *o++ = delimiter;
      } else {
        while (p < e && *p == ' ') ++p;
        while (e > p && e[-1] == ' ') --e;
        // Non-text fields are trimmed on both sides, so a blank number leaves nothing between its
        // commas.
        std::memcpy(o, p, static_cast<std::size_t>(e - p));
        o += e - p;
      }
    }
    *o++ = '\r';
    *o++ = '\n';
    // Shrinks the string to the bytes actually written, dropping the unused part of max_line.
    b.resize(static_cast<std::size_t>(o - b.data()));
    out.maybe_flush();
    return true;
  });
  out.finish();
}

void append_from_table(Area& target, const std::string& dos_name,
                       const AppendCondition& condition) {
  const RecordLayout to = target.layout();
  // Opened shared or exclusive to match how the target's owner opens tables, with the default
  // extension added to the name.
  auto source = DbfTable::open(
      platform::resolve_path(WorkAreas::with_default_extension(dos_name)),
      target.owner().shared_open() ? DbfTable::Access::kShared : DbfTable::Access::kExclusive,
      "APPEND FROM");
  const RecordLayout& from = source->layout();
  const std::vector<FieldPair> pairs = pair_fields(from, to);
  // Deleted source records are skipped only while the deleted switch hides them.
  const bool hide = target.owner().deleted_hidden();
  std::string blank = target.table().blank_record();
  std::vector<std::string> batch;
  // Scans from record 1 in physical order, not in any index order of the source.
  source->scan(1, [&](uint32_t, const char* rec) {
    if (hide && rec[0] == '*') return true;
    // The condition sees the raw source record through its own layout.
    if (condition && !condition(RecordView(from, rec))) return true;
    // Only the paired field bytes are copied into the blank record; byte 0 comes from the blank
    // record.
    std::string out = blank;
    for (const FieldPair& p : pairs) {
      const Field& fs = from.fields[static_cast<std::size_t>(p.from)];
      const Field& ft = to.fields[static_cast<std::size_t>(p.to)];
      std::string_view v(rec + fs.offset, static_cast<std::size_t>(fs.width));
      // Numbers of identical width and decimals are copied byte for byte, with no parse and format
      // in between.
      if (numeric(fs) && numeric(ft) && fs.width == ft.width && fs.decimals == ft.decimals) {
        std::memcpy(out.data() + ft.offset, v.data(), v.size());
        continue;
      }
      // A number going into a non-numeric field loses its leading blanks first. Example: "   42"
      // lands in a character field as "42" followed by blanks.
      if (numeric(fs) && !numeric(ft)) {
        std::size_t b = v.find_first_not_of(' ');
        v = b == std::string_view::npos ? std::string_view() : v.substr(b);
      }
      put_field(out.data(), ft, v, "APPEND FROM");
    }
    batch.push_back(std::move(out));
    return true;
  });
  // Collected first: the target may be the same kind of table under a
  // different name, and appending while scanning would mix the two reads.
  for (const std::string& r : batch) target.append(r);
}

// Each line is copied raw from byte 1 of the record, with no field parsing.
void append_from_fixed_text(Area& target, const std::string& dos_name) {
  const std::size_t len = static_cast<std::size_t>(target.layout().record_length);
  std::string text = read_text(dos_name, "APPEND FROM");
  std::string blank = target.table().blank_record();
  for_each_line(text, [&](std::string_view line) {
    std::string rec = blank;
    // A line longer than len - 1 bytes is cut; a shorter one leaves the rest of the blank record
    // as it was.
    std::memcpy(rec.data() + 1, line.data(), std::min(line.size(), len - 1));
    target.append(rec);
  });
}

void append_from_delimited(Area& target, const std::string& dos_name, char delimiter) {
  // Copied by value because the target's layout is read throughout the appends below.
  const RecordLayout layout = target.layout();
  std::string text = read_text(dos_name, "APPEND FROM");
  std::string blank = target.table().blank_record();
  for_each_line(text, [&](std::string_view line) {
    std::string rec = blank;
    std::size_t pos = 0;
    for (const Field& f : layout.fields) {
      // pos is set one past the line's end once no comma remains, so the fields after the last
      // value found stay blank.
      if (pos > line.size()) break;
      while (pos < line.size() && line[pos] == ' ') ++pos;
      std::string_view value;
      // A value opened by the delimiter runs to the next delimiter, or to the line's end if it is
      // never closed. Anything between the closing delimiter and the next comma is ignored.
      // Example with '"': "ab"x,7 gives ab, then 7.
      if (pos < line.size() && line[pos] == delimiter) {
        std::size_t close = line.find(delimiter, pos + 1);
        if (close == std::string_view::npos) close = line.size();
        value = line.substr(pos + 1, close - pos - 1);
        std::size_t comma = line.find(',', close);
        pos = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
      } else {
        // An undelimited value runs up to the next comma. Leading blanks were skipped above;
        // trailing blanks are kept.
        std::size_t comma = line.find(',', pos);
        std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        value = line.substr(pos, end - pos);
        pos = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
      }
      put_field(rec.data(), f, value, "APPEND FROM");
    }
    target.append(rec);
  });
}

}  // namespace orvex::store
