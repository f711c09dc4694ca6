// Whole-file replacement of a file that is not shared: a temporary file
// beside the target, flushed and renamed over it once it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dosfile_internal.h"

using pdos::HandleInfo;

int plat_replace_begin(const char* dos_target, PlatReplace* r) {
  r->handle = -1;
  r->temp_host.clear();
  r->target_host.clear();
  PlatDosName n;
  int rc = pdos::resolve(dos_target, &n);
  if (rc < 0) return rc;
  if (n.device != PLAT_DEV_NONE) {
    r->handle = pdos::open_device(n, PLAT_O_WRITE);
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
    std::string real = pdos::canonical(n.host);
    if (!real.empty()) n.host = real;
  }
  if (n.host.empty() || n.host[0] != '/') n.host = pdos::cwd_host() + "/" + n.host;
  std::string dir = n.host.substr(0, n.host.find_last_of('/'));
  if (dir.empty()) dir.assign(1, '/');  // not = "/": a false -Wrestrict of GCC 12
  int drive = pdos::drive_number(dos_target);
  for (;;) {
    std::string tmpl = dir + "/.qobtmp-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) {
      HandleInfo* hi = pdos::register_handle(fd);
      hi->regular = true;
      hi->drive = drive;
      r->handle = fd;
      r->temp_host = buf.data();
      r->target_host = n.host;
      return fd;
    }
    int e = errno;
    if (pdos::fault_retry(e, drive, PLAT_CRIT_WRITE_FAULT)) continue;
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
