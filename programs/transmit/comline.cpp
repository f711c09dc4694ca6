// Serial line primitives and the fatal error windows of the modem program.
#include "programs/transmit/comline.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/files/fio.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "services/startup.h"

// Runs the dialogue with a modem over one serial port, which must be open and selected in
// com_port. Input passes through char_waiting and read_char, which look at the handed-back byte
// before the port; com_poll_char collects printable characters in com_reply, com_read_line ends a
// line, and the expect routines search it. The waits share com_deadline to turn seconds into
// ticks. Fatal errors and ESC hang up while the port is still open, close it, show a notice and
// leave through com_chain_back.
int16_t com_port = 0;
char com_reset_string[COM_TEXT_MAX] = "";
char com_reply[COM_REPLY_MAX + 1] = "";
int16_t com_reply_length = 0;
int com_quiet = 0;
char com_record[COM_TEXT_MAX] = "";
long (*com_tick_hook)() = nullptr;
int com_tick_scale = 1;
void (*com_chain_hook)(const char*) = nullptr;

namespace {

constexpr int KEY_ESC = 27;

// A received byte handed back by com_unread, read again before the port.
int g_pushed_back = -1;

}  // namespace

// Between two looks at the line: sleep a little instead of spinning (a
// test clock moves on its own, so it sleeps less).
void com_idle(bool wake_on_receive) {
  plat_com_idle(com_port, com_tick_hook == nullptr && com_tick_scale == 1 ? 10 : 1, wake_on_receive);
}

namespace {

void check_keyboard() {
  int key = kbd_poll();
  if (key == KEY_ESC) com_abort();
}

// 1 when a received character is waiting.
bool char_waiting() {
  if (g_pushed_back >= 0) return true;
  // Zero means a character is waiting and a positive status means none; a negative one is a
  // library error and ends the run.
  int st = plat_com_status(com_port, PLAT_COM_RX_EMPTY);
  if (st < 0) com_modem_error(st, "waiting for character");
  return st == 0;
}

int read_char() {
  if (g_pushed_back >= 0) {
    int b = g_pushed_back;
    g_pushed_back = -1;
    return b;
  }
  int c = plat_com_getc(com_port);
  if (c < 0 || c > 255) com_modem_error(c, "reading character");
  return c;
}

// Ignores write errors on purpose of order: com_modem_error hangs up through here, and reporting a
// failed write again would call it without end.
void put_quietly(const char* text) {
  for (const char* p = text; *p != 0; p++) plat_com_putc(com_port, static_cast<unsigned char>(*p));
}

void horizontal(int n) {
  for (int i = 0; i < n; i++) vid_printf("%c", 196);
}

}  // namespace

// The mask keeps the byte at 0 to 255, so it cannot look like the -1 of an empty slot. There is
// one slot; a second byte handed back replaces the first.
void com_unread(int ch) { g_pushed_back = ch & 0xFF; }

void com_forget_unread() { g_pushed_back = -1; }

int32_t com_ticks() {
  long t = com_tick_hook != nullptr ? com_tick_hook() : plat_ticks() * com_tick_scale;
  return static_cast<int32_t>(t);
}

namespace {

// The clock of the character waits: never scaled, so that the other end
// (with a clock of its own) always gets its real time to answer.
int32_t char_ticks() {
  long t = com_tick_hook != nullptr ? com_tick_hook() : plat_ticks();
  return static_cast<int32_t>(t);
}

}  // namespace

// Adding 0.999 before the cut rounds a part of a tick up: 1 second is 18.21 ticks and becomes 19,
// while 0 seconds ends at once.
void com_deadline(double seconds, int32_t now, int32_t* start, int32_t* end) {
  *start = now;
  *end = now + static_cast<int32_t>(seconds * 18.21 + 0.999);
}

void com_pause(double seconds) {
  int32_t start, end;
  com_deadline(seconds, com_ticks(), &start, &end);
  for (;;) {
    int32_t t = com_ticks();
    // The BIOS tick count returns to zero at midnight. The wait then starts over in full;
    // otherwise it would run until the old end value came round.
    if (t < start) com_deadline(seconds, t, &start, &end);
    else if (t >= end) return;
    com_idle(false);
  }
}

// Waits for silence, not just for time: each byte received is thrown away and starts the period
// again, so it returns only after the given seconds without input.
void com_wait(double seconds) {
  int32_t start, end;
  com_deadline(seconds, com_ticks(), &start, &end);
  for (;;) {
    check_keyboard();
    int32_t t = com_ticks();
    if (t < start) com_deadline(seconds, t, &start, &end);
    if (char_waiting()) {
      read_char();
      com_deadline(seconds, t, &start, &end);
      continue;
    }
    if (t >= end) return;
    com_idle(true);
  }
}

// Returns the byte, or -1 on time-out. Unlike com_wait it uses the unscaled clock and does not
// poll the keyboard.
int16_t com_get_char_timed(double seconds) {
  int32_t start, end;
  com_deadline(seconds, char_ticks(), &start, &end);
  for (;;) {
    if (char_waiting()) return static_cast<int16_t>(read_char());
    int32_t t = char_ticks();
    if (t < start) com_deadline(seconds, t, &start, &end);
    else if (t >= end) return -1;
    com_idle(true);
  }
}

int16_t com_poll_char() {
  check_keyboard();
  if (!char_waiting()) return -1;
  int c = read_char();
  // Control characters, bytes above 126 and anything past COM_REPLY_MAX are left out of com_reply
  // but still returned, so the caller sees the line ends.
  if (c >= 32 && c <= 126 && com_reply_length < COM_REPLY_MAX) {
    com_reply[com_reply_length++] = static_cast<char>(c);
    com_reply[com_reply_length] = 0;
  }
  return static_cast<int16_t>(c);
}

// Line ends before the first printable character are skipped: for CR LF OK CR LF it returns "OK"
// at the second CR, and the next call passes over the LF. With seconds at 0 or less there is no
// time limit.
void com_read_line(int seconds) {
  std::memset(com_reply, 0, sizeof com_reply);
  com_reply_length = 0;
  int empty_seconds = 0;
  for (;;) {
    int c = com_poll_char();
    if (c == -1) {
      com_pause(1);
      // Not reset when characters arrive, so the limit applies to all the empty polls of the line
      // together.
      empty_seconds++;
      if (seconds > 0 && empty_seconds >= seconds) return;
    } else if ((c == '\r' || c == '\n') && com_reply_length > 0) {
      return;
    }
  }
}

// The text may stand anywhere in the reply. A mismatch gives 0 only while com_quiet is set;
// otherwise the run ends here.
int16_t com_expect(const char* text, int seconds) {
  com_read_line(seconds);
  if (std::strstr(com_reply, text) != nullptr) return 1;
  if (com_quiet) return 0;
  // Only characters from 32 up are stored, so a lower first byte is the NUL of an empty reply.
  if (static_cast<unsigned char>(com_reply[0]) < 32)
    com_comm_error(" Waiting for:  %s\n\n No response received", text);
  com_comm_error(" Waiting for:  %s\n\n Received:  %s", text, com_reply);
}

int16_t com_expect_ok(int seconds) {
  com_read_line(seconds);
  if (std::strstr(com_reply, "OK") != nullptr) return 1;
  for (int i = 0; i < 3; i++) {
    // A modem set to numeric result codes answers 0 for OK. ATV1 switches it to words; its echo is
    // read first, then the reply line. A reply that does not begin with 0 is not retried.
    if (com_reply[0] != '0') continue;
    com_wait(1);
    com_send("ATV1\r");
    com_expect("ATV1", 5);
    com_read_line(seconds);
    if (std::strstr(com_reply, "OK") != nullptr) return 1;
  }
  if (com_quiet) return 0;
  if (static_cast<unsigned char>(com_reply[0]) < 32)
    com_comm_error(" Waiting for:  OK\n\n No response received");
  com_comm_error(" Waiting for:  OK\n\n Received:  %s", com_reply);
}

void com_put_char(int ch) {
  int rc = plat_com_putc(com_port, ch & 0xFF);
  if (rc == 0) return;
  // Bytes from 128 up turn negative here and are reported by number alone, as control characters
  // are: 200 shows as -56.
  int sc = static_cast<signed char>(ch & 0xFF);
  if (sc <= 32 || sc == 127) com_modem_error(rc, "writing character %i", sc);
  com_modem_error(rc, "writing character '%c' (%i)", sc, sc);
}

void com_send(const char* format, ...) {
  char buf[COM_TEXT_MAX];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  for (const char* p = buf; *p != 0; p++) com_put_char(static_cast<unsigned char>(*p));
}

// The silence before and after +++ is what makes a Hayes modem take it as an escape to command
// mode; only then do ATH0 and the reset string act as commands. com_pause is used because com_wait
// polls for ESC, which would call com_abort and so this routine again.
void com_hangup() {
  com_pause(2);
  put_quietly("+++");
  com_pause(2);
  put_quietly("ATH0\r");
  com_pause(2);
  put_quietly(com_reset_string);
  put_quietly("\r");
}

void com_status(const char* format, ...) {
  char text[COM_TEXT_MAX];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  int row = vid_cursor_row();
  // Rows up to 20 just move down one; at the bottom the rows 0 to 21 scroll and row 21 is used
  // again. An empty text only advances the line.
  if (row <= 20) {
    vid_locate(row + 1, 0);
  } else {
    vid_scroll_window(0, 21, 0, 77, 1);
    vid_locate(21, 0);
  }
  if (text[0] == 0) return;
  PlatDateTime now;
  plat_now(&now);
  vid_printf(" %02d/%02d/%02d %02d:%02d:%02d  %-.57s", now.month, now.day, now.year % 100,
             now.hour, now.minute, now.second, text);
}

// Fields count from 0. The destination gets exactly the width in bytes, blank padded and without a
// NUL; a negative width aligns right. From "AB~1234~C", index 1 gives "1234  " for width 6 and "
// 1234" for -6. A missing field gives blanks, and a long one keeps its first characters.
void com_get_field(int index, char* destination, int width) {
  const char* p = com_record;
  for (int i = 0; i < index && p != nullptr; i++) {
    p = std::strchr(p, '~');
    if (p != nullptr) p++;
  }
  size_t len = 0;
  if (p != nullptr) {
    const char* e = std::strchr(p, '~');
    len = e != nullptr ? static_cast<size_t>(e - p) : std::strlen(p);
  } else {
    p = "";
  }
  size_t w = static_cast<size_t>(width < 0 ? -width : width);
  if (len > w) len = w;
  std::memset(destination, ' ', w);
  if (width > 0) std::memcpy(destination, p, len);
  else std::memcpy(destination + (w - len), p, len);
}

const char* com_error_text(int code) {
  static const char* const texts[] = {
      " -- none",
      " -- general error",
      " -- invalid port COM%i",
      " -- COM%i already in use",
      " -- invalid buffer size",
      " -- out of memory",
      " -- COM%i not initialized",
      " -- invalid parameter(s)",
      " -- buffer is empty",
      " -- buffer is full",
      " -- time out",
      " -- no CTS",
      " -- no CD",
      " -- no DSR",
      " -- COM%i not found",
      " -- ASXMSTATUS",
      " -- ASUSERABORT",
      " -- ASFILERR",
      " -- ASXMERROR",
      " -- wide track",
      " -- hardware conflict",
      " -- ASCRCMODE",
      " -- no Hayes OK",
      " -- no Hayes response",
  };
  // Codes are zero or negative, so the negated code is the index: -10 gives " -- time out". The
  // lower limit must follow the length of the table.
  if (code > 0 || code < -23) return "";
  return texts[-code];
}

void com_modem_error(int code, const char* format, ...) {
  char op[COM_TEXT_MAX];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(op, sizeof op, format, ap);
  va_end(ap);
  com_hangup();
  int attr = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(8, 19, 19, 59, attr);
  vid_locate(1, 1);
  horizontal(13);
  vid_printf(" Modem error ");
  horizontal(13);
  vid_printf_at(3, 1, "Operation:  %s", op);
  char text[80];
  // The table text serves as the format. With com_port 0, code -3 becomes " -- COM1 already in
  // use"; texts without %i ignore the argument.
  std::snprintf(text, sizeof text, com_error_text(code), com_port + 1);
  vid_printf_at(5, 1, "Error:  %i%s", code, text);
  vid_printf_at(8, 1, "%c%cADVICE:%c%c  Return to DOS, then power down", 16, attr | 0x80, 16, attr);
  vid_printf_at(9, 10, "the modem and the computer for");
  vid_printf_at(10, 10, "at least 15 seconds.");
  plat_com_close(com_port);
  err_notice("terminating");
  com_chain_back();
}

void com_comm_error(const char* format, ...) {
  char msg[COM_TEXT_MAX];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(msg, sizeof msg, format, ap);
  va_end(ap);
  com_hangup();
  vid_open_window(13, 19, 19, 60, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_locate(1, 1);
  horizontal(9);
  vid_printf(" Communication error ");
  horizontal(9);
  vid_locate(3, 0);
  // The message may hold received characters, so it is written as plain text and not used as a
  // format again.
  vid_put_text(msg);
  plat_com_close(com_port);
  err_notice("terminating");
  com_chain_back();
}

void com_abort() {
  com_hangup();
  plat_com_close(com_port);
  err_notice("communication aborted");
  com_chain_back();
}

int com_item() { return cat_arg_int(1, 5); }

int com_sub_item() { return com_item() == 6 ? cat_arg_int(2, 3) : 3; }

void com_chain_back() {
  Close(-1);
  vid_drop_all_windows();
  char cmd[ERR_CHAIN_MAX];
  // With no values given the command reads QOBEDIT 5 AUTO 0 0 and then the chosen message. The
  // directory is put directly in front, so it must bring its own separator.
  std::snprintf(cmd, sizeof cmd, "%sQOBEDIT %i AUTO %i %li %s", cat_paths.program_dir,
                com_item(), cat_arg_int(3, 0),
                cat_argc >= 4 ? std::atol(cat_argv[3]) : 0L, cat_no_dne_msg[cat_dne_flag ? 1 : 0]);
  if (com_chain_hook != nullptr) {
    com_chain_hook(cmd);
    std::abort();  // the hook must not return
  }
  Chain("%s", cmd);
}

// The result points into the given path and lives as long as it does. A path ending in a separator
// gives an empty string.
const char* txt_file_name_part(const char* path) {
  const char* part = path;
  for (const char* p = path; *p != 0; p++)
    if (*p == '\\' || *p == ':' || *p == '*') part = p + 1;
  return part;
}
