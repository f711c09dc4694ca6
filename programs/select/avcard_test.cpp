// The audiovisual title card: the layout of its lines, and the card on the
// screen (header, scrolling, the quantity of the working copy).
#include "programs/select/avcard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"
#include "programs/select/av_testing.h"
#include "services/codetab.h"

namespace {

// Checks the card on two levels: one fixture sets the title's texts by hand and compares the
// laid-out lines, the other reads titles from the sample catalog and compares what stands on the
// test screen. Screen tests queue their keys before calling card_av_show, which runs until a key
// ends it. Both fixtures work on the global title and card, so each sets them up and releases them
// around every test.
const std::string kSep(1, AV_CARD_SEPARATOR);

// Allocates the card itself instead of opening the annotation module, so texts can be laid out
// without a catalog record or a window.
class AvCardLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    cat_av_card = static_cast<AvCardLines*>(mem_alloc_far(sizeof(AvCardLines)));
    const char table[] =
        "$$$$$$$ Audiovisual review sources\r\nV  VRQ     Video Review Quarterly\r\n"
        "S  SLMN    School Library Media Notes\r\nA  AUDW    Audio World\r\n";
    // The length leaves out the closing zero of the array.
    cat_parse_table_text(table, sizeof table - 1);
    set({});
  }
  void TearDown() override {
    mem_free_far(cat_av_card);
    // cat_av_annotation_open allocates a card only when this is null, so a stale pointer would be
    // taken over by the screen tests.
    cat_av_card = nullptr;
    cat_free_tables();
  }
  // The six texts: title, publisher, author, reviews, supplement, notes.
  void set(std::vector<std::string> texts) {
    texts.resize(6);
    // The title holds plain pointers into these strings, so they must stay in the fixture until
    // the next call. The resize before it turns left-out texts into empty ones.
    texts_ = texts;
    AvTitle& t = cat_av_title;
    t.title = texts_[0].c_str();
    t.publisher = texts_[1].c_str();
    t.author = texts_[2].c_str();
    t.reviews = texts_[3].c_str();
    t.supplement = texts_[4].c_str();
    t.notes = texts_[5].c_str();
  }
  static std::string line(int i) {
    std::string s(cat_av_card->line[i], AV_CARD_WIDTH);
    // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::vector<std::string> texts_;
};

// A section's first line carries its kind and continuation lines carry 0: 100 letters without a
// break become 45, 45 and 10, with kinds 6, 0, 0.
TEST_F(AvCardLayout, SectionsWrapAndReviewsAreDescribed) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::string> lines;
    std::vector<int> kinds;
  } cases[] = {
      {"sections in order, empty ones left out", {"Volcanoes", "", "Marsh, Eleanor", "", "", "Lava."},
       {"Marsh, Eleanor", "Volcanoes", "Lava."}, {1, 2, 6}},
      {"a notes text of 100 characters without blanks", {"", "", "", "", "", std::string(100, 'x')},
       {std::string(45, 'x'), std::string(45, 'x'), std::string(10, 'x')}, {6, 0, 0}},
      {"a break after a hyphen", {"", "", "", "", "", std::string(39, 'a') + " bbbb-cccccccc"},
       {std::string(39, 'a') + " bbbb-", "cccccccc"}, {6, 0}},
      {"a break after a comma", {"", "", "", "", "", std::string(42, 'a') + ",bbbbbbbb"},
       {std::string(42, 'a') + ",", "bbbbbbbb"}, {6, 0}},
      {"two words joined by a slash across position 45", {"", "", "", "", "", std::string(40, 'a') + " cd/efghij"},
       {std::string(40, 'a') + " cd/", "efghij"}, {6, 0}},
      {"a break at the last blank", {"", "", "", "", "", "Lava flows from the volcano reach the sea and build new land there."},
       {"Lava flows from the volcano reach the sea and", "build new land there."}, {6, 0}},
      {"leading blanks are skipped", {"   Title", "", "", "", "", ""}, {"Title"}, {2}},
      {"two sources of the table on one line", {"", "", "", "VRQ;audw", "", ""},
       {"Video Review Quarterly " + kSep + " Audio World"}, {5}},
      {"an unknown source is shown as it is", {"", "", "", " VRQ ; XYZ;;", "", ""},
       {"Video Review Quarterly " + kSep + " XYZ"}, {5}},
      {"no texts, no lines", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.texts);
    card_av_build_lines();
    // Has to stop the test on a mismatch, because the loop indexes the expected lists by the
    // actual count.
    ASSERT_EQ(card_av_line_count, static_cast<int>(c.lines.size()));
    for (int i = 0; i < card_av_line_count; i++) {
      EXPECT_EQ(line(i), c.lines[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(cat_av_card->kind[i], c.kinds[static_cast<size_t>(i)]) << i;
    }
  }
}

TEST_F(AvCardLayout, ReviewListWrapsAndSeparatorsStartNewLines) {
  // Three long descriptions: the second does not fit after the first.
  set({"", "", "", "VRQ;SLMN;VRQ", "", ""});
  card_av_build_lines();
  ASSERT_EQ(card_av_line_count, 2);
  // The first description takes 22 columns; blank, separator and blank bring it to 25. Of the 26
  // characters that follow, 20 fit, which is just "School Library Media", and "Notes" opens the
  // next line.
  EXPECT_EQ(line(0), "Video Review Quarterly " + kSep + " School Library Media");
  EXPECT_EQ(line(1), "Notes " + kSep + " Video Review Quarterly");
}

TEST_F(AvCardLayout, NoMoreThan175Lines) {
  // 300 lines of notes: the card stops at its 175 lines.
  set({"Title", "", "", "", "", std::string(300 * 45, 'n')});
  card_av_build_lines();
  EXPECT_EQ(card_av_line_count, AV_CARD_LINES);
  EXPECT_EQ(line(AV_CARD_LINES - 1), std::string(45, 'n'));
}

// ---------------------------------------------------------------------------
// On the screen
// ---------------------------------------------------------------------------

class AvCardScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
    // The first call opens and closes the module, which frees the card and the record buffer; made
    // later, from read, it would take them away from the running test.
    av_testing::titles(inst_);  // read before the module is opened here
    screen_test_reset();
    cat_av_annotation_open();
    ASSERT_GT(vid_open_window(2, 23, 13, 72, 7), 0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no window or module was opened.
    if (!inst_.root.empty()) {
      vid_close_window();
      cat_av_annotation_close();
    }
    inst_.destroy();
  }
  // Takes window rows: the window starts at screen row 2 and column 13, so row(3) is the first
  // text row.
  static std::string row(int r) { return screen_test_row(r + 2, 13, 72); }
  // A failed assertion leaves only this helper; the calling test goes on.
  void read(const char* title) { ASSERT_GT(cat_av_annotation_read(av_testing::find(inst_, title).offset), 0); }
  ttl_testing::Installation inst_;
};

TEST_F(AvCardScreen, HeaderAndTexts) {
  read("The Secret Life of Cats");
  plat_test_queue_script("{ESC}");
  EXPECT_EQ(card_av_show(1, nullptr), EK_ESC);
  EXPECT_EQ(row(0).substr(0, 10), "format VHS");
  EXPECT_NE(row(0).find("il 2-6"), std::string::npos) << row(0);
  EXPECT_NE(row(0).find("pieces 1"), std::string::npos);
  EXPECT_NE(row(0).find("Dewey 636.8"), std::string::npos);
  EXPECT_NE(row(1).find("price 29.95"), std::string::npos) << row(1);
  EXPECT_NE(row(1).find("Spanish"), std::string::npos) << row(1);  // slot 1 is the Spanish item
  EXPECT_NE(row(1).find("pubdate 1995"), std::string::npos);
  // The label is right-aligned in 11 columns from column 1, and the text starts at column 14.
  EXPECT_EQ(row(3).substr(0, 22), "      AUTHOR  Smith, J");
  EXPECT_NE(row(4).find("TITLE  The Secret Life of Cats"), std::string::npos);
  bool reviews = false;
  // The row depends on how many lines the texts above take, so the whole text area is searched.
  for (int r = 3; r < 19; r++) reviews |= row(r).find("REVIEWS  Parents' Screen Guide ; Video Review") != std::string::npos;
  EXPECT_TRUE(reviews);
  // A short card: no arrows, no "see more", previous and next card offered.
  EXPECT_EQ(screen_test_char(2 + 2, 13 + 14), ' ');
  EXPECT_EQ(row(20).find("see more."), std::string::npos);
  EXPECT_NE(row(20).find("PgUp prev card."), std::string::npos);
  EXPECT_NE(row(21).find("ESC exits card."), std::string::npos);
  // The first item is English: no language named.
  plat_test_queue_script("{ESC}");
  card_av_show(0, nullptr);
  EXPECT_EQ(row(1).find("Spanish"), std::string::npos);
  // The series card offers no previous and next card.
  plat_test_queue_script("{ESC}");
  // The card before it left its PgUp hint on row 20 of the same window, so this also checks that
  // the row is cleared.
  card_av_show(0, nullptr, 1);
  EXPECT_EQ(row(20).find("PgUp"), std::string::npos);
}

TEST_F(AvCardScreen, LongTextScrollsInSixteenRows) {
  // Longer notes than the 16 rows hold (the card works on the current title).
  read("Volcanoes: Fire from the Earth");
  std::string notes;
  for (int i = 0; i < 30; i++) notes += "Line " + std::to_string(i) + " of a long annotation text. ";
  // Set after read, which would replace it. The string has to outlive card_av_show, and its more
  // than 1,000 characters need over 20 lines.
  cat_av_title.notes = notes.c_str();
  plat_test_queue_script("{DOWN}{DOWN}{UP}{DOWN}{ESC}");
  card_av_show(0, nullptr);
  ASSERT_GT(card_av_line_count, 16);
  EXPECT_NE(row(20).find("see more."), std::string::npos);
  EXPECT_EQ(screen_test_char(2 + 2, 13 + 14), 30);   // lines above
  EXPECT_EQ(screen_test_char(2 + 19, 13 + 14), 31);  // and below
  for (int r = 3; r < 19; r++) {
    std::string want = cat_av_card->line[r - 3 + 2];
    // The card stores the separator character, but the screen shows ';'.
    for (char& ch : want)
      if (ch == AV_CARD_SEPARATOR) ch = ';';
    EXPECT_EQ(row(r).substr(14, 45), want) << r;
  }
}

TEST_F(AvCardScreen, QuantityAndMarkOfTheWorkingCopy) {
  read("The Secret Life of Cats");
  // With quantity 0 and PgUp, no number is preset or typed, so the copy is raised to 1, written
  // back, and the key returns as EK_UP.
  struct Case {
    const char* script;
    int16_t quantity;
    int result;
    int16_t after;
  } cases[] = {
      {"\"5\"{ESC}", 2, EK_ESC, 2},    // ESC leaves the entry as it was
      {"\"5\"{PGDN}", 2, EK_DOWN, 5},  // PgDn stores it: the next card
      {"{PGUP}", 0, EK_UP, 1},         // an empty quantity becomes 1
      {"\"3\"{F5}", 1, EK_F5, 3},      // F5 goes back for the mark
      {"{A-F7}{ENTER}", 4, EK_ENTER, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    AvListEntry e{};
    e.quantity = c.quantity;
    e.mark = '*';
    plat_test_queue_script(c.script);
    EXPECT_EQ(card_av_show(0, &e), c.result);
    EXPECT_EQ(e.quantity, c.after);
    // Holds for every exit key, since the card writes back only the quantity.
    EXPECT_EQ(e.mark, '*');
    EXPECT_NE(row(20).find("F5 marks."), std::string::npos);
  }
  // alt-F7 shows the slot panel over the header.
  const av_testing::Title& t = av_testing::find(inst_, "The Secret Life of Cats");
  plat_test_queue_script("{A-F7}{ESC}");
  AvListEntry e{};
  // The panel is still there after ESC, because nothing draws the header again.
  card_av_show(0, &e);
  EXPECT_NE(row(0).find(t.item[0]), std::string::npos) << row(0);
  EXPECT_NE(row(0).find(t.item[1]), std::string::npos) << row(0);
  char key[8];
  // Uses the same cast and width as the panel, so negative keys match too.
  std::snprintf(key, sizeof key, "%04X", static_cast<unsigned>(static_cast<uint16_t>(t.key)));
  EXPECT_NE(row(0).find(key), std::string::npos) << row(0);
  EXPECT_NE(row(1).find("VS"), std::string::npos) << row(1);  // format and language of slot 1
}

}  // namespace
