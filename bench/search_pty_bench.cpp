// The category search in a real terminal against headless, run by hand:
//   build/bin/search_pty_bench [DIR]
// On the synthetic catalog of search_bench (DIR, default
// /tmp/qob_search_bench) runs the searches that poll the keyboard once per
// record, each five times in a child process: headless, and with the
// terminal backend on a pseudo terminal of 80x25 whose output this process
// reads. Prints the best time of each and how much slower the terminal is.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_catalog.h"
#include "bench/bench_search.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// In the child: the search of case c; writes its seconds to fd.
[[noreturn]] void child_search(const fs::path& dir, const BenchSearchCase& c, int fd) {
  if (!bench_open_catalog(dir, QOB_BIN_DIR_BENCH)) _exit(1);
  CritTables tables;
  crit_tables_from_catalog(&tables);
  bench_write_criteria(c, tables);
  size_t found = 0;
  double seconds = bench_run_search(tables, &found);
  crit_kill_work_files();
  char out[64];
  int n = std::snprintf(out, sizeof out, "%.6f %zu\n", seconds, found);
  if (write(fd, out, static_cast<size_t>(n)) != n) _exit(2);
  close(fd);
  plat_exit(0);
}

// One run; returns the seconds (negative on failure).
double run_once(const fs::path& dir, const BenchSearchCase& c, bool terminal, size_t* found) {
  int res[2];
  if (pipe(res) != 0) return -1;
  int master = -1;
  pid_t pid;
  std::fflush(nullptr);  // a child must not print what is buffered here
  if (terminal) {
    struct winsize ws = {25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      unsetenv("QOB_CONSOLE");
    }
  } else {
    pid = fork();
    if (pid == 0) setenv("QOB_CONSOLE", "headless", 1);
  }
  if (pid < 0) return -1;
  if (pid == 0) {
    close(res[0]);
    child_search(dir, c, res[1]);
  }
  close(res[1]);
  // Read what the program draws, as a terminal would.
  if (master >= 0) {
    char buf[65536];
    for (;;) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
          pid = -1;
          break;
        }
        continue;
      }
      if (read(master, buf, sizeof buf) <= 0) break;
    }
  }
  std::string text;
  char buf[128];
  ssize_t n;
  while ((n = read(res[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(res[0]);
  if (master >= 0) close(master);
  int st = 0;
  if (pid > 0) waitpid(pid, &st, 0);
  double seconds = -1;
  if (std::sscanf(text.c_str(), "%lf %zu", &seconds, found) != 2) return -1;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_search_bench";
  if (!bench_build_catalog(dir, QOB_BIN_DIR_BENCH)) return 1;
  dir = fs::absolute(dir);
  for (const BenchSearchCase& c : kBenchSearches) {
    double best[2] = {1e9, 1e9};
    size_t found = 0;
    for (int run = 0; run < 5; run++)
      for (int terminal = 0; terminal < 2; terminal++) {
        double s = run_once(dir, c, terminal, &found);
        if (s < 0) {
          std::fprintf(stderr, "%s: run failed\n", c.name);
          return 1;
        }
        if (s < best[terminal]) best[terminal] = s;
      }
    std::printf("%-28s %8zu titles  headless %7.3f s  terminal %7.3f s  (%+.0f%%)\n", c.name, found,
                best[0], best[1], (best[1] / best[0] - 1) * 100);
  }
  return 0;
}
