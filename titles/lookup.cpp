// Title lookup: form, index searches, match browse and adding a match.
#include "titles/lookup.h"

#include <cstdio>
#include <cstring>

#include "lib/files/chk.h"
#include "lib/files/files.h"
#include "lib/files/filesort.h"
#include "lib/files/ix.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "services/card.h"

TtlCriteria ttl_criteria;

namespace {

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }
const char* match_file() { return cat_paths.work[1]; }  // $$$$$$$$.2
const char* step_file() { return cat_paths.work[2]; }   // $$$$$$$$.3

int esc_pressed() { return kbd_poll() == KBD_ESC; }

// Postings of KEYWORD.PTR read at a time (5 bytes each, one Read).
constexpr int MATCH_CHUNK = 32765 / 5;

// Match files (a list header, then entries) are written and read a block of
// entries per transfer: one system call per entry made a lookup on a large
// catalog take a quarter of a second.
constexpr int MATCH_BLOCK = 32767 / LST_ENTRY_SIZE;
static_assert(MATCH_BLOCK * LST_ENTRY_SIZE <= 32767, "one Read or Write moves a block");

struct MatchWriter {
  int16_t file;
  int32_t count;    // entries written, the buffered ones included
  int32_t flushed;  // entries in the file
  bool in_order;    // title numbers never went down
  int32_t last;     // title number of the last entry
  ListEntry block[MATCH_BLOCK];
};

void match_flush(MatchWriter* w) {
  int32_t n = w->count - w->flushed;
  if (n <= 0) return;
  Write(w->file, LST_HEADER_SIZE + w->flushed * LST_ENTRY_SIZE,
        static_cast<uint16_t>(n * LST_ENTRY_SIZE), w->block);
  w->flushed = w->count;
}

void match_begin(MatchWriter* w, const char* name) {
  Kill(plain(name));
  w->file = Open(name, FIO_BINARY);
  static ListHeader header;
  lst_init_header(&header);
  Write(w->file, 0, LST_HEADER_SIZE, &header);
  w->count = w->flushed = 0;
  w->in_order = true;
}

void match_put(MatchWriter* w, const ListEntry& e) {
  if (w->count > 0 && e.title_number < w->last) w->in_order = false;
  w->last = e.title_number;
  if (w->count - w->flushed == MATCH_BLOCK) match_flush(w);
  w->block[w->count - w->flushed] = e;
  w->count++;
}

void match_add(MatchWriter* w, int32_t misc_offset) {
  ListEntry e;
  std::memset(&e, 0, sizeof e);
  e.title_number = cat_title_number(misc_offset);
  e.author_key = e.dewey_key = e.publisher_key = -1;
  e.quantity = 1;
  match_put(w, e);
}

void match_end(MatchWriter* w) {
  match_flush(w);
  Close(w->file);
}

// A match file read in sequence; a short read ends it.
struct MatchReader {
  int16_t file;
  int32_t count;
  int32_t next;                  // entry number of the next get
  int32_t first, have;           // entries first .. first + have - 1 in block
  ListEntry block[MATCH_BLOCK];
};

void reader_open(MatchReader* r, const char* name) {
  r->file = Open(name, FIO_BINARY);
  long size = fio_slot(r->file)->length;
  r->count = size > LST_HEADER_SIZE ? static_cast<int32_t>((size - LST_HEADER_SIZE) / LST_ENTRY_SIZE) : 0;
  r->next = 1;
  r->first = 1;
  r->have = 0;
}

int reader_get(MatchReader* r, ListEntry* out) {
  if (r->next > r->count) return 0;
  if (r->next >= r->first + r->have) {
    int32_t n = r->count - r->next + 1;
    if (n > MATCH_BLOCK) n = MATCH_BLOCK;
    int16_t got = Read(r->file, LST_HEADER_SIZE + (r->next - 1) * LST_ENTRY_SIZE,
                       static_cast<uint16_t>(n * LST_ENTRY_SIZE), r->block);
    r->first = r->next;
    r->have = got > 0 ? got / LST_ENTRY_SIZE : 0;
    if (r->have == 0) return 0;
  }
  *out = r->block[r->next - r->first];
  r->next++;
  return 1;
}

// Opens the match file for its rewrite in place: kept matches are written
// at positions 1, 2, ... while a reader walks ahead of them (a block is
// written only over entries the reader has taken).
void rewrite_begin(MatchWriter* w) {
  w->file = Open(match_file(), FIO_BINARY);
  w->count = w->flushed = 0;
  w->in_order = true;
}

// Closes the rewrite and cuts the file after the kept matches.
void rewrite_end(MatchWriter* w) {
  match_end(w);
  int h = plat_open(plain(match_file()), PLAT_O_RDWR);
  if (h >= 0) {
    plat_set_size(h, LST_HEADER_SIZE + static_cast<int64_t>(w->count) * LST_ENTRY_SIZE);
    plat_close(h);
  }
}

// Sorts the step's matches by title number and intersects them with the
// result so far. Returns -1 when ESC cancelled, else the result's count.
int32_t combine(int* have_result, bool in_order) {
  long size = lst_file_size(step_file());
  // Postings of one key come in title order already: no sort needed.
  if (!in_order && size >= LST_HEADER_SIZE + 2 * LST_ENTRY_SIZE) {
    char params[640];  // two names and a directory
    std::snprintf(params, sizeof params, "%s,,%s,%i,4096", step_file(), plain(cfg_device.temp_dir),
                  LST_ENTRY_SIZE);
    Filesort(params, "0,4,SI");
  }
  static MatchReader a, b;
  static MatchWriter w;
  ListEntry x, y;
  if (!*have_result) {
    // The first result, each title once: a prefix key posts a title once
    // for every word of it that begins so ("BAS*": Basketball Basics).
    *have_result = 1;
    reader_open(&b, step_file());
    match_begin(&w, match_file());
    int32_t last = 0;
    int cancelled = 0;
    while (reader_get(&b, &y)) {
      if (esc_pressed()) {
        cancelled = 1;
        break;
      }
      if (w.count > 0 && y.title_number == last) continue;
      last = y.title_number;
      match_put(&w, y);
    }
    Close(b.file);
    match_end(&w);
    Kill(plain(step_file()));
    return cancelled ? -1 : w.count;
  }
  // Both files in title-number order: keep the titles found in both.
  reader_open(&a, match_file());
  reader_open(&b, step_file());
  rewrite_begin(&w);
  int more_a = reader_get(&a, &x), more_b = reader_get(&b, &y);
  int cancelled = 0;
  while (more_a && more_b) {
    if (esc_pressed()) {
      cancelled = 1;
      break;
    }
    if (x.title_number < y.title_number) {
      more_a = reader_get(&a, &x);
    } else if (x.title_number > y.title_number) {
      more_b = reader_get(&b, &y);
    } else {
      int32_t t = x.title_number;
      match_put(&w, x);
      while (more_a && x.title_number == t) more_a = reader_get(&a, &x);
      while (more_b && y.title_number == t) more_b = reader_get(&b, &y);
    }
  }
  Close(a.file);
  Close(b.file);
  rewrite_end(&w);
  Kill(plain(step_file()));
  return cancelled ? -1 : w.count;
}

// Exact lookup of an item number or ISBN. Returns -1 on ESC, else the
// result count after combining.
int32_t exact_lookup(const char* index, CatIndexShape shape, const char* key, int* have_result,
                     int32_t* found) {
  static MatchWriter w;
  match_begin(&w, step_file());
  IndexControl ix{};
  ix_open(index, shape.page, shape.key, shape.slots, &ix);
  char want[16];
  std::memcpy(want, key, shape.key);
  // Item numbers: a blank and '-' at the sixth place are the same number,
  // so the scan starts at the blank form and runs past the '-' form.
  int item = shape.key == 6 && (want[5] == ' ' || want[5] == '-');
  if (item) want[5] = ' ';
  int32_t p = ix_seek(&ix, want);
  int cancelled = 0;
  while (p >= 0) {
    if (esc_pressed()) {
      cancelled = 1;
      break;
    }
    const char* cur = reinterpret_cast<const char*>(ix.key);
    if (item) {
      if (std::memcmp(cur, want, 5) != 0 || static_cast<unsigned char>(cur[5]) > '-') break;
      if (ttl_item_equal(cur, want)) match_add(&w, p);
    } else {
      if (std::memcmp(cur, want, shape.key) != 0) break;
      match_add(&w, p);
    }
    p = ix_next(&ix);
  }
  ix_close(&ix);
  *found = w.count;
  match_end(&w);
  if (cancelled) return -1;
  return combine(have_result, w.in_order);
}

// The key range of one word, searched among KEYWORD.PTR's postings.
int32_t word_search(const char* word, int whole, uint8_t kind, int* have_result) {
  char key[16];
  std::memset(key, 0, sizeof key);
  int len = static_cast<int>(std::strlen(word));
  if (len > 15) len = 15;
  std::memcpy(key, word, len);
  // A '*' after the first character cuts the key there: a prefix key.
  for (int i = 1; i < len; i++)
    if (key[i] == '*') {
      std::memset(key + i, 0, 16 - i);
      len = i;
      whole = 0;
      break;
    }
  if (whole) {
    std::memset(key + len, ' ', 15 - len);
    len = 15;
  }
  // The end key: the last character raised by one, with a carry.
  char end[16];
  std::memcpy(end, key, 16);
  int last = whole ? 14 : len - 1;  // a whole-word key: its last blank
  int all_carried = 1;
  for (int i = last; i >= 0; i--) {
    unsigned char c = static_cast<unsigned char>(end[i]) + 1;
    if (c >= '~') {
      end[i] = ' ';
      continue;
    }
    end[i] = static_cast<char>(c);
    all_carried = 0;
    break;
  }
  IndexControl ix{};
  ix_open(cat_paths.keyword_idx, CAT_IX_KEYWORD.page, CAT_IX_KEYWORD.key, CAT_IX_KEYWORD.slots,
          &ix);
  int16_t ptr = Open(cat_paths.keyword_ptr, FIO_BINARY);
  long ptr_size = lst_file_size(cat_paths.keyword_ptr);
  int32_t start = ix_seek(&ix, key);
  if (start < 0) start = static_cast<int32_t>(ptr_size);
  int32_t stop = all_carried ? -1 : ix_seek(&ix, end);
  if (stop < 0) stop = static_cast<int32_t>(ptr_size);
  ix_close(&ix);

  static MatchWriter w;
  match_begin(&w, step_file());
  static KeywordPosting chunk[MATCH_CHUNK];
  int cancelled = 0;
  for (int32_t off = start; off < stop;) {
    if (esc_pressed()) {
      cancelled = 1;
      break;
    }
    int32_t want = (stop - off) / 5;
    if (want > MATCH_CHUNK) want = MATCH_CHUNK;
    if (want <= 0) break;
    int16_t got = Read(ptr, off, static_cast<uint16_t>(want * 5), chunk);
    int32_t whole_postings = got / 5;
    for (int32_t i = 0; i < whole_postings; i++)
      if (chunk[i].kind & kind) match_add(&w, cat_posting_offset(chunk[i]));
    if (whole_postings < want) break;  // a short read ends the postings
    off += whole_postings * 5;
  }
  Close(ptr);
  match_end(&w);
  if (cancelled) return -1;
  return combine(have_result, w.in_order);
}

// Squeezes a copy of a criterion.
void squeezed(const char* text, const char* seps, int drop, char* out, size_t size) {
  std::snprintf(out, size, "%s", text);
  cat_normalize_keys(out, seps, drop);
}

// Keeps the matches of the list's kind (CD-ROM or not) and, for a '+' title
// criterion, those whose kit text holds every phrase. Returns the count or
// -1 on ESC.
int32_t filter_matches() {
  char phrases[64];
  squeezed(ttl_criteria.title, ", .-", 1, phrases, sizeof phrases);
  int use_phrases = std::strchr(phrases, '+') != nullptr;
  int16_t kit = use_phrases ? Open(cat_paths.bookkit, FIO_BINARY) : 0;
  static char text[4097];
  static MatchReader r;
  static MatchWriter w;
  reader_open(&r, match_file());
  rewrite_begin(&w);
  ListEntry m;
  int cancelled = 0;
  while (reader_get(&r, &m)) {
    if (esc_pressed()) {
      cancelled = 1;
      break;
    }
    if (m.title_number < 1 || !ttl_read_title(m.title_number)) continue;
    int cd = cat_is_cdrom_type(ttl_title_buf.misc.type);
    if ((ttl_title_type == '2') != (cd != 0)) continue;
    if (use_phrases) {
      int len = ttl_read_kit_text(kit, ttl_title_buf.kit_offset, text);
      if (!ttl_text_has_phrases(text, len, phrases)) continue;
    }
    match_put(&w, m);
  }
  Close(r.file);
  if (kit > 0) Close(kit);
  rewrite_end(&w);
  return cancelled ? -1 : w.count;
}

}  // namespace

int ttl_item_equal(const char* a, const char* b) {
  if (std::memcmp(a, b, 5) != 0) return 0;
  char x = a[5] == '-' ? ' ' : a[5];
  char y = b[5] == '-' ? ' ' : b[5];
  return x == y;
}

int ttl_text_has_phrases(const char* text, int len, const char* criterion) {
  static char hay[4097];
  if (len > 4096) len = 4096;
  if (len < 0) len = 0;
  std::memcpy(hay, text, len);
  hay[len] = 0;
  for (int i = 0; i < len; i++)
    if (hay[i] == 0) hay[i] = ' ';
  const char* p = criterion;
  while (*p) {
    const char* comma = std::strchr(p, ',');
    size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    char part[64];
    if (n >= sizeof part) n = sizeof part - 1;
    std::memcpy(part, p, n);
    part[n] = 0;
    for (size_t i = 0; i < n; i++)
      if (part[i] == '+') part[i] = ' ';
    char* star = std::strchr(part + (n > 0 ? 1 : 0), '*');
    if (star) *star = 0;
    if (part[0] && txt_find_text_nocase(0, hay, part) < 0) return 0;
    if (!comma) break;
    p = comma + 1;
  }
  return 1;
}

int ttl_read_kit_text(int16_t kit, int32_t offset, char* buf) {
  int len = 0;
  if (kit > 0 && offset >= 0) len = Read(kit, offset, 4096, buf);
  if (len < 0) len = 0;
  const void* end = std::memchr(buf, 0x1D, len);
  if (!end) end = std::memchr(buf, 0xD3, len);
  if (end) len = static_cast<int>(static_cast<const char*>(end) - buf);
  buf[len] = 0;
  return len;
}

int32_t ttl_search_titles(int* item_not_found, int* isbn_not_found) {
  *item_not_found = *isbn_not_found = 0;
  Kill(plain(match_file()));
  int have = 0;
  int32_t count = 0;
  int others = ttl_criteria.author[0] || ttl_criteria.title[0] || ttl_criteria.publisher[0];
  if (ttl_criteria.item[0]) {
    int32_t found = 0;
    count = exact_lookup(cat_paths.bookno_idx, CAT_IX_BOOKNO, ttl_criteria.item, &have, &found);
    if (count < 0) return -1;
    if (found > 0) return filter_matches();
    if (!others && !ttl_criteria.isbn[0]) return 0;
    *item_not_found = 1;
    have = 0;
    Kill(plain(match_file()));
  }
  if (ttl_criteria.isbn[0]) {
    int32_t found = 0;
    count = exact_lookup(cat_paths.isbn_idx, CAT_IX_ISBN, ttl_criteria.isbn, &have, &found);
    if (count < 0) return -1;
    if (found > 0) return filter_matches();
    if (!others) return 0;
    *isbn_not_found = 1;
    have = 0;
    Kill(plain(match_file()));
  }
  char words[64];
  if (ttl_criteria.author[0]) {
    squeezed(ttl_criteria.author, ", .-+", 0, words, sizeof words);
    words[15] = 0;
    count = word_search(words, 0, CAT_KIND_AUTHOR, &have);
    if (count <= 0) return count;
  }
  struct Step {
    const char* text;
    uint8_t kind;
    int prefix_from;  // a last word starting beyond this may have been cut
  };
  const Step steps[] = {{ttl_criteria.title, CAT_KIND_TITLE, 35},
                        {ttl_criteria.publisher, CAT_KIND_PUBLISHER, 15}};
  for (const Step& s : steps) {
    if (!s.text[0]) continue;
    squeezed(s.text, ", .-+", 1, words, sizeof words);
    char* w = words;
    while (*w) {
      char* comma = std::strchr(w, ',');
      if (comma) *comma = 0;
      int is_last = comma == nullptr;
      // The last word's place in the typed text decides whether the
      // field's width may have cut it: its last occurrence there.
      int at = -1;
      if (is_last)
        for (int f = txt_find_text_nocase(0, s.text, w); f >= 0;
             f = txt_find_text_nocase(f + 1, s.text, w))
          at = f;
      int whole = !(is_last && at > s.prefix_from);
      count = word_search(w, whole, s.kind, &have);
      if (count <= 0) return count;
      if (!comma) break;
      w = comma + 1;
    }
  }
  if (!have) return 0;
  return filter_matches();
}
