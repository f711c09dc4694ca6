// Sort orders, the duplicate search and locate, run headless from the
// editor on lists of the sample catalog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "titles/browse.h"
#include "titles/fixture_test.h"

namespace {

using namespace ttl_testing;

// The tests write a list, play keys in the editor and then read the work file back. Numbers are
// 1-based throughout, for titles as well as entries.
class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override { inst_.destroy(); }

  // A list with the given titles and stored sort order and flags.
  void list(std::vector<int32_t> titles, const char* order = "    ", char sorted = ' ',
            char prepared = ' ') {
    WorkList w;
    w.list_number = "1234";
    w.titles = std::move(titles);
    write_work_list(inst_, w);
    std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
    // Patches the header in place: the four-character sort order at 367, the sorted flag at 453
    // and the prepared flag at 454. These offsets must follow the ListHeader layout.
    std::memcpy(&bytes[367], order, 4);
    bytes[453] = sorted;
    bytes[454] = prepared;
    write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
  }
  HeadlessRun run(const std::string& keys) {
    // An exit code of 50 plus the result of browse means the editor was left; 99 means the keys
    // ran out first.
    return run_headless(inst_, keys, [] { return browse(7, 0, '1'); });
  }
  std::vector<int32_t> order() {
    std::vector<int32_t> out;
    for (const ListEntry& e : read_entries(inst_.host("TEMP/$$$$$$$$.1")))
      out.push_back(e.title_number);
    return out;
  }
  // F5 marks the highlighted entry, so a final F5 in the keys makes the highlight's position
  // readable from the file.
  int32_t marked() {
    std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
    for (size_t i = 0; i < e.size(); i++)
      if (e[i].mark == '*') return static_cast<int32_t>(i + 1);
    return 0;
  }
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  const TitleRecord& title(int32_t k) { return catalog_titles(inst_)[k - 1]; }

  Installation inst_;
};

TEST_F(SortTest, SortMenuOrdersByTheChosenKeys) {
  const std::vector<int32_t> scrambled = {9, 3, 0, 7, 1, 5};
  // Expected orders from the catalog's places; a title not in the catalog
  // (0, made -1 by the preparation) goes last.
  auto by = [&](auto place) {
    // Ties are broken by title number, as T ends every order code.
    std::vector<int32_t> v = {1, 3, 5, 7, 9};
    std::stable_sort(v.begin(), v.end(), [&](int32_t a, int32_t b) {
      auto pa = place(a), pb = place(b);
      return pa != pb ? pa < pb : a < b;
    });
    v.push_back(-1);
    return v;
  };
  // The catalog is stored in title order, so a title's number is its own place.
  auto tplace = [](int32_t k) { return static_cast<uint32_t>(k); };
  auto aplace = [&](int32_t k) { return static_cast<uint32_t>(title(k).author_place); };
  auto pplace = [&](int32_t k) { return static_cast<uint32_t>(title(k).pub_place); };
  // The fresh list has a blank order, so the menu starts on row 0 and one DOWN reaches
  // Author/Title. END goes to row 15, and four times UP to row 11, Publisher/Title.
  struct Case {
    const char* keys;
    const char* code;
    std::vector<int32_t> expected;
  } cases[] = {
      {"{F6}{ENTER}", "T   ", by(tplace)},
      {"{F6}{DOWN}{ENTER}", "AT  ", by(aplace)},
      {"{F6}{END}{UP}{UP}{UP}{UP}{ENTER}", "PT  ", by(pplace)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list(scrambled);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(order(), c.expected);
    ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
    EXPECT_EQ(std::string(h.dir.sort_order, 4), c.code);
    EXPECT_EQ(h.dir.in_sort_order, 'Y');
    EXPECT_EQ(h.dir.ranks_prepared, 'Y');
    std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
    // The preparation must have copied the place from the catalog, not just produced the right
    // order.
    EXPECT_EQ(e[0].author_key, title(e[0].title_number).author_place);
  }
}

TEST_F(SortTest, StoredOrderAlreadyInPlaceChangesNothing) {
  // The entries are deliberately not in title order although the flags say so: a sort run by
  // mistake would change the file.
  list({9, 3, 1}, "T   ", 'Y', 'Y');
  std::string before = read_all(inst_.host("TEMP/$$$$$$$$.1"));
  HeadlessRun r = run("{F6}{ENTER}{ESC}");
  EXPECT_EQ(r.exit_code, 50);  // no changes: ESC leaves without a question
  EXPECT_EQ(read_all(inst_.host("TEMP/$$$$$$$$.1")), before);
}

TEST_F(SortTest, DuplicateSearch) {
  struct Case {
    const char* what;
    std::vector<int32_t> titles;
    const char* order;
    const char* keys;
    int32_t marked;     // entry marked by the final F5, 0 when none
    const char* shown;  // on the last screen
  } cases[] = {
      {"pair after the current entry", {1, 2, 2, 3}, "T   ", "{F7}{F5}", 3, nullptr},
      {"none", {1, 2, 3}, "T   ", "{F7}", 0, "No duplicate titles found."},
      {"only the highlighted one", {1, 1, 2}, "T   ", "{DOWN}{F7}", 0,
       "Highlighted title is the only duplicate found."},
      {"other order: warning first", {1, 2, 2}, "PT  ", "{F7}", 0,
       "This feature works properly only if the list is sorted by Title or"},
      {"other order: ENTER seeks anyway", {1, 2, 2}, "PT  ", "{F7}{ENTER}{F5}", 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list(c.titles, c.order, 'Y', 'Y');
    HeadlessRun r = run(c.keys);
    // The warning case ends with its window still open, so its text is on the last screen and no
    // entry is marked.
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(marked(), c.marked);
    if (c.shown) {
      EXPECT_TRUE(shows(r, c.shown));
    }
  }
}

TEST_F(SortTest, LocateByTitleSkipsArticles) {
  std::vector<int32_t> all;
  for (int32_t k = 1; k <= 60; k++) all.push_back(k);
  // A title of the list, typed by its first letters after its article.
  auto stripped = [&](int32_t k) {
    // The field is 50 characters without a terminator, so the length is given.
    std::string t(title(k).title, 50);
    std::transform(t.begin(), t.end(), t.begin(), [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; });
    for (const char* a : {"A ", "AN ", "THE "})
      if (t.rfind(a, 0) == 0) {
        t = t.substr(std::strlen(a));
        break;
      }
    return t;
  };
  for (int32_t target : {1, 17, 42, 60}) {
    SCOPED_TRACE(target);
    list(all, "T   ", 'Y', 'Y');
    // Six characters are typed although the field takes ten; the rest of the key is blank and
    // sorts before any longer title that begins the same way.
    std::string key = stripped(target).substr(0, 6);
    HeadlessRun r = run("{F8}\"" + key + "\"{ENTER}{F5}");
    ASSERT_EQ(r.exit_code, 99);
    int32_t m = marked();
    ASSERT_GE(m, 1);
    // Several titles can share six characters, so the text is compared and not the title number.
    // The entry before must be smaller, which shows that the first match was found.
    EXPECT_EQ(stripped(m).substr(0, 6), key);
    if (m > 1) {
      EXPECT_LT(stripped(m - 1).substr(0, 6), key);
    }
  }
}

TEST_F(SortTest, DeweyKeysAreChecked) {
  struct Case {
    const char* typed;
    const char* notice;
  } cases[] = {
      {"12.5", "three digits required before decimal point"},
      {"1234", "decimal point required after three digits"},
      {"123.4.5", "only one decimal point allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each key is tried twice: directly on the check, then typed in a list in Dewey order, where
    // F8 asks for a Dewey number and the notice must reach the screen.
    EXPECT_STREQ(ttl_dewey_key_error(c.typed), c.notice);
    list({1, 2, 3}, "DT  ", 'Y', 'Y');
    HeadlessRun r = run(std::string("{F8}\"") + c.typed + "\"{ENTER}");
    EXPECT_EQ(r.exit_code, 99);
    EXPECT_TRUE(shows(r, c.notice));
  }
  // A key without a point and one with three digits before it both pass.
  EXPECT_EQ(ttl_dewey_key_error("500"), nullptr);
  EXPECT_EQ(ttl_dewey_key_error("973.7"), nullptr);
}

}  // namespace
