// Audiovisual catalog access: the key index with its postings, and the
// title records read through a sliding window.
#include "programs/select/avcat.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/codetab.h"
#include "services/startup.h"

AvPosting cat_av_posting = {-1, -1};
char cat_av_code[16];
AvTitle cat_av_title;
AvCardLines* cat_av_card = nullptr;

namespace {

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

int32_t get32(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int16_t get16(const void* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// ---------------------------------------------------------------------------
// Index module state
// ---------------------------------------------------------------------------

int16_t ix_file = 0;
int16_t ptr_file = 0;
AvIndexEntry ix_buf;
int32_t ix_count = 0;     // records of AVIX.IDX
int32_t ptr_size = 0;     // bytes of AVPTR.DAT
int32_t directory[AV_KEY_TYPES + 2];

char s_type[2];
char s_from[AV_KEY_LEN];
char s_thru[AV_KEY_LEN];
int s_len = 0;
int32_t s_record = 0;     // record of the current key
int32_t s_pos = 0;        // byte offset of the current posting
int32_t s_end = 0;        // end of the current key's postings
int32_t code_record = 0;
int32_t code_end = 0;
char code_type[2];

void no_result() { cat_av_posting = {-1, -1}; }

// Postings are read ahead in blocks: a key's list, and the lists of the
// keys after it, lie back to back in AVPTR.DAT.
constexpr int32_t POSTING_BLOCK = 4096 * AV_POSTING_LEN;
unsigned char posting_buf[POSTING_BLOCK];
int32_t posting_buf_start = 0;
int32_t posting_buf_len = 0;

// The posting at byte offset pos; 0 when it is not there whole.
int read_posting(int32_t pos, AvPosting* p);

void pad15(char out[AV_KEY_LEN], const char* text) {
  std::memset(out, ' ', AV_KEY_LEN);
  if (!text) return;
  size_t n = std::strlen(text);
  if (n > AV_KEY_LEN) n = AV_KEY_LEN;
  std::memcpy(out, text, n);
}

// Reads record r into ix_buf; 0 when it is not there whole.
int get_entry(int32_t r) {
  if (r < 1 || r > ix_count) return 0;
  return Get(ix_file, r) >= AV_INDEX_LEN;
}

// The key type as a number 0..20, or -1.
int parse_type(const char* type) {
  if (!type || type[0] < '0' || type[0] > '9' || type[1] < '0' || type[1] > '9') return -1;
  int c = (type[0] - '0') * 10 + (type[1] - '0');
  return c <= AV_KEY_TYPES ? c : -1;
}

// First record and end (exclusive) of a key type's range; 0 when the type
// has none. The directory (type 00) gives no postings.
int type_range(int c, int32_t* lo, int32_t* hi) {
  if (c < 1) return 0;
  *lo = directory[c];
  if (*lo < 1) return 0;
  *hi = directory[c + 1];
  if (*hi < 1 || *hi > ix_count + 1) *hi = ix_count + 1;
  return 1;
}

// The tests of a found record: its type, its key inside from..thru and a
// posting offset that is not negative.
int entry_matches() {
  if (std::memcmp(ix_buf.type, s_type, 2) != 0) return 0;
  if (std::memcmp(ix_buf.key, s_from, s_len) < 0) return 0;
  if (std::memcmp(ix_buf.key, s_thru, s_len) > 0) return 0;
  return get32(ix_buf.offset) >= 0;
}

// Takes the record in ix_buf (record r) as the current key: its postings'
// end, and its first posting. Returns 1 with the pair set.
int start_key(int32_t r) {
  int32_t first = get32(ix_buf.offset);
  int32_t end = ptr_size;
  if (r < ix_count) {
    if (!get_entry(r + 1)) return 0;
    end = get32(ix_buf.offset);
    if (end > ptr_size) end = ptr_size;
  }
  if (first >= end) return 0;
  AvPosting p;
  if (!read_posting(first, &p)) return 0;
  s_record = r;
  s_pos = first;
  s_end = end;
  cat_av_posting = p;
  return 1;
}

int read_posting(int32_t pos, AvPosting* p) {
  if (pos < 0) return 0;
  if (pos < posting_buf_start || pos + AV_POSTING_LEN > posting_buf_start + posting_buf_len) {
    int32_t want = ptr_size - pos < POSTING_BLOCK ? ptr_size - pos : POSTING_BLOCK;
    if (want < AV_POSTING_LEN) want = AV_POSTING_LEN;
    int16_t got = Read(ptr_file, pos, static_cast<uint16_t>(want), posting_buf);
    posting_buf_start = pos;
    posting_buf_len = got < 0 ? 0 : got;
    if (posting_buf_len < AV_POSTING_LEN) return 0;
  }
  const unsigned char* b = posting_buf + (pos - posting_buf_start);
  *p = {get32(b), get16(b + 4)};
  return 1;
}

// ---------------------------------------------------------------------------
// Annotation module state
// ---------------------------------------------------------------------------

constexpr int32_t WINDOW = 16384;
constexpr int32_t HALF = 8192;
constexpr uint16_t BLOCK_BYTES = WINDOW + 1 + AV_TEXT_BUF;  // 20480

unsigned char* block = nullptr;  // window, NUL guard, text buffer
int16_t an_file = 0;
int loaded = 0;
int at_eof = 0;                  // the window holds the end of the file
int32_t win_start = 0;
int32_t next_pos = 0;

char* text_buf() { return reinterpret_cast<char*>(block + WINDOW + 1); }

const char kEmpty[] = "";

void clear_title() {
  AvTitle& t = cat_av_title;
  std::memset(&t, 0, sizeof t);
  t.offset = -1;
  for (int i = 0; i < AV_SLOTS; i++) t.language[i] = t.format[i] = ' ';
  t.title = t.publisher = t.author = t.reviews = t.supplement = t.notes = kEmpty;
}

// Reads count bytes at the file offset into the window at `at`; the rest
// up to the window's end is zero-filled. A short read marks the end.
void fill(int32_t at, int32_t file_offset, int32_t count) {
  int16_t got = Read(an_file, file_offset, static_cast<uint16_t>(count), block + at);
  if (got < 0) got = 0;
  std::memset(block + at + got, 0, static_cast<size_t>(WINDOW - at - got));
  at_eof = got < count;
}

void copy_fixed(char* out, const unsigned char* src, int width, int upper) {
  std::memcpy(out, src, static_cast<size_t>(width));
  out[width] = 0;
  for (int i = 0; i < width; i++)
    if (out[i] == 0) out[i] = ' ';
  txt_trim(out);
  if (upper) txt_upper(out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Index module
// ---------------------------------------------------------------------------

void cat_av_index_open() {
  ptr_file = Open_read(cat_paths.avptr, FIO_BINARY);
  ptr_size = fio_slot(ptr_file)->length;
  posting_buf_start = posting_buf_len = 0;
  ix_file = Open_read(cat_paths.avix, AV_INDEX_LEN, &ix_buf);
  ix_count = Fheader(ix_file, 0);
  directory[0] = 1;
  int i = 1;
  for (; i <= AV_KEY_TYPES; i++) {
    // Record i is a directory record while i lies before the first record
    // of key type 1, which record 1 names.
    if (i > 1 && i >= directory[1]) break;
    if (!get_entry(i)) break;
    directory[i] = get32(ix_buf.offset);
    if (i == 1 && directory[1] <= 1) break;
  }
  for (; i <= AV_KEY_TYPES + 1; i++) directory[i] = -1;
  no_result();
}

void cat_av_index_close() {
  if (ix_file > 0) Close(ix_file);
  if (ptr_file > 0) Close(ptr_file);
  ix_file = ptr_file = 0;
  posting_buf_start = posting_buf_len = 0;
  no_result();
}

const int32_t* cat_av_type_directory() { return directory; }

int cat_av_index_find(const char* key_type, const char* from, const char* thru,
                      int compare_length) {
  s_type[0] = key_type && key_type[0] ? key_type[0] : ' ';
  s_type[1] = key_type && key_type[0] && key_type[1] ? key_type[1] : ' ';
  pad15(s_from, from);
  pad15(s_thru, thru);
  s_len = compare_length < 0 ? 0 : compare_length > AV_KEY_LEN ? AV_KEY_LEN : compare_length;
  s_record = 0;
  s_pos = s_end = 0;
  no_result();
  if (ix_file <= 0) return 0;
  int32_t lo, hi;
  if (!type_range(parse_type(s_type), &lo, &hi)) return 0;
  while (lo < hi) {
    int32_t mid = static_cast<int32_t>((static_cast<int64_t>(lo) + hi) / 2);
    if (!get_entry(mid)) return 0;
    if (std::memcmp(ix_buf.key, s_from, s_len) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (!get_entry(lo) || !entry_matches()) return 0;
  return start_key(lo);
}

int cat_av_index_next() {
  if (cat_av_posting.title_offset == -1 && cat_av_posting.item_key == -1) return 0;
  no_result();
  s_pos += AV_POSTING_LEN;
  if (s_pos < s_end) {
    AvPosting p;
    if (!read_posting(s_pos, &p)) return 0;
    cat_av_posting = p;
    return 1;
  }
  int32_t r = s_record + 1;
  if (!get_entry(r) || !entry_matches()) return 0;
  return start_key(r);
}

int cat_av_code_first(const char* key_type) {
  std::memset(cat_av_code, 0, sizeof cat_av_code);
  code_record = code_end = 0;
  int32_t lo, hi;
  if (ix_file <= 0 || !type_range(parse_type(key_type), &lo, &hi) || lo >= hi) return 0;
  code_record = lo;
  code_end = hi;
  // Only keys of the type: an empty type's range may begin at the next one.
  std::memcpy(code_type, key_type, 2);
  if (!get_entry(lo) || std::memcmp(ix_buf.type, code_type, 2) != 0) return 0;
  std::memcpy(cat_av_code, ix_buf.key, AV_KEY_LEN);
  return 1;
}

int cat_av_code_next() {
  std::memset(cat_av_code, 0, sizeof cat_av_code);
  if (code_record < 1) return 0;
  code_record++;
  if (code_record >= code_end || !get_entry(code_record) ||
      std::memcmp(ix_buf.type, code_type, 2) != 0) {
    code_record = 0;
    return 0;
  }
  std::memcpy(cat_av_code, ix_buf.key, AV_KEY_LEN);
  return 1;
}

// ---------------------------------------------------------------------------
// Annotation module
// ---------------------------------------------------------------------------

void cat_av_strip_quote(char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > 0 && text[n - 1] == '"') text[n - 1] = 0;
}

void cat_av_strip_period(char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > 0 && text[n - 1] == '.') text[n - 1] = 0;
}

int32_t cat_av_parse_record(const unsigned char* r, int32_t avail, int32_t offset) {
  clear_title();
  if (!block || avail < AV_REC_FIXED + 1) return 0;
  const void* end = std::memchr(r + AV_REC_FIXED, AV_RECORD_END,
                                static_cast<size_t>(avail - AV_REC_FIXED));
  if (!end) return 0;
  const int32_t n = static_cast<int32_t>(static_cast<const unsigned char*>(end) - r) - AV_REC_FIXED;
  // The six texts are split from the whole record; only then is each cut
  // to what the text buffer still holds.
  const unsigned char* field[6];
  int32_t flen[6];
  const unsigned char* p = r + AV_REC_FIXED;
  const unsigned char* stop = p + n;
  for (int f = 0; f < 6; f++) {
    const void* sep = std::memchr(p, AV_FIELD_END, static_cast<size_t>(stop - p));
    if (!sep) return 0;
    field[f] = p;
    flen[f] = static_cast<int32_t>(static_cast<const unsigned char*>(sep) - p);
    p = static_cast<const unsigned char*>(sep) + 1;
  }
  char* buf = text_buf();
  std::memset(buf, 0, AV_TEXT_BUF);
  const char* texts[6];
  int32_t used = 0;
  for (int f = 0; f < 6; f++) {
    int32_t room = AV_TEXT_BUF - used - 1;  // keeps a NUL for this field
    int32_t len = flen[f] < room ? flen[f] : room > 0 ? room : 0;
    texts[f] = used < AV_TEXT_BUF ? buf + used : buf + AV_TEXT_BUF - 1;
    if (len > 0) std::memcpy(buf + used, field[f], static_cast<size_t>(len));
    used += len + 1;
    if (used > AV_TEXT_BUF) used = AV_TEXT_BUF;
  }

  AvTitle& t = cat_av_title;
  t.offset = offset;
  t.length = AV_REC_FIXED + n + 1;
  t.pieces = static_cast<int8_t>(r[AV_OFF_PIECES]);
  copy_fixed(t.year, r + AV_OFF_YEAR, 4, 1);
  copy_fixed(t.dewey, r + AV_OFF_DEWEY, 9, 1);
  copy_fixed(t.interest, r + AV_OFF_INTEREST, 8, 0);
  for (char* fixed_text : {t.year, t.dewey, t.interest}) {
    cat_av_strip_quote(fixed_text);
    cat_av_strip_period(fixed_text);
  }
  for (int i = 0; i < AV_SLOTS; i++) {
    copy_fixed(t.item[i], r + AV_OFF_ITEM + AV_ITEM_LEN * i, AV_ITEM_LEN, 1);
    t.price[i] = get32(r + AV_OFF_PRICE + 4 * i);
    char c = static_cast<char>(r[AV_OFF_LANGUAGE + i]);
    t.language[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c == 0 ? ' ' : c;
    copy_fixed(t.price_note[i], r + AV_OFF_NOTE + 5 * i, 5, 0);
    c = static_cast<char>(r[AV_OFF_FORMAT + i]);
    t.format[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c == 0 ? ' ' : c;
  }
  t.title_key = get16(r + AV_OFF_KEY);
  // The texts lie in the buffer as writable copies.
  char* w[6];
  for (int f = 0; f < 6; f++) {
    w[f] = const_cast<char*>(texts[f]);
    cat_av_strip_quote(w[f]);
  }
  cat_av_strip_period(w[2]);  // author
  cat_av_strip_period(w[3]);  // reviews
  cat_av_strip_period(w[4]);  // supplementary text
  t.title = w[0];
  t.publisher = w[1];
  t.author = w[2];
  t.reviews = w[3];
  t.supplement = w[4];
  t.notes = w[5];
  return t.length;
}

void cat_av_annotation_open() {
  if (!block) {
    block = static_cast<unsigned char*>(mem_alloc_far(BLOCK_BYTES));
    if (!block) err_system("Memory allocation for AV annotation file", "20480", "Out of memory");
  }
  if (!cat_av_card) {
    cat_av_card = static_cast<AvCardLines*>(mem_alloc_far(sizeof(AvCardLines)));
    if (!cat_av_card) err_system("Memory allocation for annotation display", "8225", "Out of memory");
  }
  std::memset(block, 0, BLOCK_BYTES);
  if (an_file <= 0) an_file = Open_read(cat_paths.avan, FIO_BINARY);
  loaded = 0;
  clear_title();
}

void cat_av_annotation_close() {
  if (an_file > 0) Close(an_file);
  an_file = 0;
  mem_free_far(block);
  block = nullptr;
  mem_free_far(cat_av_card);
  cat_av_card = nullptr;
  loaded = 0;
  clear_title();
}

void cat_av_annotation_load() {
  if (an_file <= 0 || !block) return;
  int16_t got = Read(an_file, 0, static_cast<uint16_t>(WINDOW), block);
  if (got <= AV_REC_FIXED + 3) fio_fail(plain(cat_paths.avan), "Read", "File not found or too short");
  std::memset(block + got, 0, static_cast<size_t>(WINDOW - got));
  at_eof = got < WINDOW;
  win_start = 0;
  next_pos = 0;
  loaded = 1;
}

int32_t cat_av_annotation_read(int32_t offset) {
  if (offset < 0 || an_file <= 0) {
    clear_title();
    return 0;
  }
  if (!loaded) cat_av_annotation_load();
  int32_t pos = offset & (HALF - 1);
  if (win_start != offset - pos) {
    win_start = offset - pos;
    fill(0, win_start, WINDOW);
  }
  int32_t len = cat_av_parse_record(block + pos, WINDOW - pos, offset);
  next_pos = pos + len;
  return len;
}

int32_t cat_av_annotation_next() {
  if (an_file <= 0) {
    clear_title();
    return 0;
  }
  if (!loaded) cat_av_annotation_load();
  if (next_pos >= HALF) {
    std::memmove(block, block + HALF, HALF);
    win_start += HALF;
    next_pos -= HALF;
    if (!at_eof)
      fill(HALF, win_start + HALF, HALF);
    else
      std::memset(block + HALF, 0, HALF);
  }
  int32_t len = cat_av_parse_record(block + next_pos, WINDOW - next_pos, win_start + next_pos);
  next_pos += len;
  return len;
}

// ---------------------------------------------------------------------------
// Code tables
// ---------------------------------------------------------------------------

const char* cat_av_format_abbrev(char code) {
  const CodeTable& t = cat_tables[CT_AV_FORMAT];
  for (int i = 0; i < t.count; i++)
    if (t.entries[i].code[0] == code && code > ' ') return t.entries[i].abbrev;
  return "";
}

const char* cat_av_language_name(char code) {
  const CodeTable& t = cat_tables[CT_AV_LANGUAGE];
  for (int i = 1; i < t.count; i++)
    if (t.entries[i].code[0] == code) return t.entries[i].desc;
  return nullptr;
}
