// Record, byte and line transfer: Fheader, Get, Put, Getn, Read, Write,
// Lineinput.
#include <cstring>

#include "lib/files/fio.h"
#include "platform/dosfile.h"

namespace {

// Positions are stored in 32-bit signed fields, so no record or Write may end beyond this.
constexpr int64_t MAX_POS = 0x7FFFFFFF;

// Common entry check. Slots are numbered from 1, and mode 0 marks a free one. The code after a
// fio_fail relies on it not returning: here the table would otherwise be indexed with a bad
// number.
FileSlot* open_slot(int16_t n, const char* op) {
  fio_slots_init(-1);
  if (n < 1 || n > FIO_MAX_FILES) fio_fail("", op, "Invalid file number %i", n);
  FileSlot* s = &fio_slot_table[n];
  if (s->mode == 0) fio_fail(s->name.c_str(), op, "File not open");
  return s;
}

// A positive mode is the record length in bytes, which is why it can serve as a divisor and a size
// in the record functions.
FileSlot* random_slot(int16_t n, const char* op) {
  FileSlot* s = open_slot(n, op);
  if (s->mode <= 0 || s->printer_port != 0) fio_fail(s->name.c_str(), op, "Not a random file");
  return s;
}

FileSlot* binary_slot(int16_t n, const char* op) {
  FileSlot* s = open_slot(n, op);
  if (s->mode != FIO_BINARY || s->printer_port != 0)
    fio_fail(s->name.c_str(), op, "Not a BINARY file");
  return s;
}

void seek_to(FileSlot* s, int64_t offset, const char* op) {
  int64_t rc = plat_seek(s->handle, offset, PLAT_SEEK_SET);
  if (rc >= 0) return;
  if (plat_file_class(static_cast<int>(rc)) == PLAT_ERR_BAD_HANDLE)
    fio_fail(s->name.c_str(), op, "Invalid file handle %i", s->handle);
  fio_fail(s->name.c_str(), op, "Seek error %i", plat_file_errno(static_cast<int>(rc)));
}

// The record buffer must be there and hold `size` bytes.
void check_buffer(FileSlot* s, size_t size, const char* op) {
  if (s->buffer == nullptr) fio_fail(s->name.c_str(), op, "File buffer is NULL");
  if (s->buffer_size != 0 && s->buffer_size < size)
    fio_fail(s->name.c_str(), op, "File buffer is too small");
}

// Reads size bytes at offset; shared files retry lock refusals only.
long read_at(FileSlot* s, int64_t offset, void* buf, size_t size, const char* op) {
  // The first attempt reads wherever the handle stands, so the caller must have positioned it. The
  // result may be shorter than size, and is 0 at the end of the file.
  FioRetry r;
  fio_retry_start(&r);
  for (;;) {
    long got = plat_read(s->handle, buf, size);
    if (got >= 0) return got;
    PlatErrClass c = plat_file_class(static_cast<int>(got));
    if ((s->flags & FIO_FLAG_SHARED) && c == PLAT_ERR_LOCKED) {
      fio_retry_wait(&r, s->name.c_str(), op, "File is locked");
      // The handle is put back to the start of the transfer, so that a retry does not depend on
      // where the refused read left it.
      seek_to(s, offset, op);
      continue;
    }
    if ((s->flags & FIO_FLAG_SHARED) && c == PLAT_ERR_BAD_HANDLE && std::strcmp(op, "Read") == 0)
      fio_fail(s->name.c_str(), op, "Invalid file handle %i", s->handle);
    fio_fail(s->name.c_str(), op, "Read error %i", plat_file_errno(static_cast<int>(got)));
  }
}

long write_at(FileSlot* s, int64_t offset, const void* buf, size_t size, const char* op) {
  // Refused before any write is tried, with the same message that an access error from the
  // platform gets below.
  if (s->readonly) fio_fail(s->name.c_str(), op, "File is write-protected");
  FioRetry r;
  fio_retry_start(&r);
  for (;;) {
    long put = plat_write(s->handle, buf, size);
    if (put >= 0) {
      s->written = 1;
      return put;
    }
    PlatErrClass c = plat_file_class(static_cast<int>(put));
    if ((s->flags & FIO_FLAG_SHARED) && c == PLAT_ERR_LOCKED) {
      fio_retry_wait(&r, s->name.c_str(), op, "File is locked");
      seek_to(s, offset, op);
      continue;
    }
    // These two are final even on a shared file, since waiting is meant for lock conflicts alone.
    if (c == PLAT_ERR_ACCESS) fio_fail(s->name.c_str(), op, "File is write-protected");
    if (c == PLAT_ERR_DISK_FULL) fio_fail(s->name.c_str(), op, "Insufficient disk space");
    fio_fail(s->name.c_str(), op, "Write error %i", plat_file_errno(static_cast<int>(put)));
  }
}

// Offset and size of record r (0 = the header); records past the 31-bit
// range are refused rather than wrapped.
void record_span(FileSlot* s, int32_t r, const char* op, int64_t* offset, size_t* size) {
  // With a header of 16 and records of 8 bytes, record 3 starts at 16 + 2 x 8 = 32 and ends at 40.
  if (r < 0) fio_fail(s->name.c_str(), op, "Invalid record number %li", static_cast<long>(r));
  if (r == 0) {
    *offset = 0;
    *size = static_cast<size_t>(s->header_length);
  } else {
    *offset = s->header_length + static_cast<int64_t>(r - 1) * s->mode;
    *size = static_cast<size_t>(s->mode);
  }
  // The product is formed in 64 bits, so a huge record number arrives here as a large offset
  // instead of a wrapped one that could pass.
  if (*offset + static_cast<int64_t>(*size) > MAX_POS)
    fio_fail(s->name.c_str(), op, "Invalid record number %li", static_cast<long>(r));
}

// The division gives the number of the last record fully passed, and 0 just after the header. With
// header 4 and records of 4, stopping at 14 after a 2-byte remnant gives (14 - 4) / 4 = 2.
void after_record(FileSlot* s, int64_t pos) {
  s->position = static_cast<int32_t>(pos);
  s->current_record = static_cast<int32_t>((pos - s->header_length) / s->mode);
}

}  // namespace

// Changes the layout of an open file without touching the disk. Record offsets depend on
// header_length, so it has to be set before records are addressed.
int32_t Fheader(int16_t n, int16_t header_length) {
  FileSlot* s = open_slot(n, "Fheader");
  if (s->mode <= 0) fio_fail(s->name.c_str(), "Fheader", "Not a random file");
  if (header_length < 0)
    fio_fail(s->name.c_str(), "Fheader", "Invalid header length %i", header_length);
  // A buffer_size of 0 skips the size check, here and in check_buffer.
  if (s->buffer != nullptr && s->buffer_size != 0 &&
      s->buffer_size < static_cast<size_t>(header_length))
    fio_fail(s->name.c_str(), "Fheader", "File buffer is too small");
  s->header_length = header_length;
  // Clears just the part of the buffer that the longer header adds: with records of 4 and a header
  // of 10, bytes 4 to 9.
  if (s->buffer != nullptr && header_length > s->mode)
    std::memset(static_cast<char*>(s->buffer) + s->mode, 0,
                static_cast<size_t>(header_length - s->mode));
  // -1 means that the header is still ahead, and makes the next Getn read it first.
  s->current_record =
      s->position >= header_length ? (s->position - header_length) / s->mode : -1;
  // A partial last record is not counted: 14 bytes with a header of 4 and records of 4 give 2. The
  // result is negative when the file is sufficiently shorter than its header.
  s->record_count = (s->length - header_length) / s->mode;
  return s->record_count;
}

// Returns the bytes read, which is less than the record length at the end of the file and 0 beyond
// it.
int16_t Get(int16_t n, int32_t record) {
  FileSlot* s = random_slot(n, "Get");
  int64_t offset;
  size_t size;
  record_span(s, record, "Get", &offset, &size);
  seek_to(s, offset, "Get");
  check_buffer(s, size, "Get");
  long got = read_at(s, offset, s->buffer, size, "Get");
  // Zeroes the unread tail, so a short record does not keep bytes of the previous one.
  std::memset(static_cast<char*>(s->buffer) + got, 0, size - static_cast<size_t>(got));
  after_record(s, offset + got);
  return static_cast<int16_t>(got);
}

int16_t Put(int16_t n, int32_t record) {
  FileSlot* s = random_slot(n, "Put");
  int64_t offset;
  size_t size;
  record_span(s, record, "Put", &offset, &size);
  seek_to(s, offset, "Put");
  check_buffer(s, size, "Put");
  long put = write_at(s, offset, s->buffer, size, "Put");
  after_record(s, offset + put);
  // Length and count only grow here. Rewriting the header or an early record moves current_record
  // back but leaves both totals alone.
  if (s->length < s->position) s->length = s->position;
  if (s->record_count < s->current_record) s->record_count = s->current_record;
  return static_cast<int16_t>(put);
}

// Sequential read. It does not seek first, so it depends on the handle standing at s->position,
// where the preceding transfer left it.
int16_t Getn(int16_t n) {
  FileSlot* s = random_slot(n, "Getn");
  if (s->buffer == nullptr) fio_fail(s->name.c_str(), "Getn", "File buffer is NULL");
  // A negative current_record selects the header, whose size may differ from a record's.
  size_t size = static_cast<size_t>(s->current_record < 0 ? s->header_length : s->mode);
  check_buffer(s, size, "Getn");
  int64_t offset = s->position;
  if (offset + static_cast<int64_t>(size) > MAX_POS)
    fio_fail(s->name.c_str(), "Getn", "Invalid record number %li",
             static_cast<long>(s->current_record) + 1);
  long got = read_at(s, offset, s->buffer, size, "Getn");
  std::memset(static_cast<char*>(s->buffer) + got, 0, size - static_cast<size_t>(got));
  after_record(s, offset + got);
  return static_cast<int16_t>(got);
}

// Unlike Get, this leaves the bytes after a short read as they were, so the caller must use the
// returned count.
int16_t Read(int16_t n, int32_t offset, uint16_t count, void* buffer) {
  FileSlot* s = binary_slot(n, "Read");
  if (offset < 0) fio_fail(s->name.c_str(), "Read", "Invalid byte number %li", static_cast<long>(offset));
  seek_to(s, offset, "Read");
  if (buffer == nullptr) fio_fail(s->name.c_str(), "Read", "File buffer is NULL");
  long got = read_at(s, offset, buffer, count, "Read");
  s->position = static_cast<int32_t>(offset + got);
  // In a binary file the record number is simply the byte position.
  s->current_record = s->position;
  return static_cast<int16_t>(got);
}

int16_t Write(int16_t n, int32_t offset, uint16_t count, const void* buffer) {
  FileSlot* s = binary_slot(n, "Write");
  // The sum is taken in 64 bits so that an offset near the limit cannot wrap past the test.
  if (offset < 0 || static_cast<int64_t>(offset) + count > MAX_POS)
    fio_fail(s->name.c_str(), "Write", "Invalid byte number %li", static_cast<long>(offset));
  seek_to(s, offset, "Write");
  if (buffer == nullptr) fio_fail(s->name.c_str(), "Write", "File buffer is NULL");
  long put = write_at(s, offset, buffer, count, "Write");
  s->position = static_cast<int32_t>(offset + put);
  s->current_record = s->position;
  if (s->length < s->position) s->length = s->position;
  if (s->record_count < s->position) s->record_count = s->position;
  return static_cast<int16_t>(put);
}

namespace {

// Room for 512 characters of text and a two-byte line end, so one read can take in a full line
// together with its end.
constexpr size_t LINE_READ = 514;

// A shared file whose block read was refused: the line is gathered a byte
// at a time, so that the bytes before another station's lock can be read.
// Returns the bytes gathered, or -1 when a byte was refused.
long gather_line(FileSlot* s, unsigned char* buf) {
  size_t n = 0;
  int pending = 0;  // a single CR or LF taken
  while (n < LINE_READ) {
    unsigned char b = 0;
    long got = plat_read(s->handle, &b, 1);
    if (got < 0) {
      if (plat_file_class(static_cast<int>(got)) == PLAT_ERR_LOCKED) return -1;
      fio_fail(s->name.c_str(), "Lineinput", "Read error %i", plat_file_errno(static_cast<int>(got)));
    }
    // End of file, NUL and the end mark 0x1A are not stored. The caller's zeroed buffer then ends
    // the text.
    if (got == 0 || b == 0 || b == 0x1A) break;
    if (pending != 0) {
      // CR is 13 and LF is 10, so 23 accepts CR LF and LF CR as one line end. Two equal bytes give
      // 26 or 20 and count as two ends; the extra byte taken is not lost, since the caller seeks
      // afterwards.
      if (b + pending == 23) buf[n++] = b;
      break;
    }
    buf[n++] = b;
    if (b == 0x0C) break;
    if (b == '\r' || b == '\n') pending = b;
  }
  return static_cast<long>(n);
}

}  // namespace

// Returns the bytes consumed including the line end, so an empty line gives 1 or 2, and 0 means
// end of file, a NUL or an end mark.
int16_t Lineinput(int16_t n, char* dest) {
  FileSlot* s = open_slot(n, "Lineinput");
  if (s->mode > 0) fio_fail(s->name.c_str(), "Lineinput", "File open for random access only");
  if (s->mode != FIO_INPUT || s->printer_port != 0)
    fio_fail(s->name.c_str(), "Lineinput", "File open for output only");
  if (dest == nullptr) fio_fail(s->name.c_str(), "Lineinput", "Attempting to input to NULL string");

  unsigned char buf[LINE_READ + 1];
  // The spare zero byte stops strlen even when all 514 bytes were filled.
  std::memset(buf, 0, sizeof buf);
  long got = plat_read(s->handle, buf, LINE_READ);
  if (got < 0) {
    PlatErrClass c = plat_file_class(static_cast<int>(got));
    // The block may run into another station's lock although the line itself ends before it. The
    // line is therefore tried byte by byte before any waiting.
    if ((s->flags & FIO_FLAG_SHARED) && c == PLAT_ERR_LOCKED) {
      FioRetry r;
      fio_retry_start(&r);
      for (;;) {
        std::memset(buf, 0, sizeof buf);
        // The refused block or a half-gathered line may have moved the handle, so each attempt
        // restarts at the start of the line.
        seek_to(s, s->position, "Lineinput");
        got = gather_line(s, buf);
        if (got >= 0) break;
        fio_retry_wait(&r, s->name.c_str(), "Lineinput", "File is locked");
      }
    } else if (c == PLAT_ERR_BAD_HANDLE) {
      fio_fail(s->name.c_str(), "Lineinput", "Invalid file handle %i", s->handle);
    } else {
      fio_fail(s->name.c_str(), "Lineinput", "Read error %i", plat_file_errno(static_cast<int>(got)));
    }
  }

  // A NUL in the file ends the text here. Like 0x1A it is not consumed, so the next call starts on
  // it and returns 0.
  size_t len = std::strlen(reinterpret_cast<char*>(buf));
  if (len > static_cast<size_t>(got)) len = static_cast<size_t>(got);
  for (size_t i = 0; i < len; i++) {
    unsigned char c = buf[i];
    if (c == '\r' || c == '\n' || c == 0x1A) {
      len = i;
      break;
    }
    // A form feed ends the line but stays in it, unlike CR and LF.
    if (c == 0x0C) {
      len = i + 1;
      break;
    }
  }
  // A longer line is delivered in pieces: 514 plain characters come back as 512 and then 2.
  if (len > FIO_LINE_MAX) len = FIO_LINE_MAX;
  std::memcpy(dest, buf, len);
  dest[len] = 0;

  size_t used = len;
  if (len < static_cast<size_t>(got) && (buf[len] == '\r' || buf[len] == '\n')) {
    used++;
    // The second byte is looked at only if it was really read, and is consumed only as the other
    // half of a pair.
    if (len + 1 < static_cast<size_t>(got) && buf[len] + buf[len + 1] == 23) used++;
  }
  s->position += static_cast<int32_t>(used);
  // The block usually reaches past this line. For "AB", CR, LF, "C" five bytes are read but four
  // used, so the handle goes back to offset 4 for the next call.
  int64_t rc = plat_seek(s->handle, s->position, PLAT_SEEK_SET);
  if (rc < 0)
    fio_fail(s->name.c_str(), "Lineinput", "Seek error %i", plat_file_errno(static_cast<int>(rc)));
  return static_cast<int16_t>(used);
}
