// The transmission files the modem program sends: one text file
// $QOBXMIT.nnn per prepared list marked for transmission, and the control
// file (work file 1) naming, line by line, the directory record of each.
#pragma once

#include <cstdint>

// Files built by the last com_build_transmission_files, and the eligible
// lists it skipped because their list file is missing.
extern int16_t com_file_count;
extern int16_t com_skipped_count;
// The customer number of the last list built, without surrounding blanks.
extern char com_customer[13];

// The run never builds more files than the three-digit extension can name.
constexpr int COM_MAX_FILES = 999;

// Builds all files; returns the number built (also kept in com_file_count).
int16_t com_build_transmission_files();

// Line cleaning in place on a NUL-terminated line: drops leading and
// trailing blanks of every '~' field and trailing separators, and cuts the
// line at the first byte outside 0x20-0x7E.
void com_compress_record(char* text);

// A field value as the receiver reads it: '~' (the field separator) becomes
// a blank, an accented letter of code page 437 its plain letter, any other
// byte outside printable ASCII a blank. Applied before the line is formed,
// so that no field shifts and no line is cut short.
void com_plain_text(char* text, int length);

// The do-not-exceed field: the characters '0'-'9' and '.' of the 13 bytes
// at source, in their order; out (14 bytes) is NUL-filled after them.
void com_digits_only(const char* source, char out[14]);

// The eligibility rule on a directory record: marked '*', order status 'o'
// or 'f', not yet transmitted.
int com_list_eligible(const char* header);
