// QOBCOMM end to end: the real program, headless, on a sample installation,
// its COM2 one end of a socat pty pair and the scripted modem and order
// receiver (qob-test-modem, with lrzsz's rx taking the upload) on the other.
// The line's time-outs run ten times faster (QOB_COM_TICK_SCALE).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "programs/transmit/transmit_testing.h"

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void stop(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  waitpid(*pid, nullptr, 0);
  *pid = -1;
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A list big enough for several 1K blocks.
std::vector<std::pair<std::string, int>> many_titles(int n) {
  std::vector<std::pair<std::string, int>> out;
  for (int i = 0; i < n; i++) out.push_back({"B" + std::to_string(10000 + i), 1 + i % 3});
  return out;
}

class Comm : public TransmitInstall {
 protected:
  pid_t socat_ = -1, modem_ = -1;
  fs::path out_;

  void SetUp() override {
    if (!have("socat") || !have("rx")) GTEST_SKIP() << "socat or rx missing";
    TransmitInstall::SetUp();
    if (HasFatalFailure()) return;
    out_ = root_ / "modem";
    fs::create_directories(out_);
    socat_ = spawn({"socat", "pty,raw,echo=0,link=" + (root_ / "modem.tty").string(),
                    "pty,raw,echo=0,link=" + (root_ / "com2.tty").string()});
    ASSERT_GT(socat_, 0);
    for (int i = 0; i < 500 && !(fs::exists(root_ / "modem.tty") && fs::exists(root_ / "com2.tty")); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(root_ / "com2.tty"));
    stand_in("QOBEDIT");
  }
  void TearDown() override {
    stop(&modem_);
    stop(&socat_);
    TransmitInstall::TearDown();
  }

  // Runs QOBCOMM as the list manager starts it, with the modem scripted
  // by the options; returns the exit code. The modem's log is in modem().
  int call(const std::vector<std::string>& options, const std::string& keys = "",
           const std::string& program = "QOBCOMM 5 AUTO 4 3 MARKED") {
    std::vector<std::string> args = {std::string(QOB_BIN_DIR) + "/qob-test-modem",
                                     (root_ / "modem.tty").string(), out_.string()};
    args.insert(args.end(), options.begin(), options.end());
    modem_ = spawn(args);
    EXPECT_GT(modem_, 0);
    int rc = run(program, keys,
                 "QOB_COM2=" + (root_ / "com2.tty").string() + " QOB_COM_TICK_SCALE=10");
    stop(&modem_);
    return rc;
  }
  std::string modem() const { return slurp(out_ / "modem.log"); }
  bool modem_heard(const std::string& line) const {
    return modem().find("< " + line + "\n") != std::string::npos;
  }
  // The upload as rx wrote it equals the transmission file; XMODEM pads
  // the last block with zeros.
  void expect_received(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "$QOBXMIT.%03d", k);
    std::string sent = slurp(qob_ / "TEMP" / name);
    std::snprintf(name, sizeof name, "recv.%03d", k);
    std::string got = slurp(out_ / name);
    ASSERT_FALSE(sent.empty()) << k;
    ASSERT_GE(got.size(), sent.size()) << k;
    EXPECT_EQ(got.substr(0, sent.size()), sent) << k;
    EXPECT_EQ(got.substr(sent.size()), std::string(got.size() - sent.size(), '\0')) << k;
  }
  // A list's header marks, in the directory and in its list file.
  void expect_marks(int record, int number, char xmit, char sent, const std::string& reference) {
    SCOPED_TRACE(number);
    ListHeader d = directory().at(static_cast<size_t>(record));
    ListHeader f = file_header(list_file(number, "LST"));
    for (const ListHeader* h : {&d, &f}) {
      EXPECT_EQ(text(h->dir.list_number, 4), std::to_string(number));
      EXPECT_EQ(h->dir.xmit_mark, xmit);
      EXPECT_EQ(h->dir.transmitted, sent);
      EXPECT_EQ(text(h->dir.reference, 8), reference);
    }
  }
  bool shown(const std::string& what) { return screens().find(what) != std::string::npos; }
  void expect_nothing_marked(const std::vector<struct FailedRun>& cases);
};

// Two prepared lists marked for transmission reach the receiver byte for
// byte, each announced and acknowledged, and carry the reference numbers
// afterwards; a prepared list without the mark is left as it was.
TEST_F(Comm, NormalCallSendsAndMarksTheMarkedLists) {
  TestList a = TestList(1001).with_titles({{"B12C34", 2}, {"12345-", 1}}).with_hands({"A HAND TITLE"});
  TestList b = TestList(1002).with_titles(many_titles(150)).with_status('f').with_copy('*').with_po("Q-2");
  TestList c = TestList(1003).with_titles({{"B12C34", 1}}).with_xmit(' ').with_po("PO-3");
  make_lists({a, b, c});
  std::string untouched = slurp(list_file(1003, "LST"));
  ListHeader c_before = directory()[3];

  EXPECT_EQ(call({"--refs", "A1234,77"}), 0);
  EXPECT_EQ(log(), "QOBEDIT 5 AUTO 4 3\n");
  expect_received(1);
  expect_received(2);
  EXPECT_TRUE(modem_heard("$$12-34567-890QOBCDROM 2400 6.1 ")) << modem();
  long size1 = static_cast<long>(fs::file_size(qob_ / "TEMP" / "$QOBXMIT.001"));
  long size2 = static_cast<long>(fs::file_size(qob_ / "TEMP" / "$QOBXMIT.002"));
  EXPECT_TRUE(modem_heard("SEND~" + std::to_string(size1) + "~PO-1~o")) << modem();
  EXPECT_TRUE(modem_heard("SEND~" + std::to_string(size2) + "~Q-2~f")) << modem();
  EXPECT_TRUE(modem_heard("DONE")) << modem();
  EXPECT_TRUE(modem_heard("ATH0")) << modem();
  expect_marks(1, 1001, ' ', 'x', "   A1234");
  expect_marks(2, 1002, ' ', 'x', "      77");
  EXPECT_EQ(directory()[2].dir.copy_mark, ' ');  // cleared after a complete run
  EXPECT_EQ(slurp(list_file(1003, "LST")), untouched);
  EXPECT_EQ(bytes_of(&directory()[3], 1), bytes_of(&c_before, 1));
  EXPECT_FALSE(work_file(1));  // the control file is gone, the files stay
  EXPECT_TRUE(shown("list number 1002 transmitted successfully"));
  EXPECT_TRUE(shown("QOBCOMM -- MODEM COMMUNICATIONS"));
}

// Blocks damaged on the line are refused by the receiver and sent again:
// the file arrives whole and the list is marked.
TEST_F(Comm, DamagedBlocksAreSentAgain) {
  make_lists({TestList(1001).with_titles(many_titles(400))});
  EXPECT_EQ(call({"--corrupt", "2,3,6"}), 0);
  EXPECT_NE(modem().find("damaged packet 6"), std::string::npos) << modem();
  expect_received(1);
  expect_marks(1, 1001, ' ', 'x', "   A1001");
  // Each damaged block cost at least one error.
  std::string all = screens();
  size_t at = all.find("errors:  ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(std::atoi(all.c_str() + at + 9), 3);
}

// A dial that fails asks whether to try again: Y initialises the modem and
// dials again, N ends the run with nothing sent.
TEST_F(Comm, BusyThenTryAgain) {
  struct Case {
    const char* answer;
    int dials;
    char sent;
  } cases[] = {{"Y", 2, 'x'}, {"N", 1, ' '}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    make_lists({TestList(1001).with_titles({{"B12C34", 1}})});
    fs::remove(out_ / "modem.log");
    fs::remove(root_ / "log.txt");
    EXPECT_EQ(call({"--dial", "BUSY,CONNECT 2400"}, std::string("\"") + c.answer + "\"{DUMP}{ENTER}"), 0);
    EXPECT_TRUE(shown(std::string(" Busy.  Try again (Y/N)?  ") + c.answer));
    std::string m = modem();
    int dials = 0;
    for (size_t at = 0; (at = m.find("< ATDT 1-800-555-0100\n", at)) != std::string::npos; at++) dials++;
    EXPECT_EQ(dials, c.dials) << m;
    // Each dial follows its own initialisation.
    EXPECT_EQ(m.rfind("< AT&FE1Q0V1\n") < m.rfind("< ATDT"), true) << m;
    expect_marks(1, 1001, c.sent == 'x' ? ' ' : '*', c.sent, c.sent == 'x' ? "   A1001" : "        ");
    EXPECT_EQ(log(), "QOBEDIT 5 AUTO 4 3\n");
  }
}

// A run that ends before a list is confirmed.
struct FailedRun {
  const char* name;
  std::vector<std::string> options;
  const char* keys;
  const char* shown;
  const char* heard;  // in the modem's log
};

// Every list stays as it was, and the modem was told to hang up.
void Comm::expect_nothing_marked(const std::vector<FailedRun>& cases) {
  for (const FailedRun& c : cases) {
    SCOPED_TRACE(c.name);
    make_lists({TestList(1001).with_titles(many_titles(200)).with_copy('*')});
    std::string before = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    std::string list_before = slurp(list_file(1001, "LST"));
    fs::remove(out_ / "modem.log");
    fs::remove(root_ / "log.txt");
    fs::remove(root_ / "screen.txt");  // each case's own screens
    EXPECT_EQ(call(c.options, c.keys), 0);
    EXPECT_TRUE(shown(c.shown)) << screens();
    EXPECT_NE(modem().find(c.heard), std::string::npos) << modem();
    EXPECT_EQ(slurp(qob_ / "FILES" / "QOBHEAD.DAT"), before);
    EXPECT_EQ(slurp(list_file(1001, "LST")), list_before);
    EXPECT_TRUE(modem_heard("ATH0")) << modem();
    EXPECT_FALSE(modem_heard("DONE"));
    EXPECT_EQ(log(), "QOBEDIT 5 AUTO 4 3\n");
  }
}

// A transfer that does not end with the receiver's RECEIVED. (A {DUMP}
// stands behind an ordinary key, so that it is taken at the notice's key
// wait and never by a poll of the line.)
TEST_F(Comm, UnconfirmedTransfersMarkNothing) {
  expect_nothing_marked({
      {"no RECEIVED", {"--no-received"}, "{ENTER}", " Waiting for:  RECEIVED", "rx recv.001 exit 0"},
      {"ESC during the transfer", {"--refuse-after", "2"}, "{ESC-AFTER 1000}\"x\"{DUMP}{ENTER}",
       "communication aborted", "* refusing"},
      {"transfer failed", {"--corrupt", "1,2,3,4,5,6,7,8,9,10,11,12"}, "{ENTER}", "Transfer failed:",
       "damaged packet 10"},
  });
}

TEST_F(Comm, FailedLoginsMarkNothing) {
  expect_nothing_marked({
      {"login ID not requested", {"--login", "silent"}, "\"x\"{DUMP}{ENTER}", "login ID not requested", ""},
      {"login not recognized", {"--login", "chatter"}, "\"x\"{DUMP}{ENTER}", "login not recognized", ""},
      {"login refused", {"--login", "refuse"}, "\"x\"{DUMP}{ENTER}", "login not recognized", "> USERID?\n< $$"},
      // Silence after the fourth answer: the login ID was never asked for.
      {"no reply to the last answer", {"--login", "refuse-silent"}, "\"x\"{DUMP}{ENTER}",
       "login ID not requested", "> USERID?\n< $$"},
  });
}

// Runs that end before the port is opened: nothing to send goes back to
// the list manager at once (with the menu item 5 when none was given); a
// list of an older catalog hands the run to list conversion.
TEST_F(Comm, RunsThatNeverDialLeaveThePortAlone) {
  stand_in("QOBCONV");
  struct Case {
    const char* name;
    TestList list;
    const char* program;
    const char* chained;
  } cases[] = {
      {"nothing eligible", TestList(1001).with_titles({{"B12C34", 1}}).with_xmit(' '),
       "QOBCOMM 5 AUTO 4 3 MARKED", "QOBEDIT 5 AUTO 4 3\n"},
      {"no arguments", TestList(1001).with_titles({{"B12C34", 1}}).with_xmit(' '), "QOBCOMM",
       "QOBEDIT 5 AUTO 0 0\n"},
      {"older catalog", TestList(1001).with_titles({{"B12C34", 1}}).with_catalog("950101"),
       "QOBCOMM 5 AUTO 4 3 MARKED", "QOBCONV 5 3 32 DO_CONVERT 950101 PARTIAL_ONLY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_lists({c.list});
    fs::remove(out_ / "modem.log");
    fs::remove(root_ / "log.txt");
    EXPECT_EQ(call({}, "", c.program), 0);
    EXPECT_EQ(modem(), "");
    EXPECT_EQ(log(), c.chained);
  }
}

// A port that cannot be opened ends the run in the modem error window,
// the list still marked for the next run.
TEST_F(Comm, PortThatCannotBeOpened) {
  make_lists({TestList(1001).with_titles({{"B12C34", 1}})});
  std::string before = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  EXPECT_EQ(run("QOBCOMM 5 AUTO 4 3 MARKED", "{DUMP}{ENTER}",
                "QOB_COM2=" + (root_ / "no-such.tty").string() + " QOB_COM_TICK_SCALE=10"),
            0);
  EXPECT_TRUE(shown("Operation:  COM2 initialization")) << screens();
  EXPECT_TRUE(shown("Error:  -14 -- COM2 not found")) << screens();
  EXPECT_TRUE(shown("ADVICE:  Return to DOS, then power down"));
  EXPECT_TRUE(shown("terminating"));
  EXPECT_EQ(slurp(qob_ / "FILES" / "QOBHEAD.DAT"), before);
  EXPECT_EQ(log(), "QOBEDIT 5 AUTO 4 3\n");
}

}  // namespace

namespace {

// The librarian's road: F7 in the list manager's prepare mode, no
// printing, QOBCOMM sends the marked prepared lists and the manager comes
// back on the same list with them marked as transmitted.
TEST_F(Comm, FromTheListManager) {
  fs::copy_file(fs::path(QOB_BIN_DIR) / "QOBEDIT", qob_ / "FIXED" / "QOBEDIT",
                fs::copy_options::overwrite_existing);
  make_lists({TestList(1001).with_titles({{"B12C34", 2}}),
              TestList(1002).with_titles({{"B12C35", 1}}).with_status('f').with_po("Q-2")});
  EXPECT_EQ(call({}, "{F7}\"Y\"{ENTER}\"N\"{ENTER}{DUMP}", "QOBEDIT 5 3"), 99);
  expect_received(1);
  expect_received(2);
  expect_marks(1, 1001, ' ', 'x', "   A1001");
  expect_marks(2, 1002, ' ', 'x', "   A1002");
  std::string all = screens();
  EXPECT_NE(all.find("=== QOBCOMM"), std::string::npos);
  EXPECT_NE(all.find("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 3 2"), std::string::npos) << all;
  EXPECT_NE(all.find("=== QOBEDIT cursor=off dump"), std::string::npos) << all;
}

}  // namespace
