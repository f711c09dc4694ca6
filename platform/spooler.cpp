// Print spooler commands: a child process per print job, fed through a
// pipe, started with execvp (never a shell).
#include "platform/spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dosfile_internal.h"

namespace pspool {

namespace {

constexpr size_t BLOCK = 4096;

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') i++;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// Waits for the command; true when it ended with status 0.
bool reap(Job* j) {
  if (j->fd >= 0) close(j->fd);
  j->fd = -1;
  if (j->pid < 0) return false;
  int status = 0;
  pid_t r;
  do r = waitpid(j->pid, &status, 0);
  while (r < 0 && errno == EINTR);
  j->pid = -1;
  j->written = 0;
  return r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes what the command has not been given yet; -EPIPE when it is gone.
int drain(Job* j) {
  while (j->written < j->bytes.size()) {
    ssize_t r = write(j->fd, j->bytes.data() + j->written, j->bytes.size() - j->written);
    if (r > 0) {
      j->written += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    reap(j);
    return -EPIPE;
  }
  return 0;
}

int spawn(Job* j) {
  std::vector<std::string> words = split(j->command);
  if (words.empty()) return -ENOENT;
  // A spooler that ends early must give EPIPE, not end this program.
  signal(SIGPIPE, SIG_IGN);
  int in[2], report[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -errno;
  if (pipe2(report, O_CLOEXEC) != 0) {
    int e = errno;
    close(in[0]);
    close(in[1]);
    return -e;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    for (int fd : {in[0], in[1], report[0], report[1]}) close(fd);
    return -e;
  }
  if (pid == 0) {
    // The command's output would write over the screen.
    int null = open("/dev/null", O_RDWR);
    dup2(in[0], 0);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    signal(SIGPIPE, SIG_DFL);
    execvp(argv[0], argv.data());
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(in[0]);
  close(report[1]);
  int e = 0;
  ssize_t got;
  do got = read(report[0], &e, sizeof e);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  j->pid = pid;
  j->fd = in[1];
  j->written = 0;
  if (got == static_cast<ssize_t>(sizeof e)) {
    reap(j);
    return -(e != 0 ? e : ENOENT);
  }
  return 0;
}

std::map<int, Job>& handles() {
  static std::map<int, Job> h;
  return h;
}

}  // namespace

bool is_command(const std::string& target) { return !target.empty() && target[0] == '|'; }

int start(Job* j, const std::string& target) {
  if (j->pid >= 0) return 0;
  j->command = target.substr(1);
  int rc = spawn(j);
  if (rc < 0) return rc;
  return drain(j);
}

int add(Job* j, const void* buf, size_t n, bool flush) {
  size_t before = j->bytes.size();
  j->bytes.append(static_cast<const char*>(buf), n);
  if (j->pid < 0 || (!flush && j->bytes.size() - j->written < BLOCK)) return 0;
  int rc = drain(j);
  if (rc < 0) j->bytes.resize(before);
  return rc;
}

int finish(Job* j) {
  if (j->pid < 0 && j->bytes.empty()) return 0;
  if (j->pid >= 0 && drain(j) == 0 && reap(j)) {
    j->bytes.clear();
    return 0;
  }
  reap(j);
  return -EIO;
}

void discard(Job* j) {
  reap(j);
  j->bytes.clear();
}

// ---------------------------------------------------------------------------
// Device handles
// ---------------------------------------------------------------------------

// The handle the caller holds is a descriptor of /dev/null that lives as
// long as the job; the command's pipe may change when it is run again.
int open_handle(const std::string& target) {
  Job j;
  while (start(&j, target) != 0)
    if (!pdos::ask_retry(PLAT_CRIT_DEVICE, PLAT_CRIT_NOT_READY)) return -ENXIO;
  int h = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (h < 0) {
    int e = errno;
    discard(&j);
    return -e;
  }
  handles()[h] = j;
  return h;
}

bool owns(int h) { return handles().count(h) != 0; }

namespace {

// The command failed: after the user's retry it runs again with the job.
bool rerun(Job* j) {
  for (;;) {
    if (!pdos::ask_retry(PLAT_CRIT_DEVICE, PLAT_CRIT_NOT_READY)) return false;
    if (start(j, "|" + j->command) == 0) return true;
  }
}

}  // namespace

long write_handle(int h, const void* buf, size_t n) {
  Job& j = handles()[h];
  for (;;) {
    if (j.pid < 0 && !rerun(&j)) return -EIO;
    if (add(&j, buf, n, false) == 0) return static_cast<long>(n);
  }
}

int close_handle(int h) {
  Job j = handles()[h];
  handles().erase(h);
  close(h);
  int rc = 0;
  while (finish(&j) != 0) {
    if (!rerun(&j)) {
      rc = -EIO;
      break;
    }
  }
  discard(&j);
  return rc;
}

}  // namespace pspool
