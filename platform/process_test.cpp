/*
 * Checks how a command tail is split, how one program hands over to the next, and what happens
 * when a program ends. The chaining test runs a helper program in a forked child, feeds it a key
 * script as standard input and judges it by its exit status and the screen dump it leaves. The
 * failure test calls plat_exec in the test process itself, with programs that are expected to be
 * refused. Exit tests run inside EXPECT_EXIT, whose child process takes the handlers, the signal
 * and the exit. Where a test sets QOB_ variables for its own process, it does so before
 * plat_test_reset.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/qob-proc-XXXXXX";
    // mkdtemp writes the final name into its argument, so the template must be a writable array.
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs a program with stdin from a file and extra environment; returns its
// exit status (or -1 when it did not exit normally).
int run(const std::vector<std::string>& args, const std::vector<std::string>& env,
        const fs::path& in) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(in.c_str(), O_RDONLY);
    // 120 and 121 tell a failed redirection and a failed execv apart from the program's own
    // status. _exit keeps the child from running the test process's exit handlers or flushing its
    // copied output buffers.
    if (fd < 0 || dup2(fd, 0) < 0) _exit(120);
    // putenv stores the pointer itself, so the strings must stay alive until execv has copied
    // them; env outlives that call.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Quotes and shell characters are plain text here: "x y" in quotes becomes two words, each keeping
// its one quote mark.
TEST(Args, SplitAtBlanksAndTabsOnly) {
  struct Case {
    const char* tail;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"AUTO 3 12", {"AUTO", "3", "12"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"\"x y\" $(rm) ;|&", {"\"x", "y\"", "$(rm)", ";|&"}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat_split_args(c.tail), c.words) << c.tail;
}

TEST(Exec, ChainedProgramStartsOnTheScreenAndReadsOnInTheScript) {
  TempDir dir;
  const fs::path keys = dir.path() / "keys.txt";
  std::ofstream(keys) << "# first takes 'a'; 'b' was read with it and goes along\n"
                         "\"ab\" {ENTER}\n{DUMP}\n";
  const fs::path dump = dir.path() / "screen.txt";
  const fs::path tmp = dir.path() / "tmp";
  fs::create_directory(tmp);
  // TMPDIR is a directory of this run alone, so the emptiness check at the end sees only what the
  // two programs left.
  int rc = run({std::string(QOB_BIN_DIR) + "/plat_chain", "first", "c:\\Plat_Chain.exe"},
               {"QOB_CONSOLE=headless", "QOB_SCREEN=" + dump.string(),
                std::string("QOB_DRIVE_C=") + QOB_BIN_DIR, "TMPDIR=" + tmp.string()},
               keys);
  EXPECT_EQ(rc, 99);
  std::string text = read_all(dump);
  const std::string exec_head = "=== plat_chain cursor=10,4 exec c:\\Plat_Chain.exe second 42  x\n";
  EXPECT_EQ(text.rfind(exec_head, 0), 0u) << text;
  size_t second = text.find("=== plat_chain cursor=10,4 dump\n");
  ASSERT_NE(second, std::string::npos) << text;
  // Searching from the second heading on proves that "first screen" survived the change of
  // program. The codes follow the script: 97 for a in the first program, then 98 for b and 13 for
  // ENTER in the second.
  std::string screen = text.substr(second);
  for (const char* want : {"first screen", "first got 97", "second as plat_chain: [second] [42] [x]",
                           "cursor 10,4", "second got 98", "second got 13"})
    EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;
  EXPECT_NE(text.find("=== plat_chain cursor=10,4 script end\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(tmp)) << "hand-off file left behind";
}

TEST(Exec, FailuresReturnDosErrorNumbers) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  // An execute bit on a plain text file lets the start get as far as the file's format, which
  // gives 8; DATA.DAT lacks the bit and gives 13.
  std::ofstream(dir.path() / "TEXT.EXE") << "not a program\n";
  fs::permissions(dir.path() / "TEXT.EXE", fs::perms::owner_all);
  std::ofstream(dir.path() / "DATA.DAT") << "data\n";
  fs::permissions(dir.path() / "DATA.DAT", fs::perms::owner_read | fs::perms::owner_write);
  setenv("QOB_DRIVE_C", dir.path().c_str(), 1);
  unsetenv("QOB_DRIVE_Q");
  plat_test_reset();
  struct Case {
    const char* program;
    int error;
  } cases[] = {
      {"C:\\NOSUCH.EXE", 2}, {"C:\\NOSUCH\\PROG", 2}, {"C:\\TEXT", 8},
      {"c:\\text.exe", 8},   {"C:\\DATA.DAT", 13},   {"C:\\SUB", 13},
      {"Q:\\PROG.EXE", 15},  {"NUL", 2},            {"", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(plat_exec(c.program, "A B"), c.error) << c.program;
  // A handoff variable left after a failed start would be inherited by later child processes.
  EXPECT_EQ(getenv("QOB_HANDOFF"), nullptr);
  unsetenv("QOB_DRIVE_C");
}

void handler_a() { std::fputs("A", stderr); }
void handler_b_exits() {
  std::fputs("B", stderr);
  plat_exit(3);
}

TEST(ExitHandlers, RunOnceEachLastFirstEvenWhenOneExitsAgain) {
  EXPECT_EXIT(
      {
        plat_test_reset();
        plat_atexit(handler_a);
        plat_atexit(handler_b_exits);
        plat_exit(0);
      },
      ::testing::ExitedWithCode(3), "^BA$");
  // The same result is required when the C library starts the exit: B runs first and changes the
  // status from 0 to 3, and A still runs once.
  EXPECT_EXIT(
      {
        plat_test_reset();
        plat_atexit(handler_a);
        plat_atexit(handler_b_exits);
        std::exit(0);  // a return from main
      },
      ::testing::ExitedWithCode(3), "^BA$");
  // The expected status is 128 + 15 = 143; a 7 would mean that the poll returned in spite of the
  // signal.
  EXPECT_EXIT(
      {
        plat_test_reset();
        plat_atexit(handler_a);
        raise(SIGTERM);  // ends the program at the next key poll
        plat_kbd_poll();
        std::exit(7);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "^A$");
}

TEST(ExitHandlers, ExitIsDumped) {
  TempDir dir;
  const fs::path dump = dir.path() / "screen.txt";
  // The variable is set in the child only, so the test process keeps its own environment and just
  // reads the finished dump.
  EXPECT_EXIT(
      {
        setenv("QOB_SCREEN", dump.c_str(), 1);
        plat_test_reset();
        plat_exit(5);
      },
      ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(read_all(dump).rfind("=== ", 0), 0u);
  EXPECT_NE(read_all(dump).find(" exit 5\n"), std::string::npos);
}

}  // namespace
