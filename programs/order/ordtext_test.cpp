/*
 * Tests the text loader against small tables written by hand, a table made by the catalog builder,
 * and files that must end the program. Each test works in its own temporary directory and loads
 * through the functions that take a path, so cat_paths is not needed. The loaded tables are global
 * and replaced by each load, so results are compared before the next load, and each test releases
 * them at its end.
 */
#include "programs/order/ordtext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/screen/screen_testing.h"

namespace fs = std::filesystem;

namespace {

// The hash of QOB_BIN_DIR keeps apart runs from different build directories. What an earlier run
// left behind is removed first.
fs::path temp_dir(const std::string& name) {
  fs::path d = fs::temp_directory_path() /
               ("qob-ordtext-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000) + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Binary mode keeps "\r\n" as two bytes on any platform, which the size limits count on. The
// unnamed stream closes at the end of its statement, so the file is complete when the path is
// returned.
fs::path write(const fs::path& dir, const char* name, const std::string& text) {
  fs::path p = dir / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// The first long section stands before the short one and must be passed over. Header case differs
// from the keys, twelve address lines exceed the ten allowed, and row B has one line more than its
// twelve choices.
const char kTable[] =
    "$$$$$$$ other things (long)\r\n"
    "-A- early long text\r\n"
    "$$$$$$$ Vendor ADDRESS\r\n"
    "  >L1\r\n>L2\r\n>L3\r\n>L4\r\n>L5\r\n>L6\r\n>L7\r\n>L8\r\n>L9\r\n> L10 \r\n>L11\r\n>L12\r\n"
    "$$$$$$$ OTHER THINGS (SHORT)\r\n"
    "  -A- first  \r\n"
    "\t-A- second\r\n"
    "-P- row P is not a row\r\n"
    "-a- lower case is not a row\r\n"
    "-C\r\n"
    "-O- last row\r\n"
    "-B- b1\r\n-B- b2\r\n-B- b3\r\n-B- b4\r\n-B- b5\r\n-B- b6\r\n-B- b7\r\n-B- b8\r\n-B- b9\r\n"
    "-B- b10\r\n-B- b11\r\n-B- b12\r\n-B- b13\r\n"
    "\r\n"
    "-D- after the empty line\r\n"
    "$$$$$$$ other things (long)\r\n"
    "-A- long first\r\n"
    "-A-\r\n"
    "-A- long third\r\n";

TEST(OrderTexts, HandWrittenTable) {
  fs::path dir = temp_dir("hand");
  fs::path p = write(dir, "QOBORDER.DAT", kTable);

  ord_load_address_text_from(p.c_str());
  // ">L11" and ">L12" are beyond ORD_ADDRESS_MAX and are dropped without an error.
  ASSERT_EQ(ord_address_count, 10);
  EXPECT_STREQ(ord_address_lines[0], "L1");
  EXPECT_STREQ(ord_address_lines[9], " L10");  // trimmed before the marker is dropped

  // This load frees the address block, so the address checks have to come first.
  ord_load_option_texts_from(p.c_str(), "other things");
  struct {
    int row, choice;
    const char* shorts;
    const char* longs;
  } cases[] = {
      {0, 0, "first", "long first"},
      {0, 1, "second", "second"},  // an empty long text shows the short one
      {0, 2, "", "long third"},
      {1, 0, "b1", "b1"},
      {1, 11, "b12", "b12"},       // the 13th line of a row is skipped
      {2, 0, "", ""},              // shorter than four characters
      {3, 0, "", ""},              // after the end of the section
      {14, 0, "last row", "last row"},
      {14, 1, "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "/" << c.choice);
    EXPECT_STREQ(ord_short_texts[c.row][c.choice], c.shorts);
    EXPECT_STREQ(ord_long_texts[c.row][c.choice], c.longs);
  }

  // A long section before its short one is not found.
  p = write(dir, "EARLY.DAT", "$$$$$$$ k (long)\r\n-A- long\r\n$$$$$$$ K (Short)\r\n-A- short\r\n-B- two");
  // The only long header lies above the short one, so both long entries fall back to their short
  // texts.
  ord_load_option_texts_from(p.c_str(), "k");
  EXPECT_STREQ(ord_long_texts[0][0], "short");
  EXPECT_STREQ(ord_short_texts[1][0], "two");  // last line without a line end

  ord_release_texts();
  EXPECT_STREQ(ord_short_texts[0][0], "");
  EXPECT_EQ(ord_address_count, 0);
  fs::remove_all(dir);
}

// Runs the real builder, so this test also fails when the wording in the table it writes changes.
TEST(OrderTexts, BuilderTable) {
  fs::path dir = temp_dir("builder");
  std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild " + dir.string() + " >/dev/null";
  // A nonzero status stops here, before a missing table could bring up the loader's dialog.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string p = (dir / "QOBORDER.DAT").string();
  ord_load_address_text_from(p.c_str());
  EXPECT_EQ(ord_address_count, 4);
  EXPECT_STREQ(ord_address_lines[0], "Varnock Library Resources");
  struct {
    const char* key;
    int row, choice;
    const char* shorts;
    const char* longs;
  } cases[] = {
      {"book process specifications", 2, 1, "Starting with _", "Start with the accession number I enter"},
      {"book process specifications", 5, 2, "Strip every _ pages", "A strip every so many pages"},
      {"book call number specifications", 2, 0, "Dewey number (full)",
       "Full Dewey number and the first 3 letters of the main entry"},
      {"book call number specifications", 7, 4, "E above call number (easy nonfiction)",
       "E above the call number of easy nonfiction"},
      {"book electronic specifications", 5, 2, "Set aside _ thru _", "Set aside a range of numbers for Varnock"},
      {"book electronic specifications", 8, 9, "Z  Front cover, top, vertical", "Z  Front cover, top, vertical"},
      {"audiovisual call number specifications", 3, 1, "______ above call number",
       "The prefix ______ above the call number"},
      {"audiovisual electronic specifications", 2, 0, "MediaTrack version _", "MediaTrack (enter your version)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    ord_load_option_texts_from(p.c_str(), c.key);
    EXPECT_STREQ(ord_short_texts[c.row][c.choice], c.shorts);
    EXPECT_STREQ(ord_long_texts[c.row][c.choice], c.longs);
  }
  ord_release_texts();
  fs::remove_all(dir);
}

// Sections too large or missing and a missing file end the program.
TEST(OrderTextsDeathTest, LoadFailures) {
  // In this style each EXPECT_EXIT runs the test again from its start in a child process, which
  // empties and refills the same directory. That works because each case writes its file in the
  // same pass of the loop that loads it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::path dir = temp_dir("fail");
  // Both sections count: 2 x 100 lines of 45 bytes.
  std::string both = "$$$$$$$ key (short)\r\n";
  // Either section alone is 4500 bytes and would fit; together they make 9000, over the limit of
  // 8192.
  for (int i = 0; i < 100; ++i) both += "-A- " + std::string(39, 'x') + "\r\n";
  both += "$$$$$$$ key (long)\r\n";
  for (int i = 0; i < 100; ++i) both += "-A- " + std::string(39, 'x') + "\r\n";
  std::string opts = "$$$$$$$ key (short)\r\n";
  // One letter more per line than in the table below is enough to cross the limit, though both
  // have the full 180 lines a section may hold.
  for (int i = 0; i < 180; ++i) opts += "-A- " + std::string(40, 'x') + "\r\n";
  std::string fits = "$$$$$$$ key (short)\r\n";
  for (int i = 0; i < 180; ++i) fits += "-A- " + std::string(39, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    bool address;
    bool ok;
  } cases[] = {
      {"BOTH.DAT", both, false, false},
      {"NOADDR.DAT", "$$$$$$$ key (short)\r\n-A- x\r\n", true, false},
      {"EMPTYADR.DAT", "$$$$$$$ address\r\n\r\n.L1\r\n", true, false},
      {"NOSHORT.DAT", "$$$$$$$ key (long)\r\n-A- x\r\n", false, false},
      {"OPTS.DAT", opts, false, false},  // 180 lines of 46 bytes: 8280
      {"FITS.DAT", fits, false, true},   // 180 lines of 45 bytes: 8100
      {"MISSING.DAT", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir / c.name;
    if (!c.text.empty()) write(dir, c.name, c.text);
    // Kept in a lambda so that the screen reset and the queued keys happen in the process that
    // does the load, which is the child for failing cases.
    auto load = [&]() {
      screen_test_reset();
      plat_test_queue_script("{ENTER}{ENTER}");
      if (c.address) ord_load_address_text_from(p.c_str());
      else ord_load_option_texts_from(p.c_str(), "key");
    };
    if (c.ok) {
      load();
      // All 180 lines belong to row A, so the twelfth fills the last choice and the other 168 are
      // skipped.
      EXPECT_STREQ(ord_short_texts[0][11], std::string(39, 'x').c_str());
    } else {
      // The failing load ends its process with code 3, so it must run in a child for the loop to
      // go on.
      EXPECT_EXIT(load(), ::testing::ExitedWithCode(3), "");
    }
  }
  ord_release_texts();
  fs::remove_all(dir);
}

}  // namespace
