#include "programs/select/avsearch/avengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/search/progress.h"
#include "programs/select/avcat.h"
#include "programs/select/avsearch/avlisting.h"
#include "programs/select/avsearch/avwork.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"

namespace {

bool cancelled = false;
bool running_set = false;
int32_t result_count = 0;
int32_t scan_count = 0;

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// ESC at a record cancels the search; other keys are not for the search.
bool esc() {
  if (cancelled) return true;
  if (kbd_poll() == KBD_ESC) cancelled = true;
  return cancelled;
}

int32_t cancel_with(int16_t f1, int16_t f2 = 0) {
  if (f1) Close(f1);
  if (f2) Close(f2);
  cancelled = true;
  return -1;
}

int32_t records_in(int16_t f) {
  FileSlot* s = fio_slot(f);
  return s ? static_cast<int32_t>(s->length / static_cast<int32_t>(sizeof(ResultRecord))) : 0;
}

// Opens an existing result file, or creates an empty one (which Close
// deletes again).
int16_t open_set(const char* name) { return Open(name, FIO_BINARY); }

// A fresh, empty result file.
int16_t create_set(const char* name) {
  crit_kill(name);
  return Open(name, FIO_BINARY);
}

// Key range label for the log: the from key, and "-thru" when it differs.
std::string range_label(const char* from, const char* thru) {
  std::string f(from), t(thru);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return f == t ? f : f + "-" + t;
}

// Postings of one index search into a fresh result file, hit count 1 each,
// then sorted and merged. Returns the records, or -1 when cancelled.
int32_t postings_into(const char* name, const char* key_type, const char* from, const char* thru,
                      int compare_length) {
  prog_key(range_label(from, thru));
  int16_t f = create_set(name);
  int32_t n = 0;
  // A key's postings usually come in item-key order already: then the
  // sort (and, with no key twice, the merge) would change nothing.
  bool ordered = true, once = true;
  {
    WorkWriter<ResultRecord> w(f, 0);
    int16_t last = 0;
    if (cat_av_index_find(key_type, from, thru, compare_length)) {
      do {
        if (esc()) break;
        const int16_t key = cat_av_posting.item_key;
        if (w.count() > 0) {
          ordered = ordered && key >= last;
          once = once && key > last;
        }
        last = key;
        w.put({cat_av_posting.title_offset, key, 1});
        prog_examined(1);
        prog_count(w.count());
      } while (cat_av_index_next());
    }
    w.flush();
    n = w.count();
  }
  prog_flush();
  if (cancelled) return cancel_with(f);
  Close(f);
  if (n > 1 && !once) {
    if (!ordered) sel_av_sort(name);
    n = sel_av_merge_duplicates(name);
  }
  return n;
}

// The step set and a scan, both sorted, merged into the step set as a
// stable sort of the one behind the other would order them (a step
// record before a scan record of the same key). Merged from the ends, in
// place. Returns false when cancelled.
bool merge_sorted_into(const char* step, int32_t nt, const char* scan, int32_t ns) {
  int16_t ft = open_set(step);
  int16_t fs = open_set(scan);
  WorkBackReader<ResultRecord> a(ft, nt);
  WorkBackReader<ResultRecord> b(fs, ns);
  WorkBackWriter<ResultRecord> w(ft, nt + ns);
  ResultRecord x, y;
  bool hx = a.next(&x), hy = b.next(&y);
  while (hx || hy) {
    if (esc()) {
      cancel_with(ft, fs);
      return false;
    }
    prog_examined(1);
    if (hy && (!hx || y.item_key >= x.item_key)) {
      w.put(y);
      hy = b.next(&y);
    } else {
      w.put(x);
      hx = a.next(&x);
    }
  }
  w.flush();
  Close(ft);
  Close(fs);
  return true;
}

}  // namespace

const char* sel_av_running_file() { return cat_paths.work[1]; }
const char* sel_av_step_file() { return cat_paths.work[2]; }
const char* sel_av_scan_file() { return cat_paths.work[3]; }
const char* sel_av_word_file() { return cat_paths.work[4]; }

bool sel_av_cancelled() { return cancelled; }
void sel_av_cancel() { cancelled = true; }
bool sel_av_have_running_set() { return running_set; }
int32_t sel_av_result_count() { return result_count; }
int32_t sel_av_scan_count() { return scan_count; }

bool sel_av_poll_esc() { return esc(); }

void sel_av_reset() {
  cancelled = running_set = false;
  result_count = scan_count = 0;
}

int32_t sel_av_records(const char* file) {
  long size = lst_file_size(plain(file));
  return size > 0 ? static_cast<int32_t>(size / static_cast<long>(sizeof(ResultRecord))) : 0;
}

void sel_av_sort(const char* file) {
  if (sel_av_records(file) < 2) return;
  prog_step("sorting");
  char params[640];  // a name and a directory
  std::snprintf(params, sizeof params, "%s,,%s,8", file, plain(cfg_device.temp_dir));
  Filesort(params, "4,2,SI");
}

// ---------------------------------------------------------------------------
// Set operations
// ---------------------------------------------------------------------------

int32_t sel_av_index_range(const char* key_type, const char* from, const char* thru) {
  int32_t n = postings_into(sel_av_scan_file(), key_type, from, thru, AV_KEY_LEN);
  scan_count = n < 0 ? 0 : n;
  return n;
}

int32_t sel_av_word_lookup(const char* key_type, const char* text, bool whole_words) {
  const char* scan = sel_av_scan_file();
  const char* word_file = sel_av_word_file();
  crit_kill(scan);
  scan_count = 0;
  char words[64];  // the longest entry is a key word of 49 characters
  std::snprintf(words, sizeof words, "%s", text);
  cat_normalize_keys(words, ", .-+*", whole_words ? 1 : 0);
  bool first = true;
  for (char* w = words; *w;) {
    char* comma = std::strchr(w, ',');
    if (comma) *comma = 0;
    char word[AV_KEY_LEN + 1];
    std::snprintf(word, sizeof word, "%.15s", w);
    if (word[0]) {
      int len = whole_words ? AV_KEY_LEN : static_cast<int>(std::strlen(word));
      int32_t n = postings_into(word_file, key_type, word, word, len);
      if (n < 0) return -1;
      if (n == 0) {
        crit_kill(scan);
        return scan_count = 0;
      }
      int32_t left;
      if (first) {
        prog_step("copying");
        Copy(word_file, scan);
        left = n;
        prog_total(left);
      } else {
        left = sel_av_intersect(word_file, scan);
        if (left < 0) return -1;
      }
      first = false;
      if (left == 0) {
        crit_kill(scan);
        return scan_count = 0;
      }
    }
    if (!comma) break;
    w = comma + 1;
  }
  return scan_count = sel_av_records(scan);
}

int32_t sel_av_add_scan_to_step(const char* scan, const char* step) {
  int32_t ns = sel_av_records(scan), nt = sel_av_records(step);
  if (ns == 0) return nt;
  if (nt == 0) {
    prog_step("copying");
    Copy(scan, step);
    result_count = ns;
  } else {
    prog_step("combining");
    if (!merge_sorted_into(step, nt, scan, ns)) return -1;
    result_count = ns + nt;
    int32_t n = sel_av_merge_duplicates(step);
    if (n < 0) return -1;
    result_count = n;
  }
  prog_total(result_count);
  return result_count;
}

int32_t sel_av_merge_duplicates(const char* file) {
  prog_step("merging");
  int16_t f = open_set(file);
  WorkReader<ResultRecord> in(f, 0, records_in(f));
  WorkWriter<ResultRecord> out(f, 0);
  ResultRecord r, last{};
  bool have = false;
  while (in.next(&r)) {
    if (esc()) return cancel_with(f);
    prog_examined(1);
    if (have && r.item_key == last.item_key) {
      last.hits = static_cast<int16_t>(last.hits + r.hits);
      continue;
    }
    if (have) out.put(last);
    last = r;
    have = true;
  }
  if (have) out.put(last);
  out.cut();
  int32_t n = out.count();
  Close(f);
  prog_total(n);
  return scan_count = n;
}

int32_t sel_av_keep_min_hits(const char* file, int n) {
  prog_step("weeding");
  int16_t f = open_set(file);
  WorkReader<ResultRecord> in(f, 0, records_in(f));
  WorkWriter<ResultRecord> out(f, 0);
  ResultRecord r;
  while (in.next(&r)) {
    if (esc()) return cancel_with(f);
    prog_examined(1);
    if (r.hits >= n) out.put(r);
  }
  out.cut();
  int32_t kept = out.count();
  Close(f);
  prog_total(kept);
  return scan_count = kept;
}

namespace {

// The walk of intersect and subtract: b is rewritten in place.
int32_t walk(const char* a_name, const char* b_name, bool keep_common) {
  prog_step(keep_common ? "intersecting" : "subtracting");
  int16_t fa = open_set(a_name);
  int16_t fb = open_set(b_name);
  WorkReader<ResultRecord> a(fa, 0, records_in(fa));
  WorkReader<ResultRecord> b(fb, 0, records_in(fb));
  WorkWriter<ResultRecord> out(fb, 0);
  ResultRecord x, y;
  bool hx = a.next(&x), hy = b.next(&y);
  while (hy && (hx || !keep_common)) {
    if (esc()) return cancel_with(fa, fb);
    prog_examined(1);
    if (!hx || x.item_key > y.item_key) {
      if (!keep_common) out.put(y);
      hy = b.next(&y);
    } else if (x.item_key < y.item_key) {
      hx = a.next(&x);
    } else {
      if (keep_common) out.put(y);
      hx = a.next(&x);
      hy = b.next(&y);
    }
  }
  out.cut();
  int32_t n = out.count();
  Close(fa);
  Close(fb);
  prog_total(n);
  return scan_count = n;
}

}  // namespace

int32_t sel_av_intersect(const char* a, const char* b) { return walk(a, b, true); }
int32_t sel_av_subtract(const char* a, const char* b) { return walk(a, b, false); }

// ---------------------------------------------------------------------------
// The steps
// ---------------------------------------------------------------------------

namespace {

CriteriaBlock A, B;

const CodeTable& table(CodeTableId id) { return cat_tables[id]; }

// Marks set among the first n of a mark array (n cut to its size), or 0
// when all n are set.
int marked_some(const char* marks, int size, int n) {
  if (n > size) n = size;
  int k = 0;
  for (int i = 0; i < n; i++)
    if (marks[i] == CRIT_MARK) k++;
  return k == n ? 0 : k;
}

void step_begin() {
  crit_kill(sel_av_step_file());
  result_count = 0;
  prog_reset_count();
}

// The last scan into the step set, when it found something.
void add_scan(int32_t n) {
  if (n > 0 && !cancelled) sel_av_add_scan_to_step(sel_av_scan_file(), sel_av_step_file());
}

void scan_key(const char* key_type, const char* key) { add_scan(sel_av_index_range(key_type, key, key)); }

std::string field_text(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

// Name or word entries: each entry's word lookup ORed into the step.
void step_entries(const char* first, int size, const char* key_type, bool whole_words) {
  step_begin();
  for (int i = 0; i < 10 && !cancelled; i++) {
    const char* e = first + i * size;
    if (crit_empty(e)) continue;
    add_scan(sel_av_word_lookup(key_type, field_text(e, (size_t)size).c_str(), whole_words));
  }
}

void sel_av_step_authors() { step_entries(B.authors[0], 16, AV_KEY_AUTHOR, false); }
void sel_av_step_publishers() { step_entries(B.publishers[0], 31, AV_KEY_PUBLISHER, true); }
void sel_av_step_keywords() { step_entries(B.words[0], 50, AV_KEY_KEYWORD, true); }

bool any_entry(const char* first, int size) {
  for (int i = 0; i < 10; i++)
    if (!crit_empty(first + i * size)) return true;
  return false;
}

// A one-character code as a key.
std::string code_key(const char* code) { return std::string(1, code && code[0] ? code[0] : ' '); }

void step_marked(const char* marks, int size, CodeTableId id, const char* key_type) {
  step_begin();
  const CodeTable& t = table(id);
  for (int k = 0; k < t.count && k < size && !cancelled; k++)
    if (marks[k] == CRIT_MARK) scan_key(key_type, code_key(t.entries[k].code).c_str());
}

void sel_av_step_formats() { step_marked(B.binding, sizeof B.binding, CT_AV_FORMAT, AV_KEY_FORMAT); }
void sel_av_step_languages() {
  step_marked(B.languages, sizeof B.languages, CT_AV_LANGUAGE, AV_KEY_LANGUAGE);
}

int year_of(const char* text) { return std::atoi(field_text(text, 5).c_str()); }

bool years_restrict() {
  return year_of(B.year_low) != static_cast<int>(crit_u16(A.earliest_allowed)) ||
         year_of(B.year_high) != static_cast<int>(crit_u16(A.latest_allowed));
}

void sel_av_step_pub_years() {
  step_begin();
  int32_t n = sel_av_index_range(AV_KEY_YEAR, field_text(B.year_low, 5).c_str(),
                                 field_text(B.year_high, 5).c_str());
  add_scan(n);
}

// The review rule: m reviews of the n marked sources.
void sel_av_step_reviews() {
  step_begin();
  const CodeTable& t = table(CT_AV_REVIEW);
  // n is the count the criteria program keeps beside the marks.
  const int m = B.min_reviews, n = B.sources_marked;
  auto source = [&](int k) { return std::string(t.entries[k].abbrev ? t.entries[k].abbrev : ""); };
  if (m < n) {
    for (int k = 0; k < t.count && k < 100 && !cancelled; k++)
      if (B.reviews[k] == CRIT_MARK) scan_key(AV_KEY_REVIEW, source(k).c_str());
    if (result_count > 0 && !cancelled) {
      int32_t kept = sel_av_keep_min_hits(sel_av_step_file(), m);
      result_count = kept < 0 ? 0 : kept;
    }
    return;
  }
  if (m > n) {
    // Every review posting: an item's hit count is its number of reviews.
    int32_t all = sel_av_index_range(AV_KEY_REVIEW, " ", "~");
    if (all <= 0) return;
    int32_t kept = sel_av_keep_min_hits(sel_av_scan_file(), m);
    if (kept <= 0) return;
    add_scan(kept);
    if (n <= 0 || cancelled) return;
  }
  // Every marked source: their AND in $$$$$$$$.5.
  const char* both = sel_av_word_file();
  bool first = true;
  int32_t left = 0;
  for (int k = 0; k < t.count && k < 100 && !cancelled; k++) {
    if (B.reviews[k] != CRIT_MARK) continue;
    int32_t s = sel_av_index_range(AV_KEY_REVIEW, source(k).c_str(), source(k).c_str());
    if (s <= 0) {
      result_count = 0;
      return;
    }
    if (first) {
      prog_step("copying");
      Copy(sel_av_scan_file(), both);
      left = s;
      prog_total(left);
    } else {
      left = sel_av_intersect(sel_av_scan_file(), both);
    }
    first = false;
    if (left <= 0) {
      result_count = 0;
      return;
    }
  }
  // No source marked after all (a count that disagrees with the marks):
  // $$$$$$$$.5 was not written by this step and is not used.
  if (cancelled || first) return;
  if (m > n) {
    int32_t r = sel_av_intersect(both, sel_av_step_file());
    result_count = r < 0 ? 0 : r;
  } else {
    sel_av_add_scan_to_step(both, sel_av_step_file());
  }
}

bool include_row(int i) {
  return !crit_empty(B.dewey[i][DEW_INC_FROM]) && !crit_empty(B.dewey[i][DEW_INC_THRU]);
}
bool exclude_row(int i) {
  return !crit_empty(B.dewey[i][DEW_EXC_FROM]) && !crit_empty(B.dewey[i][DEW_EXC_THRU]);
}
bool any_row(bool (*row)(int)) {
  for (int i = 0; i < 10; i++)
    if (row(i)) return true;
  return false;
}

void scan_range(int i, int from, int thru) {
  add_scan(sel_av_index_range(AV_KEY_DEWEY, field_text(B.dewey[i][from], 8).c_str(),
                              field_text(B.dewey[i][thru], 8).c_str()));
}

// The class keys of the index: 0 Nonfiction, 1 Fiction, 2 Biography, 3 Easy.
const char* class_key(int mark) {
  switch (mark) {
    case AVCLS_FICTION: return "1";
    case AVCLS_NONFICTION: return "0";
    case AVCLS_BIOGRAPHY: return "2";
    default: return "3";
  }
}

// Include ranges, and the marked classes that take no Dewey numbers
// (Nonfiction is what the ranges cover).
void sel_av_step_dewey_include() {
  step_begin();
  for (int i = 0; i < 10 && !cancelled; i++)
    if (include_row(i)) scan_range(i, DEW_INC_FROM, DEW_INC_THRU);
  for (int c : {AVCLS_FICTION, AVCLS_BIOGRAPHY, AVCLS_EASY})
    if (B.classes[c] == CRIT_MARK && !cancelled) scan_key(AV_KEY_CLASS, class_key(c));
}

int classes_marked() {
  int k = 0;
  for (int c = 0; c < 4; c++)
    if (B.classes[c] == CRIT_MARK) k++;
  return k;
}

void sel_av_step_classes() {
  step_begin();
  for (int c = 0; c < 4 && !cancelled; c++)
    if (B.classes[c] == CRIT_MARK) scan_key(AV_KEY_CLASS, class_key(c));
}

void sel_av_step_core() {
  step_begin();
  add_scan(sel_av_index_range(AV_KEY_CORE, " ", "~"));
}

// Works on the running set itself: without one it starts as every title
// with a Dewey number and every Fiction, Biography and Easy title. False
// when nothing is left.
bool sel_av_step_dewey_exclude() {
  const char* run = sel_av_running_file();
  if (!running_set) {
    crit_kill(run);
    prog_reset_count();
    int32_t n = sel_av_index_range(AV_KEY_DEWEY, " ", "~");
    if (n < 0) return false;
    result_count = 0;
    if (n > 0) sel_av_add_scan_to_step(sel_av_scan_file(), run);
    for (int c : {AVCLS_FICTION, AVCLS_BIOGRAPHY, AVCLS_EASY}) {
      if (cancelled) return false;
      int32_t k = sel_av_index_range(AV_KEY_CLASS, class_key(c), class_key(c));
      if (k > 0 && !cancelled) sel_av_add_scan_to_step(sel_av_scan_file(), run);
    }
    running_set = true;
  }
  if (cancelled || result_count <= 0) return false;
  step_begin();
  for (int i = 0; i < 10 && !cancelled; i++)
    if (exclude_row(i)) scan_range(i, DEW_EXC_FROM, DEW_EXC_THRU);
  if (cancelled) return false;
  int32_t left = sel_av_subtract(sel_av_step_file(), run);
  result_count = left < 0 ? 0 : left;
  return result_count > 0 && !cancelled;
}

}  // namespace

bool sel_av_combine_step() {
  if (cancelled || result_count <= 0) return false;
  const char* run = sel_av_running_file();
  if (running_set) {
    int32_t n = sel_av_intersect(sel_av_step_file(), run);
    result_count = n < 0 ? 0 : n;
    return result_count > 0 && !cancelled;
  }
  prog_step("copying");
  Copy(sel_av_step_file(), run);
  prog_total(result_count);
  running_set = true;
  return true;
}

int32_t sel_av_run_search(const CriteriaBlock& a, const CriteriaBlock& b) {
  A = a, B = b;
  sel_av_reset();
  sel_av_interest_from(B);
  prog_pass_start();
  struct Step {
    bool runs;
    void (*run)();
  };
  const int formats = marked_some(B.binding, sizeof B.binding, table(CT_AV_FORMAT).count);
  const int languages = marked_some(B.languages, sizeof B.languages, table(CT_AV_LANGUAGE).count);
  const int classes = classes_marked();
  const Step steps[] = {
      {any_entry(B.authors[0], 16), sel_av_step_authors},
      {any_entry(B.publishers[0], 31), sel_av_step_publishers},
      {any_entry(B.words[0], 50), sel_av_step_keywords},
      {years_restrict(), sel_av_step_pub_years},
      {formats > 0, sel_av_step_formats},
      {B.min_reviews > 0, sel_av_step_reviews},
      {languages > 0, sel_av_step_languages},
      {any_row(include_row), sel_av_step_dewey_include},
      {!any_row(include_row) && classes >= 1 && classes <= 3, sel_av_step_classes},
      {B.core == 'C', sel_av_step_core},
  };
  cat_av_index_open();
  bool ran = false, left = true;
  for (const Step& s : steps) {
    if (!s.runs) continue;
    ran = true;
    s.run();
    left = sel_av_combine_step();
    if (!left) break;
  }
  if (left && !cancelled && any_row(exclude_row)) {
    ran = true;
    left = sel_av_step_dewey_exclude();
  }
  cat_av_index_close();
  if (cancelled) return -1;
  if (ran && !left) return 0;  // a group that found nothing: no match
  const int filter = sel_av_interest_marked() >= 1;
  int32_t n = running_set ? sel_av_list_results(filter) : sel_av_list_all(filter);
  if (n < 0) cancelled = true;
  return n;
}
