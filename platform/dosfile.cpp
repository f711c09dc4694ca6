// Host file layer: DOS-like file services over POSIX.
#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dospath.h"

namespace {

enum HandleKind { H_FILE, H_NULL, H_PRINTER, H_PORT };

struct HandleInfo {
  bool used = false;
  bool readonly = false;
  bool shared = false;
  bool regular = false;
  HandleKind kind = H_FILE;
  int drive = 2;  // drive number for critical errors (0 = A:)
  std::string host;  // absolute host path a regular file was opened by
};

std::vector<HandleInfo> g_handles;
PlatCriticalHandler g_critical = nullptr;

HandleInfo* info_of(int h) {
  if (h < 0 || static_cast<size_t>(h) >= g_handles.size()) return nullptr;
  HandleInfo* hi = &g_handles[static_cast<size_t>(h)];
  return hi->used ? hi : nullptr;
}

HandleInfo* register_handle(int fd) {
  if (static_cast<size_t>(fd) >= g_handles.size())
    g_handles.resize(static_cast<size_t>(fd) + 16);
  HandleInfo* hi = &g_handles[static_cast<size_t>(fd)];
  *hi = HandleInfo();
  hi->used = true;
  return hi;
}

// Asks the critical-error handler; true means try the step again.
bool ask_retry(int deverror, int errcode) {
  if (g_critical == nullptr) return false;
  return g_critical(deverror, errcode) == PLAT_CRIT_RETRY;
}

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

bool under_root(const std::string& path, const std::string& root) {
  if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
  return path.size() == root.size() || root == "/" || path[root.size()] == '/';
}

// The drive whose root holds the current directory (deepest root), or -1.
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
  if (best >= 0 && rest != nullptr)
    *rest = best_len >= cwd.size() ? std::string()
                                   : cwd.substr(best_len == 1 ? 1 : best_len + 1);
  return best;
}

int drive_number(const char* dos_name) {
  if (dos_name != nullptr && std::isalpha(static_cast<unsigned char>(dos_name[0])) &&
      dos_name[1] == ':')
    return std::toupper(static_cast<unsigned char>(dos_name[0])) - 'A';
  int c = current_drive_letter(nullptr);
  return c < 0 ? 2 : c - 'A';
}

// Maps a DOS name; an unmapped drive goes to the critical-error handler.
int resolve(const char* dos_name, PlatDosName* n) {
  if (dos_name == nullptr) return -ENOENT;
  for (;;) {
    int rc = plat_dos_name(dos_name, n);
    if (rc == PLAT_NAME_OK) return 0;
    if (rc != PLAT_NAME_NOT_READY) return -ENOENT;
    if (!ask_retry(drive_number(dos_name), PLAT_CRIT_NOT_READY)) return -ENOMEDIUM;
  }
}

// A device fault on a disk: retry when the handler says so.
bool fault_retry(int e, int drive, int fault_code) {
  if (e == ENOMEDIUM) return ask_retry(drive, PLAT_CRIT_NOT_READY);
  if (e == EIO) return ask_retry(drive, fault_code);
  if (e == EROFS) return ask_retry(drive, PLAT_CRIT_WRITE_PROTECT);
  return false;
}

bool is_denied(int e) { return e == EACCES || e == EPERM || e == EROFS; }

// True when another open file description holds a lock that conflicts
// with a read (F_RDLCK) or write (F_WRLCK) of the region.
bool region_locked(int fd, int type, int64_t start, int64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = static_cast<short>(type);
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

int open_device(const PlatDosName& n, int flags) {
  int fd = -1;
  HandleKind kind = H_NULL;
  for (;;) {
    if (n.device == PLAT_DEV_NUL || n.device == PLAT_DEV_CON) {
      fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    } else if (n.device == PLAT_DEV_PRN) {
      kind = H_PRINTER;
      std::string t = plat_lpt_target(n.unit);
      fd = open(t.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    } else {
      kind = H_PORT;
      char var[16];
      std::snprintf(var, sizeof var, "QOB_COM%d", n.unit);
      const char* dev = std::getenv(var);
      if (dev != nullptr && *dev != 0) fd = open(dev, O_RDWR | O_CLOEXEC | O_NOCTTY);
      else errno = ENXIO;
    }
    if (fd >= 0) break;
    int e = errno;
    if (kind == H_NULL) return -e;
    if (!ask_retry(PLAT_CRIT_DEVICE, PLAT_CRIT_NOT_READY)) return -e;
  }
  HandleInfo* hi = register_handle(fd);
  hi->kind = kind;
  hi->readonly = kind != H_PRINTER && (flags & PLAT_O_ACCESS) == PLAT_O_READ;
  return fd;
}

// 8.3 name split into the 11 characters of a directory entry.
bool fcb_name(const char* name, char out[11], bool pattern) {
  std::memset(out, ' ', 11);
  const char* dot = std::strrchr(name, '.');
  size_t blen = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  const char* ext = dot ? dot + 1 : "";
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

// A directory given as a DOS name: "", "X:" and "X:\" are handled here so
// that the name mapper only sees real paths.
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

}  // namespace

PlatErrClass plat_file_class(int err) {
  int e = err < 0 ? -err : err;
  switch (e) {
    case 0: return PLAT_ERR_NONE;
    case EACCES: case EPERM: case EROFS: case EISDIR: return PLAT_ERR_ACCESS;
    case EEXIST: return PLAT_ERR_EXISTS;
    case EMFILE: case ENFILE: return PLAT_ERR_TOO_MANY;
    case ENOENT: case ENOTDIR: return PLAT_ERR_NOT_FOUND;
    case ENOSPC: case EDQUOT: return PLAT_ERR_DISK_FULL;
    case EAGAIN: return PLAT_ERR_LOCKED;
    case EBADF: return PLAT_ERR_BAD_HANDLE;
    case ENOMEDIUM: case ENXIO: return PLAT_ERR_NOT_READY;
    default: return PLAT_ERR_OTHER;
  }
}

int plat_err_readonly_medium(int err) { return plat_file_errno(err) == EROFS ? 1 : 0; }

PlatCriticalHandler plat_set_critical_handler(PlatCriticalHandler fn) {
  PlatCriticalHandler old = g_critical;
  g_critical = fn;
  return old;
}

int plat_open(const char* dos_name, int flags) {
  PlatDosName n;
  int rc = resolve(dos_name, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) return open_device(n, flags);

  int access = flags & PLAT_O_ACCESS;
  int of = O_CLOEXEC | O_NOCTTY;
  of |= access == PLAT_O_WRITE ? O_WRONLY : access == PLAT_O_RDWR ? O_RDWR : O_RDONLY;
  if (flags & PLAT_O_CREATE) of |= O_CREAT;
  if (flags & PLAT_O_TRUNC) of |= O_TRUNC;
  if (flags & PLAT_O_EXCL) of |= O_EXCL;
  if (flags & PLAT_O_APPEND) of |= O_APPEND;
  int drive = drive_number(dos_name);
  bool readonly = access == PLAT_O_READ;
  int fd;
  for (;;) {
    fd = open(n.host.c_str(), of, 0600);
    if (fd >= 0) break;
    int e = errno;
    if (e == EINTR) continue;
    if ((flags & PLAT_O_RO_FALLBACK) && access != PLAT_O_READ && is_denied(e)) {
      // Read-only media or a write-protected file: read it where it lies,
      // and never create anything there.
      fd = open(n.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0) {
        readonly = true;
        break;
      }
      e = errno;
      if (e == ENOENT) return -ENOENT;
    }
    if (e == EROFS && access == PLAT_O_READ) return -e;
    if (fault_retry(e, drive, PLAT_CRIT_GENERAL)) continue;
    return -e;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -EACCES;
  }
  HandleInfo* hi = register_handle(fd);
  hi->readonly = readonly;
  hi->shared = (flags & PLAT_O_SHARED) != 0;
  hi->regular = S_ISREG(st.st_mode);
  hi->kind = hi->regular ? H_FILE : H_PORT;
  hi->drive = drive;
  if (hi->regular) hi->host = n.host[0] == '/' ? n.host : cwd_host() + "/" + n.host;
  return fd;
}

int plat_close(int h) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  hi->used = false;
  if (close(h) != 0 && errno != EINTR) return -errno;
  return 0;
}

int plat_handle_readonly(int h) {
  HandleInfo* hi = info_of(h);
  return hi != nullptr && hi->readonly ? 1 : 0;
}

int plat_handle_regular(int h) {
  HandleInfo* hi = info_of(h);
  return hi != nullptr && hi->regular && hi->kind == H_FILE ? 1 : 0;
}

long plat_read(int h, void* buf, size_t n) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (n == 0) return 0;
  if (hi->shared && hi->regular) {
    off_t pos = lseek(h, 0, SEEK_CUR);
    if (pos >= 0 && region_locked(h, F_RDLCK, pos, static_cast<int64_t>(n))) return -EAGAIN;
  }
  size_t got = 0;
  char* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = read(h, p + got, n - got);
    if (r > 0) {
      got += static_cast<size_t>(r);
      if (!hi->regular) break;
      continue;
    }
    if (r == 0) break;
    int e = errno;
    if (e == EINTR) continue;
    if (got > 0) break;
    if (hi->kind == H_FILE && fault_retry(e, hi->drive, PLAT_CRIT_READ_FAULT)) continue;
    return -e;
  }
  return static_cast<long>(got);
}

long plat_write(int h, const void* buf, size_t n) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (hi->readonly) return -EACCES;
  if (n == 0) return 0;
  if (hi->shared && hi->regular) {
    off_t pos = lseek(h, 0, SEEK_CUR);
    if (pos >= 0 && region_locked(h, F_WRLCK, pos, static_cast<int64_t>(n))) return -EAGAIN;
  }
  size_t done = 0;
  const char* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = write(h, p + done, n - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) return -ENOSPC;
    int e = errno;
    if (e == EINTR) continue;
    if (e == ENOSPC || e == EDQUOT) return -e;
    int deverror = hi->kind == H_FILE ? hi->drive : PLAT_CRIT_DEVICE;
    if (hi->kind != H_NULL && fault_retry(e, deverror, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
  return static_cast<long>(done);
}

int64_t plat_seek(int h, int64_t offset, int whence) {
  if (info_of(h) == nullptr) return -EBADF;
  int w = whence == PLAT_SEEK_CUR ? SEEK_CUR : whence == PLAT_SEEK_END ? SEEK_END : SEEK_SET;
  off_t r = lseek(h, static_cast<off_t>(offset), w);
  if (r < 0) return -errno;
  return static_cast<int64_t>(r);
}

int64_t plat_tell(int h) { return plat_seek(h, 0, PLAT_SEEK_CUR); }

int64_t plat_size(int h) {
  if (info_of(h) == nullptr) return -EBADF;
  struct stat st;
  if (fstat(h, &st) != 0) return -errno;
  return S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

int plat_set_size(int h, int64_t size) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (size < 0) return -EINVAL;
  if (hi->readonly) return -EACCES;
  if (!hi->regular) return 0;
  // Another handle's lock on the part that would change refuses it.
  if (hi->shared) {
    struct stat st;
    int64_t from = size;
    if (fstat(h, &st) == 0 && st.st_size < size) from = st.st_size;
    if (region_locked(h, F_WRLCK, from, 0)) return -EAGAIN;
  }
  for (;;) {
    if (ftruncate(h, static_cast<off_t>(size)) == 0) return 0;
    int e = errno;
    if (e == EINTR) continue;
    if (e == EFBIG) return -ENOSPC;
    if (fault_retry(e, hi->drive, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
}

int plat_fsync(int h) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  for (;;) {
    if (fsync(h) == 0) return 0;
    int e = errno;
    if (e == EINTR) continue;
    if (e == EINVAL || e == EROFS) return 0;  // devices and pipes keep nothing
    if (fault_retry(e, hi->drive, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
}

static int set_lock(int h, short type, int64_t start, int64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(h, F_OFD_SETLK, &fl) == 0) return 0;
  int e = errno;
  return e == EACCES ? -EAGAIN : -e;
}

int plat_lock(int h, int64_t start, int64_t length) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (start < 0 || length <= 0) return -EINVAL;
  if (!hi->regular) return 0;
  return set_lock(h, hi->readonly ? F_RDLCK : F_WRLCK, start, length);
}

int plat_unlock(int h, int64_t start, int64_t length) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (start < 0 || length <= 0) return -EINVAL;
  if (!hi->regular) return 0;
  return set_lock(h, F_UNLCK, start, length);
}

int plat_delete(const char* dos_name) {
  PlatDosName n;
  int rc = resolve(dos_name, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) return -ENOENT;
  struct stat st;
  if (stat(n.host.c_str(), &st) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -EACCES;
  if (unlink(n.host.c_str()) != 0) return -errno;
  return 0;
}

int plat_delete_open_file(int h) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (hi->host.empty()) return -ENOENT;
  struct stat open_st, name_st;
  if (fstat(h, &open_st) != 0) return -errno;
  if (lstat(hi->host.c_str(), &name_st) != 0) return -errno;
  if (!S_ISREG(name_st.st_mode) || open_st.st_dev != name_st.st_dev ||
      open_st.st_ino != name_st.st_ino)
    return -ENOENT;
  if (unlink(hi->host.c_str()) != 0) return -errno;
  return 0;
}

int plat_rename(const char* dos_from, const char* dos_to) {
  PlatDosName a, b;
  int rc = resolve(dos_from, &a);
  if (rc < 0) return rc;
  rc = resolve(dos_to, &b);
  if (rc < 0) return rc;
  if (a.device != PLAT_DEV_NONE || b.device != PLAT_DEV_NONE) return -EACCES;
  if (renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  int e = errno;
  if (e != EINVAL && e != ENOSYS) return -e;
  // A file system without the no-replace flag: link, then drop the old name.
  if (link(a.host.c_str(), b.host.c_str()) != 0) return -errno;
  if (unlink(a.host.c_str()) != 0) return -errno;
  return 0;
}

std::string plat_host_path(const char* dos_name) {
  PlatDosName n;
  if (dos_name == nullptr || plat_dos_name(dos_name, &n) != PLAT_NAME_OK) return std::string();
  return n.device == PLAT_DEV_NONE ? n.host : std::string();
}

int plat_get_ftime(int h, PlatFileTime* t) {
  if (info_of(h) == nullptr) return -EBADF;
  struct stat st;
  if (fstat(h, &st) != 0) return -errno;
  t->sec = static_cast<int64_t>(st.st_mtim.tv_sec);
  t->nsec = st.st_mtim.tv_nsec;
  return 0;
}

int plat_set_ftime(int h, const PlatFileTime* t) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (!hi->regular) return 0;
  struct timespec ts[2];
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(t->sec);
  ts[1].tv_nsec = t->nsec;
  if (futimens(h, ts) != 0) return -errno;
  return 0;
}

void plat_dos_datetime(const PlatFileTime* t, uint16_t* dos_date, uint16_t* dos_time) {
  time_t s = static_cast<time_t>(t->sec);
  struct tm tmv;
  if (localtime_r(&s, &tmv) == nullptr || tmv.tm_year < 80) {
    *dos_date = (0 << 9) | (1 << 5) | 1;
    *dos_time = 0;
    return;
  }
  int year = tmv.tm_year + 1900 - 1980;
  if (year > 127) year = 127;
  *dos_date = static_cast<uint16_t>((year << 9) | ((tmv.tm_mon + 1) << 5) | tmv.tm_mday);
  *dos_time = static_cast<uint16_t>((tmv.tm_hour << 11) | (tmv.tm_min << 5) | (tmv.tm_sec / 2));
}

int plat_find_first(const char* pattern, int attrib, PlatFind* f) {
  f->names.clear();
  f->next = 0;
  f->search_attrib = attrib;
  if (pattern == nullptr) return -ENOENT;
  std::string pat(pattern);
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
    if (e->d_name[0] == '.') continue;
    char have[11];
    if (!fcb_name(e->d_name, have, false) || !fcb_match(want, have)) continue;
    f->names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(f->names.begin(), f->names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  return plat_find_next(f);
}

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

int plat_chdir(const char* dos_name) {
  if (dos_name == nullptr) return -ENOENT;
  std::string host;
  int rc = resolve_dir(dos_name, &host);
  if (rc < 0) return rc;
  if (chdir(host.c_str()) != 0) return -errno;
  return 0;
}

int plat_getcwd(char* buf, size_t size) {
  std::string rest;
  int letter = current_drive_letter(&rest);
  std::string out;
  if (letter < 0) {
    out = cwd_host();
  } else {
    out = std::string(1, static_cast<char>(letter)) + ":\\";
    for (char c : rest)
      out += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (out.size() + 1 > size) return -ERANGE;
  std::memcpy(buf, out.c_str(), out.size() + 1);
  return 0;
}

// ---------------------------------------------------------------------------
// Printers
// ---------------------------------------------------------------------------

namespace {
struct LptPort {
  int fd = -1;
  std::string target;
};
LptPort g_lpt[10];

LptPort* lpt_ready(int unit) {
  if (unit < 1 || unit > 9) return nullptr;
  LptPort* p = &g_lpt[unit];
  std::string t = plat_lpt_target(unit);
  if (p->fd >= 0 && p->target != t) {
    close(p->fd);
    p->fd = -1;
  }
  if (p->fd < 0) {
    p->fd = open(t.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0600);
    if (p->fd < 0) return nullptr;
    int fl = fcntl(p->fd, F_GETFL);
    if (fl >= 0) fcntl(p->fd, F_SETFL, fl & ~O_NONBLOCK);
    p->target = t;
  }
  return p;
}
}  // namespace

std::string plat_lpt_target(int unit) {
  char var[16];
  std::snprintf(var, sizeof var, "QOB_LPT%d", unit);
  const char* v = std::getenv(var);
  if (v != nullptr && *v != 0) return std::string(v);
  char def[16];
  std::snprintf(def, sizeof def, "LPT%d.PRN", unit);
  return std::string(def);
}

int plat_lpt_status(int unit) {
  return lpt_ready(unit) != nullptr ? PLAT_LPT_READY : PLAT_LPT_NOT_READY;
}

int plat_lpt_putc(int unit, int ch) {
  LptPort* p = lpt_ready(unit);
  if (p == nullptr) return PLAT_LPT_NOT_READY;
  unsigned char b = static_cast<unsigned char>(ch);
  for (;;) {
    ssize_t r = write(p->fd, &b, 1);
    if (r == 1) return PLAT_LPT_READY;
    if (r < 0 && errno == EINTR) continue;
    // Reopen on the next call, so a fixed target is picked up on retry.
    close(p->fd);
    p->fd = -1;
    return PLAT_LPT_WRITE_FAILED;
  }
}

// ---------------------------------------------------------------------------
// Whole-file replacement
// ---------------------------------------------------------------------------

int plat_replace_begin(const char* dos_target, PlatReplace* r) {
  r->handle = -1;
  r->temp_host.clear();
  r->target_host.clear();
  PlatDosName n;
  int rc = resolve(dos_target, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) {
    r->handle = open_device(n, PLAT_O_WRITE);
    return r->handle;
  }
  // Only a regular file (or a new name) is replaced; a host device or pipe
  // is written where it is, never renamed over.
  struct stat tst;
  if (stat(n.host.c_str(), &tst) == 0) {
    if (S_ISDIR(tst.st_mode)) return -EACCES;
    if (!S_ISREG(tst.st_mode)) {
      r->handle = plat_open(dos_target, PLAT_O_WRITE);
      return r->handle;
    }
    // A write-protected file is not replaced behind its back.
    if ((tst.st_mode & S_IWUSR) == 0 || access(n.host.c_str(), W_OK) != 0) return -EACCES;
  }
  // Absolute, so that a change of directory before the commit does not
  // move the target; a symbolic link is replaced at the file it names.
  struct stat lst;
  if (lstat(n.host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    std::string real = canonical(n.host);
    if (!real.empty()) n.host = real;
  }
  if (n.host.empty() || n.host[0] != '/') n.host = cwd_host() + "/" + n.host;
  std::string dir = n.host.substr(0, n.host.find_last_of('/'));
  if (dir.empty()) dir = "/";
  int drive = drive_number(dos_target);
  for (;;) {
    std::string tmpl = dir + "/.qobtmp-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) {
      HandleInfo* hi = register_handle(fd);
      hi->regular = true;
      hi->drive = drive;
      r->handle = fd;
      r->temp_host = buf.data();
      r->target_host = n.host;
      return fd;
    }
    int e = errno;
    if (fault_retry(e, drive, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
}

int plat_replace_commit(PlatReplace* r) {
  if (r->handle < 0) return -EBADF;
  if (r->temp_host.empty()) {  // a device: nothing to rename
    int rc = plat_fsync(r->handle);
    int crc = plat_close(r->handle);
    if (rc == 0) rc = crc;
    r->handle = -1;
    return rc;
  }
  int rc = plat_fsync(r->handle);
  struct stat st;
  if (rc == 0 && stat(r->target_host.c_str(), &st) == 0)
    fchmod(r->handle, st.st_mode & 07777);
  int crc = plat_close(r->handle);
  r->handle = -1;
  if (rc == 0) rc = crc;
  if (rc == 0 && rename(r->temp_host.c_str(), r->target_host.c_str()) != 0) rc = -errno;
  if (rc != 0) {
    unlink(r->temp_host.c_str());
    return rc;
  }
  // The rename itself must reach the disk too.
  std::string dir = ".";
  size_t slash = r->target_host.find_last_of('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : r->target_host.substr(0, slash);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return 0;
}

void plat_replace_abort(PlatReplace* r) {
  if (r->handle >= 0) plat_close(r->handle);
  r->handle = -1;
  if (!r->temp_host.empty()) unlink(r->temp_host.c_str());
  r->temp_host.clear();
}

int plat_replace_remove(PlatReplace* r) {
  std::string target = r->temp_host.empty() ? std::string() : r->target_host;
  plat_replace_abort(r);
  if (target.empty()) return 0;
  struct stat st;
  if (lstat(target.c_str(), &st) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -EACCES;
  if (unlink(target.c_str()) != 0) return -errno;
  return 0;
}
