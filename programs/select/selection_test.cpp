/*
 * Checks the text of single criteria rows against a table of cases. A case names a title type and
 * a row, fills in a freshly initialised block through a small function, and states the text
 * expected from crit_selection_text. The code tables are built by hand in tables() with two codes
 * each, so a case can easily mark one code or all of them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "programs/select/criteria.h"

namespace {

CritTables tables() {
  CritTables t;
  t.interest = {{"PR", "PRI"}, {"EL", "ELE"}};
  t.binding = {{"H", "HAR"}, {"PQ", "PAP"}};
  t.book_review = {{"A", "ABC"}, {"B", "BKL"}};
  // The third text is the description, which the language row shows; the interest and review rows
  // show the second, the abbreviation.
  t.language = {{" ", "", "English"}, {"F", "", "French"}};
  t.av_language = {{" ", "", "English"}, {"S", "", "Spanish"}};
  return t;
}

TEST(CriteriaSelection, RowsTable) {
  struct Case {
    const char* what;
    char type;
    int row;
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*enter)(CriteriaBlock&);
    const char* shown;
  } cases[] = {
      {"no interest", '1', 0, [](CriteriaBlock&) {}, "all"},
      {"one interest", '1', 0, [](CriteriaBlock& a) { a.interest[1] = '*'; }, "ELE  "},
      {"every interest", '1', 0, [](CriteriaBlock& a) { a.interest[0] = a.interest[1] = '*'; }, "all"},
      {"levels on CD-ROM", '2', 1, [](CriteriaBlock&) {}, "not available for CD-ROMs"},
      {"highest level", '1', 1, [](CriteriaBlock& a) { crit_store(a.level_high, 3, 1, "5.9", false); },
       "thru 5.9"},
      {"lowest level", '1', 1, [](CriteriaBlock& a) { crit_store(a.level_low, 3, 1, "3.0", false); },
       "3.0 and higher"},
      {"years", '1', 2,
       [](CriteriaBlock& a) {
         // The two numbers after the field add up to the size that selection.cpp reads: 4 + 1 = 5
         // for a year, 4 + 2 = 6 for pages.
         crit_store(a.year_low, 4, 1, "1990", false);
         crit_store(a.year_high, 4, 1, "1995", false);
       },
       "1990 thru 1995"},
      {"pages", '1', 4, [](CriteriaBlock& a) { crit_store(a.pages_low, 4, 2, "50", true); }, "50 and up"},
      {"pages on audiovisual", '4', 4, [](CriteriaBlock&) {}, "not applicable to audiovisual"},
      {"no minimum", '1', 5, [](CriteriaBlock&) {}, "no minimum number"},
      {"minimum below sources", '1', 5,
       [](CriteriaBlock& a) { a.sources_marked = 2, a.min_reviews = 1; }, "1 of the following 2 required"},
      {"minimum taken as one", '1', 5, [](CriteriaBlock& a) { a.sources_marked = 1; },
       "1 required, as follows"},
      {"minimum above sources", '1', 5, [](CriteriaBlock& a) { a.sources_marked = 2, a.min_reviews = 3; },
       "3 required, must include the following 2"},
      {"minimum above one source", '1', 5, [](CriteriaBlock& a) { a.sources_marked = 1, a.min_reviews = 3; },
       "3 required, must include the following"},
      {"minimum, no source", '1', 5, [](CriteriaBlock& a) { a.min_reviews = 3; }, "3 required"},
      {"no review source", '1', 6, [](CriteriaBlock&) {}, "no specific reviews"},
      {"review sources", '1', 6, [](CriteriaBlock& a) { a.reviews[1] = '*', a.sources_marked = 1; }, "BKL  "},
      {"first language", '1', 7, [](CriteriaBlock&) {}, "English  "},
      {"nothing marked", '1', 7, [](CriteriaBlock& a) { a.languages[0] = 0; }, "English"},
      {"all languages without other", '1', 7, [](CriteriaBlock& a) { a.languages[1] = '*'; },
       "English  French  "},
      {"all languages and other", '1', 7,
       [](CriteriaBlock& a) { a.languages[1] = '*', a.other_language = '*'; }, "all"},
      {"all audiovisual languages", '4', 7, [](CriteriaBlock& a) { a.languages[1] = '*'; }, "all"},
      {"authors", '1', 8,
       [](CriteriaBlock& a) {
         // Two of the ten slots are filled; the empty ones add nothing, and a name brings two
         // blanks with it, the last one as well.
         crit_store(a.authors[0], 15, 1, "SMITH", true);
         crit_store(a.authors[1], 15, 1, "JONES, A", true);
       },
       "SMITH  JONES, A  "},
      {"no illustrators", '1', 9, [](CriteriaBlock&) {}, "all"},
      {"classes with a range", '1', 11,
       [](CriteriaBlock& a) { crit_store(a.dewey[0][0], 7, 1, "500.000", false); },
       "all except Fiction and Easy"},
      {"classes marked", '2', 11, [](CriteriaBlock& a) { a.classes[3] = a.classes[2] = '*'; }, "Biography  "},
      {"all CD-ROM classes", '2', 11,
       [](CriteriaBlock& a) { a.classes[0] = a.classes[1] = a.classes[3] = a.classes[4] = a.classes[5] = a.classes[6] = '*'; },
       "all"},
      {"audiovisual classes with a range", '4', 11,
       [](CriteriaBlock& a) { crit_store(a.dewey[0][1], 7, 1, "100.999", false); }, "Nonfiction"},
      {"ranges", '1', 12,
       [](CriteriaBlock& a) {
         // Slots 0 and 1 are the ends of the plain range, 2 and 3 those of the range shown with an
         // "x" in front.
         crit_store(a.dewey[0][0], 7, 1, "500.000", false);
         crit_store(a.dewey[0][1], 7, 1, "599.999", false);
         crit_store(a.dewey[0][2], 7, 1, "510.000", false);
         crit_store(a.dewey[0][3], 7, 1, "519.999", false);
       },
       "500.000-599.999  x510.000-519.999  "},
      {"ranges useless for fiction", '1', 12,
       [](CriteriaBlock& a) {
         // With this class marked the row reads "not applicable", although a range is stored.
         a.classes[0] = '*';
         crit_store(a.dewey[0][0], 7, 1, "500.000", false);
       },
       "not applicable"},
      {"key words", '1', 13, [](CriteriaBlock& a) { crit_store(a.words[0], 49, 1, "DOG+SHOW", true); },
       "DOG+SHOW  "},
      {"core", '4', 14, [](CriteriaBlock& a) { a.core = 'C'; }, "core titles only"},
  };
  CritTables t = tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new block for each case, so no mark carries over from the case before.
    CriteriaBlock a;
    // crit_init leaves the first language marked: untouched, the row reads "English" with the two
    // blanks of a marked entry, while clearing languages[0] brings the fallback without them.
    crit_init(&a, c.type, 1995, 1, 1, 0, 0, 0);
    c.enter(a);
    // Compares trailing blanks too, and a failure does not stop the loop, so one run reports every
    // wrong row.
    EXPECT_EQ(crit_selection_text(a, c.type, t, c.row), c.shown);
  }
}

}  // namespace
