// The list manager, the edit program and the merge program run as programs,
// headless, on a sample installation whose lists the test writes: key
// scripts in, screen dumps and the directory and list files out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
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

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            (std::string("qob_lists_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    std::string cmd = "QOB_SAMPLE_NO_START=1 " + std::string(QOB_SOURCE_DIR) + "/tools/sample-install.sh " +
                      std::string(QOB_BIN_DIR) + "/.. " + root_.string() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    qob_ = root_ / "C" / "QOB";
    std::string ver = slurp(qob_ / "FIXED" / "QOBVER.DAT");
    cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
    std::string titles = slurp(qob_ / "FIXED" / "BOOKTITL.DAT");
    catalog_.resize(titles.size() / sizeof(TitleRecord));
    std::memcpy(catalog_.data(), titles.data(), catalog_.size() * sizeof(TitleRecord));
  }
  void TearDown() override {
    if (!HasFailure() && !std::getenv("QOB_KEEP")) fs::remove_all(root_);
  }

  // The directory with these lists, numbered from 1001, and their files.
  void make_lists(const std::vector<TestList>& lists) {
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

  // Runs a program of the installation with a key script; returns its exit code.
  int run(const std::string& program, const std::string& keys) {
    spit(root_ / "keys.txt", keys + "\n");
    fs::remove(root_ / "screen.txt");
    std::string cmd = "cd " + qob_.string() + " && QOB_DRIVE_C=" + (root_ / "C").string() +
                      " QOB_DRIVE_D=" + (root_ / "D").string() +
                      " QOB_CONSOLE=headless QOB_SCREEN_ATTRS=1 QOB_NOW=1996-06-01T10:00:00 QOB_SCREEN=" +
                      (root_ / "screen.txt").string() + " ./FIXED/" + program + " < " +
                      (root_ / "keys.txt").string() + " >/dev/null 2>&1; echo $? > " + (root_ / "rc.txt").string();
    std::system(cmd.c_str());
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
    return std::atoi(slurp(root_ / "rc.txt").c_str());
  }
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

  fs::path root_, qob_;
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
  EXPECT_EQ(d[0]->wrow(2).substr(0, 69), "   1001     FIRST LIST                                        2      3")
      << d[0]->wrow(2);
  EXPECT_NE(d[0]->wrow(3).find("   1002 o   SECOND LIST                                   2      5      67.85"), std::string::npos) << d[0]->wrow(3);
  EXPECT_NE(d[0]->wrow(4).find("   1003     THIRD LIST"), std::string::npos);
  EXPECT_EQ(highlighted(*d[0]), 4);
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
