// Copy and Copypart: whole-file and byte-range copies outside the slot
// table.
#include <cstring>

#include "lib/files/fio.h"
#include "platform/dosfile.h"
#include "platform/platform.h"

namespace {

// Owns the transfer buffer of one copy and frees it on leaving the scope. It has no copy
// protection, so pass it by pointer or reference; a copy would free the same block twice.
struct WorkArea {
  char* data = nullptr;
  size_t size = 0;
  ~WorkArea() { plat_far_free(data); }
};

// 65024 bytes, halved while the heap refuses, down to 512.
void get_area(WorkArea* w, const char* name, const char* op) {
  // The sizes tried are 65024, 32512, 16256, 8128, 4064, 2032 and 1016; the next half, 508, is
  // below the floor. The caller uses data without a test, so it relies on fio_fail not returning.
  for (size_t size = 65024; size >= 512; size /= 2) {
    w->data = static_cast<char*>(plat_far_alloc(size));
    if (w->data != nullptr) {
      w->size = size;
      return;
    }
  }
  fio_fail(name, op, "Insufficient memory");
}

// Strips the leading '*' of a shared name and adds the shared flag to the flags already set, so
// "*BIG.DAT" opens BIG.DAT shared. The result points into the caller's string; a null name becomes
// an empty one.
const char* plain(const char* name, int* flags) {
  if (name != nullptr && name[0] == '*') {
    *flags |= PLAT_O_SHARED;
    return name + 1;
  }
  return name != nullptr ? name : "";
}

// Drops a replacement that was not committed when Copy leaves early, so
// that no failure leaves its temporary file behind.
struct ReplaceGuard {
  // The destructor also runs after a commit, after a remove and when a shared copy never began a
  // replacement, so the abort has to accept all of these states.
  PlatReplace rep;
  ~ReplaceGuard() { plat_replace_abort(&rep); }
};

void write_piece(int h, const char* buf, size_t n, const char* name, const char* op) {
  long put = plat_write(h, buf, n);
  if (put >= 0) return;
  if (plat_file_class(static_cast<int>(put)) == PLAT_ERR_DISK_FULL)
    fio_fail(name, op, "Insufficient disk space");
  fio_fail(name, op, "Cannot write");
}

}  // namespace

// Returns the number of bytes copied and gives the destination the source's file time where that
// can be read. The source is opened before the destination is touched, so a missing source leaves
// the old destination alone.
int32_t Copy(const char* source, const char* dest) {
  fio_slots_init(-1);
  int sflags = PLAT_O_READ, dflags = 0;
  const char* src = plain(source, &sflags);
  const char* dst = plain(dest, &dflags);
  WorkArea w;
  get_area(&w, src, "Copy");
  int in = plat_open(src, sflags);
  if (in < 0) fio_fail(src, "Copy", "Cannot open");
  PlatFileTime when;
  bool have_time = plat_get_ftime(in, &when) == 0;

  // A file that is not shared is replaced whole (temporary file renamed
  // over it), so a failure midway leaves the old file; a shared one is
  // rewritten in place, which keeps other stations' handles valid.
  bool shared = (dflags & PLAT_O_SHARED) != 0;
  ReplaceGuard guard;
  PlatReplace& rep = guard.rep;
  int out;
  if (shared) {
    // Opened without truncation: the old bytes are overwritten from the start and the surplus is
    // cut off once the copied length is known.
    out = plat_open(dst, PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_SHARED);
  } else {
    out = plat_replace_begin(dst, &rep);
  }
  if (out < 0) fio_fail(dst, "Copy", "Cannot create");

  int64_t copied = 0;
  for (;;) {
    // A short read does not end the loop, only a read of zero bytes does.
    long got = plat_read(in, w.data, w.size);
    if (got < 0) fio_fail(src, "Copy", "Cannot read");
    if (got == 0) break;
    write_piece(out, w.data, static_cast<size_t>(got), dst, "Copy");
    copied += got;
  }
  if (shared) {
    // Without this cut, a 2-byte source copied over a 200000-byte file would keep 199998 old
    // bytes. The time is set after the last write, since writing would change it again.
    if (plat_set_size(out, copied) < 0) fio_fail(dst, "Copy", "Cannot write");
    if (have_time) plat_set_ftime(out, &when);
    if (plat_close(out) < 0) fio_fail(dst, "Copy", "Cannot close");
  } else if (copied == 0) {
    plat_replace_remove(&rep);  // an empty source leaves no destination
  } else {
    if (have_time) plat_set_ftime(out, &when);
    int rc = plat_replace_commit(&rep);
    if (rc < 0) {
      if (plat_file_class(rc) == PLAT_ERR_DISK_FULL) fio_fail(dst, "Copy", "Insufficient disk space");
      fio_fail(dst, "Copy", "Cannot close");
    }
  }
  if (plat_close(in) < 0) fio_fail(src, "Copy", "Cannot close");
  if (shared && copied == 0) plat_delete(dst);
  // A source over 2 GB is still copied whole; just the returned count is capped to fit the result
  // type.
  return static_cast<int32_t>(copied > 0x7FFFFFFF ? 0x7FFFFFFF : copied);
}

// Overwrites a range in place whether or not the name is shared, so bytes outside the range stay
// and a failure midway leaves what was already written.
int32_t Copypart(const char* source, const char* dest, int32_t source_offset,
                 int32_t dest_offset, int32_t count) {
  fio_slots_init(-1);
  // Tested before any open, so a bad range or a zero count does not create the destination.
  if (source_offset < 0 || dest_offset < 0 || count <= 0) return 0;
  int sflags = PLAT_O_READ, dflags = PLAT_O_RDWR | PLAT_O_CREATE;
  const char* src = plain(source, &sflags);
  const char* dst = plain(dest, &dflags);
  WorkArea w;
  get_area(&w, src, "Copypart");
  int in = plat_open(src, sflags);
  if (in < 0) fio_fail(src, "Copypart", "Cannot open");
  int out = plat_open(dst, dflags);
  if (out < 0) fio_fail(dst, "Copypart", "Cannot create");
  if (plat_seek(in, source_offset, PLAT_SEEK_SET) != source_offset)
    fio_fail(src, "Copypart", "Seek error");
  if (plat_seek(out, dest_offset, PLAT_SEEK_SET) != dest_offset)
    fio_fail(dst, "Copypart", "Seek error");

  int32_t copied = 0;
  while (copied < count) {
    size_t want = w.size;
    // The last piece is limited to what is left of count, so bytes behind the range are not
    // touched.
    if (static_cast<size_t>(count - copied) < want) want = static_cast<size_t>(count - copied);
    long got = plat_read(in, w.data, want);
    if (got < 0) fio_fail(src, "Copypart", "Cannot read");
    if (got == 0) break;
    write_piece(out, w.data, static_cast<size_t>(got), dst, "Copypart");
    copied += static_cast<int32_t>(got);
    // A piece shorter than asked for is taken as the end of the source. Asking for 100 bytes from
    // offset 6 of a 10-byte file copies 4 and returns 4.
    if (static_cast<size_t>(got) < want) break;
  }
  if (plat_close(out) < 0) fio_fail(dst, "Copypart", "Cannot close");
  if (plat_close(in) < 0) fio_fail(src, "Copypart", "Cannot close");
  return copied;
}
