// Replays saved fuzz inputs: every file named on the command line, or every
// file in a directory named there, is passed once to the fuzz target.  A name
// that does not exist, or a run that finds no input at all, fails: a corpus
// that went missing must not pass as replayed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void run_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int main(int argc, char** argv) {
  int count = 0;
  int missing = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      for (auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) { run_file(e.path()); ++count; }
    } else if (std::filesystem::is_regular_file(p, ec)) {
      run_file(p); ++count;
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      ++missing;
    }
  }
  std::printf("replayed %d inputs\n", count);
  if (count == 0) std::fprintf(stderr, "no inputs to replay\n");
  return missing > 0 || count == 0 ? 1 : 0;
}
