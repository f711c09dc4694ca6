/*
 * Builds a criteria record, completes the values typed into it and turns the entered record into a
 * fully explicit one. crit_init starts a cleared block, the completion functions check one typed
 * value each and give back its full form, and the pack functions close gaps in the lists.
 * crit_normalize then copies block A into B and fills in what was left empty. No function keeps
 * state between calls; they work on memory the caller owns. A field counts as empty by its first
 * byte alone, so fields are written from the start.
 */
#include "programs/select/criteria.h"

#include <cstdio>
#include <cstring>

const char* const crit_class_names[9] = {
    "Fiction", "Nonfiction", "Autobiography", "Biography", "Collective Biography",
    "Reference", "Easy", "Story Collection", "Large Print"};

// Positions follow the CLS_* order, so type '2' lacks autobiography, story collection and large
// print. Type '4' also gets nine stars, but crit_normalize handles its four classes without this
// mask.
const char* crit_class_mask(char title_type) {
  return title_type == '2' ? "**-****--" : "*********";
}

unsigned crit_u16(const uint8_t b[2]) { return (unsigned)b[0] | ((unsigned)b[1] << 8); }

void crit_set_u16(uint8_t b[2], unsigned v) {
  b[0] = (uint8_t)(v & 0xFF);
  b[1] = (uint8_t)((v >> 8) & 0xFF);
}

char crit_title_type(char t) { return (t == '1' || t == '2' || t == '4') ? t : '1'; }

// Text longer than width is cut, and the bytes after width stay NUL. Width 4, nuls 2 and "200"
// with pad give "200 " and two NULs. Padding an empty text leaves blanks, which crit_empty still
// takes as empty.
void crit_store(char* field, int width, int nuls, const char* text, bool pad) {
  int n = (int)strnlen(text, (size_t)width);
  memset(field, 0, (size_t)(width + nuls));
  memcpy(field, text, (size_t)n);
  if (pad) memset(field + n, ' ', (size_t)(width - n));
}

// The unsigned cast keeps characters above 127 from comparing as negative and being trimmed with
// the blanks.
std::string crit_text(const char* field, int size) {
  int n = (int)strnlen(field, (size_t)size);
  while (n > 0 && (unsigned char)field[n - 1] <= ' ') n--;
  int s = 0;
  while (s < n && field[s] == ' ') s++;
  return std::string(field + s, (size_t)(n - s));
}

int crit_current_year(int two_digit_year) {
  int y = 1900 + two_digit_year % 100;
  return y < 1980 ? y + 100 : y;
}

void crit_init(CriteriaBlock* a, char title_type, int year, int month, int day, int hour,
               int minute, int second) {
  memset(a, 0, sizeof *a);
  if (title_type != '2') a->languages[0] = CRIT_MARK;
  int cy = crit_current_year(year % 100);
  crit_set_u16(a->current_year, (unsigned)cy);
  // The two limits span exactly 100 years, 1898 to 1997 for 1995, so each two-digit year has one
  // match in crit_complete_year.
  crit_set_u16(a->earliest_allowed, (unsigned)(cy - 97));
  crit_set_u16(a->latest_allowed, (unsigned)(cy + 2));
  char buf[16];
  // The remainders hold each part to two digits, so the text is exactly the eight bytes copied;
  // the NUL in buf is left behind.
  snprintf(buf, sizeof buf, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
  memcpy(a->start_date, buf, 8);
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
  memcpy(a->start_time, buf, 8);
  a->title_type = title_type;
}

const std::vector<CritCode>& crit_interest_table(const CritTables& t, char title_type) {
  return title_type == '4' ? t.av_interest : t.interest;
}
const std::vector<CritCode>& crit_binding_table(const CritTables& t, char title_type) {
  return title_type == '2' ? t.platform : title_type == '4' ? t.av_format : t.binding;
}
const std::vector<CritCode>& crit_review_table(const CritTables& t, char title_type) {
  return title_type == '2' ? t.rom_review : title_type == '4' ? t.av_review : t.book_review;
}
const std::vector<CritCode>& crit_language_table(const CritTables& t, char title_type) {
  return title_type == '4' ? t.av_language : t.language;
}
// The values are matched to the CritTableCounts fields by position, so their order must follow the
// struct.
CritTableCounts crit_table_counts(const CritTables& t, char title_type) {
  return {(int)crit_interest_table(t, title_type).size(), (int)crit_binding_table(t, title_type).size(),
          (int)crit_language_table(t, title_type).size(), (int)t.language.size()};
}

// ---------------------------------------------------------------------------
// Completing typed values
// ---------------------------------------------------------------------------

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Trailing blanks are ignored, but a leading blank is refused. A missing decimal depends on the
// column: "5" or "5." becomes 5.0 as lowest and 5.9 as highest. A refused entry leaves out empty.
bool crit_complete_level(const char* typed, bool highest, char out[4]) {
  memset(out, 0, 4);
  size_t n = strlen(typed);
  while (n > 0 && typed[n - 1] == ' ') n--;
  if (n == 0) return true;
  if (n > 3 || typed[0] < '0' || typed[0] > '8') return false;
  if (n >= 2 && typed[1] != '.') return false;
  if (n >= 3 && !is_digit(typed[2])) return false;
  out[0] = typed[0];
  out[1] = '.';
  out[2] = n >= 3 ? typed[2] : (highest ? '9' : '0');
  return true;
}

int crit_complete_year(long typed, int earliest_allowed, int latest_allowed, int* year) {
  long y = typed;
  // With 1898 as the earliest year, 97 climbs to 1997 but 99 stops at 1899. Numbers of 100 or more
  // are taken as full years.
  if (y >= 0 && y < 100)
    while (y < earliest_allowed) y += 100;
  *year = (int)(y > 99999 ? 99999 : y);
  if (y < earliest_allowed) return -1;
  if (y > latest_allowed) return 1;
  return 0;
}

int crit_complete_pages(long typed, bool largest, long* pages) {
  *pages = typed;
  if (typed == 0 && largest) return -1;
  return 0;
}

bool crit_complete_dewey(const char* typed, bool thru_column, char out[8]) {
  memset(out, 0, 8);
  char before[8] = {0}, after[8] = {0};
  int nb = 0, na = 0, points = 0;
  bool any = false;
  for (const char* p = typed; *p; p++) {
    // Blanks are skipped wherever they stand, so "5 1" reads as 51.
    if (*p == ' ') continue;
    any = true;
    if (*p == '.') {
      if (++points > 1) return false;
    } else if (is_digit(*p)) {
      if (points == 0) {
        if (nb == 3) return false;
        before[nb++] = *p;
      } else {
        if (na == 3) return false;
        after[na++] = *p;
      }
    } else {
      return false;
    }
  }
  if (!any) return true;
  // The template supplies the digits that were not typed: zeros for a from value, nines for a thru
  // value. With a point typed, the missing leading digits are zeros in both columns.
  const char* base = !thru_column ? "000.000" : (points ? "000.999" : "999.999");
  memcpy(out, base, 7);
  // A point fixes the place of the digits, so "5." is right-aligned to 005. Without one they fill
  // from the left, and "5" means 500.000 or, as thru, 599.999.
  if (points) {
    memcpy(out + 3 - nb, before, (size_t)nb);
    memcpy(out + 4, after, (size_t)na);
  } else {
    memcpy(out, before, (size_t)nb);
  }
  return true;
}

// Entries are collected in a separate buffer first, so no source is overwritten before it is read.
// Its rows limit size to 64 bytes.
void crit_pack_entries(char* first, int size) {
  char packed[10][64];
  memset(packed, 0, sizeof packed);
  int k = 0;
  for (int i = 0; i < 10; i++)
    if (!crit_empty(first + i * size)) memcpy(packed[k++], first + i * size, (size_t)size);
  for (int i = 0; i < 10; i++) memcpy(first + i * size, packed[i], (size_t)size);
}

void crit_pack_dewey(char dewey[10][4][8]) {
  for (int side = 0; side < 2; side++) {
    char packed[10][2][8];
    memset(packed, 0, sizeof packed);
    int k = 0;
    for (int i = 0; i < 10; i++)
      if (!crit_empty(dewey[i][side * 2]) || !crit_empty(dewey[i][side * 2 + 1])) {
        // From and thru lie next to each other, so 16 bytes move both. A row with one bound is
        // kept as it is.
        memcpy(packed[k], &dewey[i][side * 2], 16);
        k++;
      }
    for (int i = 0; i < 10; i++) memcpy(&dewey[i][side * 2], packed[i], 16);
  }
}

// ---------------------------------------------------------------------------
// Normalisation
// ---------------------------------------------------------------------------

static int clamp_count(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

static bool any_marked(const char* marks, int n) {
  for (int i = 0; i < n; i++)
    if (marks[i] == CRIT_MARK) return true;
  return false;
}

static void mark_all(char* marks, int n) { memset(marks, CRIT_MARK, (size_t)n); }

bool crit_include_given(const CriteriaBlock& b) {
  for (int i = 0; i < 10; i++)
    if (!crit_empty(b.dewey[i][DEW_INC_FROM]) || !crit_empty(b.dewey[i][DEW_INC_THRU]))
      return true;
  return false;
}

bool crit_dewey_applies(const CriteriaBlock& b, char title_type) {
  if (title_type == '4') return b.classes[AVCLS_NONFICTION] == CRIT_MARK;
  static const int takes[] = {CLS_NONFICTION, CLS_AUTOBIOGRAPHY, CLS_BIOGRAPHY, CLS_COLLECTIVE,
                              CLS_REFERENCE,  CLS_STORY,         CLS_LARGE_PRINT};
  for (int c : takes)
    if (b.classes[c] == CRIT_MARK) return true;
  return false;
}

// Unlike crit_dewey_applies, this gives false when nothing is marked, because empty marks on an
// entered block stand for all classes.
bool crit_dewey_useless(const CriteriaBlock& a, char title_type) {
  if (title_type == '4') {
    bool other = a.classes[AVCLS_FICTION] == CRIT_MARK || a.classes[AVCLS_BIOGRAPHY] == CRIT_MARK ||
                 a.classes[AVCLS_EASY] == CRIT_MARK;
    return other && a.classes[AVCLS_NONFICTION] != CRIT_MARK;
  }
  bool fe = a.classes[CLS_FICTION] == CRIT_MARK || a.classes[CLS_EASY] == CRIT_MARK;
  return fe && !crit_dewey_applies(a, title_type);
}

void crit_complete_range(char from[8], char thru[8]) {
  if (crit_empty(from)) {
    if (crit_empty(thru)) return;
    crit_store(from, 7, 1, "000.000", false);
  }
  if (crit_empty(thru)) crit_store(thru, 7, 1, "999.999", false);
  // Zeros are cut from the end and then the point, never the digits before it: 500.100 becomes
  // 500.1 and 500.000 becomes 500. An already shortened value has a NUL here and is left alone.
  if (from[6] != '0') return;
  from[6] = 0;
  if (from[5] != '0') return;
  from[5] = 0;
  if (from[4] != '0') return;
  from[4] = 0;
  if (from[3] == '.') from[3] = 0;
}

// The order matters: the class defaults depend on the include ranges, the clearing of ranges
// depends on the classes, and ranges are completed last. Block b must not be the same object as a.
void crit_normalize(const CriteriaBlock& a, char title_type, const CritTableCounts& counts,
                    CritSqueezeFn squeeze, CriteriaBlock* b) {
  memcpy(b, &a, sizeof a);

  // Marks beyond the table's entry count are neither looked at nor set; the clamp also keeps n
  // inside the array.
  int n = clamp_count(counts.interest, 20);
  if (!any_marked(b->interest, n)) mark_all(b->interest, n);

  // The full span from 0.0 applies just when both ends are empty. Once either is given, a lowest
  // level under 1.0 is raised, so 0.5 becomes 1.0.
  if (crit_empty(b->level_low) && crit_empty(b->level_high)) {
    crit_store(b->level_low, 3, 1, "0.0", false);
    crit_store(b->level_high, 3, 1, "9.9", false);
  } else {
    if (crit_empty(b->level_low) || b->level_low[0] < '1')
      crit_store(b->level_low, 3, 1, "1.0", false);
    if (crit_empty(b->level_high)) crit_store(b->level_high, 3, 1, "9.9", false);
  }

  char buf[16];
  if (crit_empty(b->year_low)) {
    snprintf(buf, sizeof buf, "%04u", crit_u16(b->earliest_allowed) % 10000);
    crit_store(b->year_low, 4, 1, buf, false);
  }
  if (crit_empty(b->year_high)) {
    snprintf(buf, sizeof buf, "%04u", crit_u16(b->latest_allowed) % 10000);
    crit_store(b->year_high, 4, 1, buf, false);
  }

  n = clamp_count(counts.binding, 20);
  if (!any_marked(b->binding, n)) mark_all(b->binding, n);

  // This has to run before the largest value gets its default, since it tests whether one was
  // entered: "0" if not, "1" if so.
  if (crit_empty(b->pages_low))
    crit_store(b->pages_low, 1, 5, crit_empty(b->pages_high) ? "0" : "1", false);
  if (crit_empty(b->pages_high)) crit_store(b->pages_high, 5, 1, "65535", false);

  if (any_marked(b->reviews, 100) && b->min_reviews <= 0) b->min_reviews = 1;

  n = clamp_count(counts.language, 50);
  // A mark for another language counts as a choice by itself, except for type '4', where the first
  // language is marked anyway.
  if (!any_marked(b->languages, n) && (b->other_language != CRIT_MARK || title_type == '4')) {
    memset(b->languages, 0, sizeof b->languages);
    b->languages[0] = CRIT_MARK;
  }
  if (title_type == '2') {
    mark_all(b->languages, clamp_count(counts.book_language, 50));
    b->other_language = CRIT_MARK;
  }

  bool include = crit_include_given(*b);
  if (title_type == '4') {
    if (!any_marked(b->classes, 4)) {
      mark_all(b->classes, 4);
      if (include)
        b->classes[AVCLS_FICTION] = b->classes[AVCLS_BIOGRAPHY] = b->classes[AVCLS_EASY] = 0;
    }
  } else {
    const char* mask = crit_class_mask(title_type);
    bool marked = false;
    // A mark on a class the type does not offer counts as no mark, and all nine are then set.
    for (int c = 0; c < 9; c++)
      if (mask[c] == '*' && b->classes[c] == CRIT_MARK) marked = true;
    if (!marked) {
      mark_all(b->classes, 9);
      if (include) b->classes[CLS_FICTION] = b->classes[CLS_EASY] = 0;
    }
  }
  // This must follow the class defaults: with no class marked yet, the test would be false and
  // wipe the entered ranges.
  if (!crit_dewey_applies(*b, title_type)) memset(b->dewey, 0, sizeof b->dewey);

  for (int i = 0; i < 10; i++) {
    // A field read from a file may lack its NUL; the squeezing needs one.
    b->authors[i][15] = b->illustrators[i][15] = b->publishers[i][30] = b->words[i][49] = 0;
    // Without a squeeze function the names and words stay as entered, while the ranges are still
    // completed.
    if (squeeze) {
      squeeze(b->authors[i], ", .-+", false);
      squeeze(b->illustrators[i], ", .-+", false);
      squeeze(b->publishers[i], ", .-+", true);
    }
    crit_complete_range(b->dewey[i][DEW_INC_FROM], b->dewey[i][DEW_INC_THRU]);
    crit_complete_range(b->dewey[i][DEW_EXC_FROM], b->dewey[i][DEW_EXC_THRU]);
    if (squeeze) squeeze(b->words[i], ", .-+", true);
  }
}
