// Record-file slots: the table, Open, Close, Kill, failures and the lock
// retry rule.
#include "lib/files/fio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "lib/screen/err.h"
#include "platform/dosfile.h"
#include "platform/platform.h"

// Turns a name and a mode into an entry of one shared slot table, and later turns that entry back
// into a finished file on disk. Opening checks the arguments, picks a free entry, prepares the
// host file in a local slot and copies it into the table only after the last step, so a failed
// open leaves the entry free. Closing adds the end mark, releases the lock, then commits the
// temporary copy, deletes an empty file or flushes and closes the handle. Failures leave through
// fio_fail, which does not return; refused locks go through the retry pair instead.
FileSlot fio_slot_table[FIO_SLOTS];
void (*fio_error_hook)(const char*, const char*, const char*, int) = nullptr;
long (*fio_clock_hook)() = nullptr;

namespace {

// Turned true by the first fio_slots_init and never reset, so the exit handler is registered once
// and later calls with -1 leave open slots alone.
bool g_table_ready = false;
// Set once a failure is ending the program: files still being written
// aside are then dropped at exit, not put in place half written.
bool g_failing = false;
// Runs parallel to fio_slot_table. close_slot finds its entry by pointer subtraction, so it must
// be given a slot of the table itself, never a local copy.
PlatReplace g_replace[FIO_SLOTS];  // output slots being written aside

// Only resets fields: it neither closes the handle nor unlocks, so a slot in use has to go through
// close_slot first. lock_start takes -1, not 0, because a lock may begin at byte 0.
void clear_slot(FileSlot* s) {
  s->handle = -1;
  s->name.clear();
  s->named = false;
  s->printer_port = 0;
  s->mode = 0;
  s->position = 0;
  s->length = 0;
  s->lock_start = -1;
  s->lock_length = -1;
  s->flags = 0;
  s->buffer = nullptr;
  s->buffer_size = 0;
  s->header_length = 0;
  s->current_record = 0;
  s->record_count = 0;
  s->readonly = 0;
  s->keep_empty = 0;
  s->written = 0;
  s->replacing = 0;
  s->line_width = 32767;
  s->page_length = 66;
  std::snprintf(s->line_end, sizeof s->line_end, "\r\n");
  std::snprintf(s->end_mark, sizeof s->end_mark, "\x1a");
  s->column = 0;
  s->line_on_page = 0;
  s->page = 0;
}

// retry 1 means the caller tries again once this returns; with 0 the operation is over and
// fio_fail ends it.
void report(const char* name, const char* operation, const char* message, int retry) {
  if (fio_error_hook != nullptr)
    fio_error_hook(name, operation, message, retry);
  else
    err_file(name, operation, message, retry);
}

// Counts 18.2 ticks to the second in whole numbers by multiplying first: 100 ticks give 1000 / 182
// = 5. Callers use only differences between two readings.
long seconds_now() {
  if (fio_clock_hook != nullptr) return fio_clock_hook();
  return plat_ticks() * 10 / 182;
}

// The region lock of a shared writer, from pos to the end of the 31-bit
// range; refusals are retried under the lock rule. A file system without
// locks leaves the file unlocked (deny-none is the default anyway).
void lock_writer(FileSlot* s, const char* name, int32_t pos) {
  // Computed in 64 bits. From position 2 the length is 0x7FFFFFFD; at the very end of the range
  // nothing is left to lock and the slot's lock fields stay -1.
  int64_t len = 0x7FFFFFFF - static_cast<int64_t>(pos);
  if (len <= 0) return;
  FioRetry r;
  fio_retry_start(&r);
  for (;;) {
    int rc = plat_lock(s->handle, pos, len);
    if (rc == 0) {
      s->lock_start = pos;
      s->lock_length = static_cast<int32_t>(len);
      return;
    }
    if (plat_file_class(rc) != PLAT_ERR_LOCKED) return;
    fio_retry_wait(&r, name, "Open", "File is locked");
  }
}

// Does nothing on a free slot, so closing twice or closing all is harmless. name and named
// survive, which lets a later open of the same name get this number back. mode becomes 0 before
// any step that can end the program, so the close at exit does not enter the same slot again.
void close_slot(FileSlot* s) {
  if (s->mode == 0) return;
  if (s->printer_port != 0) {
    s->mode = 0;
    // The end of a print job: a spooler command that failed is offered the
    // whole job again after the retry dialog.
    while (plat_lpt_close(s->printer_port) != PLAT_LPT_READY) {
      FioRetry r;
      fio_retry_start(&r);
      // Setting the start back 10 seconds makes the test for more than 9 pass at once, so each
      // failed close shows the dialog without a wait.
      r.start -= 10;
      fio_retry_wait(&r, s->name.c_str(), "Close", "Printer not ready");
    }
    return;
  }
  int h = s->handle;
  // Comes before the emptiness test: a file that gets its mark holds at least one byte and is
  // kept. The mark goes to the slot's own position, so after 3 bytes written from the start it
  // lands at offset 3.
  if ((s->mode == FIO_OUTPUT || s->mode == FIO_APPEND || s->mode == FIO_OUTPUT_NOMARK) &&
      s->end_mark[0] != 0) {
    size_t n = std::strlen(s->end_mark);
    if (plat_seek(h, s->position, PLAT_SEEK_SET) >= 0 && plat_write(h, s->end_mark, n) > 0) {
      s->position += static_cast<int32_t>(n);
      if (s->length < s->position) s->length = s->position;
    }
  }
  // Released after the end mark, so the mark is still written under the lock, and before the
  // handle is closed.
  if ((s->flags & FIO_FLAG_SHARED) && s->lock_start >= 0 && s->lock_length >= 0)
    plat_unlock(h, s->lock_start, s->lock_length);
  // Only a regular file that is really empty goes: never a device, never a
  // catalog file (Open_read), and never on the strength of this layer's own
  // count.
  bool empty = !s->keep_empty && plat_handle_regular(h) && plat_size(h) == 0;
  s->handle = -1;
  s->mode = 0;
  s->lock_start = -1;
  s->lock_length = -1;
  // This branch returns without plat_close: the handle came from plat_replace_begin and is left to
  // the abort, remove or commit call.
  if (s->replacing) {
    PlatReplace* rep = &g_replace[s - fio_slot_table];
    s->replacing = 0;
    if (g_failing) {  // the named file keeps what it held
      plat_replace_abort(rep);
      return;
    }
    if (empty) {
      plat_replace_remove(rep);
      return;
    }
    int rc = plat_replace_commit(rep);
    if (rc < 0) {
      // The named file keeps its old contents; say so rather than lose
      // the new ones silently.
      if (plat_file_class(rc) == PLAT_ERR_DISK_FULL)
        fio_fail(s->name.c_str(), "Close", "Insufficient disk space");
      fio_fail(s->name.c_str(), "Close", "Write error %i", plat_file_errno(rc));
    }
    return;
  }
  // Deletes through the open handle and not by name, so a change of directory since Open cannot
  // hit another file of the same name.
  if (empty) plat_delete_open_file(h);
  if (s->written) plat_fsync(h);
  s->written = 0;
  plat_close(h);
}

}  // namespace

// g_failing is set before the dialog because the exit handler closes the slots on the way out and
// must then drop their temporary files. Messages longer than 159 characters are cut.
void fio_fail(const char* name, const char* operation, const char* fmt, ...) {
  if (fio_error_hook == nullptr) g_failing = true;  // a test's hook goes on
  char msg[160];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  report(name != nullptr ? name : "", operation, msg, 0);
  err_abort();
}

void fio_fail_open(const char* name, int err) {
  // The cases need no break, since fio_fail never returns.
  switch (plat_file_class(err)) {
    case PLAT_ERR_ACCESS: fio_fail(name, "Open", "File is write-protected");
    case PLAT_ERR_EXISTS: fio_fail(name, "Open", "File already exists");
    case PLAT_ERR_TOO_MANY: fio_fail(name, "Open", "Too many open files");
    case PLAT_ERR_NOT_FOUND: fio_fail(name, "Open", "File not found");
    default: fio_fail(name, "Open", "Open error %i", plat_file_errno(err));
  }
}

void fio_retry_start(FioRetry* r) { r->start = seconds_now(); }

// Does not sleep itself: the caller repeats the refused step in a loop. A count started at 100
// stays silent through 109 and reports at 110. It restarts after the dialog, so the time the user
// spends there is not counted.
void fio_retry_wait(FioRetry* r, const char* name, const char* operation, const char* message) {
  if (seconds_now() - r->start > 9) {
    report(name != nullptr ? name : "", operation, message, 1);
    r->start = seconds_now();
  }
}

// A first call with 5 clears the entire table, not just entry 5. Later, -1 fails the range test
// and changes nothing, while a valid n is wiped without being closed.
void fio_slots_init(int16_t n) {
  if (!g_table_ready) {
    for (FileSlot& s : fio_slot_table) clear_slot(&s);
    g_table_ready = true;
    plat_atexit(fio_close_all_at_exit);
    return;
  }
  if (n >= 0 && n < FIO_SLOTS) clear_slot(&fio_slot_table[n]);
}

void fio_close_all_at_exit() {
  // Must come first: it commits the finished output, or drops it after a failure. The other order
  // would abort output that was about to be put in place.
  Close(-1);
  // Whatever a failed Copy, sort or select was writing aside goes too.
  plat_replace_abort_all();
}

// Gives 0 for free slots, printers and the negative modes, which have no records. A partial record
// is not counted: 25 bytes with a 5-byte header and length 8 give 20 / 8 = 2. A file shorter than
// its header has none.
int32_t fio_refresh_length(int16_t n) {
  FileSlot* s = fio_slot(n);
  if (s == nullptr || s->mode <= 0 || s->printer_port != 0) return 0;
  int64_t size = plat_size(s->handle);
  if (size < 0) fio_fail(s->name.c_str(), "Fheader", "File length error %i", plat_file_errno(static_cast<int>(size)));
  // A file that has grown past the 31-bit range since it was opened is clamped here, while opening
  // one of that size is refused.
  if (size > 0x7FFFFFFF) size = 0x7FFFFFFF;
  s->length = static_cast<int32_t>(size);
  s->record_count = s->length > s->header_length ? (s->length - s->header_length) / s->mode : 0;
  return s->record_count;
}

char fio_lpt_port(const char* name) {
  if (name == nullptr) return 0;
  const char* colon = std::strrchr(name, ':');
  if (colon == nullptr) return 0;
  size_t at = static_cast<size_t>(colon - name);
  // Keeps colon - 4 inside the name: in "PT1:" the colon is at 3, so the answer is 0. In
  // "C:\X\LPT2:" the four characters before the last colon are LPT2, which gives 2.
  if (at < 4) return 0;
  const char* p = colon - 4;
  if (strncasecmp(p, "LPT", 3) != 0) return 0;
  if (p[3] < '1' || p[3] > '9') return 0;
  return static_cast<char>(p[3] - '0');
}

// Does not check that the slot is in use: a closed file's number still gives a pointer, and mode
// tells the two apart.
FileSlot* fio_slot(int n) {
  if (n < 1 || n > FIO_MAX_FILES) return nullptr;
  fio_slots_init(-1);
  return &fio_slot_table[n];
}

namespace {

int16_t open_slot_file(const char* name, int16_t mode, void* buffer, size_t buffer_size, bool read_only) {
  fio_slots_init(-1);
  if (name == nullptr) fio_fail("", "Open", "File name not specified");
  bool shared = name[0] == '*';
  const char* nm = shared ? name + 1 : name;
  if (*nm == 0) fio_fail("", "Open", "File name not specified");
  if (mode == 0 || mode < FIO_BINARY) fio_fail(nm, "Open", "Invalid record length:  %i", mode);
  // Of the negative modes only input and binary can be read-only; the other three would write.
  if (read_only && mode != FIO_INPUT && mode != FIO_BINARY && mode < 0)
    fio_fail(nm, "Open", "File is write-protected");
  if (mode > 0 && buffer != nullptr && buffer_size != 0 &&
      buffer_size < static_cast<size_t>(mode))
    fio_fail(nm, "Open", "File buffer is too small");

  // A free slot that last held this name, else one never used, else any.
  int pick = 0, fresh = 0, other = 0;
  // Only free slots qualify, so opening one file twice takes two slots. With slot 1 last used for
  // A.TXT and slot 3 never used, C.TXT gets 3 and a.txt gets 1.
  for (int i = 1; i <= FIO_MAX_FILES; i++) {
    const FileSlot& s = fio_slot_table[i];
    if (s.mode != 0) continue;
    if (s.named && strcasecmp(s.name.c_str(), nm) == 0) {
      pick = i;
      break;
    }
    if (!s.named && fresh == 0) fresh = i;
    if (s.named && other == 0) other = i;
  }
  if (pick == 0) pick = fresh != 0 ? fresh : other;
  if (pick == 0) fio_fail(nm, "Open", "More than %i files open already", FIO_MAX_FILES);
  FileSlot* s = &fio_slot_table[pick];

  char port = fio_lpt_port(nm);
  int h = 0;
  int32_t length = 0, position = 0;
  // Only the three writing modes lock here; a shared input, binary or random file is opened
  // without a region lock.
  bool lock_now = shared && (mode == FIO_OUTPUT || mode == FIO_APPEND || mode == FIO_OUTPUT_NOMARK);
  FileSlot filled;
  clear_slot(&filled);
  if (port == 0) {
    int flags = shared ? PLAT_O_SHARED : 0;
    switch (mode) {
      case FIO_INPUT: flags |= PLAT_O_READ; break;
      // A shared writer cuts the file only once its lock is held.
      case FIO_OUTPUT: flags |= PLAT_O_WRITE | PLAT_O_CREATE | (shared ? 0 : PLAT_O_TRUNC); break;
      case FIO_APPEND: flags |= PLAT_O_RDWR | PLAT_O_APPEND | PLAT_O_CREATE; break;
      case FIO_OUTPUT_NOMARK: flags |= PLAT_O_WRITE | PLAT_O_CREATE; break;
      default: flags |= PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_RO_FALLBACK; break;
    }
    // Open_read keeps nothing of the mode's flags but the sharing, so it can neither create nor
    // cut a file.
    if (read_only) flags = (flags & PLAT_O_SHARED) | PLAT_O_READ;
    // Append is left out because it continues the existing contents.
    bool aside = !shared && (mode == FIO_OUTPUT || mode == FIO_OUTPUT_NOMARK);
    h = -1;
    if (aside) {
      // A directory that takes no new files still lets the file be
      // rewritten where it is.
      h = plat_replace_begin(nm, &g_replace[pick]);
      if (h < 0 && plat_file_class(h) == PLAT_ERR_ACCESS && !plat_err_readonly_medium(h))
        aside = false;
      else if (h < 0) fio_fail_open(nm, h);
    }
    if (!aside) h = plat_open(nm, flags);
    if (h < 0) fio_fail_open(nm, h);
    // An empty temp_host counts as no temporary file; Close then takes the ordinary path.
    filled.replacing = aside && !g_replace[pick].temp_host.empty();
    filled.handle = h;
    int64_t size = plat_size(h);
    if (size < 0) fio_fail(nm, "Open", "File length error %i", plat_file_errno(static_cast<int>(size)));
    if (size > 0x7FFFFFFF) fio_fail(nm, "Open", "File length error %i", 27);
    length = static_cast<int32_t>(size);

    if (mode == FIO_APPEND && length > 0) {
      int64_t rc = plat_seek(h, 0, PLAT_SEEK_END);
      if (rc < 0) fio_fail(nm, "Open", "APPEND seek error %i", plat_file_errno(static_cast<int>(rc)));
      // Drop the end marks and NUL padding a previous writer left.
      int32_t pos = length;
      FioRetry r;
      fio_retry_start(&r);
      // Walks back one byte at a time: "AB", 0x1A, 0, 0x1A goes from 5 to 2 and stops at B.
      // Nothing but such bytes ends at 0. A locked byte is tried again without moving.
      while (pos > 0) {
        unsigned char b = 0;
        long got = -1;
        if (plat_seek(h, pos - 1, PLAT_SEEK_SET) >= 0) got = plat_read(h, &b, 1);
        if (got < 0) {
          if (shared && plat_file_class(static_cast<int>(got)) == PLAT_ERR_LOCKED) {
            fio_retry_wait(&r, nm, "Open", "File is locked");
            continue;
          }
          fio_fail(nm, "Open", "APPEND read error %i", plat_file_errno(static_cast<int>(got)));
        }
        if (got == 1 && b != 0x1A && b != 0x00) break;
        pos--;
        length--;
      }
      rc = plat_seek(h, pos, PLAT_SEEK_SET);
      if (rc < 0) fio_fail(nm, "Open", "APPEND seek error %i", plat_file_errno(static_cast<int>(rc)));
    } else {
      int64_t rc = plat_seek(h, 0, PLAT_SEEK_SET);
      if (rc < 0)
        fio_fail(nm, "Open", "Start-of-file seek error %i", plat_file_errno(static_cast<int>(rc)));
    }
    int64_t tell = plat_tell(h);
    if (tell < 0) fio_fail(nm, "Open", "Tell error %i", plat_file_errno(static_cast<int>(tell)));
    position = static_cast<int32_t>(tell);

    if (lock_now) lock_writer(&filled, nm, position);
    // Cuts at the position reached above: 0 for output, the end of the kept bytes for append.
    // Files opened without PLAT_O_TRUNC are emptied only here.
    if (mode == FIO_OUTPUT || mode == FIO_APPEND || mode == FIO_OUTPUT_NOMARK) {
      FioRetry r;
      fio_retry_start(&r);
      for (;;) {
        int rc = plat_set_size(h, position);
        if (rc == 0) break;
        PlatErrClass c = plat_file_class(rc);
        if (c == PLAT_ERR_ACCESS) fio_fail(nm, "Open", "File is write-protected");
        if (shared && c == PLAT_ERR_LOCKED) {
          fio_retry_wait(&r, nm, "Open", "File is locked");
          continue;
        }
        fio_fail(nm, "Open", "Truncation error %i", plat_file_errno(rc));
      }
      length = position;
    }
  }

  filled.handle = h;
  filled.name = nm;
  filled.named = true;
  filled.printer_port = static_cast<int8_t>(port);
  filled.mode = mode;
  filled.position = position;
  filled.length = length;
  filled.flags = shared ? FIO_FLAG_SHARED : 0;
  filled.readonly = port == 0 ? plat_handle_readonly(h) : 0;
  filled.keep_empty = read_only ? 1 : 0;
  if (mode > 0) {
    filled.buffer = buffer;
    filled.buffer_size = buffer_size;
    // Clears one record, mode bytes; the size check above has made sure it fits when the caller
    // gave a size.
    if (buffer != nullptr) std::memset(buffer, 0, static_cast<size_t>(mode));
    // No header is set yet, so records count from byte 0: 25 bytes at length 10 give 2.
    filled.record_count = length / mode;
    filled.current_record = 0;
  }
  if (mode == FIO_OUTPUT_NOMARK) filled.end_mark[0] = 0;
  *s = filled;
  return static_cast<int16_t>(pick);
}

}  // namespace

int16_t Open(const char* name, int16_t mode, void* buffer, size_t buffer_size) {
  return open_slot_file(name, mode, buffer, buffer_size, false);
}

int16_t Open_read(const char* name, int16_t mode, void* buffer, size_t buffer_size) {
  return open_slot_file(name, mode, buffer, buffer_size, true);
}

// A free slot in range is no error. If a commit fails while all are being closed and no hook is
// set, the exit handler drops the temporary files still pending.
int16_t Close(int16_t n) {
  fio_slots_init(-1);
  if (n < 0) {
    for (int i = 1; i <= FIO_MAX_FILES; i++) close_slot(&fio_slot_table[i]);
    return FIO_MAX_FILES;
  }
  if (n == 0 || n > FIO_MAX_FILES) fio_fail("", "Close", "Invalid file number %i", n);
  close_slot(&fio_slot_table[n]);
  return n;
}

// Reports only an access refusal and ignores other failures. The slot table is not consulted, so
// an open slot on that file stays open.
void Kill(const char* name) {
  fio_slots_init(-1);
  if (name == nullptr) return;
  int rc = plat_delete(name);
  if (rc < 0 && plat_file_class(rc) == PLAT_ERR_ACCESS)
    fio_fail(name, "Kill", "File is write-protected");
}
