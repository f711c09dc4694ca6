// Whole-program tests of the order programs: a sample installation with
// lists the test writes, a program run headless with a key script, then
// its screens and the directory and list files it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
#include "tools/sample_install_testing.h"

namespace order_testing {

namespace fs = std::filesystem;

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}
template <class T>
std::string bytes_of(const T* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n * sizeof(T));
}

// One screen dump: the header line and the 25 rows as UTF-8 text.
struct Screen {
  std::string header;
  std::vector<std::string> rows;
  bool has(const std::string& s) const {
    for (const auto& r : rows)
      if (r.find(s) != std::string::npos) return true;
    return false;
  }
  std::string all() const {
    std::string s = header + "\n";
    for (const auto& r : rows) s += r + "\n";
    return s;
  }
};

// A list the test puts into the directory.
struct TestList {
  std::string name;
  std::vector<std::pair<int32_t, int16_t>> titles;  // title number, quantity
  int hands = 0;                                    // hand entries of quantity 2 at 10.00
  char type = '1';
  char status = ' ';
  char copy_mark = ' ';
  char xmit_mark = ' ';
};

class OrderTest : public SampleInstallTest {
 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (HasFatalFailure()) return;
    std::string ver = slurp(qob_ / "FIXED" / "QOBVER.DAT");
    cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
    cat_load_table_from((qob_ / "FIXED" / "QOBTABLE.DAT").c_str());
    std::string titles = slurp(qob_ / "FIXED" / "BOOKTITL.DAT");
    catalog_.resize(titles.size() / sizeof(TitleRecord));
    std::memcpy(catalog_.data(), titles.data(), catalog_.size() * sizeof(TitleRecord));
  }

  // Titles of the sample catalog: the first n books or CD-ROMs.
  std::vector<int32_t> titles_of(bool cdrom, size_t n) const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < catalog_.size() && out.size() < n; ++i)
      if (cat_is_cdrom_type(catalog_[i].misc.type) == cdrom) out.push_back(static_cast<int32_t>(i + 1));
    return out;
  }

  // The directory with these lists, numbered from 1001, and their files;
  // master is record 0 (a new header when null).
  void make_lists(const std::vector<TestList>& lists, const ListHeader* master = nullptr) {
    ListHeader m;
    if (master) m = *master;
    else lst_init_header(&m);
    char num[16];
    std::snprintf(num, sizeof num, "%04d", 1000 + static_cast<int>(lists.size()));
    std::memcpy(m.dir.list_number, num, 4);
    std::string dir = bytes_of(&m, 1);
    for (size_t i = 0; i < lists.size(); i++) {
      const TestList& t = lists[i];
      ListHeader h = list_header(1001 + static_cast<int>(i), t.name, t.type, t.status);
      h.dir.copy_mark = t.copy_mark;
      h.dir.xmit_mark = t.xmit_mark;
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
        if (cat_is_cdrom_type(r.misc.type)) e.flags |= ENTRY_CDROM;
        entries.push_back(e);
      }
      std::vector<HandEntry> hands;
      for (int k = 0; k < t.hands; ++k) {
        HandEntry he;
        std::memset(&he, ' ', sizeof he);
        he.quantity = 2;
        he.priority = he.mark = 0;
        he.price = 1000;
        std::memcpy(he.title, "HAND TITLE", 10);
        hands.push_back(he);
      }
      ttl_write_totals(&h, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()), hands.data(),
                                         static_cast<int32_t>(hands.size())));
      headers_.push_back(h);
      entries_.push_back(entries);
      hands_.push_back(hands);
      dir += bytes_of(&h, 1);
      spit(list_file(1001 + static_cast<int>(i), "LST"), bytes_of(&h, 1) + bytes_of(entries.data(), entries.size()));
      if (!hands.empty()) spit(list_file(1001 + static_cast<int>(i), "ODO"), bytes_of(hands.data(), hands.size()));
    }
    spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  }

  // A new directory record of list `number` (made 05/15/96, updated
  // 05/20/96 09:30).
  static ListHeader list_header(int number, const std::string& name, char type, char status) {
    ListHeader h;
    lst_init_header(&h);
    char num[16];
    std::snprintf(num, sizeof num, "%04d", number);
    std::memcpy(h.dir.list_number, num, 4);
    std::memcpy(h.dir.name, name.data(), std::min<size_t>(name.size(), 40));
    std::memcpy(h.dir.created, "960515", 6);
    std::memcpy(h.dir.updated, "960520", 6);
    std::memcpy(h.dir.update_time, "0930", 4);
    h.dir.title_type = type;
    h.dir.order_status = status;
    return h;
  }

  // Gives list `record`'s directory record and file header the order
  // fields and blocks of `order` (its list data kept).
  void set_order(int record, const ListHeader& order) {
    auto dir = directory();
    ListHeader& h = dir[record];
    char* b = reinterpret_cast<char*>(&h);
    const char* o = reinterpret_cast<const char*>(&order);
    h.dir.order_status = order.dir.order_status;
    h.dir.imported = order.dir.imported;
    std::memcpy(b + 416, o + 416, 29);  // PO number, dollar limit
    std::memcpy(b + 468, o + 468, 16);  // audio PO number
    std::memcpy(b + 484, o + 484, 21);  // accession and bar code numbers
    std::memcpy(b + 512, o + 512, 4096 - 512);
    write_directory(dir);
    std::string lst = slurp(list_file(lst_number_of(&h), "LST"));
    std::memcpy(lst.data(), &h, sizeof h);
    spit(list_file(lst_number_of(&h), "LST"), lst);
  }
  void write_directory(const std::vector<ListHeader>& dir) {
    spit(qob_ / "FILES" / "QOBHEAD.DAT", bytes_of(dir.data(), dir.size()));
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
  ListHeader file_header(int number) const {
    std::string b = slurp(list_file(number, "LST"));
    ListHeader h{};
    std::memcpy(&h, b.data(), std::min(b.size(), sizeof h));
    return h;
  }

  // Runs a program with a key script, keeping only this run's screens.
  int run(const std::string& program, const std::string& keys) {
    fs::remove(root_ / "screen.txt");
    int rc = SampleInstallTest::run(program, keys);
    read_screens();
    return rc;
  }
  // The screens of the last run.
  void read_screens() {
    screens_.clear();
    std::ifstream in(root_ / "screen.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("=== ", 0) != 0) continue;
      screens_.push_back(Screen{line, {}});
      for (int r = 0; r < 25 && std::getline(in, line); ++r) screens_.back().rows.push_back(line);
    }
  }
  // The order program for list record `record` (prepare choice, status).
  int run_order(const std::string& program, int record, int choice, char status, char type,
                const std::string& keys) {
    return run(program + " 5 AUTO 2 " + std::to_string(record) + " " + std::to_string(choice) + " " + status + " " +
                   type,
               keys);
  }
  // The i-th screen dumped at a key wait ({DUMP} of the script).
  const Screen& screen(size_t i) const {
    for (const Screen& d : screens_)
      if (d.header.size() >= 5 && d.header.compare(d.header.size() - 5, 5, " dump") == 0 && i-- == 0) return d;
    static const Screen none{"(no such dump)", std::vector<std::string>(25)};
    return none;
  }
  std::string all_screens() const {
    std::string s;
    for (const Screen& d : screens_) s += d.all();
    return s;
  }
  // The screen whose header holds the text (the last one).
  const Screen* last_with(const std::string& what) const {
    const Screen* found = nullptr;
    for (const Screen& d : screens_)
      if (d.header.find(what) != std::string::npos) found = &d;
    return found;
  }
  void stand_in(const std::string& program) {
    fs::path p = qob_ / "FIXED" / program;
    spit(p, "#!/bin/sh\necho \"" + program + " $*\" >> " + (root_ / "log.txt").string() + "\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string log() const { return slurp(root_ / "log.txt"); }

  std::vector<TitleRecord> catalog_;
  std::vector<ListHeader> headers_;
  std::vector<std::vector<ListEntry>> entries_;
  std::vector<std::vector<HandEntry>> hands_;
  std::vector<Screen> screens_;
};

// The text of window row r of a screen whose window has its interior from
// screen row `top`, columns 1-78.
inline std::string wrow(const Screen& s, int top, int r) {
  const std::string& row = s.rows.at(static_cast<size_t>(top + r));
  // Rows are UTF-8; the frame's first cell is three bytes.
  return row.substr(3);
}

// 1 when the step menu shows `marker` in front of step `step`.
inline bool has_marker(const Screen& s, int step, const std::string& marker) {
  return wrow(s, 2, 6 + step).substr(1, marker.size()) == marker;
}

inline std::string field(const ListHeader& h, int offset, int width) {
  return std::string(reinterpret_cast<const char*>(&h) + offset, static_cast<size_t>(width));
}

}  // namespace order_testing
