/*
 * Writes the outcome of a search as a list file: a header, one entry an item, and totals.
 * sel_av_list_results follows the sorted running set, while sel_av_list_all walks the title file
 * and sorts afterwards. Both work on the title last read into cat_av_title and can filter it by
 * interest marks, which sel_av_interest_from must have stored beforehand. The header is written
 * twice, as a default at the start and complete at the end, because its counts and first title are
 * known only then.
 */
#include "programs/select/avsearch/avlisting.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/search/progress.h"
#include "programs/select/avcat.h"
#include "programs/select/avedit.h"
#include "programs/select/avsearch/avengine.h"
#include "programs/select/avsearch/avwork.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"

namespace {

char interest_marks[20];
// Zero means that no filter is needed, either because nothing is marked or because everything is.
int interest_count = 0;

// Drops one leading '*' from a directory name before it goes into the sort parameters.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// A level of the title's text: trimmed and cut at its first '.'.
std::string level(std::string s) {
  // Blank text gives an empty level; " 3.5 " gives "3".
  size_t a = s.find_first_not_of(' ');
  s = a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') + 1 - a);
  size_t dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(0, dot);
}

// Codes compare over at most three characters, and only at equal lengths.
bool same_level(const char* abbrev, const std::string& code) {
  const char* a = abbrev ? abbrev : "";
  size_t la = std::strlen(a);
  // Both sides are cut alike, so ABCD matches ABC, while 1 does not match 10.
  if (la > 3) la = 3;
  size_t lc = code.size() > 3 ? 3 : code.size();
  return la == lc && std::memcmp(a, code.data(), la) == 0;
}

// The list file: the default header with title type 4 as record 0.
int16_t start_list(ListHeader* h) {
  const char* list = cat_paths.work[0];
  crit_kill(list);
  lst_init_header(h);
  h->dir.title_type = '4';
  int16_t f = Open(list, FIO_BINARY);
  Write(f, 0, LST_HEADER_SIZE, h);
  return f;
}

// Entries are written only through here, which keeps the totals in step with the file.
void add_entry(WorkWriter<AvListEntry>* w, const AvListEntry& e, ListTotals* t) {
  w->put(e);
  ttl_totals_add(t, ttl_entry_share(e.quantity, e.price, cat_av_is_audio(e.item_number)), 1);
}

// The header of the finished list (first author and title from the title of
// entry 1, the totals) and the file cut behind entry n.
void sel_av_finish_result_file(int16_t f, int32_t n, ListTotals t) {
  // Needs the annotation file open and the entries flushed, since it reads entry 1 back and then
  // its title. With n = 0, or if either read fails, author and title stay blank.
  ListHeader h;
  if (Read(f, 0, LST_HEADER_SIZE, &h) < LST_HEADER_SIZE) lst_init_header(&h);
  const char* author = "";
  const char* title = "";
  AvListEntry first;
  if (n > 0 && Read(f, LST_HEADER_SIZE, sizeof first, &first) == sizeof first &&
      cat_av_annotation_read(first.title_offset) > 0) {
    author = cat_av_title.author;
    title = cat_av_title.title;
  }
  txt_set_fixed(h.dir.first_author, author, sizeof h.dir.first_author, 0);
  txt_set_fixed(h.dir.first_title, title, sizeof h.dir.first_title, 0);
  h.dir.title_type = '4';
  std::memcpy(h.dir.list_number, "   -", 4);
  t.titles = n;
  ttl_write_totals(&h, t);
  Write(f, 0, LST_HEADER_SIZE, &h);
  // A writer placed behind entry n cuts the file there; for n = 0 only the header remains.
  WorkWriter<AvListEntry> cut(f, LST_HEADER_SIZE + n * LST_ENTRY_SIZE);
  cut.cut();
}

}  // namespace

void sel_av_interest_from(const CriteriaBlock& b) {
  std::memcpy(interest_marks, b.interest, sizeof interest_marks);
  int n = cat_tables[CT_AV_INTEREST].count;
  int k = 0;
  for (int i = 0; i < n && i < 20; i++)
    if (interest_marks[i] == CRIT_MARK) k++;
  // Every level marked is the same as none, so the count becomes 0 and callers can skip the
  // filter.
  interest_count = k == n ? 0 : k;
}

int sel_av_interest_marked() { return interest_count; }

// Tests the title now in cat_av_title. i is the first table entry equal to its low level, j one
// past the last entry equal to its high level. Levels at entries 2 and 5 give i = 2, j = 6, so
// marks 2 to 5 are looked at. An unknown level leaves i = n or j = 0, the loop is empty and the
// title fails.
int sel_av_interest_match() {
  const CodeTable& t = cat_tables[CT_AV_INTEREST];
  const int n = t.count < 20 ? t.count : 20;
  std::string text = cat_av_title.interest;
  size_t first = text.find('-'), last = text.rfind('-');
  std::string low = level(first == std::string::npos ? text : text.substr(0, first));
  std::string high = first == std::string::npos ? low : level(text.substr(last + 1));
  int i = n, j = 0;
  for (int k = 0; k < n; k++)
    if (same_level(t.entries[k].abbrev, low)) {
      i = k;
      break;
    }
  for (int k = n - 1; k >= 0; k--)
    if (same_level(t.entries[k].abbrev, high)) {
      j = k + 1;
      break;
    }
  for (int k = i; k < j; k++)
    if (interest_marks[k] == CRIT_MARK) return 1;
  return 0;
}

int32_t sel_av_list_results(int interest_filter) {
  cat_av_annotation_open();
  int16_t in = Open(sel_av_running_file(), FIO_BINARY);
  ListHeader h;
  int16_t out = start_list(&h);
  WorkReader<ResultRecord> r(in, 0, static_cast<int32_t>(fio_slot(in)->length / 8));
  WorkWriter<AvListEntry> w(out, LST_HEADER_SIZE);
  ListTotals t{};
  prog_reset_count();
  prog_step("listing");
  ResultRecord rec;
  while (r.next(&rec)) {
    // ESC only ends the loop. The list is still completed and closed, and the -1 at the end tells
    // the caller.
    if (sel_av_poll_esc()) break;
    prog_examined(1);
    // A title that cannot be read is left out; no other title stands in.
    // (The items of one title follow each other: it is read once.)
    if (cat_av_title.offset != rec.title_offset && cat_av_annotation_read(rec.title_offset) <= 0) continue;
    if (interest_filter && !sel_av_interest_match()) continue;
    AvListEntry e;
    // The two low bits of the item key are the slot, also for negative keys: -5 & 3 is 3.
    ttl_av_make_entry(&e, rec.item_key & 3);
    e.item_key = rec.item_key;
    add_entry(&w, e, &t);
    prog_listing(w.count());
  }
  // Must come before the header is finished, which reads entry 1 from the file and not from the
  // buffer.
  w.flush();
  prog_flush();
  Close(in);
  sel_av_finish_result_file(out, w.count(), t);
  Close(out);
  cat_av_annotation_close();
  return sel_av_cancelled() ? -1 : w.count();
}

int32_t sel_av_list_all(int interest_filter) {
  cat_av_annotation_open();
  ListHeader h;
  int16_t out = start_list(&h);
  WorkWriter<AvListEntry> w(out, LST_HEADER_SIZE);
  ListTotals t{};
  prog_reset_count();
  prog_step("searching");
  while (cat_av_annotation_next() > 0) {
    if (sel_av_poll_esc()) break;
    if (interest_filter && !sel_av_interest_match()) continue;
    for (int slot = 0; slot < AV_SLOTS; slot++) {
      // An item number starting with a blank or zero byte is an unused slot. The cast keeps
      // characters above 127 from counting as negative.
      if (static_cast<unsigned char>(cat_av_title.item[slot][0]) <= ' ') continue;
      AvListEntry e;
      ttl_av_make_entry(&e, slot);
      add_entry(&w, e, &t);
      prog_examined(1);
    }
  }
  w.flush();
  const int32_t n = w.count();
  prog_flush();
  prog_total(n);
  Close(out);
  cat_av_annotation_close();
  // The title file's order need not be that of the keys, so the closed list is sorted by path. A
  // cancelled or one-entry list is left as it is.
  if (!sel_av_cancelled() && n >= 2) {
    // The editor's order: item keys as signed numbers.
    prog_step("sorting");
    char params[640];
    std::snprintf(params, sizeof params, "%s,,%s,%i,4096", cat_paths.work[0], plain(cfg_device.temp_dir),
                  LST_ENTRY_SIZE);
    Filesort(params, AV_LIST_SORT_KEY);
  }
  prog_step("listing");
  prog_listing(n);
  prog_flush();
  // The header is finished only after the sort, because entry 1 may have changed. The annotation
  // file is opened again to read that entry's title.
  cat_av_annotation_open();
  out = Open(cat_paths.work[0], FIO_BINARY);
  sel_av_finish_result_file(out, n, t);
  Close(out);
  cat_av_annotation_close();
  return sel_av_cancelled() ? -1 : n;
}
