/*
 * Turns a block of search criteria into a list of titles, writes it to a work file and hands it to
 * the list browser. Each criteria list (authors, illustrators, publishers, words, Dewey ranges) is
 * looked up in an index; its entries are united, and the lists are then intersected in the shared
 * result. If no list has an entry, the catalog is read from end to end instead. sel_run_search
 * fills the file-level criteria and opens the search records before run_search makes one or two
 * passes and the weeding, so two searches cannot overlap. ESC sets one flag which the loops poll
 * and the steps test before they go on.
 */
#include "programs/search/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/files/ix.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/search/progress.h"
#include "programs/select/critfile.h"
#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/entries.h"
#include "titles/lookup.h"

// ---------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------

// Catalog files are read only: a missing one ends the program with
// "File not found" instead of being created empty by the open.
int16_t sel_open_catalog(const char* name, int16_t mode, void* buffer, size_t size) {
  // A leading '*' is dropped for the existence test and the message, but Open still gets the name
  // with it.
  const char* n = name[0] == '*' ? name + 1 : name;
  int h = plat_open(n, PLAT_O_READ);
  if (h < 0)
    err_file(n, "Open", "File not found", 0);
  else
    plat_close(h);
  return Open(name, mode, buffer, size);
}

namespace {

// A keeps the words with their '+' joins; B is the block that the lookups and tests read.
CriteriaBlock A, B;
// P and F are both derived from B in sel_run_search and must be rebuilt whenever B changes.
SelParams P;
SelFilter F;
CritTables T;
int item = 1, sub_item = 3;
// Once ESC has set this it stays set through all later steps, until sel_run_search clears it for a
// new search.
bool cancelled = false;
// Set when a pass got its hits from the indexes. Such hits carry a title number and nothing else,
// so trim must still test and complete them.
bool trimming_needed = false;
// Tells "no list had an entry yet" from "the lists left no title"; an empty result alone cannot
// show which.
bool applied = false;
bool pass2 = false;
int16_t misc_file = 0;
std::vector<SelHit> result;  // the running result

// Fills in the title number alone; item, flags and price stay zero until fill_entry_fields runs.
SelHit hit_of(int32_t misc_offset) {
  SelHit h{};
  h.title = cat_title_number(misc_offset);
  return h;
}

// After the first ESC the keyboard is not polled again, so nested loops can each ask and get the
// same answer.
bool esc_pressed() {
  if (cancelled) return true;
  if (kbd_poll() == KBD_ESC) cancelled = true;
  return cancelled;
}

int16_t open_catalog(const char* name, int16_t mode, void* buffer = nullptr, size_t size = 0) {
  return sel_open_catalog(name, mode, buffer, size);
}

// The index reader refuses a missing index with "File not found" itself.
void ix_open_catalog(const char* name, const CatIndexShape& s, IndexControl* ic) {
  ix_open(name, s.page, s.key, s.slots, ic);
}

long file_length(int16_t f) { return fio_slot(f) ? (long)fio_slot(f)->length : 0; }

// The search records of titles asked for in title-number order come from
// one window of BOOKMISC.DAT read at a time.
constexpr int32_t WINDOW_RECORDS = 1365;  // Read moves at most 32767 bytes
// A record takes 24 bytes, so a full window is 1365 * 24 = 32760 bytes; one record more would pass
// the limit.
MiscRecord misc_window[WINDOW_RECORDS];
// A count of 0 means that nothing is held, and the next request reads from disk.
int32_t window_first = 0, window_count = 0;

// The search record of hit i of v (in title-number order). A window is read
// from that title only as far as the last later hit it can hold, so that
// scattered hits do not each cost a whole window.
bool read_misc(const std::vector<SelHit>& v, size_t i, MiscRecord* m) {
  const int32_t title = v[i].title;
  if (title < window_first || title >= window_first + window_count) {
    // For hits 100, 250 and 2000 the read starts at 100 and stops at 250, because 2000 lies 1900
    // titles on; 151 records are read and title 2000 gets a read of its own later. A title lower
    // than the first also stops the loop, so the record count cannot drop below 1.
    int32_t last = title;
    for (size_t j = i + 1; j < v.size() && v[j].title >= title && v[j].title - title < WINDOW_RECORDS;
         j++)
      last = v[j].title;
    const int32_t records = last - title + 1;
    int16_t got = Read(misc_file, cat_misc_offset(title), (uint16_t)(records * CAT_MISC_LEN),
                       misc_window);
    window_first = title;
    // A short read shrinks the window to the whole records received; a later hit beyond them
    // starts a new read.
    window_count = got < 0 ? 0 : got / CAT_MISC_LEN;
    if (window_count == 0) return false;
  }
  *m = misc_window[title - window_first];
  return true;
}

// Shared by scan_catalog and trim, so hits found either way end up with the same fields. The item
// number is six bytes with no terminator.
void fill_entry_fields(SelHit* h, const MiscRecord& m) {
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&m);
  memcpy(h->item, m.item, 6);
  h->flags = sel_entry_flags(F, raw);
  h->price = sel_misc_price(raw);
}

// ---------------------------------------------------------------------------
// Index scans
// ---------------------------------------------------------------------------

// Postings of one key (or key prefix) of the kind mask.
std::vector<SelHit> keyword_range_scan(IndexControl* ix, int16_t ptr, const char* text, int length,
                                       bool word, uint8_t kinds) {
  // The index gives the place in the posting file where a key's postings start; they run to the
  // start of the end key's postings. A posting is five bytes: the offset of a search record, then
  // a byte of kind bits.
  std::vector<SelHit> out;
  SelScanKey k;
  sel_scan_key(text, length, word, &k);
  prog_key(std::string(text, (size_t)length));
  int32_t start = ix_seek(ix, k.key);
  if (start < 0) return out;
  int32_t end = -1;
  if (k.has_end) end = ix_seek(ix, k.end);
  // Without an end key, or when its seek finds nothing, the postings run to the end of the file.
  if (end < 0) end = (int32_t)file_length(ptr);
  static uint8_t buf[5 * 6553];  // Read moves at most 32767 bytes
  for (int32_t pos = start; pos + 5 <= end;) {
    // Rounded down to whole postings: 12 bytes left would ask for 10.
    int32_t want = std::min<int32_t>(end - pos, (int32_t)sizeof buf) / 5 * 5;
    int16_t got = Read(ptr, pos, (uint16_t)want, buf);
    if (got < 5) break;
    for (int i = 0; i + 5 <= got; i += 5) {
      // The partial list goes back to the caller, which must test the cancelled flag before using
      // it.
      if (esc_pressed()) return out;
      prog_examined(1);
      // One key can have postings of several kinds, so a word used as a publisher is passed over
      // in an author search.
      if (!(buf[i + 4] & kinds)) continue;
      int32_t off;
      memcpy(&off, buf + i, 4);
      out.push_back(hit_of(off));
      prog_count((long)out.size());
    }
    // Moves on by the whole postings received, so that after a short read the next one starts on a
    // posting boundary again.
    pos += got / 5 * 5;
  }
  prog_flush();
  return out;
}

// The set operations of the search, each logged under its name.
void sort_step(std::vector<SelHit>* r) {
  if (r->size() < 2) return;  // one entry is in order already
  prog_step("sorting");
  sel_sort_by_title_number(r);
}
void copy_step(std::vector<SelHit>* to, std::vector<SelHit>&& from) {
  prog_step("copying");
  *to = std::move(from);
}
// Appends without sorting or removing duplicates: a title found by two entries is in the list
// twice until trim drops one.
void combine_step(std::vector<SelHit>* to, const std::vector<SelHit>& from) {
  prog_step("combining");
  to->insert(to->end(), from.begin(), from.end());
  prog_total((long)to->size());
}
// Both lists must already be sorted by title number, since the intersection walks them side by
// side.
void intersect_step(std::vector<SelHit>* a, const std::vector<SelHit>& b) {
  prog_step("intersecting");
  sel_intersect_results(a, b);
  prog_total((long)a->size());
}

// One entry's result into the union of its criterion: the first copied,
// the others combined.
void unite_step(std::vector<SelHit>* uni, bool* united, std::vector<SelHit>&& r) {
  // The flag is needed because the union may still be empty after the first entry, if that entry
  // found nothing.
  if (!*united)
    copy_step(uni, std::move(r));
  else
    combine_step(uni, r);
  *united = true;
}

// A publisher or key-word entry: the AND of its comma-separated words.
std::vector<SelHit> search_word_entry(IndexControl* ix, int16_t ptr, const char* entry, int size,
                                      uint8_t kinds) {
  // For "ANIMALS,FRIENDSHIP" the first word's titles are copied and the second word's are
  // intersected with them.
  std::vector<SelHit> acc;
  bool first = true;
  int n = (int)strnlen(entry, (size_t)size);
  for (int s = 0; s < n;) {
    int e = s;
    while (e < n && entry[e] != ',') e++;
    // A scan key holds 15 bytes, so a longer word is looked up by its first 15 characters; the
    // rest is skipped up to the comma.
    int len = std::min(e - s, 15);
    // An empty part, as between two commas in a row, sets no condition.
    if (len > 0) {
      std::vector<SelHit> w = keyword_range_scan(ix, ptr, entry + s, len, true, kinds);
      // One word without titles empties the whole AND, so the remaining words are not looked up.
      if (cancelled || w.empty()) return {};
      sort_step(&w);
      if (first)
        copy_step(&acc, std::move(w));
      else
        intersect_step(&acc, w);
      first = false;
      if (acc.empty()) return acc;
    }
    s = e + 1;
  }
  return acc;
}

// Makes a criterion's union the running result (or ANDs it in).
void apply_union(std::vector<SelHit>& uni) {
  // The list had entries but no title met them, so no title can meet all the lists.
  if (uni.empty()) {
    result.clear();
  } else {
    sort_step(&uni);
    if (applied)
      intersect_step(&result, uni);
    else
      copy_step(&result, std::move(uni));
  }
  // Set for an empty union too; otherwise sel_search would take the list as unused and scan the
  // whole catalog.
  applied = true;
  prog_total((long)result.size());
}

void search_name_list(IndexControl* ix, int16_t ptr, const char* first, int size, bool names,
                      uint8_t kinds) {
  // A list of blank entries leaves both flags false and returns before apply_union, so it puts no
  // limit on the result.
  bool started = false, united = false;
  std::vector<SelHit> uni;
  for (int i = 0; i < 10 && !cancelled; i++) {
    const char* e = first + i * size;
    // The unsigned cast keeps characters above 127 from counting as blank.
    if ((unsigned char)e[0] <= ' ') continue;
    if (!started) {
      prog_reset_count();
      started = true;
    }
    std::vector<SelHit> r = names ? keyword_range_scan(ix, ptr, e, (int)strnlen(e, (size_t)size), false, kinds)
                                  : search_word_entry(ix, ptr, e, size, kinds);
    if (cancelled) break;
    unite_step(&uni, &united, std::move(r));
  }
  if (!started || cancelled) return;
  apply_union(uni);
}

// Seeks the lower end of each range in the Dewey index and walks the keys upward until one passes
// the upper end.
void search_dewey_ranges() {
  bool started = false, united = false;
  IndexControl ix{};
  std::vector<SelHit> uni;
  for (int i = 0; i < 10 && !cancelled; i++) {
    const char* from = B.dewey[i][DEW_INC_FROM];
    const char* thru = B.dewey[i][DEW_INC_THRU];
    if ((unsigned char)from[0] <= ' ') continue;
    if (!started) {
      prog_reset_count();
      // Opened at the first range in use, which is why the return for an unused list below has
      // nothing to close.
      ix_open_catalog(cat_paths.dewey_idx, CAT_IX_DEWEY, &ix);
      started = true;
    }
    char key[10] = {0};
    memcpy(key, from, strnlen(from, 8));
    prog_key(std::string(from, strnlen(from, 8)));
    std::vector<SelHit> r;
    int32_t p = ix_seek(&ix, key);
    while (p >= 0) {
      // Seven characters are compared: with an upper end of 599.999, a key that begins with
      // 599.999 is still taken, whatever follows it, and 600.000 ends the walk.
      if (memcmp(ix.key, thru, 7) > 0) break;
      if (esc_pressed()) break;
      prog_examined(1);
      // Here the index value is itself the offset of the search record; there is no posting file
      // between.
      r.push_back(hit_of(p));
      prog_count((long)r.size());
      p = ix_next(&ix);
    }
    if (cancelled) break;
    prog_flush();
    unite_step(&uni, &united, std::move(r));
  }
  if (!started) return;
  ix_close(&ix);
  if (cancelled) return;
  apply_union(uni);
}

// The whole catalog through the criteria filter.
void scan_catalog() {
  prog_step("searching");
  // Stays 0 for a book search, and this 0 selects the sequential read in the loop. A CD-ROM search
  // follows a file of 4-byte record offsets instead.
  int16_t cd = 0;
  if (P.title_type == '2') cd = open_catalog(cat_paths.cdromptr, FIO_BINARY);
  static MiscRecord chunk[1365];  // Read moves at most 32767 bytes
  int32_t pos = 0;
  int32_t cdpos = 0;
  for (;;) {
    int n;
    const MiscRecord* recs;
    MiscRecord one;
    int32_t base;
    if (cd) {
      int32_t off;
      if (Read(cd, cdpos, 4, &off) < 4) break;
      cdpos += 4;
      // A bad offset costs one title and not the scan, as the position in the offset file has
      // already moved on.
      if (off < 0 || Read(misc_file, off, CAT_MISC_LEN, &one) < CAT_MISC_LEN) continue;
      recs = &one, n = 1, base = off;
    } else {
      int16_t got = Read(misc_file, pos, (uint16_t)sizeof chunk, chunk);
      n = got / CAT_MISC_LEN;
      if (n <= 0) break;
      recs = chunk, base = pos;
      pos += n * CAT_MISC_LEN;
    }
    for (int i = 0; i < n; i++) {
      if (esc_pressed()) break;
      prog_examined(1);
      const uint8_t* raw = reinterpret_cast<const uint8_t*>(&recs[i]);
      if (pass2 && !sel_pass2_class(raw)) continue;
      if (!sel_match_criteria(F, raw)) continue;
      SelHit h = hit_of(base + i * CAT_MISC_LEN);
      // The record is at hand and already tested, so a scanned hit needs no trimming.
      fill_entry_fields(&h, recs[i]);
      result.push_back(h);
      prog_count((long)result.size());
    }
    if (cancelled) break;
  }
  if (cd) Close(cd);
}

// Makes one pass and leaves its hits in result, sorted by title number if they came from the
// indexes.
void sel_search() {
  applied = false;
  result.clear();
  prog_pass_start();
  int16_t ptr = open_catalog(cat_paths.keyword_ptr, FIO_BINARY);
  IndexControl ix{};
  ix_open_catalog(cat_paths.keyword_idx, CAT_IX_KEYWORD, &ix);
  struct List {
    const char* first;
    int size;
    bool names;
    uint8_t kinds;
  } lists[4] = {{B.authors[0], 16, true, CAT_KIND_AUTHOR},
                {B.illustrators[0], 16, true, CAT_KIND_ILLUSTRATOR},
                {B.publishers[0], 31, false, CAT_KIND_PUBLISHER},
                {B.words[0], 50, false, CAT_KIND_WORDS}};
  for (const List& l : lists) {
    search_name_list(&ix, ptr, l.first, l.size, l.names, l.kinds);
    // Further lists can just remove titles, so an empty result ends the lookups.
    if (cancelled || (applied && result.empty())) break;
  }
  ix_close(&ix);
  Close(ptr);
  if (cancelled) return;
  // The second pass leaves the ranges out on purpose: it looks for Fiction and Easy titles that
  // lie outside them.
  if (!pass2 && (!result.empty() || !applied)) search_dewey_ranges();
  if (cancelled) return;
  if (applied) {
    trimming_needed = true;
    if (pass2) {
      // Titles from the indexes must be Fiction or Easy in this pass.
      std::vector<SelHit> kept;
      for (size_t i = 0; i < result.size(); i++) {
        MiscRecord m;
        if (result[i].title > 0 && read_misc(result, i, &m) &&
            sel_pass2_class(reinterpret_cast<uint8_t*>(&m)))
          kept.push_back(result[i]);
      }
      result.swap(kept);
    }
    return;
  }
  prog_reset_count();
  scan_catalog();
  prog_flush();
}

// ---------------------------------------------------------------------------
// Weeding
// ---------------------------------------------------------------------------

void trim() {
  prog_reset_count();
  prog_step("trimming");
  std::vector<SelHit> kept;
  int32_t prev = 0;
  // Relies on the title-number order: duplicates are neighbours (12, 12, 15 becomes 12, 15), and
  // read_misc reads forward.
  for (size_t i = 0; i < result.size(); i++) {
    const SelHit& h = result[i];
    if (esc_pressed()) return;
    prog_examined(1);
    int32_t t = h.title;
    if (t <= 0) continue;
    bool dup = t == prev;
    prev = t;
    if (dup) continue;
    MiscRecord m;
    if (!read_misc(result, i, &m)) break;
    // The indexes answered for names, words and Dewey numbers alone; years, levels, reviews and
    // the other criteria are tested here.
    if (!sel_match_criteria(F, reinterpret_cast<uint8_t*>(&m))) continue;
    SelHit k = h;
    fill_entry_fields(&k, m);
    kept.push_back(k);
    prog_count((long)kept.size());
  }
  prog_flush();
  result.swap(kept);
}

// Walks the result through a test on each title's TitleRecord.
template <class Keep>
void weed(const char* name, Keep keep) {
  prog_reset_count();
  prog_step(name);
  prog_step("weeding");
  TitleRecord tr;
  int16_t tf = open_catalog(cat_paths.booktitl, cat_title_reclen, &tr, sizeof tr);
  std::vector<SelHit> kept;
  for (const SelHit& h : result) {
    if (esc_pressed()) break;
    prog_examined(1);
    if (h.title <= 0) continue;
    // Blanked before each Get, so that nothing of the previous title can remain in the buffer. The
    // page count is set to 0 because blanks would read as a large number.
    memset(&tr, ' ', sizeof tr);
    tr.pages = 0;
    Get(tf, h.title);
    if (!keep(tr)) continue;
    kept.push_back(h);
    prog_count((long)kept.size());
  }
  Close(tf);
  // After ESC the result keeps its titles from before this pass.
  if (cancelled) return;
  prog_flush();
  result.swap(kept);
}

void weed_plus_signs() {
  // The '+' joins live only in the block as entered.
  memcpy(&B, &A, sizeof B);
  // From here on B no longer holds the normalized words, so a pass that reads B has to come before
  // this one.
  bool plus = false;
  for (int i = 0; i < 10; i++) {
    B.words[i][49] = 0;
    cat_normalize_keys(B.words[i], ", .-", 1);
    if (strchr(B.words[i], '+')) plus = true;
  }
  // run_weeding looks at all 50 bytes of an entry; a '+' in the last byte or behind the end of the
  // text is gone by now.
  if (!plus) return;
  int16_t kit = open_catalog(cat_paths.bookkit, FIO_BINARY);
  static char text[4097];
  weed("checking plus signs", [&](const TitleRecord& tr) {
    // One matching entry is enough to keep a title, and the entries are tried up to the first
    // empty one.
    int n = ttl_read_kit_text(kit, tr.kit_offset, text);
    for (int i = 0; i < 10 && !crit_empty(B.words[i]); i++)
      if (ttl_text_has_phrases(text, n, B.words[i])) return true;
    return false;
  });
  Close(kit);
}

// Trimming comes first, so that the later passes, which read a title record for each hit, have
// fewer hits and no duplicates to read.
void run_weeding() {
  if (trimming_needed && !result.empty() && !cancelled) trim();
  if (P.title_type == '2' && sel_platforms_restricted(B, T) && !result.empty() && !cancelled)
    weed("checking platforms", [](const TitleRecord& tr) {
      return sel_platform_ok(B, T, sel_platform_word(tr.author));
    });
  // A lower limit of 0 means no limit on pages; both ends belong to the range.
  if (P.pages_low != 0 && !result.empty() && !cancelled)
    weed("checking pages", [](const TitleRecord& tr) {
      return P.pages_low <= tr.pages && tr.pages <= P.pages_high;
    });
  if (sel_has_excluded_deweys(B) && !result.empty() && !cancelled)
    weed("checking excluded Deweys", [](const TitleRecord& tr) {
      return !sel_dewey_excluded(B, tr.dewey);
    });
  bool words_plus = false;
  for (int i = 0; i < 10; i++)
    if (memchr(A.words[i], '+', 50)) words_plus = true;
  if (words_plus && !result.empty() && !cancelled) weed_plus_signs();
}

// ---------------------------------------------------------------------------
// Exits
// ---------------------------------------------------------------------------

void run_search() {
  trimming_needed = false;
  pass2 = false;
  sel_search();
  bool need_pass2 = false;
  for (int i = 0; i < 10; i++)
    if ((unsigned char)B.dewey[i][DEW_INC_FROM][0] >= '!') need_pass2 = true;
  // Needs a Dewey range as well as the Fiction or Easy mark: without a range, pass 1 has left out
  // no such titles.
  need_pass2 = need_pass2 && (B.classes[CLS_FICTION] == CRIT_MARK || B.classes[CLS_EASY] == CRIT_MARK);
  if (need_pass2 && !cancelled) {
    // sel_search clears the running result, so the hits of pass 1 are put aside first.
    std::vector<SelHit> first;
    copy_step(&first, std::vector<SelHit>(result));
    pass2 = true;
    sel_search();
    if (!cancelled) {
      combine_step(&result, first);
      // Puts a title found by both passes next to its copy, where trim can see the duplicate.
      sort_step(&result);
    }
  }
  if (!cancelled) run_weeding();
}

}  // namespace

// ---------------------------------------------------------------------------
// Work file 1: the result list
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Exits (the audiovisual search leaves the same ways)
// ---------------------------------------------------------------------------

static void release_tables() {
  cat_free_tables();
  cat_free_stop_words();
}

void sel_exit_to_menu(int item, int sub_item) {
  Close(-1);
  vid_drop_all_windows();
  crit_kill_work_files();
  release_tables();
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}

void sel_back_to_criteria(int item, int sub_item, const CriteriaBlock& a, const CriteriaBlock& b) {
  vid_drop_all_windows();
  vid_locate(21, 3);
  vid_printf("%c%cLoading selection program .....%c%c", VID_ATTR, vid_role[VID_ROLE_OTHER_FIELDS],
             VID_ATTR, 7);
  Close(-1);
  crit_kill_work_files();
  // Must follow the deletion of the work files, because the criteria file is one of them.
  crit_write_file(cat_paths.work[5], a, b);
  release_tables();
  Chain("%sQOBSELC1 %i %i %s AGAIN", cat_paths.program_dir, item, sub_item,
        cat_no_dne_msg[cat_dne_flag]);
}

void sel_write_result_file(const std::vector<SelHit>& result, char title_type) {
  const char* path = cat_paths.work[0];
  crit_kill(path);
  static ListHeader h;
  lst_init_header(&h);
  char* raw = reinterpret_cast<char*>(&h);
  // Author (15 bytes) and title (50 bytes) of the first hit go here; for an empty result they stay
  // blank.
  memset(raw + 286, ' ', 15);
  memset(raw + 301, ' ', 50);
  if (!result.empty()) {
    TitleRecord tr;
    int16_t tf = sel_open_catalog(cat_paths.booktitl, cat_title_reclen, &tr, sizeof tr);
    Get(tf, result[0].title);
    Close(tf);
    memcpy(raw + 286, tr.author, 15);
    memcpy(raw + 301, tr.title, 50);
  }
  memcpy(raw + LH_LIST_NUMBER, "   -", 4);
  ListTotals tot{};
  tot.titles = (int64_t)result.size();
  // Each hit counts as one copy; prices are added in cents, so three hits of 1250 give 37.50 in
  // the header.
  for (const SelHit& e : result) {
    tot.quantity += 1;
    tot.price += e.price;
    if (e.flags & ENTRY_PAPERBACK) tot.flag_titles += 1, tot.flag_qty += 1;
  }
  ttl_write_totals(&h, tot);
  raw[LH_TITLE_TYPE] = title_type;
  int16_t f = Open(path, FIO_BINARY);
  Write(f, 0, sizeof h, &h);
  static ListEntry buf[1024];  // Write moves at most 32767 bytes
  size_t n = 0;
  int32_t pos = LST_HEADER_SIZE;
  // Takes one turn more than there are hits: with 3 hits the fourth turn writes the buffered
  // three. An empty result leaves the header alone in the file.
  for (size_t i = 0; i <= result.size(); i++) {
    if (n == 1024 || (i == result.size() && n > 0)) {
      Write(f, pos, (uint16_t)(n * sizeof(ListEntry)), buf);
      pos += (int32_t)(n * sizeof(ListEntry));
      n = 0;
    }
    if (i == result.size()) break;
    ListEntry& e = buf[n++];
    memset(&e, 0, sizeof e);
    e.title_number = result[i].title;
    e.author_key = e.dewey_key = e.publisher_key = -1;
    e.quantity = 1;
    memcpy(e.item_number, result[i].item, 6);
    e.flags = (int16_t)result[i].flags;
    e.price = (int32_t)result[i].price;
  }
  Close(f);
}

bool sel_run_search(const CriteriaBlock& a, const CriteriaBlock& b, const CritTables& t,
                    std::vector<SelHit>* out) {
  A = a, B = b, T = t;
  B.title_type = B.title_type == '2' ? '2' : '1';
  sel_params_from(B, &P);
  sel_filter_build(B, T, &F);
  cancelled = false;
  misc_file = open_catalog(cat_paths.bookmisc, FIO_BINARY);
  // Forgets the records of an earlier search, which may have run on another catalog.
  window_first = window_count = 0;
  run_search();
  Close(misc_file);
  misc_file = 0;
  B = b;
  *out = result;
  // After ESC the caller still gets the hits so far, but false tells it not to use them.
  return !cancelled;
}

int sel_engine_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  item = cat_arg_int(1, 1);
  sub_item = cat_arg_int(2, 3);
  vid_current_window();
  vid_printf_at(0, 8, "%c%c2%c%c", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_ATTR, 7);
  // The exit does not return, so the code below can rely on both blocks being filled.
  if (!crit_read_file(cat_paths.work[5], &A, &B)) sel_exit_to_menu(item, sub_item);
  CritTables tables;
  crit_tables_from_catalog(&tables);
  vid_locate(21, 1);
  vid_clear_to_col(79);
  prog_open(B.log_flag == 1);
  // This engine searches books and CD-ROM titles only: any type but '2' is '1'.
  std::vector<SelHit> found;
  sel_run_search(A, B, tables, &found);
  if (!cancelled) {
    sel_write_result_file(result, P.title_type);
    cancelled = !prog_result((long)result.size());
  }
  prog_close();
  if (cancelled || result.empty()) sel_back_to_criteria(item, sub_item, A, B);
  vid_open_window(2, 23, 1, 78, 7);
  // The browser takes its settings from these globals, so they must be set before the call.
  ttl_title_type = P.title_type;
  ttl_list_record = 0;
  ttl_changes = 1;
  ttl_specific_mode = 0;
  int r = ttl_browse_list();
  vid_close_window();
  // A saved list leads to the main menu; any other outcome goes back to the criteria.
  if (r == TTL_SAVED) {
    for (int row = 21; row <= 23; row++) {
      vid_locate(row, 1);
      vid_clear_to_col(79);
    }
    vid_printf_at(22, 3, "Loading main program .....");
    sel_exit_to_menu(item, sub_item);
  }
  sel_back_to_criteria(item, sub_item, A, B);
}
