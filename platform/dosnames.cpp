// DOS names and directories on the host: resolving names through the drive
// map, the current directory and drive, directory search, directories.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dosfile.h"
#include "platform/dosfile_internal.h"
#include "platform/dospath.h"

namespace {

// The character after the prefix must be a separator: root /a/c holds /a/c/x but not /a/cd. Root
// "/" is exempt because its slash is already part of the prefix.
bool under_root(const std::string& path, const std::string& root) {
  if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
  return path.size() == root.size() || root == "/" || path[root.size()] == '/';
}

// 8.3 name split into the 11 characters of a directory entry.
bool fcb_name(const char* name, char out[11], bool pattern) {
  std::memset(out, ' ', 11);
  const char* dot = std::strrchr(name, '.');
  size_t blen = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  const char* ext = dot ? dot + 1 : "";
  // Host names that do not fit 8.3 are refused, so a search skips them; an overlong pattern is
  // merely cut to the field widths.
  if (!pattern && (blen == 0 || blen > 8 || std::strlen(ext) > 3)) return false;
  if (!pattern && dot && std::strchr(name, '.') != dot) return false;
  auto fill = [pattern](const char* s, size_t len, char* dst, size_t width) {
    for (size_t i = 0; i < len && i < width; i++) {
      if (pattern && s[i] == '*') {
        for (size_t j = i; j < width; j++) dst[j] = '?';
        return;
      }
      dst[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    }
  };
  fill(name, blen, out, 8);
  fill(ext, std::strlen(ext), out + 8, 3);
  return true;
}

// '?' also matches padding, so "A?.TXT" finds A.TXT.
bool fcb_match(const char pat[11], const char name[11]) {
  for (int i = 0; i < 11; i++)
    if (pat[i] != '?' && pat[i] != name[i]) return false;
  return true;
}

void fill_find(PlatFind* f, const std::string& name, const struct stat& st) {
  std::snprintf(f->name, sizeof f->name, "%s", name.c_str());
  f->attrib = S_ISDIR(st.st_mode) ? PLAT_ATTR_DIRECTORY : PLAT_ATTR_ARCHIVE;
  if ((st.st_mode & S_IWUSR) == 0) f->attrib |= PLAT_ATTR_READONLY;
  f->size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  f->mtime.sec = static_cast<int64_t>(st.st_mtim.tv_sec);
  f->mtime.nsec = st.st_mtim.tv_nsec;
  plat_dos_datetime(&f->mtime, &f->dos_date, &f->dos_time);
}

}  // namespace

namespace pdos {

std::string cwd_host() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return std::string();
  return std::string(buf);
}

std::string canonical(const std::string& p) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf) == nullptr) return std::string();
  return std::string(buf);
}

// Where mapped roots nest, the longest wins: with C: on /srv and D: on /srv/d, the directory
// /srv/d/x gives 'D' and rest "x". Roots are made canonical first because getcwd returns a path
// without symbolic links. Returns -1 when no drive holds the directory.
int current_drive_letter(std::string* rest) {
  std::string cwd = cwd_host();
  int best = -1;
  size_t best_len = 0;
  for (char c = 'A'; c <= 'Z'; c++) {
    std::string root = plat_drive_root(c);
    if (root.empty()) continue;
    std::string canon = canonical(root);
    if (under_root(cwd, canon) && (best < 0 || canon.size() > best_len)) {
      best = c;
      best_len = canon.size();
    }
  }
  // Skips the root and the slash after it; for root "/" that slash is the root itself, so one
  // character is dropped.
  if (best >= 0 && rest != nullptr)
    *rest = best_len >= cwd.size() ? std::string()
                                   : cwd.substr(best_len == 1 ? 1 : best_len + 1);
  return best;
}

// Counts from 0 for A:. A name without a drive takes the current one, or 2 (C:) when no mapped
// drive holds the current directory.
int drive_number(const char* dos_name) {
  if (dos_name != nullptr && std::isalpha(static_cast<unsigned char>(dos_name[0])) &&
      dos_name[1] == ':')
    return std::toupper(static_cast<unsigned char>(dos_name[0])) - 'A';
  int c = current_drive_letter(nullptr);
  return c < 0 ? 2 : c - 'A';
}

// Each retry resolves the name from the start, so a drive mapped in the meantime is found. Only an
// unmapped drive asks; a malformed name is -ENOENT at once.
int resolve(const char* dos_name, PlatDosName* n) {
  if (dos_name == nullptr) return -ENOENT;
  for (;;) {
    int rc = plat_dos_name(dos_name, n);
    if (rc == PLAT_NAME_OK) return 0;
    if (rc != PLAT_NAME_NOT_READY) return -ENOENT;
    if (!ask_retry(drive_number(dos_name), PLAT_CRIT_NOT_READY)) return -ENOMEDIUM;
  }
}

// An empty name means the current directory, and a bare "C:" or "C:\" the drive's root. The result
// is not checked for existence.
int resolve_dir(const std::string& dos_dir, std::string* host) {
  if (dos_dir.empty()) {
    *host = ".";
    return 0;
  }
  if (dos_dir.size() <= 3 && dos_dir.size() >= 2 && dos_dir[1] == ':' &&
      (dos_dir.size() == 2 || dos_dir[2] == '\\' || dos_dir[2] == '/')) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_dir[0])));
    for (;;) {
      *host = plat_drive_root(letter);
      if (!host->empty()) return 0;
      if (!ask_retry(letter - 'A', PLAT_CRIT_NOT_READY)) return -ENOMEDIUM;
    }
  }
  PlatDosName n;
  int rc = resolve(dos_dir.c_str(), &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) return -ENOENT;
  *host = n.host;
  return 0;
}

}  // namespace pdos

using pdos::resolve;
using pdos::resolve_dir;

// Unlike resolve, this does not ask for a retry: an unmapped drive, a malformed name and a device
// all give an empty string.
std::string plat_host_path(const char* dos_name) {
  PlatDosName n;
  if (dos_name == nullptr || plat_dos_name(dos_name, &n) != PLAT_NAME_OK) return std::string();
  return n.device == PLAT_DEV_NONE ? n.host : std::string();
}

std::string plat_host_dir(const char* dos_dir) {
  std::string dir(dos_dir != nullptr ? dos_dir : "");
  if (!dir.empty() && dir[0] == '*') dir.erase(0, 1);
  // "C:\" has three characters and keeps its separator; "C:\QOB\" loses it.
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  // Never asks about a drive that is not there: the answer is just empty.
  std::string host = ".";
  if (dir.size() >= 2 && dir.size() <= 3 && dir[1] == ':') {
    host = plat_drive_root(dir[0]);
  } else if (!dir.empty()) {
    PlatDosName n;
    if (plat_dos_name(dir.c_str(), &n) != PLAT_NAME_OK || n.device != PLAT_DEV_NONE) return std::string();
    host = n.host;
  }
  // realpath fails for a directory that does not exist, so that also gives an empty string.
  return host.empty() ? host : pdos::canonical(host);
}

// Takes a sorted snapshot of the matching names, then lets plat_find_next pick the first that
// qualifies. f carries the whole search state between calls.
int plat_find_first(const char* pattern, int attrib, PlatFind* f) {
  f->names.clear();
  f->next = 0;
  f->search_attrib = attrib;
  if (pattern == nullptr) return -ENOENT;
  std::string pat(pattern);
  // The colon counts as a cut too, so "C:*.DAT" splits into "C:" and "*.DAT".
  size_t cut = pat.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : pat.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? pat : pat.substr(cut + 1);
  if (last.empty()) return -ENOENT;
  // "C:\QOB\" names the directory itself; the mapper wants no trailing
  // separator except at a drive's root.
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  int rc = resolve_dir(dir, &f->dir);
  if (rc < 0) return rc;
  char want[11];
  fcb_name(last.c_str(), want, true);
  DIR* d = opendir(f->dir.c_str());
  if (d == nullptr) return errno == ENOTDIR ? -ENOENT : -errno;
  while (struct dirent* e = readdir(d)) {
    // Leaves out "." and "..", and with them the temporary files of plat_replace_begin, whose
    // names begin with a dot.
    if (e->d_name[0] == '.') continue;
    char have[11];
    if (!fcb_name(e->d_name, have, false) || !fcb_match(want, have)) continue;
    f->names.push_back(e->d_name);
  }
  closedir(d);
  // readdir gives no useful order; sorting without regard to case makes results repeatable apart
  // from names that differ only in case.
  std::sort(f->names.begin(), f->names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  return plat_find_next(f);
}

// The index moves on before any check, so a skipped name is not tried again. A file deleted since
// the snapshot fails stat and is passed over. Directories need PLAT_ATTR_DIRECTORY in the search
// attributes, while regular files are returned whatever they say.
int plat_find_next(PlatFind* f) {
  while (f->next < f->names.size()) {
    const std::string& name = f->names[f->next++];
    std::string host = f->dir + "/" + name;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) && (f->search_attrib & PLAT_ATTR_DIRECTORY) == 0) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    fill_find(f, name, st);
    return 0;
  }
  return -ENOENT;
}

int plat_mkdir(const char* dos_name) {
  PlatDosName n;
  int rc = resolve(dos_name, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) return -EACCES;
  // The process's umask still takes bits away from 0777.
  if (mkdir(n.host.c_str(), 0777) != 0) return -errno;
  return 0;
}

int plat_rmdir(const char* dos_name) {
  PlatDosName n;
  int rc = resolve(dos_name, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) return -ENOENT;
  if (rmdir(n.host.c_str()) != 0) return -errno;
  return 0;
}

// Moves the whole process, so names without a drive resolve from the new place. No separate
// current directory is kept for each drive.
int plat_chdir(const char* dos_name) {
  if (dos_name == nullptr) return -ENOENT;
  std::string host;
  int rc = resolve_dir(dos_name, &host);
  if (rc < 0) return rc;
  if (chdir(host.c_str()) != 0) return -errno;
  return 0;
}

// With C: on /srv/c, the directory /srv/c/Qob/Lists reads C:\QOB\LISTS, and the root itself C:\.
// Outside the mapped drives the host path is returned unchanged.
int plat_getcwd(char* buf, size_t size) {
  std::string rest;
  int letter = pdos::current_drive_letter(&rest);
  std::string out;
  if (letter < 0) {
    out = pdos::cwd_host();
  } else {
    out = std::string(1, static_cast<char>(letter)) + ":\\";
    for (char c : rest)
      out += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // The terminating zero needs room too; on -ERANGE buf is left untouched.
  if (out.size() + 1 > size) return -ERANGE;
  std::memcpy(buf, out.c_str(), out.size() + 1);
  return 0;
}
