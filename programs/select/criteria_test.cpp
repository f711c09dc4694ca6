/*
 * Checks the criteria functions from single values up to whole blocks. The entry tests loop over
 * tables of typed text and expected results, naming the typed value when one fails. The
 * normalisation tests build a block dated 1995 with fresh, let a case change it, and run
 * crit_normalize with the shared kCounts and the local squeeze adapter. Their expected years,
 * numbers of marks and squeezed names therefore depend on those three helpers. The stop word list
 * is loaded on the first squeeze call and shared by later ones.
 */
#include "programs/select/criteria.h"
#include "services/codetab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Stops at the NUL but trims nothing, so blank padding shows in comparisons, as in "200 ".
// crit_text would hide it.
std::string field(const char* f, int size) { return std::string(f, strnlen(f, (size_t)size)); }

TEST(CriteriaBlock, InitStoresDatesYearsAndFirstLanguage) {
  CriteriaBlock a;
  crit_init(&a, '1', 1995, 3, 7, 9, 5, 2);
  EXPECT_EQ(crit_u16(a.current_year), 1995u);
  EXPECT_EQ(crit_u16(a.earliest_allowed), 1898u);
  EXPECT_EQ(crit_u16(a.latest_allowed), 1997u);
  EXPECT_EQ(std::string(a.start_date, 8), "03/07/95");
  EXPECT_EQ(std::string(a.start_time, 8), "09:05:02");
  EXPECT_EQ(a.languages[0], '*');
  // Reusing the same block also shows that crit_init clears it, since the first language was
  // marked a moment ago.
  crit_init(&a, '2', 2026, 12, 27, 23, 59, 59);
  EXPECT_EQ(crit_u16(a.current_year), 2026u);
  EXPECT_EQ(a.languages[0], 0);  // CD-ROM titles have no language criterion
  // Reading the raw bytes checks the stored order itself; going through crit_u16 would miss an
  // error made the same way in both directions.
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&a);
  EXPECT_EQ(raw[0] | raw[1] << 8, 2026);  // little-endian on disk
}

TEST(CriteriaBlock, CurrentYearWindowAndTitleType) {
  EXPECT_EQ(crit_current_year(95), 1995);
  EXPECT_EQ(crit_current_year(80), 1980);
  // 79 is the first value below the 1980 pivot: 1979 is moved up to 2079, while 80 stays 1980.
  EXPECT_EQ(crit_current_year(79), 2079);
  EXPECT_EQ(crit_current_year(26), 2026);
  EXPECT_EQ(crit_title_type('2'), '2');
  EXPECT_EQ(crit_title_type('4'), '4');
  EXPECT_EQ(crit_title_type('3'), '1');
  EXPECT_EQ(crit_title_type(0), '1');
}

TEST(CriteriaEntry, ReadingLevels) {
  struct Case {
    const char* typed;
    bool ok;
    const char* low;
    const char* high;
  } cases[] = {
      {"", true, "", ""},          {"5", true, "5.0", "5.9"}, {"5.", true, "5.0", "5.9"},
      {"4.5", true, "4.5", "4.5"}, {"0", true, "0.0", "0.9"}, {"9", false, "", ""},
      {"55", false, "", ""},       {"5.x", false, "", ""},    {".5", false, "", ""},
  };
  // Each text is completed for both columns. Acceptance must agree between them, and the results
  // differ just where the decimal was not typed.
  for (const Case& c : cases) {
    char lo[4], hi[4];
    EXPECT_EQ(crit_complete_level(c.typed, false, lo), c.ok) << c.typed;
    EXPECT_EQ(crit_complete_level(c.typed, true, hi), c.ok) << c.typed;
    // Refused entries are checked by the return value alone.
    if (!c.ok) continue;
    EXPECT_EQ(field(lo, 4), c.low) << c.typed;
    EXPECT_EQ(field(hi, 4), c.high) << c.typed;
  }
}

// The window holds 100 years, so 98 and 97 land on its two ends, 1898 and 1997. 99 becomes 1899
// because 1999 would lie outside. 150 is not a two-digit year, so it is not moved and comes out
// too low.
TEST(CriteriaEntry, TwoDigitYearsLandInTheWindow) {
  // Current year 1995: allowed 1898 to 1997.
  struct Case {
    long typed;
    int result;
    int year;
  } cases[] = {
      {95, 0, 1995},    {99, 0, 1899},  {98, 0, 1898},   {97, 0, 1997},  {0, 0, 1900},
      {1997, 0, 1997},  {1998, 1, 1998}, {1850, -1, 1850}, {150, -1, 150},
  };
  for (const Case& c : cases) {
    int y = 0;
    EXPECT_EQ(crit_complete_year(c.typed, 1898, 1997, &y), c.result) << c.typed;
    // The year is compared for refused values too, as crit_complete_year stores it whatever the
    // result.
    EXPECT_EQ(y, c.year) << c.typed;
  }
}

TEST(CriteriaEntry, PagesRefuseZeroAsLargest) {
  long p = -1;
  EXPECT_EQ(crit_complete_pages(0, true, &p), -1);
  EXPECT_EQ(crit_complete_pages(0, false, &p), 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(crit_complete_pages(12, true, &p), 0);
  EXPECT_EQ(p, 12);
}

// The pairs show what a typed point changes: "51" gives 510.000 to 519.999, while "5." gives
// 005.000 to 005.999. In ".5" as thru, the typed digit replaces the first nine and leaves 000.599.
// A fourth digit on either side of the point is refused.
TEST(CriteriaEntry, DeweyValuesAreCompleted) {
  struct Case {
    const char* typed;
    bool thru;
    bool ok;
    const char* out;
  } cases[] = {
      {"5", false, true, "500.000"},      {"5", true, true, "599.999"},
      {"51", false, true, "510.000"},     {"51", true, true, "519.999"},
      {"5.", false, true, "005.000"},     {"5.", true, true, "005.999"},
      {"12.34", false, true, "012.340"},  {"12.34", true, true, "012.349"},
      {".5", true, true, "000.599"},      {"599.999", true, true, "599.999"},
      {"", false, true, ""},              {"1234", false, false, ""},
      {"1.2.3", true, false, ""},         {"1.2345", false, false, ""},
      {"12a", false, false, ""},
  };
  for (const Case& c : cases) {
    char out[8];
    EXPECT_EQ(crit_complete_dewey(c.typed, c.thru, out), c.ok) << c.typed;
    if (c.ok) {
      EXPECT_EQ(field(out, 8), c.out) << c.typed;
    }
  }
}

// The thru value keeps its zeros, as 600.000 shows; the cut is made on the from side alone. An
// empty from becomes 000.000 first and is then shortened to 000, and a pair with no bounds stays
// empty.
TEST(CriteriaNormalize, RangeCompletionAndTrailingZeroCut) {
  struct Case {
    const char* from;
    const char* thru;
    const char* nfrom;
    const char* nthru;
  } cases[] = {
      {"500.000", "599.999", "500", "599.999"}, {"500.100", "", "500.1", "999.999"},
      {"512.340", "512.349", "512.34", "512.349"}, {"", "100.999", "000", "100.999"},
      {"500.001", "600.000", "500.001", "600.000"}, {"", "", "", ""},
      {"005.000", "005.999", "005", "005.999"},
  };
  for (const Case& c : cases) {
    char from[8], thru[8];
    crit_store(from, 7, 1, c.from, false);
    crit_store(thru, 7, 1, c.thru, false);
    crit_complete_range(from, thru);
    EXPECT_EQ(field(from, 8), c.nfrom) << c.from;
    EXPECT_EQ(field(thru, 8), c.nthru) << c.from;
  }
}

TEST(CriteriaEntry, EntriesAndRangesArePackedInOrder) {
  CriteriaBlock a;
  crit_init(&a, '1', 1995, 1, 1, 0, 0, 0);
  const char* names[10] = {"A1", "A2", "", "A4", "A5", "A6", "A7", "A8", "A9", "A10"};
  // The skipped third slot keeps the NULs from crit_init and forms the gap to be closed.
  for (int i = 0; i < 10; i++)
    if (names[i][0]) crit_store(a.authors[i], 15, 1, names[i], true);
  crit_pack_entries(a.authors[0], 16);
  const char* want[9] = {"A1", "A2", "A4", "A5", "A6", "A7", "A8", "A9", "A10"};
  for (int i = 0; i < 9; i++) EXPECT_EQ(crit_text(a.authors[i], 16), want[i]) << i;
  // Comparing all 16 bytes shows that the freed slot holds neither old text nor padding.
  EXPECT_EQ(std::string(a.authors[9], 16), std::string(16, '\0'));

  // Include bounds sit in rows 3 and 5 and an exclude pair in row 7. After packing, the includes
  // take rows 0 and 1 and the exclude pair takes row 0, since each side is packed separately.
  crit_store(a.dewey[3][DEW_INC_FROM], 7, 1, "500.000", false);
  crit_store(a.dewey[5][DEW_INC_THRU], 7, 1, "100.999", false);
  crit_store(a.dewey[7][DEW_EXC_FROM], 7, 1, "510.000", false);
  crit_store(a.dewey[7][DEW_EXC_THRU], 7, 1, "519.999", false);
  crit_pack_dewey(a.dewey);
  EXPECT_EQ(field(a.dewey[0][DEW_INC_FROM], 8), "500.000");
  EXPECT_EQ(field(a.dewey[1][DEW_INC_THRU], 8), "100.999");
  // Packing does not supply the missing from value; that is left to crit_complete_range.
  EXPECT_TRUE(crit_empty(a.dewey[1][DEW_INC_FROM]));
  EXPECT_EQ(field(a.dewey[0][DEW_EXC_FROM], 8), "510.000");
  EXPECT_EQ(field(a.dewey[0][DEW_EXC_THRU], 8), "519.999");
  for (int i = 2; i < 10; i++) EXPECT_TRUE(crit_empty(a.dewey[i][DEW_INC_FROM]) && crit_empty(a.dewey[i][DEW_INC_THRU]));
  for (int i = 1; i < 10; i++) EXPECT_TRUE(crit_empty(a.dewey[i][DEW_EXC_FROM]));
}

// The catalog's key squeezing, with THE as the one stop word.
void squeeze(char* key, const char* seps, bool drop) {
  // The flag keeps the stop list from being parsed again, as crit_normalize calls this function
  // for every name and word entry.
  static bool loaded = false;
  if (!loaded) {
    cat_parse_stop_text("THE\n", 4);
    loaded = true;
  }
  cat_normalize_keys(key, seps, drop ? 1 : 0);
}

// Interest, binding, language and book language counts, in that order. They are smaller than the
// mark arrays, so a test can see where the marking stops.
const CritTableCounts kCounts = {6, 4, 5, 5};

// With 1995 as the year, the empty year fields later become 1898 and 1997. Types other than '2'
// start with the first language marked.
CriteriaBlock fresh(char type) {
  CriteriaBlock a;
  crit_init(&a, type, 1995, 1, 2, 3, 4, 5);
  return a;
}

TEST(CriteriaNormalize, EmptyBlockSearchesEverything) {
  CriteriaBlock a = fresh('1'), b;
  crit_normalize(a, '1', kCounts, squeeze, &b);
  // One byte more than the count is compared, so a seventh mark would fail the test.
  EXPECT_EQ(std::string(b.interest, 7), std::string("******") + '\0');
  EXPECT_EQ(std::string(b.binding, 5), std::string("****") + '\0');
  EXPECT_EQ(field(b.level_low, 4), "0.0");
  EXPECT_EQ(field(b.level_high, 4), "9.9");
  EXPECT_EQ(field(b.year_low, 5), "1898");
  EXPECT_EQ(field(b.year_high, 5), "1997");
  // The explicit length is needed because a string built from the literal alone would end at its
  // first NUL.
  EXPECT_EQ(std::string(b.pages_low, 6), std::string("0\0\0\0\0\0", 6));
  EXPECT_EQ(std::string(b.pages_high, 6), std::string("65535\0", 6));
  EXPECT_EQ(b.min_reviews, 0);
  EXPECT_EQ(std::string(b.languages, 2), std::string("*\0", 2));
  EXPECT_EQ(std::string(b.classes, 9), "*********");
  for (int i = 0; i < 10; i++) EXPECT_TRUE(crit_empty(b.dewey[i][0]));
  // The first 22 bytes are the years, date and time that precede title_type; normalising must
  // carry them over unchanged.
  EXPECT_EQ(memcmp(&a, &b, 22), 0);
}

// Each case pairs a function that enters values with one that checks the result. The lambdas
// capture nothing, which lets them convert to the plain function pointers in the struct.
TEST(CriteriaNormalize, CriteriaTable) {
  struct Case {
    const char* what;
    char type;
    void (*enter)(CriteriaBlock&);
    void (*check)(const CriteriaBlock&);
  } cases[] = {
      {"highest level only", '1', [](CriteriaBlock& a) { crit_store(a.level_high, 3, 1, "5.0", false); },
       [](const CriteriaBlock& b) {
         // A highest level alone gives a lowest of 1.0, not the 0.0 of an empty block.
         EXPECT_EQ(field(b.level_low, 4), "1.0");
         EXPECT_EQ(field(b.level_high, 4), "5.0");
       }},
      {"lowest level only", '1', [](CriteriaBlock& a) { crit_store(a.level_low, 3, 1, "3.0", false); },
       [](const CriteriaBlock& b) {
         EXPECT_EQ(field(b.level_low, 4), "3.0");
         EXPECT_EQ(field(b.level_high, 4), "9.9");
       }},
      {"typed 0.5 lowest", '1', [](CriteriaBlock& a) { crit_store(a.level_low, 3, 1, "0.5", false); },
       [](const CriteriaBlock& b) { EXPECT_EQ(field(b.level_low, 4), "1.0"); }},
      {"largest pages only", '1', [](CriteriaBlock& a) { crit_store(a.pages_high, 4, 2, "200", true); },
       [](const CriteriaBlock& b) {
         EXPECT_EQ(std::string(b.pages_low, 2), std::string("1\0", 2));
         // An entered page count keeps its blank padding, whereas the filled-in defaults are
         // followed by NULs.
         EXPECT_EQ(field(b.pages_high, 6), "200 ");
       }},
      {"smallest pages only", '1', [](CriteriaBlock& a) { crit_store(a.pages_low, 4, 2, "50", true); },
       [](const CriteriaBlock& b) {
         EXPECT_EQ(field(b.pages_low, 6), "50  ");
         EXPECT_EQ(field(b.pages_high, 6), "65535");
       }},
      {"review marked, no minimum", '1', [](CriteriaBlock& a) { a.reviews[3] = '*'; },
       [](const CriteriaBlock& b) { EXPECT_EQ(b.min_reviews, 1); }},
      {"include range, no class", '1',
       [](CriteriaBlock& a) { crit_store(a.dewey[0][DEW_INC_FROM], 7, 1, "500.000", false); },
       [](const CriteriaBlock& b) {
         // Bytes 0 and 6, fiction and easy, are left unmarked because they take no Dewey ranges.
         EXPECT_EQ(std::string(b.classes, 9), std::string("\0*****\0**", 9));
         EXPECT_EQ(field(b.dewey[0][DEW_INC_FROM], 8), "500");
         EXPECT_EQ(field(b.dewey[0][DEW_INC_THRU], 8), "999.999");
       }},
      {"fiction alone clears ranges", '1',
       [](CriteriaBlock& a) {
         // Fiction takes no ranges, so the include row and the exclude row must both vanish.
         a.classes[CLS_FICTION] = '*';
         crit_store(a.dewey[2][DEW_INC_FROM], 7, 1, "500.000", false);
         crit_store(a.dewey[0][DEW_EXC_FROM], 7, 1, "510.000", false);
       },
       [](const CriteriaBlock& b) {
         EXPECT_EQ(std::string(b.classes, 9), std::string("*\0\0\0\0\0\0\0\0", 9));
         for (int i = 0; i < 10; i++)
           for (int c = 0; c < 4; c++) EXPECT_TRUE(crit_empty(b.dewey[i][c]));
       }},
      {"CD-ROM marks every language", '2', [](CriteriaBlock&) {},
       [](const CriteriaBlock& b) {
         // Five marks come from the book language count in kCounts, and the NUL after them shows
         // the limit is kept.
         EXPECT_EQ(std::string(b.languages, 6), std::string("*****\0", 6));
         EXPECT_EQ(b.other_language, '*');
         EXPECT_EQ(std::string(b.classes, 9), "*********");
       }},
      {"CD-ROM unoffered class only counts as none", '2',
       [](CriteriaBlock& a) { a.classes[CLS_AUTOBIOGRAPHY] = '*'; },
       [](const CriteriaBlock& b) { EXPECT_EQ(std::string(b.classes, 9), "*********"); }},
      {"other language alone stays", '1',
       [](CriteriaBlock& a) {
         // The mark set by fresh has to go first, or a language from the table would still be
         // chosen and the case would prove nothing.
         a.languages[0] = 0;
         a.other_language = '*';
       },
       [](const CriteriaBlock& b) {
         EXPECT_EQ(b.languages[0], 0);
         EXPECT_EQ(b.other_language, '*');
       }},
      {"audiovisual biography clears ranges", '4',
       [](CriteriaBlock& a) {
         a.classes[AVCLS_BIOGRAPHY] = '*';
         crit_store(a.dewey[0][DEW_INC_FROM], 7, 1, "500.000", false);
       },
       [](const CriteriaBlock& b) { EXPECT_TRUE(crit_empty(b.dewey[0][DEW_INC_FROM])); }},
      {"audiovisual range leaves nonfiction", '4',
       [](CriteriaBlock& a) { crit_store(a.dewey[0][DEW_INC_THRU], 7, 1, "100.999", false); },
       [](const CriteriaBlock& b) {
         // The fifth byte must stay NUL, as the audiovisual types use just the first four class
         // marks.
         EXPECT_EQ(std::string(b.classes, 5), std::string("\0*\0\0\0", 5));
         EXPECT_EQ(field(b.dewey[0][DEW_INC_FROM], 8), "000");
       }},
      {"exclude with thru only", '1',
       [](CriteriaBlock& a) { crit_store(a.dewey[0][DEW_EXC_THRU], 7, 1, "100.999", false); },
       [](const CriteriaBlock& b) {
         // An exclude range does not count as an include, so every class gets marked and the range
         // survives to be completed.
         EXPECT_EQ(field(b.dewey[0][DEW_EXC_FROM], 8), "000");
         EXPECT_EQ(field(b.dewey[0][DEW_EXC_THRU], 8), "100.999");
       }},
      {"names and words squeezed", '1',
       [](CriteriaBlock& a) {
         crit_store(a.authors[0], 15, 1, "THE SMITH, J", true);
         crit_store(a.illustrators[0], 15, 1, "o'neil-ray", true);
         crit_store(a.publishers[0], 30, 1, "THE BIG PRESS", true);
         crit_store(a.words[0], 49, 1, "DOG+SHOW", true);
       },
       [](const CriteriaBlock& b) {
         // THE stays in an author but is dropped from a publisher, following the last argument
         // crit_normalize passes to squeeze. In the illustrator the apostrophe disappears, while
         // the hyphen separates words and becomes a comma.
         EXPECT_EQ(field(b.authors[0], 16), "THE,SMITH,J");
         EXPECT_EQ(field(b.illustrators[0], 16), "ONEIL,RAY");
         EXPECT_EQ(field(b.publishers[0], 31), "BIG,PRESS");
         EXPECT_EQ(field(b.words[0], 50), "DOG,SHOW");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CriteriaBlock a = fresh(c.type), b;
    c.enter(a);
    // The copy is taken after the case has entered its values, so the final comparison covers
    // those as well.
    CriteriaBlock before = a;
    crit_normalize(a, c.type, kCounts, squeeze, &b);
    c.check(b);
    EXPECT_EQ(memcmp(&a, &before, sizeof a), 0);  // block A is never touched
  }
}

}  // namespace
