#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/drives.h"

namespace orvex::platform {

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> split_steps(std::string_view rest) {
  std::vector<std::string_view> steps;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || is_sep(rest[i])) {
      steps.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return steps;
}

// DOS ignores trailing dots of a name ("MULVAIMP." is MULVAIMP); "." and
// ".." are kept.
std::string_view strip_dots(std::string_view step) {
  size_t last = step.find_last_not_of('.');
  if (last == std::string_view::npos) return step;
  return step.substr(0, last + 1);
}

// The host name in `dir` that the DOS step names: the exact spelling when it
// exists (one lstat, the usual case), otherwise the first name in byte order
// that equals it regardless of case.
std::optional<std::string> lookup(const std::string& dir, std::string_view step) {
  std::string exact = cp437::to_utf8(step);
  struct stat st;
  if (::lstat(join_host(dir, exact).c_str(), &st) == 0) return exact;
  DIR* dp = ::opendir(dir.c_str());
  if (!dp) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(dp)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!cp437::iequals(cp437::from_utf8(name), step)) continue;
    if (!best || name < *best) best = std::string(name);
  }
  ::closedir(dp);
  return best;
}

std::string parent_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return host.substr(0, slash);
}

}  // namespace

ResolvedPath resolve(std::string_view dos_name) {
  ResolvedPath r;
  if (!dos_name.empty() && dos_name[0] == '/') {
    r.host = std::string(dos_name);
    struct stat st;
    if (::lstat(r.host.c_str(), &st) != 0) {
      std::string parent = r.host;
      while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
      parent = parent_of(parent);
      r.error = (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kDosFileNotFound
                                                                           : kDosPathNotFound;
    }
    return r;
  }
  std::string_view rest = dos_name;
  char letter = 0;
  if (dos_name.size() >= 2 && dos_name[1] == ':') letter = drive_letter_of(dos_name);
  if (letter != 0) {
    rest.remove_prefix(2);
  } else {
    letter = current_drive();
  }
  r.drive = letter;

  if (!drive_mapped(letter)) {
    // Nothing can be opened or created below /dev/null, so whatever the
    // caller derives from this path fails as well.
    r.error = kDosInvalidDrive;
    std::string tail = cp437::to_utf8(rest);
    for (char& c : tail) {
      if (c == '\\') c = '/';
    }
    r.host = "/dev/null/" + std::string(1, letter) + ":" + (tail.empty() || tail[0] == '/' ? "" : "/") + tail;
    return r;
  }

  const std::string root = drive_root(letter);
  std::string host = (!rest.empty() && is_sep(rest[0])) ? root : drive_cwd(letter);
  bool missing = false;
  if (!drive_ready(letter)) {
    missing = true;
    r.error = kDosDriveNotReady;
  }

  std::vector<std::string_view> steps = split_steps(rest);
  // Index of the last step that names something, for "file" versus "path"
  // not found.
  int last_real = -1;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    if (!steps[i].empty() && steps[i] != ".") last_real = i;
  }
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    std::string_view step = steps[i];
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // Once a step is missing the ".." stays in the path, so that the host
      // fails it as DOS would ("NOSUCH\..\X" is not X).
      if (missing) {
        host = join_host(host, "..");
      } else if (host != root) {
        host = parent_of(host);
      }
      continue;
    }
    step = strip_dots(step);
    if (!missing) {
      if (auto found = lookup(host, step)) {
        host = join_host(host, *found);
        continue;
      }
      missing = true;
      // "File not found" only when the directory holding the last step
      // exists; "X.DBF\Y" (X.DBF a file) is a missing path, as on DOS.
      struct stat st;
      bool in_dir = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      r.error = (i == last_real && in_dir) ? kDosFileNotFound : kDosPathNotFound;
    }
    host = join_host(host, cp437::to_utf8(step));
  }
  r.host = host;
  return r;
}

std::string resolve_path(const std::string& dos_name) { return resolve(dos_name).host; }

std::string resolve_for_create(const std::string& dos_name) {
  // The walk already keeps the spelling given for the missing last step and
  // takes an existing name of any case.
  return resolve(dos_name).host;
}

DosNameParts split_dos_name(std::string_view dos_name) {
  size_t sep = dos_name.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    return {std::string(dos_name.substr(0, sep + 1)), std::string(dos_name.substr(sep + 1))};
  }
  if (dos_name.size() >= 2 && dos_name[1] == ':' && drive_letter_of(dos_name) != 0) {
    return {std::string(dos_name.substr(0, 2)), std::string(dos_name.substr(2))};
  }
  return {std::string(), std::string(dos_name)};
}

bool valid_dos_file_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  static constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]| .";
  for (std::string_view part : {base, ext}) {
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
      if (kForbidden.find(c) != std::string_view::npos) return false;
    }
  }
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1",
                                                  "COM2", "COM3", "COM4", "LPT1", "LPT2",
                                                  "LPT3", "CLOCK$"};
  for (std::string_view dev : kDevices) {
    if (cp437::iequals(base, dev)) return false;
  }
  return true;
}

std::string dos_name_of(const std::string& host_path) {
  if (host_path.empty() || host_path[0] != '/') return host_path;
  std::string path = std::filesystem::path(host_path).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  // Candidates in order of preference on equal roots: the current drive, C:,
  // then A to Z.
  std::string order;
  order += current_drive();
  order += 'C';
  order += drive_letters();
  char best = 0;
  std::string best_rel;
  size_t best_len = 0;
  for (char letter : order) {
    if (!drive_mapped(letter)) continue;
    std::string root = drive_root(letter);
    std::string rel;
    if (root == "/") {
      rel = path.substr(1);
    } else if (path == root) {
      rel.clear();
    } else if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
               path[root.size()] == '/') {
      rel = path.substr(root.size() + 1);
    } else {
      continue;
    }
    if (best == 0 || root.size() > best_len) {
      best = letter;
      best_len = root.size();
      best_rel = rel;
    }
  }
  if (best == 0) return host_path;
  std::string out = std::string(1, best) + ":\\" + cp437::from_utf8(best_rel);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace orvex::platform
