// Whole-program tests of the installer and the conversion program: two
// sample catalog discs (tools/sample-disc.sh, the older and the newer one)
// laid out once per test program, an empty drive C: per test, lists written
// in the layouts of the list files, and the catalog read back directly as
// the oracle for what a converted entry must hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "services/bookcat.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "services/startup_testing.h"
#include "titles/entries.h"

namespace setup_testing {

namespace fs = std::filesystem;

// The two discs: OLD (catalog 960901) and NEW (961201, titles dropped,
// changed and renumbered).
inline const fs::path& discs_root() {
  static fs::path root;
  static std::once_flag once;
  std::call_once(once, [] {
    root = test_temp_dir("qob-discs-");
    for (const char* which : {"", "--newer "}) {
      std::string cmd = std::string(QOB_SOURCE_DIR) + "/tools/sample-disc.sh " + which + QOB_BIN_DIR + "/.. " +
                        (root / (which[0] ? "NEW" : "OLD")).string() + " >/dev/null";
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(root, ec);
    });
  });
  return root;
}
inline fs::path old_disc() { return discs_root() / "OLD"; }
inline fs::path new_disc() { return discs_root() / "NEW"; }

template <class T>
std::string bytes_of(const T* p, size_t n = 1) {
  return std::string(reinterpret_cast<const char*>(p), n * sizeof(T));
}

// A disc's titles, for the oracle.
struct Catalog {
  std::vector<TitleRecord> titles;
  std::string id;
  explicit Catalog(const fs::path& disc) {
    std::string b = test_slurp(disc / "BOOKTITL.DAT");
    titles.resize(b.size() / sizeof(TitleRecord));
    std::memcpy(titles.data(), b.data(), titles.size() * sizeof(TitleRecord));
    std::string v = test_slurp(disc / "QOBVER.DAT");
    char cid[7];
    cat_catalog_id_from(v.data(), static_cast<int>(v.size()), cid);
    id = cid;
  }
  // Title number of an item number, 0 when the catalog lacks it.
  int32_t number_of(const std::string& item6) const {
    for (size_t i = 0; i < titles.size(); i++)
      if (std::memcmp(titles[i].misc.item, item6.data(), 6) == 0) return static_cast<int32_t>(i + 1);
    return 0;
  }
  const TitleRecord& at(int32_t n) const { return titles.at(static_cast<size_t>(n - 1)); }
  std::string item(int32_t n) const { return std::string(at(n).misc.item, 6); }
};

// A disc's audiovisual items, read straight from AVAN.DAT: each record's
// four item slots, its title key and its offset.
struct AvItem {
  int32_t item_key;
  int slot;
  int32_t offset;
  int32_t price;
};
struct AvCatalog {
  std::map<std::string, AvItem> items;  // by the 12-character item number
  explicit AvCatalog(const fs::path& disc) {
    std::string b = test_slurp(disc / "AVAN.DAT");
    size_t o = 0;
    while (o + 113 <= b.size()) {
      size_t end = b.find(static_cast<char>(0xD3), o + 112);
      if (end == std::string::npos) break;
      int16_t key;
      std::memcpy(&key, b.data() + o + 110, 2);
      for (int i = 0; i < 4; i++) {
        std::string item = b.substr(o + 22 + 11 * static_cast<size_t>(i), 11);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (item.empty()) continue;
        item.resize(12, ' ');
        int32_t price;
        std::memcpy(&price, b.data() + o + 66 + 4 * static_cast<size_t>(i), 4);
        items[item] = {static_cast<int16_t>(key + i), i, static_cast<int32_t>(o), price};
      }
      o = end + 1;
    }
  }
  // The entry a list of this catalog holds for an item.
  AvListEntry entry(const std::string& item12, int16_t qty) const {
    const AvItem& it = items.at(item12);
    AvListEntry e{};
    e.item_key = it.item_key;
    std::memcpy(e.item_number, item12.data(), 12);
    e.quantity = qty;
    e.slot = static_cast<char>(it.slot);
    e.reserved = -1;
    e.title_offset = it.offset;
    e.price = it.price;
    return e;
  }
};

inline int16_t flags_of(char binding) {
  int16_t f = 0;
  if (binding == 'P') f |= ENTRY_PAPERBACK;
  if (std::strchr("CSKN", binding) && binding) f |= ENTRY_CDROM;
  return f;
}

// A catalog entry as the list editor would have made it from a catalog.
inline ListEntry entry_from(const Catalog& c, int32_t n, int16_t qty) {
  ListEntry e{};
  const TitleRecord& r = c.at(n);
  e.title_number = n;
  e.author_key = r.author_place;
  e.dewey_key = r.dewey_place;
  e.publisher_key = r.pub_place;
  e.quantity = qty;
  std::memcpy(e.item_number, r.misc.item, 6);
  e.flags = flags_of(r.misc.type);
  e.price = cat_price_cents(r.misc);
  return e;
}

// What the conversion must make of a book entry on the new catalog.
inline ListEntry converted(const Catalog& now, ListEntry e) {
  int32_t n = now.number_of(std::string(e.item_number, 6));
  if (n == 0) {
    e.title_number = e.author_key = e.dewey_key = e.publisher_key = -1;
    return e;
  }
  ListEntry f = entry_from(now, n, e.quantity);
  f.priority = e.priority;
  f.mark = e.mark;
  return f;
}

inline HandEntry hand(int16_t qty, int32_t price, const char* title) {
  HandEntry h;
  std::memset(&h, 0, sizeof h);
  h.quantity = qty;
  h.price = price;
  std::memset(h.title, ' ', sizeof h.title);
  std::memcpy(h.title, title, std::min<size_t>(std::strlen(title), 50));
  return h;
}

// A header of the current layout for a list (totals from the entries, as
// recounted by the rules of the list files).
inline ListHeader header_for(const char* number, const char* catalog_id, char type,
                             const std::vector<ListEntry>& entries, const std::vector<HandEntry>& hands,
                             const char* name) {
  ListHeader h;
  lst_init_header(&h);
  std::memcpy(h.dir.catalog_id, catalog_id, 6);
  std::memcpy(h.dir.list_number, number, 4);
  std::memset(h.dir.name, ' ', 40);
  std::memcpy(h.dir.name, name, std::min<size_t>(std::strlen(name), 40));
  std::memcpy(h.dir.created, "960515", 6);
  h.dir.title_type = type;
  std::memcpy(h.dir.po_number, "PO-77", 5);
  ListTotals t{};
  for (const ListEntry& e : entries) {
    t.titles++;
    if (e.flags & ENTRY_PAPERBACK) t.flag_titles++;
    if (e.quantity > 0) {
      t.quantity += e.quantity;
      if (e.flags & ENTRY_PAPERBACK) t.flag_qty += e.quantity;
      if (e.price > 0) t.price += static_cast<int64_t>(e.price) * e.quantity;
    }
  }
  for (const HandEntry& he : hands) {
    t.titles++;
    if (he.quantity > 0) {
      t.quantity += he.quantity;
      if (he.price > 0) t.price += static_cast<int64_t>(he.price) * he.quantity;
    }
  }
  ttl_write_totals(&h, t);
  return h;
}

// The 3.0 form of a current header: everything from 32 to 509 sixteen
// bytes lower, "3.0 " as its version.
inline std::string v3_header(const ListHeader& h) {
  const char* b = reinterpret_cast<const char*>(&h);
  std::string o(LST_HEADER_SIZE, ' ');
  std::memcpy(o.data() + 16, b + 32, 494 - 16);
  std::memcpy(o.data() + 510, b + 510, LST_HEADER_SIZE - 510);
  std::memcpy(o.data() + 16, "3.0 ", 4);
  return o;
}

// A 16-byte item of a 3.0 list.
inline std::string v3_item(int32_t title, int16_t qty, char priority, char mark) {
  std::string it(16, 'x');
  it[0] = static_cast<char>(title & 0xFF);
  it[1] = static_cast<char>((title >> 8) & 0xFF);
  it[2] = static_cast<char>((title >> 16) & 0xFF);
  std::memcpy(it.data() + 12, &qty, 2);
  it[14] = priority;
  it[15] = mark;
  return it;
}

struct ProgramRun {
  int code;
  std::string screens;
  bool has(const std::string& s) const { return screens.find(s) != std::string::npos; }
  // Headers of the dumps ("=== PROGRAM cursor=... EVENT").
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    size_t p = 0;
    while ((p = screens.find("=== ", p)) != std::string::npos) {
      size_t e = screens.find('\n', p);
      out.push_back(screens.substr(p, e - p));
      p = e;
    }
    return out;
  }
};

class InstallFixture : public ::testing::Test {
 protected:
  fs::path root, c, qob;

  void SetUp() override {
    discs_root();
    root = test_temp_dir("qob-install-");
    c = root / "C";
    qob = c / "QOB";
    fs::create_directories(c);
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure() && !std::getenv("QOB_KEEP")) fs::remove_all(root, ec);
  }

  // Runs a program (a host path) from C:\QOB (C:\ before the tree exists)
  // with the disc as drive D:, headless, the clock pinned.
  ProgramRun run(const fs::path& program, const std::string& args, const std::string& keys, const fs::path& disc,
          const std::string& extra_env = "") {
    test_spit(root / "keys.txt", keys + "\n");
    fs::path dump = root / "screen.txt";
    fs::remove(dump);
    fs::path cwd = fs::exists(qob) ? qob : c;
    std::string cmd = "cd '" + cwd.string() + "' && env -u QOB_DATE_OFFSET -u QOB_HANDOFF -u QOB_MONO " +
                      "QOB_CONSOLE=headless QOB_SCREEN='" + dump.string() + "' QOB_NOW=1996-12-15T10:00:00 " +
                      "QOB_DRIVE_C='" + c.string() + "' QOB_DRIVE_D='" + disc.string() + "' " + extra_env +
                      " timeout 120 '" + program.string() + "' " + args + " < '" + (root / "keys.txt").string() +
                      "' > '" + (root / "out.txt").string() + "' 2>&1; echo $? > '" + (root / "rc.txt").string() +
                      "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ProgramRun{std::atoi(test_slurp(root / "rc.txt").c_str()), fs::exists(dump) ? test_slurp(dump) : ""};
  }
  ProgramRun install(const fs::path& disc, const std::string& keys, const std::string& extra_env = "") {
    return run(disc / "INSTALL", "", keys, disc, extra_env);
  }

  fs::path list_file(const std::string& number, const char* ext) const {
    return qob / "LISTS" / (number + "." + ext);
  }
  std::string lst(const std::string& number) const { return test_slurp(list_file(number, "LST")); }
  std::vector<ListHeader> directory() const {
    std::string b = test_slurp(qob / "FILES" / "QOBHEAD.DAT");
    std::vector<ListHeader> out(b.size() / sizeof(ListHeader));
    std::memcpy(out.data(), b.data(), out.size() * sizeof(ListHeader));
    return out;
  }
  // The directory of these headers after a master record.
  void write_directory(ListHeader master, const std::vector<ListHeader>& records) {
    std::string d = bytes_of(&master);
    for (const ListHeader& h : records) d += bytes_of(&h);
    test_spit(qob / "FILES" / "QOBHEAD.DAT", d);
  }
};

}  // namespace setup_testing
