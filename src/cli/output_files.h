#pragma once
// The files of one export, written so that nothing is ever half-written:
// each file is first written under a temporary name in its own directory
// and synced; only when every file of the export is complete are they
// renamed to their names, one after the other.  Files not renamed (a
// failure, an exception) are removed when the set is destroyed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform {
class SeamFile;
}

namespace orvex::cli {

class OutputFiles {
 public:
  OutputFiles() = default;
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes `bytes` to a temporary file beside `target` (host path).
  // Throws Failure when the directory does not exist, the target is a
  // directory, or the file cannot be written.
  void add(const std::string& target, std::string_view bytes);
  // A temporary file beside `target` for a writer that creates the file
  // itself (the dBase table); returns its host path.  The writer's file is
  // synced before the rename.
  std::string reserve(const std::string& target);
  // Renames every temporary file to its target.
  void commit();

 private:
  struct Pending {
    std::string target;
    std::string temp;
  };
  // Creates a new temporary file beside `target` and records it.
  std::unique_ptr<platform::SeamFile> make_temp(const std::string& target);
  std::vector<Pending> pending_;
};

}  // namespace orvex::cli
