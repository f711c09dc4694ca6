// Print spooler commands behind a printer (internal to the DOS file
// services). A printer target written "|lp -d NAME" names a command: it is
// split at blanks into an argv and started without a shell, the printed
// bytes go to its standard input, and ending the job closes that input and
// waits for it, so that one print run is one spooler job. The job's bytes
// are kept until the command has taken them, so that a command that failed
// can be run again with the whole job.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace pspool {

struct Job {
  std::string command;  // the target without its '|'
  pid_t pid = -1;       // the running command, -1 when none
  int fd = -1;          // write end of its standard input
  std::string bytes;    // the job so far
  size_t written = 0;   // bytes of the job the running command has been given
};

// A target that names a command (a leading '|').
bool is_command(const std::string& target);

// Starts the job's command (when none runs) and gives it the bytes of the
// job so far. 0, or -errno when the command cannot be started (ENOENT for
// an empty command or one that is not found) or ends before it took them.
int start(Job* j, const std::string& target);
// Adds bytes to the job; they reach the command in blocks (at once with
// flush). 0, or -EPIPE when the command ended before it took them: the
// bytes are then not part of the job, the command is gone, and start runs
// it again with the job.
int add(Job* j, const void* buf, size_t n, bool flush);
// Ends the command's input and waits for it. 0 when it took the job and
// ended with status 0; the job is then done and empty. Else -EIO, and the
// job is kept for start.
int finish(Job* j);
// Forgets the job (a running command gets the end of its input and is
// waited for).
void discard(Job* j);

// DOS device handles (PRN, LPT1 opened as a file) whose target is a command.
// The handle is the write end of the command's input.
int open_handle(const std::string& target);
bool owns(int h);
long write_handle(int h, const void* buf, size_t n);
int close_handle(int h);

}  // namespace pspool
