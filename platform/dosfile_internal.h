// Internals shared by the files of the DOS file services (names, file
// operations, region locks, printers, critical errors, replacement). Not
// for the layers above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dospath.h"

namespace pdos {

// --- open handles (dosfile.cpp) ---------------------------------------------
enum HandleKind { H_FILE, H_NULL, H_PRINTER, H_PORT };

struct HandleInfo {
  bool used = false;
  bool readonly = false;
  bool shared = false;
  bool regular = false;
  bool scratch = false;  // in the scratch directory: never flushed
  HandleKind kind = H_FILE;
  int drive = 2;  // drive number for critical errors (0 = A:)
  std::string host;  // absolute host path a regular file was opened by
};

// The handle's record, or nullptr when h is not open through this layer.
HandleInfo* info_of(int h);
// A fresh record for a new host descriptor.
HandleInfo* register_handle(int fd);
// Opens a DOS device name (NUL, CON, PRN/LPTn, AUX/COMn).
int open_device(const PlatDosName& n, int flags);

// --- critical errors (doscrit.cpp) ------------------------------------------
// Asks the critical-error handler; true means try the step again.
bool ask_retry(int deverror, int errcode);
// A device fault on a disk (ENOMEDIUM, EIO, EROFS): true when the handler
// says to retry.
bool fault_retry(int e, int drive, int fault_code);
// EACCES, EPERM and EROFS: access denied.
bool is_denied(int e);

// --- names and directories (dosnames.cpp) -----------------------------------
std::string cwd_host();
// realpath, or empty.
std::string canonical(const std::string& p);
// The drive whose root holds the current directory (deepest root), or -1;
// *rest gets the path below that root.
int current_drive_letter(std::string* rest);
// Drive number (0 = A:) of a DOS name, for critical errors.
int drive_number(const char* dos_name);
// Maps a DOS name; an unmapped drive goes to the critical-error handler.
int resolve(const char* dos_name, PlatDosName* n);
// A directory given as a DOS name: "", "X:" and "X:\" included.
int resolve_dir(const std::string& dos_dir, std::string* host);

// --- region locks (doslock.cpp) ---------------------------------------------
// True when another open file description holds a lock that conflicts
// with a read (F_RDLCK) or write (F_WRLCK) of the region.
bool region_locked(int fd, int type, int64_t start, int64_t length);

}  // namespace pdos

namespace pdos {

// --- crash injection (dosfault.cpp) -----------------------------------------
// Called just before each file operation that may change a file; one that
// is not counted (a flush) only goes into the trace.
void fault_point(const char* op, const std::string& path, bool counted = true);

// How many of n bytes about to be written at the handle's position fit on
// the disk (all of them unless QOB_DISK_FREE is set).
size_t disk_room(int fd, size_t n);

// --- scratch directory (dosfile.cpp) ----------------------------------------
// True when a host file path lies directly in the scratch directory.
bool in_scratch_dir(const std::string& host_path);

// Permission bits a new file gets: 0666 less the umask.
unsigned new_file_mode();

}  // namespace pdos
