/*
 * Lays out card text in 45-character lines and compares the result, first in memory and then on a
 * headless screen. CardFixture lends card_buf a buffer of its own, so layout() can fill the text
 * and call card_build_lines with no kit open; one test puts card_read_kit in front of that step.
 * CardScreen builds a sample catalog, opens the kit and a window, queues keys before card_view and
 * reads the rows back. Both fixtures work on the same card globals, so what they set up they must
 * also take down.
 */
#include "services/card.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib/files/fio.h"
#include "services/codetab.h"

namespace {

// Code A stands in both review groups under different names, which shows which group a lookup
// used. The name under Z is 37 characters: with a blank, its date would fill columns 38 to 45, one
// past the last column, 44.
const char kTable[] =
    "$$$$$$$ binding\r\n"
    "T  TRD  Trade\r\n"
    "C  CDR  CD-ROM\r\n"
    "$$$$$$$ book review\r\n"
    "A  LBR  Library Book Review\r\n"
    "B  SSJ  School Shelf Journal\r\n"
    "Z  ZZZ  A source whose name is 37 long.......\r\n"
    "$$$$$$$ ROM review\r\n"
    "A  MCR  Multimedia Classroom Review\r\n";

// A kit record: the leader, then tagged fields.
std::string record(const std::vector<std::string>& fields) {
  // The four pieces are 6 + 10 + 10 + 8 = 34 characters, which is CARD_LEADER; another length
  // would shift the first tag.
  std::string r = "123456" "0314019391" "813.54    " "95012345";
  for (const std::string& f : fields) r += f + '\x1e';
  return r + '\x1d';
}

struct CardFixture : ::testing::Test {
  // The fixture owns the buffer and card_buf merely points at it, so TearDown must clear the
  // pointer before the buffer goes.
  std::unique_ptr<CardBuffer> buf = std::make_unique<CardBuffer>();
  MiscRecord misc{};
  void SetUp() override {
    cat_parse_table_text(kTable, sizeof kTable - 1);
    card_buf = buf.get();
    card_review_listing = 0;
    // Unset review codes are blanks. The type is set afterwards because this fill would overwrite
    // it.
    std::memset(&misc, ' ', sizeof misc);
    misc.type = 'T';
  }
  void TearDown() override { card_buf = nullptr; }
  void layout(const std::string& rec) {
    // Clearing the whole text keeps the tail of a longer earlier record out of the next layout.
    // The copy stops one byte short, so a NUL always remains, and the text is then cut at the
    // record end.
    std::memset(card_buf->text, 0, sizeof card_buf->text);
    std::memcpy(card_buf->text, rec.data(), std::min(rec.size(), sizeof card_buf->text - 1));
    if (char* end = std::strchr(card_buf->text, '\x1d')) *end = '\0';
    card_build_lines(misc);
  }
  // Checks the full padded width before trimming. On an all-blank line the search gives npos, and
  // npos + 1 wraps to 0, so the result is empty.
  std::string line(int i) {
    std::string s = card_buf->lines[i];
    EXPECT_EQ(s.size(), static_cast<size_t>(CARD_WIDTH));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

const std::string kSep = "\xDB";

TEST_F(CardFixture, SectionsAndSeparators) {
  // The wrapped lines follow from the width of 45. "A story of courage and loyalty in which two"
  // is 43 characters, and a blank with "friends" would make 51. The dated review, separator and
  // "School Shelf" also come to 43, so "Journal" moves down. The 100 x's split into 45 + 45 + 10.
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> lines;  // text of each line
    std::vector<int> classes;        // class byte of each line
  } cases[] = {
      {"two subjects share a section", {"650Dogs.", "650Cats."}, {"Dogs. " + kSep + " Cats."}, {10}},
      {"a 600 after a 500 starts a section", {"500Note.", "600Smith, Ann."}, {"Note.", "Smith, Ann."}, {9, 10}},
      {"unknown tags are skipped", {"245Title.", "250Second edition.", "260Boston : Harrow, 1994."},
       {"Title.", "Boston : Harrow, 1994."}, {4, 5}},
      {"a field without breaks is cut every 45", {"500" + std::string(100, 'x')},
       {std::string(45, 'x'), std::string(45, 'x'), std::string(10, 'x')}, {9, 0, 0}},
      {"words wrap at blanks and after a hyphen",
       {"520A story of courage and loyalty in which two friends discover a hidden door-way."},
       {"A story of courage and loyalty in which two", "friends discover a hidden door-way."}, {9, 0}},
      {"a review with a date and one with the no-date marker", {"510A950315B950101"},
       {"Library Book Review 03/15/95 " + kSep + " School Shelf", "Journal"}, {7, 0}},
      {"a date that would pass column 44 starts a new line", {"510Z950315"},
       {"A source whose name is 37 long.......", "03/15/95"}, {7, 0}},
      {"an unknown source shows its code", {"510Q950315"}, {"Q 03/15/95"}, {7}},
      {"a field whose tag is not numeric ends the record", {"245Title.", "2x5Junk", "650Never shown."},
       {"Title."}, {4}},
      {"no fields, no lines", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layout(record(c.fields));
    // Must stop the test on a mismatch: the loop below indexes the expected vectors by
    // card_lines_used.
    ASSERT_EQ(card_lines_used, static_cast<int>(c.lines.size()));
    for (int i = 0; i < card_lines_used; ++i) {
      EXPECT_EQ(line(i), c.lines[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(card_buf->line_class[i], c.classes[static_cast<size_t>(i)]) << i;
    }
  }
}

// The title record's codes form a section of class 13. It comes before the kit's own reviews of
// class 7 when there are some, and appears only with the listing on.
TEST_F(CardFixture, ReviewListingOfTheTitleRecord) {
  misc.reviews[0] = 'A';
  misc.reviews[1] = 'Q';
  struct Case {
    std::vector<std::string> fields;
    int listing;
    std::vector<int> classes;
  } cases[] = {
      {{"245Title.", "510B950401", "650Dogs."}, 1, {4, 13, 7, 10}},
      {{"245Title.", "650Dogs."}, 1, {4, 13, 10}},  // before the first section of class 8 and above
      {{"245Title."}, 1, {4, 13}},                   // at the end
      {{"245Title.", "510B950401", "650Dogs."}, 0, {4, 7, 10}},
  };
  for (const Case& c : cases) {
    card_review_listing = c.listing;
    layout(record(c.fields));
    // Keeps the nonzero class bytes, so the comparison is about the order of sections and not
    // about how many lines each one wraps to.
    std::vector<int> got;
    for (int i = 0; i < card_lines_used; ++i)
      if (card_buf->line_class[i]) got.push_back(card_buf->line_class[i]);
    EXPECT_EQ(got, c.classes);
  }
  card_review_listing = 1;
  layout(record({"245Title.", "650Dogs."}));
  // A is found in the book review group; Q is in neither group and stands for itself.
  EXPECT_EQ(line(1), "Library Book Review " + kSep + " Q");
  // A CD-ROM title names its sources from the CD-ROM table.
  misc.type = 'C';
  layout(record({"245Title.", "650Dogs."}));
  EXPECT_EQ(line(1), "Multimedia Classroom Review " + kSep + " Q");
}

// A separator needs a blank before it. After 41 letters the blank is in column 41, the separator
// in 42 and the next blank in 43, so "bb" would need columns 44 and 45. After 44 letters only
// column 44 is free, too little for blank and separator, and both fields' joint moves down.
TEST_F(CardFixture, SeparatorAtTheEndOfALine) {
  struct Case {
    int first_len;
    std::vector<std::string> lines;
  } cases[] = {
      {30, {std::string(30, 'a') + " " + kSep + " bb"}},
      {41, {std::string(41, 'a') + " " + kSep, "bb"}},  // "bb" has no room after it
      {42, {std::string(42, 'a') + " " + kSep, "bb"}},   // columns 42, 43: separator, then a new line
      {43, {std::string(43, 'a') + " " + kSep, "bb"}},
      {44, {std::string(44, 'a'), kSep + " bb"}},        // above 43: the next line begins with it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_len);
    layout(record({"650" + std::string(static_cast<size_t>(c.first_len), 'a'), "650bb"}));
    ASSERT_EQ(card_lines_used, static_cast<int>(c.lines.size()));
    for (int i = 0; i < card_lines_used; ++i) {
      EXPECT_EQ(line(i), c.lines[static_cast<size_t>(i)]) << i;
    }
  }
}

// The tags alternate between classes 9 and 10, so each field opens a section. The record is about
// 2,000 bytes, so the line limit ends the layout and not the text limit. The last line kept is
// index 174, an even number and therefore a 500 field.
TEST_F(CardFixture, NoMoreThan175Lines) {
  std::vector<std::string> fields;
  // Sections of one line each, one after the other: 300 of them.
  for (int i = 0; i < 300; ++i) fields.push_back(i % 2 ? "650" + std::to_string(i) : "500" + std::to_string(i));
  std::string rec = record(fields);
  ASSERT_LT(rec.size(), static_cast<size_t>(CARD_TEXT_MAX));
  layout(rec);
  EXPECT_EQ(card_lines_used, CARD_LINES);
  EXPECT_EQ(line(CARD_LINES - 1), "174");
  EXPECT_EQ(card_buf->line_class[CARD_LINES - 1], 9);
  // One long field fills whole lines.
  layout(record({"500" + std::string(3900, 'n')}));
  EXPECT_EQ(card_lines_used, 87);
}

TEST_F(CardFixture, KitRecordsFromTheFile) {
  namespace fs = std::filesystem;
  // The hash of the build directory keeps test runs from different build trees off the same file
  // in nearly all cases.
  fs::path kit = fs::temp_directory_path() / ("qob-card-kit-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000));
  std::string a = record({"245First."}), b = record({"245Second."});
  // This record must come last in the file, because the other record end counts only when no 0x1D
  // is in the bytes read. The literals are split so that the digits of "650" are not taken into
  // the hex escape.
  std::string alt = "123456" "0314019391" "813.54    " "95012345" "245Third\xcc" "650Dogs\xcc\xd3" "junk";
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before Open.
  std::ofstream(kit, std::ios::binary) << a << b << alt;
  card_kit_file = Open(kit.c_str(), FIO_BINARY);
  struct Case {
    int32_t offset;
    std::vector<std::string> lines;
  } cases[] = {
      {0, {"First."}},
      {static_cast<int32_t>(a.size()), {"Second."}},
      {static_cast<int32_t>(a.size() + b.size()), {"Third", "Dogs"}},  // the other terminators
      {-5, {}},                                                         // a damaged offset: empty
      {100000, {}},                                                     // beyond the end: empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // The empty cases follow good records, so text left over from the previous read would show up
    // as lines.
    card_read_kit(c.offset);
    card_build_lines(misc);
    ASSERT_EQ(card_lines_used, static_cast<int>(c.lines.size()));
    for (int i = 0; i < card_lines_used; ++i) EXPECT_EQ(line(i), c.lines[static_cast<size_t>(i)]);
  }
  Close(card_kit_file);
  // Zero marks the kit as closed; the old number must not stay behind.
  card_kit_file = 0;
  fs::remove(kit);
}

}  // namespace

// ---------------------------------------------------------------------------
// The card on the headless screen, on the sample catalog
// ---------------------------------------------------------------------------

#include "lib/screen/screen_testing.h"
#include "services/startup.h"

namespace {

// Needs the qob-catbuild program. The paths, record length and code table are set before
// card_open_kit, which opens the kit by its path.
struct CardScreen : ::testing::Test {
  std::filesystem::path dir;
  int32_t flood = 0;  // the title with the long review list
  void SetUp() override {
    namespace fs = std::filesystem;
    // Short: the catalog paths hold 80 characters, and TMPDIR may be deep.
    dir = fs::temp_directory_path() / ("qob-card-" + std::to_string(::getpid()));
    std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild " + dir.string() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::snprintf(cat_paths.bookkit, sizeof cat_paths.bookkit, "%s", (dir / "BOOKKIT.DAT").c_str());
    std::snprintf(cat_paths.booktitl, sizeof cat_paths.booktitl, "%s", (dir / "BOOKTITL.DAT").c_str());
    cat_title_reclen = CAT_TITLE_LEN;
    cat_load_table_from((dir / "QOBTABLE.DAT").c_str());
    std::ifstream in(dir / "BOOKTITL.DAT", std::ios::binary);
    std::string titl((std::istreambuf_iterator<char>(in)), {});
    // Title numbers start at 1, so the record at index r is title r + 1 and 0 can mean not found.
    // The title text starts at byte 48 of the record.
    for (size_t r = 0; r * CAT_TITLE_LEN < titl.size(); ++r)
      if (titl.compare(r * CAT_TITLE_LEN + 48, 29, "The Great Flood of Mill River") == 0) flood = static_cast<int32_t>(r + 1);
    ASSERT_GT(flood, 0);
    screen_test_reset();
    card_open_kit();
    // Rows 2-23 and columns 19-78 give 22 rows of 60 columns, the smallest window the card allows.
    ASSERT_GT(vid_open_window(2, 23, 19, 78, 7), 0);
  }
  void TearDown() override {
    vid_close_window();
    card_close_kit();
    std::filesystem::remove_all(dir);
  }
  // Row r of the card window (window row r is screen row r + 2).
  static std::string row(int r) { return screen_test_row(r + 2, 19, 78); }
};

TEST_F(CardScreen, LongReviewListScrolls) {
  // The keys are queued first because card_view returns only when it reads one that leaves the
  // card.
  plat_test_queue_script("{DOWN}{DOWN}{DOWN}{PGDN}");
  EXPECT_EQ(card_view(flood, nullptr), 'D');
  EXPECT_EQ(row(0).substr(0, 42), "   bnd LIB     il INT     LC 95-031877    ");
  EXPECT_NE(row(0).find("Dewey 813.54"), std::string::npos);
  EXPECT_EQ(row(1).substr(1, 13), "price   16.95");
  EXPECT_EQ(row(1).substr(15, 6), "rl 5.5");
  EXPECT_EQ(row(1).substr(24, 5), "ISBN ");
  EXPECT_EQ(row(1).substr(29, 6), "0-314-");
  // Three lines down: the first three lines are above, more below.
  EXPECT_EQ(screen_test_char(4, 19 + 14), 30);
  // Screen rows 4 and 21 are window rows 2 and 19, directly above and below the text area of rows
  // 3-18.
  EXPECT_EQ(screen_test_char(21, 19 + 14), 31);
  ASSERT_GT(card_lines_used, 19);
  // The area starts at row 3 and the text is scrolled by 3, so window row r shows line r.
  for (int r = 3; r < 19; ++r) {
    std::string want = card_buf->lines[r];
    for (char& c : want)
      if (c == '\xDB') c = ';';
    EXPECT_EQ(row(r).substr(14, 45), want) << r;
    // Class 0 has no heading and is not passed to card_heading. Headings are right-aligned in 11
    // columns, so a longer one would make the padding length wrap.
    int cls = card_buf->line_class[r];
    std::string heading = cls ? card_heading(cls) : "";
    EXPECT_EQ(row(r).substr(1, 11), std::string(11 - heading.size(), ' ') + heading) << r;
  }
  std::string all;
  // The bar keeps the end of one line and the start of the next from forming a false match.
  for (int i = 0; i < card_lines_used; ++i) all += std::string(card_buf->lines[i]) + "|";
  EXPECT_NE(all.find("Library Book Review 03/15/95"), std::string::npos);
  EXPECT_NE(all.find("(starred) 03/15/95"), std::string::npos);
  EXPECT_EQ(all.find("01/01/95"), std::string::npos);  // the no-date marker shows no date
  EXPECT_NE(row(20).find("see more."), std::string::npos);
  EXPECT_NE(row(21).find("ESC exits card."), std::string::npos);
}

TEST_F(CardScreen, KeysFromAList) {
  // The review listing is not reset between cases, so their order matters: alt-F7 turns it on and
  // the next case turns it off again.
  struct Case {
    const char* script;
    int16_t quantity;
    int result;
    int16_t quantity_after;
    int listing_after;
  } cases[] = {
      {"{PGDN}", 0, 'D', 1, 0},        // an empty quantity becomes 1
      {"\"12\"{PGUP}", 3, 'U', 12, 0},
      {"\"7\"{ESC}", 3, 'E', 3, 0},    // ESC keeps the entry as it was
      {"{A-F7}", 2, 'T', 2, 1},
      {"{A-F8}", 2, 'T', 2, 0},
      {"\"5\"{ENTER}", 1, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    char entry[32] = {};
    // The quantity is copied bytewise, since a char array promises no alignment for an int16_t.
    std::memcpy(entry + 16, &c.quantity, 2);
    plat_test_queue_script(c.script);
    EXPECT_EQ(card_view(flood, entry), c.result);
    int16_t q;
    std::memcpy(&q, entry + 16, 2);
    EXPECT_EQ(q, c.quantity_after);
    EXPECT_EQ(card_review_listing, c.listing_after);
    EXPECT_NE(row(20).find("F5 marks."), std::string::npos);
  }
  // With the listing on, the title record's sources come first.
  card_review_listing = 1;
  plat_test_queue_script("{ESC}");
  card_view(flood, nullptr);
  bool orig = false;
  for (int r = 3; r < 19; ++r) orig |= row(r).find("** orig **") != std::string::npos;
  EXPECT_TRUE(orig);
}

}  // namespace
