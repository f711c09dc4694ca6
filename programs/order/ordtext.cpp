/*
 * Each load turns one section of the text file, or a short and long pair, into C strings in a
 * single heap block and points the global tables at them. The whole file is read into trimmed
 * lines, the header is found by name, the section's bytes are added up, and a block of that size
 * is taken and filled. Both kinds of load share that one block, so loading addresses empties the
 * option tables and the reverse, and pointers taken from the tables before a load or release
 * dangle afterwards. Entries without a text point at kEmpty, so readers need no null test.
 */
#include "programs/order/ordtext.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lib/files/fio.h"
#include "lib/screen/err.h"
#include "services/startup.h"

const char* ord_address_lines[ORD_ADDRESS_MAX];
int ord_address_count;
const char* ord_short_texts[ORD_TEXT_ROWS][ORD_TEXT_CHOICES];
const char* ord_long_texts[ORD_TEXT_ROWS][ORD_TEXT_CHOICES];

namespace {

char* text_block;  // all texts of the last load
char* text_end;
const char kEmpty[] = "";

constexpr int kAddressLines = ORD_ADDRESS_MAX;
constexpr int kOptionLines = 180;

struct Line {
  std::string text;  // trimmed
  long bytes;        // consumed by Lineinput, line end included
};

std::string trimmed(const char* s) {
  const char* e = s + std::strlen(s);
  while (*s == ' ' || *s == '\t') ++s;
  while (e > s && (e[-1] == ' ' || e[-1] == '\t')) --e;
  return std::string(s, e);
}

bool is_header(const std::string& t) { return t.compare(0, 7, "$$$$$$$") == 0; }

// Case-insensitive substring test on the name part of a header.
bool names(const std::string& header, const char* word) {
  // Needs a text that passed is_header: substr(7) throws when there are fewer than seven
  // characters.
  std::string h = header.substr(7), w = word;
  for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return h.find(w) != std::string::npos;
}

std::vector<Line> read_lines(const char* path) {
  std::vector<Line> lines;
  int16_t f = Open(path, -1);
  char buf[FIO_LINE_MAX + 1];
  // A blank line still consumes its line end, so it is kept as an empty text, and section() relies
  // on that to find the end.
  for (int16_t n; (n = Lineinput(f, buf)) > 0;) lines.push_back({trimmed(buf), n});
  Close(f);
  return lines;
}

// The lines of the section starting after header index h (at most max).
std::vector<const Line*> section(const std::vector<Line>& lines, size_t h, int max) {
  // The result points into lines, which must stay alive and unchanged while it is used.
  std::vector<const Line*> out;
  for (size_t i = h + 1; i < lines.size() && static_cast<int>(out.size()) < max; ++i) {
    if (is_header(lines[i].text) || lines[i].text.empty()) break;
    out.push_back(&lines[i]);
  }
  return out;
}

void clear_tables() {
  ord_address_count = 0;
  for (auto& p : ord_address_lines) p = kEmpty;
  for (int r = 0; r < ORD_TEXT_ROWS; ++r)
    for (int c = 0; c < ORD_TEXT_CHOICES; ++c) ord_short_texts[r][c] = ord_long_texts[r][c] = kEmpty;
}

// Checks the size of a load and gets its block; fatal when it cannot.
char* take_block(const char* path, long total) {
  if (total > ORD_TEXT_LIMIT) err_system("Read", path, "File too large");
  if (total == 0) err_system("Read", path, "File too small");
  // Also resets ord_address_count and all entries, so the loaders can fill from zero.
  ord_release_texts();
  text_block = new (std::nothrow) char[static_cast<size_t>(total)]();
  if (!text_block) {
    char size[24];
    std::snprintf(size, sizeof size, "%li", total);
    err_system("Memory allocation for order table file", size, "Out of memory");
  }
  text_end = text_block + total;
  return text_block;
}

// File bytes are an upper bound for what store() needs: "-A- first" with CR and LF counts 11 but
// stores five letters and a NUL.
long bytes_of(const std::vector<const Line*>& s) {
  long n = 0;
  for (const Line* l : s) n += l->bytes;
  return n;
}

// Copies text into the block at *at and returns it.
const char* store(char** at, const std::string& text) {
  char* p = *at;
  if (text.size() + 1 > static_cast<size_t>(text_end - p)) return kEmpty;  // never past the block
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  *at += text.size() + 1;
  return p;
}

// The letter picks the row, and the order of the lines picks the choice: the second "-A- " line
// becomes [0][1]. A bare "-A-" still uses up a choice, so a long text can be left out without
// shifting the ones after it.
void fill_options(const std::vector<const Line*>& s, const char* table[ORD_TEXT_ROWS][ORD_TEXT_CHOICES],
                  char** at) {
  int used[ORD_TEXT_ROWS] = {};
  for (const Line* l : s) {
    const std::string& t = l->text;
    if (t.size() < 2 || t[1] < 'A' || t[1] > 'O') continue;
    int row = t[1] - 'A';
    if (used[row] >= ORD_TEXT_CHOICES) continue;
    table[row][used[row]++] = store(at, t.size() < 4 ? std::string() : t.substr(4));
  }
}

// The tables hold empty texts before the first load.
const bool tables_cleared = (clear_tables(), true);

}  // namespace

void ord_release_texts() {
  delete[] text_block;
  text_block = text_end = nullptr;
  clear_tables();
}

void ord_load_address_text_from(const char* path) {
  std::vector<Line> lines = read_lines(path);
  std::vector<const Line*> s;
  for (size_t i = 0; i < lines.size(); ++i)
    if (is_header(lines[i].text) && names(lines[i].text, "address")) {
      s = section(lines, i, kAddressLines);
      break;
    }
  char* at = take_block(path, bytes_of(s));
  // section() stops at empty lines, so each text has a first character to drop.
  for (const Line* l : s) ord_address_lines[ord_address_count++] = store(&at, l->text.substr(1));
}

void ord_load_option_texts_from(const char* path, const char* key) {
  std::vector<Line> lines = read_lines(path);
  std::vector<const Line*> shorts, longs;
  size_t i = 0;
  for (; i < lines.size(); ++i)
    if (is_header(lines[i].text) && names(lines[i].text, key) && names(lines[i].text, "(short)")) break;
  if (i < lines.size()) {
    shorts = section(lines, i, kOptionLines);
    // The search starts below the short header, so a long section placed above it is not used.
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (is_header(lines[j].text) && names(lines[j].text, key) && names(lines[j].text, "(long)")) {
        longs = section(lines, j, kOptionLines);
        break;
      }
  }
  long total = bytes_of(shorts);
  // Tested on the short section alone, since long texts would otherwise make the sum pass.
  if (total == 0) err_system("Read", path, "File too small");
  char* at = take_block(path, total + bytes_of(longs));
  fill_options(shorts, ord_short_texts, &at);
  fill_options(longs, ord_long_texts, &at);
  for (int r = 0; r < ORD_TEXT_ROWS; ++r)
    for (int c = 0; c < ORD_TEXT_CHOICES; ++c)
      if (!ord_long_texts[r][c][0]) ord_long_texts[r][c] = ord_short_texts[r][c];
}

void ord_cut_short_texts(const char* at) {
  for (int r = 0; r < ORD_TEXT_ROWS; ++r)
    for (int c = 0; c < ORD_TEXT_CHOICES; ++c) {
      const char* t = ord_short_texts[r][c];
      // Only the texts of the load live in the block and may be cut.
      if (!text_block || t < text_block || t >= text_end) continue;
      // The offset from text_block gives a writable pointer to the same text. With " (" the text
      // "Dewey number (full)" becomes "Dewey number". A long entry that borrowed the short text
      // shares its pointer and is cut with it.
      if (char* p = std::strstr(text_block + (t - text_block), at)) *p = '\0';
    }
}

void ord_load_address_text() { ord_load_address_text_from(cat_paths.qoborder); }

void ord_load_option_texts(const char* key) { ord_load_option_texts_from(cat_paths.qoborder, key); }
