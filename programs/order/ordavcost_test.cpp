/*
 * Checks the processing cost and the call-number fill-ins against tables of cases with fixed
 * expected values. The cost and locator tests need just a header or a text, while the text tests
 * run on a fixture that writes a small option file, loads it and releases it again. Header offsets
 * are mostly written as plain numbers, so a change in the layout arithmetic shows up as a failure.
 */
#include "programs/order/ordavcost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordtext.h"

namespace fs = std::filesystem;

namespace {

// A new header with the three package bytes, the marked extras (offsets)
// and the theft detection letter.
ListHeader av_order(const char* packages, std::initializer_list<int> extras, char theft) {
  // The header is initialized first, so that the bytes not set here hold its defaults. The
  // packages string must have at least three characters, as exactly three are copied.
  ListHeader h;
  lst_init_header(&h);
  char* b = ord_bytes(&h);
  std::memcpy(b + AV_PACKAGES, packages, 3);
  for (int at : extras) b[at] = '*';
  b[AV_THEFT] = theft;
  return h;
}

// The quantities are small enough to check by hand: the first case is 2.47 for the automation
// package with its full set plus .35 for theft detection, times 10, or 2820 cents. Zero and
// negative quantities must cost nothing.
TEST(AvProcessingCost, RuleTable) {
  struct Case {
    const char* packages;
    std::initializer_list<int> extras;
    char theft;
    int64_t qty, cents;
  } cases[] = {
      {"*  ", {AV_FULL_SET_AUTOMATION}, 'C', 10, (247 + 35) * 10},
      {"  *", {}, ' ', 3, 1494},
      {"  *", {AV_FULL_SET_COMPLETE}, ' ', 3, 1641},
      {"   ", {}, ' ', 10, 0},
      {"   ", {}, '*', 4, 140},                        // theft detection alone
      {"   ", {}, 'D', 4, 0},                          // not a system
      {"*  ", {}, ' ', 2, 396},
      {" * ", {}, 'A', 1, 198 + 35},
      {" * ", {AV_FULL_SET_CARD_KIT}, 'B', 1, 247 + 35},
      {" * ", {AV_FULL_SET_AUTOMATION}, ' ', 1, 198},  // another package's extra
      {"***", {AV_FULL_SET_AUTOMATION, AV_FULL_SET_CARD_KIT, AV_FULL_SET_COMPLETE}, 'A', 2, (247 + 247 + 547 + 35) * 2},
      {"*  ", {AV_EXTRAS_AUTOMATION, AV_EXTRAS_AUTOMATION + 1}, ' ', 1, 198},  // extras at no charge
      {"*  ", {}, ' ', 0, 0},
      {"*  ", {}, ' ', -3, 0},
  };
  // A fresh header for each case keeps the marks of one from leaking into the next.
  for (const Case& c : cases) {
    ListHeader h = av_order(c.packages, c.extras, c.theft);
    EXPECT_EQ(ord_processing_cost_av(&h, c.qty), c.cents) << "'" << c.packages << "' theft '" << c.theft << "' qty "
                                                          << c.qty;
  }
}

// All three packages with one full set and theft detection come to 978 cents per item, the divisor
// for the limits below.
TEST(AvProcessingCost, SaturatesAtTheFieldWidth) {
  ListHeader h = av_order("***", {AV_FULL_SET_COMPLETE}, 'C');
  // A plain product would overflow int64_t here, so this passes only if the limit is tested before
  // multiplying.
  EXPECT_EQ(ord_processing_cost_av(&h, INT64_MAX), ORD_MONEY_MAX);
  int64_t per = ord_av_cents_per_item(&h);
  EXPECT_EQ(per, 198 + 198 + 547 + 35);
  // The largest quantity whose cost still fits must be exact, not rounded up to the limit; one
  // item more must give the limit.
  EXPECT_EQ(ord_processing_cost_av(&h, ORD_MONEY_MAX / per), ORD_MONEY_MAX / per * per);
  EXPECT_EQ(ord_processing_cost_av(&h, ORD_MONEY_MAX / per + 1), ORD_MONEY_MAX);
}

// The offsets follow from the category for runs of 30 and for single digits, but from the choice
// for runs of 6: choice 2 of category 3 is 3136 + 30 = 3166. The rejected cases cover both sides
// of each range, such as choices 0 and 5 around 1 to 4.
TEST(AvFillIn, Locator) {
  const std::string u30(30, '_'), u6(6, '_');
  struct Case {
    std::string text;
    int r, c;
    int position, length, offset;
  } cases[] = {
      {"Prefix " + u30, 3, 0, 7, 30, 3256},
      {u30 + " above call number", 9, 8, 0, 30, 3436},
      {"Other: " + u30, 1, 2, -1, 0, -1},   // subject headings keep their underscores
      {"Other: " + u30, 10, 0, -1, 0, -1},
      {"Prefix: " + u6, 3, 2, 8, 6, 3166},
      {"Prefix: " + u6, 3, 1, 8, 6, 3136},
      {"Prefix: " + u6, 3, 4, 8, 6, 3226},
      {"Prefix: " + u6, 3, 0, -1, 0, -1},   // choice 0 has no six-character value
      {"Prefix: " + u6, 3, 5, -1, 0, -1},
      {"Prefix: " + u6, 4, 1, -1, 0, -1},   // six underscores elsewhere: none
      {"FIC + author (_ letters)", 4, 0, 14, 1, 3120},
      {"SC + author (_ letters)", 9, 3, 13, 1, 3125},
      {"Dewey _", 3, 1, -1, 0, -1},
      {"Dewey _", 10, 1, -1, 0, -1},
      {"No underscore", 5, 0, -1, 0, -1},
      {"Dewey _", 5, 9, -1, 0, -1},          // choice out of range
      {"Dewey _", 0, 0, -1, 0, -1},
      {"Dewey _", 11, 0, -1, 0, -1},
  };
  for (const Case& c : cases) {
    OrdFillIn f = ord_locate_fill_in(c.text.c_str(), c.r, c.c);
    EXPECT_EQ(f.position, c.position) << c.text << " r " << c.r << " c " << c.c;
    EXPECT_EQ(f.length, c.length) << c.text << " r " << c.r << " c " << c.c;
    EXPECT_EQ(f.offset, c.offset) << c.text << " r " << c.r << " c " << c.c;
  }
}

// Loads a small option file for each test. The loaded texts are shared outside the fixture, so
// they have to be released before another test loads its own.
class AvFillInTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("qob-ordavcost-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::string u30(30, '_');
    // The letter of a row gives the category ('B' is 1, 'D' is 3), and rows with the same letter
    // are choices 0, 1, 2 and so on in file order. The long section leaves out categories 1, 4 and
    // 5, which lets the test see the short text stand in for category 4.
    std::string t =
        "$$$$$$$ audiovisual call number specifications (short)\r\n"
        "-B- LC headings\r\n-B- Other: " + u30 + "\r\n"
        "-D- No prefix\r\n-D- Prefix ______\r\n-D- Prefix ______ for kits\r\n-D- " + u30 + "\r\n"
        "-E- FIC + _ letters of author\r\n"
        "-F- Dewey + _ letters, and a long tail that runs past the width\r\n"
        "\r\n"
        "$$$$$$$ audiovisual call number specifications (long)\r\n"
        "-D- Use no prefix\r\n-D- The prefix ______ before the call number\r\n"
        "-D- The prefix ______ before kits\r\n"
        "-D- Before the classification: " + u30 + " and the rest of the line runs on\r\n"
        "\r\n";
    fs::path p = dir_ / "QOBORDER.DAT";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. Binary mode keeps the CR LF pairs as written.
    std::ofstream(p, std::ios::binary) << t;
    ord_load_option_texts_from(p.c_str(), ORD_AV_CALL_KEY);
    lst_init_header(&h_);
  }
  void TearDown() override {
    ord_release_texts();
    fs::remove_all(dir_);
  }
  // Copies just the characters of v, without a NUL, so a value shorter than its field has to bring
  // its own blanks.
  void put(int at, const std::string& v) { std::memcpy(ord_bytes(&h_) + at, v.data(), v.size()); }
  fs::path dir_;
  ListHeader h_;
};

// Each stored value must reach both the short and the long text of its choice, as the two share
// one header offset.
TEST_F(AvFillInTexts, ShortAndLongForms) {
  // Choice 1, at 3136, is left untouched, so its underscores must stay although choice 2 has a
  // value.
  put(3136 + 30, "AV    ");      // category 3, choice 2
  put(3256, "REF" + std::string(27, ' '));
  // Category 5 keeps its digit at 3072 + 5 + 44 = 3121, next to the one of category 4 at 3120.
  put(3121, "7");                 // category 5
  const std::string u30(30, '_');
  struct Case {
    char kind;
    int r, c;
    std::string text;
  } cases[] = {
      {'S', 1, 1, "Other: " + u30},                   // no fill-in in category 1
      {'S', 3, 1, "Prefix ______"},                   // blank value: underscores stay
      {'S', 3, 2, "Prefix AV for kits"},
      {'L', 3, 2, "The prefix AV before kits"},
      {'S', 3, 3, "REF"},
      {'L', 3, 3, "Before the classification: REF and the rest of the line runs on"},
      {'S', 4, 0, "FIC + 3 letters of author"},       // blank byte shows 3
      {'L', 4, 0, "FIC + 3 letters of author"},       // long text falls back on the short one
      {'S', 5, 0, "Dewey + 7 letters, and a long tail that"},  // cut to 39
      {'S', 3, 0, "No prefix"},
      {'S', 0, 0, ""},
      {'S', 3, 9, ""},
      {'L', 11, 0, ""},
  };
  for (const Case& c : cases) {
    std::string got = c.kind == 'S' ? ord_fill_in_text_short(&h_, c.r, c.c) : ord_fill_in_text_long(&h_, c.r, c.c);
    EXPECT_EQ(got, c.text) << c.kind << " r " << c.r << " c " << c.c;
  }
  // 27 characters before the blank, 3 for "REF" and 33 after it make 63. With the 30 underscores
  // still in place the line would be 90 long, so cutting to 76 before filling in would lose the
  // end.
  EXPECT_EQ(ord_fill_in_text_long(&h_, 3, 3).size(), 63u);
  // '0' is a digit but lies outside 1 to 9, so it is treated like a blank byte.
  put(3120, "0");  // not 1-9: shown as 3
  EXPECT_EQ(ord_fill_in_text_short(&h_, 4, 0), "FIC + 3 letters of author");
  // The positions differ between the two tables.
  OrdFillIn s = ord_find_fill_in('S', 3, 2), l = ord_find_fill_in('L', 3, 2);
  // "Prefix " is 7 characters long and "The prefix " 11, while both forms lead to the same value
  // at 3166.
  EXPECT_EQ(s.position, 7);
  EXPECT_EQ(l.position, 11);
  EXPECT_EQ(s.offset, 3166);
  EXPECT_EQ(l.offset, 3166);
  // A kind other than 'S' or 'L' gives no fill-in, even for a category and choice that have one.
  EXPECT_EQ(ord_find_fill_in('X', 3, 2).offset, -1);
  EXPECT_STREQ(ord_av_call_category_names[3], "Classification Prefix Used");
  EXPECT_STREQ(ord_av_call_category_names[10], "Cataloging Treatment for Sets");
}

}  // namespace
