/*
 * Checks ISBNs, item numbers and Library of Congress card numbers and rewrites them in fixed-width
 * forms. The output fields are blanked first and filled only once the input has passed the format
 * tests, so a blank field means rejected input. They get no terminating null. ISBNs and item
 * numbers share one modulus-11 check table, and in both an underscore in the check position asks
 * for the character to be computed.
 */
#include "lib/files/chk.h"

#include <cstring>

namespace {

// Indexed by the weighted sum modulo 11; the entry brings the total to a multiple of 11, with X
// counting as ten. Remainder 9 gives '2', remainder 1 gives 'X'.
constexpr char kCheckChars[] = "0X987654321";

int digit_value(char c) { return c - '0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// A pattern letter not listed here matches nothing.
bool fits(char c, char letter) {
  switch (letter) {
    case '9': return is_digit(c);
    case 'A': return is_upper(c);
    case 'X': return is_digit(c) || is_upper(c);
    case 'M': return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'C');
    case '*': return is_upper(c) || c == ' ' || c == '-';
    case 'C': return is_digit(c) || c == 'X' || c == '_';
    default: return false;
  }
}

// Length of the publisher part of a group-0 ISBN, from the text after the
// group digit.
int publisher_length(const char* rest) {
  if (std::strncmp(rest, "20", 2) < 0) return 2;
  if (std::strncmp(rest, "70", 2) < 0) return 3;
  if (std::strncmp(rest, "85", 2) < 0) return 4;
  if (std::strncmp(rest, "90", 2) < 0) return 5;
  if (std::strncmp(rest, "95", 2) < 0) return 6;
  return 7;
}

}  // namespace

// A well-formed ISBN with a wrong check digit returns 0 but still fills the outputs. For
// 0306406152 the sum is 130, remainder 9, check '2', and out13 gets 0-306-40615-2.
int16_t chk_isbn(const char* text, char* out10, char* out13, int16_t length) {
  if (out10) std::memset(out10, ' ', 10);
  if (out13) std::memset(out13, ' ', 13);
  if (!text) return 0;
  char isbn[11] = {};
  int n = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    char c = text[i];
    if (c == ' ' || c == '-') continue;
    if (c == '.' || c == 'x') c = 'X';
    if (!is_digit(c) && c != 'X' && c != '_') return 0;
    // X and the underscore are accepted only as the tenth character, so the sum below meets digits
    // alone.
    if ((c == 'X' || c == '_') && n != 9) return 0;
    if (n == 10) return 0;
    isbn[n++] = c;
  }
  if (n < 10) return 0;

  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += digit_value(isbn[i]) * (10 - i);
  const char check = kCheckChars[sum % 11];
  if (isbn[9] == '_') isbn[9] = check;

  if (out10) std::memcpy(out10, isbn, 10);
  if (out13) {
    const int p = publisher_length(isbn + 1);
    char* o = out13;
    *o++ = isbn[0];
    *o++ = '-';
    std::memcpy(o, isbn + 1, p);
    o += p;
    *o++ = '-';
    // Publisher and title share eight digits, so the hyphenated form is always 13 characters.
    std::memcpy(o, isbn + 1 + p, 8 - p);
    o += 8 - p;
    *o++ = '-';
    *o = isbn[9];
  }
  return isbn[9] == check ? 1 : 0;
}

// Text that ends before length fails; text beyond length is ignored.
int16_t chk_pattern(const char* text, const char* pattern, int16_t length) {
  if (!text || !pattern) return 0;
  for (int i = 0; i < length; ++i) {
    if (!text[i] || !pattern[i] || !fits(text[i], pattern[i])) return 0;
  }
  return 1;
}

void chk_item_number(const char* text, char* out7) {
  if (!out7) return;
  std::memset(out7, ' ', 7);
  if (!text) return;

  char item[8] = {};
  int n = 0;
  while (n < 7 && text[n]) {
    item[n] = text[n];
    ++n;
  }
  int start = 0;
  while (start < n && item[start] == ' ') ++start;
  while (n > start && item[n - 1] == ' ') --n;
  char form[8] = {};
  const int len = n - start;
  for (int i = 0; i < len; ++i) {
    char c = item[start + i];
    form[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }

  const auto match = [&](const char* pattern) {
    return chk_pattern(form, pattern, static_cast<int16_t>(std::strlen(pattern))) == 1;
  };
  // Shorter forms are padded to seven characters: 12345 becomes 12345-_, sums to 65, remainder 10,
  // and comes out as 12345-1.
  if (len == 7) {
    if (!match("AXXXM9C") && !match("99999*C") && !match("9XXXX9C")) return;
  } else if (len == 6) {
    if (!match("AXXXM9") && !match("99999*") && !match("9XXXX9")) return;
    form[6] = '_';
  } else if (len == 5) {
    if (!match("99999")) return;
    form[5] = '-';
    form[6] = '_';
  } else {
    return;
  }

  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    const char c = form[i];
    int v;
    if (is_digit(c)) v = c - '0';
    else if (is_upper(c)) v = c - 'A' + 10;
    else if (c == ' ' || c == '-') v = 0;
    else return;
    sum += v * (7 - i);
  }
  const char check = kCheckChars[sum % 11];
  if (form[6] == '_') form[6] = check;
  if (form[5] == ' ') form[5] = '-';
  // Unlike chk_isbn, a wrong check character leaves the output blank.
  if (form[6] == check) std::memcpy(out7, form, 7);
}

void chk_lccn(const char* text, char* out8, char* out9, int16_t length) {
  if (out8) std::memset(out8, ' ', 8);
  if (out9) std::memset(out9, ' ', 9);
  if (!text) return;
  char digits[8];
  int n = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '-') continue;
    if (!is_digit(c) || n == 8) return;
    digits[n++] = c;
  }
  if (n < 3) return;

  char serial[6];
  std::memset(serial, '0', 6);
  // Right-aligns the serial over zeros: 68-123 gives 68000123 and 68-000123.
  std::memcpy(serial + 6 - (n - 2), digits + 2, n - 2);
  if (out8) {
    std::memcpy(out8, digits, 2);
    std::memcpy(out8 + 2, serial, 6);
  }
  if (out9) {
    std::memcpy(out9, digits, 2);
    out9[2] = '-';
    std::memcpy(out9 + 3, serial, 6);
  }
}
