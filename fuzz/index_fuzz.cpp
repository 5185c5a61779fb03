// Feeds arbitrary bytes to the index file reader as the contents of an
// index file, as they are and with their checksums made valid.  Opening must either succeed with a consistent ordering or
// throw one of the engine's failures; an index that opens must also accept
// changes and reopen with the same contents.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_seam.h"
#include "store/index_file.h"

namespace {

using namespace orvex;

// Files kept in memory: no disk traffic per input.
class MemorySeam final : public platform::FileSeam {
 public:
  std::map<std::string, std::string> files;

  class File final : public platform::SeamFile {
   public:
    File(std::string path, std::string& data) : path_(std::move(path)), data_(data) {}
    const std::string& path() const override { return path_; }
    std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override {
      if (offset >= data_.size()) return 0;
      n = std::min<std::size_t>(n, data_.size() - offset);
      std::memcpy(buf, data_.data() + offset, n);
      return n;
    }
    void write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
      if (data_.size() < offset + n) data_.resize(offset + n);
      std::memcpy(data_.data() + offset, buf, n);
    }
    void sync() override {}
    std::uint64_t size() override { return data_.size(); }
    void truncate(std::uint64_t size) override { data_.resize(size); }
    bool try_lock(std::uint64_t, std::uint64_t, platform::LockKind) override { return true; }
    void unlock(std::uint64_t, std::uint64_t) override {}

   private:
    std::string path_;
    std::string& data_;
  };

  std::unique_ptr<platform::SeamFile> open(const std::string& path, platform::OpenMode mode) override {
    auto it = files.find(path);
    if (it == files.end()) {
      if (mode == platform::OpenMode::kRead || mode == platform::OpenMode::kReadWrite)
        throw platform::FileError("open", path, ENOENT);
      it = files.emplace(path, std::string()).first;
    } else if (mode == platform::OpenMode::kCreate) {
      it->second.clear();
    }
    return std::make_unique<File>(path, it->second);
  }
};

store::RecordLayout fuzz_layout() {
  store::RecordLayout l;
  int off = 1;
  auto add = [&](const char* name, char type, int width, int dec) {
    l.fields.push_back({name, type, off, width, dec});
    off += width;
  };
  add("AUFNCODE", 'C', 8, 0);
  add("ALFDNR", 'N', 4, 0);
  add("ARTNAME", 'C', 20, 0);
  add("STR", 'C', 1, 0);
  add("STET", 'N', 5, 0);
  l.record_length = off;
  return l;
}

}  // namespace

static void open_and_use(const std::string& image) {
  static const store::RecordLayout layout = fuzz_layout();
  MemorySeam seam;
  platform::ScopedFileSeam guard(seam);
  const std::string path = "/fuzz/INPUT.IDX";
  seam.files[path] = image;

  std::unique_ptr<store::IndexFile> ix;
  try {
    ix = store::IndexFile::open(path, layout);
  } catch (const store::StoreError&) {
    return;
  }
  if (!ix->ordering().check()) __builtin_trap();

  // Move the first entry to a new key, then reopen: same contents.
  const store::Ordering& o = ix->ordering();
  if (!o.empty()) {
    auto p = o.first();
    std::string old_key(o.key(p));
    std::string new_key = old_key;
    new_key[0] = static_cast<char>(new_key[0] ^ 1);
    try {
      ix->key_changed(o.recno(p), old_key, new_key);
    } catch (const store::IndexCorrupted&) {
      // new_key already held by the same record: a duplicate entry.
    }
  }
  std::vector<std::pair<std::string, uint32_t>> before;
  o.for_each([&](std::string_view k, uint32_t r) { before.emplace_back(k, r); });
  ix->close();
  auto again = store::IndexFile::open(path, layout);
  std::vector<std::pair<std::string, uint32_t>> after;
  again->ordering().for_each([&](std::string_view k, uint32_t r) { after.emplace_back(k, r); });
  if (before != after) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  open_and_use(image);
  // The same bytes with valid checksums reach the checks of sizes, key text,
  // order and journal entries behind them.
  store::IndexFile::reseal(image);
  open_and_use(image);
  return 0;
}
