// Table reader: any bytes as a table file either open or give an open error;
// an opened table can be walked, searched, changed, packed and copied to
// text without a crash or a hang.  Files live in memory behind the file
// seam, so a run touches no disk.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/file_seam.h"
#include "store/table_copy.h"
#include "store/work_areas.h"

namespace {

using namespace orvex;

class MemoryFile final : public platform::SeamFile {
 public:
  MemoryFile(std::string path, std::string& bytes) : path_(std::move(path)), bytes_(bytes) {}
  const std::string& path() const override { return path_; }
  std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    if (offset >= bytes_.size()) return 0;
    std::size_t k = std::min<std::uint64_t>(n, bytes_.size() - offset);
    std::memcpy(buf, bytes_.data() + offset, k);
    return k;
  }
  void write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    if (offset + n > (64u << 20)) throw platform::FileError("write", path_, 28);
    if (bytes_.size() < offset + n) bytes_.resize(offset + n, '\0');
    std::memcpy(bytes_.data() + offset, buf, n);
  }
  void sync() override {}
  std::uint64_t size() override { return bytes_.size(); }
  void truncate(std::uint64_t size) override { bytes_.resize(size); }
  bool try_lock(std::uint64_t, std::uint64_t, platform::LockKind) override { return true; }
  void unlock(std::uint64_t, std::uint64_t) override {}

 private:
  std::string path_;
  std::string& bytes_;
};

class MemorySeam final : public platform::FileSeam {
 public:
  std::map<std::string, std::string> files;
  std::unique_ptr<platform::SeamFile> open(const std::string& path,
                                           platform::OpenMode mode) override {
    auto it = files.find(path);
    if (it == files.end()) {
      if (mode == platform::OpenMode::kRead || mode == platform::OpenMode::kReadWrite)
        throw platform::FileError("open", path, 2);
      it = files.emplace(path, std::string()).first;
    }
    if (mode == platform::OpenMode::kCreate) it->second.clear();
    return std::make_unique<MemoryFile>(path, it->second);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySeam seam;
  platform::ScopedFileSeam guard(seam);
  seam.files["/fuzz/T.DBF"].assign(reinterpret_cast<const char*>(data), size);
  store::WorkAreas areas;
  try {
    if (!areas.use("/fuzz/T.DBF")) std::abort();  // nothing else holds it
  } catch (const store::OpenError& e) {
    if (e.dos_code() != 13) std::abort();
    return 0;
  }
  store::Area& a = areas.current();
  const uint32_t count = a.record_count();
  if (count > size) std::abort();  // every record needs at least its flag byte
  try {
    uint32_t seen = 0;
    for (a.go_top(); !a.eof(); a.skip()) {
      if (++seen > count) std::abort();
      for (int i = 0; i < static_cast<int>(a.layout().fields.size()); ++i) a.get_number(i);
    }
    a.go_bottom();
    a.skip(-3);
    store::copy_to_delimited(a, "/fuzz/OUT.TXT");
    store::copy_to_fixed_text(a, "/fuzz/OUT.SDF");
    const store::Field& f = a.layout().fields[0];
    if (f.type == 'C' || f.type == 'N') {
      a.create_index(f.type == 'C' ? "upper(" + f.name + ")" : "str(" + f.name + ",10,2)",
                     "/fuzz/T.IDX");
      a.seek("A");
      for (a.go_top(); !a.eof(); a.skip()) {
      }
    }
    a.go_top();
    if (!a.eof()) {
      a.replace(0, std::string_view("Fuzz"));
      a.delete_record();
    }
    a.append_blank();
    a.pack();
    store::append_from_delimited(a, "/fuzz/OUT.TXT");
    areas.close_all();
    // What the engine wrote opens again.
    if (!areas.use("/fuzz/T.DBF")) std::abort();
  } catch (const store::StoreError&) {
    // Refusals (a key too long, a number too wide) are fine; crashes are not.
  }
  return 0;
}
