// No saved list is ever lost: the real programs are killed at every file
// operation of a save (the host layer's crash injection), then the list
// manager is started once, and the lists, their files and the directory
// must agree and hold every list as it was before the save or after it.
// Two stations saving at once and a full disk are tested here too.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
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
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}
template <class T>
std::string raw(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Each list as its files hold it: number -> list file and hand-entry file
// ("" when there is none).
using ListFiles = std::map<std::string, std::pair<std::string, std::string>>;

class Durability : public SampleInstallTest {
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

  // Three book lists, 1001 and 1002 with the copy mark, 1001 and 1003 with
  // hand entries, and a master record naming 1003.
  void make_lists() {
    struct Spec {
      const char* name;
      std::vector<std::pair<int32_t, int16_t>> titles;
      int hands;
      char copy_mark;
    } specs[] = {{"CHRISTMAS", {{1, 2}, {3, 1}, {5, 4}}, 1, '*'},
                 {"SPRING", {{3, 5}, {7, 1}}, 0, '*'},
                 {"READING CLUB", {{2, 1}}, 2, ' '}};
    ListHeader master;
    lst_init_header(&master);
    std::memcpy(master.dir.list_number, "1003", 4);
    std::string dir = raw(master);
    int number = 1001;
    for (const Spec& s : specs) {
      ListHeader h;
      lst_init_header(&h);
      char num[8];
      std::snprintf(num, sizeof num, "%d", number);
      std::memcpy(h.dir.list_number, num, 4);
      std::memcpy(h.dir.name, s.name, std::strlen(s.name));
      std::memcpy(h.dir.created, "960515", 6);
      std::memcpy(h.dir.updated, "960520", 6);
      std::memcpy(h.dir.update_time, "0930", 4);
      h.dir.title_type = '1';
      h.dir.copy_mark = s.copy_mark;
      std::vector<ListEntry> entries;
      for (auto [t, qty] : s.titles) {
        ListEntry e{};
        e.title_number = t;
        e.author_key = e.dewey_key = e.publisher_key = -1;
        e.quantity = qty;
        const TitleRecord& r = catalog_.at(static_cast<size_t>(t - 1));
        std::memcpy(e.item_number, r.misc.item, 6);
        e.price = cat_price_cents(r.misc);
        if (cat_is_paperback_type(r.misc.type)) e.flags |= ENTRY_PAPERBACK;
        entries.push_back(e);
      }
      std::vector<HandEntry> hands;
      for (int k = 0; k < s.hands; k++) {
        HandEntry he;
        std::memset(&he, ' ', sizeof he);
        he.quantity = static_cast<int16_t>(k + 2);
        he.priority = he.mark = 0;
        he.price = 1250;
        std::memcpy(he.title, "AS IS TITLE", 11);
        he.title[11] = static_cast<char>('A' + k);
        hands.push_back(he);
      }
      std::memcpy(h.dir.first_author, catalog_[static_cast<size_t>(entries[0].title_number - 1)].author, 15);
      std::memcpy(h.dir.first_title, catalog_[static_cast<size_t>(entries[0].title_number - 1)].title, 50);
      ttl_write_totals(&h, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()), hands.data(),
                                         static_cast<int32_t>(hands.size())));
      dir += raw(h);
      std::string lst = raw(h);
      for (const ListEntry& e : entries) lst += raw(e);
      spit(qob_ / "LISTS" / (std::string(num) + ".LST"), lst);
      std::string odo;
      for (const HandEntry& he : hands) odo += raw(he);
      if (!odo.empty()) spit(qob_ / "LISTS" / (std::string(num) + ".ODO"), odo);
      number++;
    }
    spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  }

  // The state a test starts from, kept aside and put back before each run.
  void keep_baseline() {
    base_ = root_ / "baseline";
    fs::remove_all(base_);
    fs::create_directories(base_);
    for (const char* d : {"FILES", "LISTS", "TEMP"}) fs::copy(qob_ / d, base_ / d, fs::copy_options::recursive);
    for (const char* f : {"QOBDEV.DAT", "QOBCOLOR.DAT"})
      if (fs::exists(qob_ / f)) fs::copy_file(qob_ / f, base_ / f);
  }
  void restore_baseline() {
    for (const char* d : {"FILES", "LISTS", "TEMP"}) {
      fs::remove_all(qob_ / d);
      fs::copy(base_ / d, qob_ / d, fs::copy_options::recursive);
    }
    for (const char* f : {"QOBDEV.DAT", "QOBCOLOR.DAT"}) {
      fs::remove(qob_ / f);
      if (fs::exists(base_ / f)) fs::copy_file(base_ / f, qob_ / f);
    }
    for (const auto& e : fs::directory_iterator(qob_))
      if (e.path().filename().string().rfind(".qobtmp-", 0) == 0) fs::remove(e.path());
  }

  ListFiles lists_on_disk() {
    ListFiles out;
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS")) {
      std::string name = e.path().filename().string();
      if (name.size() == 8 && name.substr(4) == ".LST") out[name.substr(0, 4)].first = slurp(e.path());
    }
    for (auto& [number, files] : out) {
      fs::path odo = qob_ / "LISTS" / (number + ".ODO");
      if (fs::exists(odo)) files.second = slurp(odo);
    }
    return out;
  }

  // Runs one program with the key script and the environment given; the
  // screens of earlier runs are dropped.
  int run_quiet(const std::string& program, const std::string& keys, const std::string& env) {
    fs::remove(root_ / "screen.txt");
    return run(program, keys, env);
  }

  // The list manager started once: it finishes whatever was left half done.
  void start_list_manager() { run_quiet("QOBEDIT 4 3", "", ""); }

  // Every list is as it was (old) or as the save left it (saved); the
  // directory holds each list once, its records are the headers of the
  // list files (marks aside), the totals are those of the entries, and
  // nothing else is left in the lists, files and work directories.
  void expect_consistent(const ListFiles& old, const ListFiles& saved, const std::string& where) {
    SCOPED_TRACE(where);
    ListFiles now = lists_on_disk();
    std::string dir = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    ASSERT_GE(dir.size(), 4096u);
    ASSERT_EQ(dir.size() % 4096, 0u);
    std::set<std::string> in_dir;
    for (size_t at = 4096; at < dir.size(); at += 4096) {
      std::string rec = dir.substr(at, 4096);
      std::string number = rec.substr(42, 4);
      EXPECT_TRUE(in_dir.insert(number).second) << "list " << number << " twice";
      auto it = now.find(number);
      if (it == now.end()) {
        ADD_FAILURE() << "record " << at / 4096 << " (" << number << ") without list file";
        continue;
      }
      std::string head = it->second.first.substr(0, 4096);
      if (head.size() < 4096) {
        ADD_FAILURE() << "list file " << number << " shorter than its header";
        continue;
      }
      for (size_t mark : {371u, 372u}) head[mark] = rec[mark];
      EXPECT_TRUE(head == rec) << "record of list " << number << " is not its file's header";
      // Totals from the entries and hand entries.
      const std::string& lst = it->second.first;
      std::vector<ListEntry> entries((lst.size() - 4096) / sizeof(ListEntry));
      if (!entries.empty()) std::memcpy(entries.data(), lst.data() + 4096, entries.size() * sizeof(ListEntry));
      std::vector<HandEntry> hands(it->second.second.size() / sizeof(HandEntry));
      if (!hands.empty()) std::memcpy(hands.data(), it->second.second.data(), hands.size() * sizeof(HandEntry));
      ListHeader counted;
      std::memcpy(&counted, lst.data(), sizeof counted);
      ttl_write_totals(&counted, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()), hands.data(),
                                               static_cast<int32_t>(hands.size())));
      EXPECT_EQ(std::string(counted.dir.titles, 91), lst.substr(375, 91)) << "totals of list " << number;
    }
    for (const auto& [number, files] : now) EXPECT_TRUE(in_dir.count(number)) << "orphan list file " << number;
    std::set<std::string> numbers;
    for (const ListFiles* m : std::vector<const ListFiles*>{&old, &saved, &now})
      for (const auto& [number, files] : *m) numbers.insert(number);
    for (const std::string& number : numbers) {
      auto value = [&number](const ListFiles& m) {
        auto it = m.find(number);
        return it == m.end() ? std::make_pair(std::string("(none)"), std::string()) : it->second;
      };
      EXPECT_TRUE(value(now) == value(old) || value(now) == value(saved))
          << "list " << number << " is neither the old nor the saved one";
    }
    for (const char* d : {"LISTS", "FILES", "TEMP", ""})
      for (const auto& e : fs::directory_iterator(qob_ / d)) {
        std::string name = e.path().filename().string();
        EXPECT_NE(name.rfind(".qobtmp-", 0), 0u) << "temporary file " << e.path();
        if (std::string(d) == "LISTS") {
          EXPECT_TRUE(name.size() == 8 && (name.substr(4) == ".LST" || name.substr(4) == ".ODO"))
              << "left in the lists directory: " << name;
        }
      }
  }

  // The file operations of a clean run, one line each ("PROGRAM OP PATH").
  std::vector<std::string> trace_of(const std::string& program, const std::string& keys) {
    restore_baseline();
    fs::remove(root_ / "trace.txt");
    run_quiet(program, keys, "QOB_CRASH_TRACE=" + (root_ / "trace.txt").string());
    std::vector<std::string> ops;
    syncs_.clear();
    std::ifstream in(root_ / "trace.txt");
    for (std::string line; std::getline(in, line);)
      (line.find(" sync ") == std::string::npos ? ops : syncs_).push_back(line);
    return ops;
  }

  // Kills the run at every operation from the first that touches the lists
  // or files directory (less a few) to the end, then starts the list
  // manager and checks. Returns the number of points walked.
  int walk(const std::string& program, const std::string& keys, const ListFiles& old) {
    std::vector<std::string> ops = trace_of(program, keys);
    ListFiles saved = lists_on_disk();
    if (std::getenv("QOB_SHOW_TRACE")) {  // to see what a scenario does: its operations and lists
      for (const std::string& op : ops) std::printf("  %s\n", op.c_str());
      for (const auto& [n, f] : saved) {
        auto it = old.find(n);
        std::printf("  list %s: %s%s\n", n.c_str(), it == old.end() ? "new" : it->second == f ? "same" : "changed",
                    it != old.end() && it->second.second != f.second ? " (hand entries too)" : "");
      }
      for (const auto& [n, f] : old) if (!saved.count(n)) std::printf("  list %s: gone\n", n.c_str());
    }
    std::string saved_config = slurp(qob_ / "QOBDEV.DAT");
    EXPECT_FALSE(ops.empty());
    // What holds the user's data is flushed to the disk; work files never.
    bool data_flushed = false;
    for (const std::string& line : syncs_) {
      EXPECT_EQ(line.find("/TEMP/"), std::string::npos) << "work file flushed: " << line;
      if (line.find("/LISTS/") != std::string::npos || line.find("/FILES/") != std::string::npos ||
          line.find("/QOB/.qobtmp-") != std::string::npos)
        data_flushed = true;
    }
    EXPECT_TRUE(data_flushed);
    size_t first = ops.size();
    for (size_t i = 0; i < ops.size(); i++)
      if (ops[i].find("/LISTS/") != std::string::npos || ops[i].find("QOBDEV.DAT") != std::string::npos ||
          (ops[i].find("/FILES/QOBHEAD.DAT") != std::string::npos && ops[i].find(" open ") == std::string::npos)) {
        first = i;
        break;
      }
    EXPECT_LT(first, ops.size()) << "the run touched no list";
    size_t from = first > 6 ? first - 6 : 0;
    std::string old_config = slurp(base_ / "QOBDEV.DAT");
    int points = 0;
    for (size_t k = from + 1; k <= ops.size(); k++) {
      restore_baseline();
      int rc = run_quiet(program, keys, "QOB_CRASH_AT=" + std::to_string(k));
      EXPECT_EQ(rc, 128 + 9) << "not killed before " << ops[k - 1];
      start_list_manager();
      std::string config = slurp(qob_ / "QOBDEV.DAT");
      EXPECT_TRUE(config == old_config || config == saved_config) << "configuration torn at " << ops[k - 1];
      expect_consistent(old, saved, "killed before " + ops[k - 1]);
      if (HasFailure()) return points;
      points++;
    }
    return points;
  }

  std::vector<TitleRecord> catalog_;
  fs::path base_;
  std::vector<std::string> syncs_;  // flushes of the last traced run
};

TEST_F(Durability, AKillAtAnyFileOperationLosesNoList) {
  make_lists();
  keep_baseline();
  ListFiles old = lists_on_disk();
  struct Scenario {
    const char* what;
    const char* program;
    const char* keys;
  } scenarios[] = {
      {"new list from the search", "QOBSELC1 1 3",
       "{ENTER}{END}{ENTER}\"FRIENDSHIP\"{ENTER}{ENTER}{F10}{ENTER}{ENTER}\"5\"{ENTER}{F10}\"NEW\"{F10}"},
      {"edit save", "QOBEDIBC 4 AUTO 3 1", "{ENTER}\"7\"{ENTER}\"7\"{ENTER}\"7\"{ENTER}\"9\"{ENTER}{F10}{F10}"},
      {"merge", "QOBEDIT 4 3", "{F6}\"Y\"{ENTER}{ENTER}{F10}\"MERGED\"{F10}"},
      {"delete", "QOBEDIT 4 3", "{UP}{UP}{F3}\"Y\"{ENTER}"},
      {"configuration", "QOBUTIL 6 1", "{HOME}{DOWN}\"45\"{ENTER}\"1\"{F10}"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    int points = walk(s.program, s.keys, old);
    EXPECT_GT(points, 3);
    std::printf("[          ] %s: %d crash points\n", s.what, points);
    if (HasFailure()) return;
  }
}

// A full disk (the host layer's QOB_DISK_FREE) at every size a save can
// meet: the save fails with its message, nothing that was there is
// damaged, and neither a temporary file nor an orphan stays behind.
TEST_F(Durability, AFullDiskFailsTheSaveAndDamagesNothing) {
  make_lists();
  keep_baseline();
  ListFiles old = lists_on_disk();
  std::string old_config = slurp(base_ / "QOBDEV.DAT");
  struct Scenario {
    const char* what;
    const char* program;
    const char* keys;
    int step;  // bytes between two tries
  } scenarios[] = {
      {"new list from the search", "QOBSELC1 1 3",
       "{ENTER}{END}{ENTER}\"FRIENDSHIP\"{ENTER}{ENTER}{F10}{ENTER}{ENTER}\"5\"{ENTER}{F10}\"NEW\"{F10}", 1024},
      {"edit save", "QOBEDIBC 4 AUTO 3 1", "{ENTER}\"7\"{ENTER}\"7\"{ENTER}\"7\"{ENTER}\"9\"{ENTER}{F10}{F10}", 512},
      {"merge", "QOBEDIT 4 3", "{F6}\"Y\"{ENTER}{ENTER}{F10}\"MERGED\"{F10}", 1024},
      {"configuration", "QOBUTIL 6 1", "{HOME}{DOWN}\"45\"{ENTER}\"1\"{F10}", 64},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    restore_baseline();
    run_quiet(s.program, s.keys, "");
    ListFiles saved = lists_on_disk();
    std::string saved_config = slurp(qob_ / "QOBDEV.DAT");
    int failures = 0;
    for (int free_bytes = 0; failures < 400; free_bytes += s.step) {
      restore_baseline();
      run_quiet(s.program, s.keys, "QOB_DISK_FREE=" + std::to_string(free_bytes));
      ListFiles now = lists_on_disk();
      std::string config = slurp(qob_ / "QOBDEV.DAT");
      bool done = now == saved && config == saved_config;
      std::string where = std::to_string(free_bytes) + " bytes free";
      if (!done) {
        failures++;
        EXPECT_NE(screens().find("Insufficient disk space"), std::string::npos) << where << screens();
        EXPECT_TRUE(config == old_config) << where;
      }
      expect_consistent(old, saved, where);
      start_list_manager();
      expect_consistent(old, saved, where + ", then the list manager");
      if (HasFailure() || done) break;
    }
    EXPECT_GT(failures, 0);
    std::printf("[          ] %s: %d sizes too small\n", s.what, failures);
    if (HasFailure()) return;
  }
}

// A directory of QOBDEV.DAT with a blank or a tab in it would split every
// command line built on it into extra words: start-up refuses it and names
// the line.
TEST_F(Durability, DirectoryWithABlankIsRefusedAtStartUp) {
  std::string good = slurp(qob_ / "QOBDEV.DAT");
  struct Case {
    const char* value;
    const char* replaces;
    const char* line;
  } cases[] = {{"C:\\QOB\\FIXED\\QOBUTIL X\\", "C:\\QOB\\FIXED\\", "line 5:"},
               {"C:\\QOB\\TE\tMP\\", "C:\\QOB\\TEMP\\", "line 8:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string dev = good;
    size_t at = dev.find(std::string(c.replaces) + " ");
    ASSERT_NE(at, std::string::npos);
    std::string value = c.value;
    dev.replace(at, value.size(), value);
    spit(qob_ / "QOBDEV.DAT", dev);
    int rc = run_quiet("QOBEDIT 4 3", "{ENTER}", "");
    EXPECT_EQ(rc, 0);
    std::string s = screens();
    EXPECT_NE(s.find(std::string("Device file QOBDEV.DAT, ") + c.line), std::string::npos) << s;
    EXPECT_NE(s.find("a drive/subdirectory may not contain blanks or tabs."), std::string::npos) << s;
    EXPECT_EQ(s.find("exec "), std::string::npos) << s;
  }
}

}  // namespace
