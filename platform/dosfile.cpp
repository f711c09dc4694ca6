// File operations of the host layer: open, read, write, seek, size,
// flush, delete, rename and file times over POSIX, and the error classes
// of their results.
#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dosfile_internal.h"
#include "platform/spooler.h"
#include "platform/dospath.h"

namespace {
// Indexed by the file descriptor itself, so a handle and its descriptor are the same number.
std::vector<pdos::HandleInfo> g_handles;
std::string g_scratch;        // absolute host path of the scratch directory
// A file's path may be spelt either way, so in_scratch_dir compares with both.
std::string g_scratch_real;   // the same with links resolved

std::string absolute(const std::string& host) {
  return !host.empty() && host[0] == '/' ? host : pdos::cwd_host() + "/" + host;
}

// Keeps the slash of the root: "/a" gives "/", "/a/b" gives "/a", and a name without a slash gives
// an empty string.
std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash == 0 ? 1 : slash);
}
}  // namespace

namespace pdos {

// The pointer lasts only until the next register_handle, which may move the table when it grows.
HandleInfo* info_of(int h) {
  if (h < 0 || static_cast<size_t>(h) >= g_handles.size()) return nullptr;
  HandleInfo* hi = &g_handles[static_cast<size_t>(h)];
  return hi->used ? hi : nullptr;
}

bool in_scratch_dir(const std::string& host_path) {
  if (g_scratch.empty()) return false;
  std::string dir = parent_of(absolute(host_path));
  return dir == g_scratch || dir == g_scratch_real;
}

unsigned new_file_mode() {
  // The mask can only be read by setting it, so it is cleared and put back at once. A mask of 022
  // gives mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

// fd must be an open descriptor, not negative. The slot is reset in full because the system hands
// out closed numbers again, and the old file's flags must not carry over.
HandleInfo* register_handle(int fd) {
  if (static_cast<size_t>(fd) >= g_handles.size())
    g_handles.resize(static_cast<size_t>(fd) + 16);
  HandleInfo* hi = &g_handles[static_cast<size_t>(fd)];
  *hi = HandleInfo();
  hi->used = true;
  return hi;
}

// Each retry works out the target again, so a changed setting is picked up. A failure of the null
// device is returned without asking the handler.
int open_device(const PlatDosName& n, int flags) {
  int fd = -1;
  HandleKind kind = H_NULL;
  for (;;) {
    if (n.device == PLAT_DEV_NUL || n.device == PLAT_DEV_CON) {
      fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    } else if (n.device == PLAT_DEV_PRN) {
      kind = H_PRINTER;
      std::string t = plat_lpt_target(n.unit);
      if (pspool::is_command(t)) {
        fd = pspool::open_handle(t);  // asks for its own retries
        if (fd < 0) return fd;
      } else {
        fd = open(t.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
      }
    } else {
      kind = H_PORT;
      char var[16];
      std::snprintf(var, sizeof var, "QOB_COM%d", n.unit);
      // A port with no device set fails with ENXIO and so takes the same path to the handler as
      // one that cannot be opened.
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
  // A printer is opened for writing whatever access was asked for, so it is never marked
  // read-only.
  hi->readonly = kind != H_PRINTER && (flags & PLAT_O_ACCESS) == PLAT_O_READ;
  return fd;
}

}  // namespace pdos

using pdos::HandleInfo;
using pdos::info_of;
using pdos::register_handle;
using pdos::ask_retry;
using pdos::fault_retry;
using pdos::is_denied;
using pdos::resolve;
using pdos::drive_number;
using pdos::cwd_host;
using pdos::region_locked;
using pdos::H_FILE;
using pdos::H_NULL;
using pdos::H_PORT;
using pdos::open_device;

// Takes the error with either sign. EAGAIN means a lock here because plat_read, plat_write and
// plat_set_size return it when region_locked refuses them.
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

// Devices branch off before the flags are translated. For files, the loop ends with a descriptor
// or an error, and the fstat after it decides how the handle behaves in later calls.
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
  // An open that can neither write, create nor cut the file is not counted as a change.
  if (access != PLAT_O_READ || (flags & (PLAT_O_CREATE | PLAT_O_TRUNC)))
    pdos::fault_point("open", n.host);
  int fd;
  for (;;) {
    fd = open(n.host.c_str(), of, 0666);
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
      // The second open's error replaces the first. ENOENT means that the file would have had to
      // be created, so it is returned without asking the handler.
      e = errno;
      if (e == ENOENT) return -ENOENT;
    }
    if (e == EROFS && access == PLAT_O_READ) return -e;
    if (fault_retry(e, drive, PLAT_CRIT_GENERAL)) continue;
    return -e;
  }
  struct stat st;
  // A directory can be opened for reading, so it has to be turned away here; the caller sees
  // access denied.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -EACCES;
  }
  HandleInfo* hi = register_handle(fd);
  hi->readonly = readonly;
  hi->shared = (flags & PLAT_O_SHARED) != 0;
  hi->regular = S_ISREG(st.st_mode);
  // A named pipe or device node reached by path is treated as a port: reads return what has
  // arrived, and write faults are reported as device faults.
  hi->kind = hi->regular ? H_FILE : H_PORT;
  hi->drive = drive;
  if (hi->regular) {
    // Made absolute so that a later change of directory does not alter which file
    // plat_delete_open_file looks at.
    hi->host = absolute(n.host);
    hi->scratch = pdos::in_scratch_dir(hi->host);
  }
  return fd;
}

int plat_close(int h) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  // The slot is given up before the close, so the handle is gone even when closing reports an
  // error.
  hi->used = false;
  if (pspool::owns(h)) return pspool::close_handle(h);
  // On Linux the descriptor is already released when close is interrupted; a second close could
  // hit a file opened since.
  if (close(h) != 0 && errno != EINTR) return -errno;
  return 0;
}

// The old setting is cleared first, so a directory that does not exist leaves none set. Handles
// already open keep the scratch flag they got from plat_open.
void plat_set_scratch_dir(const char* dos_dir) {
  g_scratch.clear();
  g_scratch_real.clear();
  if (dos_dir == nullptr || *dos_dir == 0) return;
  g_scratch_real = plat_host_dir(dos_dir);
  if (g_scratch_real.empty()) return;
  std::string dir(dos_dir);
  // The length test leaves a drive root such as "C:\" whole, since without its backslash it would
  // mean the current directory of that drive.
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  PlatDosName n;
  std::string host = g_scratch_real;
  if (dir.size() > 3 && plat_dos_name(dir.c_str(), &n) == PLAT_NAME_OK) host = n.host;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  g_scratch = absolute(host);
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
  // Tests the whole range asked for from the current position, before any byte is read, so a
  // locked part never gives a short result.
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
      // A pipe or port returns after its first piece; waiting for the full n bytes could block for
      // good.
      if (!hi->regular) break;
      continue;
    }
    if (r == 0) break;
    int e = errno;
    if (e == EINTR) continue;
    // Bytes already read are returned instead of the error; a lasting fault shows up on the next
    // call.
    if (got > 0) break;
    if (hi->kind == H_FILE && fault_retry(e, hi->drive, PLAT_CRIT_READ_FAULT)) continue;
    return -e;
  }
  return static_cast<long>(got);
}

long plat_write(int h, const void* buf, size_t n) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  // Comes before the test for n == 0, so even an empty write is refused on a read-only handle.
  if (hi->readonly) return -EACCES;
  if (n == 0) return 0;
  if (hi->kind == pdos::H_PRINTER && pspool::owns(h)) return pspool::write_handle(h, buf, n);
  if (hi->shared && hi->regular) {
    off_t pos = lseek(h, 0, SEEK_CUR);
    if (pos >= 0 && region_locked(h, F_WRLCK, pos, static_cast<int64_t>(n))) return -EAGAIN;
  }
  if (hi->regular) pdos::fault_point("write", hi->host);
  // Asked once for the whole write, because disk_room takes the growth off the free space on each
  // call. With n = 100 and room = 60, 60 bytes are written and stay in the file, and the loop then
  // returns -ENOSPC.
  size_t room = hi->regular ? pdos::disk_room(h, n) : n;
  size_t done = 0;
  const char* p = static_cast<const char*>(buf);
  while (done < n) {
    if (done >= room) return -ENOSPC;
    ssize_t r = write(h, p + done, room - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) return -ENOSPC;
    int e = errno;
    if (e == EINTR) continue;
    if (e == ENOSPC || e == EDQUOT) return -e;
    // The handler gets the drive number for a file and the device bit for a printer or port.
    int deverror = hi->kind == H_FILE ? hi->drive : PLAT_CRIT_DEVICE;
    if (hi->kind != H_NULL && fault_retry(e, deverror, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
  return static_cast<long>(done);
}

// A whence other than PLAT_SEEK_CUR or PLAT_SEEK_END counts from the start of the file.
int64_t plat_seek(int h, int64_t offset, int whence) {
  if (info_of(h) == nullptr) return -EBADF;
  int w = whence == PLAT_SEEK_CUR ? SEEK_CUR : whence == PLAT_SEEK_END ? SEEK_END : SEEK_SET;
  off_t r = lseek(h, static_cast<off_t>(offset), w);
  if (r < 0) return -errno;
  return static_cast<int64_t>(r);
}

int64_t plat_tell(int h) { return plat_seek(h, 0, PLAT_SEEK_CUR); }

// A device or pipe has no length and reports 0, not an error.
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
  // Devices and pipes have no size to change, so the call succeeds without doing anything.
  if (!hi->regular) return 0;
  // Another handle's lock on the part that would change refuses it.
  if (hi->shared) {
    struct stat st;
    // The changed part starts at the smaller of the old and new sizes: cutting 1000 bytes to 400
    // tests from 400, growing 1000 to 1500 tests from 1000.
    int64_t from = size;
    if (fstat(h, &st) == 0 && st.st_size < size) from = st.st_size;
    if (region_locked(h, F_WRLCK, from, 0)) return -EAGAIN;
  }
  pdos::fault_point("size", hi->host);
  for (;;) {
    if (ftruncate(h, static_cast<off_t>(size)) == 0) return 0;
    int e = errno;
    if (e == EINTR) continue;
    // A size beyond what the file system allows is reported as a full disk, so plat_file_class
    // sorts it with ENOSPC.
    if (e == EFBIG) return -ENOSPC;
    if (fault_retry(e, hi->drive, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
}

int plat_fsync(int h) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  // Returns before the fault point, so scratch files leave no "sync" lines in the trace.
  if (hi->scratch) return 0;
  pdos::fault_point("sync", hi->host, false);
  for (;;) {
    if (fsync(h) == 0) return 0;
    int e = errno;
    if (e == EINTR) continue;
    if (e == EINVAL || e == EROFS) return 0;  // devices and pipes keep nothing
    if (fault_retry(e, hi->drive, PLAT_CRIT_WRITE_FAULT)) continue;
    return -e;
  }
}

int plat_delete(const char* dos_name) {
  PlatDosName n;
  int rc = resolve(dos_name, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) return -ENOENT;
  struct stat st;
  if (stat(n.host.c_str(), &st) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -EACCES;
  // Placed after the checks, so a delete that is refused by them does not count as an operation.
  pdos::fault_point("delete", n.host);
  if (unlink(n.host.c_str()) != 0) return -errno;
  return 0;
}

int plat_delete_open_file(int h) {
  HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  // Only regular files have a host path stored, so devices and pipes end here.
  if (hi->host.empty()) return -ENOENT;
  struct stat open_st, name_st;
  if (fstat(h, &open_st) != 0) return -errno;
  // lstat does not follow links, so a link now standing under the name fails the test below. Equal
  // device and inode numbers prove that the name still leads to the open file.
  if (lstat(hi->host.c_str(), &name_st) != 0) return -errno;
  if (!S_ISREG(name_st.st_mode) || open_st.st_dev != name_st.st_dev ||
      open_st.st_ino != name_st.st_ino)
    return -ENOENT;
  pdos::fault_point("delete", hi->host);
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
  pdos::fault_point("rename", b.host);
  // A plain rename would silently replace an existing target. The flag makes the kernel test and
  // rename in one step, failing with EEXIST.
  if (renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  int e = errno;
  if (e != EINVAL && e != ENOSYS) return -e;
  // A file system without the no-replace flag: link, then drop the old name.
  if (link(a.host.c_str(), b.host.c_str()) != 0) return -errno;
  if (unlink(a.host.c_str()) != 0) return -errno;
  return 0;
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
  // Leaves the access time as it is; only the modification time is set.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(t->sec);
  ts[1].tv_nsec = t->nsec;
  if (futimens(h, ts) != 0) return -errno;
  return 0;
}

void plat_dos_datetime(const PlatFileTime* t, uint16_t* dos_date, uint16_t* dos_time) {
  time_t s = static_cast<time_t>(t->sec);
  struct tm tmv;
  // tm_year counts from 1900, so 80 is 1980, the first year the format can hold. The date word
  // then becomes 33: year 0, month 1, day 1.
  if (localtime_r(&s, &tmv) == nullptr || tmv.tm_year < 80) {
    *dos_date = (0 << 9) | (1 << 5) | 1;
    *dos_time = 0;
    return;
  }
  // The year has seven bits, so years after 2107 are held at 127 while month and day stay.
  // 2024-03-05 packs as 44 * 512 + 3 * 32 + 5 = 22629. Seconds are stored halved, so 13:45:31
  // packs as 28079 and reads back as 13:45:30.
  int year = tmv.tm_year + 1900 - 1980;
  if (year > 127) year = 127;
  *dos_date = static_cast<uint16_t>((year << 9) | ((tmv.tm_mon + 1) << 5) | tmv.tm_mday);
  *dos_time = static_cast<uint16_t>((tmv.tm_hour << 11) | (tmv.tm_min << 5) | (tmv.tm_sec / 2));
}

