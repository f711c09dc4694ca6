// Host layer: what stands in for DOS, the BIOS and the PC hardware.
//
// Everything above platform/ talks to the machine only through this header
// (and the other platform/ headers); no POSIX, termios or ncurses above it.
//
// Start-up: there is no init call. The first call of any function here
// starts the layer: it takes the program name from argv[0], chooses the
// backend (headless when QOB_CONSOLE=headless or when standard input or
// output is not a terminal), loads and deletes the hand-off screen named by
// QOB_HANDOFF, puts the terminal in raw mode and installs the handlers of
// SIGTERM, SIGHUP and SIGWINCH.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Video memory and cursor (the PC text screen)
// ---------------------------------------------------------------------------

constexpr int PLAT_ROWS = 25;
constexpr int PLAT_COLS = 80;

// The 80x25 text video memory: row-major cells of two bytes (CP437 character,
// attribute), exactly as at B800:0000. Callers write into it directly; the
// terminal backend repaints what changed.
uint8_t* plat_video();

// BIOS data area bytes the screen layer reads for adapter detection:
// 0x87 (EGA information, nonzero on a colour terminal) and 0x10 (equipment
// low byte, bits 4-5 = 0x30 on monochrome). Word 0x60 is the cursor shape
// (start line in the high byte, end line in the low byte).
uint8_t plat_bios_byte(unsigned offset);
uint16_t plat_bios_word(unsigned offset);

// Video mode: 3 (colour) or 7 (monochrome), decided once per process from the
// terminal's colour count or QOB_MONO=1.
int plat_video_mode();

// Hardware cursor. A row of 25 (PLAT_ROWS) or more hides the cursor.
void plat_cursor_set(int row, int col);
void plat_cursor_get(int* row, int* col);
void plat_cursor_shape_set(int start_line, int end_line);
void plat_cursor_shape_get(int* start_line, int* end_line);

// BEL through the console.
void plat_beep();

// Bring the real terminal up to date with video memory and the cursor.
// force = false is throttled (about 30 ms) so that progress counters can call
// it per record; key waits, beeps, exec and exit repaint unthrottled.
void plat_refresh(bool force);

// ---------------------------------------------------------------------------
// Keyboard (DOS function 06h)
// ---------------------------------------------------------------------------

// 0 when no key is waiting, 1..255 a CP437 character, 256 + scan code for an
// extended key. Never blocks. Headless: a poll sees only an {ESC-AFTER n}
// at the front of the script (a key or {DUMP} before it hides it) and takes
// only script bytes already there, so a script fed through a pipe step by
// step never stalls it.
int plat_kbd_poll();

// Blocks until a key is there and returns it as plat_kbd_poll would.
// Headless: the next key of the script; when the script is exhausted the
// screen is dumped ("script end") and the process exits with code 99.
int plat_kbd_wait();

// ---------------------------------------------------------------------------
// Headless backend (QOB_CONSOLE=headless)
// ---------------------------------------------------------------------------

bool plat_headless();

// Appends the screen to the QOB_SCREEN file under the given event text
// ("dump", "exec PATH ARGS", "exit CODE", "script end"). No-op when not
// headless or when QOB_SCREEN is unset.
//
// Dump format (UTF-8 text, one dump after the other):
//   === PROGRAM cursor=ROW,COL EVENT      header; "cursor=off" when hidden
//   25 lines, the screen rows, each exactly 80 characters (CP437 shown as
//   Unicode, character 0 as a blank, trailing blanks kept)
// and, only when QOB_SCREEN_ATTRS=1:
//   --- attributes
//   25 lines of 160 upper-case hex digits, two per cell
// PROGRAM is plat_program_name(); ROW and COL are 0-based. EVENT is one of
//   dump                  a {DUMP} of the script
//   exec PATH ARGS        before plat_exec (PATH as given, ARGS if any)
//   exit CODE             at plat_exit
//   exit                  at a return from main (the code is not known)
//   script end            a key wait found the script exhausted (exit 99)
// or the text given by a direct call.
void plat_dump_screen(const char* event);

// In-process use by unit tests: reset video memory and cursor, select the
// headless backend without a script, and queue keys for plat_kbd_wait.
// plat_test_queue_script takes the script syntax of key files.
// plat_test_reset also re-reads QOB_MONO (video mode 7 when it is 1) and
// leaves video memory blank (blanks, attribute 07h), cursor at 0,0.
void plat_test_reset();
void plat_test_queue_key(int key);
void plat_test_queue_script(const char* script);

// Key script syntax (stdin of a headless run, or plat_test_queue_script):
//   "text"            each byte one key; no escapes ({QUOTE} is a '"')
//   {ENTER} {ESC} {TAB} {S-TAB} {BS} {SPACE} {UP} {DOWN} {LEFT} {RIGHT}
//   {HOME} {END} {PGUP} {PGDN} {INS} {DEL} {F1}..{F12} {S-F1}.. {C-F1}..
//   {A-F1}.. {C-LEFT} {C-RIGHT} {C-HOME} {C-END} {C-PGUP} {C-PGDN}
//   {C-PRTSC} {C-A}..{C-Z} (so {C-W} is 23)   one key each
//   {KEY n}           the key value n (1..511)
//   {DUMP}            dump the screen at the program's next key wait
//   {ESC-AFTER n}     an ESC that a poll sees after n empty polls (a wait
//                     that meets it gets the ESC at once)
//   # ...             comment to the end of the line
// Names are case-insensitive. A syntax error ends the program with code 98.
// Keys read from standard input but not used before plat_exec are passed
// on to the next program, which reads on from the same standard input.

// The UTF-8 text of a CP437 character as the screen shows it.
const char* plat_cp437_utf8(uint8_t c);

// ---------------------------------------------------------------------------
// Process: exit handlers, exit, exec
// ---------------------------------------------------------------------------

// Exit handlers run once each, last registered first, at plat_exit, at a
// normal return from main and on SIGTERM/SIGHUP. A handler that exits again
// (the fatal dialog) does not run the remaining handlers twice.
void plat_atexit(void (*fn)());

// Runs the exit handlers, restores the terminal and ends the process.
[[noreturn]] void plat_exit(int code);

// Replaces the running program (DOS EXEC without return). program is a DOS
// path (drive map applies, ".EXE" optional); args is the command tail, split
// into words at blanks and tabs; never a shell. The screen is handed to the
// next program through QOB_HANDOFF. Returns only on failure, with the DOS
// error number (2 not found, 7 too long, 8 not executable, 12 memory,
// 13 access denied, 24 too many files).
int plat_exec(const char* program, const char* args);

// The program's own name as the system names it ("QOBMENU"), for dumps.
const char* plat_program_name();

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

struct PlatDateTime {
  int year;       // 1980..2107
  int month;      // 1..12
  int day;        // 1..31
  int weekday;    // 0 = Sunday
  int hour, minute, second, hundredths;
};

// The session's date and time: host clock, or QOB_NOW=YYYY-MM-DDTHH:MM:SS,
// plus the day offset kept in QOB_DATE_OFFSET.
void plat_now(PlatDateTime* out);

// Makes the given date the session's date (DOS set date): stores the offset
// in days from the host date in QOB_DATE_OFFSET, which chained programs
// inherit. Returns 0, or -1 for an impossible date.
int plat_set_date(int year, int month, int day);

// BIOS tick count (about 18.2 per second) from the monotonic clock.
long plat_ticks();

// Waits about ms milliseconds without using the processor (a wait for a
// device that is not ready). A SIGTERM or SIGHUP that came meanwhile ends
// the program as at a key poll.
void plat_sleep_ms(int ms);

// ---------------------------------------------------------------------------
// Far memory
// ---------------------------------------------------------------------------

// Heap blocks; nullptr when the total would pass QOB_FAR_LIMIT bytes.
void* plat_far_alloc(size_t bytes);
void plat_far_free(void* block);
