/*
 * Serializes the undo journal's tables into one byte string, parses that string back, and maps
 * table paths to the names stored in it. encode writes each field in the header's layout through
 * the little-endian put helpers, then adds a hash of all preceding bytes and the trailer. decode
 * checks the trailer and the hash before it walks the body with Reader, so a truncated or damaged
 * image fails before any field is used. resolve_name turns a name stored by relative_name back
 * into a path in the journal's directory.
 */
#include "store/journal.h"

#include <cstring>

#include "platform/cp437.h"

namespace orvex::store::journal {

namespace {

constexpr char kMagic[] = "ORVXTXNJ";
constexpr char kTrailer[] = "END.";
constexpr uint32_t kVersion = 2;

// Little-endian writers put the low byte first, which is the order Reader::num reassembles.
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads the image front to back; every read checks that the bytes exist.
class Reader {
 public:
  // `end` bounds the readable part. decode passes the offset of the checksum, so no field can run
  // into it or the trailer.
  Reader(const std::string& s, std::size_t end) : s_(s), end_(end) {}
  bool take(std::size_t n, const char*& p) {
    // Written as end_ - pos_ so a huge n cannot wrap around. pos_ never passes end_, so the
    // subtraction cannot underflow.
    if (end_ - pos_ < n) return false;
    p = s_.data() + pos_;
    pos_ += n;
    return true;
  }
  template <class T>
  bool num(T& v) {
    const char* p;
    if (!take(sizeof(T), p)) return false;
    v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(p[i])) << (8 * i));
    return true;
  }
  bool done() const { return pos_ == end_; }

 private:
  const std::string& s_;
  std::size_t end_;
  std::size_t pos_ = 0;
};

std::string file_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// "/d/SET.JNL" gives "/d", "/SET.JNL" keeps the root "/", and a bare file name gives ".".
std::string dir_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return host_path.substr(0, slash == 0 ? 1 : slash);
}

// "SET.O5D" -> "SET", "SET.O5D".substr(3) = ".O5D".
std::string base_of(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

uint64_t hash(std::string_view bytes) {
  // This is 64-bit FNV-1a: each byte is xored in, then the value is multiplied by the prime. The
  // file checksum and header_hash both use it.
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t header_hash(std::string_view header) {
  std::string h(header);
  // Byte 0 is kept and bytes 1..7 of a copy are zeroed. A header shorter than 8 bytes only loses
  // the bytes it has.
  for (std::size_t i = 1; i < 8 && i < h.size(); ++i) h[i] = 0;
  return hash(h);
}

std::string encode(const std::vector<Table>& tables) {
  std::string out(kMagic, 8);
  put32(out, kVersion);
  put32(out, static_cast<uint32_t>(tables.size()));
  for (const Table& t : tables) {
    put16(out, static_cast<uint16_t>(t.name.size()));
    out += t.name;
    put32(out, t.header_length);
    put32(out, t.record_length);
    put64(out, t.header_hash);
    put32(out, t.old_count);
    put32(out, t.new_count);
    put64(out, t.old_size);
    put32(out, static_cast<uint32_t>(t.images.size()));
    for (const Image& im : t.images) {
      put32(out, im.recno);
      // Bit 1 marks the old image and bit 2 the new one. Each image is written raw at
      // record_length bytes, which is how decode finds where it ends.
      out.push_back(static_cast<char>((im.has_old ? 1 : 0) | (im.has_new ? 2 : 0)));
      if (im.has_old) out += im.old_image;
      if (im.has_new) out += im.new_image;
    }
  }
  // The checksum covers everything from the magic through the last image, the same span decode
  // rehashes.
  put64(out, hash(out));
  out.append(kTrailer, 4);
  return out;
}

bool decode(const std::string& image, std::vector<Table>& tables) {
  tables.clear();
  // The minimum is magic 8 + version and count 8 + checksum 8 + trailer 4 = 28 bytes, the image of
  // zero tables.
  if (image.size() < 8 + 8 + 12) return false;
  if (image.compare(image.size() - 4, 4, kTrailer, 4) != 0) return false;
  // body is the offset of the checksum. Everything before it is hashed and parsed.
  const std::size_t body = image.size() - 12;
  uint64_t stored = 0;
  for (int i = 0; i < 8; ++i)
    stored |= uint64_t(static_cast<unsigned char>(image[body + static_cast<std::size_t>(i)])) << (8 * i);
  if (stored != hash(std::string_view(image.data(), body))) return false;

  Reader r(image, body);
  const char* p;
  if (!r.take(8, p) || std::memcmp(p, kMagic, 8) != 0) return false;
  uint32_t version = 0, n = 0;
  if (!r.num(version) || version != kVersion || !r.num(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    Table t;
    uint16_t len = 0;
    if (!r.num(len) || !r.take(len, p)) return false;
    t.name.assign(p, len);
    uint32_t images = 0;
    if (!r.num(t.header_length) || !r.num(t.record_length) || !r.num(t.header_hash) ||
        !r.num(t.old_count) || !r.num(t.new_count) || !r.num(t.old_size) || !r.num(images))
      return false;
    // The name must be non-empty and free of '/', and the record length must be non-zero.
    if (t.name.empty() || t.name.find('/') != std::string::npos || t.record_length == 0)
      return false;
    for (uint32_t k = 0; k < images; ++k) {
      Image im;
      uint8_t flags = 0;
      // Record numbers start at 1, and flags must carry at least one of the two image bits.
      if (!r.num(im.recno) || !r.num(flags) || im.recno == 0 || flags == 0 || flags > 3)
        return false;
      im.has_old = flags & 1;
      im.has_new = flags & 2;
      if (im.has_old) {
        // An old image only fits a record that existed before, so its number is at most old_count.
        if (im.recno > t.old_count || !r.take(t.record_length, p)) return false;
        im.old_image.assign(p, t.record_length);
      } else if (im.recno <= t.old_count) {
        return false;  // a record that existed must come with its old image
      }
      if (im.has_new) {
        if (!r.take(t.record_length, p)) return false;
        im.new_image.assign(p, t.record_length);
      }
      t.images.push_back(std::move(im));
    }
    // If a later table fails, the tables already pushed stay in `tables`. Only the return value
    // tells success.
    tables.push_back(std::move(t));
  }
  // Leftover bytes before the checksum make the whole image invalid.
  return r.done();
}

// Journal "/d/SET.JNL" with table "/d/set.o5d" gives "*.o5d" (base names compared by
// cp437::iequals). "/d/OTHER.DBF" gives "OTHER.DBF". A table in another directory gives the empty
// string.
std::string relative_name(const std::string& journal_host_path, const std::string& table_host_path) {
  const std::string file = file_of(table_host_path);
  if (dir_of(journal_host_path) != dir_of(table_host_path)) return {};
  const std::string set = base_of(file_of(journal_host_path));
  // The length test keeps a file named exactly like the base, with no extension, as a plain name.
  if (cp437::iequals(base_of(file), set) && file.size() > set.size())
    return "*" + file.substr(set.size());
  return file;
}

std::string resolve_name(const std::string& journal_host_path, const std::string& name) {
  const std::string dir = dir_of(journal_host_path);
  // Under "/d/SET.JNL", "*.o5d" becomes "/d/SET.o5d", so the base is spelled as in the journal's
  // file name. Other names are joined to the directory unchanged.
  if (!name.empty() && name[0] == '*')
    return dir + "/" + base_of(file_of(journal_host_path)) + name.substr(1);
  return dir + "/" + name;
}

}  // namespace orvex::store::journal
