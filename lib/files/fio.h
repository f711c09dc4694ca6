// Record-file layer: 32 numbered file slots and the operations on them.
//
// A file is named by its file number (1..32) from Open until Close. No
// operation returns an error: every failure goes to the file-error dialog
// (err_file) under the operation's name, which either lets the user retry
// (locks, printer states) or ends the program with exit code 3. A name
// beginning with '*' is opened shared: region locks and the lock retry rule
// ("File is locked" after more than 9 seconds of refusals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

constexpr int FIO_SLOTS = 33;      // entries 0..32; 0 is never handed out
constexpr int FIO_MAX_FILES = 32;

// Modes of Open; a positive mode is the record length of a random file.
constexpr int16_t FIO_INPUT = -1;
constexpr int16_t FIO_OUTPUT = -2;
constexpr int16_t FIO_APPEND = -3;
constexpr int16_t FIO_OUTPUT_NOMARK = -4;  // output without end mark
constexpr int16_t FIO_BINARY = -5;

constexpr int16_t FIO_FLAG_SHARED = 2;

struct FileSlot {
  int handle;              // host handle; -1 cleared; 0 in a printer slot
  std::string name;        // name given to Open without '*'; kept after Close
  bool named;              // the slot has held a name (reuse by name)
  int8_t printer_port;     // 1..9 for LPTn:, else 0
  int16_t mode;            // 0 free; -1..-5; > 0 record length
  int32_t position;        // byte position after the last operation
  int32_t length;          // file length as this layer knows it
  int32_t lock_start;      // region locked by this slot, -1 when none
  int32_t lock_length;
  int16_t flags;           // FIO_FLAG_SHARED
  void* buffer;            // random mode: the caller's record buffer
  size_t buffer_size;      // its size when the caller gave one, else 0
  int16_t header_length;   // random mode: bytes before record 1
  int32_t current_record;  // random: record last transferred (-1 header);
                           // binary: the byte position
  int32_t record_count;    // random: whole records; binary: highest byte
  int readonly;            // opened read-only by the fallback
  int keep_empty;          // opened by Open_read: Close never deletes it
  int written;             // Put/Write changed it: flushed at Close
  int replacing;           // output written to a temporary file that
                           // replaces the named file at Close
  // printer primitives
  int16_t line_width;      // default 32767
  int16_t page_length;     // default 66
  char line_end[8];        // default CR LF
  char end_mark[8];        // written by Close: 0x1A, empty for mode -4
  int16_t column;
  int16_t line_on_page;
  int16_t page;
};

extern FileSlot fio_slot_table[FIO_SLOTS];

// Every operation calls this first with -1: the first call clears the table
// and registers fio_close_all_at_exit; later calls clear entry n (0..32).
void fio_slots_init(int16_t n);
void fio_close_all_at_exit();

// 1..9 when the name ends in "LPTn:" (n 1..9, any case, anything after the
// last ':' ignored, the ':' at index 4 or later), else 0.
char fio_lpt_port(const char* name);

// The slot of a file number, or nullptr outside 1..32.
FileSlot* fio_slot(int n);

// Opens a file (see the modes above) and returns its file number. buffer:
// random mode's record buffer; its size is checked when known.
int16_t Open(const char* name, int16_t mode, void* buffer = nullptr, size_t buffer_size = 0);
template <class T>
  requires std::is_class_v<T>
int16_t Open(const char* name, int16_t mode, T* buffer) {
  return Open(name, mode, static_cast<void*>(buffer), sizeof(T));
}
template <class T, size_t N>
int16_t Open(const char* name, int16_t mode, T (&buffer)[N]) {
  return Open(name, mode, static_cast<void*>(buffer), sizeof buffer);
}

// Opens an existing file for reading only (input, binary or random mode):
// a missing file is "File not found" and is never created; Put and Write
// on it are "File is write-protected". Catalog files are opened this way.
int16_t Open_read(const char* name, int16_t mode, void* buffer = nullptr, size_t buffer_size = 0);
template <class T>
  requires std::is_class_v<T>
int16_t Open_read(const char* name, int16_t mode, T* buffer) {
  return Open_read(name, mode, static_cast<void*>(buffer), sizeof(T));
}
template <class T, size_t N>
int16_t Open_read(const char* name, int16_t mode, T (&buffer)[N]) {
  return Open_read(name, mode, static_cast<void*>(buffer), sizeof buffer);
}

// Closes file n (1..32) or, for n < 0, all files (returns 32). Output and
// append files get their end mark; an empty regular file is deleted.
// Output (-2, -4) to a file that is not shared goes to a temporary file
// beside it, which Close flushes and renames over the named file, so a
// crash or a full disk never leaves half a file; records changed by Put or
// Write are flushed to the disk at Close (work files excepted: see
// plat_set_scratch_dir).
int16_t Close(int16_t n);
// Deletes a file (name used unchanged); a missing file is no error.
void Kill(const char* name);

// Random files.
int32_t Fheader(int16_t n, int16_t header_length);
// Takes the length of open random file n from the disk again (another
// station may have added records) and returns the new record count.
int32_t fio_refresh_length(int16_t n);
int16_t Get(int16_t n, int32_t record);
int16_t Put(int16_t n, int32_t record);
int16_t Getn(int16_t n);
// Binary files.
int16_t Read(int16_t n, int32_t offset, uint16_t count, void* buffer);
int16_t Write(int16_t n, int32_t offset, uint16_t count, const void* buffer);
// Input files: one line (at most 512 characters) into dest (513 bytes);
// returns the bytes consumed, 0 at the end.
constexpr int FIO_LINE_MAX = 512;
int16_t Lineinput(int16_t n, char* dest);

// Whole-file utilities (outside the slot table). Copy keeps the source's
// file time; Copypart copies a byte range to an offset of another file.
int32_t Copy(const char* source, const char* dest);
int32_t Copypart(const char* source, const char* dest, int32_t source_offset,
                 int32_t dest_offset, int32_t count);

// ---------------------------------------------------------------------------
// Shared with the printer primitives and other operations of this layer
// ---------------------------------------------------------------------------

// A non-retryable failure: the file-error dialog, then the program ends.
// Output files still being written aside to a temporary file are then
// dropped, so the files they replace keep their old contents.
[[noreturn]] void fio_fail(const char* name, const char* operation, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Open's report of a failed host open (err < 0) of name: "File not found",
// "File is write-protected", ... under the operation "Open".
[[noreturn]] void fio_fail_open(const char* name, int err);

// The lock retry rule. fio_retry_start when a step is first tried;
// fio_retry_wait after each refusal: once more than 9 seconds have passed
// it shows the dialog with `message` ("File is locked", "Printer not
// ready"), retry allowed, and starts the count again (ESC ends the program).
struct FioRetry {
  long start;
};
void fio_retry_start(FioRetry* r);
void fio_retry_wait(FioRetry* r, const char* name, const char* operation,
                    const char* message);

// Test hooks. fio_error_hook, when set, is called instead of err_file (for
// retry 0 it must not return: a test throws). fio_clock_hook, when set,
// replaces the monotonic seconds clock of the retry rule.
extern void (*fio_error_hook)(const char* name, const char* operation, const char* message,
                              int retry);
extern long (*fio_clock_hook)();
