// Text utilities and far memory.
#include "lib/screen/txt.h"

#include <cstring>

#include "platform/platform.h"

namespace {
// Edits strings in place, searches them and hands out memory in whole paragraphs. The four public
// searches are thin wrappers over find_char and find_text, and find_text uses find_char to jump
// between possible first characters before comparing the rest. Case folding covers ASCII letters
// only, so bytes above 127 compare exactly.
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}

char* txt_set_fixed(char* dst, const char* src, int len, int n) {
  if (!dst) return dst;
  if (len < 0) len = 0;
  if (n < 0) n = 0;
  int i = 0;
  if (src) {
    for (; i < len && src[i]; i++) dst[i] = src[i];
  }
  for (; i < len; i++) dst[i] = ' ';
  // dst needs len + n bytes; with n 0 no terminator is written.
  memset(dst + len, 0, n);
  return dst;
}

char* txt_trim(char* str) {
  if (!str) return str;
  int len = (int)strlen(str);
  while (len > 0 && (str[len - 1] == ' ' || str[len - 1] == '\t')) str[--len] = 0;
  int lead = 0;
  while (lead < len && (str[lead] == ' ' || str[lead] == '\t')) lead++;
  if (lead > 0) {
    // The text shifts without its terminator, and the zeroed tail supplies one: "  ab" moves two
    // bytes and clears the last two.
    memmove(str, str + lead, len - lead);
    memset(str + len - lead, 0, lead);
  }
  return str;
}

char* txt_upper(char* str) {
  if (!str) return str;
  for (char* p = str; *p; p++) {
    if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 32);
  }
  return str;
}

static int find_char(int start, const char* str, int ch, bool nocase) {
  if (!str) return -1;
  if (start < 0) start = 0;
  int len = (int)strlen(str);
  if (start >= len) return -1;
  // Masking lets a negative char value match its unsigned byte.
  int want = nocase ? lower(ch & 0xFF) : (ch & 0xFF);
  for (int i = start; i < len; i++) {
    int c = (unsigned char)str[i];
    if ((nocase ? lower(c) : c) == want) return i;
  }
  return -1;
}

static int find_text(int start, const char* str, const char* sub, bool nocase) {
  if (!str || !sub) return -1;
  if (start < 0) start = 0;
  int len = (int)strlen(str);
  if (start >= len) return -1;
  int sublen = (int)strlen(sub);
  if (sublen == 0) return 0;
  // Negative when sub is longer than str, which ends the loop before any comparison; otherwise it
  // keeps str[at + i] inside the string.
  int last = len - sublen;
  for (int at = find_char(start, str, (unsigned char)sub[0], nocase); at >= 0 && at <= last;
       at = find_char(at + 1, str, (unsigned char)sub[0], nocase)) {
    int i = 1;
    while (i < sublen && (nocase ? lower((unsigned char)str[at + i]) == lower((unsigned char)sub[i])
                                 : str[at + i] == sub[i]))
      i++;
    if (i == sublen) return at;
  }
  return -1;
}

int txt_find_char(int start, const char* str, int ch) { return find_char(start, str, ch, false); }
int txt_find_char_nocase(int start, const char* str, int ch) { return find_char(start, str, ch, true); }
int txt_find_text(int start, const char* str, const char* sub) { return find_text(start, str, sub, false); }
int txt_find_text_nocase(int start, const char* str, const char* sub) {
  return find_text(start, str, sub, true);
}

// The addition is done in int, so 65535 gives 65550 / 16 = 4096 instead of wrapping in 16 bits.
int mem_far_paragraphs(uint16_t bytes) { return (bytes + 15) / 16; }

void* mem_alloc_far(uint16_t bytes) {
  return plat_far_alloc((size_t)mem_far_paragraphs(bytes) * 16);
}

void* mem_free_far(void* ptr) {
  if (!ptr) return nullptr;
  plat_far_free(ptr);
  return ptr;
}
