// Marks and priorities for the whole list, drop/keep of marked titles, run
// headless from the editor on lists of the sample catalog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "titles/browse.h"
#include "titles/fixture_test.h"

namespace {

using namespace ttl_testing;

// Each test writes a work list into its own installation, feeds keys to the headless editor and
// then checks the files it left on disk, and in places the last screen.
class MarksTest : public ::testing::Test {
 protected:
  // A skip here leaves SetUp before start_up and bypasses the test body, but TearDown still runs,
  // so destroy() is also called after a failed create().
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override { inst_.destroy(); }

  HeadlessRun run(const std::string& keys) {
    return run_headless(inst_, keys, [] { return browse(7, 0, '1'); });
  }
  // Read from disk at each call, so the result shows the state after the latest run. Catalog
  // entries and hand entries lie in separate files.
  std::vector<ListEntry> entries() { return read_entries(inst_.host("TEMP/$$$$$$$$.1")); }
  std::vector<HandEntry> hands() { return read_hands(inst_.host("TEMP/$$$$$$$$.6")); }
  // Looks at one screen row at a time, so text that wraps onto a second row is not found.
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Author and title are filled with blanks because the fields have fixed width and no closing
  // zero. The title must fit its field, as its full length is copied. Prices are in cents: 1250 is
  // 12.50.
  static HandEntry hand(const char* title, int16_t qty, int32_t price, char mark = 0) {
    HandEntry h{};
    h.quantity = qty;
    h.price = price;
    h.mark = mark;
    std::memset(h.author, ' ', sizeof h.author);
    std::memset(h.title, ' ', sizeof h.title);
    std::memcpy(h.author, "Hand, Added", 11);
    std::memcpy(h.title, title, std::strlen(title));
    return h;
  }
  // Marks of the catalog entries then the hand entries, as a string.
  std::string marks() {
    // Three marked catalog entries and one marked hand entry give "***|*". The bar stays even when
    // one side is empty.
    std::string s;
    for (const ListEntry& e : entries()) s += e.mark == '*' ? '*' : '.';
    s += '|';
    for (const HandEntry& h : hands()) s += h.mark == '*' ? '*' : '.';
    return s;
  }
  // Covers catalog entries only, with one character per entry in list order.
  std::string priorities() {
    std::string s;
    for (const ListEntry& e : entries()) s += e.priority == 'p' ? 'p' : '.';
    return s;
  }

  Installation inst_;
};

// With 3 titles the hand entry is on the page too, so the first press sees 0 marked against 4
// unmarked and marks all, and the second sees 4 against 0 and clears. With 20 titles the hand
// entry is off the page but must change as well.
TEST_F(MarksTest, MarkOrUnmarkAllByWhatThePageShows) {
  struct Case {
    const char* what;
    int n;
    std::vector<int32_t> marked;
    const char* keys;
    const char* after;
  } cases[] = {
      {"none marked: all", 3, {}, "{S-F5}", "***|*"},
      {"twice: none", 3, {}, "{S-F5}{S-F5}", "...|."},
      // Twenty entries, the page shows 1..14: 7 marked, 7 not -> mark all.
      {"even page marks", 20, {1, 2, 3, 4, 5, 6, 7}, "{S-F5}", "********************|*"},
      // 8 marked, 6 not -> unmark all, also off the page.
      {"mostly marked page unmarks", 20, {1, 2, 3, 4, 5, 6, 7, 8, 20}, "{S-F5}",
       "....................|."},
  };
  // Each case writes a new work list, so no marks carry over from the case before. A failed ASSERT
  // ends the whole test, not just its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkList w;
    w.list_number = "1234";
    for (int i = 1; i <= c.n; i++) w.titles.push_back(i);
    w.marked = c.marked;
    w.hands = {hand("Local history", 1, 0)};
    write_work_list(inst_, w);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(marks(), c.after);
  }
}

// Entries 1 and 3 alone decide here. The first press finds 0 with priority and 2 without, giving
// "p.p."; the next finds 2 against 0 and clears them.
TEST_F(MarksTest, PriorityForAllSkipsMarkedAndZeroQuantity) {
  struct Case {
    const char* keys;
    std::vector<int32_t> priority;
    const char* after;
  } cases[] = {
      {"{S-F9}", {}, "p.p."},          // entry 2 marked, entry 4 quantity 0
      {"{S-F9}{S-F9}", {}, "...."},
      {"{S-F9}", {1, 3}, "...."},       // all unmarked with quantity had it: cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WorkList w;
    w.list_number = "1234";
    w.titles = {1, 2, 3, 4};
    w.marked = {2};
    w.priority = c.priority;
    write_work_list(inst_, w);
    // Entry 4 with quantity 0.
    std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
    int16_t zero = 0;
    // Sets the two-byte quantity of entry 4 directly in the file: 4096 bytes of header, three
    // entries of 32 bytes and 16 bytes into the fourth make offset 4208.
    std::memcpy(&bytes[4096 + 3 * 32 + 16], &zero, 2);
    write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(priorities(), c.after);
    // The priority toggle must leave the mark of the entry it passed over.
    EXPECT_EQ(entries()[1].mark, '*');
  }
}

// The menu opens on the last choice, so ENTER alone changes nothing, UP goes to keeping the marked
// titles and HOME to dropping them. The priority cases check that such an entry stays under either
// choice, and that it does not count as a marked title.
TEST_F(MarksTest, DropOrKeepMarkedTitles) {
  struct Case {
    const char* what;
    std::vector<int32_t> marked, priority;
    std::vector<HandEntry> hands;
    const char* keys;
    std::vector<int32_t> titles_after;  // title numbers left
    size_t hands_after;
    const char* shown;                  // on the last screen, or null
  } cases[] = {
      {"nothing marked", {}, {}, {}, "{F3}", {1, 2, 3, 4}, 0, "No titles marked."},
      {"only priority entries marked", {2}, {2}, {}, "{F3}", {1, 2, 3, 4}, 0, "No titles marked."},
      {"no changes", {2}, {}, {}, "{F3}{ENTER}", {1, 2, 3, 4}, 0, nullptr},
      {"ESC", {2}, {}, {}, "{F3}{ESC}", {1, 2, 3, 4}, 0, nullptr},
      {"drop marked", {2, 3}, {}, {hand("Kept by hand", 2, 1000), hand("Dropped", 1, 500, '*')},
       "{F3}{HOME}{ENTER}", {1, 4}, 1, nullptr},
      {"keep marked, priority stays", {2, 3}, {4}, {hand("Dropped", 2, 1000)},
       "{F3}{UP}{ENTER}", {2, 3, 4}, 0, nullptr},
      {"drop a marked priority entry: kept", {1, 2}, {1}, {}, "{F3}{HOME}{ENTER}", {1, 3, 4}, 0,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkList w;
    w.list_number = "1234";
    w.titles = {1, 2, 3, 4};
    w.marked = c.marked;
    w.priority = c.priority;
    w.hands = c.hands;
    write_work_list(inst_, w);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    if (c.shown) {
      EXPECT_TRUE(shows(r, c.shown));
    }
    std::vector<ListEntry> e = entries();
    std::vector<int32_t> left;
    // Title numbers are compared because positions close up after a drop and would not tell which
    // entries survived.
    for (const ListEntry& x : e) left.push_back(x.title_number);
    EXPECT_EQ(left, c.titles_after);
    std::vector<HandEntry> h = hands();
    EXPECT_EQ(h.size(), c.hands_after);
    // Checked only where something was dropped. In the other cases the original marks are still
    // there, and the test for cleared marks would fail.
    if (c.titles_after.size() < 4 || h.size() < c.hands.size()) {
      // After a drop: no marks left, totals recounted.
      for (const ListEntry& x : e) EXPECT_EQ(x.mark, 0);
      ListHeader hd = read_header(inst_.host("TEMP/$$$$$$$$.1"));
      // The totals stored in the header are held against a fresh count over the entries and hand
      // entries read back from disk.
      ListTotals stored = ttl_read_totals(&hd);
      ListTotals recount = ttl_totals_of(e.data(), static_cast<int32_t>(e.size()), h.data(),
                                         static_cast<int32_t>(h.size()));
      EXPECT_EQ(stored.titles, recount.titles);
      EXPECT_EQ(stored.quantity, recount.quantity);
      EXPECT_EQ(stored.price, recount.price);
      EXPECT_EQ(stored.flag_qty, recount.flag_qty);
    }
  }
}

// With no catalog entries left, the header has to take its first author and title from the hand
// file, and its totals from that entry alone.
TEST_F(MarksTest, DroppingAllCatalogEntriesTakesTheFirstHandEntry) {
  WorkList w;
  w.list_number = "1234";
  w.titles = {1, 2};
  w.marked = {1, 2};
  w.hands = {hand("County records", 1, 1250)};
  write_work_list(inst_, w);
  HeadlessRun r = run("{F3}{HOME}{ENTER}");
  ASSERT_EQ(r.exit_code, 99);
  EXPECT_TRUE(entries().empty());
  ListHeader hd = read_header(inst_.host("TEMP/$$$$$$$$.1"));
  // The header fields are padded and not terminated, so just the length of the expected text is
  // compared.
  EXPECT_EQ(std::string(hd.dir.first_title, 14), "County records");
  EXPECT_EQ(std::string(hd.dir.first_author, 11), "Hand, Added");
  EXPECT_EQ(std::string(hd.dir.total_price, 10), "     12.50");
  // The hand entry does not count as flagged, so the flagged title count is zero, which is written
  // as a dash at the right of the field.
  EXPECT_EQ(std::string(hd.dir.flag_titles, 5), "    -");
}

}  // namespace
