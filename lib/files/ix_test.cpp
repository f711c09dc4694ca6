/*
 * Checks the index reader against files whose contents are known byte for byte or entry for entry.
 * A hand-written 256-byte index pins down the order of equal keys, seeks between keys and the
 * state left after the last entry. Random trees and, where the builder program is present, sample
 * catalog files then compare whole walks and seeks with lists obtained without the reader. The
 * remaining tests cover refused arguments and damaged pages. Indexes are opened through a control
 * block that must be closed before it is opened again, so loops close it between rounds.
 */
#include "lib/files/ix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/files/filesort_test.h"

namespace {

using sortidx_test::Bytes;
using sortidx_test::read_file;
using sortidx_test::write_file;

// A small index written byte by byte: page size 64, key length 4, 3 slots.
// Root at 0 over three leaves at 64, 128 and 192. The inner key of leaf 192
// ("EEEE") is below its first key, and "CCCC" runs over two leaves.
const uint8_t kHandIndex[256] = {
    // root: AAAA -> 64, CCCC -> 128, EEEE -> 192; parent -1, slot 0, level 1
    'A', 'A', 'A', 'A', 64, 0, 0, 0,
    'C', 'C', 'C', 'C', 128, 0, 0, 0,
    'E', 'E', 'E', 'E', 192, 0, 0, 0,
    0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // leaf at 64: AAAA 1, BBBB 2, CCCC 3; parent 0, slot 0, level 0
    'A', 'A', 'A', 'A', 1, 0, 0, 0,
    'B', 'B', 'B', 'B', 2, 0, 0, 0,
    'C', 'C', 'C', 'C', 3, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // leaf at 128: CCCC 4, DDDD 5, unused; parent 0, slot 1, level 0
    'C', 'C', 'C', 'C', 4, 0, 0, 0,
    'D', 'D', 'D', 'D', 5, 0, 0, 0,
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
    0, 0, 0, 0, 1, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // leaf at 192: FFFF 6, unused, unused; parent 0, slot 2, level 0
    'F', 'F', 'F', 'F', 6, 0, 0, 0,
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
    0, 0, 0, 0, 2, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// The defaulted comparison covers key and value, so comparing two walks also notices equal keys
// that come out in the wrong order.
struct Entry {
  std::string key;
  int32_t value;
  bool operator==(const Entry&) const = default;
};

// Copies by length because keys have no terminating zero and may hold zero bytes. The copy is
// needed since the next step overwrites the key buffer.
std::string current_key(const IndexControl& ix) {
  return std::string(reinterpret_cast<const char*>(ix.key), ix.key_length);
}

// Starts from the first or last entry whatever the position was before, and stops at the first
// negative result. Test values must therefore be zero or more. A completed walk leaves the control
// block without a current entry.
std::vector<Entry> walk(IndexControl* ix, bool forwards) {
  std::vector<Entry> out;
  for (int32_t v = forwards ? ix_first(ix) : ix_last(ix); v >= 0;
       v = forwards ? ix_next(ix) : ix_prev(ix))
    out.push_back({current_key(*ix), v});
  return out;
}

class IxTest : public sortidx_test::ScratchDir {
 protected:
  // Writes under an upper-case name and opens under a lower-case one, so the tests rely on both
  // reaching the same file. The control block must be closed at this point, or ix_open refuses it.
  void open(const Bytes& data, int16_t page, int16_t key, int16_t slots) {
    write_file(path("TEST.IDX"), data);
    ix_open(path("test.idx").c_str(), page, key, slots, &ix_);
  }
  void TearDown() override {
    // Closing does nothing on a block that is not open, so a test may end in either state, even
    // when a failed assertion cuts it short.
    ix_close(&ix_);
    ScratchDir::TearDown();
  }
  // Zeroing matters: ix_open looks at the marker first, and leftover bytes reading "OPEN" would
  // make it refuse the block.
  IndexControl ix_{};
};

TEST_F(IxTest, HandWrittenIndex) {
  open(Bytes(std::begin(kHandIndex), std::end(kHandIndex)), 64, 4, 3);
  EXPECT_EQ(ix_next(&ix_), -1);  // no current entry yet
  EXPECT_EQ(ix_prev(&ix_), -1);
  const std::vector<Entry> all = {{"AAAA", 1}, {"BBBB", 2}, {"CCCC", 3},
                                  {"CCCC", 4}, {"DDDD", 5}, {"FFFF", 6}};
  EXPECT_EQ(walk(&ix_, true), all);
  EXPECT_EQ(ix_next(&ix_), -1);  // stays at the end
  // Running off the end clears the key as well as the position, so no stale key of the last entry
  // remains.
  EXPECT_EQ(current_key(ix_), std::string(4, '\0'));
  EXPECT_EQ(ix_.pointer, -1);
  EXPECT_EQ(ix_.page_offset, -1);
  std::vector<Entry> back(all.rbegin(), all.rend());
  EXPECT_EQ(walk(&ix_, false), back);

  // ix_seek reads exactly four bytes, so the zero key works although it prints as an empty string.
  // "CCCC" must give 3, not 4: only root key "AAAA" is strictly below it, so the search enters
  // leaf 64, stops on "BBBB" and steps forward once. "EEEE" stops on "DDDD" in leaf 128, and the
  // step crosses into leaf 192.
  struct Seek {
    const char* key;
    int32_t value;
  } seeks[] = {
      {"AAAA", 1}, {"\0\0\0\0", 1}, {"AAAB", 2}, {"BBBB", 2}, {"CCCC", 3},
      {"CCCD", 5}, {"DDDD", 5},     {"DDDE", 6}, {"EEEE", 6},
      {"EEEF", 6},  // below the root: the first entry of leaf 192, not of the index
      {"FFFF", 6}, {"FFFG", -1},    {"\xFF\xFF\xFF\xFF", -1},
  };
  for (const auto& s : seeks) {
    EXPECT_EQ(ix_seek(&ix_, s.key), s.value) << s.key;
    if (s.value > 0) {
      // Values number the entries from 1, so value 5 is all[4], "DDDD". After a seek that finds
      // nothing there is no key to compare.
      EXPECT_EQ(current_key(ix_), all[s.value - 1].key) << s.key;
    }
  }
  // A walk goes on from a seek in both directions.
  EXPECT_EQ(ix_seek(&ix_, "CCCC"), 3);
  // Entry 3 fills the last slot of leaf 64, so this step climbs to the root and goes down into
  // leaf 128.
  EXPECT_EQ(ix_next(&ix_), 4);
  EXPECT_EQ(ix_next(&ix_), 5);
  EXPECT_EQ(ix_seek(&ix_, "DDDA"), 5);
  EXPECT_EQ(ix_prev(&ix_), 4);
  // Entry 4 is in slot 0 of its leaf, so stepping back climbs to the root and takes the last used
  // slot of leaf 64.
  EXPECT_EQ(ix_prev(&ix_), 3);
}

TEST_F(IxTest, EmptyIndex) {
  // Sets the pointers at 4, 12 and 20 and the parent at 24 to -1. The level byte at 29 stays 0, so
  // the root is a leaf with no used slot, which the reader accepts only at offset 0.
  Bytes root(64, 0);
  for (int s = 0; s < 3; ++s) std::memset(&root[s * 8 + 4], 0xFF, 4);
  std::memset(&root[24], 0xFF, 4);
  open(root, 64, 4, 3);
  EXPECT_EQ(ix_first(&ix_), -1);
  EXPECT_EQ(ix_last(&ix_), -1);
  EXPECT_EQ(ix_seek(&ix_, "AAAA"), -1);
  EXPECT_EQ(current_key(ix_), std::string(4, '\0'));
  EXPECT_EQ(ix_next(&ix_), -1);
}

// Builds an index of the given entries (in order) with leaves and inner
// pages filled to random degrees; inner keys are either the child's first
// key or the largest key before it.
Bytes build_index(const std::vector<Entry>& entries, int page, int key, int slots,
                  std::mt19937& rng) {
  // In a leaf the second half of a slot is the entry's value. In an inner page it is an index into
  // nodes, turned into a file offset only on writing, because offsets are not known until the
  // pages are shuffled.
  struct Node {
    std::vector<std::pair<std::string, int32_t>> slot;  // key, value or node
    std::string first, last;
    int level;
    int parent = -1, pslot = 0;
    int32_t offset = 0;
  };
  std::vector<Node> nodes;
  std::vector<int> level;
  // Cuts the entries into leaves of 1 to slots entries. The list must not be empty, since the root
  // is later taken from level[0].
  for (size_t i = 0; i < entries.size();) {
    Node n;
    n.level = 0;
    const size_t take = std::min<size_t>(entries.size() - i, 1 + rng() % slots);
    for (size_t j = 0; j < take; ++j, ++i) n.slot.push_back({entries[i].key, entries[i].value});
    n.first = n.slot.front().first;
    n.last = n.slot.back().first;
    nodes.push_back(n);
    level.push_back(static_cast<int>(nodes.size()) - 1);
  }
  int depth = 0;
  // Each round groups the current level under new parents until one node, the root, is left.
  // Groups have at least two children except perhaps the last, so the level shrinks every time.
  while (level.size() > 1) {
    ++depth;
    std::vector<int> up;
    for (size_t i = 0; i < level.size();) {
      Node n;
      n.level = depth;
      // The index this parent will get when it is pushed after the inner loop. Pushing it earlier
      // could move the vector's storage while c refers into it.
      const int me = static_cast<int>(nodes.size());
      const size_t take = std::min<size_t>(level.size() - i, 2 + rng() % (slots - 1));
      for (size_t j = 0; j < take; ++j, ++i) {
        Node& c = nodes[level[i]];
        c.parent = me;
        c.pslot = static_cast<int>(j);
        std::string k = c.first;
        // The previous node's last key is still not above this child's first key, so seeks must
        // work with either choice. The previous node may belong to another parent.
        if (i > 0 && rng() % 2) k = nodes[level[i - 1]].last;
        n.slot.push_back({k, level[i]});
      }
      // By now i has moved past the group, so its children are level[i - take] to level[i - 1].
      n.first = nodes[level[i - take]].first;
      n.last = nodes[level[i - 1]].last;
      nodes.push_back(n);
      up.push_back(me);
    }
    level = up;
  }
  // Root first, the other pages in a shuffled order.
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i)
    if (i != level[0]) order.push_back(i);
  std::shuffle(order.begin(), order.end(), rng);
  // The reader starts each search at offset 0, so the root must be the first page. The others may
  // lie anywhere, as they are reached only through offsets.
  order.insert(order.begin(), level[0]);
  for (size_t i = 0; i < order.size(); ++i) nodes[order[i]].offset = static_cast<int32_t>(i * page);

  Bytes file(order.size() * page, 0);
  const auto put32 = [&](size_t at, int32_t v) {
    for (int b = 0; b < 4; ++b) file[at + b] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
  };
  for (const Node& n : nodes) {
    const size_t base = n.offset;
    for (int s = 0; s < slots; ++s) {
      const size_t at = base + s * (key + 4);
      if (s < static_cast<int>(n.slot.size())) {
        std::memcpy(&file[at], n.slot[s].first.data(), key);
        put32(at + key, n.level == 0 ? n.slot[s].second : nodes[n.slot[s].second].offset);
      } else {
        // The file starts as zeros, and a zero pointer counts as used, so empty slots need an
        // explicit -1.
        put32(at + key, -1);
      }
    }
    put32(base + slots * (key + 4), n.parent < 0 ? -1 : nodes[n.parent].offset);
    file[base + slots * (key + 4) + 4] = static_cast<uint8_t>(n.pslot);
    file[base + slots * (key + 4) + 5] = static_cast<uint8_t>(n.level);
  }
  return file;
}

// Round 0 has a single entry, so its root is also a leaf. Rounds 1 and 2 have 2200 and 2900
// entries but only 625 possible keys, so runs of equal keys are certain and can spread over
// several pages.
TEST_F(IxTest, WalksAndSeeksOverGeneratedIndexes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3; ++round) {
    // Keys of four letters from a small alphabet: many repeat.
    const int count = round == 0 ? 1 : 1500 + 700 * round;
    std::vector<Entry> entries;
    std::string lines;
    for (int i = 0; i < count; ++i) {
      std::string k;
      for (int j = 0; j < 4; ++j) k += "BDFHJ"[rng() % 5];
      entries.push_back({k, i});
      lines += k + "|" + std::to_string(i) + "\n";
    }
    write_file(path("keys.txt"), Bytes(lines.begin(), lines.end()));
    // The C locale sorts by byte value, as the reader's memcmp does, and the stable option keeps
    // equal keys in the order they were generated. This gives an expected order that owes nothing
    // to the code under test.
    ASSERT_EQ(std::system(("LC_ALL=C sort -s -t'|' -k1,1 " + path("keys.txt") + " > " +
                           path("sorted.txt")).c_str()),
              0);
    const Bytes sorted_text = read_file(path("sorted.txt"));
    std::istringstream in(std::string(sorted_text.begin(), sorted_text.end()));
    std::vector<Entry> sorted;
    for (std::string line; std::getline(in, line);)
      sorted.push_back({line.substr(0, 4), std::stoi(line.substr(5))});

    ix_close(&ix_);
    open(build_index(sorted, 64, 4, 5, rng), 64, 4, 5);
    ASSERT_EQ(walk(&ix_, true), sorted);
    EXPECT_EQ(walk(&ix_, false), std::vector<Entry>(sorted.rbegin(), sorted.rend()));

    // Every key and keys between, below and above them: the first entry at
    // or above the key.
    for (const char* a = "ABCDEFGHIJK"; *a; ++a) {
      for (const char* b = "ABCDEFGHIJK"; *b; ++b) {
        for (const char* c : {"AA", "BD", "FF", "JJ", "JK"}) {
          const std::string k = std::string(1, *a) + *b + c;
          const auto it = std::lower_bound(
              sorted.begin(), sorted.end(), k,
              [](const Entry& e, const std::string& s) { return e.key < s; });
          const int32_t want = it == sorted.end() ? -1 : it->value;
          ASSERT_EQ(ix_seek(&ix_, k.data()), want) << k;
          // Stepping on after the seek shows that it left a usable position, not just the right
          // value, including when the next entry is on another page.
          if (it != sorted.end() && it + 1 != sorted.end()) {
            ASSERT_EQ(ix_next(&ix_), (it + 1)->value) << k;
          }
        }
      }
    }
    for (const Entry& e : sorted) {
      // Finds the first entry with the same key, because a seek for a repeated key must land at
      // the start of its run.
      const auto it = std::find_if(sorted.begin(), sorted.end(),
                                   [&](const Entry& x) { return x.key == e.key; });
      ASSERT_EQ(ix_seek(&ix_, e.key.data()), it->value) << e.key;
    }
  }
}

// The sample catalog builder's indexes: the walks give every leaf entry of
// the file in key order, and a seek finds the first of each key.
TEST_F(IxTest, WalksTheSampleCatalogIndexes) {
  const std::string builder = std::string(QOB_BIN_DIR) + "/qob-catbuild";
  if (!std::filesystem::exists(builder)) GTEST_SKIP() << "no " << builder;
  ASSERT_EQ(std::system((builder + " --synthetic 20000 " + dir_ + " > /dev/null").c_str()), 0);
  // Each slot count is the most that fits beside the 6-byte trailer: for KEYWORD.IDX, 1018 / (15 +
  // 4) gives 53. A wrong shape would misplace every pointer after the first slot and the trailer.
  struct Shape {
    const char* name;
    int16_t page, key, slots;
  } shapes[] = {{"KEYWORD.IDX", 1024, 15, 53}, {"DEWEY.IDX", 1024, 10, 72},
                {"BOOKNO.IDX", 1024, 6, 101},  {"ISBN.IDX", 1024, 10, 72},
                {"LC.IDX", 1024, 8, 84}};
  for (const Shape& sh : shapes) {
    // Every used slot of every leaf page, read straight from the file.
    const Bytes file = read_file(path(sh.name));
    std::vector<Entry> leaves;
    for (size_t at = 0; at + sh.page <= file.size(); at += sh.page) {
      const uint8_t* p = &file[at];
      // A level byte other than 0 marks an inner page, whose pointers are page offsets rather than
      // values.
      if (p[sh.slots * (sh.key + 4) + 5] != 0) continue;
      for (int s = 0; s < sh.slots; ++s) {
        const uint8_t* e = p + s * (sh.key + 4);
        int32_t v;
        std::memcpy(&v, e + sh.key, 4);
        // Used slots come first, so the first negative pointer ends the page.
        if (v < 0) break;
        leaves.push_back({std::string(reinterpret_cast<const char*>(e), sh.key), v});
      }
    }
    ix_open(path(sh.name).c_str(), sh.page, sh.key, sh.slots, &ix_);
    const std::vector<Entry> forwards = walk(&ix_, true);
    ASSERT_GT(forwards.size(), 10000u) << sh.name;
    EXPECT_TRUE(std::is_sorted(forwards.begin(), forwards.end(),
                               [](const Entry& a, const Entry& b) { return a.key < b.key; }))
        << sh.name;
    // Pages need not lie in key order in the file, so both lists are sorted before comparing.
    // Including the value gives equal keys one fixed order.
    const auto by_both = [](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.value < b.value;
    };
    std::vector<Entry> a = forwards, b = leaves;
    std::sort(a.begin(), a.end(), by_both);
    std::sort(b.begin(), b.end(), by_both);
    EXPECT_EQ(a, b) << sh.name;
    EXPECT_EQ(walk(&ix_, false), std::vector<Entry>(forwards.rbegin(), forwards.rend()))
        << sh.name;
    for (size_t i = 0; i < forwards.size(); ++i) {
      // Only the first entry of a run of equal keys can be the result of a seek.
      if (i > 0 && forwards[i].key == forwards[i - 1].key) continue;
      ASSERT_EQ(ix_seek(&ix_, forwards[i].key.data()), forwards[i].value) << sh.name << " " << i;
    }
    ix_close(&ix_);
  }
}

TEST_F(IxTest, OpenChecksItsArguments) {
  // Opening checks the file size but reads no page, so zeros are enough here.
  write_file(path("BIG.IDX"), Bytes(2048, 0));
  IndexControl ix{};
  // 53 slots of key length 15 fill 1007 of 1018 bytes; 54 do not fit.
  ix_open(path("big.idx").c_str(), 1024, 15, 53, &ix);
  EXPECT_EQ(std::string(ix.marker, 4), "OPEN");
  ix_close(&ix);
  EXPECT_NE(std::string(ix.marker, 4), "OPEN");
  ix_close(&ix);  // closing again does nothing

  const std::string big = path("big.idx");
  // The numeric cases sit at the limits: 54 slots of 19 bytes need 1026 of 1018, while 256 slots
  // of 5 bytes would fit in 4096 and fail only because a slot number must fit in one byte.
  struct Case {
    const char* name;
    int16_t page, key, slots;
    const char* error;
  } cases[] = {
      {"", 1024, 15, 53, "Index name not specified"},
      {nullptr, 1024, 15, 53, "Index name not specified"},
      {big.c_str(), 1024, 15, 54, "Invalid numeric parameters"},
      {big.c_str(), 1024, 0, 53, "Invalid numeric parameters"},
      {big.c_str(), 1024, -2, 53, "Invalid numeric parameters"},
      {big.c_str(), 15, 1, 2, "Invalid numeric parameters"},
      {big.c_str(), 1024, 1, 1, "Invalid numeric parameters"},
      {big.c_str(), 4096, 1, 256, "Invalid numeric parameters"},
  };
  for (const auto& c : cases) {
    // These refusals come before any memory is allocated or file opened, so the block needs no
    // closing.
    IndexControl fresh{};
    EXPECT_FILE_ERROR(ix_open(c.name, c.page, c.key, c.slots, &fresh), "ix_open", c.error)
        << c.page << " " << c.key << " " << c.slots;
  }
  ix_open(big.c_str(), 1024, 15, 53, &ix);
  EXPECT_FILE_ERROR(ix_open(big.c_str(), 1024, 15, 53, &ix), "ix_open", "Index already open");
  ix_close(&ix);
  EXPECT_FILE_ERROR(ix_first(&ix), "ix_first", "Index not open");
  EXPECT_FILE_ERROR(ix_seek(&ix, "AAAA"), "ix_last", "Index not open");

  // A missing index is not created; a short one stays as it was.
  write_file(path("SHORT.IDX"), Bytes(500, 7));
  // The marker is set only once an open has fully succeeded, so the same block can be used again
  // after each failure.
  EXPECT_FILE_ERROR(ix_open(path("missing.idx").c_str(), 1024, 15, 53, &ix), "ix_open",
                    "File not found");
  EXPECT_FILE_ERROR(ix_open(path("short.idx").c_str(), 1024, 15, 53, &ix), "ix_open",
                    "File not found");
  EXPECT_EQ(listing(), (std::vector<std::string>{"BIG.IDX", "SHORT.IDX"}));
  EXPECT_EQ(read_file(path("SHORT.IDX")), Bytes(500, 7));
  // Other refusals read as Open's own.
  std::filesystem::create_directory(path("DIR.IDX"));
  EXPECT_FILE_ERROR(ix_open(path("dir.idx").c_str(), 1024, 15, 53, &ix), "Open",
                    "File is write-protected");
}

TEST_F(IxTest, DamagedPagesAreReportedNotFollowed) {
  const Bytes good(std::begin(kHandIndex), std::end(kHandIndex));
  // The expected name shows which call meets the damage. A child offset of 100 still lies inside
  // the file and finds a zero parent there, but the slot byte at 128 is 'C', not 1. The bad parent
  // at 216 is met when the seek steps from "DDDD" into leaf 192, and seeks report as ix_last.
  struct Case {
    const char* what;
    size_t at;         // byte to patch
    uint8_t value;
    size_t size;       // file cut to this size
    int walk;          // 0 forwards, 1 backwards, 2 seek "DDDE"
    const char* op;
  } cases[] = {
      {"child beyond the file", 13, 0x10, 256, 0, "ix_next"},
      {"child at the root", 12, 0, 256, 0, "ix_next"},
      {"child off the page boundaries", 12, 100, 256, 0, "ix_next"},
      {"slot in parent beyond the slots", 128 + 28, 9, 256, 0, "ix_next"},
      {"slot in parent not the one walked", 128 + 28, 2, 256, 1, "ix_prev"},
      {"parent not the page walked", 192 + 24, 64, 256, 2, "ix_last"},
      {"page cut short", 0, 'A', 230, 1, "ix_last"},
      {"leaf turned into a page over itself", 64 + 29, 1, 256, 0, "ix_first"},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    bad[c.at] = c.value;
    // Also points slot 0 of page 64 at the page itself. The second descent expects parent 64 but
    // reads 0, so it stops there instead of going round.
    if (c.what == std::string("leaf turned into a page over itself")) bad[64 + 4] = 64;
    // At 230 bytes the leaf at 192 is incomplete, as it needs 256, so the backward walk fails in
    // its first call. That case's patch writes the 'A' already there.
    bad.resize(c.size);
    ix_close(&ix_);
    open(bad, 64, 4, 3);
    const auto run = [&]() {
      if (c.walk == 0) walk(&ix_, true);
      else if (c.walk == 1) walk(&ix_, false);
      else ix_seek(&ix_, "DDDE");
    };
    EXPECT_FILE_ERROR(run(), c.op, "Index corrupt") << c.what;
  }
}

}  // namespace
