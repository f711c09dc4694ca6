/*
 * Walks a tree of headings and series held as fixed index records and lines of text.
 * set_open_files must come first: it picks the searching mode, opens the files and allocates the
 * line buffer. A caller then goes down by record number, with set_read_entry for an entry's text,
 * set_first_child and set_count_children for the range below it, and set_child_title once it
 * reaches a series. Records arrive in ix_buf and link_buf and text in line, so a later read
 * overwrites what an earlier one left there.
 */
#include "programs/select/setfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/startup.h"

int set_lookup_mode = 0;
int set_pointer_possible = 0;
int set_lookup_possible = 0;

namespace {

// A Read moves at most 32767 bytes, so the buffer never asks for more.
constexpr int MAX_BUFFER = 32768;

// A handle of 0 means not open; close_index and set_index_count rely on it.
int16_t dat_file = 0, ix_file = 0, book_file = 0;
SetIndexEntry ix_buf;
SeriesBookLink link_buf;
IndexControl bookno;
bool bookno_open = false;
char* line = nullptr;
int line_size = 0;

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// A missing file counts as 0 bytes, so it fails the same size test as a file that is too short.
long size_of(const char* name) {
  PlatFind f;
  if (plat_find_first(plain(name), 0, &f) != 0) return 0;
  return static_cast<long>(f.size);
}

const char* index_path() { return set_lookup_mode ? cat_paths.setfile_bkx : cat_paths.setfile_idx; }

// Needs set_lookup_mode set beforehand: the mode picks the index path and whether the book files
// are opened too.
void open_index() {
  ix_file = Open_read(index_path(), sizeof ix_buf, &ix_buf);
  Fheader(ix_file, 0);
  if (set_lookup_mode) {
    book_file = Open_read(cat_paths.bookfile, sizeof link_buf, &link_buf);
    Fheader(book_file, 0);
    ix_open(cat_paths.bookno_idx, CAT_IX_BOOKNO.page, CAT_IX_BOOKNO.key, CAT_IX_BOOKNO.slots, &bookno);
    bookno_open = true;
  }
}

// Goes by the handles and bookno_open, not by the mode, and resets them, so a second call does
// nothing.
void close_index() {
  if (bookno_open) ix_close(&bookno);
  bookno_open = false;
  if (book_file) Close(book_file);
  book_file = 0;
  if (ix_file) Close(ix_file);
  ix_file = 0;
}

// Copies a column range of a line that may end early: with from 5, width 60 and len 30, n starts
// at 25, and a from past len gives an empty string. Trailing blanks and NULs are dropped before
// the cut to size - 1.
void copy_trimmed(char* dst, size_t size, const char* src, int from, int width, int len) {
  int n = std::max(0, std::min(width, len - from));
  while (n > 0 && (src[from + n - 1] == ' ' || src[from + n - 1] == 0)) n--;
  n = std::min(n, static_cast<int>(size) - 1);
  if (n > 0) std::memcpy(dst, src + from, static_cast<size_t>(n));
  dst[n > 0 ? n : 0] = 0;
}

}  // namespace

void set_split_line(const char* text, int len, int level, SetEntry* e) {
  std::memset(e, 0, sizeof *e);
  e->length = len;
  // When text is the shared line buffer, this pointer holds only until the next set_read_entry or
  // set_close_files.
  e->desc = len > SET_DESC_AT ? text + SET_DESC_AT : "";
  if (level < SET_SERIES_LEVEL) {
    copy_trimmed(e->heading, sizeof e->heading, text, 1, 69, len);
    return;
  }
  // The code is compared as stored, blanks and all.
  for (int i = 0; i < 4; i++) e->code[i] = 1 + i < len ? text[1 + i] : ' ';
  copy_trimmed(e->title, sizeof e->title, text, 5, 60, len);
  copy_trimmed(e->interest, sizeof e->interest, text, 65, 5, len);
  char num[8] = {0};
  copy_trimmed(num, sizeof num, text, 70, 5, len);
  e->count = pu_text_to_long(num, 5);
  // The conversion is given a fixed width, and copy_trimmed writes just the text and one NUL.
  // Without this, a count of "12345" followed by a price of "99" would leave "45" behind the NUL.
  std::memset(num, 0, sizeof num);
  copy_trimmed(num, sizeof num, text, 75, 7, len);
  e->price = pu_text_to_long(num, 7);
}

void set_series_title(const SetEntry& e, const char* fallback, char out[48]) {
  char title[61];
  std::snprintf(title, sizeof title, "%s", e.title[0] ? e.title : fallback);
  int tl = static_cast<int>(std::strlen(title));
  char shown[128];
  std::snprintf(shown, sizeof shown, "%s", title);
  int code = cat_find_code2(CT_SET_INTEREST, e.interest);
  if (code >= 0) {
    const CodeEntry& c = cat_tables[CT_SET_INTEREST].entries[code];
    const char* desc = c.desc ? c.desc : "";
    const char* abbrev = c.abbrev ? c.abbrev : "";
    // Title and description may total 45, which with the two blanks makes 47: a title of 30 takes
    // a description of 15, while one of 16 gives way to the abbreviation.
    if (tl + static_cast<int>(std::strlen(desc)) < 46)
      std::snprintf(shown, sizeof shown, "%s  %.*s", title, std::max(0, 45 - tl), desc);
    else if (tl < 44)
      std::snprintf(shown, sizeof shown, "%s  %s", title, abbrev);
  }
  std::snprintf(out, 48, "%-47.47s", shown);
}

int set_desc_piece(const char* text, int len, int* consumed) {
  if (len <= 46) return *consumed = len;
  // Starts at index 46, the 47th character, so 46 characters followed by a blank are shown in
  // full. A blank at index 40 shows 40 and consumes 41. Index 0 is left out, as it would show
  // nothing.
  for (int i = 46; i > 0; i--)
    if (text[i] == ' ') {
      *consumed = i + 1;
      return i;
    }
  // Unlike a blank, the punctuation is shown, so the search starts one lower to stay within 46.
  for (int i = 45; i >= 0; i--)
    if (text[i] == '-' || text[i] == ',' || text[i] == '/') return *consumed = i + 1;
  return *consumed = 46;
}

void set_open_files() {
  // With 8-byte index records, 120 bytes are 15 records and 112 are 14; more than 9 bytes means at
  // least one 10-byte link record.
  set_pointer_possible = size_of(cat_paths.setfile_idx) >= 120;
  set_lookup_possible = size_of(cat_paths.setfile_bkx) >= 112 && size_of(cat_paths.bookfile) > 9;
  if (!set_pointer_possible && !set_lookup_possible) {
    Close(-1);
    err_system("Opening set index", cat_paths.setfile_idx, "File not found or too short");
  }
  set_lookup_mode = set_lookup_possible;
  dat_file = Open_read(cat_paths.setfile_dat, FIO_BINARY);
  open_index();
  Get(ix_file, 1);
  // Only the low 16 bits count. A size of 0 would make a read of 65535
  // bytes: the index is damaged.
  unsigned size = static_cast<uint32_t>(ix_buf.offset) & 0xFFFFu;
  if (size == 0) {
    const char* path = index_path();
    Close(-1);
    err_system("Opening set index", path, "Index corrupt");
  }
  // A size of 10 becomes 84 and one of 40000 becomes 32768.
  line_size = std::clamp(static_cast<int>(size), SET_MIN_BUFFER, MAX_BUFFER);
  line = static_cast<char*>(mem_alloc_far(static_cast<uint16_t>(line_size)));
  if (line == nullptr) {
    Close(-1);
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(line_size));
    err_system("Memory allocation for set file", text, "Out of memory");
  }
}

void set_close_files() {
  close_index();
  if (dat_file) Close(dat_file);
  dat_file = 0;
  mem_free_far(line);
  line = nullptr;
}

// Closing comes before the mode changes and reopening after it, because index_path follows the
// mode. SETFILE.DAT and the line buffer stay as they are. The caller picks a mode that
// set_open_files found possible.
void set_switch_mode(int lookup) {
  close_index();
  set_lookup_mode = lookup;
  open_index();
}

int32_t set_index_count() { return ix_file ? fio_slot(ix_file)->record_count : 0; }

int32_t set_first_child(int32_t r) {
  if (r < 1 || r > set_index_count()) return 0;
  Get(ix_file, r);
  return ix_buf.first_child;
}

void set_read_entry(int32_t r, int level, SetEntry* e) {
  std::memset(line, 0, static_cast<size_t>(line_size));
  int len = 0;
  if (r >= 1 && r <= set_index_count()) {
    Get(ix_file, r);
    if (ix_buf.offset >= 0) {
      // The line's length is not known yet, so this reads a full buffer from the offset, usually
      // running into later lines. The last byte is left out and stays 0 as a terminator.
      int got = Read(dat_file, ix_buf.offset, static_cast<uint16_t>(line_size - 1), line);
      len = std::max(0, got);
      for (int i = 0; i < len; i++)
        if (line[i] == '\r' || line[i] == 0) len = i;
      while (len > 0 && line[len - 1] == ' ') len--;
      // Wipes the text of the lines that follow, so that desc ends where this entry ends.
      std::memset(line + len, 0, static_cast<size_t>(line_size - len));
    }
  }
  set_split_line(line, len, level, e);
}

int32_t set_count_children(int32_t r, int level, const SetEntry& e) {
  int32_t first = set_first_child(r);
  if (first < 1) return 0;
  if (level == SET_SERIES_LEVEL && set_lookup_mode) {
    int32_t n = 0;
    int16_t got = Get(book_file, first);
    // The run ends at the first record with another code, or at a short read at the end of the
    // file.
    while (got == static_cast<int16_t>(sizeof link_buf) && std::memcmp(link_buf.code, e.code, 4) == 0) {
      n++;
      got = Getn(book_file);
    }
    return n;
  }
  // first was copied out before this call refills ix_buf. With first 40 and the next record's
  // first child 52 there are 12 children, but in an index of 45 records room cuts that to 6. For
  // the last record the next first child is 0, the difference is negative and the count is 0.
  int64_t n = static_cast<int64_t>(set_first_child(r + 1)) - first;
  int64_t room = static_cast<int64_t>(set_index_count()) - first + 1;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min(n, room)));
}

int32_t set_child_title(int32_t k) {
  if (!set_lookup_mode) return set_first_child(k);
  if (k < 1 || Get(book_file, k) < static_cast<int16_t>(sizeof link_buf)) return 0;
  // An item that is not found still stays in link_buf, where set_link_item can return it.
  int32_t at = ix_seek(&bookno, link_buf.item);
  return at < 0 ? 0 : cat_title_number(at);
}

// Points at six characters with no terminating NUL, and changes with the next BOOKFILE.DAT read,
// including those of set_count_children.
const char* set_link_item() { return set_lookup_mode ? link_buf.item : nullptr; }
