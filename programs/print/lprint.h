// Text output to an output slot (a printer slot LPTn: or a file opened for
// output): Lprint keeps the slot's column, line and page counters, writes
// the slot's line-end string for every line end and breaks lines at the
// slot's line width; Lpchr sends one raw byte; Ltab pads with blanks.
// Failures go to the file-error dialog under "Lprint", "Lpchr" or "Ltab";
// the printer states offer a retry.
#pragma once

#include <cstdarg>
#include <cstdint>

// Formatted text is cut to fit this buffer (NUL included).
constexpr int PRT_FORMAT_MAX = 514;
// Longest run of blanks Ltab hands to Lprint at once.
constexpr int PRT_TAB_RUN = 132;

// Writes the text; returns the bytes written (line-end strings included).
int16_t Lprint(int16_t n, const char* text);
// Sends the low byte of ch unchanged; no counter moves.
void Lpchr(int16_t n, int ch);
// Blanks until the column reaches min(column, line width); never moves back.
int16_t Ltab(int16_t n, int16_t column);

int16_t prt_vlprintf(int16_t n, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));
int16_t prt_lprintf(int16_t n, const char* format, ...) __attribute__((format(printf, 2, 3)));
