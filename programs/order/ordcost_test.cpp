/*
 * Checks the order cost rules and the option texts against tables of cases and a few single calls.
 * The cost tests build a header in memory through with_options and load no text table. The text
 * tests write a small QOBORDER.DAT into a temporary directory and load it into the shared text
 * tables, so a load has to come before the calls that look up texts. The tables are released and
 * the directory is removed after each of those tests, which keeps one test's texts out of the
 * next.
 */
#include "programs/order/ordcost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "programs/order/ordblock.h"
#include "programs/order/ordtext.h"

namespace fs = std::filesystem;

namespace {

// A new header with the 16 option bytes (blank = not chosen) and a disk
// size choice.
ListHeader with_options(const char* options, char disk = ' ') {
  // The copy takes OB_OPTION_COUNT bytes without looking for a terminator, so a literal must spell
  // out its trailing blanks too. Character k, counted from 0, is option k + 1: in "  A  *" the A
  // is option 3 and the star option 6.
  ListHeader h;
  lst_init_header(&h);
  std::memcpy(ord_bytes(&h) + OB_OPTIONS, options, OB_OPTION_COUNT);
  ord_bytes(&h)[OB_DISK_SIZE] = disk;
  return h;
}

// Option 3 at 34 cents plus option 6 at 50 gives 84 x 10 = 840, while option 6 beside package 2
// adds nothing to 79 x 10 = 790. Option 16 goes by the paperback copies, so 10 books with 3
// paperbacks give 3 x 175 = 525. In the last row the attached option 13 adds 5 + 30 cents a copy
// to the 59 of package 5.
TEST(ProcessingCost, BookRuleTable) {
  struct Case {
    const char* options;  // options 1..16
    char disk;
    int64_t qty, paperbacks, cents;
  } cases[] = {
      {"                ", ' ', 10, 0, 0},
      {"*A   *  *A**** *", 'E', 10, 5, 0},        // option 1: on file, nothing charged
      {" A              ", ' ', 10, 0, 790},      // full processing
      {" A   *          ", ' ', 10, 0, 790},      // card set contained in 2
      {"  A  *          ", ' ', 10, 0, 840},      // 34 + 50
      {"   B            ", ' ', 1, 0, 69},
      {"    *           ", ' ', 2, 0, 118},
      {"     ******   **", ' ', 1, 0, 50 + 5 + 5 + 5 + 30 + 5 + 35},  // no package; 10 waives the .30
      {"           A    ", ' ', 10, 0, 500},      // pocket attached: 20 + 30
      {"         * A    ", ' ', 10, 0, 500},      // with mylar: 30 + 20, no surcharge
      {"           B    ", ' ', 10, 0, 200},      // not attached: no surcharge
      {"              * ", ' ', 4, 0, 260},       // theft detection is attached: 35 + 30
      {"          AAAA  ", ' ', 1, 0, 5 + 20 + 5 + 5 + 30},  // one surcharge only
      {"               *", ' ', 10, 3, 525},      // 1.75 per paperback copy
      {"                ", 'E', 10, 0, 2000},     // disk size E once
      {"  A             ", 'E', 3, 0, 102 + 2000},
      {"     *          ", ' ', 0, 0, 0},         // no copies
      {"     *          ", ' ', -5, -5, 0},       // damaged counts are no copies
      // Options inside a chosen package are not attached on their own:
      // package 5 contains the pocket and the spine label.
      {"    *      A A  ", ' ', 10, 0, 590},
      {"    *       A   ", ' ', 10, 0, 590 + 50 + 300},  // date due slip is never contained
  };
  for (const Case& c : cases) {
    ListHeader h = with_options(c.options, c.disk);
    EXPECT_EQ(ord_processing_cost(&h, c.qty, c.paperbacks), c.cents) << "'" << c.options << "' disk " << c.disk;
  }
}

// The rows stand on both sides of each limit: three copies cost (85 + 85) x 3 = 510, four cost
// (170 - 100) x 4 = 280, and a price of 18499 still misses the reduction that 18500 gets.
TEST(ProcessingCost, CdRomRuleTable) {
  struct Case {
    const char* options;
    char disk;
    int64_t qty, price, cents;
  } cases[] = {
      {"     *  *       ", ' ', 3, 15000, 510},  // (85 + 85) x 3
      {"     *  *       ", ' ', 4, 15000, 280},  // (170 - 100) x 4
      {"     *  *       ", ' ', 1, 18500, 70},   // 185.00 or more
      {"     *  *       ", ' ', 1, 18499, 170},
      {"      *         ", ' ', 2, 20000, 0},    // 5 - 100 is never below 0
      {"     **** * **  ", ' ', 1, 100, 210},    // the seven options: 85+85+5+5+5+5+20
      {" AAAA    * *  **", ' ', 1, 100, 0},      // book-only bytes never count
      {"                ", 'E', 5, 100, 2000},
  };
  for (const Case& c : cases) {
    ListHeader h = with_options(c.options, c.disk);
    EXPECT_EQ(ord_processing_cost_cd(&h, c.qty, c.price), c.cents) << "'" << c.options << "'";
  }
}

// With INT64_MAX copies a plain product would overflow, so the limit has to hold during the
// arithmetic and not just on the final sum. Option 16 brings in the paperback count as a second
// huge term, and disk size E adds its fixed amount on top.
TEST(ProcessingCost, SaturatesAtTheFieldWidth) {
  ListHeader h = with_options("  A  ******* ***", 'E');
  EXPECT_EQ(ord_processing_cost(&h, INT64_MAX, INT64_MAX), ORD_MONEY_MAX);
  ListHeader cd = with_options("     **** * **  ", 'E');
  EXPECT_EQ(ord_processing_cost_cd(&cd, INT64_MAX, INT64_MAX), ORD_MONEY_MAX);
}

TEST(ProcessingCost, Containment) {
  // option -> packages that contain it
  struct Case {
    int option;
    const char* packages;
  } cases[] = {{6, "245"}, {7, ""}, {8, "25"}, {9, "34"}, {10, "234"}, {11, "34"},
               {12, "25"}, {13, ""}, {14, "2345"}, {15, ""}, {16, ""}};
  // The comparison is between an int and a bool, so ord_package_contains must return exactly 1 for
  // a contained option; another nonzero value would fail.
  for (const Case& c : cases)
    for (int p = 2; p <= 5; ++p)
      EXPECT_EQ(ord_package_contains(p, c.option), std::strchr(c.packages, '0' + p) != nullptr)
          << "option " << c.option << " package " << p;
  // With package 5 chosen, option 12 is contained (packages 2 and 5) but option 11 is not
  // (packages 3 and 4).
  ListHeader h = with_options("    *           ");
  EXPECT_TRUE(ord_option_contained(&h, 12));
  EXPECT_FALSE(ord_option_contained(&h, 11));
}

class OptionTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir_ = fs::temp_directory_path() / ("qob-ordcost-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ord_release_texts();
    fs::remove_all(dir_);
  }
  void load(const std::string& text, const char* key) {
    fs::path p = dir_ / "QOBORDER.DAT";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(p, std::ios::binary) << text;
    ord_load_option_texts_from(p.c_str(), key);
  }
  fs::path dir_;
};

TEST_F(OptionTexts, FillInsOfTheElectronicItems) {
  load("$$$$$$$ book electronic specifications (short)\r\n"
       "-C- Library System 2000\r\n-C- Version _\r\n-C- _ version _\r\n"
       "-F- Next number on file\r\n-F- Starting with _\r\n-F- Set aside _ thru _\r\n"
       "-G- Codabar\r\n-G- Other: _\r\n",
       "book electronic specifications");
  ListHeader h;
  lst_init_header(&h);
  char* b = ord_bytes(&h);
  // The header fields have fixed widths and no terminator, so the copies bring their padding
  // along. The leading blanks here and in the first bar code must be gone from the expected texts.
  std::memcpy(b + OB_AUTOMATION_NAME, "  Shelfware         ", 20);
  std::memcpy(b + OB_AUTOMATION_VERSION, "2.1    ", 7);
  std::memcpy(b + OB_FIRST_BARCODE, " 12345 ", 7);
  std::memcpy(b + OB_LAST_BARCODE, "12399  ", 7);
  std::memcpy(b + OB_SYMBOLOGY, "Interleaved 2 of 5            ", 30);
  struct Case {
    int at;
    char letter;
    char last;
    std::string want;
  } cases[] = {
      {OB_AUTOMATION, 'A', 'B', "Library System 2000"},
      {OB_AUTOMATION, 'B', 'B', "Version 2.1"},
      {OB_AUTOMATION, 'C', 'B', ""},  // past the screen's letters
      {OB_AUTOMATION, 'C', 'L', "Shelfware version 2.1"},
      {OB_AUTOMATION, ' ', 'L', ""},
      {OB_BARCODE_CHOICE, 'A', 'C', "Next number on file"},
      {OB_BARCODE_CHOICE, 'B', 'C', "Starting with 12345"},
      {OB_BARCODE_CHOICE, 'C', 'C', "Set aside 12345 thru 12399"},
      {OB_SYMBOLOGY_CHOICE, 'B', 'D', "Other: Interleaved 2 of 5"},
  };
  for (const Case& c : cases) {
    // The same header serves all the cases; the letter is overwritten each time, while the typed
    // values stay.
    b[c.at] = c.letter;
    std::string got = c.at == OB_AUTOMATION ? ord_automation_system_text(&h, c.last)
                      : c.at == OB_BARCODE_CHOICE ? ord_barcode_start_text(&h, c.last)
                                                  : ord_symbology_text(&h, c.last);
    EXPECT_EQ(got, c.want) << c.at << " " << c.letter;
  }
}

TEST_F(OptionTexts, CallNumberTexts) {
  std::string t = "$$$$$$$ book call number specifications (short)\r\n";
  for (int i = 0; i < 5; ++i) t += "-H- special " + std::to_string(i + 1) + "\r\n";
  t += "-A- subject one\r\n-A- subject two\r\n";
  load(t, "book call number specifications");
  // This has to follow the load, because it replaces the loaded fifth text, "special 5", in row H
  // (index 7).
  ord_set_easy_nonfiction_texts();
  EXPECT_STREQ(ord_short_texts[ORD_CALL_SPECIAL][4], "E above call # for Easy Nonfiction (5)");
  EXPECT_STREQ(ord_long_texts[ORD_CALL_SPECIAL][4], "E above call number for Easy Nonfiction");
  ListHeader h;
  lst_init_header(&h);
  char* b = ord_bytes(&h);
  b[OB_CALL_LETTERS + 0] = 'B';
  EXPECT_STREQ(ord_call_number_text(&h, 0, 1), "subject two");
  b[OB_CALL_LETTERS + 0] = ' ';
  EXPECT_STREQ(ord_call_number_text(&h, 0, 1), "subject one");
  EXPECT_STREQ(ord_call_number_text(&h, 0, 0), "");
  b[OB_CALL_LETTERS + ORD_CALL_SPECIAL] = 'C';
  EXPECT_STREQ(ord_call_number_text(&h, ORD_CALL_SPECIAL, 1), "special 3");
  // The 'B' under Easy Nonfiction is enough for the fifth text: the special options' own letter is
  // blank, and outside_first is 0, which would otherwise give an empty text.
  b[OB_CALL_LETTERS + ORD_CALL_EASY_NONFICTION] = 'B';
  b[OB_CALL_LETTERS + ORD_CALL_SPECIAL] = ' ';
  EXPECT_STREQ(ord_call_number_text(&h, ORD_CALL_SPECIAL, 0), "E above call # for Easy Nonfiction (5)");
  EXPECT_EQ(ord_call_category_rows[ORD_CALL_EASY_NONFICTION], -1);
  EXPECT_STREQ(ord_call_category_names[ORD_CALL_PROFESSIONAL], "Professional");
}

}  // namespace
