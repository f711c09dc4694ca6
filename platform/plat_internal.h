// Internals shared by the files of the host layer. Not for the layers above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Starts the layer on first use: program name, backend choice, hand-off
// screen, signal handlers, exit hook. Every public entry point calls it.
void plat_ensure_init();

// --- video state -----------------------------------------------------------
struct PlatCursor {
  int row, col;          // row >= PLAT_ROWS: hidden
  int start, end;        // scan lines
};
PlatCursor& plat_cursor_state();
uint8_t* plat_cells();   // video memory without triggering start-up
void plat_video_blank();
void plat_set_video_mode(int mode);

// --- key decoder (terminal byte sequences -> key values) --------------------
// Decodes the first key of buf. Returns the key value (> 0) and sets *used;
// 0 when *used bytes were swallowed without a key (unknown sequence);
// -1 when the bytes may be the start of a longer sequence and more are
// needed. final = true means no more bytes are coming soon (the ESC time-out
// has passed): then -1 is never returned.
int plat_key_decode(const unsigned char* buf, size_t len, bool final, size_t* used);
// Byte strings the current terminal sends for keys (from terminfo), checked
// before the built-in table.
void plat_key_add_terminal_string(const std::string& bytes, int key);
void plat_key_clear_terminal_strings();

// --- key script -------------------------------------------------------------
enum PlatScriptKind { PLAT_SCRIPT_KEY, PLAT_SCRIPT_DUMP, PLAT_SCRIPT_ESC_AFTER };
struct PlatScriptItem {
  PlatScriptKind kind;
  int value;  // key value, or the poll count of {ESC-AFTER n}
};
// Reads the next token of a key script through getbyte (returns -1 at end)
// and appends its items. Returns 1 when a token was read, 0 at the end of
// the script, -1 on a syntax error (message in *error).
int plat_script_read_token(int (*getbyte)(void* ctx), void* ctx,
                           std::vector<PlatScriptItem>* items, std::string* error);
// Key value of a key name as written between braces, or 0.
int plat_script_key_by_name(const std::string& name);
// Script text that stands for the given items ({KEY n} {DUMP} ...).
std::string plat_script_text(const std::vector<PlatScriptItem>& items);

// --- headless backend -------------------------------------------------------
void plat_headless_start(bool read_stdin);
int plat_headless_poll();
int plat_headless_wait();
// Script text of what this program read but did not use, for the next one.
std::string plat_headless_pending_text();
void plat_headless_reset();

// --- terminal backend -------------------------------------------------------
bool plat_term_start();          // false: no usable terminal
void plat_term_stop();           // restore the terminal (idempotent)
void plat_term_resume();         // raw mode again after a failed exec
void plat_term_refresh(bool force);
void plat_term_beep();
int plat_term_poll();
int plat_term_wait();
bool plat_term_active();
int plat_term_colours();
// Screen contents the terminal is known to show (after a hand-off).
void plat_term_assume_shown();

// --- process ----------------------------------------------------------------
// Deferred signals (SIGTERM/SIGHUP end the program at the next safe point).
void plat_check_signals();
extern volatile int plat_winch_flag;

// Hand-off of the screen across exec.
bool plat_handoff_write(const std::string& path);
bool plat_handoff_load(const std::string& path);

// CP437 <-> Unicode.
uint32_t plat_cp437_codepoint(uint8_t c);
int plat_cp437_from_codepoint(uint32_t cp);  // -1 when not in the code page

// Ends the process as plat_exit does; dump_event = false writes no
// "exit CODE" dump (the script-end dump has been written already).
[[noreturn]] void plat_exit_internal(int code, bool dump_event);
// True once the program has begun to end (exit handlers running).
bool plat_exiting();

// Async-signal-safe terminal restore for a second fatal signal.
void plat_term_emergency_restore();

// Splits a command tail into words at blanks and tabs (no quoting, no shell).
std::vector<std::string> plat_split_args(const char* args);
