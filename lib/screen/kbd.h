// Keyboard: one non-blocking poll per key, key values and exit key codes.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Key values of kbd_poll / kbd_wait: 1..255 a code page 437 character,
// 256 + scan code an extended key.
// ---------------------------------------------------------------------------

constexpr int KBD_EXTENDED = 256;
constexpr int KBD_BACKSPACE = 8;
constexpr int KBD_TAB = 9;
constexpr int KBD_ENTER = 13;
constexpr int KBD_CTRL_U = 21;
constexpr int KBD_CTRL_W = 23;
constexpr int KBD_ESC = 27;
constexpr int KBD_SHIFT_TAB = 256 + 15;
constexpr int KBD_F1 = 256 + 59;   // F1..F10 are KBD_F1 + 0..9
constexpr int KBD_F11 = 256 + 152;
constexpr int KBD_F12 = 256 + 153;
constexpr int KBD_HOME = 256 + 71;
constexpr int KBD_UP = 256 + 72;
constexpr int KBD_PGUP = 256 + 73;
constexpr int KBD_LEFT = 256 + 75;
constexpr int KBD_RIGHT = 256 + 77;
constexpr int KBD_END = 256 + 79;
constexpr int KBD_DOWN = 256 + 80;
constexpr int KBD_PGDN = 256 + 81;
constexpr int KBD_INS = 256 + 82;
constexpr int KBD_DEL = 256 + 83;
constexpr int KBD_SHIFT_F1 = 256 + 84;  // ..shift-F10 + 9
constexpr int KBD_CTRL_F1 = 256 + 94;
constexpr int KBD_ALT_F1 = 256 + 104;
constexpr int KBD_CTRL_PRTSC = 256 + 114;
constexpr int KBD_CTRL_LEFT = 256 + 115;
constexpr int KBD_CTRL_RIGHT = 256 + 116;
constexpr int KBD_CTRL_END = 256 + 117;
constexpr int KBD_CTRL_PGDN = 256 + 118;
constexpr int KBD_CTRL_HOME = 256 + 119;
constexpr int KBD_CTRL_PGUP = 256 + 132;

// ---------------------------------------------------------------------------
// Exit key codes, left by ent_field in ent_exit_code for the key that ended
// an entry: letters of the plain table, +100 shift, +200 ctrl, +300 alt.
// ---------------------------------------------------------------------------

constexpr int EK_ENTER = 0;        // ENTER on a filled field, or filled up under 'I'
constexpr int EK_BACKSPACE = 'B';  // BACKSPACE at the first position
constexpr int EK_EMPTY = 'C';      // ENTER on an empty field
constexpr int EK_TAB = 'T';
constexpr int EK_ESC = 'E';
constexpr int EK_CTRL_W = 'W';
constexpr int EK_F1 = '1';  // F1..F9 are '1'..'9'
constexpr int EK_F2 = '2';
constexpr int EK_F3 = '3';
constexpr int EK_F4 = '4';
constexpr int EK_F5 = '5';
constexpr int EK_F6 = '6';
constexpr int EK_F7 = '7';
constexpr int EK_F8 = '8';
constexpr int EK_F9 = '9';
constexpr int EK_F10 = '0';
constexpr int EK_F11 = '!';
constexpr int EK_F12 = '@';
constexpr int EK_UP = 'U';
constexpr int EK_DOWN = 'D';
constexpr int EK_LEFT = 'L';
constexpr int EK_RIGHT = 'R';
constexpr int EK_HOME = 'H';
constexpr int EK_END = 'N';
constexpr int EK_PGUP = 'P';
constexpr int EK_PGDN = 'Q';
constexpr int EK_INS = 'I';
constexpr int EK_DEL = '~';
constexpr int EK_SHIFT = 100;  // add to an F-key letter; EK_SHIFT + 'T' is shift-Tab
constexpr int EK_CTRL = 200;   // add to a letter of the ctrl table; 'S' is ctrl-PrtSc
constexpr int EK_ALT = 300;
constexpr int EK_SHIFT_TAB = EK_SHIFT + 'T';

// ---------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------

// Key value, or 0 when no key is waiting. Never blocks.
int kbd_poll();

// Waits for a key (without spinning) and returns its value (>= 1).
int kbd_wait();

// Discards type-ahead: polls until the poll gives 0 or less.
void kbd_discard();

// Hands one key back, so that the next kbd_poll or kbd_wait returns it first.
// A loop that polls only to see whether ESC or TAB stops it uses this for any
// other key, so keys typed ahead (a held F5 marking titles) are not lost.
void kbd_unget(int key);

// Plain F11, F12, shift F11, F12, ctrl F11, F12, alt F11, F12 scan codes.
const uint8_t* kbd_f11_f12_codes();

// The exit key code of an extended key value from the plain, shift, ctrl
// and alt tables, or -1 when the key is in none of them.
int kbd_exit_code(int key);

// Program-wide insert mode: 'I'/'i' insert, 'O'/'o' overwrite, 'T'/'t'
// toggles, anything else queries. Returns the mode ('I' or 'O').
int ent_insert_mode(int mode);
