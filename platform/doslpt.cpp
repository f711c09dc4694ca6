// Printer slots LPT1: .. LPT9:: a synthesised BIOS status over the target
// QOB_LPTn names (a device or a file, appended).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dosfile.h"
#include "platform/spooler.h"

namespace {

long now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long>(ts.tv_sec);
}

struct LptPort {
  int fd = -1;
  std::string target;
  pspool::Job job;        // a spooler command's print job
  long failed_at = -100;  // when its command last failed to start
};
LptPort g_lpt[10];

// The printer waits for a command that cannot start; the status is polled
// without pause, so a start is tried again only after a second.
LptPort* lpt_spooler(LptPort* p, const std::string& t) {
  if (p->job.pid >= 0) return p;
  if (now_seconds() - p->failed_at < 1) return nullptr;
  if (pspool::start(&p->job, t) == 0) return p;
  p->failed_at = now_seconds();
  return nullptr;
}

LptPort* lpt_ready(int unit) {
  if (unit < 1 || unit > 9) return nullptr;
  LptPort* p = &g_lpt[unit];
  std::string t = plat_lpt_target(unit);
  if (pspool::is_command(t)) return lpt_spooler(p, t);
  if (p->fd >= 0 && p->target != t) {
    close(p->fd);
    p->fd = -1;
  }
  if (p->fd < 0) {
    p->fd = open(t.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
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
  if (p->job.pid >= 0) return pspool::add(&p->job, &b, 1, false) == 0 ? PLAT_LPT_READY : PLAT_LPT_WRITE_FAILED;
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

int plat_lpt_close(int unit) {
  if (unit < 1 || unit > 9) return PLAT_LPT_READY;
  LptPort* p = &g_lpt[unit];
  if (p->fd >= 0) close(p->fd);
  p->fd = -1;
  if (p->job.pid < 0 && p->job.bytes.empty()) return PLAT_LPT_READY;
  // A command that failed is run again with the whole job.
  if (p->job.pid < 0 && pspool::start(&p->job, plat_lpt_target(unit)) != 0) return PLAT_LPT_NOT_READY;
  return pspool::finish(&p->job) == 0 ? PLAT_LPT_READY : PLAT_LPT_NOT_READY;
}
