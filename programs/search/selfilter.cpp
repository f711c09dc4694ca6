/*
 * Compiles the normalised criteria and the code tables into arrays indexed by code byte, then
 * tests each title's search record with lookups in them. sel_filter_build must run before
 * sel_match_criteria and sel_entry_flags, which only read the filter. A mark belongs to the table
 * entry at the same position, so block and tables must agree in order. The platform and Dewey
 * tests do without the filter and read the block directly, the platform ones through the binding
 * marks.
 */
#include "programs/search/selfilter.h"

#include <cctype>
#include <cstring>

// Leading decimal digits of a field (blanks before them skipped), saturated.
static long field_number(const char* s, int size) {
  int i = 0;
  while (i < size && s[i] == ' ') i++;
  long v = 0;
  for (; i < size && s[i] >= '0' && s[i] <= '9'; i++) {
    v = v * 10 + (s[i] - '0');
    // Capping at each digit keeps the next step in range: 99999999 * 10 + 9 still fits a 32-bit
    // long.
    if (v > 99999999) v = 99999999;
  }
  return v;
}

static int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

void sel_params_from(const CriteriaBlock& b, SelParams* p) {
  p->title_type = b.title_type == '2' ? '2' : '1';
  p->log = b.log_flag == 1;
  // Levels are held in tenths, skipping the point: "3.5" gives 3 * 10 + 5 = 35. An empty bound
  // opens the range to 0 or 99.
  p->level_low = crit_empty(b.level_low) ? 0 : digit(b.level_low[0]) * 10 + digit(b.level_low[2]);
  p->level_high =
      crit_empty(b.level_high) ? 99 : digit(b.level_high[0]) * 10 + digit(b.level_high[2]);
  p->year_low = (int)field_number(b.year_low, 5);
  p->year_high = (int)field_number(b.year_high, 5);
  long lo = field_number(b.pages_low, 6), hi = field_number(b.pages_high, 6);
  p->pages_low = (unsigned)(lo > 65535 ? 65535 : lo);
  p->pages_high = (unsigned)(hi > 65535 ? 65535 : hi);
}

static bool in_code_set(const std::string& set, uint8_t c, bool ignore_case) {
  for (char s : set) {
    uint8_t x = (uint8_t)s;
    if (x == c) return true;
    if (ignore_case && toupper(x) == toupper(c)) return true;
  }
  return false;
}

void sel_filter_build(const CriteriaBlock& b, const CritTables& t, SelFilter* f) {
  SelParams p;
  sel_params_from(b, &p);
  f->title_type = p.title_type;
  f->interest.clear();
  for (size_t i = 0; i < t.interest.size() && i < 20; i++) {
    SelFilter::Interest e;
    e.code[0] = t.interest[i].code.size() > 0 ? t.interest[i].code[0] : ' ';
    e.code[1] = t.interest[i].code.size() > 1 ? t.interest[i].code[1] : ' ';
    e.marked = b.interest[i] == CRIT_MARK;
    f->interest.push_back(e);
  }
  f->level_low = p.level_low;
  f->level_high = p.level_high;
  f->year_low = p.year_low;
  f->year_high = p.year_high;
  f->earliest_allowed = (int)crit_u16(b.earliest_allowed);
  f->latest_allowed = (int)crit_u16(b.latest_allowed);

  size_t nb = t.binding.size() < 20 ? t.binding.size() : 20;
  // Only slots with a table entry count, so unmarked spare slots do not clear this.
  f->all_bindings_marked = true;
  for (size_t i = 0; i < 20; i++) {
    f->binding_marked[i] = b.binding[i] == CRIT_MARK;
    if (i < nb && !f->binding_marked[i]) f->all_bindings_marked = false;
  }
  // The first binding entry holding a code wins, and CD-ROM codes are tried only when no binding
  // has it; 100 stays clear of the positions 0 to 19.
  for (int c = 0; c < 256; c++) {
    f->binding_of[c] = -1;
    for (size_t i = 0; i < nb && f->binding_of[c] < 0; i++)
      if (in_code_set(t.binding[i].code, (uint8_t)c, false)) f->binding_of[c] = (int8_t)i;
    if (f->binding_of[c] < 0)
      for (const CritCode& e : t.cdrom)
        if (in_code_set(e.code, (uint8_t)c, false)) f->binding_of[c] = 100;
    uint8_t fl = 0;
    if (c != 0 && in_code_set(t.paperback, (uint8_t)c, true)) fl |= 1;
    for (const CritCode& e : t.cdrom)
      if (c != 0 && in_code_set(e.code, (uint8_t)c, true)) fl |= 2;
    f->flags_of[c] = fl;
  }

  // Review sources: a continuation entry belongs to the source before it,
  // so that a starred review counts once, as a review by that source. Its
  // mark asks for its own code, not for every review of the source.
  const std::vector<CritCode>& rv = p.title_type == '2' ? t.rom_review : t.book_review;
  f->min_reviews = b.min_reviews;
  for (auto& s : f->review_of) s.reset();
  for (auto& s : f->review_marked_of) s.reset();
  f->review_marked.reset();
  int head = -1;
  size_t nr = rv.size() < 100 ? rv.size() : 100;
  std::vector<int> group(nr);
  // With "HB " at 3 and "HB*" at 4, both get group 3, since the first two letters agree and the
  // third is a star. A mark on either one marks source 3.
  for (size_t m = 0; m < nr; m++) {
    const std::string& ab = rv[m].abbr;
    bool cont = head >= 0 && ab.size() >= 3 && ab[2] == '*' && rv[head].abbr.size() >= 2 &&
                ab.compare(0, 2, rv[head].abbr, 0, 2) == 0;
    if (!cont) head = (int)m;
    group[m] = head;
    if (b.reviews[m] == CRIT_MARK) f->review_marked.set((size_t)head);
  }
  for (size_t m = 0; m < nr; m++) {
    if (rv[m].code.empty()) continue;
    const uint8_t c = (uint8_t)rv[m].code[0];
    const size_t g = (size_t)group[m];
    f->review_of[c].set(g);
    // The source's own entry is found by every code of the source.
    if (b.reviews[g] == CRIT_MARK) f->review_marked_of[c].set(g);
    if ((int)m != group[m] && b.reviews[m] == CRIT_MARK) f->review_marked_of[c].set(g);
  }
  int groups = (int)f->review_marked.count();
  // When a source and its continuation are both marked, a block count of 2 drops to 1 here;
  // otherwise the check that all marked sources were found could not be met.
  f->sources_marked = b.sources_marked < groups ? b.sources_marked : groups;

  for (int c = 0; c < 256; c++) f->language_of[c] = -1;
  size_t nl = t.language.size() < 50 ? t.language.size() : 50;
  // Runs backwards so that the lowest position wins when a code repeats; entry 0 comes last and
  // takes the blank whatever its code.
  for (size_t i = nl; i-- > 0;) {
    uint8_t c = t.language[i].code.empty() ? (uint8_t)' ' : (uint8_t)t.language[i].code[0];
    if (i == 0) c = ' ';
    f->language_of[c] = (int16_t)i;
  }
  for (int i = 0; i < 50; i++) f->language_marked[i] = b.languages[i] == CRIT_MARK;
  f->other_language = b.other_language == CRIT_MARK;
  for (int i = 0; i < 9; i++) f->class_marks[i] = b.classes[i] == CRIT_MARK ? 1 : 0;
}

bool sel_match_criteria(const SelFilter& f, const uint8_t* m) {
  // 1. Interest: the first entry with the record's code decides.
  for (const SelFilter::Interest& e : f.interest)
    if (e.code[0] == (char)m[19] && e.code[1] == (char)m[20]) {
      // A code in no entry passes, because the loop then ends without a verdict.
      if (!e.marked) return false;
      break;
    }
  // 2. Reading level; titles without one pass an open-ended range for
  // young adult, adult and professional interest.
  int level = (int8_t)m[21];
  if (level < f.level_low || level > f.level_high) {
    bool grown = (m[19] == 'Y' && m[20] == 'A') || (m[19] == 'A' && m[20] == 'D') ||
                 (m[19] == 'P' && m[20] == 'F');
    if (!(level <= 0 && f.level_high == 99 && grown)) return false;
  }
  // 3. Publication year.
  int yb = (int8_t)m[6];
  // Bytes outside 0 to 99 name no year; such a title passes only when the range asked for covers
  // the whole allowed span.
  if (yb < 0 || yb > 99) {
    if (!(f.year_low <= f.earliest_allowed && f.year_high >= f.latest_allowed)) return false;
  } else {
    // Finds the first year from earliest_allowed on with these two digits: if that is 1898, byte
    // 95 goes 1895, 1995 and byte 5 goes 1805, 1905.
    int y = 1800 + yb;
    while (y < f.earliest_allowed) y += 100;
    if (y < f.year_low || y > f.year_high) return false;
  }
  // 4. Binding or type.
  int be = f.binding_of[m[15]];
  if (be >= 0 && be < 100) {
    if (f.title_type == '2' || !f.binding_marked[be]) return false;
  } else if (be == 100) {
    if (f.title_type != '2') return false;
  } else {
    if (f.title_type == '2' || !f.all_bindings_marked) return false;
  }
  // 5. Reviews.
  if (f.min_reviews > 0) {
    // As bitsets, these count a source once however many of the record's eight codes name it.
    std::bitset<100> found, found_marked;
    for (int i = 7; i < 15; i++) {
      found |= f.review_of[m[i]];
      found_marked |= f.review_marked_of[m[i]];
    }
    int nf = (int)found.count();
    int mf = (int)found_marked.count();
    // Enough marked sources pass alone; otherwise all marked ones must be present and others may
    // make up the number. With only A marked and a minimum of 2, A and C pass; with A and B
    // marked, A and C fail. With no marks, any listed source counts.
    if (!(mf >= f.min_reviews || (mf >= f.sources_marked && nf >= f.min_reviews))) return false;
  }
  // 6. Language.
  if (f.title_type != '2') {
    int le = f.language_of[m[23]];
    if (le >= 0) {
      if (!f.language_marked[le]) return false;
    } else if (!f.other_language) {
      return false;
    }
  }
  // 7. Classification.
  uint8_t cb = m[22];
  const uint8_t* k = f.class_marks;
  // One satisfied mark is enough, and no marks at all reject the record. 0xD6 joins the bits of
  // marks 0, 2, 3, 4 and 5, so mark 1 takes records with none of those; bits 0x01, 0x08 and 0x20
  // do not matter to it.
  return (k[0] && (cb & 0x10)) || (k[1] && !(cb & 0xD6)) || (k[2] && (cb & 0x80)) ||
         (k[3] && (cb & 0x04)) || (k[4] && (cb & 0x02)) || (k[5] && (cb & 0x40)) ||
         (k[6] && (cb & 0x08)) || (k[7] && (cb & 0x01)) || (k[8] && (cb & 0x20));
}

uint16_t sel_entry_flags(const SelFilter& f, const uint8_t* misc) { return f.flags_of[misc[15]]; }

uint32_t sel_misc_price(const uint8_t* m) {
  // Low byte first: 0x10, 0x27, 0 make 0x2710, which is 10000.
  return (uint32_t)m[16] | ((uint32_t)m[17] << 8) | ((uint32_t)m[18] << 16);
}

std::string sel_platform_word(const char* author20) {
  int i = 0;
  while (i < 5 && author20[i] == ' ') i++;
  std::string w;
  // Only the first five bytes are read, so "DOSWINDOWS" gives "-DOSWI-". The dashes added below
  // make the search in sel_platform_ok match whole words.
  for (; i < 5 && author20[i] != ' ' && author20[i] != 0; i++) w += author20[i];
  return "-" + w + "-";
}

bool sel_platforms_restricted(const CriteriaBlock& b, const CritTables& t) {
  for (size_t i = 0; i < t.platform.size() && i < 20; i++)
    if (b.binding[i] != CRIT_MARK) return true;
  return false;
}

bool sel_platform_ok(const CriteriaBlock& b, const CritTables& t, const std::string& word) {
  for (size_t i = 0; i < t.platform.size() && i < 20; i++)
    if (b.binding[i] == CRIT_MARK && t.platform[i].code.find(word) != std::string::npos)
      return true;
  return false;
}

int sel_cmp7(const char* a, const char* b) { return memcmp(a, b, 7); }

static bool exclude_row(const CriteriaBlock& b, int i) {
  // A row counts only when both ends start with something above a blank; a half-filled row
  // excludes nothing.
  return (unsigned char)b.dewey[i][DEW_EXC_FROM][0] > ' ' &&
         (unsigned char)b.dewey[i][DEW_EXC_THRU][0] > ' ';
}

bool sel_has_excluded_deweys(const CriteriaBlock& b) {
  for (int i = 0; i < 10; i++)
    if (exclude_row(b, i)) return true;
  return false;
}

bool sel_dewey_excluded(const CriteriaBlock& b, const char* dewey7) {
  // Both bounds belong to the range. The comparison is by bytes, not by number, so dewey7 needs
  // seven readable characters.
  for (int i = 0; i < 10; i++)
    if (exclude_row(b, i) && sel_cmp7(dewey7, b.dewey[i][DEW_EXC_FROM]) >= 0 &&
        sel_cmp7(dewey7, b.dewey[i][DEW_EXC_THRU]) <= 0)
      return true;
  return false;
}
