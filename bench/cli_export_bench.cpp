// `orvex export cornell-twinspan` as a whole process on the large file set
// (100,000 relevés, 3,000,000 lines): starting the program, opening the set,
// building the raw table, writing the file under a temporary name and
// renaming it.  Three runs; the median counts.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_report.h"
#include "releve_fileset.h"

extern char** environ;

using namespace orvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The program beside the benchmarks: <build>/bin/orvex.
std::string program() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "orvex").string();
}

double children_cpu() {
  struct rusage ru {};
  getrusage(RUSAGE_CHILDREN, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Runs the program with `args`; its exit code.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
  const std::string dir = fs::absolute(bench::data_dir() + "/releve_save").lexically_normal().string();
  bench::ensure_releve_set(dir, bench::releve_set_names());
  const std::string orvex = program();
  if (!fs::exists(orvex)) {
    std::fprintf(stderr, "cli_export_bench: %s is missing\n", orvex.c_str());
    return 1;
  }
  const std::string out = dir + "/cli-bench.cep";
  std::vector<double> walls;
  const double cpu0 = children_cpu();
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    const int code = run({orvex, "export", "cornell-twinspan", dir + "/BENCH.O5O", "-o", out});
    walls.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    if (code != 0) {
      std::fprintf(stderr, "cli_export_bench: orvex ended with %d\n", code);
      return 1;
    }
    std::printf("run %d: %.2f s\n", i + 1, walls.back());
  }
  const double cpu = (children_cpu() - cpu0) / 3;
  std::sort(walls.begin(), walls.end());
  std::printf("file: %ju bytes, processor time per run %.2f s\n", static_cast<uintmax_t>(fs::file_size(out)), cpu);
  fs::remove(out);
  bench::report("cli_export_cornell_twinspan_100k", walls[1], "s", 4.0);
  return 0;
}
