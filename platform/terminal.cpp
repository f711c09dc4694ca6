// Terminal backend: draws video memory on the controlling terminal and reads
// keys from it in raw mode.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

// ncurses is used only for the terminal's capabilities (colours, key strings).
#include <curses.h>
#include <term.h>

#include "platform/plat_internal.h"

namespace {

constexpr int kCells = PLAT_ROWS * PLAT_COLS;
constexpr long kThrottleMs = 30;
constexpr long kEscMs = 50;
// A poll looks at the terminal at most this often: long operations poll once
// per record, and a system call each time would cost more than the record.
constexpr long kPollMs = 3;

bool g_active = false;
bool g_raw = false;
struct termios g_saved;
int g_colours = 8;
bool g_shapes = false;       // the terminal sets cursor shapes (DECSCUSR)
std::string g_shape_reset;  // and this puts its own shape back

uint8_t g_shown[kCells * 2];  // what the terminal shows
bool g_shown_valid = false;   // false: repaint everything
bool g_need_clear = true;
bool g_too_small = false;
int g_at_row = -1, g_at_col = -1;  // terminal cursor, -1 unknown
int g_attr = -1;                   // current SGR attribute, -1 unknown
int g_cursor_shown = -1;           // 1 shown, 0 hidden, -1 unknown
int g_block = -1;                  // cursor drawn as a block, -1 unknown
long g_last_paint = -1000;

std::string g_in;          // bytes read, not yet decoded
long g_last_byte = 0;      // time of the last byte read
long g_last_look = -1000;  // time a poll last read the terminal
bool g_eof = false;

const char kRestore[] = "\033[0m\033[?25h";
const char kExitRow[] = "\033[24;1H";  // row 23 counted from 0

long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// The clock of the throttles, read once per record of a scan: the coarse
// monotonic clock costs a quarter of the fine one, and its resolution (a
// few milliseconds) is all the throttles need.
long coarse_ms() {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return now_ms();
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void write_all(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(1, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // the terminal is gone
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void write_all(const std::string& s) { write_all(s.data(), s.size()); }

bool set_raw() {
  struct termios t = g_saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // TCSANOW keeps keys typed ahead while the previous program handed over.
  if (tcsetattr(0, TCSANOW, &t) != 0) return false;
  g_raw = true;
  return true;
}

void add_key_string(const char* cap, int key) {
  char* s = tigetstr(const_cast<char*>(cap));
  if (s && s != reinterpret_cast<char*>(-1)) plat_key_add_terminal_string(s, key);
}

void load_terminfo() {
  int err = 0;
  if (setupterm(nullptr, 1, &err) != OK) return;
  int n = tigetnum(const_cast<char*>("colors"));
  g_colours = n > 0 ? n : 0;  // no colours: a monochrome terminal
  char* ss = tigetstr(const_cast<char*>("Ss"));
  g_shapes = ss && ss != reinterpret_cast<char*>(-1);
  char* se = tigetstr(const_cast<char*>("Se"));
  g_shape_reset = se && se != reinterpret_cast<char*>(-1) ? se : "\033[0 q";
  static const char* const kF[] = {"kf1", "kf2", "kf3", "kf4", "kf5",  "kf6",
                                   "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
  for (int i = 0; i < 10; i++) add_key_string(kF[i], 256 + 59 + i);
  add_key_string(kF[10], 256 + 152);
  add_key_string(kF[11], 256 + 153);
  add_key_string("kcuu1", 256 + 72);
  add_key_string("kcud1", 256 + 80);
  add_key_string("kcub1", 256 + 75);
  add_key_string("kcuf1", 256 + 77);
  add_key_string("khome", 256 + 71);
  add_key_string("kend", 256 + 79);
  add_key_string("kpp", 256 + 73);
  add_key_string("knp", 256 + 81);
  add_key_string("kich1", 256 + 82);
  add_key_string("kdch1", 256 + 83);
  add_key_string("kcbt", 256 + 15);
}

// PC colour number -> ANSI colour number.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool mono() { return plat_video_mode() == 7; }

// Monochrome display: only black-on-black shows nothing.
bool invisible(uint8_t a) { return mono() && (a & 0x77) == 0; }

void append_sgr(std::string* out, uint8_t a) {
  char buf[40];
  const int fg = a & 7, bg = (a >> 4) & 7;
  const bool bright = a & 8, blink = a & 0x80;
  if (mono()) {
    // The monochrome adapter: reverse, underline (foreground 1), intensity, blink.
    std::snprintf(buf, sizeof buf, "\033[0%s%s%s%sm", bg == 7 && fg == 0 ? ";7" : "",
                  bg != 7 && fg == 1 ? ";4" : "", bright ? ";1" : "", blink ? ";5" : "");
  } else if (bright && g_colours >= 16) {
    std::snprintf(buf, sizeof buf, "\033[0;%d;%d%sm", 90 + kAnsi[fg], 40 + kAnsi[bg],
                  blink ? ";5" : "");
  } else {
    std::snprintf(buf, sizeof buf, "\033[0;%s%d;%d%sm", bright ? "1;" : "", 30 + kAnsi[fg],
                  40 + kAnsi[bg], blink ? ";5" : "");
  }
  *out += buf;
}

void move_to(std::string* out, int row, int col) {
  if (g_at_row == row && g_at_col == col) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, col + 1);
  *out += buf;
  g_at_row = row;
  g_at_col = col;
}

bool size_ok(int* rows, int* cols) {
  struct winsize ws;
  if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    *rows = PLAT_ROWS;
    *cols = PLAT_COLS;
    return true;  // size unknown: assume it fits
  }
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return ws.ws_row >= PLAT_ROWS && ws.ws_col >= PLAT_COLS;
}

void paint() {
  std::string out;
  int rows, cols;
  if (!size_ok(&rows, &cols)) {
    if (!g_too_small) {
      char msg[256];
      std::snprintf(msg, sizeof msg,
                    "\033[0m\033[?25l\033[H\033[2JThis program needs a terminal of at least "
                    "80 columns and 25 lines;\r\nthis one has %d columns and %d lines. "
                    "Please make it larger.\r\nKeys pressed before it is large enough "
                    "are ignored.",
                    cols, rows);
      write_all(msg);
      g_too_small = true;
      g_shown_valid = false;
      g_at_row = g_at_col = g_attr = g_cursor_shown = -1;
    }
    return;
  }
  if (g_too_small || g_need_clear) {
    out += "\033[0m\033[H\033[2J";
    g_too_small = false;
    g_need_clear = false;
    g_shown_valid = false;
    g_attr = -1;
    g_at_row = g_at_col = -1;
  }
  const uint8_t* v = plat_cells();
  bool hid = false;
  for (int i = 0; i < kCells; i++) {
    const uint8_t ch = v[2 * i], a = v[2 * i + 1];
    if (g_shown_valid && g_shown[2 * i] == ch && g_shown[2 * i + 1] == a) continue;
    if (!hid && g_cursor_shown != 0) {
      out += "\033[?25l";  // no cursor flicker across the screen while drawing
      g_cursor_shown = 0;
    }
    hid = true;
    move_to(&out, i / PLAT_COLS, i % PLAT_COLS);
    if (g_attr != a) {
      append_sgr(&out, a);
      g_attr = a;
    }
    out += invisible(a) ? " " : plat_cp437_utf8(ch);
    g_shown[2 * i] = ch;
    g_shown[2 * i + 1] = a;
    if (++g_at_col >= PLAT_COLS) g_at_row = g_at_col = -1;  // pending wrap
  }
  g_shown_valid = true;

  const PlatCursor& c = plat_cursor_state();
  if (c.row < PLAT_ROWS) {
    const int block = c.end >= c.start && c.end - c.start >= 3;
    if (g_shapes && block != g_block) {
      out += block ? "\033[1 q" : "\033[3 q";
      g_block = block;
    }
    move_to(&out, c.row, c.col);
    if (g_cursor_shown != 1) out += "\033[?25h";
    g_cursor_shown = 1;
  } else if (g_cursor_shown != 0) {
    out += "\033[?25l";
    g_cursor_shown = 0;
  }
  write_all(out);
}

void read_available() {
  struct pollfd p = {0, POLLIN, 0};
  while (poll(&p, 1, 0) > 0) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (!(p.revents & POLLIN)) {
        g_eof = true;
        return;
      }
    }
    char buf[256];
    ssize_t n = read(0, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      g_eof = true;
      return;
    }
    g_in.append(buf, static_cast<size_t>(n));
    g_last_byte = now_ms();
  }
}

// The next complete key of the input bytes, or 0. While the terminal is too
// small to show the screen, keys are dropped: acting on them unseen would
// move bars and start programs behind the message.
int next_key() {
  while (!g_in.empty()) {
    const bool final = now_ms() - g_last_byte >= kEscMs;
    size_t used = 0;
    int k = plat_key_decode(reinterpret_cast<const unsigned char*>(g_in.data()), g_in.size(),
                            final, &used);
    if (k < 0) return 0;
    g_in.erase(0, used);
    if (k > 0 && !g_too_small) return k;
  }
  return 0;
}

// Key bytes read but not used travel to the next program in the
// environment, as the PC's type-ahead buffer survives a program change.
constexpr const char* kPendingVar = "QOB_TERM_INPUT";

void save_pending_input() {
  if (g_in.empty()) {
    unsetenv(kPendingVar);
    return;
  }
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : g_in) {
    text += hex[c >> 4];
    text += hex[c & 15];
  }
  setenv(kPendingVar, text.c_str(), 1);
}

void load_pending_input() {
  const char* text = std::getenv(kPendingVar);
  if (!text) return;
  auto nibble = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    g_in.push_back(static_cast<char>(hi * 16 + lo));
  }
  unsetenv(kPendingVar);
  g_last_byte = now_ms();
}

void handle_winch() {
  if (plat_winch_flag) {
    plat_winch_flag = 0;
    g_need_clear = true;
    g_too_small = false;
    paint();
    g_last_paint = coarse_ms();
  }
}

}  // namespace

bool plat_term_start() {
  if (!isatty(0) || !isatty(1)) return false;
  if (tcgetattr(0, &g_saved) != 0) return false;
  load_terminfo();
  if (!set_raw()) return false;
  g_active = true;
  load_pending_input();
  return true;
}

bool plat_term_active() { return g_active; }
int plat_term_colours() { return g_colours; }

void plat_term_assume_shown() {
  std::memcpy(g_shown, plat_cells(), sizeof g_shown);
  g_shown_valid = true;
  g_need_clear = false;
}

void plat_term_stop() {
  if (!g_active || !g_raw) return;
  save_pending_input();
  std::string out;
  // A hidden cursor comes back at the start of row 23, so that what follows
  // (the shell's prompt) comes up near the bottom, not amid the screen.
  if (plat_cursor_state().row >= PLAT_ROWS && !g_too_small) out += kExitRow;
  g_at_row = g_at_col = -1;
  out += kRestore;
  if (g_block >= 0) out += g_shape_reset;  // the terminal's own cursor again
  g_block = -1;
  write_all(out);
  g_attr = -1;
  g_cursor_shown = -1;
  tcsetattr(0, TCSADRAIN, &g_saved);
  g_raw = false;
}

void plat_term_resume() {
  unsetenv(kPendingVar);
  if (g_active && !g_raw) set_raw();
}

void plat_term_emergency_restore() {
  if (!g_active || !g_raw) return;
  if (plat_cursor_state().row >= PLAT_ROWS && !g_too_small) write_all(kExitRow, sizeof kExitRow - 1);
  write_all(kRestore, sizeof kRestore - 1);
  tcsetattr(0, TCSANOW, &g_saved);
}

void plat_term_refresh(bool force) {
  if (!g_active || !g_raw) return;
  if (plat_winch_flag) {
    handle_winch();
    return;
  }
  const long now = coarse_ms();
  if (!force && now - g_last_paint < kThrottleMs && now >= g_last_paint) return;
  paint();
  g_last_paint = now;
}

void plat_term_beep() {
  plat_term_refresh(true);
  write_all("\a", 1);
}

int plat_term_poll() {
  // The terminal is read (and the screen brought up to date) a few
  // milliseconds apart, not once per record, so ESC still stops a scan at
  // once.
  const long now = coarse_ms();
  if (now - g_last_look >= kPollMs || now < g_last_look) {
    g_last_look = now;
    plat_term_refresh(false);
    read_available();
  }
  return g_in.empty() ? 0 : next_key();
}

int plat_term_wait() {
  plat_term_refresh(true);
  for (;;) {
    read_available();
    int k = next_key();
    if (k > 0) return k;
    if (g_eof) plat_exit(128 + 1);  // the terminal hung up
    int timeout = -1;
    if (!g_in.empty()) {
      long left = kEscMs - (now_ms() - g_last_byte);
      timeout = left < 1 ? 1 : static_cast<int>(left);
    }
    struct pollfd p = {0, POLLIN, 0};
    if (poll(&p, 1, timeout) < 0 && errno == EINTR) {
      plat_check_signals();
      handle_winch();
    }
  }
}
