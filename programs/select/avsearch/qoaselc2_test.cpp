// QOASELC2 run as a program, headless, on a sample installation: from the
// criteria program (or the main menu) through the search to a saved list,
// and the ways back to the criteria.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "programs/select/avsearch/avsearch_testing.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;

namespace {

using avsearch_testing::pad15;

// Keys from the title type menu: audiovisual titles, then to the authors
// row of the criteria menu and one author entered.
const std::string kAudiovisual = "{DOWN}{DOWN}{ENTER}";
std::string author(const std::string& name) {
  return "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}\"" + name + "\"{ENTER}{ENTER}";
}

class Qoaselc2 : public SampleInstallTest {
 protected:
  // The last screen of the run (after "script end").
  std::string last_screen() {
    std::string s = screens();
    size_t at = s.rfind("script end");
    return at == std::string::npos ? "" : s.substr(at);
  }
  fs::path saved_list() {
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().extension() == ".LST") return e.path();
    return {};
  }
  std::set<int16_t> items_of(const std::string& type, const std::string& key) {
    avsearch_testing::RawIndex ix;
    ix.load(slurp(qob_ / "FIXED" / "AVIX.IDX"), slurp(qob_ / "FIXED" / "AVPTR.DAT"));
    return ix.items(type, [&](const std::string& k) { return k == pad15(key); });
  }
  // Every entry of a saved list is its title's item, in signed key order.
  void expect_entries_of_the_catalog(const std::string& list, const std::set<int16_t>& want) {
    std::string avan = slurp(qob_ / "FIXED" / "AVAN.DAT");
    ASSERT_EQ((list.size() - 4096) % 32, 0u);
    std::vector<int16_t> keys;
    for (size_t at = 4096; at + 32 <= list.size(); at += 32) {
      int32_t key, reserved, offset, price;
      int16_t qty;
      std::memcpy(&key, list.data() + at, 4);
      std::memcpy(&qty, list.data() + at + 16, 2);
      std::memcpy(&reserved, list.data() + at + 20, 4);
      std::memcpy(&offset, list.data() + at + 24, 4);
      std::memcpy(&price, list.data() + at + 28, 4);
      int slot = list[at + 18];
      ASSERT_TRUE(slot >= 0 && slot <= 3);
      avsearch_testing::RawTitle t = avsearch_testing::raw_title(avan, offset);
      EXPECT_EQ(key, static_cast<int16_t>(t.key + slot));
      EXPECT_EQ(list.substr(at + 4, 12), (t.item[slot] + std::string(12, ' ')).substr(0, 12));
      EXPECT_EQ(price, t.price[slot]);
      EXPECT_EQ(qty, 1);
      EXPECT_EQ(reserved, -1);
      keys.push_back(static_cast<int16_t>(key));
    }
    EXPECT_EQ(keys, std::vector<int16_t>(want.begin(), want.end()));
  }
};

std::set<int16_t> both(const std::set<int16_t>& a, const std::set<int16_t>& b) {
  std::set<int16_t> r;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(r, r.begin()));
  return r;
}

// An author's English items, listed and saved under a name; then the main
// menu, the work files gone.
TEST_F(Qoaselc2, TheResultIsListedAndSavedAsAList) {
  int rc = run("QOBSELC1 1 3", kAudiovisual + author("Delgado") +
                                   "{F10}{DUMP}{ENTER}{DUMP}{F10}\"DELGADO VIDEOS\"{F10}");
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOASELC2 1 3"), std::string::npos) << s;
  EXPECT_NE(s.find("Final count:  20"), std::string::npos) << s;
  EXPECT_NE(s.find("Loading main program ....."), std::string::npos);
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 1 3"), std::string::npos);
  EXPECT_NE(last_screen().find("QOBMENU"), std::string::npos) << last_screen();
  for (int n = 1; n <= 6; n++) EXPECT_FALSE(work_file(n)) << n;

  fs::path list = saved_list();
  ASSERT_FALSE(list.empty()) << s;
  std::string l = slurp(list);
  std::set<int16_t> want = both(items_of("06", "DELGADO"), items_of("05", ""));
  ASSERT_EQ(want.size(), 20u);
  expect_entries_of_the_catalog(l, want);
  EXPECT_EQ(l.substr(46, 14), "DELGADO VIDEOS");
  EXPECT_EQ(l[466], '4');
  EXPECT_EQ(l.substr(42, 4), list.stem().string());
  EXPECT_EQ(l.substr(375, 5), "   20");
  EXPECT_EQ(l.substr(380, 6), "    20");
  EXPECT_EQ(l.substr(386, 10), "    946.55");
  // First author and title: those of entry 1's title.
  int32_t offset;
  std::memcpy(&offset, l.data() + 4096 + 24, 4);
  avsearch_testing::RawTitle first = avsearch_testing::raw_title(slurp(qob_ / "FIXED" / "AVAN.DAT"), offset);
  EXPECT_EQ(l.substr(286, 15), (first.author + std::string(15, ' ')).substr(0, 15));
  EXPECT_EQ(l.substr(301, 50), (first.title + std::string(50, ' ')).substr(0, 50));
  std::string head = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  EXPECT_NE(head.find("DELGADO VIDEOS"), std::string::npos);
}

// alt-F10: the timed log of every step with its counts, then the result
// line; ESC at its prompt goes back to the criteria.
TEST_F(Qoaselc2, TheLogNamesEveryStepWithItsCounts) {
  run("QOBSELC1 1 3", kAudiovisual + author("Delgado") + "{A-F10}{DUMP}{ESC}");
  std::string s = screens();
  size_t dump = s.find("=== QOASELC2");
  ASSERT_NE(dump, std::string::npos) << s;
  std::string log = s.substr(dump, s.find("===", dump + 3) - dump);
  size_t at = 0;
  for (const char* line : {"10:00:00  key:  DELGADO", "searching     26 of 26",
                           "copying             26", "key:", "searching    212 of 212", "intersecting        20",
                           "listing       20 of 20", "10:00:00  20 matches.", "10:00:00  ENTER:"}) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + 1;
  }
  EXPECT_NE(s.find("QOBSELC1 1 3  AGAIN"), std::string::npos);
}

// ESC while the search runs: back to the criteria program with the
// criteria as entered; nothing left in the work directory.
TEST_F(Qoaselc2, EscDuringTheSearchGoesBackToTheCriteria) {
  int rc = run("QOBSELC1 1 3", kAudiovisual + author("Delgado") + "{F10}{ESC-AFTER 60}");
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  size_t engine = s.find("exec C:\\QOB\\FIXED\\QOASELC2");
  ASSERT_NE(engine, std::string::npos) << s;
  EXPECT_EQ(s.find("Search complete.", engine), std::string::npos) << s;
  size_t back = s.find("QOBSELC1 1 3  AGAIN", engine);
  ASSERT_NE(back, std::string::npos) << s;
  EXPECT_NE(s.find("Loading selection program .....", engine), std::string::npos);
  std::string end = last_screen();
  EXPECT_NE(end.find("QOBSELC1"), std::string::npos) << end;
  EXPECT_NE(end.find("Authors: DELGADO"), std::string::npos) << end;
  for (int n = 1; n <= 6; n++) EXPECT_FALSE(work_file(n)) << n;
}

// Nothing found: "No match." and any key goes back to the criteria; a list
// left in the editor without saving goes back too.
TEST_F(Qoaselc2, NoMatchAndAListNotSavedGoBackToTheCriteria) {
  run("QOBSELC1 1 3", kAudiovisual + author("Zzyzx") + "{F10}{DUMP}{TAB}");
  std::string s = screens();
  EXPECT_NE(s.find("No match."), std::string::npos) << s;
  EXPECT_NE(s.find("QOBSELC1 1 3  AGAIN"), std::string::npos) << s;
  EXPECT_NE(last_screen().find("Authors: ZZYZX"), std::string::npos) << last_screen();

  fs::remove(root_ / "screen.txt");
  run("QOBSELC1 1 3", kAudiovisual + author("Delgado") + "{F10}{ENTER}{ESC}{DUMP}\"Y\"{ENTER}");
  s = screens();
  EXPECT_NE(s.find("Cancel this list (Y/N)?"), std::string::npos) << s;
  EXPECT_NE(s.find("QOBSELC1 1 3  AGAIN"), std::string::npos) << s;
  EXPECT_NE(last_screen().find("Authors: DELGADO"), std::string::npos) << last_screen();
  EXPECT_TRUE(saved_list().empty());
  for (int n = 1; n <= 6; n++) EXPECT_FALSE(work_file(n)) << n;
}

// A criteria file that is short goes to the main menu; a missing catalog
// file is "File not found" and is not created.
TEST_F(Qoaselc2, ShortCriteriaFileAndMissingCatalogFile) {
  {
    std::ofstream f(qob_ / "TEMP" / "$$$$$$$$.6", std::ios::binary);
    f << std::string(3415, '\0');
  }
  run("QOASELC2 6 2 NO_DNE_MSG", "");
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 6 2 NO_DNE_MSG"), std::string::npos) << s;
  EXPECT_FALSE(work_file(6));

  for (const char* name : {"AVAN.DAT", "AVIX.IDX", "AVPTR.DAT"}) {
    SCOPED_TRACE(name);
    fs::path file = qob_ / "FIXED" / name;
    fs::path aside = root_ / name;
    fs::rename(file, aside);
    fs::remove(root_ / "screen.txt");
    run("QOBSELC1 1 3", kAudiovisual + "{F10}{ENTER}{ENTER}");
    s = screens();
    EXPECT_NE(s.find("File not found"), std::string::npos) << s;
    EXPECT_FALSE(fs::exists(file));
    fs::rename(aside, file);
  }
}

// The whole road as a new user takes it: the main menu's first item, the
// audiovisual titles, one format marked, the search, the list saved; then
// the main menu again.
TEST_F(Qoaselc2, WholeRoadFromTheMenuToASavedList) {
  int rc = run("QOBMENU",
               "{ENTER}"                        // main menu item 1
               "{DOWN}{DOWN}{ENTER}"            // audiovisual titles
               "{DOWN}{DOWN}{DOWN}{ENTER}{F5}{ENTER}"  // formats: VHS only
               "{F10}"                          // search
               "{ENTER}"                        // at the final count
               "\"3\"{ENTER}"                   // quantity 3 for the first item
               "{F10}\"VIDEOS FOR THE BRANCH\"{F10}");  // save with a name
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  EXPECT_NE(s.find("Formats: VHS"), std::string::npos) << s;
  EXPECT_NE(last_screen().find("QOBMENU"), std::string::npos) << last_screen();
  fs::path list = saved_list();
  ASSERT_FALSE(list.empty()) << s;
  std::string l = slurp(list);
  EXPECT_EQ(l.substr(46, 21), "VIDEOS FOR THE BRANCH");
  EXPECT_EQ(l[466], '4');
  std::set<int16_t> want = both(items_of("03", "V"), items_of("05", ""));
  long n = static_cast<long>(l.size() - 4096) / 32;
  EXPECT_EQ(n, static_cast<long>(want.size()));
  int16_t q1;
  std::memcpy(&q1, l.data() + 4096 + 16, 2);
  EXPECT_EQ(q1, 3);
  EXPECT_EQ(std::atol(l.substr(375, 5).c_str()), n);
  EXPECT_EQ(std::atol(l.substr(380, 6).c_str()), n + 2);
  for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
}

}  // namespace
