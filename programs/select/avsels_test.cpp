// QOASELS as a program, headless, on a sample installation: items looked up
// by title words or item number, or added "as is", saved as a new list; the
// ways back to the menu; the road from the menu through QOBSELS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/select/avcat_testing.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;
using avcat_testing::Title;

namespace {

class AvSpecificTitles : public SampleInstallTest {
 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (HasFatalFailure()) return;
    titles_ = avcat_testing::read_titles((qob_ / "FIXED" / "AVAN.DAT").string());
  }
  void clear_lists() {
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS")) fs::remove(e.path());
    fs::remove(qob_ / "FILES" / "QOBHEAD.DAT");
    fs::remove(root_ / "screen.txt");
  }
  fs::path saved_list() {
    fs::path list;
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().extension() == ".LST") list = e.path();
    return list;
  }
  // Every item of the titles with this title word, in signed item-key order.
  std::vector<AvListEntry> items_with_title_word(const std::string& word) {
    std::vector<AvListEntry> out;
    for (const Title& t : titles_) {
      std::string padded = " " + t.title + " ";
      if (padded.find(" " + word + " ") == std::string::npos) continue;
      for (int s = 0; s < 4; s++)
        if (!t.item[s].empty()) out.push_back(avcat_testing::entry(t, s));
    }
    std::sort(out.begin(), out.end(), [](const AvListEntry& a, const AvListEntry& b) { return a.item_key < b.item_key; });
    return out;
  }
  std::vector<Title> titles_;
};

std::vector<AvListEntry> entries_of(const std::string& l) {
  std::vector<AvListEntry> out(l.size() > 4096 ? (l.size() - 4096) / 32 : 0);
  if (!out.empty()) std::memcpy(out.data(), l.data() + 4096, out.size() * 32);
  return out;
}

// The first item found (title words, item number) or added "as is" opens
// the editor; the list saved under a name is a new numbered audiovisual
// list with the items at their key places, and the menu starts again.
TEST_F(AvSpecificTitles, FirstItemOpensTheEditorAndTheListIsSaved) {
  std::vector<AvListEntry> cats = items_with_title_word("Cats");
  ASSERT_GE(cats.size(), 3u);
  const Title* weather = avcat_testing::find(titles_, "Weather Wonders");
  ASSERT_NE(weather, nullptr);
  struct Case {
    const char* what;
    const char* lookup;  // keys of the first lookup, up to the list
    std::vector<AvListEntry> entries;
    const char* totals;  // titles, quantity, price
    bool hand;
  } cases[] = {
      {"title words, two items of one browse", "\"cats\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}\"Y\"{ENTER}{ENTER}{ENTER}",
       {cats[0], cats[1]}, nullptr, false},
      {"item number", "{DOWN}{DOWN}{DOWN}\"6800000\"{ENTER}{ENTER}", {avcat_testing::entry(*weather, 0)},
       "    1     1    149.75", false},
      {"as is", "\"ZZQX\"{ENTER}\"NOBODY\"{ENTER}{ENTER}{ENTER}\"12.50\"{ENTER}", {}, "    1     1     12.50", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_lists();
    int rc = run("QOASELS 2 3", std::string("{DUMP}") + c.lookup + "{ESC}{F10}\"AV PICKS\"{F10}");
    EXPECT_EQ(rc, 99);
    std::string s = screens();
    EXPECT_NE(s.find("QOASELS -- SELECT SPECIFIC AUDIOVISUAL TITLES"), std::string::npos) << s;
    size_t chain = s.find("exec C:\\QOB\\FIXED\\QOBMENU 2 3 \n");
    ASSERT_NE(chain, std::string::npos) << s;
    EXPECT_NE(s.find("Loading main program", chain), std::string::npos);
    fs::path list = saved_list();
    ASSERT_FALSE(list.empty()) << s;
    std::string l = slurp(list);
    ASSERT_EQ(l.size(), 4096u + 32u * c.entries.size());
    EXPECT_EQ(l.substr(46, 8), "AV PICKS");
    EXPECT_EQ(l.substr(42, 4), list.stem().string());
    EXPECT_EQ(l[466], '4');
    std::vector<AvListEntry> e = entries_of(l);
    int64_t price = 0;
    for (size_t i = 0; i < c.entries.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::memcmp(&e[i], &c.entries[i], sizeof e[i]), 0) << avcat_testing::item_of(e[i]);
      price += e[i].price;
    }
    if (c.totals) {
      EXPECT_EQ(l.substr(375, 21), c.totals);
    } else {
      char want[32];
      std::snprintf(want, sizeof want, "%5zu%6zu%10.2f", c.entries.size(), c.entries.size(),
                    static_cast<double>(price) / 100);
      EXPECT_EQ(l.substr(375, 21), want);
    }
    fs::path odo = list;
    odo.replace_extension(".ODO");
    if (c.hand) {
      std::string h = slurp(odo);
      ASSERT_EQ(h.size(), 128u);
      AvHandEntry he;
      std::memcpy(&he, h.data(), sizeof he);
      EXPECT_EQ(std::string(he.title, 4), "ZZQX");
      EXPECT_EQ(std::string(he.author, 6), "NOBODY");
      EXPECT_EQ(he.quantity, 1);
      EXPECT_EQ(he.price, 1250);
      EXPECT_EQ(l.substr(301, 4), "ZZQX");
    } else {
      EXPECT_FALSE(fs::exists(odo));
    }
    std::string head = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    EXPECT_NE(head.find("AV PICKS"), std::string::npos);
    for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
  }
}

// ESC in the first lookup: no editor, straight back to the menu with the
// menu item, the sub-item under item 6 and the Do Not Exceed word; the empty
// audiovisual work list is the menu's to delete.
TEST_F(AvSpecificTitles, EscInTheLookupGoesBackToTheMenu) {
  struct Case {
    const char* command;
    const char* chained;
  } cases[] = {
      {"QOASELS 2 3 NO_DNE_MSG", "QOBMENU 2 3 NO_DNE_MSG"},
      {"QOASELS 6 4", "QOBMENU 6 4 "},
      {"QOASELS 2 4", "QOBMENU 2 3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fs::remove(root_ / "screen.txt");
    run(c.command, "{ESC}");
    std::string s = screens();
    size_t chain = s.find(std::string("exec C:\\QOB\\FIXED\\") + c.chained + "\n");
    ASSERT_NE(chain, std::string::npos) << s;
    EXPECT_NE(s.find("Loading main program", chain), std::string::npos) << s;
    EXPECT_EQ(s.find("list #"), std::string::npos) << s;
    std::string work = slurp(qob_ / "TEMP" / "$$$$$$$$.1");
    ASSERT_EQ(work.size(), 4096u);
    EXPECT_EQ(work[466], '4');
    EXPECT_FALSE(fs::exists(qob_ / "LISTS" / "1001.LST"));
  }
}

// The whole road as a new user takes it: main menu item 2, audiovisual
// titles, one item looked up and saved, back in the main menu on item 2.
TEST_F(AvSpecificTitles, WholeRoadFromTheMenu) {
  int rc = run("QOBMENU",
               "{DOWN}{ENTER}"                             // Select specific titles
               "{END}{ENTER}"                              // audiovisual titles
               "\"weather\"{ENTER}{ENTER}{ENTER}{ENTER}"   // title words
               "{ENTER}{ENTER}"                            // the first match, no more
               "{ESC}\"2\"{ENTER}"                         // the list: two copies
               "{F10}\"WEATHER\"{F10}"
               "");
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBSELS 2 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOASELS 2 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 2 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.substr(s.rfind("=== ")).find("=== QOBMENU"), std::string::npos);
  fs::path list = saved_list();
  ASSERT_FALSE(list.empty()) << s;
  std::string l = slurp(list);
  ASSERT_EQ(l.size(), 4096u + 32u);
  std::vector<AvListEntry> e = entries_of(l);
  EXPECT_EQ(avcat_testing::item_of(e[0]), "6800000");
  EXPECT_EQ(e[0].quantity, 2);
  EXPECT_EQ(l.substr(375, 21), "    1     2    299.50");
  for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
}

}  // namespace
