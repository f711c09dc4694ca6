// Text and far-memory utilities. Every routine accepts null pointers.
#pragma once

#include <cstdint>

// Copies at most len characters of src into dst, blank-pads to len, then
// writes n NUL bytes. Null src gives len blanks; negative len or n count as
// 0; null dst does nothing. Returns dst.
char* txt_set_fixed(char* dst, const char* src, int len, int n);

// Removes leading and trailing blanks and tabs in place. Returns str.
char* txt_trim(char* str);

// a-z to A-Z in place. Returns str.
char* txt_upper(char* str);

// Index of the first ch at or after start (negative start counts as 0), or
// -1. The nocase forms also match the other case of an ASCII letter.
int txt_find_char(int start, const char* str, int ch);
int txt_find_char_nocase(int start, const char* str, int ch);

// Index of the first sub at or after start, or -1; a start at or past the
// end gives -1, after which an empty sub gives 0.
int txt_find_text(int start, const char* str, const char* sub);
int txt_find_text_nocase(int start, const char* str, const char* sub);

// A block of bytes rounded up to whole 16-byte paragraphs, or null.
void* mem_alloc_far(uint16_t bytes);

// Releases a block from mem_alloc_far: returns ptr, or null when ptr is null.
void* mem_free_far(void* ptr);

// The number of 16-byte paragraphs mem_alloc_far asks for.
int mem_far_paragraphs(uint16_t bytes);
