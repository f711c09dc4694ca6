// Printer slots LPT1: .. LPT9:: a synthesised BIOS status over the target
// QOB_LPTn names (a device or a file, appended).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dosfile.h"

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
