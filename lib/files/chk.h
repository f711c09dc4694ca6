// Checks of the identifiers users type and the catalog stores: ISBN-10,
// the vendor's item number and the LC card number. They never report errors;
// callers read the result or the (then blank) outputs. Outputs are fixed-width
// fields without a terminating NUL.
#pragma once

#include <cstdint>

// Reads the first `length` characters of text (a NUL ends them early).
// out10 gets the ten ISBN characters, out13 the hyphenated form. A '_' typed
// for the check character is filled in. Returns 1 when the check character is
// right (or was filled in), else 0; outputs are blank when the text is not an
// ISBN at all.
int16_t chk_isbn(const char* text, char* out10, char* out13, int16_t length);

// 1 when each of the first `length` characters of text fits the pattern
// letter at its place: 9 digit, A letter, X digit or letter, M 1-9 or A-C,
// * letter, blank or '-', C digit, 'X' or '_'.
int16_t chk_pattern(const char* text, const char* pattern, int16_t length);

// out7 gets the seven-character item number with its check character (filled
// in when the user typed five or six characters), or seven blanks.
void chk_item_number(const char* text, char* out7);

// out8 gets the stored form (two-digit year, six-digit serial), out9 the
// display form with a hyphen after the year; both blank when not valid.
void chk_lccn(const char* text, char* out8, char* out9, int16_t length);
