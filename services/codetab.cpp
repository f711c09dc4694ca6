// Code tables, stop words and key squeezing.
#include "services/codetab.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/files/fio.h"
#include "lib/screen/err.h"
#include "lib/screen/txt.h"
#include "platform/dosfile.h"
#include "services/startup.h"

CodeTable cat_tables[CT_TABLE_COUNT];
const char* cat_paperback_code = "";
char* cat_stop_words = nullptr;
int cat_stop_count = 0;

namespace {

// All table strings, NUL-ended, in one far block.
char* table_block = nullptr;
size_t table_size = 0;
size_t table_used = 0;

// Section names in the order of precedence: a header naming several takes
// the last one of this list.
struct SectionShape {
  const char* name;
  CodeTableId table;
  int code_w, abbrev_w, desc_w, limit;  // abbrev_w 0: no abbreviation
};
constexpr SectionShape kSections[] = {
    {"book interest", CT_BOOK_INTEREST, 2, 3, 28, 20},
    {"set interest", CT_SET_INTEREST, 2, 5, 30, 20},
    {"audiovisual interest", CT_AV_INTEREST, 2, 4, 28, 20},
    {"binding", CT_BOOK_BINDING, 20, 3, 27, 20},
    {"audiovisual format", CT_AV_FORMAT, 1, 3, 20, 20},
    {"platform", CT_PLATFORM, 60, 3, 43, 20},
    {"book review", CT_BOOK_REVIEW, 1, 3, 43, 100},
    {"ROM review", CT_ROM_REVIEW, 1, 3, 43, 100},
    {"audiovisual review", CT_AV_REVIEW, 1, 6, 41, 100},
    {"book language", CT_BOOK_LANGUAGE, 1, 0, 24, 50},
    {"audiovisual language", CT_AV_LANGUAGE, 1, 0, 20, 50},
    {"audiovisual catalog", CT_AV_CATALOG, 0, 0, 0, 50},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool contains_nocase(const char* line, const char* name) {
  size_t n = std::strlen(name);
  for (const char* p = line; *p; ++p) {
    size_t i = 0;
    while (i < n && p[i] &&
           std::tolower(static_cast<unsigned char>(p[i])) == std::tolower(static_cast<unsigned char>(name[i])))
      ++i;
    if (i == n) return true;
  }
  return false;
}

bool starts_nocase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (std::toupper(static_cast<unsigned char>(*s)) != *prefix) return false;
  return true;
}

// Copies at most width characters into the block; returns the copy.
const char* keep(const char* s, size_t len, size_t width) {
  if (len > width) len = width;
  if (table_used + len + 1 > table_size) return "";  // cannot happen: sized from the text
  char* out = table_block + table_used;
  std::memcpy(out, s, len);
  out[len] = '\0';
  table_used += len + 1;
  return out;
}

void take_entry(const SectionShape& sec, const char* line) {
  CodeTable& t = cat_tables[sec.table];
  if (sec.table == CT_AV_CATALOG) {
    size_t n = std::strlen(line);
    if (t.count < sec.limit) t.entries[t.count++] = {"", "", keep(line, n, n)};
    return;
  }
  const char* p = line;
  const char* code = p;
  while (*p && !is_blank(*p)) ++p;
  size_t code_len = static_cast<size_t>(p - code);
  if (!*p) return;  // no blank after the code
  while (is_blank(*p)) ++p;
  const char* abbrev = p;
  size_t abbrev_len = 0;
  if (sec.abbrev_w > 0) {
    while (*p && !is_blank(*p)) ++p;
    abbrev_len = static_cast<size_t>(p - abbrev);
    if (!*p) return;  // no blank after the abbreviation
    while (is_blank(*p)) ++p;
  }
  const char* desc = p;
  size_t desc_len = std::strlen(desc);
  while (desc_len > 0 && is_blank(desc[desc_len - 1])) --desc_len;
  if (desc_len == 0) return;

  CodeTableId id = sec.table;
  if (id == CT_BOOK_BINDING && abbrev_len >= 3 && starts_nocase(abbrev, "CDR")) id = CT_CDROM_BINDING;
  CodeTable& dest = cat_tables[id];
  if (dest.count >= sec.limit) return;
  CodeEntry e;
  bool language = sec.table == CT_BOOK_LANGUAGE || sec.table == CT_AV_LANGUAGE;
  // The first language stands for titles whose language byte is blank.
  e.code = language && dest.count == 0 ? keep(" ", 1, 1) : keep(code, code_len, static_cast<size_t>(sec.code_w));
  e.abbrev = sec.abbrev_w > 0 ? keep(abbrev, abbrev_len, static_cast<size_t>(sec.abbrev_w)) : "";
  e.desc = keep(desc, desc_len, static_cast<size_t>(sec.desc_w));
  dest.entries[dest.count++] = e;
  if (id == CT_BOOK_BINDING && abbrev_len >= 3 && starts_nocase(abbrev, "PAP")) cat_paperback_code = e.code;
}

// One text line of the table file as the record layer's line input takes
// it: the line ends at CR, LF, an end mark 0x1A or a NUL, after a form feed,
// or after 512 characters; a CR LF or LF CR pair is one line end. Returns
// the bytes consumed, 0 at the end of the text, an end mark or a NUL.
size_t table_line(const char* text, size_t len, size_t pos, std::vector<char>* line) {
  size_t n = 0;
  while (pos + n < len && n < FIO_LINE_MAX) {
    char c = text[pos + n];
    if (c == '\r' || c == '\n' || c == 0x1A || c == '\0') break;
    ++n;
    if (c == '\f') break;
  }
  line->assign(text + pos, text + pos + n);
  line->push_back('\0');
  size_t used = n;
  if (pos + used < len && (text[pos + used] == '\r' || text[pos + used] == '\n')) {
    ++used;
    if (pos + used < len && text[pos + used - 1] + text[pos + used] == '\r' + '\n') ++used;
  }
  return used;
}

}  // namespace

void cat_free_tables() {
  for (CodeTable& t : cat_tables) t.count = 0;
  cat_paperback_code = "";
  mem_free_far(table_block);
  table_block = nullptr;
  table_size = table_used = 0;
}

void cat_parse_table_text(const char* text, size_t len) {
  cat_free_tables();
  // What an entry keeps (its parts, cut, and a NUL each) is never longer
  // than its line with the line end; a line without one (the last line, or
  // a 512-character piece of a longer line) needs one byte more.
  if (len > 0xFFF0) err_system("Memory allocation for table file", "", "File too large");
  table_size = len + len / FIO_LINE_MAX + 2;
  table_block = static_cast<char*>(mem_alloc_far(static_cast<uint16_t>(table_size)));
  if (!table_block) {
    char size[24];
    std::snprintf(size, sizeof size, "%li", static_cast<long>(len));
    err_system("Memory allocation for table file", size, "Out of memory");
  }
  std::memset(table_block, 0, table_size);
  const SectionShape* section = nullptr;
  std::vector<char> line;
  size_t pos = 0;
  for (;;) {
    size_t used = table_line(text, len, pos, &line);
    if (used == 0) break;
    pos += used;
    txt_trim(line.data());
    const char* s = line.data();
    if (std::strlen(s) <= 4) continue;
    if (std::strncmp(s, "$$$$$$$", 7) == 0) {
      section = nullptr;
      for (const SectionShape& sec : kSections)
        if (contains_nocase(s, sec.name)) section = &sec;
      continue;
    }
    if (section) take_entry(*section, s);
  }
}

void cat_free_stop_words() {
  mem_free_far(cat_stop_words);
  cat_stop_words = nullptr;
  cat_stop_count = 0;
}

namespace {

// Walks the words of a stop file: runs of bytes above blank, cut every 15
// characters. Every byte is looked at, the last one too: a file without a
// final line end keeps the last letter of its last word. With out null only
// counts; returns the bytes the words need (NUL after each, one at the end).
size_t stop_words_walk(const char* text, size_t len, char* out, int* count) {
  size_t need = 0;
  *count = 0;
  size_t i = 0;
  while (i < len) {
    while (i < len && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    size_t run = 0;
    while (i < len && static_cast<unsigned char>(text[i]) > ' ') {
      if (run == 15) {
        if (out) out[need] = '\0';
        ++need;
        ++*count;
        run = 0;
      }
      if (out) out[need] = text[i];
      ++need;
      ++i;
      ++run;
    }
    if (run > 0) {
      if (out) out[need] = '\0';
      ++need;
      ++*count;
    }
  }
  if (out) out[need] = '\0';
  return need + 1;
}

}  // namespace

void cat_parse_stop_text(const char* text, size_t len) {
  cat_free_stop_words();
  int count = 0;
  size_t need = stop_words_walk(text, len, nullptr, &count);
  if (need > 0xFFF0) err_system("Memory allocation for stop file", "", "File too large");
  cat_stop_words = static_cast<char*>(mem_alloc_far(static_cast<uint16_t>(need)));
  if (!cat_stop_words) {
    char size[24];
    std::snprintf(size, sizeof size, "%li", static_cast<long>(len));
    err_system("Memory allocation for stop file", size, "Out of memory");
  }
  std::memset(cat_stop_words, 0, need);
  stop_words_walk(text, len, cat_stop_words, &cat_stop_count);
}

int cat_is_stop_word(const char* word, size_t len) {
  const char* w = cat_stop_words;
  for (int i = 0; i < cat_stop_count; ++i) {
    size_t n = std::strlen(w);
    if (n == len && std::memcmp(w, word, len) == 0) return 1;
    w += n + 1;
  }
  return 0;
}

void cat_normalize_keys(char* key, const char* separators, int drop_stopwords) {
  if (!key || !separators || !separators[0]) return;
  const char sep = separators[0];
  const size_t original = std::strlen(key);
  size_t n = 0;  // result length; the result never outgrows the source
  auto last = [&]() { return n > 0 ? key[n - 1] : '\0'; };
  for (size_t i = 0; i < original; ++i) {
    char c = key[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != '\0' && std::strchr(separators + 1, c)) c = sep;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key[n++] = c;
    } else if (c == sep) {
      if (n > 0 && last() != sep && last() != '+') key[n++] = sep;
    } else if (c == '+') {
      if (n > 0) {
        if (last() == sep || last() == '+' || last() == '*') --n;
        key[n++] = '+';
      }
    } else if (c == '*') {
      if (last() != '+') {
        if (n > 0 && (last() == sep || last() == '*')) --n;
        key[n++] = '*';
      }
    }
  }
  auto trim_end = [&]() {
    while (n > 0 && (key[n - 1] == sep || key[n - 1] == '+')) --n;
    std::memset(key + n, 0, original - n);
  };
  trim_end();
  if (!drop_stopwords) return;
  size_t out = 0, i = 0;
  while (i < n) {
    size_t start = i;
    while (i < n && key[i] != sep) ++i;
    size_t len = i - start;
    bool has_sep = i < n;
    if (has_sep) ++i;
    if (len == 1 || cat_is_stop_word(key + start, len)) continue;  // word and its separator go
    std::memmove(key + out, key + start, len + (has_sep ? 1 : 0));
    out += len + (has_sep ? 1 : 0);
  }
  n = out;
  trim_end();
}

int cat_code_in_set(char type, const char* set) {
  return type != '\0' && set && std::strchr(set, type) != nullptr;
}

int cat_find_code1(CodeTableId table, char c) {
  const CodeTable& t = cat_tables[table];
  for (int i = 0; i < t.count; ++i)
    if (t.entries[i].code[0] == c && t.entries[i].code[0] != '\0') return i;
  return -1;
}

int cat_find_code2(CodeTableId table, const char* code) {
  const CodeTable& t = cat_tables[table];
  for (int i = 0; i < t.count; ++i)
    if (std::strncmp(t.entries[i].code, code, 2) == 0) return i;
  return -1;
}

int cat_find_in_set(CodeTableId table, char type) {
  const CodeTable& t = cat_tables[table];
  for (int i = 0; i < t.count; ++i)
    if (cat_code_in_set(type, t.entries[i].code)) return i;
  return -1;
}

namespace {
bool in_set_nocase(char type, const char* set) {
  if (type == '\0' || !set) return false;
  int u = std::toupper(static_cast<unsigned char>(type));
  for (; *set; ++set)
    if (std::toupper(static_cast<unsigned char>(*set)) == u) return true;
  return false;
}
}  // namespace

int cat_is_cdrom_type(char type) {
  const CodeTable& t = cat_tables[CT_CDROM_BINDING];
  for (int i = 0; i < t.count; ++i)
    if (in_set_nocase(type, t.entries[i].code)) return 1;
  return 0;
}

int cat_is_paperback_type(char type) { return in_set_nocase(type, cat_paperback_code); }

namespace {

// Reads a whole catalog text file of 16..limit bytes; any other size, or a
// missing file, ends the program with the system error.
std::vector<char> read_text_file(const char* path, long limit) {
  const char* name = path[0] == '*' ? path + 1 : path;
  PlatFind f;
  if (plat_find_first(name, 0, &f) != 0) err_system("Read", path, "File not found");
  if (f.size > limit) err_system("Read", path, "File too large");
  if (f.size < 16) err_system("Read", path, "File too small");
  std::vector<char> text(static_cast<size_t>(f.size));
  int16_t n = Open(path, FIO_BINARY);
  int16_t got = Read(n, 0, static_cast<uint16_t>(text.size()), text.data());
  Close(n);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

}  // namespace

void cat_load_table_from(const char* path) {
  std::vector<char> text = read_text_file(path, 8192);
  cat_parse_table_text(text.data(), text.size());
}

void cat_load_table_file() { cat_load_table_from(cat_paths.qobtable); }

void cat_load_stop_from(const char* path) {
  std::vector<char> text = read_text_file(path, 16384);
  cat_parse_stop_text(text.data(), text.size());
}

void cat_load_stop_file() { cat_load_stop_from(cat_paths.qobstop); }
