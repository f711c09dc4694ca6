// Region locks of shared '*' files: open-file-description locks, refused at
// once when another open file holds a conflicting lock.
#include <fcntl.h>
#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/dosfile.h"
#include "platform/dosfile_internal.h"

namespace {

// F_OFD_SETLK does not wait for a conflicting lock. EACCES and EAGAIN can both mean a conflict, so
// callers get the single code -EAGAIN. The zeroed struct also clears l_pid, which these lock
// commands require.
int set_lock(int h, short type, int64_t start, int64_t length) {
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

}  // namespace

namespace pdos {

// The kernel sets l_type to F_UNLCK when the lock could be placed, and otherwise describes a
// conflicting one. Nothing is locked here.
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

}  // namespace pdos

using pdos::info_of;

int plat_lock(int h, int64_t start, int64_t length) {
  pdos::HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  // To fcntl a length of 0 means up to the end of the file, hence the refusal.
  if (start < 0 || length <= 0) return -EINVAL;
  if (!hi->regular) return 0;
  // A write lock needs a descriptor open for writing, so read-only handles take a read lock, which
  // several can hold at once.
  return set_lock(h, hi->readonly ? F_RDLCK : F_WRLCK, start, length);
}

int plat_unlock(int h, int64_t start, int64_t length) {
  pdos::HandleInfo* hi = info_of(h);
  if (hi == nullptr) return -EBADF;
  if (start < 0 || length <= 0) return -EINVAL;
  if (!hi->regular) return 0;
  return set_lock(h, F_UNLCK, start, length);
}

void plat_lock_pause() {
  struct timespec ts = {0, 1000000};  // 1 ms
  nanosleep(&ts, nullptr);
}
