// Serial line primitives of the modem program: time-outs in BIOS clock
// ticks, pauses, line silence, timed and polled input, the reply line,
// expected replies, output, hang-up, the status line, '~' fields, the two
// fatal error windows and the way back to the list manager. Everything
// works on the one open port of the run; ESC on the keyboard, wherever the
// line is polled or waited on, aborts the transmission.
#pragma once

#include <cstdint>

constexpr int COM_REPLY_MAX = 512;
constexpr int COM_TEXT_MAX = 513;  // formatted lines, NUL included

// Program state of the run.
extern int16_t com_port;                  // 0 = COM1
extern char com_reset_string[COM_TEXT_MAX];
extern char com_reply[COM_REPLY_MAX + 1];  // printable characters only
extern int16_t com_reply_length;
extern int com_quiet;                     // failed expected replies give 0
extern char com_record[COM_TEXT_MAX];     // fields for com_get_field

// Test hooks: com_tick_hook replaces the BIOS tick count; com_chain_hook,
// when set, gets the command line instead of Chain (it must not return).
// com_tick_scale n > 1 makes the dialogue's waits n times shorter (the
// character waits of com_get_char_timed keep real time).
extern long (*com_tick_hook)();
extern int com_tick_scale;
extern void (*com_chain_hook)(const char* command);

int32_t com_ticks();
// A short sleep between two looks at the line.
void com_idle(bool wake_on_receive);
void com_deadline(double seconds, int32_t now, int32_t* start, int32_t* end);
void com_pause(double seconds);
void com_wait(double seconds);
int16_t com_get_char_timed(double seconds);
int16_t com_poll_char();
// Hands one received byte back: the next read of the line gets it first.
void com_unread(int ch);
// Drops a byte handed back (the port was closed).
void com_forget_unread();
void com_read_line(int seconds);
int16_t com_expect(const char* text, int seconds);
int16_t com_expect_ok(int seconds);
void com_put_char(int ch);
void com_send(const char* format, ...) __attribute__((format(printf, 1, 2)));
void com_hangup();
void com_status(const char* format, ...) __attribute__((format(printf, 1, 2)));
void com_get_field(int index, char* destination, int width);
[[noreturn]] void com_modem_error(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void com_comm_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void com_chain_back();
// The main-menu item the run was started for (first value, default 5) and
// its sub-item (second value, read only for item 6, default 3).
int com_item();
int com_sub_item();
// The ESC abort: hang up, close the port, "communication aborted", back.
[[noreturn]] void com_abort();
// The error window's text for a library code ("" for an unknown one);
// "%i" in it stands for the port number (index + 1).
const char* com_error_text(int code);

// The part of a path after its last '\', ':' or '*'.
const char* txt_file_name_part(const char* path);
