// The terminal backend in a real terminal: tmux runs the key echo tool.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs a program without a shell and returns what it wrote to stdout.
std::string output_of(const std::vector<std::string>& args, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout becomes the write end of the pipe. Both original descriptors can then go,
    // as descriptor 1 is a copy of its own; stderr stays that of the tests.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    // The pointers lead into args, which outlives them: execvp replaces the process while the
    // strings still exist.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which would otherwise run or be flushed twice.
    _exit(127);
  }
  // The parent's own write end has to close before the loop, or read would never report end of
  // file.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int st = 0;
  // Waits only after the pipe is drained: a child with more output than the pipe holds would block
  // in write and never exit.
  waitpid(pid, &st, 0);
  if (status) *status = st;
  return out;
}

// A missing tmux makes execvp fail and the child exit with 127, so this returns false and the test
// is skipped.
bool have_tmux() {
  int st = 0;
  output_of({"tmux", "-V"}, &st);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// A tmux server of its own, on a socket named after the process id, so that parallel runs and the
// user's sessions stay apart. The destructor ends the server and with it the program in the pane.
class Tmux {
 public:
  Tmux() : socket_("qob-test-" + std::to_string(getpid())) {}
  ~Tmux() { tmux({"kill-server"}); }
  std::string tmux(std::vector<std::string> args) {
    // The common options go before the caller's command. /dev/null as the configuration keeps the
    // user's settings from changing keys or the screen.
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return output_of(args, nullptr);
  }
  std::string screen() { return tmux({"capture-pane", "-p", "-t", "t"}); }
  // Waits (up to ten seconds) until the pane shows text.
  bool shows(const std::string& text) {
    // Polls because send-keys returns before the program has drawn its answer: 200 rounds of 50 ms
    // make the ten seconds, with the time of the captures on top.
    for (int i = 0; i < 200; i++) {
      if (screen().find(text) != std::string::npos) return true;
      struct timespec ts = {0, 50 * 1000 * 1000};
      nanosleep(&ts, nullptr);
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(Terminal, DrawsCp437AndDecodesKeysInTmux) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  // The environment is set before the first command that starts the server, which inherits it;
  // tmux takes from the locale whether it may handle UTF-8.
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("QOB_CONSOLE");
  unsetenv("TMUX");  // also when the tests themselves run inside tmux
  Tmux t;
  // 80 by 25 is the smallest size that paint accepts; anything less would show the message instead
  // of the screen.
  t.tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t",
          std::string(QOB_BIN_DIR) + "/plat_keyecho"});
  ASSERT_TRUE(t.shows("Key echo")) << t.screen();
  std::string s = t.screen();
  EXPECT_NE(s.find("\u2554\u2550\u2550\u2550"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2551 Key echo: press keys, q ends"), std::string::npos) << s;
  EXPECT_NE(s.find("\u255a\u2550\u2550"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2550\u2557"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2550\u255d"), std::string::npos) << s;
  // Extended keys are 256 plus the scan code: F1 is 256 + 59 = 315. The newline after the short
  // numbers matters because earlier answers stay on the screen: "key 27" alone would match the
  // "key 271" of BTab, and "key 3" the "key 315" of F1.
  struct Step {
    const char* key;
    const char* shows;
  } steps[] = {
      {"F1", "key 315"},       {"BTab", "key 271"}, {"Up", "key 328"}, {"Escape", "key 27\n"},
      {"C-c", "key 3\n"},       {"F12", "key 409"},  {"C-Left", "key 371"},
      {"BSpace", "key 8\n"},
  };
  // Each answer is awaited before the next key goes out. A byte sent right behind Escape could be
  // decoded together with it as one sequence.
  for (const Step& st : steps) {
    t.tmux({"send-keys", "-t", "t", st.key});
    EXPECT_TRUE(t.shows(st.shows)) << st.key << "\n" << t.screen();
  }
  t.tmux({"send-keys", "-t", "t", "q"});
}

}  // namespace

// --- the writer, byte for byte, through a pseudo terminal -------------------
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

// Runs a program on a pseudo terminal and holds the master end, so a test sees the exact bytes
// written, which tmux would already have interpreted.
class PtyRun {
 public:
  explicit PtyRun(unsigned short rows = 25, unsigned short cols = 80)
      : PtyRun({std::string(QOB_BIN_DIR) + "/plat_paint"}, "", rows, cols) {}
  PtyRun(const std::vector<std::string>& args, const std::string& env, unsigned short rows = 25,
         unsigned short cols = 80) {
    struct winsize ws = {rows, cols, 0, 0};
    // The child gets the slave end as its controlling terminal and as stdin, stdout and stderr.
    // The size is passed here so that it already holds at the first paint.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      // A terminal with at least 16 colours, so bright foregrounds use codes 90 to 97. It is set
      // before env is applied, which lets a test replace it with "TERM=vt100".
      setenv("TERM", "xterm-256color", 1);
      unsetenv("QOB_MONO");
      unsetenv("QOB_CONSOLE");
      if (!env.empty()) putenv(const_cast<char*>(env.c_str()));
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  // The master closes first: the hangup ends a program still waiting for a key, and only then can
  // waitpid return.
  ~PtyRun() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // Output up to and including the first occurrence of marker, plus what
  // follows it until the terminal has been quiet for a moment.
  std::string read_until(const std::string& marker) {
    std::string out;
    for (int i = 0; i < 200; i++) {
      struct pollfd p = {master_, POLLIN, 0};
      // Until the marker comes, a quiet 50 ms just uses up one of the 200 rounds; after it, 150 ms
      // of quiet ends the reading. Without the marker the caller gets what has arrived, so its
      // check fails instead of hanging.
      int wait_ms = out.find(marker) == std::string::npos ? 50 : 150;
      if (poll(&p, 1, wait_ms) <= 0) {
        if (out.find(marker) != std::string::npos) break;
        continue;
      }
      char buf[8192];
      ssize_t n = read(master_, buf, sizeof buf);
      // On Linux, reading the master fails once the program has closed the slave end, so an error
      // here is the normal end of output.
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void key(char c) { (void)!write(master_, &c, 1); }
  void keys(const std::string& s) { (void)!write(master_, s.data(), s.size()); }
  void resize(unsigned short rows, unsigned short cols) {
    struct winsize ws = {rows, cols, 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);  // the program gets SIGWINCH
  }
  void terminate() { kill(pid_, SIGTERM); }
  // Whether the terminal is back in cooked mode with echo.
  bool cooked() {
    // The master end reports the settings of the pair, so this also works after the program has
    // exited. The three flags are among those set_raw clears.
    struct termios t;
    return tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON) &&
           (t.c_lflag & ISIG);
  }
  // Blocks until the program exits, so its last key or signal must be sent before. Clearing pid_
  // keeps the destructor from waiting for it a second time.
  int status() {
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return st;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

// The bytes are taken as unsigned: in a signed char the UTF-8 byte 0xE2 would be negative and
// count as a control.
bool only_escape_controls(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 && c != 0x1b) return false;
  return true;
}

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}

TEST(TerminalWriter, GlyphsColoursAndOnlyChangedCells) {
  PtyRun run;
  std::string first = run.read_until("A");
  // The cells' own ESC, CSI and control bytes appear only as glyphs.
  EXPECT_TRUE(only_escape_controls(first));
  EXPECT_EQ(count(first, "\033[2J"), 1u);
  // The cells hold bytes 27 and 155, which a terminal would obey as ESC and CSI; they must come
  // out as an arrow and a cent sign.
  EXPECT_NE(first.find("\u2190[2J\u00a231m"), std::string::npos);
  // One run of glyphs for characters 0..63, no cursor moves between them.
  EXPECT_NE(first.find(" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642"
                       "\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8"
                       "\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc !\"#$%&'()*+,-./0123456789"
                       ":;<=>?"),
            std::string::npos);
  EXPECT_NE(first.find("}~\u2302"), std::string::npos);                    // 125..127
  EXPECT_NE(first.find("\u00c7\u00fc\u00e9"), std::string::npos);            // 128..130
  EXPECT_NE(first.find("\u2554\u2569\u2566\u2560\u2550\u256c"), std::string::npos);  // 201..206
  EXPECT_NE(first.find("\u25a0\u00a0"), std::string::npos);                   // 254, 255
  // Attribute 4Eh has foreground 6, the bright bit and background 4. kAnsi maps 6 to 3 and 4 to 1,
  // giving 90 + 3 and 40 + 1.
  EXPECT_NE(first.find("\033[0;93;41mA"), std::string::npos);  // yellow on red
  EXPECT_NE(first.find("\033[0;30;47mR"), std::string::npos);
  EXPECT_NE(first.find("\033[0;34;40mU"), std::string::npos);
  EXPECT_NE(first.find("\033[0;97;40mH"), std::string::npos);
  EXPECT_NE(first.find("\033[0;37;40;5mK"), std::string::npos);  // blink

  run.key('x');
  std::string second = run.read_until("B");
  EXPECT_EQ(second.find("\u263a"), std::string::npos) << "repainted unchanged cells";
  EXPECT_NE(second.find("\033[11;11H"), std::string::npos);
  // A move of 8 bytes, an attribute of 10 and the letter make 19, so 40 leaves room for cursor
  // codes but not for a repaint.
  EXPECT_LT(second.size(), 40u) << second;

  run.key('x');
  std::string third = run.read_until("C");
  EXPECT_NE(third.find("\033[13;6H\033[?25h"), std::string::npos) << third;  // cursor shown at 12,5
  run.key('x');
  std::string last = run.read_until("\033[?25h");
  int st = run.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  EXPECT_TRUE(run.cooked());
}

TEST(TerminalWriter, SigtermRestoresTheTerminal) {
  PtyRun run;
  run.read_until("A");
  // Shows that raw mode was on, without which the last check would prove nothing.
  EXPECT_FALSE(run.cooked());
  run.terminate();
  // The hidden cursor is shown again at the start of row 23, where the
  // shell's prompt then comes up.
  std::string last = run.read_until("\033[?25h");
  EXPECT_NE(last.find("\033[24;1H\033[0m\033[?25h"), std::string::npos) << last;
  int st = run.status();
  // The program handles the signal and exits by itself with 128 + 15 = 143, hence WIFEXITED and
  // not WIFSIGNALED.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 128 + SIGTERM) << st;
  EXPECT_TRUE(run.cooked());
}

TEST(TerminalWriter, MonochromeAttributes) {
  // Chosen by QOB_MONO=1, or by a terminal without colours.
  for (const char* env : {"QOB_MONO=1", "TERM=vt100"}) {
    // vt100 has no "colors" capability, so g_colours becomes 0.
    PtyRun run({std::string(QOB_BIN_DIR) + "/plat_paint"}, env);
    std::string first = run.read_until("K");
    EXPECT_NE(first.find("\033[0;7mR"), std::string::npos) << env;  // reverse
    EXPECT_NE(first.find("\033[0;4mU"), std::string::npos) << env;  // underline
    EXPECT_NE(first.find("\033[0;1mH"), std::string::npos) << env;  // bright
    EXPECT_NE(first.find("\033[0;5mK"), std::string::npos) << env;  // blink
    EXPECT_NE(first.find("\033[0;1mA"), std::string::npos) << env;  // colour 4Eh: bright normal
    for (int i = 0; i < 3; i++) run.key('x');
  }
}

TEST(TerminalWriter, SmallTerminalGetsAMessageUntilItGrows) {
  PtyRun run(20, 70);
  // Waits for the last word of the message, so that all of it is there for the checks.
  std::string first = run.read_until("ignored.");
  EXPECT_NE(first.find("needs a terminal of at least 80 columns and 25 lines"), std::string::npos)
      << first;
  EXPECT_NE(first.find("70 columns and 20 lines"), std::string::npos) << first;
  EXPECT_NE(first.find("Keys pressed before it is large enough are ignored."), std::string::npos) << first;
  EXPECT_EQ(first.find("\u263a"), std::string::npos);
  // Keys pressed behind the message are dropped, not acted on unseen.
  run.keys("xx");
  // Gives the program time to read and drop both keys while the terminal is still small. Resized
  // at once, it might read them afterwards and act on them.
  struct timespec pause = {0, 200 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  run.resize(30, 100);
  std::string second = run.read_until("\u263a");
  EXPECT_NE(second.find("\033[2J"), std::string::npos);
  EXPECT_NE(second.find("\033[0;93;41mA"), std::string::npos) << second;
  // A "B" here would mean that one of the dropped keys had advanced the program.
  EXPECT_EQ(second.find("\033[0;93;41mB"), std::string::npos) << second;
  for (int i = 0; i < 3; i++) run.key('x');
  std::string rest = run.read_until("C");
  // Both letters go to the same cell. After "B" the cursor is one column further, so a move back
  // is needed, but the attribute is unchanged and not sent again.
  EXPECT_NE(rest.find("\033[0;93;41mB\033[11;11HC"), std::string::npos) << rest;
  int st = run.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

// A scan polls once per record; the terminal is read only a few
// milliseconds apart, but every key still arrives, ESC among them.
TEST(TerminalWriter, BusyPollsStillSeeEveryKey) {
  PtyRun run({std::string(QOB_BIN_DIR) + "/plat_keyecho", "poll"}, "");
  run.read_until("q ends");
  // Each number appears on the next row. The lone ESC counts as a key only after kEscMs without
  // more bytes, and waiting for its 27 keeps it apart from the "\033[B" that follows.
  for (const auto& [bytes, shows] : std::vector<std::pair<std::string, std::string>>{
           {"\033OP", "\033[7;7H315"}, {"a", "\033[8;7H97"}, {"\033", "\033[9;7H27"},
           {"\033[B", "\033[10;7H336"}}) {
    run.keys(bytes);
    std::string out = run.read_until(shows);
    EXPECT_NE(out.find(shows), std::string::npos) << shows << "\n" << out;
  }
  run.key('q');
  int st = run.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

TEST(TerminalWriter, ChainedProgramKeepsTheScreenAndTypeAhead) {
  PtyRun run({std::string(QOB_BIN_DIR) + "/plat_chain", "first", "C:\\PLAT_CHAIN"},
             std::string("QOB_DRIVE_C=") + QOB_BIN_DIR);
  run.read_until("first screen");
  run.keys("ab");  // 'b' is read with 'a' and must reach the next program
  // save_pending_input hands the unused 'b' on as the hex text "62", which load_pending_input
  // turns back into 6 * 16 + 2 = 98.
  std::string out = run.read_until("second got 98");
  EXPECT_NE(out.find("second got 98"), std::string::npos) << out;
  size_t second = out.find("second as");
  ASSERT_NE(second, std::string::npos) << out;
  std::string after = out.substr(out.find("first got 97"));
  EXPECT_EQ(after.find("\033[2J"), std::string::npos) << "the next program cleared the screen";
  EXPECT_EQ(after.find("first screen"), std::string::npos) << "unchanged rows repainted";
  EXPECT_FALSE(run.cooked());
  run.terminate();
  int st = run.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 128 + SIGTERM) << st;
  EXPECT_TRUE(run.cooked());
}

}  // namespace
