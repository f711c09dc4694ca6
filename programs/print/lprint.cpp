// Printer output primitives: Lprint, Lpchr, Ltab and the formatted forms.
#include "programs/print/lprint.h"

#include <cstdio>
#include <cstring>

#include "lib/files/fio.h"
#include "platform/dosfile.h"
#include "platform/platform.h"

namespace {

// Bits of the printer status. The not-busy bit is tested before a byte is sent; the others are
// looked at only for the answer to sending it.
constexpr int ST_NOT_BUSY = 0x80;
constexpr int ST_NO_PAPER = 0x20;
constexpr int ST_SELECTED = 0x10;
constexpr int ST_IO_ERROR = 0x08;
constexpr int ST_TIME_OUT = 0x01;

// Checks that a slot can take text and returns it. A positive mode is the record length of a
// random file; a negative one other than the three output modes is reported as an invalid length.
// The checks rely on fio_fail not returning, since the slot is used right after the null test.
FileSlot* output_slot(int16_t n, const char* op) {
  fio_slots_init(-1);
  FileSlot* s = fio_slot(n);
  if (s == nullptr) fio_fail("", op, "Invalid file number %i", n);
  const char* nm = s->name.c_str();
  if (s->mode == 0) fio_fail(nm, op, "File not open");
  if (s->mode == FIO_INPUT) fio_fail(nm, op, "File open for input only");
  if (s->mode > 0) fio_fail(nm, op, "File open for random access only");
  if (s->mode != FIO_OUTPUT && s->mode != FIO_APPEND && s->mode != FIO_OUTPUT_NOMARK)
    fio_fail(nm, op, "Invalid record length %i", s->mode);
  return s;
}

// The retry dialog at once (the retry rule's count is made to have run out).
void printer_dialog(FileSlot* s, const char* op, const char* message) {
  FioRetry r;
  fio_retry_start(&r);
  r.start -= 10;
  fio_retry_wait(&r, s->name.c_str(), op, message);
}

// Pause between looks at a printer that is not ready: its 10-second count
// runs without keeping the processor busy.
constexpr int NOT_READY_PAUSE_MS = 20;

// Returns only when the printer has taken the byte. After a refusal the same byte is sent again,
// so a retry neither loses nor doubles output.
void printer_byte(FileSlot* s, unsigned char b, const char* op) {
  int unit = s->printer_port;
  FioRetry r;
  fio_retry_start(&r);
  while ((plat_lpt_status(unit) & ST_NOT_BUSY) == 0) {
    fio_retry_wait(&r, s->name.c_str(), op, "Printer not ready");
    plat_sleep_ms(NOT_READY_PAUSE_MS);
  }
  for (;;) {
    int st = plat_lpt_putc(unit, b);
    if ((st & ST_IO_ERROR) == 0) return;
    const char* msg = "Printer I/O error";
    // The order decides the message when several bits are set: status 0x28 reports off-line, as
    // the selected bit is missing, while 0x38 reports out of paper.
    if ((st & ST_SELECTED) == 0) msg = "Printer off-line (not selected)";
    else if (st & ST_NO_PAPER) msg = "Printer out of paper";
    else if (st & ST_TIME_OUT) msg = "Printer time out";
    printer_dialog(s, op, msg);
  }
}

// Writes the piece or ends in a failure. Only a lock on a shared file is waited out; a write that
// takes fewer bytes than asked for is treated as a full disk.
void file_piece(FileSlot* s, const char* p, size_t len, const char* op) {
  const char* nm = s->name.c_str();
  bool shared = (s->flags & FIO_FLAG_SHARED) != 0;
  FioRetry r;
  fio_retry_start(&r);
  for (;;) {
    long put = plat_write(s->handle, p, len);
    if (put >= 0) {
      if (static_cast<size_t>(put) < len) fio_fail(nm, op, "Insufficient disk space");
      s->written = 1;
      return;
    }
    // A negative result carries the error code, which is sorted into a class before a message is
    // chosen.
    PlatErrClass c = plat_file_class(static_cast<int>(put));
    if (shared && c == PLAT_ERR_LOCKED) {
      fio_retry_wait(&r, nm, op, "File is locked");
      continue;
    }
    if (c == PLAT_ERR_DISK_FULL) fio_fail(nm, op, "Insufficient disk space");
    if (!shared && c == PLAT_ERR_BAD_HANDLE) fio_fail(nm, op, "Invalid file handle %i", s->handle);
    fio_fail(nm, op, "Write error %i", plat_file_errno(static_cast<int>(put)));
  }
}

void write_piece(FileSlot* s, const char* p, size_t len, const char* op) {
  if (len == 0) return;
  if (s->printer_port != 0) {
    for (size_t i = 0; i < len; i++) printer_byte(s, static_cast<unsigned char>(p[i]), op);
  } else {
    file_piece(s, p, len, op);
  }
}

// A printer has no position. For a file the length follows the position, as text output leaves the
// end of the file at the last byte written. A position beyond 32 bits leaves both fields as they
// were.
void update_position(FileSlot* s) {
  if (s->printer_port != 0) return;
  int64_t pos = plat_tell(s->handle);
  if (pos < 0 || pos > 0x7FFFFFFF) return;
  s->position = static_cast<int32_t>(pos);
  s->length = s->position;
}

// With a page length of 66, the 66th line end sets the line back to 0 and raises the page. A
// length of 0 or less turns this off, so only form feeds count pages.
void count_line_end(FileSlot* s) {
  s->column = 0;
  s->line_on_page = static_cast<int16_t>(s->line_on_page + 1);
  if (s->page_length > 0 && s->line_on_page >= s->page_length) {
    s->line_on_page = 0;
    s->page = static_cast<int16_t>(s->page + 1);
  }
}

// A width below 1 would give line ends without end; it means no breaking.
int line_width(const FileSlot* s) { return s->line_width > 0 ? s->line_width : 32767; }

}  // namespace

// Cuts the text into pieces and moves the counters for each one before writing it. A piece is a
// line end, a form feed, a run of plain text that fits the line, or a line end put in because the
// line is full.
int16_t Lprint(int16_t n, const char* text) {
  FileSlot* s = output_slot(n, "Lprint");
  if (text == nullptr) fio_fail(s->name.c_str(), "Lprint", "Attempting to write NULL string");
  const int width = line_width(s);
  int32_t total = 0;
  const char* p = text;
  while (*p != 0) {
    const char* piece;
    size_t len;
    char c = *p;
    if (c == '\r' || c == '\n') {
      piece = s->line_end;
      len = std::strlen(s->line_end);
      p++;
      // "\r\n" and "\n\r" are one line end, but two equal characters are two, so "\n\n" still
      // gives an empty line.
      if ((*p == '\r' || *p == '\n') && *p != c) p++;
      count_line_end(s);
    } else if (c == '\f') {
      piece = p;
      len = 1;
      p++;
      s->column = 0;
      s->line_on_page = 0;
      s->page = static_cast<int16_t>(s->page + 1);
    } else if (s->column < width) {
      // Takes what fits: 25 characters at width 10 go out as 10, 10 and 5, with a line end between
      // them.
      size_t room = static_cast<size_t>(width - s->column);
      size_t run = std::strcspn(p, "\r\n\f");
      len = run < room ? run : room;
      piece = p;
      p += len;
      s->column = static_cast<int16_t>(s->column + static_cast<int>(len));
    } else {
      // No character is used up here; the column falls to 0 and the next round prints the text.
      // Since real line ends are tested first, a line that is exactly full and then ends does not
      // get a second line end.
      piece = s->line_end;
      len = std::strlen(s->line_end);
      count_line_end(s);
    }
    write_piece(s, piece, len, "Lprint");
    total += static_cast<int32_t>(len);
  }
  update_position(s);
  return static_cast<int16_t>(total);
}

// As the column does not move, printer codes sent between texts do not shift a later Ltab. The
// file position does follow.
void Lpchr(int16_t n, int ch) {
  FileSlot* s = output_slot(n, "Lpchr");
  char b = static_cast<char>(ch & 0xFF);
  write_piece(s, &b, 1, "Lpchr");
  update_position(s);
}

// Only the slot number is checked here. A slot in the wrong mode is found by Lprint and reported
// under that name, and only when there is something to pad.
int16_t Ltab(int16_t n, int16_t column) {
  fio_slots_init(-1);
  FileSlot* s = fio_slot(n);
  if (s == nullptr) fio_fail("", "Ltab", "Invalid file number %i", n);
  if (column < 1) return 0;
  // Stopping at the line width keeps the blanks from causing a line break.
  int target = column < line_width(s) ? column : line_width(s);
  int count = target - s->column;
  static const char blanks[PRT_TAB_RUN + 1] =
      "                                                                  "
      "                                                                  ";
  static_assert(sizeof blanks == PRT_TAB_RUN + 1);
  int32_t total = 0;
  while (count > 0) {
    int run = count < PRT_TAB_RUN ? count : PRT_TAB_RUN;
    // Points into the tail of the blanks, so the closing NUL ends the run: 28 blanks start at
    // offset 104. A count of 200 goes out as 132 and 68.
    total += Lprint(n, blanks + (PRT_TAB_RUN - run));
    count -= run;
  }
  return static_cast<int16_t>(total);
}

int16_t prt_vlprintf(int16_t n, const char* format, va_list args) {
  // A null format is handed on so that Lprint makes its slot checks and reports it; vsnprintf must
  // not be given one.
  if (format == nullptr) return Lprint(n, nullptr);
  char buf[PRT_FORMAT_MAX];
  std::vsnprintf(buf, sizeof buf, format, args);
  return Lprint(n, buf);
}

int16_t prt_lprintf(int16_t n, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int16_t r = prt_vlprintf(n, format, ap);
  va_end(ap);
  return r;
}
