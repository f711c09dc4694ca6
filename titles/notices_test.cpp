// The Do Not Exceed notice, the platform legend and the short card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/fixture_test.h"

namespace {

using namespace ttl_testing;

// Each test gets an installation named after itself. The list method writes a work list into it, a
// headless run plays keys against the browser, and the checks read the exit code and the screen
// that run leaves behind. Code 99 is expected where the keys run out with the editor still open.
class NoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so start_up is not reached without an installation. The test
    // body is skipped as well, but TearDown still runs.
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override { inst_.destroy(); }

  void list(char type) {
    WorkList w;
    w.title_type = type;
    w.list_number = "1234";
    const auto& cat = catalog_titles(inst_);
    // Takes the first three catalog titles of the wanted kind, CD-ROMs for '2' and others for the
    // remaining types. Titles are numbered from 1, so index 0 enters the list as title 1.
    for (size_t i = 0; i < cat.size() && w.titles.size() < 3; i++)
      if ((cat_is_cdrom_type(cat[i].misc.type) != 0) == (type == '2'))
        w.titles.push_back(static_cast<int32_t>(i + 1));
    write_work_list(inst_, w);
  }
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  Installation inst_;
};

TEST_F(NoticesTest, DoNotExceedNoticeOnlyUntilSeenAndNeverForCdroms) {
  struct Case {
    char type;
    int seen;
    const char* keys;
    int exit_code;  // 50 + the flag after the editor
    bool notice;    // on the last screen
  } cases[] = {
      {'1', 0, "", 99, true},
      {'1', 0, "{ENTER}{ESC}", 51, false},  // seen: the flag travels on
      {'1', 1, "", 99, false},
      {'2', 0, "", 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + c.keys);
    list(c.type);
    int seen = c.seen;
    char type = c.type;
    HeadlessRun r = run_headless(inst_, c.keys, [=] {
      browse(7, 0, type, seen);
      return cat_dne_flag;
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(shows(r, "DO NOT EXCEED service"), c.notice);
  }
}

TEST_F(NoticesTest, PlatformLegendOnF4InCdromLists) {
  list('2');
  HeadlessRun r = run_headless(inst_, "{F4}", [] { return browse(7, 0, '2'); });
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_TRUE(shows(r, "Macintosh, Windows, and Windows 95"));
  EXPECT_TRUE(shows(r, "S/E    School Edition"));
}

TEST_F(NoticesTest, ShortCardShowsTheKitRecordByField) {
  list('1');
  HeadlessRun r = run_headless(inst_, "{A-F1}", [] { return browse(7, 0, '1'); });
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_TRUE(shows(r, " 245 "));  // the title field with its tag
  EXPECT_TRUE(shows(r, " QOB   "));
  EXPECT_TRUE(shows(r, " ISBN  "));
  EXPECT_TRUE(shows(r, "ENTER:"));
}

TEST(ShortCardPieces, BreaksAfterBlanksAndPunctuationElseAt54) {
  std::string solid(120, 'x');
  std::vector<int> pieces;
  // Walks the text as a caller would, each piece starting where the last one ended. A run of 120
  // letters has no place to break and gives 54 + 54 + 12.
  for (int at = 0, rest = 120; rest > 0;) {
    int p = ttl_short_card_piece(solid.data() + at, rest);
    pieces.push_back(p);
    at += p;
    rest -= p;
  }
  EXPECT_EQ(pieces, (std::vector<int>{54, 54, 12}));
  // The blank at index 40 ends the piece and belongs to it, hence 41. In the next text the '-'
  // would end a piece of only 11 characters, so the full 54 are taken, while a '/' at index 30 is
  // far enough along and gives 31.
  std::string words = std::string(40, 'a') + " " + std::string(30, 'b');
  EXPECT_EQ(ttl_short_card_piece(words.data(), static_cast<int>(words.size())), 41);
  std::string early = std::string(10, 'a') + "-" + std::string(60, 'b');
  EXPECT_EQ(ttl_short_card_piece(early.data(), static_cast<int>(early.size())), 54);
  std::string slash = std::string(30, 'a') + "/" + std::string(40, 'b');
  EXPECT_EQ(ttl_short_card_piece(slash.data(), static_cast<int>(slash.size())), 31);
  EXPECT_EQ(ttl_short_card_piece("short", 5), 5);
}

}  // namespace
