// DOS-like file services on the host: open/create, read, write, seek, size,
// delete, rename, file times, directory search, directories, region locks,
// printer slots, and whole-file replacement that survives a crash.
//
// Every name is a DOS name and goes through plat_dos_name (drive map,
// separators, case, devices). Results: a value >= 0 is success (a handle, a
// byte count, a position); a negative value is -(host error number), which
// plat_file_class sorts into the classes the error messages need.
//
// Device faults (an unmapped or missing drive, EIO, ENOMEDIUM, writing to
// read-only media) are first put to the critical-error handler, as DOS does:
// a retry answer repeats the step, an abort answer (or no handler) makes it
// fail with its error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Error classes
// ---------------------------------------------------------------------------

enum PlatErrClass {
  PLAT_ERR_NONE = 0,
  PLAT_ERR_ACCESS,      // access denied: EACCES, EPERM, EROFS, read-only handle
  PLAT_ERR_EXISTS,      // the file exists (create-new)
  PLAT_ERR_TOO_MANY,    // no handles left: EMFILE, ENFILE
  PLAT_ERR_NOT_FOUND,   // no such file or directory: ENOENT, ENOTDIR
  PLAT_ERR_DISK_FULL,   // ENOSPC, EDQUOT, or a write that stopped short
  PLAT_ERR_LOCKED,      // another open file holds a lock on the region
  PLAT_ERR_BAD_HANDLE,  // EBADF on a handle that is not open
  PLAT_ERR_NOT_READY,   // drive unmapped or medium missing (after abort)
  PLAT_ERR_OTHER,       // anything else: report the number
};

// err is a negative result of this layer (or a positive errno).
PlatErrClass plat_file_class(int err);

// The host error number of a negative result (for "... error %i").
inline int plat_file_errno(int err) { return err < 0 ? -err : err; }

// 1 when an access-denied error came from read-only media (EROFS) rather
// than from the file's or directory's permissions.
int plat_err_readonly_medium(int err);

// ---------------------------------------------------------------------------
// Critical errors
// ---------------------------------------------------------------------------

// deverror: bit 15 set for a character device (printer, port), else a disk
// error with the drive number (0 = A:) in the low byte. errcode: the DOS
// critical-error code. Returns PLAT_CRIT_RETRY or PLAT_CRIT_ABORT.
using PlatCriticalHandler = int (*)(int deverror, int errcode);
constexpr int PLAT_CRIT_RETRY = 1;
constexpr int PLAT_CRIT_ABORT = 2;

constexpr int PLAT_CRIT_DEVICE = 0x8000;
constexpr int PLAT_CRIT_WRITE_PROTECT = 0;
constexpr int PLAT_CRIT_NOT_READY = 2;
constexpr int PLAT_CRIT_WRITE_FAULT = 10;
constexpr int PLAT_CRIT_READ_FAULT = 11;
constexpr int PLAT_CRIT_GENERAL = 12;

// Installs the handler (nullptr: faults fail at once). Returns the old one.
PlatCriticalHandler plat_set_critical_handler(PlatCriticalHandler fn);

// ---------------------------------------------------------------------------
// Open, read, write, seek
// ---------------------------------------------------------------------------

// Access (one of the three) and options of plat_open.
constexpr int PLAT_O_READ = 0;
constexpr int PLAT_O_WRITE = 1;
constexpr int PLAT_O_RDWR = 2;
constexpr int PLAT_O_ACCESS = 3;       // mask of the three above
constexpr int PLAT_O_CREATE = 0x10;    // create when missing (rw as the
                                       // umask allows)
constexpr int PLAT_O_TRUNC = 0x20;     // cut to 0 on open
constexpr int PLAT_O_EXCL = 0x40;      // with CREATE: fail when it exists
constexpr int PLAT_O_APPEND = 0x80;    // writes go to the end
constexpr int PLAT_O_RO_FALLBACK = 0x100;  // access denied / read-only
                                           // medium: reopen read-only
                                           // (never creates then)
constexpr int PLAT_O_SHARED = 0x200;   // reads and writes honour other
                                       // handles' region locks

// Opens a DOS name; returns a handle >= 0. NUL opens the null device,
// PRN/LPTn the printer target (below), CON the null device (the screen
// belongs to the video layer), AUX/COMn the QOB_COMn device.
int plat_open(const char* dos_name, int flags);
int plat_close(int h);

// 1 when the handle was opened read-only (asked for or by the fallback).
int plat_handle_readonly(int h);
// 1 when the handle is a regular file (not a device, pipe or printer).
int plat_handle_regular(int h);

// Reads up to n bytes; 0 at the end of the file.
long plat_read(int h, void* buf, size_t n);
// Writes all n bytes or fails: a write that stops short is -ENOSPC.
// On a read-only handle: -EACCES.
long plat_write(int h, const void* buf, size_t n);

constexpr int PLAT_SEEK_SET = 0;
constexpr int PLAT_SEEK_CUR = 1;
constexpr int PLAT_SEEK_END = 2;
int64_t plat_seek(int h, int64_t offset, int whence);
int64_t plat_tell(int h);

// Length of the open file from the host (fstat), and a new length.
int64_t plat_size(int h);
int plat_set_size(int h, int64_t size);

// Flushes the file's data to the medium. A file in the scratch directory
// (below) is not flushed: it holds nothing the user would miss.
int plat_fsync(int h);

// The directory of work files that are deleted when their reader is done
// (nullptr or "" for none): files in it are never flushed to the medium.
// Only the directory itself counts, not those below it.
void plat_set_scratch_dir(const char* dos_dir);

// ---------------------------------------------------------------------------
// Region locks (shared '*' files): open-file-description locks, refused at
// once when another open file holds a conflicting lock (PLAT_ERR_LOCKED).
// A read-only handle takes a read lock, others a write lock.
// ---------------------------------------------------------------------------

int plat_lock(int h, int64_t start, int64_t length);
int plat_unlock(int h, int64_t start, int64_t length);
// A short pause between tries of a refused lock, so that a station waiting
// for another does not spin the processor.
void plat_lock_pause();

// ---------------------------------------------------------------------------
// Names: delete, rename, exists
// ---------------------------------------------------------------------------

// Deletes a regular file. A device name or a missing file is -ENOENT; a
// directory or another non-regular file is -EACCES; nothing else is
// ever unlinked.
int plat_delete(const char* dos_name);

// Deletes the regular file open as h under the name it was opened by, only
// while that name still is that file; otherwise -ENOENT, nothing touched.
int plat_delete_open_file(int h);

// Renames a file; fails with -EEXIST when the new name exists (as DOS).
int plat_rename(const char* dos_from, const char* dos_to);

// The host path of a DOS name (empty for a device or an invalid name).
std::string plat_host_path(const char* dos_name);
// The host directory a DOS directory name ("C:\QOB\TEMP\", "TEMP\",
// "" for the current one) stands for, with links resolved, so that two
// names of one directory compare equal; empty when it does not exist.
std::string plat_host_dir(const char* dos_dir);

// ---------------------------------------------------------------------------
// File date and time
// ---------------------------------------------------------------------------

struct PlatFileTime {
  int64_t sec;   // host modification time, seconds since 1970
  long nsec;
};

int plat_get_ftime(int h, PlatFileTime* t);
int plat_set_ftime(int h, const PlatFileTime* t);

// DOS packed date and time words of a host time (local time; years before
// 1980 give 1980-01-01).
void plat_dos_datetime(const PlatFileTime* t, uint16_t* dos_date,
                       uint16_t* dos_time);

// ---------------------------------------------------------------------------
// Directory search (find first / find next)
// ---------------------------------------------------------------------------

constexpr int PLAT_ATTR_READONLY = 0x01;
constexpr int PLAT_ATTR_HIDDEN = 0x02;
constexpr int PLAT_ATTR_SYSTEM = 0x04;
constexpr int PLAT_ATTR_DIRECTORY = 0x10;
constexpr int PLAT_ATTR_ARCHIVE = 0x20;

struct PlatFind {
  char name[13];        // 8.3 name as it is spelt on the host
  uint8_t attrib;       // PLAT_ATTR_...
  uint16_t dos_time;    // packed DOS time
  uint16_t dos_date;    // packed DOS date
  int64_t size;
  PlatFileTime mtime;
  // search state
  std::string dir;
  std::vector<std::string> names;
  size_t next;
  int search_attrib;
};

// pattern: a DOS name whose last component may hold '*' and '?' (matched
// against name and extension separately, ignoring case). Regular files
// always match; directories only when attrib has PLAT_ATTR_DIRECTORY.
// Host names that are not 8.3 names, and names starting with '.', are not
// seen. Returns 0, or -ENOENT when nothing (more) matches.
int plat_find_first(const char* pattern, int attrib, PlatFind* f);
int plat_find_next(PlatFind* f);

// ---------------------------------------------------------------------------
// Directories
// ---------------------------------------------------------------------------

int plat_mkdir(const char* dos_name);
int plat_rmdir(const char* dos_name);
int plat_chdir(const char* dos_name);  // also selects the drive
// The current directory as a DOS name ("C:\QOB\LISTS") when it lies under
// a mapped drive (the deepest root wins), else the host path. Returns 0 or
// -ERANGE when it does not fit.
int plat_getcwd(char* buf, size_t size);

// ---------------------------------------------------------------------------
// Printers (LPT1: .. LPT9:)
// ---------------------------------------------------------------------------

// Where printer n goes: QOB_LPTn (a device such as /dev/usb/lp0 or a file),
// by default LPTn.PRN in the current directory; always appended. A value
// "|command args" is a spooler command: started without a shell with the
// printed bytes on its standard input, one job from the first byte to
// plat_lpt_close (for PRN and LPTn opened as files, to plat_close).
std::string plat_lpt_target(int unit);

// BIOS printer status byte, synthesised: PLAT_LPT_READY when the target can
// be opened for writing, PLAT_LPT_NOT_READY when it cannot.
constexpr int PLAT_LPT_READY = 0x90;      // not busy, selected
constexpr int PLAT_LPT_NOT_READY = 0x08;  // busy, not selected, I/O error
constexpr int PLAT_LPT_WRITE_FAILED = 0x18;  // selected, I/O error
int plat_lpt_status(int unit);
// Sends one byte; returns the status after it (0x90 when it was accepted).
int plat_lpt_putc(int unit, int ch);
// Ends the print job of printer n (a spooler command gets the end of its
// input and is waited for). PLAT_LPT_NOT_READY when the command failed: the
// job is kept, and the next call runs the command again with all of it.
int plat_lpt_close(int unit);

// ---------------------------------------------------------------------------
// Whole-file replacement of a file that is not shared: write a temporary
// file beside the target, then plat_replace_commit flushes it and renames it
// over the target, so the target is either the old or the complete new file.
// The temporary file (".qobtmp-" and six characters) is locked while its
// writer has it open, so plat_replace_sweep can tell one left by a crash
// from one being written by another program or station.
// ---------------------------------------------------------------------------

struct PlatReplace {
  int handle = -1;          // write to this (read-write)
  std::string temp_host;
  std::string target_host;
};

// Returns the temp file's handle, or a negative error. A device target
// (NUL, PRN) is opened for writing directly and commit only closes it.
int plat_replace_begin(const char* dos_target, PlatReplace* r);
// Keeps the target's permissions; returns 0 or a negative error (the
// target is then unchanged and the temporary file removed).
int plat_replace_commit(PlatReplace* r);
void plat_replace_abort(PlatReplace* r);
// The replacement is empty: drops the temporary file and deletes the target
// (a regular file only).
int plat_replace_remove(PlatReplace* r);
// Drops the temporary file of every replacement of this program that was
// neither committed nor aborted (the end of a program that failed midway).
void plat_replace_abort_all();
// Deletes the temporary files of replacements in a directory (a DOS name,
// "" for the current one) that no open file holds: those a crash left.
// Returns how many were deleted.
int plat_replace_sweep(const char* dos_dir);
// Renames a regular file over another (which may exist and is then
// replaced at once) and flushes the directory; the file that moves must be
// complete and flushed already.
int plat_rename_over(const char* dos_from, const char* dos_to);

// ---------------------------------------------------------------------------
// Test support
// ---------------------------------------------------------------------------

// Makes a host directory read-only media for this process (a read-only bind
// mount in a private mount namespace, or, when not root, mode 0555).
// Returns 0, or -1 when neither can be done (the test should skip).
int plat_test_readonly_dir(const char* host_dir);
void plat_test_restore_dir(const char* host_dir);

// Starts a second process that opens the DOS name and holds a write lock on
// the region until plat_test_release_lock. Returns 0 once the lock is held.
int plat_test_hold_lock(const char* dos_name, int64_t start, int64_t length);
void plat_test_release_lock();

// Crash injection, for tests only (off unless the variable is set):
// QOB_CRASH_AT=N kills the program (SIGKILL, as a power cut or kill -9
// would) just before its Nth file operation that may change a file: an
// open, a write, a size change, a delete, a rename, a replacement's
// temporary file or its rename. The count goes on across Chain, since
// each operation leaves the rest in the variable that the next program
// inherits. QOB_CRASH_TRACE=file appends one line per such operation
// ("PROGRAM OPERATION PATH"), so a test can count them and see where
// each falls; flushes to the medium are traced as "sync" without counting.
// QOB_DISK_FREE=bytes makes the disk full once the files written have
// grown by that many bytes (a write then stops short with "disk full");
// the rest goes on across Chain too.
