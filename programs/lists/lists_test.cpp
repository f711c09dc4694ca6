// The list manager, the edit program and the merge program run as programs,
// headless, on a sample installation whose lists the test writes: key
// scripts in, screen dumps and the directory and list files out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;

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

std::vector<std::string> utf8_cells(const std::string& line) {
  std::vector<std::string> out;
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

struct Dump {
  std::string header;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> attrs;
  std::string row(int r) const {
    std::string s;
    for (const auto& c : cells[r]) s += c;
    return s;
  }
  // Window row r of the list window (screen rows 2-23, columns 1-78).
  std::string wrow(int r) const {
    std::string s;
    for (int c = 1; c <= 78; c++) s += cells[2 + r][c];
    return s;
  }
  int attr(int r, int c) const { return std::stoi(attrs[r].substr(c * 2, 2), nullptr, 16); }
  bool has(const std::string& s) const {
    for (int r = 0; r < 25; r++)
      if (row(r).find(s) != std::string::npos) return true;
    return false;
  }
};

// A list the test puts into the directory.
struct TestList {
  std::string name;
  std::vector<std::pair<int32_t, int16_t>> titles;  // title number, quantity
  std::vector<int> priority;                       // entries (0-based) with priority
  std::vector<std::string> hands;                  // hand entries by title
  char type = '1';
  char status = ' ';
  char copy_mark = ' ';
  std::string note;
};

class Lists : public SampleInstallTest {
 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (HasFatalFailure()) return;
    std::string ver = slurp(qob_ / "FIXED" / "QOBVER.DAT");
    cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
    std::string titles = slurp(qob_ / "FIXED" / "BOOKTITL.DAT");
    catalog_.resize(titles.size() / sizeof(TitleRecord));
    std::memcpy(catalog_.data(), titles.data(), catalog_.size() * sizeof(TitleRecord));
  }
  // The directory with these lists, numbered from 1001, and their files.
  void make_lists(const std::vector<TestList>& lists) {
    // No file of an earlier case stays behind (the list manager would take
    // it back into the directory).
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS")) fs::remove(e.path());
    ListHeader master;
    lst_init_header(&master);
    char num[16];
    std::snprintf(num, sizeof num, "%04d", 1000 + static_cast<int>(lists.size()));
    std::memcpy(master.dir.list_number, num, 4);
    std::string dir = bytes_of(&master, 1);
    for (size_t i = 0; i < lists.size(); i++) {
      const TestList& t = lists[i];
      ListHeader h;
      lst_init_header(&h);
      std::snprintf(num, sizeof num, "%04d", 1001 + static_cast<int>(i));
      std::memcpy(h.dir.list_number, num, 4);
      std::memcpy(h.dir.name, t.name.data(), std::min<size_t>(t.name.size(), 40));
      std::memcpy(h.dir.notes[0], t.note.data(), std::min<size_t>(t.note.size(), 40));
      std::memcpy(h.dir.created, "960515", 6);
      std::memcpy(h.dir.updated, "960520", 6);
      std::memcpy(h.dir.update_time, "0930", 4);
      h.dir.title_type = t.type;
      h.dir.order_status = t.status;
      h.dir.copy_mark = t.copy_mark;
      std::vector<ListEntry> entries;
      for (auto [number, qty] : t.titles) {
        ListEntry e{};
        e.title_number = number;
        e.author_key = e.dewey_key = e.publisher_key = -1;
        e.quantity = qty;
        const TitleRecord& r = catalog_.at(number - 1);
        std::memcpy(e.item_number, r.misc.item, 6);
        e.price = cat_price_cents(r.misc);
        if (cat_is_paperback_type(r.misc.type)) e.flags |= ENTRY_PAPERBACK;
        entries.push_back(e);
      }
      for (int k : t.priority) entries[k].priority = 'p';
      std::vector<HandEntry> hands;
      for (const std::string& title : t.hands) {
        HandEntry he;
        std::memset(&he, ' ', sizeof he);
        he.quantity = 2;
        he.priority = he.mark = 0;
        he.price = 1000;
        std::memcpy(he.title, title.data(), std::min<size_t>(title.size(), 50));
        hands.push_back(he);
      }
      if (!entries.empty()) {
        std::memcpy(h.dir.first_author, catalog_[entries[0].title_number - 1].author, 15);
        std::memcpy(h.dir.first_title, catalog_[entries[0].title_number - 1].title, 50);
      }
      ttl_write_totals(&h, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()),
                                         hands.data(), static_cast<int32_t>(hands.size())));
      dir += bytes_of(&h, 1);
      spit(list_file(1001 + static_cast<int>(i), "LST"),
           bytes_of(&h, 1) + bytes_of(entries.data(), entries.size()));
      if (!hands.empty()) spit(list_file(1001 + static_cast<int>(i), "ODO"), bytes_of(hands.data(), hands.size()));
    }
    spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  }

  // Sets the transmitted mark of record r (list 1000 + r) in the directory
  // and in its list file, as the transmission program does.
  void mark_transmitted(int r) {
    std::string b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    b[r * sizeof(ListHeader) + 374] = 'x';
    spit(qob_ / "FILES" / "QOBHEAD.DAT", b);
    b = slurp(list_file(1000 + r, "LST"));
    b[374] = 'x';
    spit(list_file(1000 + r, "LST"), b);
  }

  fs::path list_file(int number, const char* ext) const {
    return qob_ / "LISTS" / (std::to_string(number) + "." + ext);
  }
  std::vector<ListHeader> directory() const {
    std::string b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    std::vector<ListHeader> out(b.size() / sizeof(ListHeader));
    std::memcpy(out.data(), b.data(), out.size() * sizeof(ListHeader));
    return out;  // [0] is the master record
  }
  std::vector<ListEntry> entries(int number) const {
    std::string b = slurp(list_file(number, "LST"));
    std::vector<ListEntry> out((b.size() - sizeof(ListHeader)) / sizeof(ListEntry));
    std::memcpy(out.data(), b.data() + sizeof(ListHeader), out.size() * sizeof(ListEntry));
    return out;
  }

  // Runs a program of the installation with a key script, keeping only this
  // run's screens (with attributes); returns its exit code.
  int run(const std::string& program, const std::string& keys) {
    fs::remove(root_ / "screen.txt");
    int rc = SampleInstallTest::run(program, keys, "QOB_SCREEN_ATTRS=1");
    dumps_.clear();
    std::ifstream in(root_ / "screen.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("=== ", 0) == 0) {
        dumps_.push_back(Dump{line, {}, {}});
        for (int r = 0; r < 25 && std::getline(in, line); ++r) dumps_.back().cells.push_back(utf8_cells(line));
      } else if (line == "--- attributes" && !dumps_.empty()) {
        for (int r = 0; r < 25 && std::getline(in, line); ++r) dumps_.back().attrs.push_back(line);
      }
    }
    return rc;
  }
  // A stand-in for a program that does not exist yet: it records its
  // command line in log.txt.
  void stand_in(const std::string& program) {
    fs::path p = qob_ / "FIXED" / program;
    spit(p, "#!/bin/sh\necho \"" + program + " $*\" >> " + (root_ / "log.txt").string() + "\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string log() const { return slurp(root_ / "log.txt"); }

  // The dumps whose header holds the text, in order.
  std::vector<const Dump*> dumps_with(const std::string& what) const {
    std::vector<const Dump*> out;
    for (const Dump& d : dumps_)
      if (d.header.find(what) != std::string::npos) out.push_back(&d);
    return out;
  }
  // The highlighted window row of a manager dump (-1 when none): the row
  // painted in the highlight attribute of the sample palette.
  static int highlighted(const Dump& d) {
    for (int r = 2; r <= 16; r++)
      if (d.attr(2 + r, 11) == 0x70) return r;
    return -1;
  }

  std::vector<TitleRecord> catalog_;
  std::vector<Dump> dumps_;
};

}  // namespace

namespace {

std::vector<TestList> three_lists() {
  return {
      {"FIRST LIST", {{1, 1}, {2, 2}}, {}, {}, '1', ' ', ' ', "note one"},
      {"SECOND LIST", {{3, 3}}, {}, {"HAND TITLE"}, '1', 'o', ' ', "note two"},
      {"THIRD LIST", {{4, 1}, {5, 1}, {6, 4}}, {}, {}, '2', ' ', ' ', ""},
  };
}

TEST_F(Lists, ScreenViewsAndLeaving) {
  make_lists(three_lists());
  int rc = run("QOBEDIT 4 3", "{DUMP}{A-F8}{DUMP}{A-F8}{DUMP}{A-F8}{DUMP}{A-F8}{UP}{DUMP}{F4}{DUMP}{ENTER}{ESC}");
  EXPECT_EQ(rc, 99);
  auto d = dumps_with("QOBEDIT");
  ASSERT_GE(d.size(), 5u) << slurp(root_ / "screen.txt");
  EXPECT_NE(d[0]->row(0).find("QOBEDIT -- EDIT LISTS"), std::string::npos);
  EXPECT_NE(d[0]->row(0).find("06/01/96"), std::string::npos);
  // Regular view: three rows from window row 2, the newest highlighted.
  EXPECT_EQ(d[0]->wrow(2).substr(0, 66), "   1001     FIRST LIST                                    2      3")
      << d[0]->wrow(2);
  EXPECT_NE(d[0]->wrow(3).find("   1002 o   SECOND LIST                                   2      5      67.85"), std::string::npos) << d[0]->wrow(3);
  EXPECT_NE(d[0]->wrow(4).find("   1003     THIRD LIST"), std::string::npos);
  EXPECT_EQ(highlighted(*d[0]), 4);
  // The mark column of the other rows is in the rows' own colour, not a
  // second bar.
  for (int r : {2, 3}) EXPECT_EQ(d[0]->attr(2 + r, 2), d[0]->attr(2 + r, 11)) << r;
  EXPECT_NE(d[0]->wrow(1).find("list name"), std::string::npos);
  EXPECT_NE(d[0]->wrow(19).find("F5 marks or unmarks a list (shift-F5 marks/unmarks all)."), std::string::npos);
  EXPECT_NE(d[0]->wrow(21).find("F8 views/alters list name and list notes."), std::string::npos);
  // First title, purchase order and notes views.
  std::string author = text(catalog_[0].author, 15), title = text(catalog_[0].title, 50);
  EXPECT_EQ(d[1]->wrow(2).substr(0, 77), "   1001   " + author + "  " + title) << d[1]->wrow(2);
  EXPECT_NE(d[1]->wrow(21).find("View mode is FIRST TITLE."), std::string::npos);
  EXPECT_NE(d[2]->wrow(3).find("   1002 o   SECOND LIST    05/15/96  05/20/96 09:30"), std::string::npos)
      << d[2]->wrow(3);
  EXPECT_NE(d[3]->wrow(2).find("   1001   note one"), std::string::npos) << d[3]->wrow(2);
  EXPECT_NE(d[3]->wrow(21).find("View mode is LIST NOTES."), std::string::npos);
  // Back to the regular view with the highlight moved up one list.
  EXPECT_NE(d[4]->wrow(1).find("list name"), std::string::npos);
  EXPECT_EQ(highlighted(*d[4]), 3);
  // A key of the other mode gets the notice; ESC returns to the menu.
  EXPECT_NE(slurp(root_ / "screen.txt").find("arrows or ENTER or F1 or F3 or F5 or F6 or F8 or ESC"),
            std::string::npos);
  auto menu = dumps_with("exec C:\\QOB\\FIXED\\QOBMENU 4 3");
  ASSERT_EQ(menu.size(), 1u) << slurp(root_ / "screen.txt");
  EXPECT_TRUE(menu[0]->has("Loading main program ....."));
}

}  // namespace

namespace {

std::string mark_column(const Dump& d, int rows) {
  std::string s;
  for (int r = 2; r < 2 + rows; r++) s += d.wrow(r)[1];
  return s;
}

// F5 marks and moves down, shift-F5 marks or clears all; the marks are on
// the disk at once, and ESC clears the copy marks set in this run.
TEST_F(Lists, CopyMarksAreWrittenAndClearedOnLeaving) {
  make_lists(three_lists());
  run("QOBEDIT 4 3", "{HOME}{F5}{DUMP}{F5}{F5}{DUMP}{S-F5}{DUMP}{S-F5}{DUMP}{HOME}{F5}{DUMP}{ESC}");
  auto d = dumps_with("QOBEDIT cursor=off dump");
  ASSERT_EQ(d.size(), 5u) << slurp(root_ / "screen.txt");
  EXPECT_EQ(mark_column(*d[0], 3), "*  ");
  EXPECT_EQ(highlighted(*d[0]), 3);
  EXPECT_EQ(mark_column(*d[1], 3), "***");  // the last list keeps the highlight
  EXPECT_EQ(mark_column(*d[2], 3), "   ");  // the current list was marked: all cleared
  EXPECT_EQ(mark_column(*d[3], 3), "***");
  EXPECT_EQ(mark_column(*d[4], 3), " **");
  for (const ListHeader& h : directory()) EXPECT_EQ(h.dir.copy_mark, ' ');

  // Marks of an earlier run stay when this run sets none.
  make_lists({{"A", {{1, 1}}, {}, {}, '1', ' ', '*', ""}, {"B", {{2, 1}}, {}, {}, '1', ' ', ' ', ""}});
  run("QOBEDIT 4 3", "{UP}{DOWN}{ESC}");
  EXPECT_EQ(directory()[1].dir.copy_mark, '*');
}

TEST_F(Lists, TransmitMarksOnlyForPreparedBookLists) {
  std::vector<TestList> lists = three_lists();
  lists.push_back({"AV LIST", {}, {}, {"FILM"}, '4', 'o', ' ', ""});
  lists.push_back({"SENT", {{1, 1}}, {}, {}, '1', 'f', ' ', ""});
  make_lists(lists);
  // Record 5 is sent; mark it transmitted in the directory and the list.
  mark_transmitted(5);
  run("QOBEDIT 5 3",
      "{F5}{DUMP}{ENTER}{UP}{F5}{DUMP}{ENTER}{HOME}{F5}{DUMP}{ENTER}{DOWN}{F5}{DUMP}{UP}{F5}{DUMP}{S-F5}{DUMP}{ESC}");
  std::string all = slurp(root_ / "screen.txt");
  for (const char* notice : {"list already transmitted -- cannot mark for transmission",
                             "audiovisual list -- cannot mark for transmission",
                             "prepare list (F4) before marking for transmission"})
    EXPECT_NE(all.find(notice), std::string::npos) << notice;
  auto d = dumps_with("QOBEDIT cursor=off dump");
  ASSERT_EQ(d.size(), 6u) << all;  // three notices, then the marks
  EXPECT_EQ(mark_column(*d[3], 5), " *   ");  // list 1002 marked, moved to 1003
  EXPECT_EQ(highlighted(*d[3]), 4);
  EXPECT_EQ(mark_column(*d[4], 5), "     ");  // unmarked again
  EXPECT_EQ(mark_column(*d[5], 5), " *   ");  // shift-F5: every eligible list
  EXPECT_NE(d[3]->wrow(18).find("F4 prepares specifications."), std::string::npos);
  EXPECT_NE(d[3]->wrow(20).find("F7 transmits marked prepared lists."), std::string::npos);
  // Transmit marks are not copy marks: ESC keeps them.
  EXPECT_EQ(directory()[2].dir.xmit_mark, '*');
}

// Delete: the directory record goes, the files go, and the highlight moves
// to the list that followed (or the one before the last).
TEST_F(Lists, DeleteCompactsTheDirectoryAndRemovesTheFiles) {
  struct Case {
    const char* keys;
    std::vector<std::string> left;
    int row;          // highlighted row afterwards
    std::string shown;  // list number on it
  } cases[] = {
      {"{UP}{F3}\"Y\"{ENTER}", {"1001", "1003"}, 3, "1003"},
      {"{F3}\"Y\"{ENTER}", {"1001", "1002"}, 3, "1002"},
      {"{HOME}{F3}\"Y\"{ENTER}", {"1002", "1003"}, 2, "1002"},
      {"{F3}{ENTER}", {"1001", "1002", "1003"}, 4, "1003"},
      {"{F3}\"Y\"{ESC}", {"1001", "1002", "1003"}, 4, "1003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    make_lists(three_lists());
    run("QOBEDIT 4 3", std::string(c.keys) + "{DUMP}{ESC}");
    std::vector<ListHeader> dir = directory();
    ASSERT_EQ(dir.size(), c.left.size() + 1);
    for (size_t i = 0; i < c.left.size(); i++) EXPECT_EQ(text(dir[i + 1].dir.list_number, 4), c.left[i]);
    for (int n = 1001; n <= 1003; n++) {
      bool kept = std::find(c.left.begin(), c.left.end(), std::to_string(n)) != c.left.end();
      EXPECT_EQ(fs::exists(list_file(n, "LST")), kept) << n;
    }
    EXPECT_EQ(fs::exists(list_file(1002, "ODO")), std::find(c.left.begin(), c.left.end(), "1002") != c.left.end());
    auto d = dumps_with("QOBEDIT cursor=off dump");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(highlighted(*d[0]), c.row);
    EXPECT_EQ(d[0]->wrow(c.row).substr(3, 4), c.shown);
    EXPECT_EQ(d[0]->wrow(2 + static_cast<int>(c.left.size())).substr(0, 10), std::string(10, ' '));
    for (const ListHeader& h : dir) fs::remove(list_file(std::atoi(text(h.dir.list_number, 4).c_str()), "LST"));
  }

  // The master record keeps the last number given; the last list gone
  // leaves an empty directory.
  make_lists({{"ONLY", {{1, 1}}, {}, {}, '1', ' ', ' ', ""}});
  run("QOBEDIT 4 3", "{F3}\"Y\"{ENTER}{DUMP}{ENTER}");
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 1u);
  EXPECT_EQ(text(dir[0].dir.list_number, 4), "1001");
  EXPECT_FALSE(fs::exists(list_file(1001, "LST")));
  auto d = dumps_with("QOBEDIT cursor=6,53 dump");
  ASSERT_EQ(d.size(), 1u) << slurp(root_ / "screen.txt");
  EXPECT_TRUE(d[0]->has("No lists on file.  ENTER:"));
  EXPECT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBMENU 4 3").size(), 1u);
}

// After a delete the rows move by the fewest lines: the rows below the
// highlight move up when the lists left after it fill them (or the page
// begins with list 1), else the rows above it move down and row 2 takes the
// list before the page; either way the page stays full here.
TEST_F(Lists, DeleteRedrawsByTheDeleteStep) {
  std::vector<TestList> twenty;
  for (int i = 1; i <= 20; i++) twenty.push_back({"LIST " + std::to_string(i), {{1, 1}}, {}, {}, '1', ' ', ' ', ""});
  struct Case {
    const char* keys;
    std::vector<int> deleted;
    int row;    // highlighted row afterwards
    int shown;  // its list
    int top;    // list on row 2
  } cases[] = {
      // Enough lists after it: the rows below move up, the highlight stays.
      {"{HOME}{DOWN}{DOWN}{DOWN}{F3}\"Y\"{ENTER}", {1004}, 5, 1005, 1001},
      // Four lists left after it, five rows below the highlight: the rows
      // above move down, the highlight with them onto the following list.
      {"{UP}{UP}{UP}{UP}{UP}{F3}\"Y\"{ENTER}", {1015}, 12, 1016, 1005},
      {"{PGUP}{F3}\"Y\"{ENTER}", {1006}, 3, 1007, 1005},
      // The last list: the highlight stays on its row with the list before.
      {"{F3}\"Y\"{ENTER}", {1020}, 16, 1019, 1005},
      {"{F3}\"Y\"{ENTER}{F3}\"Y\"{ENTER}", {1019, 1020}, 16, 1018, 1004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    make_lists(twenty);
    run("QOBEDIT 4 3", std::string(c.keys) + "{DUMP}{ESC}");
    auto d = dumps_with("QOBEDIT cursor=off dump");
    ASSERT_EQ(d.size(), 1u) << slurp(root_ / "screen.txt");
    EXPECT_EQ(highlighted(*d[0]), c.row);
    EXPECT_EQ(d[0]->wrow(c.row).substr(3, 4), std::to_string(c.shown));
    std::vector<int> left;
    for (int n = c.top; n <= 1020; n++)
      if (std::find(c.deleted.begin(), c.deleted.end(), n) == c.deleted.end()) left.push_back(n);
    ASSERT_GE(left.size(), 15u);
    for (int r = 2; r <= 16; r++) EXPECT_EQ(d[0]->wrow(r).substr(3, 4), std::to_string(left[r - 2])) << r;
  }
}

// ESC returns to the main menu at the item the manager was started for.
TEST_F(Lists, EscReturnsToTheMenuItemItCameFrom) {
  make_lists(three_lists());
  for (const char* args : {"6 2", "4 3", "5 3"}) {
    run(std::string("QOBEDIT ") + args, "{ESC}");
    EXPECT_EQ(dumps_with(std::string("exec C:\\QOB\\FIXED\\QOBMENU ") + args).size(), 1u)
        << args << slurp(root_ / "screen.txt");
  }
}

// A damaged list whose title number lies beyond the catalog still opens:
// the entry shows as not in the catalog.
TEST_F(Lists, TitleNumberBeyondTheCatalogIsNotInIt) {
  make_lists(three_lists());
  std::string b = slurp(list_file(1001, "LST"));
  int32_t beyond = 20000000;
  std::memcpy(&b[4096], &beyond, 4);
  spit(list_file(1001, "LST"), b);
  int rc = run("QOBEDIBC 4 AUTO 2 1", "{ENTER}{DUMP}{F1}{DUMP}{ENTER}{ESC}");
  EXPECT_EQ(rc, 99);
  std::string all = slurp(root_ / "screen.txt");
  EXPECT_NE(all.find("----- not in current catalog -----"), std::string::npos) << all;
  EXPECT_NE(all.find("not in current catalog -- no card to display"), std::string::npos) << all;
  EXPECT_EQ(all.find("Invalid record number"), std::string::npos) << all;
}

// F8: name and notes go into the list file and the directory record.
TEST_F(Lists, NameAndNotesWrittenToBothCopies) {
  std::vector<TestList> lists = three_lists();
  lists[2].name = "";
  make_lists(lists);
  run("QOBEDIT 4 3", "{F8}\"RENAMED\"{ENTER}\"A NOTE\"{F10}{DUMP}{ESC}");
  auto d = dumps_with("QOBEDIT cursor=off dump");
  ASSERT_EQ(d.size(), 1u) << slurp(root_ / "screen.txt");
  EXPECT_NE(d[0]->wrow(4).find("1003     RENAMED"), std::string::npos) << d[0]->wrow(4);
  ListHeader file;
  std::string b = slurp(list_file(1003, "LST"));
  std::memcpy(&file, b.data(), sizeof file);
  std::vector<ListHeader> dir = directory();
  for (const ListHeader* h : {&file, &dir[3]}) {
    EXPECT_EQ(text(h->dir.name, 10), "RENAMED   ");
    EXPECT_EQ(text(h->dir.notes[0], 8), "A NOTE  ");
  }
  // A list whose file is gone: the notice, nothing changed.
  fs::remove(list_file(1001, "LST"));
  run("QOBEDIT 4 3", "{HOME}{F8}{DUMP}{ENTER}{ESC}");
  EXPECT_NE(slurp(root_ / "screen.txt").find("file C:\\QOB\\LISTS\\1001.LST not found"), std::string::npos);
}

// ENTER edits the list in QOBEDIBC, which returns to the same list.
TEST_F(Lists, EditProgramCopiesBackOnlyASavedChange) {
  struct Case {
    const char* keys;
    int16_t quantity;   // of the first entry afterwards
    const char* updated;
  } cases[] = {
      {"{UP}{ENTER}{ENTER}\"7\"{ENTER}{F10}{F10}", 7, "960601"},          // saved
      {"{UP}{ENTER}{ENTER}\"7\"{ENTER}{ESC}\"Y\"{ENTER}{ESC}", 3, "960520"},  // cancelled, then left
      {"{UP}{ENTER}{ENTER}{F10}{F10}", 3, "960520"},                      // saved without a change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<TestList> lists = three_lists();
    lists[1].copy_mark = '*';
    make_lists(lists);
    run("QOBEDIT 4 3", std::string(c.keys) + "{DUMP}{ESC}");
    EXPECT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBEDIBC 4 AUTO 3 2").size(), 1u);
    ASSERT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 3 2").size(), 1u) << slurp(root_ / "screen.txt");
    auto d = dumps_with("QOBEDIT cursor=off dump");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(highlighted(*d[0]), 3);
    std::vector<ListEntry> e = entries(1002);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].quantity, c.quantity);
    ListHeader h = directory()[2];
    EXPECT_EQ(text(h.dir.updated, 6), c.updated);
    EXPECT_EQ(text(h.dir.total_qty, 6), c.quantity == 7 ? "     9" : "     5");
    EXPECT_EQ(h.dir.copy_mark, c.quantity == 7 ? ' ' : '*');
    EXPECT_EQ(h.dir.order_status, 'o');
    EXPECT_TRUE(fs::exists(list_file(1002, "ODO")));
    EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.1"));
    EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.6"));
  }

  // A list whose file is missing, and an audiovisual list: back at once.
  std::vector<TestList> lists = three_lists();
  lists.push_back({"AV", {}, {}, {"FILM"}, '4', ' ', ' ', ""});
  make_lists(lists);
  fs::remove(list_file(1001, "LST"));
  run("QOBEDIBC 4 AUTO 2 1", "{DUMP}{ENTER}");
  EXPECT_TRUE(dumps_.at(0).has("file C:\\QOB\\LISTS\\1001.LST not found"));
  EXPECT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 2 1").size(), 1u);
  run("QOBEDIBC 4 AUTO 5 4", "");
  EXPECT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 5 4").size(), 1u);
}

}  // namespace

namespace {

// F6 with two marked lists: QOBMERGE lists a title of both lists once with
// the higher quantity and its priority, keeps every hand entry, and after
// the save the list manager shows the new list as the last one.
TEST_F(Lists, MergeOfTwoMarkedListsMakesANewList) {
  make_lists({
      {"A", {{1, 3}, {2, 1}}, {1}, {"HAND A"}, '1', ' ', '*', ""},
      {"B", {{7, 2}, {1, 5}}, {}, {"HAND A"}, '1', ' ', '*', ""},
      {"C", {{9, 1}}, {}, {}, '1', ' ', ' ', ""},
  });
  run("QOBEDIT 4 3", "{F6}{DUMP}\"Y\"{ENTER}{ENTER}{F10}\"MERGED\"{F10}{DUMP}{ESC}");
  std::string all = slurp(root_ / "screen.txt");
  ASSERT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBMERGE 4 AUTO 4 3 1").size(), 1u) << all;
  EXPECT_NE(all.find("If the same title"), std::string::npos);
  ASSERT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 4 4").size(), 1u) << all;

  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 5u);
  const ListHeader& h = dir[4];
  EXPECT_EQ(text(h.dir.list_number, 4), "1004");
  EXPECT_EQ(text(h.dir.name, 6), "MERGED");
  EXPECT_EQ(h.dir.title_type, '1');
  std::vector<ListEntry> e = entries(1004);
  ASSERT_EQ(e.size(), 3u);
  struct Want {
    int32_t title;
    int16_t qty;
    char priority;
  } want[] = {{1, 5, 0}, {2, 1, 'p'}, {7, 2, 0}};
  int64_t price = 0;
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(e[i].title_number, want[i].title) << i;
    EXPECT_EQ(e[i].quantity, want[i].qty) << i;
    EXPECT_EQ(e[i].priority, want[i].priority) << i;
    EXPECT_EQ(e[i].author_key, -1);
    price += static_cast<int64_t>(e[i].price) * e[i].quantity;
  }
  EXPECT_EQ(slurp(list_file(1004, "ODO")).size(), 2 * sizeof(HandEntry));
  EXPECT_EQ(text(h.dir.titles, 5), "    5");
  EXPECT_EQ(text(h.dir.total_qty, 6), "    12");
  char cents[16];
  std::snprintf(cents, sizeof cents, "%10.2f", static_cast<double>(price + 2 * 2 * 1000) / 100);
  EXPECT_EQ(text(h.dir.total_price, 10), cents);
  EXPECT_EQ(text(h.dir.first_title, 50), text(catalog_[0].title, 50));
  for (const ListHeader& r : dir) EXPECT_EQ(r.dir.copy_mark, ' ');
  // The lists merged are as they were.
  EXPECT_EQ(entries(1001).size(), 2u);
  EXPECT_EQ(entries(1002)[1].quantity, 5);
  auto d = dumps_with("QOBEDIT cursor=off dump");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(highlighted(*d[0]), 5);
  EXPECT_EQ(d[0]->wrow(5).substr(3, 4), "1004");
  EXPECT_FALSE(fs::exists(qob_ / "TEMP" / "$$$$$$$$.1"));
}

// What the copy/merge gate and QOBMERGE refuse, and what they leave.
TEST_F(Lists, MergeGateRefusals) {
  struct Case {
    std::vector<TestList> lists;
    const char* keys;
    const char* shown;
    bool merge_started;
  } cases[] = {
      {{{"BOOK", {{1, 1}}, {}, {}, '1', ' ', '*', ""}, {"CD", {{2, 1}}, {}, {}, '2', ' ', '*', ""}},
       "{F6}{DUMP}{ENTER}", "Book lists and CD-ROM lists cannot be", false},
      {{{"BOOK", {{1, 1}}, {}, {}, '1', ' ', ' ', ""}}, "{F6}{DUMP}{ENTER}",
       "No lists have been marked for merge/copy.", false},
      {{{"PO", {{1, 1}}, {}, {}, '1', 'o', '*', ""}, {"PLAIN", {{2, 1}}, {}, {}, '1', ' ', '*', ""}},
       "{F6}\"Y\"{ENTER}{DUMP}\"COPX\"{ENTER}{DUMP}{ENTER}{ESC}", "Some marked list(s) have already been", false},
      // The typed word counts trimmed.
      {{{"PO", {{1, 1}}, {}, {}, '1', 'o', '*', ""}, {"PLAIN", {{2, 1}}, {}, {}, '1', ' ', '*', ""}},
       "{F6}\"Y\"{ENTER}\"COPY \"{ENTER}{DUMP}", "type COPY in full:", true},
      {{{"PO", {{1, 1}}, {}, {}, '1', 'f', '*', ""}}, "{F6}{DUMP}{ENTER}", "All titles on the marked list will be",
       false},
      {{{"EMPTY", {}, {}, {}, '2', ' ', '*', ""}, {"EMPTY TOO", {}, {}, {}, '2', ' ', '*', ""}},
       "{F6}\"Y\"{ENTER}{DUMP}{ENTER}", "no titles to copy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    make_lists(c.lists);
    run("QOBEDIT 4 3", std::string(c.keys) + "{ESC}");
    std::string all = slurp(root_ / "screen.txt");
    EXPECT_NE(all.find(c.shown), std::string::npos) << all;
    EXPECT_EQ(dumps_with("QOBMERGE").size() > 0, c.merge_started);
    std::vector<ListHeader> dir = directory();
    EXPECT_EQ(dir.size(), c.lists.size() + 1);
    // The marks are the user's until a merge is saved; ESC clears none
    // that this run did not set.
    for (size_t i = 0; i < c.lists.size(); i++) EXPECT_EQ(dir[i + 1].dir.copy_mark, c.lists[i].copy_mark);
  }
  EXPECT_NE(slurp(root_ / "screen.txt").find("QOBMERGE -- COPY/MERGE BOOK OR CD-ROM LISTS"), std::string::npos);
  EXPECT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBMERGE 4 AUTO 3 2 2").size(), 1u);
}

}  // namespace

namespace {

// Item 5: F4 hands the list to the order program with the prepare choice,
// or cancels its order status; F7 sends the marked prepared lists.
TEST_F(Lists, PrepareAndTransmitHandOver) {
  struct Case {
    const char* keys;
    const char* exec;  // expected start of the command line, or "" for none
    const char* shown;
  } cases[] = {
      {"{HOME}{F4}{DOWN}{ENTER}", "QOBORDER 5 AUTO 2 1 2 f 1", "Request JMX Service (JMX Quote)"},
      {"{UP}{F4}{DUMP}{ENTER}", "", "Make no changes in PO information"},
      {"{UP}{F4}{DOWN}{ENTER}", "QOBORDER 5 AUTO 3 2 1 o 1", "Examine or modify PO information"},
      {"{UP}{F4}{DOWN}{DOWN}{ENTER}{DUMP}\"Y\"{ENTER}", "QOBORDER 5 AUTO 3 2 2 o 1",
       "New PO information must be entered from scratch."},
      {"{F4}{ENTER}", "QOBORDCD 5 AUTO 4 3 2 o 2", "Request JMX Service (JMX Quote)"},
      {"{UP}{F5}{HOME}{F5}{DUMP}{ENTER}{F7}{DUMP}\"Y\"{ENTER}{ENTER}{ENTER}", "QOBPRINT 5 AUTO 2 1 MARKED TRANSMIT",
       "Transmit marked prepared lists (Y/N)?"},
      {"{UP}{F5}{F7}\"Y\"{ENTER}\"N\"{ENTER}", "QOBCOMM 5 AUTO", "Print before transmitting (Y/N)?"},
      {"{F7}{DUMP}{ENTER}", "", "No lists have been marked for transmission."},
  };
  for (const char* p : {"QOBORDER", "QOBORDCD", "QOBPRINT", "QOBCOMM", "QOBMENU"}) stand_in(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    make_lists(three_lists());
    fs::remove(root_ / "log.txt");
    run("QOBEDIT 5 3", std::string(c.keys) + "{DUMP}{ESC}");
    std::string all = slurp(root_ / "screen.txt");
    EXPECT_NE(all.find(c.shown), std::string::npos) << all;
    EXPECT_EQ(log().rfind(c.exec[0] ? c.exec : "QOBMENU 5 3", 0), 0u) << log();
  }

  // Cancelling the status blanks it in the list file and the directory.
  make_lists(three_lists());
  run("QOBEDIT 5 3", "{UP}{F4}{END}{ENTER}\"Y\"{ENTER}{DUMP}{ESC}");
  ListHeader file;
  std::string b = slurp(list_file(1002, "LST"));
  std::memcpy(&file, b.data(), sizeof file);
  EXPECT_EQ(file.dir.order_status, ' ');
  EXPECT_EQ(directory()[2].dir.order_status, ' ');
  auto d = dumps_with("QOBEDIT cursor=off dump");
  ASSERT_FALSE(d.empty());
  EXPECT_NE(d.back()->wrow(3).find("1002     SECOND LIST"), std::string::npos) << d.back()->wrow(3);

  // A quote request has the same menu in its own words.
  std::vector<TestList> quote = three_lists();
  quote[1].status = 'f';
  make_lists(quote);
  fs::remove(root_ / "log.txt");
  run("QOBEDIT 5 3", "{UP}{F4}{DOWN}{DUMP}{ENTER}");
  d = dumps_with("QOBEDIT cursor=off dump");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0]->has(" The highlighted list has already been made into "));
  EXPECT_TRUE(d[0]->has(" a JMX Quote.  You have the following options: "));
  EXPECT_TRUE(d[0]->has("        Examine or modify JMX information"));
  EXPECT_EQ(log().rfind("QOBORDER 5 AUTO 3 2 1 f 1", 0), 0u) << log();
}

}  // namespace

namespace {

// Paging over a directory longer than the page, and the AUTO position
// another program hands back.
TEST_F(Lists, PagingAndTheReturnPosition) {
  std::vector<TestList> lists;
  for (int i = 0; i < 20; i++) lists.push_back({"LIST " + std::to_string(i + 1), {{1, 1}}, {}, {}, '1', ' ', ' ', ""});
  make_lists(lists);
  struct Case {
    const char* args;
    const char* keys;
    int row;
    int top;  // list number on row 2
  } cases[] = {
      {"4 3", "", 16, 1006},
      {"4 3", "{PGUP}", 2, 1006},
      {"4 3", "{PGUP}{PGUP}", 2, 1001},  // 14 up from list 1006 stops at list 1
      {"4 3", "{HOME}{UP}", 2, 1001},
      {"4 3", "{HOME}{PGDN}{PGDN}{DOWN}", 16, 1006},
      {"4 3", "{HOME}{END}", 16, 1006},
      {"4 3", "{PGUP}{UP}{UP}", 2, 1004},
      {"4 AUTO 9 12", "", 9, 1005},
      {"4 AUTO 2 20", "", 16, 1006},   // the last list goes to the last row
      {"4 AUTO 16 1", "", 2, 1001},    // the first list to the first row
      {"4 AUTO 30 99", "", 16, 1006},  // clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " " + c.keys);
    run(std::string("QOBEDIT ") + c.args, std::string(c.keys) + "{DUMP}{ESC}");
    auto d = dumps_with("QOBEDIT cursor=off dump");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(highlighted(*d[0]), c.row);
    EXPECT_EQ(d[0]->wrow(2).substr(3, 4), std::to_string(c.top));
    for (int r = 2; r <= 16; r++) EXPECT_EQ(d[0]->wrow(r).substr(3, 4), std::to_string(c.top + r - 2));
  }
}

// The other programs the list manager starts, with the command lines they
// get; the empty directory offers only the diskette program.
TEST_F(Lists, HandOverToOtherPrograms) {
  for (const char* p : {"QOBPRINT", "QOBEXIMP", "QOAEDIT", "QOBMENU"}) stand_in(p);
  std::vector<TestList> lists = three_lists();
  lists.push_back({"AV", {}, {}, {"FILM"}, '4', ' ', ' ', ""});
  struct Case {
    const char* args;
    const char* keys;
    const char* logged;
  } cases[] = {
      {"4 3", "{UP}{F1}", "QOBPRINT 4 AUTO 4 3 SINGLE\n"},
      {"4 3", "{F9}", "QOBEXIMP 4 AUTO 5 4\n"},
      {"4 3", "{ENTER}", "QOAEDIT 4 AUTO 5 4\n"},
      {"4 3 NO_DNE_MSG", "{ESC}", "QOBMENU 4 3 NO_DNE_MSG\n"},
      {"4 3 NO_DNE_MSG", "{HOME}{F1}", "QOBPRINT 4 AUTO 2 1 SINGLE NO_DNE_MSG\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    make_lists(lists);
    fs::remove(root_ / "log.txt");
    run(std::string("QOBEDIT ") + c.args, c.keys);
    EXPECT_EQ(log(), c.logged);
  }
  // No lists: F9 in item 4 only.
  make_lists({});
  fs::remove(root_ / "log.txt");
  run("QOBEDIT 4 3", "{F9}");
  EXPECT_EQ(log(), "QOBEXIMP 4 AUTO 2 0\n");
  fs::remove(root_ / "log.txt");
  run("QOBEDIT 5 3", "{DUMP}{F9}");
  EXPECT_EQ(log(), "QOBMENU 5 3\n");
  ASSERT_FALSE(dumps_.empty());
  EXPECT_TRUE(dumps_[0].has("No lists on file."));
  EXPECT_FALSE(dumps_[0].has("imports from diskette"));
}

// A directory record whose list number is not four digits names no file:
// the list programs say so and touch no file, and delete still drops it.
TEST_F(Lists, DamagedListNumberMakesNoPath) {
  make_lists(three_lists());
  std::string b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  std::memcpy(&b[2 * sizeof(ListHeader) + 42], "..\\1", 4);
  spit(qob_ / "FILES" / "QOBHEAD.DAT", b);
  // The record's list file is elsewhere (else the manager would take it
  // back into the directory as a list of its own).
  fs::rename(list_file(1002, "LST"), root_ / "1002.LST");
  run("QOBEDIT 4 3", "{UP}{F8}{DUMP}{ENTER}{ENTER}{DUMP}{ENTER}{F3}\"Y\"{ENTER}{ESC}");
  std::string all = slurp(root_ / "screen.txt");
  EXPECT_NE(all.find("file C:\\QOB\\LISTS\\????.LST not found"), std::string::npos) << all;
  EXPECT_EQ(dumps_with("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 3 2").size(), 1u);
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 3u);
  EXPECT_EQ(text(dir[1].dir.list_number, 4), "1001");
  EXPECT_EQ(text(dir[2].dir.list_number, 4), "1003");
  EXPECT_TRUE(fs::exists(list_file(1001, "LST")));  // no other list's file touched
  EXPECT_TRUE(fs::exists(list_file(1003, "LST")));
}

}  // namespace

namespace {

// F7 tells which marked lists it will skip, or why it sends none.
TEST_F(Lists, TransmitGateNotes) {
  stand_in("QOBCOMM");
  struct Case {
    std::vector<int> marked;  // records with the transmit mark
    bool sent3;               // record 3 prepared and already transmitted
    const char* shown;
    bool starts;
  } cases[] = {
      {{1, 2}, false, "been prepared will be transmitted now.", true},
      {{2, 3}, true, "not already been transmitted will be", true},
      {{1, 2, 3}, true, "been prepared and which have not already been", true},
      {{1}, false, "No marked lists have been prepared.", false},
      {{3}, true, "already been transmitted.", false},
      {{1, 3}, true, "No marked lists have been prepared, except", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::vector<TestList> lists = three_lists();
    lists[2].status = c.sent3 ? 'f' : ' ';
    make_lists(lists);
    std::string b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    for (int r : c.marked) b[r * sizeof(ListHeader) + 372] = '*';
    spit(qob_ / "FILES" / "QOBHEAD.DAT", b);
    if (c.sent3) mark_transmitted(3);
    fs::remove(root_ / "log.txt");
    run("QOBEDIT 5 3", "{F7}{DUMP}\"Y\"{ENTER}\"N\"{ENTER}{ESC}");
    std::string all = slurp(root_ / "screen.txt");
    EXPECT_NE(all.find(c.shown), std::string::npos) << all;
    EXPECT_EQ(log() == "QOBCOMM 5 AUTO 4 3 MARKED\n", c.starts) << log();
  }
}

}  // namespace

namespace {

// A list made for another catalog goes to the conversion program first,
// from the merge and from cancelling an order status.
TEST_F(Lists, ListOfAnotherCatalogIsConvertedFirst) {
  stand_in("QOBCONV");
  struct Case {
    const char* args;
    const char* keys;
  } cases[] = {
      {"4 3", "{UP}{F5}{F6}\"Y\"{ENTER}\"COPY\"{ENTER}"},
      {"5 3", "{UP}{F4}{END}{ENTER}\"Y\"{ENTER}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    make_lists(three_lists());
    std::string b = slurp(list_file(1002, "LST"));
    std::memcpy(&b[36], "950101", 6);
    spit(list_file(1002, "LST"), b);
    b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    std::memcpy(&b[2 * sizeof(ListHeader) + 36], "950101", 6);
    spit(qob_ / "FILES" / "QOBHEAD.DAT", b);
    fs::remove(root_ / "log.txt");
    run(std::string("QOBEDIT ") + c.args, c.keys);
    EXPECT_EQ(log(), std::string("QOBCONV ") + c.args + " 32 DO_CONVERT 950101 PARTIAL_ONLY\n");
    EXPECT_EQ(directory()[2].dir.order_status, 'o');
  }
}

// A directory made for another catalog sends a program started with AUTO to
// the conversion with its item and the default sub-item, never "AUTO" read
// as a number.
TEST_F(Lists, DirectoryOfAnotherCatalogHandsOverTheProgramsOwnItem) {
  stand_in("QOBCONV");
  make_lists(three_lists());
  std::string b = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  std::memcpy(&b[36], "950101", 6);
  spit(qob_ / "FILES" / "QOBHEAD.DAT", b);
  run("QOBEDIBC 4 AUTO 2 1", "");
  EXPECT_EQ(log(), "QOBCONV 4 3 32 DO_CONVERT 950101\n");
}

}  // namespace

namespace {

// A list file whose header carries another list's number (damage, or a file
// brought over under a new number): writing that header back as the
// directory record must not make the record name the other list's files,
// which a later delete would remove.
TEST_F(Lists, DirectoryKeepsItsListNumberWhenTakingAFileHeader) {
  struct Case {
    const char* program;
    const char* keys;
  } cases[] = {
      {"QOBEDIT 4 3", "{UP}{F8}\"RENAMED\"{ENTER}\"A NOTE\"{F10}{ESC}"},           // name and notes
      {"QOBEDIT 5 3", "{UP}{F4}{END}{ENTER}\"Y\"{ENTER}{ESC}"},                 // cancel order status
      {"QOBEDIBC 4 AUTO 3 2", "{ENTER}\"7\"{ENTER}{F10}{F10}"},                 // edit and save
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<TestList> lists = three_lists();
    lists[1].name = lists[1].note = "";
    make_lists(lists);
    std::string b = slurp(list_file(1002, "LST"));
    std::memcpy(&b[offsetof(ListBlock0, list_number)], "1003", 4);
    spit(list_file(1002, "LST"), b);
    run(c.program, c.keys);
    std::vector<ListHeader> dir = directory();
    ASSERT_EQ(dir.size(), 4u);
    EXPECT_EQ(text(dir[2].dir.list_number, 4), "1002");
    EXPECT_EQ(text(dir[3].dir.list_number, 4), "1003");
    // The path the test means to exercise did write the record.
    EXPECT_TRUE(text(dir[2].dir.notes[0], 6) == "A NOTE" || dir[2].dir.order_status == ' ' ||
                text(dir[2].dir.total_qty, 6) == "     9")
        << slurp(root_ / "screen.txt");
  }
}

}  // namespace
