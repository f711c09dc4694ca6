// The field-entry editor: one field on one row of the current window,
// driven by an options string (flag letters, then optional 'F' keys that end
// the entry, 'X' keys that end it only while empty, '/' extra characters).
#pragma once

#include <cstdint>

constexpr int ENT_TEXT_MAX = 133;  // entered and preset text, without the NUL

// Results of the last ent_field call (cleared at the end of every call).
extern char ent_text[ENT_TEXT_MAX + 1];  // entered text; "" after an empty exit
extern int ent_numeric;         // 1 when ent_text is a number
extern uint8_t ent_value8;      // low byte of ent_value16
extern int16_t ent_value16;     // value, saturated at the type's limits; 0 if not a number
extern int32_t ent_value32;     // value, saturated at the type's limits; 0 if not a number
extern double ent_value_double; // value; 0 if not a number
extern int ent_exit_code;       // exit key code of the ending key (kbd.h EK_...)
extern int ent_empty_exit;      // 1 when the entry ended through an X-section key,
                                // ctrl-W or BACKSPACE under 'B' in the X section

// Formats the initial text of the next entry field (at most 133 characters,
// cut at its first byte outside 32..126, trailing blanks trimmed) and returns
// it; a null fmt only returns it. ent_field clears it when it ends.
char* ent_preset(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Edits one field at (row, col) of the current window (negative or outside
// the window: the cursor's row or column) in the window's attribute. Returns
// the empty-exit flag; the other results are in the variables above.
int ent_field(int row, int col, int maxlen, int minlen, const char* options);
