// The audiovisual lookup from the list editor (F2), headless on the sample
// catalog: searches by title, author, publisher and item number, adding
// items at their place in item-key order, and "as is" entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"
#include "programs/select/av_testing.h"

namespace {

using namespace ttl_testing;
namespace av = av_testing;

class AvLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override { inst_.destroy(); }

  HeadlessRun run(const std::string& keys) {
    return run_headless(inst_, keys, [=] { return av::browse(7, 0); });
  }
  std::vector<AvListEntry> entries() { return av::read_entries(inst_.host("TEMP/$$$$$$$$.1")); }
  const av::Title& title(const char* t) { return av::find(inst_, t); }
  // The list of one title's first item.
  void list_of(const char* t) { av::write_work_list(inst_, {av::entry(title(t), 0)}, {}, "1234"); }
  // Item numbers shown in the match browse of a dump (the rows between its
  // heading and its key help).
  std::vector<std::string> browse_items(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& row : rows) {
      if (row.find("item no   author     title") != std::string::npos) {
        in = true;
        continue;
      }
      if (!in) continue;
      if (row.find("ENTER adds item.") != std::string::npos) break;
      size_t b = row.find("\u2551 ");
      if (b == std::string::npos) continue;
      std::string rest = row.substr(b + 4);
      std::string item = rest.substr(0, rest.find(' '));
      if (!item.empty()) out.push_back(item);
    }
    return out;
  }
  std::set<std::string> items_where(bool (*pred)(const av::Title&)) {
    std::set<std::string> out;
    for (const av::Title& t : av::titles(inst_))
      if (pred(t))
        for (const std::string& i : t.item)
          if (!i.empty()) out.insert(i);
    return out;
  }
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  Installation inst_;
};

bool has_word(const std::string& text, const std::string& word) {
  std::string u = " ";
  for (char c : text) u += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : ' ';
  return (u + " ").find(" " + word + " ") != std::string::npos;
}

bool word_begins(const std::string& text, const std::string& prefix) {
  std::string u = " ";
  for (char c : text) u += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : ' ';
  return u.find(" " + prefix) != std::string::npos;
}

TEST_F(AvLookup, SearchesByTitleAuthorPublisherAndItemNumber) {
  list_of("Abraham Lincoln");
  struct Case {
    const char* what;
    const char* form;  // keys from the title field to the search
    bool (*want)(const av::Title&);
  } cases[] = {
      {"title and author prefix", "\"cats\"{ENTER}\"smith\"{ENTER}{ENTER}{ENTER}",
       [](const av::Title& t) { return has_word(t.title, "CATS") && word_begins(t.author, "SMITH"); }},
      {"author words", "{DOWN}\"ferris daniel\"{ENTER}{ENTER}{ENTER}",
       [](const av::Title& t) { return word_begins(t.author, "FERRIS") && word_begins(t.author, "DANIEL"); }},
      {"publisher", "{DOWN}{DOWN}\"red kite\"{ENTER}{ENTER}",
       [](const av::Title& t) { return t.publisher == "Red Kite Recordings"; }},
      {"item number prefix", "{DOWN}{DOWN}{DOWN}\"6801\"{ENTER}",
       [](const av::Title& t) { return t.item[0].rfind("6801", 0) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRun r = run(std::string("{F2}") + c.form);
    std::vector<std::string> shown = browse_items(r.screen);
    std::set<std::string> want = items_where(c.want);
    ASSERT_FALSE(want.empty());
    if (want.size() <= 11) {
      EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), want);
    } else {
      EXPECT_EQ(shown.size(), 11u);
      for (const std::string& i : shown) EXPECT_EQ(want.count(i), 1u) << i;
    }
  }
}

TEST_F(AvLookup, AddedItemsGoToTheirKeyPlaces) {
  // Abraham Lincoln has a larger item key than Whales and Dolphins (keys
  // past 32767 are negative): the whale video goes first and names the
  // list.
  list_of("Abraham Lincoln");
  const av::Title& w = title("Whales and Dolphins");
  ASSERT_LT(w.key, title("Abraham Lincoln").key);
  HeadlessRun r = run("{F2}\"whales\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ESC}");
  std::vector<AvListEntry> e = entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].item_key, w.key);
  EXPECT_EQ(av::field(e[0].item_number, 12), w.item[0]);
  EXPECT_EQ(std::string(e[0].item_number, 12), w.item[0] + std::string(12 - w.item[0].size(), ' '));
  EXPECT_EQ(e[0].title_offset, w.offset);
  EXPECT_EQ(e[0].price, w.price[0]);
  EXPECT_EQ(e[0].reserved, -1);
  EXPECT_EQ(e[0].quantity, 1);
  ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
  EXPECT_EQ(av::field(h.dir.first_title, 50), "Whales and Dolphins");
  EXPECT_EQ(av::field(h.dir.titles, 5), "2");
  // The lookup came back at once after the addition.
  EXPECT_TRUE(shows(r, "Enter one or more of the following:"));
  EXPECT_TRUE(shows(r, "ESC views list."));

  // The same item again: "already on list", nothing changes.
  std::string before = read_all(inst_.host("TEMP/$$$$$$$$.1"));
  r = run("{F2}\"whales\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}");
  EXPECT_TRUE(shows(r, "already on list"));
  EXPECT_EQ(read_all(inst_.host("TEMP/$$$$$$$$.1")), before);

  // Three items from one browse: each at its key place.
  list_of("Abraham Lincoln");
  run("{F2}\"whales\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}\"Y\"{ENTER}{ENTER}\"Y\"{ENTER}{ENTER}{ESC}");
  e = entries();
  ASSERT_EQ(e.size(), 4u);
  for (size_t i = 1; i < e.size(); i++) EXPECT_LT(e[i - 1].item_key, e[i].item_key) << i;
  int audio = 0;
  for (const AvListEntry& x : e) audio += av::is_audio(x);
  EXPECT_EQ(av::field(read_header(inst_.host("TEMP/$$$$$$$$.1")).dir.flag_titles, 5), std::to_string(audio));
}

TEST_F(AvLookup, NothingFoundAndAsIsEntries) {
  list_of("Abraham Lincoln");
  // Only an item number that is not there: the not-found window asks for
  // an author and a title.
  HeadlessRun r = run("{F2}{DOWN}{DOWN}{DOWN}\"9999\"{ENTER}");
  EXPECT_TRUE(shows(r, "Item not found.  If you want to add this entry for QOB research,"));
  // A title that is not there: added as is with an estimated price.
  r = run("{F2}\"Our Town on Film\"{ENTER}\"Local, Historian\"{ENTER}\"Town Library\"{ENTER}\"LOC1\"{ENTER}"
          "\"12.50\"{ENTER}{ESC}");
  std::vector<AvHandEntry> h = av::read_hands(inst_.host("TEMP/$$$$$$$$.6"));
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(std::string(h[0].item_number, 12), "LOC1        ");
  EXPECT_EQ(av::field(h[0].title, 50), "OUR TOWN ON FILM");
  EXPECT_EQ(av::field(h[0].author, 20), "LOCAL, HISTORIAN");
  EXPECT_EQ(av::field(h[0].publisher, 15), "TOWN LIBRARY");
  EXPECT_EQ(h[0].price, 1250);
  EXPECT_EQ(h[0].quantity, 1);
  EXPECT_EQ(h[0].priority, 0);
  ListHeader hd = read_header(inst_.host("TEMP/$$$$$$$$.1"));
  EXPECT_EQ(av::field(hd.dir.titles, 5), "2");
  EXPECT_EQ(av::field(hd.dir.total_price, 10), "42.45");  // 29.95 + 12.50
  EXPECT_TRUE(shows(r, "OUR TOWN ON FILM"));
  // A title alone cannot be added: the dialog starts on "Correct".
  list_of("Abraham Lincoln");
  r = run("{F2}\"Nothing Like It\"{ENTER}{ENTER}{ENTER}{ENTER}");
  EXPECT_TRUE(shows(r, "Correct or amplify title data"));
  EXPECT_FALSE(std::filesystem::exists(inst_.host("TEMP/$$$$$$$$.6")));
  // A word that squeezes to nothing.
  r = run("{F2}\"the\"{ENTER}");
  EXPECT_TRUE(shows(r, "cannot search on THE"));
}

}  // namespace
