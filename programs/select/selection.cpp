/*
 * Turns a criteria block into the text shown for one of its rows. crit_selection_text picks the
 * row by number, answers at once where the title type rules the row out, and otherwise hands the
 * marks or fields to a helper. The helpers keep no state and leave the block as it is, so rows can
 * be asked for in any order. A criterion left open mostly reads "all"; in lists, an item usually
 * carries two trailing blanks, which callers see as well.
 */
#include <cstdio>
#include <cstring>

#include "programs/select/criteria.h"

static std::string marked_codes(const char* marks, const std::vector<CritCode>& table) {
  std::string s;
  // Only the first 20 codes count. No mark and every mark both mean no restriction, so both give
  // "all"; an empty table does too, with marked and n both 0.
  size_t n = table.size() < 20 ? table.size() : 20, marked = 0;
  for (size_t i = 0; i < n; i++)
    if (marks[i] == CRIT_MARK) {
      s += table[i].abbr + "  ";
      marked++;
    }
  return (marked == 0 || marked == n) ? "all" : s;
}

static std::string range_text(const char* low, int low_size, const char* high, int high_size,
                              const char* open_top) {
  std::string lo = crit_text(low, low_size), hi = crit_text(high, high_size);
  // Both ends are tested before either one alone, or a range open at both ends would take the
  // "thru" branch.
  if (crit_empty(low) && crit_empty(high)) return "all";
  if (crit_empty(low)) return "thru " + hi;
  if (crit_empty(high)) return lo + " " + open_top;
  return lo + " thru " + hi;
}

static std::string names_text(const char* first, int size, int count, bool stop_at_52) {
  std::string s;
  for (int i = 0; i < count; i++) {
    const char* f = first + i * size;
    if (crit_empty(f)) continue;
    // Tested before adding, so the text may pass 52: after one word of 49 characters s holds 51,
    // and the next word still goes in whole.
    if (stop_at_52 && s.size() > 52) break;
    s += crit_text(f, size) + "  ";
  }
  return s.empty() ? "all" : s;
}

static std::string fmt(const char* f, int a, int b = 0) {
  char buf[96];
  snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

static std::string reviews_count_text(const CriteriaBlock& a) {
  int n = a.sources_marked, m = a.min_reviews;
  // With sources marked and no minimum, one review is asked for: n = 2 and m = 0 read "1 of the
  // following 2 required".
  if (m <= 0 && n > 0) m = 1;
  if (m <= 0) return "no minimum number";
  if (m < n) return fmt("%i of the following %i required", m, n);
  if (m == n) return fmt("%i required, as follows", m);
  if (n > 1) return fmt("%i required, must include the following %i", m, n);
  if (n == 1) return fmt("%i required, must include the following", m);
  return fmt("%i required", m);
}

static std::string languages_text(const CriteriaBlock& a, char type, const CritTables& t) {
  const std::vector<CritCode>& table = crit_language_table(t, type);
  size_t n = table.size() < 50 ? table.size() : 50, marked = 0;
  std::string s;
  for (size_t i = 0; i < n; i++) {
    if (a.languages[i] != CRIT_MARK) continue;
    // Counted even when the text is past 52 characters and takes no more names, since the test for
    // "all" needs the full number.
    marked++;
    if (s.size() <= 52) s += table[i].desc + "  ";
  }
  // Audiovisual has no "other" choice, so there the table's languages alone make "all"; for the
  // remaining types "other" must be marked too.
  bool other = type != '4' && a.other_language == CRIT_MARK;
  if (n > 0 && marked == n && (other || type == '4')) return "all";
  if (other && s.size() <= 52) s += "other";
  // Nothing marked reads as the table's first language, here without trailing blanks.
  if (s.empty()) return n > 0 ? table[0].desc : "";
  return s;
}

static std::string classes_text(const CriteriaBlock& a, char type) {
  bool include = crit_include_given(a);
  std::string s;
  if (type == '4') {
    static const char* const av[4] = {"Fiction  ", "Nonfiction  ", "Biography  ", "Easy"};
    int marked = 0;
    for (int i = 0; i < 4; i++)
      if (a.classes[i] == CRIT_MARK) s += av[i], marked++;
    if (marked == 0) return include ? "Nonfiction" : "all";
    return marked == 4 ? "all" : s;
  }
  const char* mask = crit_class_mask(type);
  int offered = 0, marked = 0;
  for (int i = 0; i < 9; i++) {
    // A mark on a class not offered for this type is neither shown nor counted, so it can't upset
    // the comparison of marked with offered.
    if (mask[i] != '*') continue;
    offered++;
    if (a.classes[i] == CRIT_MARK) {
      s += std::string(crit_class_names[i]) + "  ";
      marked++;
    }
  }
  if (marked == 0) return include ? "all except Fiction and Easy" : "all";
  return marked == offered ? "all" : s;
}

static std::string dewey_text(const CriteriaBlock& a, char type) {
  if (crit_dewey_useless(a, type)) return "not applicable";
  std::string s;
  // Columns 0 and 1 hold the ends of one set of ranges, 2 and 3 those of the set shown with "x";
  // the first set is listed whole before the second.
  for (int side = 0; side < 2; side++)
    for (int i = 0; i < 10; i++) {
      const char* from = a.dewey[i][side * 2];
      const char* thru = a.dewey[i][side * 2 + 1];
      if (crit_empty(from) && crit_empty(thru)) continue;
      s += (side ? "x" : "") + crit_text(from, 8) + "-" + crit_text(thru, 8) + "  ";
    }
  return s.empty() ? "all" : s;
}

std::string crit_selection_text(const CriteriaBlock& a, char type, const CritTables& t, int row) {
  switch (row) {
    case 0:
      return marked_codes(a.interest, crit_interest_table(t, type));
    case 1:
      if (type == '2') return "not available for CD-ROMs";
      if (type == '4') return "not available for audiovisual";
      return range_text(a.level_low, 4, a.level_high, 4, "and higher");
    case 2:
      return range_text(a.year_low, 5, a.year_high, 5, "and later");
    case 3:
      return marked_codes(a.binding, crit_binding_table(t, type));
    case 4:
      if (type == '2') return "not applicable to CD-ROMs";
      if (type == '4') return "not applicable to audiovisual";
      return range_text(a.pages_low, 6, a.pages_high, 6, "and up");
    case 5:
      return reviews_count_text(a);
    case 6: {
      // A mark in the array is enough even when the count is 0.
      if (a.sources_marked <= 0 && !memchr(a.reviews, CRIT_MARK, sizeof a.reviews))
        return "no specific reviews";
      const std::vector<CritCode>& table = crit_review_table(t, type);
      std::string s;
      for (size_t i = 0; i < table.size() && i < 100; i++)
        if (a.reviews[i] == CRIT_MARK) s += table[i].abbr + "  ";
      return s;
    }
    case 7:
      if (type == '2') return "not available for CD-ROMs";
      return languages_text(a, type, t);
    case 8:
      return names_text(a.authors[0], 16, 10, false);
    case 9:
      if (type == '4') return "not applicable to audiovisual";
      return names_text(a.illustrators[0], 16, 10, false);
    case 10:
      return names_text(a.publishers[0], 31, 10, false);
    case 11:
      return classes_text(a, type);
    case 12:
      return dewey_text(a, type);
    case 13:
      return names_text(a.words[0], 50, 10, true);
    case 14:
      if (type != '4') return "";
      return a.core == 'C' ? "core titles only" : "all titles";
  }
  return "";
}
