// Critical errors: device faults put to the program's handler, as DOS does.
#include <cerrno>

#include "platform/dosfile.h"
#include "platform/dosfile_internal.h"

namespace {
PlatCriticalHandler g_critical = nullptr;
}  // namespace

namespace pdos {

// Without a handler nothing is retried, and an answer other than PLAT_CRIT_RETRY counts as an
// abort.
bool ask_retry(int deverror, int errcode) {
  if (g_critical == nullptr) return false;
  return g_critical(deverror, errcode) == PLAT_CRIT_RETRY;
}

// fault_code is used for EIO alone; errors not listed here never reach the handler.
bool fault_retry(int e, int drive, int fault_code) {
  if (e == ENOMEDIUM) return ask_retry(drive, PLAT_CRIT_NOT_READY);
  if (e == EIO) return ask_retry(drive, fault_code);
  if (e == EROFS) return ask_retry(drive, PLAT_CRIT_WRITE_PROTECT);
  return false;
}

bool is_denied(int e) { return e == EACCES || e == EPERM || e == EROFS; }

}  // namespace pdos

// The old handler is returned so that a caller can put it back.
PlatCriticalHandler plat_set_critical_handler(PlatCriticalHandler fn) {
  PlatCriticalHandler old = g_critical;
  g_critical = fn;
  return old;
}
