/*
 * Checks the criteria filter against a small set of code tables, mostly through a list of cases.
 * Each case starts from the block of an empty search and a plain book record, changes one or both,
 * builds the filter and compares the verdict. The changes come after normalising, so a case has to
 * keep dependent fields, such as the count of marked sources, in step itself. The remaining tests
 * cover the entry fields, parameter limits, platform words and Dewey ranges.
 */
#include "programs/search/selfilter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Positions matter here: mark_only names entries by digit, so "0" is H among the bindings and A
// among the book reviews.
CritTables tables() {
  CritTables t;
  t.interest = {{"PR", "PRI"}, {"EL", "ELE"}, {"YA", "YAD"}, {"AD", "ADU"}};
  // The second entry holds two codes, so a single mark covers both P and Q.
  t.binding = {{"H", "HAR"}, {"PQ", "PAP"}, {"L", "LIB"}};
  t.cdrom = {{"C", "CDR"}};
  t.paperback = "PQ";
  // D and E are one source at position 3, because "HB*" continues "HB "; A, B and C are sources of
  // their own.
  t.book_review = {{"A", "ABC"}, {"B", "BKL"}, {"C", "CHO"}, {"D", "HB "}, {"E", "HB*"}};
  t.rom_review = {{"R", "ROM"}};
  t.language = {{" ", "English"}, {"F", "French"}, {"S", "Spanish"}};
  t.platform = {{"-MAC-", "MAC"}, {"-DOS-WIN-", "DOS"}};
  return t;
}

// Block B of an empty search of the given type (current year 1995).
CriteriaBlock all_block(char type) {
  CriteriaBlock a, b;
  crit_init(&a, type, 1995, 1, 1, 0, 0, 0);
  // The first two counts equal the number of interest entries and of bindings, or platforms for
  // type '2', in tables().
  crit_normalize(a, type, {4, type == '2' ? 2 : 3, 3, 3}, nullptr, &b);
  return b;
}

struct Misc {
  uint8_t b[24];
};
// A book that an empty book search passes: binding H, interest EL, level 4.5, blank language code.
// The blanks left in bytes 7 to 14 match no review code.
Misc record() {
  Misc m;
  memset(m.b, ' ', sizeof m.b);
  memcpy(m.b, "000001", 6);
  m.b[6] = 90;
  m.b[15] = 'H';
  m.b[16] = 0x10, m.b[17] = 0x27, m.b[18] = 0;
  m.b[19] = 'E', m.b[20] = 'L';
  m.b[21] = 45;
  // Set explicitly because a blank is 0x20, the bit that class mark 8 takes; 0 is what mark 1
  // accepts.
  m.b[22] = 0;
  m.b[23] = ' ';
  return m;
}

// Clears all n marks, then sets one per digit, so it reaches positions 0 to 9 only, and each digit
// must be below n.
void mark_only(char* marks, int n, const char* which) {
  memset(marks, 0, (size_t)n);
  for (const char* p = which; *p; p++) marks[*p - '0'] = '*';
}

TEST(SelFilter, CriteriaTable) {
  struct Case {
    const char* what;
    char type;
    // Works on the normalised block. Review cases set sources_marked themselves, since
    // sel_filter_build may lower that count but does not raise it.
    void (*crit)(CriteriaBlock&);
    void (*rec)(Misc&);
    bool pass;
  } cases[] = {
      {"everything passes an empty search", '1', [](CriteriaBlock&) {}, [](Misc&) {}, true},
      {"YA without level, open range", '1',
       [](CriteriaBlock& b) { crit_store(b.level_low, 3, 1, "3.0", false); },
       [](Misc& m) { m.b[19] = 'Y', m.b[20] = 'A', m.b[21] = 0; }, true},
      {"YA without level, closed range", '1',
       [](CriteriaBlock& b) {
         // 3.0 to 8.9 becomes 30 to 89; with the top below 99 the exception for titles without a
         // level no longer applies, and level 0 fails.
         crit_store(b.level_low, 3, 1, "3.0", false);
         crit_store(b.level_high, 3, 1, "8.9", false);
       },
       [](Misc& m) { m.b[19] = 'Y', m.b[20] = 'A', m.b[21] = 0; }, false},
      {"EL without level is not excused", '1',
       [](CriteriaBlock& b) { crit_store(b.level_low, 3, 1, "3.0", false); },
       [](Misc& m) { m.b[21] = 0; }, false},
      {"level above the range", '1', [](CriteriaBlock& b) { crit_store(b.level_high, 3, 1, "5.0", false); },
       [](Misc& m) { m.b[21] = 51; }, false},
      {"level at the top of the range", '1',
       [](CriteriaBlock& b) { crit_store(b.level_high, 3, 1, "5.0", false); }, [](Misc& m) { m.b[21] = 50; },
       true},
      {"interest unmarked", '1', [](CriteriaBlock& b) { mark_only(b.interest, 20, "0"); }, [](Misc&) {},
       false},
      {"interest outside the table", '1', [](CriteriaBlock& b) { mark_only(b.interest, 20, "0"); },
       [](Misc& m) { m.b[19] = 'Z'; }, true},
      {"unknown year, default years", '1', [](CriteriaBlock&) {}, [](Misc& m) { m.b[6] = 150; }, true},
      {"unknown year, years asked", '1', [](CriteriaBlock& b) { crit_store(b.year_low, 4, 1, "1990", false); },
       [](Misc& m) { m.b[6] = 150; }, false},
      {"year 95 is 1995", '1', [](CriteriaBlock& b) { crit_store(b.year_low, 4, 1, "1990", false); },
       [](Misc& m) { m.b[6] = 95; }, true},
      {"year 5 is 1905", '1', [](CriteriaBlock& b) { crit_store(b.year_low, 4, 1, "1990", false); },
       [](Misc& m) { m.b[6] = 5; }, false},
      {"hardcover only rejects paperback", '1', [](CriteriaBlock& b) { mark_only(b.binding, 20, "0"); },
       [](Misc& m) { m.b[15] = 'Q'; }, false},
      {"hardcover only rejects unknown binding", '1',
       [](CriteriaBlock& b) { mark_only(b.binding, 20, "0"); }, [](Misc& m) { m.b[15] = 'Z'; }, false},
      {"all bindings pass unknown binding", '1', [](CriteriaBlock&) {}, [](Misc& m) { m.b[15] = 'Z'; }, true},
      {"book search rejects a CD-ROM", '1', [](CriteriaBlock&) {}, [](Misc& m) { m.b[15] = 'C'; }, false},
      {"CD-ROM search takes a CD-ROM", '2', [](CriteriaBlock&) {}, [](Misc& m) { m.b[15] = 'C'; }, true},
      {"CD-ROM search rejects a book", '2', [](CriteriaBlock&) {}, [](Misc&) {}, false},
      {"CD-ROM search rejects unknown binding", '2', [](CriteriaBlock&) {}, [](Misc& m) { m.b[15] = 'Z'; },
       false},
      {"CD-ROM search ignores language", '2', [](CriteriaBlock&) {},
       [](Misc& m) { m.b[15] = 'C', m.b[23] = 'Q'; }, true},
      {"two of A,B: A and B", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "01"), b.sources_marked = 2, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'A', m.b[8] = 'B'; }, true},
      {"two of A,B: A and C", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "01"), b.sources_marked = 2, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'A', m.b[8] = 'C'; }, false},
      {"two with A: A and C", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "0"), b.sources_marked = 1, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'A', m.b[8] = 'C'; }, true},
      {"a review and its continuation are one source", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "03"), b.sources_marked = 2, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'D', m.b[8] = 'E'; }, false},
      {"a continuation code finds its source", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "03"), b.sources_marked = 2, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'A', m.b[8] = 'E'; }, true},
      {"a mark on the continuation alone: a plain review is not enough", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "4"), b.sources_marked = 1, b.min_reviews = 1; },
       [](Misc& m) { m.b[7] = 'D'; }, false},
      {"a mark on the continuation alone: its own review is", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "4"), b.sources_marked = 1, b.min_reviews = 1; },
       [](Misc& m) { m.b[7] = 'E'; }, true},
      {"a plain and a starred review of one source count once", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "4"), b.sources_marked = 1, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'D', m.b[8] = 'E'; }, false},
      {"the source's own mark takes its starred review", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "3"), b.sources_marked = 1, b.min_reviews = 1; },
       [](Misc& m) { m.b[7] = 'E'; }, true},
      {"the same code twice is one review", '1',
       [](CriteriaBlock& b) { mark_only(b.reviews, 100, "0"), b.sources_marked = 1, b.min_reviews = 2; },
       [](Misc& m) { m.b[7] = 'A', m.b[8] = 'A'; }, false},
      {"language unmarked", '1', [](CriteriaBlock&) {}, [](Misc& m) { m.b[23] = 'F'; }, false},
      {"language outside the table", '1', [](CriteriaBlock&) {}, [](Misc& m) { m.b[23] = 'X'; }, false},
      {"language outside the table, other marked", '1', [](CriteriaBlock& b) { b.other_language = '*'; },
       [](Misc& m) { m.b[23] = 'X'; }, true},
      {"nonfiction alone takes easy", '1', [](CriteriaBlock& b) { mark_only(b.classes, 9, "1"); },
       [](Misc& m) { m.b[22] = 0x08; }, true},
      {"nonfiction alone rejects biography", '1', [](CriteriaBlock& b) { mark_only(b.classes, 9, "1"); },
       [](Misc& m) { m.b[22] = 0x04; }, false},
      {"large print", '1', [](CriteriaBlock& b) { mark_only(b.classes, 9, "8"); },
       [](Misc& m) { m.b[22] = 0x30; }, true},
      {"fiction rejects reference", '1', [](CriteriaBlock& b) { mark_only(b.classes, 9, "0"); },
       [](Misc& m) { m.b[22] = 0x40; }, false},
  };
  CritTables t = tables();
  for (const Case& c : cases) {
    // Names the case in a failure message; EXPECT_EQ lets the remaining cases run on.
    SCOPED_TRACE(c.what);
    CriteriaBlock b = all_block(c.type);
    // Must come before sel_filter_build, which copies the marks into the filter; a later change to
    // the block would have no effect on the match.
    c.crit(b);
    Misc m = record();
    c.rec(m);
    SelFilter f;
    sel_filter_build(b, t, &f);
    EXPECT_EQ(sel_match_criteria(f, m.b), c.pass);
  }
}

TEST(SelFilter, EntryFieldsAndParameters) {
  CritTables t = tables();
  CriteriaBlock b = all_block('1');
  crit_store(b.pages_low, 4, 2, "100", true);
  SelFilter f;
  sel_filter_build(b, t, &f);
  Misc m = record();
  EXPECT_EQ(sel_misc_price(m.b), 10000u);
  // H is neither a paperback code nor in the CD-ROM table, so no bit is set.
  EXPECT_EQ(sel_entry_flags(f, m.b), 0);
  m.b[15] = 'q';  // paperback, either case
  // The flags ignore case, so q finds the Q in "PQ" and sets bit 0.
  EXPECT_EQ(sel_entry_flags(f, m.b), 1);
  m.b[15] = 'C';
  EXPECT_EQ(sel_entry_flags(f, m.b), 2);
  SelParams p;
  sel_params_from(b, &p);
  EXPECT_EQ(p.level_low, 0);
  EXPECT_EQ(p.level_high, 99);
  // 1898 to 1997 is exactly 100 years, so each two-digit year falls in it once.
  EXPECT_EQ(p.year_low, 1898);
  EXPECT_EQ(p.year_high, 1997);
  EXPECT_EQ(p.pages_low, 100u);
  EXPECT_EQ(p.pages_high, 65535u);
  b.title_type = '4';
  sel_params_from(b, &p);
  EXPECT_EQ(p.title_type, '1');  // this engine never searches as audiovisual
}

TEST(SelFilter, PlatformsAndExcludedDeweys) {
  CritTables t = tables();
  EXPECT_EQ(sel_platform_word("MAC DOS             "), "-MAC-");
  // Two of the five bytes read are blank, which leaves WIN and cuts off the 95.
  EXPECT_EQ(sel_platform_word("  WIN95 AND MORE    "), "-WIN-");
  EXPECT_EQ(sel_platform_word("DOSWINDOWS          "), "-DOSWI-");
  CriteriaBlock b = all_block('2');
  EXPECT_FALSE(sel_platforms_restricted(b, t));
  // Marks the "-DOS-WIN-" entry alone; the unmarked entry 0 is what makes the platforms
  // restricted.
  mark_only(b.binding, 20, "1");
  EXPECT_TRUE(sel_platforms_restricted(b, t));
  EXPECT_TRUE(sel_platform_ok(b, t, "-WIN-"));
  EXPECT_FALSE(sel_platform_ok(b, t, "-MAC-"));

  CriteriaBlock e = all_block('1');
  EXPECT_FALSE(sel_has_excluded_deweys(e));
  // Uses row 1 while row 0 stays unused, so the scan has to go on past an empty row.
  crit_store(e.dewey[1][DEW_EXC_FROM], 7, 1, "800", false);
  crit_store(e.dewey[1][DEW_EXC_THRU], 7, 1, "899.999", false);
  EXPECT_TRUE(sel_has_excluded_deweys(e));
  // Decided by the second character: 1 lies between the 0 of 800 and the first 9 of 899.999.
  EXPECT_TRUE(sel_dewey_excluded(e, "813.54 "));
  EXPECT_TRUE(sel_dewey_excluded(e, "800    "));
  // Equal to the upper bound, which is part of the range.
  EXPECT_TRUE(sel_dewey_excluded(e, "899.999"));
  EXPECT_FALSE(sel_dewey_excluded(e, "799.1  "));
  EXPECT_FALSE(sel_dewey_excluded(e, "900    "));
  // Blanks sort below 8, so a title without a Dewey number is not excluded.
  EXPECT_FALSE(sel_dewey_excluded(e, "       "));
}

}  // namespace
