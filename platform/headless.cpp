// Headless backend: keys from a key script, screens to a dump file.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/plat_internal.h"

namespace {

std::deque<PlatScriptItem> g_pending;  // read from the script, not yet used
bool g_read_stdin = false;
bool g_stdin_done = false;
int g_empty_polls = 0;  // polls seen by the {ESC-AFTER n} at the front
// Script text taken from standard input (or handed on by the previous
// program) that is not yet a whole token: a poll must not wait for the rest.
std::string g_raw;

// One byte at a time, so that exactly the tokens used are taken from the
// inherited descriptor and the next program reads on after them. Without
// block, only a byte that is already there is read: -2 when none is.
int stdin_byte(bool block) {
  for (;;) {
    if (!block) {
      struct pollfd p = {0, POLLIN, 0};
      int n = poll(&p, 1, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) return -2;
      // Readable, at its end or broken: read() does not block now.
    }
    unsigned char c;
    ssize_t r = read(0, &c, 1);
    if (r == 1) return c;
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Byte source of the token reader: the bytes in g_raw from pos, then what
// standard input has (appended to g_raw).
struct RawSource {
  size_t pos;
  bool block;
  bool starved;  // stopped because no byte was there yet
};

int raw_byte(void* ctx) {
  RawSource* s = static_cast<RawSource*>(ctx);
  if (s->pos < g_raw.size()) return static_cast<unsigned char>(g_raw[s->pos++]);
  if (s->starved || !g_read_stdin || g_stdin_done) return -1;
  int c = stdin_byte(s->block);
  if (c == -2) {
    s->starved = true;
    return -1;
  }
  if (c < 0) {
    g_stdin_done = true;
    return -1;
  }
  g_raw.push_back(static_cast<char>(c));
  s->pos++;
  return c;
}

struct TextSource {
  const char* p;
};

int text_byte(void* ctx) {
  TextSource* t = static_cast<TextSource*>(ctx);
  if (*t->p == 0) return -1;
  return static_cast<unsigned char>(*t->p++);
}

[[noreturn]] void script_error(const std::string& error) {
  std::fprintf(stderr, "%s: key script: %s\n", plat_program_name(), error.c_str());
  plat_exit_internal(98, false);
}

void queue_text(const char* script) {
  TextSource src{script};
  std::vector<PlatScriptItem> items;
  std::string error;
  int r;
  while ((r = plat_script_read_token(text_byte, &src, &items, &error)) > 0) {
  }
  if (r < 0) script_error(error);
  g_pending.insert(g_pending.end(), items.begin(), items.end());
}

// Makes sure the front of the queue holds the next script item if there is
// one. Without block it takes only bytes already there: a token that has not
// fully arrived stays in g_raw and is read on by the next call.
bool fill(bool block) {
  while (g_pending.empty() && (!g_raw.empty() || (g_read_stdin && !g_stdin_done))) {
    std::vector<PlatScriptItem> items;
    std::string error;
    RawSource src{0, block, false};
    int r = plat_script_read_token(raw_byte, &src, &items, &error);
    if (src.starved) return false;
    if (r < 0) script_error(error);
    g_raw.erase(0, src.pos);
    g_pending.insert(g_pending.end(), items.begin(), items.end());
  }
  return !g_pending.empty();
}

void append_row_text(std::string* out, const uint8_t* cells, int row) {
  for (int col = 0; col < PLAT_COLS; col++) *out += plat_cp437_utf8(cells[(row * PLAT_COLS + col) * 2]);
  *out += '\n';
}

}  // namespace

void plat_headless_start(bool read_stdin) {
  g_read_stdin = read_stdin;
  g_stdin_done = false;
  // Keys the previous program had read ahead but not used come first.
  if (const char* rest = std::getenv("QOB_KEYS_PENDING")) {
    // It goes before what standard input still holds, which may be the
    // rest of a token begun in it.
    g_raw = rest;
    unsetenv("QOB_KEYS_PENDING");
  }
}

void plat_headless_reset() {
  g_pending.clear();
  g_read_stdin = false;
  g_stdin_done = false;
  g_empty_polls = 0;
  g_raw.clear();
}

std::string plat_headless_pending_text() {
  std::vector<PlatScriptItem> items(g_pending.begin(), g_pending.end());
  return plat_script_text(items) + g_raw;
}

// A poll sees only an {ESC-AFTER n} at the front of the script; keys and
// {DUMP} wait for the next key wait (and hide an {ESC-AFTER} behind them).
int plat_headless_poll() {
  if (!fill(false)) return 0;
  const PlatScriptItem& it = g_pending.front();
  if (it.kind != PLAT_SCRIPT_ESC_AFTER) return 0;
  if (g_empty_polls >= it.value) {
    g_pending.pop_front();
    g_empty_polls = 0;
    return 27;
  }
  g_empty_polls++;
  return 0;
}

int plat_headless_wait() {
  while (fill(true)) {
    PlatScriptItem it = g_pending.front();
    g_pending.pop_front();
    if (it.kind == PLAT_SCRIPT_DUMP) {
      plat_dump_screen("dump");
      continue;
    }
    g_empty_polls = 0;
    return it.kind == PLAT_SCRIPT_ESC_AFTER ? 27 : it.value;
  }
  // An exit handler that waits for a key ends the program at once.
  if (!plat_exiting()) plat_dump_screen("script end");
  plat_exit_internal(99, false);
}

void plat_test_queue_key(int key) {
  plat_ensure_init();
  if (key > 0) g_pending.push_back({PLAT_SCRIPT_KEY, key});
}

void plat_test_queue_script(const char* script) {
  plat_ensure_init();
  queue_text(script ? script : "");
}

void plat_dump_screen(const char* event) {
  plat_ensure_init();
  if (!plat_headless()) return;
  const char* path = std::getenv("QOB_SCREEN");
  if (!path || !*path) return;
  const uint8_t* cells = plat_cells();
  const PlatCursor& cur = plat_cursor_state();
  std::string out;
  char head[64];
  if (cur.row < PLAT_ROWS)
    std::snprintf(head, sizeof head, "cursor=%d,%d", cur.row, cur.col);
  else
    std::snprintf(head, sizeof head, "cursor=off");
  out += "=== ";
  out += plat_program_name();
  out += ' ';
  out += head;
  out += ' ';
  out += event ? event : "";
  out += '\n';
  for (int row = 0; row < PLAT_ROWS; row++) append_row_text(&out, cells, row);
  const char* attrs = std::getenv("QOB_SCREEN_ATTRS");
  if (attrs && std::strcmp(attrs, "1") == 0) {
    out += "--- attributes\n";
    static const char hex[] = "0123456789ABCDEF";
    for (int row = 0; row < PLAT_ROWS; row++) {
      for (int col = 0; col < PLAT_COLS; col++) {
        uint8_t a = cells[(row * PLAT_COLS + col) * 2 + 1];
        out += hex[a >> 4];
        out += hex[a & 15];
      }
      out += '\n';
    }
  }
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t off = 0;
  while (off < out.size()) {
    ssize_t w = write(fd, out.data() + off, out.size() - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  close(fd);
}
