/*
 * Implements the DOS directory search. find_all resolves the pattern's directory with resolve(),
 * reads it with readdir, keeps names that pass wildcard_match and the attribute mask, stats each
 * one and sorts the result. find_first stores that list as a snapshot in one function-static
 * SearchState, and find_next hands out its entries one at a time. The find_attr, find_date,
 * find_time and find_entry accessors read the entry handed out last. Because the state is shared,
 * a new find_first discards any search still in progress.
 */
#include "platform/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/drives.h"

namespace orvex::platform {

namespace {

// Glob with "*" and "?"; "?"s (and "*"s) left over when the name is used up
// match nothing, as in DOS's blank-padded name fields.
bool glob(std::string_view pat, std::string_view s) {
  // Greedy match that backtracks to the last "*". Pattern "A*C" against "ABC": 'A' matches, the
  // star is recorded at i=1, 'C' fails against 'B', so the star takes 'B' and 'C' then matches.
  size_t p = 0, i = 0;
  size_t star = std::string_view::npos, star_i = 0;
  while (i < s.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star = p++;
      star_i = i;
    } else if (p < pat.size() && (pat[p] == '?' || cp437::upper(pat[p]) == cp437::upper(s[i]))) {
      ++p;
      ++i;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // On a mismatch after a "*", the star absorbs one more character of the name and matching
      // restarts just after it.
      i = ++star_i;
    } else {
      return false;
    }
  }
  while (p < pat.size() && (pat[p] == '*' || pat[p] == '?')) ++p;
  return p == pat.size();
}

void split_ext(std::string_view s, std::string_view* base, std::string_view* ext) {
  // Splits at the last dot, so "A.B.O5Z" gives base "A.B" and extension "O5Z".
  size_t dot = s.find_last_of('.');
  if (dot == std::string_view::npos) {
    *base = s;
    *ext = std::string_view();
  } else {
    *base = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

// Snapshot of one search. `next` indexes the entry find_next returns next, and `have` tells
// whether `current` holds a valid entry.
struct SearchState {
  std::vector<DirEntry> entries;
  size_t next = 0;
  bool have = false;
  DirEntry current;
};

SearchState& search() {
  static SearchState s;
  return s;
}

bool stat_entry(const std::string& host, std::string_view name, DirEntry* e) {
  struct stat st;
  // stat follows links, so a link whose target is missing yields false and the caller skips it.
  if (::stat(host.c_str(), &st) != 0) return false;  // a dangling link
  int attr;
  if (S_ISDIR(st.st_mode)) {
    attr = kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr = kAttrArchive;
    // Read-only means this process lacks write access, not that the mode bits forbid writing in
    // general.
    if (::access(host.c_str(), W_OK) != 0) attr |= kAttrReadOnly;
  } else {
    attr = kAttrSystem;
  }
  // Dot-prefixed host names count as hidden. "." and ".." do not.
  if (name.size() > 0 && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  e->name = cp437::from_utf8(name);
  e->host = host;
  e->attr = attr;
  e->stamp = stamp_from_time(st.st_mtime);
  // Directories and other non-regular entries report size 0.
  e->size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
  return true;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern.find('.') == std::string_view::npos) return glob(pattern, name);
  std::string_view pbase, pext, nbase, next;
  split_ext(pattern, &pbase, &pext);
  split_ext(name, &nbase, &next);
  return glob(pbase, nbase) && glob(pext, next);
}

std::vector<DirEntry> find_all(std::string_view pattern, int mask, int* error) {
  std::vector<DirEntry> out;
  int err = 0;
  auto finish = [&](int code) {
    if (error) *error = code;
    return out;
  };

  DosNameParts parts = split_dos_name(pattern);
  // An empty last step, as in "C:\TEMP\", lists every entry.
  std::string name_pat = parts.name.empty() ? std::string("*.*") : parts.name;
  ResolvedPath dir = resolve(parts.dir);
  // Drive errors pass through. Any other resolution failure, including a missing last step, counts
  // as a missing directory here.
  if (dir.error == kDosInvalidDrive || dir.error == kDosDriveNotReady) return finish(dir.error);
  if (dir.error != 0) return finish(kDosPathNotFound);

  // Only a mask of exactly 8 takes this branch. A mask of 9 lists ordinary entries.
  if (mask == kAttrLabel) {
    char letter = dir.drive;
    std::string label = letter ? volume_label(letter) : std::string();
    if (label.empty()) return finish(kDosFileNotFound);
    DirEntry e;
    std::string root = drive_root(letter);
    std::string label_file = join_host(root, ".orvex-label");
    // The label file's stamp is used, else the root's. The name, host, attribute and size are then
    // overwritten, so only the stamp comes from stat.
    if (!stat_entry(label_file, ".orvex-label", &e)) stat_entry(root, "", &e);
    e.name = label;
    e.host = root;
    e.attr = kAttrLabel;
    e.size = 0;
    out.push_back(e);
    return finish(0);
  }

  DIR* dp = ::opendir(dir.host.c_str());
  if (!dp) {
    err = dos_error_from_errno(errno);
    // ENOENT from opendir means the directory is missing, so it is reported as 3 rather than 2.
    return finish(err == kDosFileNotFound ? kDosPathNotFound : err);
  }
  // At a drive's root, or at "/" for a host path, "." and ".." are never listed.
  bool at_root = dir.drive ? dir.host == drive_root(dir.drive) : dir.host == "/";
  std::vector<std::pair<std::string, DirEntry>> found;
  while (dirent* d = ::readdir(dp)) {
    std::string_view host_name = d->d_name;
    bool dots = host_name == "." || host_name == "..";
    if (dots && (at_root || !(mask & kAttrDirectory))) continue;
    std::string cp_name = cp437::from_utf8(host_name);
    if (!wildcard_match(name_pat, cp_name)) continue;
    DirEntry e;
    if (!stat_entry(join_host(dir.host, host_name), host_name, &e)) continue;
    // Hidden, system and directory entries need their bit in the mask.
    if ((e.attr & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~mask) continue;
    std::string key;
    // A leading NUL byte sorts before any name byte, which puts "." and ".." ahead of the rest.
    if (dots) key.push_back('\0');
    key.append(host_name);
    found.emplace_back(std::move(key), std::move(e));
  }
  ::closedir(dp);
  // "." and ".." first (their keys start with a NUL byte), then byte order.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return finish(out.empty() ? kDosFileNotFound : 0);
}

std::string find_first(std::string_view pattern, int mask) {
  SearchState& s = search();
  int err = 0;
  // The error code is kept only for the empty case below.
  s.entries = find_all(pattern, mask, &err);
  s.next = 0;
  s.have = false;
  if (s.entries.empty()) {
    set_last_dos_error(err);
    return std::string();
  }
  return find_next();
}

std::string find_next() {
  SearchState& s = search();
  if (s.next >= s.entries.size()) {
    s.have = false;
    // Past the end, `have` turns false, so find_attr then returns -1.
    set_last_dos_error(18);  // no more files
    return std::string();
  }
  // Copied so that `current` stays intact if `entries` is later replaced.
  s.current = s.entries[s.next++];
  s.have = true;
  return s.current.name;
}

int find_attr() { return search().have ? search().current.attr : -1; }

DosDate find_date() { return search().have ? search().current.stamp.date : DosDate{}; }

std::string find_time() {
  return search().have ? time_text(search().current.stamp) : std::string();
}

// Points into the shared state, so its contents change with the next find_next or find_first.
const DirEntry* find_entry() { return search().have ? &search().current : nullptr; }

}  // namespace orvex::platform
