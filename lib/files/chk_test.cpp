/*
 * Table-driven tests that pin the results of the four checks: return values, filled-in check
 * characters and blank outputs. Output arrays have exactly the field width and are read back with
 * an explicit length, because no NUL ends them. Expected values are written short and padded with
 * blanks before comparing, so an empty expected string stands for a wholly blank field. The typed
 * text of a case is printed when it fails.
 */
#include "lib/files/chk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Result 0 covers two situations: a wrong check character with both fields filled, and text that
// is no ISBN with both fields blank. The fields tell them apart, so a case states all three
// values.
struct IsbnCase {
  const char* typed;
  int result;
  const char* out10;  // expected fields, blank when not an ISBN
  const char* out13;
};

// The weights run from 10 down to 2 over the first nine digits, and the check character brings the
// sum to a multiple of 11. For 030640615 the sum is 130, so 2 completes it to 132. For 080442957
// it is 199, which needs ten, written X, to reach 209.
TEST(ChkIsbn, PublishedExamplesAndTypingForms) {
  const IsbnCase cases[] = {
      // Published examples, with and without hyphens and blanks.
      {"0-306-40615-2", 1, "0306406152", "0-306-40615-2"},
      {"0306406152", 1, "0306406152", "0-306-40615-2"},
      {" 0 306 40615 2 ", 1, "0306406152", "0-306-40615-2"},
      {"0-19-853453-1", 1, "0198534531", "0-19-853453-1"},
      {"0-8044-2957-X", 1, "080442957X", "0-8044-2957-X"},
      {"080442957x", 1, "080442957X", "0-8044-2957-X"},
      {"080442957.", 1, "080442957X", "0-8044-2957-X"},
      {"0-9752298-0-X", 1, "097522980X", "0-9752298-0-X"},
      // Publisher ranges: 87... gets five characters, 92... six.
      {"0-87779-013-_", 1, "0877790132", "0-87779-013-2"},
      {"0-920668-37-_", 1, "0920668372", "0-920668-37-2"},
      // Check character typed as '_' is filled in.
      {"030640615_", 1, "0306406152", "0-306-40615-2"},
      // A wrong check character keeps the outputs.
      {"0306406153", 0, "0306406153", "0-306-40615-3"},
      // Not an ISBN: blank outputs.
      {"030640615", 0, "", ""},
      {"03064061522", 0, "", ""},
      {"03064061X2", 0, "", ""},
      {"0306_06152", 0, "", ""},
      {"0306A06152", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    char out10[10], out13[13];
    const int16_t len = static_cast<int16_t>(std::strlen(c.typed));
    EXPECT_EQ(chk_isbn(c.typed, out10, out13, len), c.result) << c.typed;
    // The fields come back padded with blanks, so the short expected strings must be widened to 10
    // and 13 characters before they can be equal.
    std::string want10(c.out10), want13(c.out13);
    want10.resize(10, ' ');
    want13.resize(13, ' ');
    EXPECT_EQ(std::string(out10, 10), want10) << c.typed;
    EXPECT_EQ(std::string(out13, 13), want13) << c.typed;
  }
}

TEST(ChkIsbn, LengthLimitsTheTextRead) {
  char out10[10], out13[13];
  // Only the first 13 characters count; the rest is never looked at.
  EXPECT_EQ(chk_isbn("0-306-40615-2 junk", out10, out13, 13), 1);
  // Twelve characters stop after the last hyphen, leaving nine digits and no check character,
  // which counts as no ISBN rather than as a wrong one.
  EXPECT_EQ(chk_isbn("0-306-40615-2", out10, out13, 12), 0);
  EXPECT_EQ(std::string(out10, 10), std::string(10, ' '));
}

// The length passed is that of the pattern, so "12" against "9" passes on its first character,
// while "1" against "99" fails at the NUL. A pattern letter without a meaning, such as '?',
// matches nothing.
TEST(ChkPattern, EachLetterAcceptsItsClass) {
  struct Case {
    const char* text;
    const char* pattern;
    int result;
  } cases[] = {
      {"0123456789", "9999999999", 1}, {"A", "9", 0},
      {"Z", "A", 1},   {"z", "A", 0},  {"5", "A", 0},
      {"7Q", "XX", 1}, {"-", "X", 0},
      {"1", "M", 1},   {"C", "M", 1},  {"D", "M", 0}, {"0", "M", 0},
      {"Q", "*", 1},   {" ", "*", 1},  {"-", "*", 1}, {"1", "*", 0},
      {"5", "C", 1},   {"X", "C", 1},  {"_", "C", 1}, {"Y", "C", 0},
      {"1", "?", 0},   {"12", "9", 1},  // only `length` characters count
      {"1", "99", 0},                   // text shorter than the length
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chk_pattern(c.text, c.pattern, static_cast<int16_t>(std::strlen(c.pattern))),
              c.result)
        << c.text << " / " << c.pattern;
  }
}

// Five digits get a hyphen before the check character, giving "12345-1"; six-character forms get
// it appended directly, giving "B12C347". Letters come back in upper case, and a wrong check
// character blanks the field, unlike chk_isbn.
TEST(ChkItemNumber, FormsAndCheckCharacters) {
  struct Case {
    const char* typed;
    const char* out;  // "" = blank
  } cases[] = {
      {"12345", "12345-1"},   {"  12345 ", "12345-1"}, {"12345-1", "12345-1"},
      {"12345 1", "12345-1"}, {"12345-_", "12345-1"},  {"12345-2", ""},
      {"b12c34", "B12C347"},  {"B12C347", "B12C347"},  {"B12C34_", "B12C347"},
      {"1abcd2", "1ABCD27"},  {"1ABCD27", "1ABCD27"},  {"1ABCD28", ""},
      {"B12CD4", ""},  // fifth character must be 1-9 or A-C
      {"1234", ""},           {"A2345", ""},           {"", ""},
      {"12345-1X", "12345-1"},  // only seven characters are taken
  };
  for (const auto& c : cases) {
    char out[7];
    chk_item_number(c.typed, out);
    std::string want(c.out);
    want.resize(7, ' ');
    EXPECT_EQ(std::string(out, 7), want) << c.typed;
  }
}

// The serial is padded on the left with zeros: "851" is year 85 and serial 1, stored as 85000001.
// A year alone has no serial, and seven serial digits are one too many, so both give blanks.
TEST(ChkLccn, StoredAndDisplayForms) {
  struct Case {
    const char* typed;
    const char* out8;  // "" = blank
    const char* out9;
  } cases[] = {
      {"85-1234", "85001234", "85-001234"}, {"85 1234", "85001234", "85-001234"},
      {"85123456", "85123456", "85-123456"}, {"851", "85000001", "85-000001"},
      {"85", "", ""},                        {"851234567", "", ""},
      {"85-12a4", "", ""},                   {"", "", ""},
  };
  for (const auto& c : cases) {
    char out8[8], out9[9];
    chk_lccn(c.typed, out8, out9, static_cast<int16_t>(std::strlen(c.typed)));
    std::string want8(c.out8), want9(c.out9);
    want8.resize(8, ' ');
    want9.resize(9, ' ');
    EXPECT_EQ(std::string(out8, 8), want8) << c.typed;
    EXPECT_EQ(std::string(out9, 9), want9) << c.typed;
  }
}

}  // namespace
