// Printers behind a spooler command: a stand-in spooler script records its
// arguments and its standard input, and can be told to fail.
#include "platform/spooler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dosfile.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int g_crit_calls;
int g_crit_answer;
int count_critical(int, int) {
  g_crit_calls++;
  return g_crit_answer;
}

class Spooler : public ::testing::Test {
 protected:
  fs::path dir;
  std::string old_cwd;
  void SetUp() override {
    char tmpl[] = "/tmp/qob-spool-XXXXXX";
    dir = mkdtemp(tmpl);
    old_cwd = fs::current_path();
    fs::current_path(dir);
    setenv("QOB_DRIVE_C", dir.c_str(), 1);
    // The stand-in: arguments to args.txt, one line per job; standard input
    // appended to job.txt. While fail.txt holds a number above 0 it counts
    // down and the job fails (after reading its input, or before with
    // early.txt).
    std::ofstream s(dir / "spool.sh");
    s << "#!/bin/sh\n"
         "cd " << dir.string() << "\n"
         "echo \"$@\" >> args.txt\n"
         "if [ -f early.txt ] && [ \"$(cat fail.txt 2>/dev/null)\" -gt 0 ] 2>/dev/null; then\n"
         "  echo $(( $(cat fail.txt) - 1 )) > fail.txt; exit 3; fi\n"
         "cat >> job.txt\n"
         "n=$(cat fail.txt 2>/dev/null || echo 0)\n"
         "if [ \"$n\" -gt 0 ]; then echo $((n - 1)) > fail.txt; exit 1; fi\n";
    s.close();
    fs::permissions(dir / "spool.sh", fs::perms::owner_all);
    g_crit_calls = 0;
    g_crit_answer = PLAT_CRIT_RETRY;
    plat_set_critical_handler(count_critical);
  }
  void TearDown() override {
    unsetenv("QOB_LPT1");
    unsetenv("QOB_LPT2");
    plat_set_critical_handler(nullptr);
    fs::current_path(old_cwd);
    fs::remove_all(dir);
  }
  // Printers 1 (also PRN) and 2 go to the stand-in.
  void command(const std::string& args) {
    std::string c = "|" + (dir / "spool.sh").string() + args;
    setenv("QOB_LPT1", c.c_str(), 1);
    setenv("QOB_LPT2", c.c_str(), 1);
  }
  void fail_next(int n, bool before_reading = false) {
    std::ofstream(dir / "fail.txt") << n << "\n";
    if (before_reading) std::ofstream(dir / "early.txt") << "\n";
  }
  // Sends the text through printer slot 2 as the printer primitives do.
  void send(const std::string& text) {
    for (char c : text) {
      while (plat_lpt_status(2) != PLAT_LPT_READY) usleep(20000);
      while (plat_lpt_putc(2, c) != PLAT_LPT_READY) usleep(20000);
    }
  }
};

TEST_F(Spooler, OneJobPerPrintRunWithTheCommandsArguments) {
  command(" -d   office  -o raw");
  std::string big(100000, 'x');  // more than a pipe holds
  send("first\r\n\f" + big);
  EXPECT_EQ(plat_lpt_close(2), PLAT_LPT_READY);
  send("second");
  EXPECT_EQ(plat_lpt_close(2), PLAT_LPT_READY);
  EXPECT_EQ(slurp(dir / "job.txt"), "first\r\n\f" + big + "second");
  EXPECT_EQ(slurp(dir / "args.txt"), "-d office -o raw\n-d office -o raw\n");
  // A slot closed without a byte printed starts no job.
  EXPECT_EQ(plat_lpt_close(2), PLAT_LPT_READY);
  EXPECT_EQ(slurp(dir / "args.txt"), "-d office -o raw\n-d office -o raw\n");
}

TEST_F(Spooler, ACommandThatCannotStartIsNotReady) {
  setenv("QOB_LPT2", "|/nonexistent/lp -d x", 1);
  EXPECT_EQ(plat_lpt_status(2), PLAT_LPT_NOT_READY);
  EXPECT_EQ(plat_lpt_putc(2, 'a'), PLAT_LPT_NOT_READY);
  setenv("QOB_LPT2", "|", 1);
  sleep(1);
  EXPECT_EQ(plat_lpt_status(2), PLAT_LPT_NOT_READY);
  // The printer ready again (the user mended the setting): the wait goes on.
  command("");
  sleep(1);
  EXPECT_EQ(plat_lpt_status(2), PLAT_LPT_READY);
  send("ok");
  EXPECT_EQ(plat_lpt_close(2), PLAT_LPT_READY);
  EXPECT_EQ(slurp(dir / "job.txt"), "ok");
}

TEST_F(Spooler, AFailedJobIsSentAgainWhole) {
  command("");
  for (bool early : {false, true}) {
    SCOPED_TRACE(early);
    fs::remove(dir / "job.txt");
    fs::remove(dir / "early.txt");
    fail_next(1, early);
    std::string job(20000, early ? 'e' : 'l');
    send(job);
    // The failure shows while sending (the command went before it read) or
    // when the job ends; either way the command runs again with every
    // byte, none lost or doubled.
    int closes = 1;
    while (plat_lpt_close(2) != PLAT_LPT_READY) ASSERT_LE(++closes, 3);
    if (!early) {
      EXPECT_EQ(closes, 2);
    }
    EXPECT_EQ(slurp(dir / "job.txt"), early ? job : job + job);  // a late failure had read it once
    EXPECT_EQ(slurp(dir / "fail.txt"), "0\n");
  }
}

TEST_F(Spooler, PrinterDeviceOpenedAsAFile) {
  command(" -d hall");
  for (const char* name : {"PRN", "LPT2"}) {
    SCOPED_TRACE(name);
    fs::remove(dir / "job.txt");
    int h = plat_open(name, PLAT_O_WRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_write(h, "page\f", 5), 5);
    EXPECT_EQ(plat_close(h), 0);
    EXPECT_EQ(slurp(dir / "job.txt"), "page\f");
  }
  // A failing command asks the critical-error handler and runs again.
  fs::remove(dir / "job.txt");
  fail_next(1);
  int h = plat_open("LPT2", PLAT_O_WRITE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(plat_write(h, "again", 5), 5);
  EXPECT_EQ(plat_close(h), 0);
  EXPECT_EQ(g_crit_calls, 1);
  std::string got = slurp(dir / "job.txt");
  EXPECT_EQ(got, "againagain");  // the failed run had read it too
  // Answered with abort, the close reports the failure.
  fail_next(1);
  g_crit_answer = PLAT_CRIT_ABORT;
  h = plat_open("LPT2", PLAT_O_WRITE);
  EXPECT_EQ(plat_write(h, "x", 1), 1);
  EXPECT_LT(plat_close(h), 0);
  // A command that cannot start: the handler is asked, abort fails the open.
  setenv("QOB_LPT2", "|/nonexistent/lp", 1);
  int calls = g_crit_calls;
  EXPECT_LT(plat_open("LPT2", PLAT_O_WRITE), 0);
  EXPECT_EQ(g_crit_calls, calls + 1);
}

}  // namespace
