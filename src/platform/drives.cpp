/*
 * Maps DOS drive letters to host directories through a 26-slot table. The table is built from
 * ORVEX_DRIVES on first use, or from explicit values through init_drives. Each mapped drive has
 * its own host current directory, and the table records which letter is current. Every query goes
 * through drive_of, which builds the table lazily and returns only mapped drives. change_dir
 * resolves its argument with resolve() from dos_path and then stores the host path as that drive's
 * directory. reset_drives and init_drives replace the whole table, discarding every drive's
 * current directory.
 */
#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace orvex::platform {

namespace {

// One slot of the table. An unmapped slot keeps empty strings.
struct Drive {
  bool mapped = false;
  std::string root;  // absolute, lexically normal, no trailing "/" (but "/")
  std::string cwd;   // root or a path below it, built step by step
};

// Indexed by letter minus 'A'.
struct DriveTable {
  std::array<Drive, 26> drives;
  char current = 'C';
};

// Absolute and lexically normal, without a trailing "/" except for the root.
std::string normal_dir(const std::string& path) {
  std::error_code ec;
  // A relative path is made absolute against the process's working directory. If that fails, the
  // path is used as given.
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "/" : s;
}

bool is_dir(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when `path` lies at or below `root`; `rel` then gets the rest ("" for
// the root itself).  Both must be normal.
bool below(const std::string& root, const std::string& path, std::string* rel) {
  // Root "/" has no separator of its own to skip: "/a/b" gives rel "a/b".
  if (root == "/") {
    if (path.empty() || path[0] != '/') return false;
    *rel = path.substr(1);
    return true;
  }
  if (path == root) {
    rel->clear();
    return true;
  }
  // The boundary check stops root "/srv/veg" from claiming "/srv/vegdata", because the character
  // after the prefix is 'd', not '/'.
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/') {
    *rel = path.substr(root.size() + 1);
    return true;
  }
  return false;
}

std::string canonical_or_self(const std::string& path) {
  std::error_code ec;
  auto c = std::filesystem::canonical(path, ec);
  // canonical fails for missing paths, and the input is then compared as it is.
  return ec ? path : c.string();
}

DriveTable g_table;
bool g_ready = false;

void build(std::string_view mapping, const std::string& start_dir) {
  // Built in a local and assigned at the end, so the global table changes in one step.
  DriveTable t;
  // C: starts as "/" before the mapping is read, so a C entry replaces it and "C=" removes it.
  t.drives['C' - 'A'] = Drive{true, "/", "/"};
  size_t pos = 0;
  // The `<=` lets the text after the last ';' form an entry. An empty mapping yields one empty
  // entry, which is skipped.
  while (pos <= mapping.size()) {
    size_t end = mapping.find(';', pos);
    if (end == std::string_view::npos) end = mapping.size();
    std::string_view entry = mapping.substr(pos, end - pos);
    pos = end + 1;
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    char letter = entry.empty() ? 0 : cp437::upper(entry[0]);
    if (letter < 'A' || letter > 'Z') continue;
    entry.remove_prefix(1);
    // "D:=/x" and "D=/x" are both accepted. Anything other than '=' after the letter and an
    // optional ':' drops the entry.
    if (!entry.empty() && entry[0] == ':') entry.remove_prefix(1);
    if (entry.empty() || entry[0] != '=') continue;
    entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    Drive& d = t.drives[letter - 'A'];
    if (entry.empty()) {  // "X=" removes a mapping
      d = Drive{};
      continue;
    }
    d.mapped = true;
    // A relative root is resolved against the process's working directory when the table is built.
    d.root = normal_dir(std::string(entry));
    d.cwd = d.root;
  }

  // Start on C: (or the first mapped drive if C: was removed), in the start
  // directory when that lies below the drive's root.  Compared in canonical
  // form so that a root reached through a symbolic link still matches the
  // physical working directory, but kept in the root's own spelling.
  t.current = 'C';
  // If no drive is mapped at all, current stays 'C' while unmapped, and drive_of then returns null
  // for the current drive.
  if (!t.drives['C' - 'A'].mapped) {
    for (int i = 0; i < 26; ++i) {
      if (t.drives[i].mapped) {
        t.current = static_cast<char>('A' + i);
        break;
      }
    }
  }
  Drive& cur = t.drives[t.current - 'A'];
  if (cur.mapped && !start_dir.empty()) {
    std::string start = normal_dir(start_dir);
    std::string rel;
    if (below(cur.root, start, &rel) ||
        below(canonical_or_self(cur.root), canonical_or_self(start), &rel)) {
      // The directory keeps the root's spelling: root "/srv/veg" and start "/srv/veg/a" give rel
      // "a" and cwd "/srv/veg/a".
      cur.cwd = join_host(cur.root, rel);
    }
  }
  g_table = t;
  g_ready = true;
}

DriveTable& table() {
  // Lazy first build, so every public service works without an explicit init.
  if (!g_ready) reset_drives();
  return g_table;
}

Drive* drive_of(char letter) {
  // A letter of 0 stands for the current drive.
  if (letter == 0) letter = table().current;
  letter = cp437::upper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  Drive& d = table().drives[letter - 'A'];
  return d.mapped ? &d : nullptr;
}

}  // namespace

void reset_drives() {
  const char* env = std::getenv("ORVEX_DRIVES");
  std::string start;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  // If the working directory cannot be read, `start` stays empty and C: starts at its root.
  if (!ec) start = cwd.string();
  build(env ? env : "", start);
}

void init_drives(std::string_view mapping, const std::string& start_dir) {
  build(mapping, start_dir);
}

std::string join_host(const std::string& dir, std::string_view name) {
  // An empty name returns `dir` itself. Joining "/" and "x" gives "/x", not "//x".
  if (name.empty()) return dir;
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

char drive_letter_of(std::string_view name) {
  if (name.empty()) return 0;
  char c = cp437::upper(name[0]);
  // Only the first character is checked, so "ab" also gives 'A'.
  return (c >= 'A' && c <= 'Z') ? c : 0;
}

std::string drive_letters() {
  std::string out;
  for (int i = 0; i < 26; ++i) {
    if (table().drives[i].mapped) out += static_cast<char>('A' + i);
  }
  return out;
}

// Here 0 is refused, although drive_of would read it as the current drive.
bool drive_mapped(char letter) { return letter != 0 && drive_of(letter) != nullptr; }

bool drive_ready(char letter) {
  Drive* d = drive_of(letter);
  return d && is_dir(d->root);
}

char current_drive() { return table().current; }

bool change_drive(std::string_view letter) {
  char c = drive_letter_of(letter);
  // Only "D" or "D:" is accepted; "DX" and "D:\" are refused.
  if (c == 0 || letter.size() > 2 || (letter.size() == 2 && letter[1] != ':')) {
    set_last_dos_error(kDosInvalidDrive);
    return false;
  }
  if (!drive_mapped(c)) {
    set_last_dos_error(kDosInvalidDrive);
    return false;
  }
  if (!drive_ready(c)) {
    set_last_dos_error(kDosDriveNotReady);
    return false;
  }
  // The drive's own current directory is left as it was.
  table().current = c;
  return true;
}

std::string drive_root(char letter) {
  Drive* d = drive_of(letter);
  return d ? d->root : std::string();
}

std::string drive_cwd(char letter) {
  Drive* d = drive_of(letter);
  return d ? d->cwd : std::string();
}

std::string dir_name(char letter) {
  Drive* d = drive_of(letter);
  if (!d) return std::string();
  std::string rel;
  // A current directory outside the root is reported as "\".
  if (!below(d->root, d->cwd, &rel)) rel.clear();
  std::string out = "\\" + cp437::from_utf8(rel);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

int change_dir(std::string_view path) {
  if (path.empty()) return -kDosPathNotFound;
  ResolvedPath r = resolve(path);
  Drive* d = nullptr;
  std::string host = r.host;
  // Drive 0 means resolve() received a host path starting with "/".
  if (r.drive == 0) {
    // A host path: it must lie below the current drive's root.
    d = drive_of(0);
    std::string rel;
    // Normalized so that "/a/./b/" compares equal to "/a/b".
    host = normal_dir(host);
    if (!d || !below(d->root, host, &rel)) return -kDosPathNotFound;
  } else {
    // A missing last step (error 2) is reported as 3 as well, since a directory is required.
    if (r.error == kDosInvalidDrive || r.error == kDosDriveNotReady) return -r.error;
    if (r.error != 0) return -kDosPathNotFound;
    d = drive_of(r.drive);
    if (!d) return -kDosInvalidDrive;
  }
  if (!is_dir(host)) return -kDosPathNotFound;
  // Changing into a directory requires search permission.
  if (::access(host.c_str(), X_OK) != 0) return -kDosAccessDenied;
  // Only this drive's directory changes, even when the path named another drive than the current
  // one.
  d->cwd = host;
  return 0;
}

int64_t disk_free(char letter) {
  Drive* d = drive_of(letter);
  if (!d || !is_dir(d->root)) return -1;
  struct statvfs sv;
  // The current directory may sit on another file system mounted below the
  // root; that is the one new files go to.
  if (::statvfs(d->cwd.c_str(), &sv) != 0 && ::statvfs(d->root.c_str(), &sv) != 0) return -1;
  // f_bavail counts blocks free to unprivileged users, and f_frsize is their size in bytes.
  return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

std::string volume_label(char letter) {
  Drive* d = drive_of(letter);
  if (!d || !is_dir(d->root)) return std::string();
  std::string label;
  std::ifstream in(join_host(d->root, ".orvex-label"), std::ios::binary);
  if (in) {
    std::getline(in, label);
  } else {
    auto slash = d->root.find_last_of('/');
    // For root "/" the slash is at 0, so the name is empty and the drive has no label.
    label = d->root.substr(slash + 1);
  }
  label = cp437::upper(cp437::from_utf8(label));
  size_t lead = label.find_first_not_of(' ');
  label = lead == std::string::npos ? std::string() : label.substr(lead);
  // Leading blanks are removed before the cut to 11, and trailing blanks and a carriage return
  // after it.
  if (label.size() > 11) label.resize(11);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\r')) label.pop_back();
  return label;
}

}  // namespace orvex::platform
