// Filesort: external merge sort of a file of fixed-length records that may
// begin with a header, by up to nine key fields.
//
// params: "in,out,tempdir,reclen,headerlen,options"
//   in        input file ('*' first: shared)
//   out       output file; empty sorts in place
//   tempdir   directory of the temporary run files; empty = current one
//   reclen    1..8192
//   headerlen bytes before the first record (kept on output when no option)
//   options   'R' record numbers, 'K' key bytes; in the order written
// keys: "pos,size,type,pos,size,type,..." with the types CSS, CIS, UI, SI,
//   IEEE, MBF, their descending forms CSSR ... MBFR, or empty (ignored).
//
// Returns the number of entries written (the header not counted). Every
// failure ends in the file error dialog under "Filesort".
#pragma once

#include <cstdint>
#include <string>

#include "platform/dosfile.h"

int32_t Filesort(const char* params, const char* keys);

// Pieces shared with Fileselect.

// Splits a comma-separated parameter string into up to `count` fields, each
// trimmed of blanks and cut to 80 characters; missing fields are empty.
constexpr int FS_FIELD_MAX = 80;
void fs_split_fields(const char* text, char (*fields)[FS_FIELD_MAX + 1], int count);

// A leading decimal number (blanks and a sign allowed), 0 when none.
long fs_decimal(const char* text);

// Name without its leading '*', and whether it had one.
const char* fs_plain_name(const char* name, bool* shared);

// Copies len bytes of p into out (FS_FIELD_MAX + 1 bytes), trimmed of blanks
// and cut to FS_FIELD_MAX characters.
void fs_copy_trimmed(char* out, const char* p, size_t len);

// Direct file operations outside the slot table. Each failure ends in the
// file error dialog under the operation name given at open, with the file's
// name and the message the sort and select utilities use.
[[noreturn]] void fs_fail(const char* op, const char* name, const char* msg);

struct FsFile {
  int h = -1;
  const char* op = "";
  std::string name;
};

FsFile fs_open_input(const char* op, const char* name, bool shared);  // "Cannot open"
FsFile fs_create(const char* op, const char* name, bool shared);      // "Cannot create"
// Reads until n bytes or the end; returns the bytes read.
long fs_read(FsFile& f, void* buf, long n);
void fs_write(FsFile& f, const void* buf, long n);
void fs_seek(FsFile& f, int64_t pos);
void fs_close(FsFile& f);
// Copies n bytes (n < 0: up to the end) through a local buffer; returns the
// bytes copied.
long fs_copy(FsFile& from, FsFile& to, long n);
// Deletes a temporary file; a missing one is no error.
void fs_delete(const char* name);
// Gives a temporary file another name, replacing what had that name.
void fs_rename(const char* op, const char* from, const char* to);

// An output file that replaces its target as a whole: a file that is not
// shared is written beside the target and renamed over it at commit; a
// shared one is rewritten in place (empty at first when truncate is set,
// else cut to its new length at commit).
struct FsOutput {
  FsFile file;
  bool replacing = false;
  PlatReplace rep;
};
FsOutput fs_output_begin(const char* op, const char* name, bool shared, bool truncate);
void fs_output_commit(FsOutput* out);
