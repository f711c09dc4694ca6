// Start-up, exit handlers, exit and exec (DOS EXEC without return).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dospath.h"
#include "platform/plat_internal.h"

namespace {

// BACKEND_NONE holds only until plat_ensure_init has chosen one of the other two.
enum Backend { BACKEND_NONE, BACKEND_HEADLESS, BACKEND_TERMINAL };

bool g_init_done = false;
bool g_force_headless = false;  // plat_test_reset
Backend g_backend = BACKEND_NONE;
char g_program[64] = "?";
// Used as a stack: the handler registered last runs first.
std::vector<void (*)()> g_handlers;
// Tells plat_exit_internal that the C library is already inside exit().
bool g_in_exit_hook = false;
// Keeps the screen dump at the end of the program to one, whichever way it ends.
bool g_exit_dumped = false;
bool g_exiting = false;  // exit handlers are running: signals wait no more
// Number of the signal waiting for plat_check_signals, or 0; written inside a signal handler,
// hence the type.
volatile sig_atomic_t g_signal = 0;

// The first signal is only noted, because exit handlers and screen output may not run inside a
// signal handler. Only async-signal-safe steps are taken for the second one; SIGTERM (15) then
// gives exit code 143.
void on_fatal_signal(int sig) {
  if (g_signal != 0) {
    // Second signal while the first is still waiting for a safe point.
    plat_term_emergency_restore();
    _exit(128 + sig);
  }
  g_signal = sig;
}

void on_winch(int) { plat_winch_flag = 1; }

void install_signals(bool terminal) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fatal_signal;
  sa.sa_flags = SA_RESTART;  // the key wait's poll() is interrupted all the same
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  if (terminal) {
    sa.sa_handler = on_winch;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
  }
}

// The list is tested afresh each round, so a handler that registers another one gets that run too.
void run_handlers() {
  // Each handler is taken off the list before it runs, so one that ends the
  // program again does not run the others twice.
  while (!g_handlers.empty()) {
    void (*fn)() = g_handlers.back();
    g_handlers.pop_back();
    fn();
  }
}

// Runs at a return from main and also inside the std::exit of plat_exit_internal. In the second
// case the handler list is already empty and g_exit_dumped is set, so no second dump is written.
// Handlers come before the dump so that it shows what they drew.
void exit_hook() {
  g_in_exit_hook = true;
  g_exiting = true;
  run_handlers();
  if (!g_exit_dumped) {
    g_exit_dumped = true;
    plat_dump_screen("exit");
  }
  if (g_backend == BACKEND_TERMINAL) {
    plat_term_refresh(true);
    plat_term_stop();
  }
}

// Returns 1 or 0 when QOB_MONO decides, and -1 when it is unset or holds other text.
int mono_wanted() {
  const char* m = std::getenv("QOB_MONO");
  if (m && std::strcmp(m, "1") == 0) return 1;
  if (m && std::strcmp(m, "0") == 0) return 0;
  return -1;
}

// Needs g_backend to be set, since the colour count is asked only of a terminal. Without QOB_MONO
// a headless run gets mode 3, and so does a terminal with 8 colours or more.
void choose_mode() {
  int mono = mono_wanted();
  if (mono < 0) mono = g_backend == BACKEND_TERMINAL && plat_term_colours() < 8;
  plat_set_video_mode(mono ? 7 : 3);
}

std::string handoff_dir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

bool is_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ends_with_exe(const std::string& s) {
  if (s.size() < 4) return false;
  std::string e = s.substr(s.size() - 4);
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e == ".EXE";
}

// A dot counts only after the last separator: "A.B\PROG" has no extension, "A\PROG.B" has one.
bool has_extension(const std::string& dos) {
  size_t slash = dos.find_last_of("\\/:");
  size_t dot = dos.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// DOS error numbers for what execv leaves in errno.
int dos_error(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return 2;
    case E2BIG:
      return 7;
    case ENOEXEC:
      return 8;
    case ENOMEM:
      return 12;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 13;
    case EMFILE:
    case ENFILE:
      return 24;
    default:
      return e;
  }
}

// A relative QOB_SCREEN or QOB_DRIVE_x is taken from the directory the run
// started in, also after the program changes directory and in the programs
// it chains to.
void make_absolute(const char* var) {
  const char* v = std::getenv(var);
  if (!v || !*v || v[0] == '/') return;
  char cwd[4096];
  // When the directory cannot be read or does not fit, the variable keeps its relative value.
  if (!getcwd(cwd, sizeof cwd)) return;
  std::string abs = std::string(cwd) + "/" + v;
  setenv(var, abs.c_str(), 1);
}

}  // namespace

volatile int plat_winch_flag = 0;

bool plat_exiting() { return g_exiting; }

void plat_ensure_init() {
  if (g_init_done) return;
  // Set before the work below, so that a public function called during start-up returns from here
  // at once instead of starting the layer again.
  g_init_done = true;
  std::snprintf(g_program, sizeof g_program, "%s", program_invocation_short_name);
  make_absolute("QOB_SCREEN");
  for (char d = 'A'; d <= 'Z'; d++) {
    char var[] = "QOB_DRIVE_X";
    // Index 10 is the final X of the name, replaced by each drive letter in turn.
    var[10] = d;
    make_absolute(var);
  }

  const char* console = std::getenv("QOB_CONSOLE");
  bool headless = g_force_headless || (console && std::strcmp(console, "headless") == 0);
  if (!headless && plat_term_start()) {
    g_backend = BACKEND_TERMINAL;
  } else {
    // No terminal to draw on (output redirected): run as if headless.
    g_backend = BACKEND_HEADLESS;
    // Under plat_test_reset no script is read from standard input; the tests queue their own keys.
    plat_headless_start(!g_force_headless);
  }
  choose_mode();
  // Must come before the hand-off is loaded, or it would wipe the screen just taken over.
  plat_video_blank();
  if (!g_force_headless) {
    if (const char* h = std::getenv("QOB_HANDOFF")) {
      // Copied first, because unsetenv may invalidate the pointer that getenv returned.
      std::string path = h;
      unsetenv("QOB_HANDOFF");
      if (plat_handoff_load(path) && g_backend == BACKEND_TERMINAL) plat_term_assume_shown();
      // The file serves one start only, so it goes even when loading it failed.
      unlink(path.c_str());
    }
  }
  install_signals(g_backend == BACKEND_TERMINAL);
  std::atexit(exit_hook);
}

bool plat_headless() {
  plat_ensure_init();
  return g_backend == BACKEND_HEADLESS;
}

const char* plat_program_name() {
  plat_ensure_init();
  return g_program;
}

void plat_test_reset() {
  // Must be set before plat_ensure_init, which reads it to choose the backend and to skip the
  // hand-off.
  g_force_headless = true;
  if (!g_init_done) {
    plat_ensure_init();
  } else if (g_backend == BACKEND_TERMINAL) {
    plat_term_refresh(true);
    plat_term_stop();
    g_backend = BACKEND_HEADLESS;
  }
  plat_headless_reset();
  choose_mode();
  plat_video_blank();
}

void plat_check_signals() {
  // Once exit handlers run, a pending signal is ignored here; otherwise a handler that waits for a
  // key would start the exit a second time. SIGHUP (1) ends with code 129.
  if (g_signal != 0 && !g_exiting) plat_exit(128 + g_signal);
}

int plat_kbd_poll() {
  plat_ensure_init();
  plat_check_signals();
  return g_backend == BACKEND_TERMINAL ? plat_term_poll() : plat_headless_poll();
}

int plat_kbd_wait() {
  plat_ensure_init();
  plat_check_signals();
  return g_backend == BACKEND_TERMINAL ? plat_term_wait() : plat_headless_wait();
}

void plat_refresh(bool force) {
  plat_ensure_init();
  plat_check_signals();
  if (g_backend == BACKEND_TERMINAL) plat_term_refresh(force);
}

void plat_beep() {
  plat_ensure_init();
  if (g_backend == BACKEND_TERMINAL) plat_term_beep();
}

void plat_atexit(void (*fn)()) {
  // Start-up registers exit_hook, without which the handlers would not run at a return from main.
  plat_ensure_init();
  if (fn) g_handlers.push_back(fn);
}

// Handlers run first, then the dump, then the final repaint, so both show what the handlers drew.
// A handler may call this again; it then runs the handlers still on the list and ends the process
// from the inner call.
void plat_exit_internal(int code, bool dump_event) {
  plat_ensure_init();
  g_exiting = true;
  run_handlers();
  if (dump_event && !g_exit_dumped) {
    char event[32];
    std::snprintf(event, sizeof event, "exit %d", code);
    plat_dump_screen(event);
  }
  // Set even when no dump was wanted, so that exit_hook, reached through std::exit below, adds
  // none.
  g_exit_dumped = true;
  if (g_backend == BACKEND_TERMINAL) {
    plat_term_refresh(true);
    plat_term_stop();
  }
  // _exit does not flush stdio buffers, so it is done here for both ways out.
  std::fflush(nullptr);
  // exit() must not be entered twice (a handler run by the exit hook that
  // ends the program again).
  if (g_in_exit_hook) _exit(code);
  std::exit(code);
}

void plat_exit(int code) { plat_exit_internal(code, true); }

// Runs of blanks give no empty words: "a  b " becomes "a" and "b". A null tail counts as an empty
// one.
std::vector<std::string> plat_split_args(const char* args) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = args ? args : ""; *p; p++) {
    if (*p == ' ' || *p == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(*p);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Resolves the DOS name, leaves screen and unused keys for the next program in a file and the
// environment, then calls execv. Failures before the dump change nothing; a failure of execv
// itself is undone at the end, so that the caller can go on.
int plat_exec(const char* program, const char* args) {
  plat_ensure_init();
  if (!program || !*program) return 2;
  PlatDosName name;
  int r = plat_dos_name(program, &name);
  if (r == PLAT_NAME_NOT_READY) return 15;  // invalid drive
  if (r != PLAT_NAME_OK || name.device != PLAT_DEV_NONE) return 2;
  std::string host = name.host;
  // The second try adds or removes the extension: "RUN" also looks for "RUN.EXE" and "RUN.EXE" for
  // "RUN", while "RUN.DAT" has no second try. When that fails too, host stays as it was and the
  // stat below reports the error.
  if (!is_file(host)) {
    // The ".EXE" of a DOS program name is optional.
    std::string dos = program;
    std::string other;
    if (ends_with_exe(dos))
      other = dos.substr(0, dos.size() - 4);
    else if (!has_extension(dos))
      other = dos + ".EXE";
    PlatDosName alt;
    if (!other.empty() && plat_dos_name(other.c_str(), &alt) == PLAT_NAME_OK &&
        alt.device == PLAT_DEV_NONE && is_file(alt.host))
      host = alt.host;
  }

  struct stat st;
  if (stat(host.c_str(), &st) != 0) return dos_error(errno);

  std::vector<std::string> words = plat_split_args(args);
  // Holds pointers into host and words, so neither may change before execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(host.c_str()));
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::string event = std::string("exec ") + program;
  if (args && *args) event += std::string(" ") + args;
  plat_dump_screen(event.c_str());

  std::string pending = plat_headless_pending_text();
  if (!pending.empty()) setenv("QOB_KEYS_PENDING", pending.c_str(), 1);

  std::string handoff = handoff_dir() + "/qob-screen-XXXXXX";
  // Creates the file and replaces the X's in place, so handoff then holds the real name. If this
  // or the write fails, the exec still goes ahead without a hand-off.
  int fd = mkstemp(handoff.data());
  if (fd >= 0) {
    close(fd);
    if (plat_handoff_write(handoff))
      setenv("QOB_HANDOFF", handoff.c_str(), 1);
    else
      unlink(handoff.c_str());
  }
  if (g_backend == BACKEND_TERMINAL) {
    plat_term_refresh(true);
    plat_term_stop();
  }
  // execv discards whatever is still in stdio buffers.
  std::fflush(nullptr);
  execv(host.c_str(), argv.data());
  // Saved at once, since the clean-up calls below may overwrite errno.
  int e = errno;

  if (fd >= 0) unlink(handoff.c_str());
  unsetenv("QOB_HANDOFF");
  unsetenv("QOB_KEYS_PENDING");
  if (g_backend == BACKEND_TERMINAL) plat_term_resume();
  return dos_error(e);
}

// ---------------------------------------------------------------------------
// Hand-off file: magic, the 4000 bytes of video memory, cursor row, column,
// start and end line.
// ---------------------------------------------------------------------------

namespace {
constexpr char kHandoffMagic[8] = {'Q', 'O', 'B', 'S', 'C', 'R', '1', '\n'};
constexpr size_t kCellBytes = PLAT_ROWS * PLAT_COLS * 2;
// 8 + 4000 + 4 = 4012 bytes.
constexpr size_t kHandoffSize = sizeof kHandoffMagic + kCellBytes + 4;
}  // namespace

bool plat_handoff_write(const std::string& path) {
  uint8_t buf[kHandoffSize];
  std::memcpy(buf, kHandoffMagic, sizeof kHandoffMagic);
  std::memcpy(buf + sizeof kHandoffMagic, plat_cells(), kCellBytes);
  const PlatCursor& c = plat_cursor_state();
  uint8_t* t = buf + sizeof kHandoffMagic + kCellBytes;
  t[0] = static_cast<uint8_t>(c.row);
  t[1] = static_cast<uint8_t>(c.col);
  t[2] = static_cast<uint8_t>(c.start);
  t[3] = static_cast<uint8_t>(c.end);
  // No O_CREAT: the file must exist already, as mkstemp leaves it.
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, buf, sizeof buf) == static_cast<ssize_t>(sizeof buf);
  // close comes first in the condition, so the descriptor is released even after a failed or short
  // write.
  return close(fd) == 0 && ok;
}

bool plat_handoff_load(const std::string& path) {
  // The one extra byte exposes a file that is too long: read then returns 4013 and the size check
  // rejects it.
  uint8_t buf[kHandoffSize + 1];
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n != static_cast<ssize_t>(kHandoffSize) ||
      std::memcmp(buf, kHandoffMagic, sizeof kHandoffMagic) != 0)
    return false;
  // Reached only after size and magic have matched, so a rejected file leaves screen and cursor
  // untouched.
  std::memcpy(plat_cells(), buf + sizeof kHandoffMagic, kCellBytes);
  const uint8_t* t = buf + sizeof kHandoffMagic + kCellBytes;
  PlatCursor& c = plat_cursor_state();
  // Row and column are held in range: a row of 200 becomes 25, which hides the cursor, and a
  // column of 90 becomes 79.
  c.row = t[0] > PLAT_ROWS ? PLAT_ROWS : t[0];
  c.col = t[1] >= PLAT_COLS ? PLAT_COLS - 1 : t[1];
  c.start = t[2];
  c.end = t[3];
  return true;
}
