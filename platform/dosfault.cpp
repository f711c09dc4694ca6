// Fault injection for tests: QOB_CRASH_AT=N kills the program just before
// its Nth file operation that may change a file; QOB_CRASH_TRACE=file
// records each such operation; QOB_DISK_FREE=bytes makes the disk full
// once files have grown by that much.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dosfile_internal.h"

extern char* program_invocation_short_name;

namespace {

bool g_read = false;
long g_left = 0;         // operations until the crash; 0 = none set
const char* g_trace = nullptr;
long long g_free = -1;   // bytes files may still grow by; -1 = no limit

void read_settings() {
  g_read = true;
  const char* free_bytes = std::getenv("QOB_DISK_FREE");
  if (free_bytes != nullptr && *free_bytes != 0) g_free = std::strtoll(free_bytes, nullptr, 10);
  if (g_free < -1) g_free = 0;
  const char* at = std::getenv("QOB_CRASH_AT");
  if (at != nullptr && *at != 0) g_left = std::strtol(at, nullptr, 10);
  if (g_left < 0) g_left = 0;
  const char* trace = std::getenv("QOB_CRASH_TRACE");
  if (trace != nullptr && *trace != 0) g_trace = trace;
}

}  // namespace

namespace pdos {

void fault_point(const char* op, const std::string& path, bool counted) {
  if (!g_read) read_settings();
  if (g_left == 0 && g_trace == nullptr) return;
  if (g_trace != nullptr) {
    int fd = open(g_trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
      char line[1024];
      int n = std::snprintf(line, sizeof line, "%s %s %s\n", program_invocation_short_name, op,
                            path.c_str());
      if (n > 0) {
        size_t len = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
        if (write(fd, line, len) < 0) {
          // a trace that cannot be written is no reason to stop the program
        }
      }
      close(fd);
    }
  }
  if (g_left == 0 || !counted) return;
  if (--g_left == 0) {
    unsetenv("QOB_CRASH_AT");
    kill(getpid(), SIGKILL);
    _exit(137);
  }
  // The next program of a Chain goes on counting where this one stops.
  char left[24];
  std::snprintf(left, sizeof left, "%ld", g_left);
  setenv("QOB_CRASH_AT", left, 1);
}

size_t disk_room(int fd, size_t n) {
  if (!g_read) read_settings();
  if (g_free < 0) return n;
  struct stat st;
  off_t pos = lseek(fd, 0, SEEK_CUR);
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || pos < 0) return n;
  if (fl >= 0 && (fl & O_APPEND)) pos = st.st_size;
  // Only growth takes space: rewriting what a file holds takes none.
  long long end = static_cast<long long>(pos) + static_cast<long long>(n);
  long long growth = end > st.st_size ? end - st.st_size : 0;
  size_t room = n;
  if (growth > g_free) room = n - static_cast<size_t>(growth - g_free);
  long long used = growth < g_free ? growth : g_free;
  g_free -= used;
  char left[24];
  std::snprintf(left, sizeof left, "%lld", g_free);
  setenv("QOB_DISK_FREE", left, 1);
  return room;
}

}  // namespace pdos
