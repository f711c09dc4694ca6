// Test support of the file layer: read-only media and a second station
// holding a lock.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/dosfile.h"

namespace {
bool g_mounted = false;
pid_t g_holder = -1;
int g_holder_pipe = -1;
}  // namespace

// The superuser passes permission checks, so clearing write bits works only for other users; for
// root the directory is bind-mounted onto itself and made read-only.
int plat_test_readonly_dir(const char* host_dir) {
  if (geteuid() != 0) {
    if (chmod(host_dir, 0555) != 0) return -1;
    g_mounted = false;
    return 0;
  }
  static bool private_ns = false;
  if (!private_ns) {
    if (unshare(CLONE_NEWNS) != 0) return -1;
    // The new namespace may still share mount events with its parent; marking the whole tree
    // private keeps the test's mounts out of the rest of the system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return -1;
    private_ns = true;
  }
  if (mount(host_dir, host_dir, nullptr, MS_BIND, nullptr) != 0) return -1;
  // Linux ignores MS_RDONLY on the call that creates a bind mount, so it takes this second,
  // remounting call.
  if (mount(nullptr, host_dir, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    umount(host_dir);
    return -1;
  }
  g_mounted = true;
  return 0;
}

void plat_test_restore_dir(const char* host_dir) {
  if (g_mounted)
    umount(host_dir);
  else
    chmod(host_dir, 0755);
  g_mounted = false;
}

int plat_test_hold_lock(const char* dos_name, int64_t start, int64_t length) {
  int ready[2], release[2];
  if (pipe(ready) != 0) return -1;
  if (pipe(release) != 0) return -1;
  std::string host = plat_host_path(dos_name);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(ready[0]);
    // While the child kept its own copy of the write end, its read below would not see end of
    // file.
    close(release[1]);
    int fd = open(host.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    char ok = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0) ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char ok = 'n';
  if (read(ready[0], &ok, 1) != 1) ok = 'n';
  close(ready[0]);
  g_holder = pid;
  // Stored before the answer is checked, because plat_test_release_lock needs both values to end
  // the child.
  g_holder_pipe = release[1];
  if (ok != 'y') {
    plat_test_release_lock();
    return -1;
  }
  return 0;
}

// Closing the pipe ends the child's read and so drops its lock. Waiting first would hang.
void plat_test_release_lock() {
  if (g_holder_pipe >= 0) close(g_holder_pipe);
  g_holder_pipe = -1;
  if (g_holder > 0) waitpid(g_holder, nullptr, 0);
  g_holder = -1;
}
