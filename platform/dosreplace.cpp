// Whole-file replacement of a file that is not shared: a temporary file
// beside the target, flushed and renamed over it once it is complete.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dosfile_internal.h"

using pdos::HandleInfo;

namespace {

constexpr char TEMP_PREFIX[] = ".qobtmp-";

// Temporary files of this program not yet committed or aborted (copies:
// the PlatReplace itself may be gone by the time the program ends).
struct Active {
  int handle;
  std::string temp_host;
};
std::vector<Active> g_active;

void forget(const PlatReplace* r) {
  g_active.erase(std::remove_if(g_active.begin(), g_active.end(),
                                [r](const Active& a) { return a.temp_host == r->temp_host; }),
                 g_active.end());
}

// A write lock on the first byte of a temporary file, held by its writer's
// open handle: the sweep leaves a locked file alone.
bool lock_first_byte(int fd) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void sync_dir_of(const std::string& path) {
  std::string dir = ".";
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    pdos::fault_point("sync", dir, false);
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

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
  if (dir.empty()) dir = "/";
  int drive = pdos::drive_number(dos_target);
  pdos::fault_point("temp", n.host);
  for (;;) {
    std::string tmpl = dir + "/" + TEMP_PREFIX + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) {
      lock_first_byte(fd);
      HandleInfo* hi = pdos::register_handle(fd);
      hi->regular = true;
      hi->drive = drive;
      hi->host = buf.data();
      hi->scratch = pdos::in_scratch_dir(n.host);
      r->handle = fd;
      r->temp_host = buf.data();
      r->target_host = n.host;
      g_active.push_back(Active{fd, r->temp_host});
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
  forget(r);
  HandleInfo* hi = pdos::info_of(r->handle);
  bool scratch = hi != nullptr && hi->scratch;
  int rc = plat_fsync(r->handle);
  // The target's permissions, or those of a new file.
  struct stat st;
  if (stat(r->target_host.c_str(), &st) == 0)
    fchmod(r->handle, st.st_mode & 07777);
  else
    fchmod(r->handle, static_cast<mode_t>(pdos::new_file_mode()));
  // Renamed while still open (and locked), so that no sweep can take it
  // for one a crash left.
  if (rc == 0) {
    pdos::fault_point("commit", r->target_host);
    if (rename(r->temp_host.c_str(), r->target_host.c_str()) != 0) rc = -errno;
  }
  if (rc != 0) unlink(r->temp_host.c_str());
  int crc = plat_close(r->handle);
  r->handle = -1;
  r->temp_host.clear();
  if (rc != 0) return rc;
  if (crc != 0) return crc;
  // The rename itself must reach the disk too.
  if (!scratch) sync_dir_of(r->target_host);
  return 0;
}

void plat_replace_abort(PlatReplace* r) {
  if (!r->temp_host.empty()) forget(r);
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
  pdos::fault_point("delete", target);
  if (unlink(target.c_str()) != 0) return -errno;
  return 0;
}

void plat_replace_abort_all() {
  for (const Active& a : g_active) {
    plat_close(a.handle);
    unlink(a.temp_host.c_str());
  }
  g_active.clear();
}

int plat_replace_sweep(const char* dos_dir) {
  std::string dir(dos_dir != nullptr ? dos_dir : "");
  if (!dir.empty() && dir[0] == '*') dir.erase(0, 1);
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  std::string host;
  if (pdos::resolve_dir(dir, &host) < 0) return 0;
  DIR* d = opendir(host.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (std::strncmp(e->d_name, TEMP_PREFIX, sizeof TEMP_PREFIX - 1) == 0) names.push_back(e->d_name);
  closedir(d);
  int removed = 0;
  for (const std::string& name : names) {
    std::string path = host + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // Still locked: another program or station is writing it.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_first_byte(fd)) {
      pdos::fault_point("delete", path);
      if (unlink(path.c_str()) == 0) removed++;
    }
    close(fd);
  }
  return removed;
}

int plat_rename_over(const char* dos_from, const char* dos_to) {
  PlatDosName a, b;
  int rc = pdos::resolve(dos_from, &a);
  if (rc < 0) return rc;
  rc = pdos::resolve(dos_to, &b);
  if (rc < 0) return rc;
  if (a.device != PLAT_DEV_NONE || b.device != PLAT_DEV_NONE) return -EACCES;
  struct stat st;
  if (lstat(a.host.c_str(), &st) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -EACCES;
  if (lstat(b.host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -EACCES;
  pdos::fault_point("rename", b.host);
  if (rename(a.host.c_str(), b.host.c_str()) != 0) return -errno;
  if (!pdos::in_scratch_dir(b.host)) sync_dir_of(b.host[0] == '/' ? b.host : pdos::cwd_host() + "/" + b.host);
  return 0;
}
