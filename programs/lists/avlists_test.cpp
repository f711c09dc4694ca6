// The audiovisual editions of the edit and merge programs, QOAEDIT and
// QOAMERGE, run as programs, headless, on a sample installation whose
// audiovisual lists the test writes: the saved bytes, what they refuse, the
// merge of two lists and the road from the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/select/avcat_testing.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;
using avcat_testing::Title;

namespace {

void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}
template <class T>
std::string bytes_of(const T* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n * sizeof(T));
}
std::string text(const char* p, size_t n) { return std::string(p, n); }

AvHandEntry hand(const std::string& title, int16_t quantity, int32_t price) {
  AvHandEntry h;
  std::memset(&h, 0, sizeof h);
  std::memset(h.item_number, ' ', sizeof h.item_number);
  std::memset(h.author, ' ', sizeof h.author);
  std::memset(h.title, ' ', sizeof h.title);
  std::memset(h.publisher, ' ', sizeof h.publisher);
  std::memcpy(h.title, title.data(), std::min<size_t>(title.size(), 50));
  std::memcpy(h.author, "HAND, ANN", 9);
  h.quantity = quantity;
  h.price = price;
  return h;
}

struct AvList {
  std::string name;
  std::vector<AvListEntry> entries;
  std::vector<AvHandEntry> hands;
  char type = '4';
  char copy_mark = ' ';
  char status = ' ';
};

class AvLists : public SampleInstallTest {
 public:
  const Title& title(const std::string& name) {
    const Title* t = avcat_testing::find(titles_, name);
    EXPECT_NE(t, nullptr) << name;
    static Title none;
    return t ? *t : none;
  }

 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (HasFatalFailure()) return;
    std::string ver = slurp(qob_ / "FIXED" / "QOBVER.DAT");
    cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
    titles_ = avcat_testing::read_titles((qob_ / "FIXED" / "AVAN.DAT").string());
  }
  // The directory with these lists, numbered from 1001, and their files.
  void make_lists(const std::vector<AvList>& lists) {
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS")) fs::remove(e.path());
    ListHeader master;
    lst_init_header(&master);
    char num[16];
    std::snprintf(num, sizeof num, "%04d", 1000 + static_cast<int>(lists.size()));
    std::memcpy(master.dir.list_number, num, 4);
    std::string dir = bytes_of(&master, 1);
    for (size_t i = 0; i < lists.size(); i++) {
      const AvList& t = lists[i];
      ListHeader h;
      lst_init_header(&h);
      std::snprintf(num, sizeof num, "%04d", 1001 + static_cast<int>(i));
      std::memcpy(h.dir.list_number, num, 4);
      std::memcpy(h.dir.name, t.name.data(), std::min<size_t>(t.name.size(), 40));
      std::memcpy(h.dir.created, "960515", 6);
      std::memcpy(h.dir.updated, "960520", 6);
      std::memcpy(h.dir.update_time, "0930", 4);
      h.dir.title_type = t.type;
      h.dir.copy_mark = t.copy_mark;
      h.dir.order_status = t.status;
      ListTotals tot{};
      tot.titles = static_cast<int64_t>(t.entries.size() + t.hands.size());
      for (const AvListEntry& e : t.entries)
        ttl_totals_add(&tot, ttl_entry_share(e.quantity, e.price, e.item_number[7] > ' '), 1);
      for (const AvHandEntry& x : t.hands) ttl_totals_add(&tot, ttl_entry_share(x.quantity, x.price, 0), 1);
      ttl_write_totals(&h, tot);
      dir += bytes_of(&h, 1);
      spit(list_file(1001 + static_cast<int>(i), "LST"), bytes_of(&h, 1) + bytes_of(t.entries.data(), t.entries.size()));
      if (!t.hands.empty()) spit(list_file(1001 + static_cast<int>(i), "ODO"), bytes_of(t.hands.data(), t.hands.size()));
    }
    spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  }
  fs::path list_file(int number, const char* ext) const {
    return qob_ / "LISTS" / (std::to_string(number) + "." + ext);
  }
  std::vector<ListHeader> directory() const {
    std::string b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    std::vector<ListHeader> out(b.size() / sizeof(ListHeader));
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(ListHeader));
    return out;
  }
  std::vector<AvListEntry> entries(int number) const {
    std::string b = slurp(list_file(number, "LST"));
    std::vector<AvListEntry> out(b.size() > sizeof(ListHeader) ? (b.size() - sizeof(ListHeader)) / sizeof(AvListEntry) : 0);
    if (!out.empty()) std::memcpy(out.data(), b.data() + sizeof(ListHeader), out.size() * sizeof(AvListEntry));
    return out;
  }
  // Every file of the lists directory and the directory, for "nothing
  // changed".
  std::string snapshot() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    for (const std::string& n : names) all += "|" + n + "|" + slurp(qob_ / "LISTS" / n);
    return all;
  }
  int run(const std::string& program, const std::string& keys) {
    fs::remove(root_ / "screen.txt");
    return SampleInstallTest::run(program, keys);
  }
  std::vector<Title> titles_;
};

// Two lists: the second has a hand entry.
std::vector<AvList> two_lists(AvLists* t) {
  return {
      {"VIDEOS", {avcat_testing::entry(t->title("Cats of the Wild"), 0, 2)}, {}, '4', ' ', ' '},
      {"MORE VIDEOS",
       {avcat_testing::entry(t->title("The Secret Life of Cats"), 0, 3),
        avcat_testing::entry(t->title("The Secret Life of Cats"), 1, 1)},
       {hand("A FILM NOT IN THE CATALOG", 2, 1000)},
       '4',
       '*',
       'o'},
  };
}

// QOAEDIT copies the list back only when it was saved with a change: then
// the list file and its directory record carry the new entries and totals,
// the update stamp and no copy or transmit mark; the order status stays. A
// list whose hand entries were all dropped loses its .ODO file.
TEST_F(AvLists, EditProgramCopiesBackOnlyASavedChange) {
  struct Case {
    const char* what;
    const char* keys;
    bool saved;
    std::vector<int16_t> quantities;  // of the entries afterwards
    bool odo;
    const char* totals;  // titles, quantity and price afterwards
  } cases[] = {
      {"saved", "\"7\"{ENTER}{F10}{F10}", true, {7, 1}, true, "    3    10    "},
      {"cancelled, then left", "\"7\"{ENTER}{ESC}\"Y\"{ENTER}{ESC}", false, {3, 1}, true, nullptr},
      {"saved without a change", "{F10}{F10}", false, {3, 1}, true, nullptr},
      {"hand entry dropped", "{DOWN}{DOWN}{F5}{F3}{HOME}{ENTER}{F10}{F10}", true, {3, 1}, false, "    2     4    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_lists(two_lists(this));
    std::string before = snapshot();
    ListHeader old_record = directory()[2];
    run("QOAEDIT 4 AUTO 3 2", std::string("{DUMP}") + c.keys);
    std::string s = screens();
    EXPECT_NE(s.find(" QOAEDIT -- EDIT AUDIOVISUAL LIST"), std::string::npos) << s;
    EXPECT_NE(s.find("MORE VIDEOS"), std::string::npos) << s;
    EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 3 2 \n"), std::string::npos) << s;
    EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.1"));
    EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.6"));
    if (!c.saved) {
      EXPECT_EQ(snapshot(), before);
      continue;
    }
    std::vector<AvListEntry> e = entries(1002);
    ASSERT_EQ(e.size(), c.quantities.size());
    for (size_t i = 0; i < e.size(); i++) EXPECT_EQ(e[i].quantity, c.quantities[i]) << i;
    EXPECT_EQ(e[1].slot, 1);
    // The list files replaced whole: nothing staged or temporary is left.
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(qob_ / "LISTS")) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want_names = {"1001.LST", "1002.LST"};
    if (c.odo) want_names.push_back("1002.ODO");
    EXPECT_EQ(names, want_names);
    std::string l = slurp(list_file(1002, "LST"));
    ListHeader rec = directory()[2];
    EXPECT_EQ(std::memcmp(l.data(), &rec, sizeof rec), 0);  // the directory record is the file's header
    EXPECT_EQ(text(rec.dir.list_number, 4), "1002");
    EXPECT_EQ(text(rec.dir.titles, 15).substr(0, 15), std::string(c.totals).substr(0, 15));
    EXPECT_EQ(text(rec.dir.updated, 6), "960601");
    EXPECT_EQ(text(rec.dir.update_time, 4), "1000");
    EXPECT_EQ(text(rec.dir.created, 6), "960515");
    EXPECT_EQ(rec.dir.copy_mark, ' ');
    EXPECT_EQ(rec.dir.order_status, 'o');
    EXPECT_EQ(rec.dir.title_type, '4');
    EXPECT_EQ(text(rec.dir.name, 11), "MORE VIDEOS");
    EXPECT_NE(std::memcmp(&rec, &old_record, sizeof rec), 0);
    // The other list is as it was.
    EXPECT_EQ(entries(1001).size(), 1u);
  }
}

// The totals of an audiovisual list count its audio items: a list whose
// header is right is opened and left as it is (the recount at opening
// mends only a header that disagrees with the entries).
TEST_F(AvLists, AudioItemsCountWhenTheTotalsAreChecked) {
  make_lists({{"AUDIO", {avcat_testing::entry(title("Tales Told Aloud: The Clever Tailor"), 0, 2)}, {}, '4', ' ', ' '}});
  ASSERT_EQ(text(directory()[1].dir.flag_titles, 11), "    1     2");
  std::string before = snapshot();
  run("QOAEDIT 4 AUTO 2 1", "{F10}{F10}");
  EXPECT_NE(screens().find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 2 1 \n"), std::string::npos) << screens();
  EXPECT_EQ(snapshot(), before);
}

// What the edit programs refuse: a record number outside the directory
// (0 is the master record), a list of the other edition's layout. They go
// back to the list manager at once and change nothing.
TEST_F(AvLists, EditProgramsRefuseRecordsOutsideTheDirectoryAndOtherLists) {
  std::vector<AvList> lists = two_lists(this);
  lists.push_back({"BOOKS", {}, {hand("A BOOK", 1, 500)}, '1', ' ', ' '});
  const char* commands[] = {"QOAEDIT 4 AUTO 2 0", "QOAEDIT 4 AUTO 2 4", "QOAEDIT 4 AUTO 2 -1",
                            "QOAEDIT 4 AUTO 2 3", "QOBEDIBC 4 AUTO 2 0", "QOBEDIBC 4 AUTO 2 1"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    make_lists(lists);
    std::string before = snapshot();
    run(command, "{DUMP}{ENTER}");
    std::string s = screens();
    std::string record = std::string(command).substr(std::string(command).rfind(' ') + 1);
    EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 2 " + record + " \n"), std::string::npos) << s;
    EXPECT_EQ(s.substr(0, s.find("exec ")).find("list #"), std::string::npos) << s;
    EXPECT_EQ(snapshot(), before);
  }
}

// F6 with two marked audiovisual lists: QOAMERGE lists an item of both
// lists once with the larger quantity and the mark, keeps the two items
// (slots) of one title apart and every hand entry, counts the audio items,
// and writes the entries in item-key order; after the save the list manager
// shows the new list as the last one and the copy marks are gone.
TEST_F(AvLists, MergeOfTwoMarkedListsMakesANewList) {
  const Title& cats = title("The Secret Life of Cats");
  const Title& wild = title("Cats of the Wild");
  const Title& tailor = title("Tales Told Aloud: The Clever Tailor");
  ASSERT_GT(tailor.item[0].size(), 7u);  // an audio item
  AvListEntry wild_a = avcat_testing::entry(wild, 0, 3, '*');
  AvListEntry wild_b = avcat_testing::entry(wild, 0, 5);
  make_lists({
      {"A", {avcat_testing::entry(cats, 0, 1), wild_a}, {hand("HAND FILM", 2, 1000)}, '4', '*', ' '},
      {"B", {wild_b, avcat_testing::entry(cats, 1, 2), avcat_testing::entry(tailor, 0, 4)}, {hand("HAND FILM", 2, 1000)},
       '4', '*', ' '},
      {"C", {avcat_testing::entry(cats, 0, 9)}, {}, '4', ' ', ' '},
  });
  std::string a_before = slurp(list_file(1001, "LST")), b_before = slurp(list_file(1002, "LST"));
  run("QOBEDIT 4 3", "{F6}\"Y\"{ENTER}{DUMP}{F10}\"MERGED\"{F10}{DUMP}{ESC}");
  std::string s = screens();
  ASSERT_NE(s.find("exec C:\\QOB\\FIXED\\QOAMERGE 4 AUTO 4 3 4 \n"), std::string::npos) << s;
  EXPECT_NE(s.find(" QOAMERGE -- COPY/MERGE AUDIOVISUAL LISTS"), std::string::npos) << s;
  ASSERT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 4 4 \n"), std::string::npos) << s;

  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 5u);
  const ListHeader& h = dir[4];
  EXPECT_EQ(text(h.dir.list_number, 4), "1004");
  EXPECT_EQ(text(h.dir.name, 6), "MERGED");
  EXPECT_EQ(h.dir.title_type, '4');
  std::vector<AvListEntry> want = {avcat_testing::entry(cats, 0, 1), avcat_testing::entry(cats, 1, 2),
                                   avcat_testing::entry(wild, 0, 5, '*'), avcat_testing::entry(tailor, 0, 4)};
  std::sort(want.begin(), want.end(), [](const AvListEntry& a, const AvListEntry& b) { return a.item_key < b.item_key; });
  std::vector<AvListEntry> got = entries(1004);
  ASSERT_EQ(got.size(), want.size());
  int64_t price = 0;
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof got[i]), 0)
        << avcat_testing::item_of(got[i]) << " qty " << got[i].quantity << " slot " << int(got[i].slot);
    price += static_cast<int64_t>(want[i].price) * want[i].quantity;
  }
  EXPECT_EQ(slurp(list_file(1004, "ODO")).size(), 2 * sizeof(AvHandEntry));
  char totals[32];
  std::snprintf(totals, sizeof totals, "    6    16%10.2f", static_cast<double>(price + 2 * 2 * 1000) / 100);
  EXPECT_EQ(text(h.dir.titles, 21), totals);
  EXPECT_EQ(text(h.dir.flag_titles, 11), "    1     4");
  const Title& first = want[0].title_offset == cats.offset ? cats : want[0].title_offset == wild.offset ? wild : tailor;
  EXPECT_EQ(text(h.dir.first_title, first.title.size()), first.title);
  for (const ListHeader& r : dir) EXPECT_EQ(r.dir.copy_mark, ' ');
  // The lists merged are as they were, but for the copy mark in the directory.
  EXPECT_EQ(slurp(list_file(1001, "LST")), a_before);
  EXPECT_EQ(slurp(list_file(1002, "LST")), b_before);
  size_t manager = s.rfind("=== QOBEDIT cursor=off dump");
  ASSERT_NE(manager, std::string::npos) << s;
  EXPECT_NE(s.find("1004", manager), std::string::npos);
  EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.1"));
  EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.6"));
}

// What QOAMERGE leaves out or refuses: a marked list of the book layout is
// not collected; marked lists with nothing on them give "no titles to
// copy" and keep their marks.
TEST_F(AvLists, MergeCollectsOnlyAudiovisualLists) {
  const Title& wild = title("Cats of the Wild");
  struct Case {
    const char* what;
    std::vector<AvList> lists;
    const char* keys;
    size_t entries;  // of the new list; 0: none made
    const char* shown;
  } cases[] = {
      {"book list marked", {{"AV", {avcat_testing::entry(wild, 0, 2)}, {}, '4', '*', ' '},
                            {"BOOK", {}, {hand("A BOOK", 1, 500)}, '1', '*', ' '}},
       "{DUMP}{F10}\"AV ONLY\"{F10}", 1, "AV ONLY"},
      {"empty lists", {{"EMPTY", {}, {}, '4', '*', ' '}, {"EMPTY TOO", {}, {}, '4', '*', ' '}}, "{DUMP}{ENTER}", 0,
       "no titles to copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_lists(c.lists);
    run("QOAMERGE 4 AUTO 3 2 4", c.keys);
    std::string s = screens();
    EXPECT_NE(s.find(c.shown), std::string::npos) << s;
    std::vector<ListHeader> dir = directory();
    ASSERT_EQ(dir.size(), c.lists.size() + 1 + (c.entries ? 1 : 0));
    if (c.entries) {
      EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 3 3 \n"), std::string::npos) << s;
      EXPECT_EQ(entries(1003).size(), c.entries);
      EXPECT_FALSE(fs::exists(list_file(1003, "ODO")));
      EXPECT_EQ(text(dir[3].dir.titles, 5), "    1");
    } else {
      EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 3 2 \n"), std::string::npos) << s;
      for (size_t i = 1; i < dir.size(); i++) EXPECT_EQ(dir[i].dir.copy_mark, '*');
    }
  }
}

// The whole road as a new user takes it: main menu item 4, ENTER on an
// audiovisual list edits it in QOAEDIT, two marked lists merged in
// QOAMERGE, back in the main menu.
TEST_F(AvLists, WholeRoadFromTheMenu) {
  std::vector<AvList> lists = two_lists(this);
  lists[1].status = ' ';  // no order yet: the merge asks no more than Y
  make_lists(lists);
  std::string s;
  int rc = run("QOBMENU",
               "{DOWN}{DOWN}{DOWN}{ENTER}"  // Edit lists
               "{ENTER}"                    // the last list, in QOAEDIT
               "\"4\"{ENTER}{F10}{F10}"     // four copies of its first item, saved
               "{UP}{F5}{DOWN}{F5}"         // both lists marked (saving cleared the second's mark)
               "{F6}\"Y\"{ENTER}"           // QOAMERGE
               "{F10}\"BOTH\"{F10}"         // the merged list saved
               "{ESC}");                    // back to the main menu
  EXPECT_EQ(rc, 99);
  s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOAEDIT 4 AUTO 3 2 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOAMERGE 4 AUTO 3 2 4 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 4 3 \n"), std::string::npos) << s;
  EXPECT_EQ(entries(1002)[0].quantity, 4);
  std::vector<AvListEntry> merged = entries(1003);
  ASSERT_EQ(merged.size(), 3u);
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 4u);
  EXPECT_EQ(text(dir[3].dir.name, 4), "BOTH");
  EXPECT_EQ(text(dir[3].dir.titles, 11), "    4     9");
}

}  // namespace
