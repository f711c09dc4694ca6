// The audiovisual search engine: its set operations on small work files,
// scans of the sample catalog's key index, and the whole search against a
// reference written straight from the rules over the raw index files.
#include "programs/select/avsearch/avengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lib/screen/screen_testing.h"
#include "programs/search/progress.h"
#include "programs/select/av_testing.h"
#include "programs/select/avsearch/avlisting.h"
#include "programs/select/avsearch/avsearch_testing.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"

// Compares field by field, so EXPECT_EQ can test whole vectors of records. It stands outside the
// unnamed namespace, beside ResultRecord, because argument-dependent lookup must find it from
// inside the standard library and gtest.
bool operator==(const ResultRecord& a, const ResultRecord& b) {
  return a.title_offset == b.title_offset && a.item_key == b.item_key && a.hits == b.hits;
}
// gtest finds this by the same lookup and prints a failed record as {offset,key,hits} instead of
// raw bytes.
void PrintTo(const ResultRecord& r, std::ostream* os) {
  *os << "{" << r.title_offset << "," << r.item_key << "," << r.hits << "}";
}

namespace {

using namespace ttl_testing;
namespace av = av_testing;
using avsearch_testing::pad15;
using avsearch_testing::RawIndex;

using Set = std::vector<ResultRecord>;


// Gives a test its own installation, created under the test's name, and moves record sets in and
// out of the work files as raw bytes. The engine is driven by path, so a test writes its input
// with put, runs an operation and reads the outcome back with get.
class AvEngine : public ::testing::Test {
 protected:
  // The engine's cancel state, running-set flag and counts sit behind free functions and outlive a
  // test, so they are cleared here. Otherwise a cancel left by one test would stop the scans of
  // the next.
  void SetUp() override {
    // GTEST_SKIP returns from this function, so nothing below runs without a catalog. gtest still
    // calls TearDown afterwards, which means destroy() also runs after a failed create.
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
    screen_test_reset();
    sel_av_reset();
  }
  void TearDown() override { inst_.destroy(); }

  // The work paths carry backslashes; they become slashes before the installation maps them to a
  // path on the host.
  fs::path host(const char* work) const {
    std::string w = work;
    std::replace(w.begin(), w.end(), '\\', '/');
    return inst_.host(w);
  }
  // A work file has no header, so the vector's bytes are the whole file, and an empty set is
  // written as zero bytes.
  void put(const char* work, const Set& s) {
    write_all(host(work), std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(ResultRecord)));
  }
  // The division drops an incomplete record at the end. The empty check keeps memcpy away from the
  // null pointer an empty vector may return.
  Set get(const char* work) const {
    std::string b = read_all(host(work));
    Set s(b.size() / sizeof(ResultRecord));
    if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * sizeof(ResultRecord));
    return s;
  }

  Installation inst_;
};

// Records from item keys, offset 100 x key and hit count 1 unless given.
Set keys(std::initializer_list<int> k, int hits = 1) {
  Set s;
  // Key -300 becomes {-30000, -300, 1}: the offset follows from the key, so a record can be traced
  // to the set it came from.
  for (int v : k) s.push_back({100 * v, static_cast<int16_t>(v), static_cast<int16_t>(hits)});
  return s;
}

// ---------------------------------------------------------------------------
// Set operations on hand-made sorted work files
// ---------------------------------------------------------------------------

TEST_F(AvEngine, IntersectAndSubtractWalkBothFilesBySignedKeys) {
  // The offsets 1 to 5 differ from the 100 x key offsets of the sets in a, so the outcome shows
  // whose record survived. The negative keys catch an unsigned comparison: -300 would read as
  // 65236 and sort behind 9.
  const Set b = {{1, -300, 2}, {2, -5, 1}, {3, 4, 3}, {4, 7, 1}, {5, 9, 1}};
  struct Case {
    const char* what;
    Set a;
    bool intersect;
    Set want;
  } cases[] = {
      {"common keys keep b's records", keys({-300, 3, 7, 40}), true, {b[0], b[3]}},
      {"nothing in common", keys({-6, 5, 8}), true, {}},
      {"an empty a leaves nothing", {}, true, {}},
      {"subtraction drops the common keys", keys({-300, 3, 7, 40}), false, {b[1], b[2], b[4]}},
      {"the rest of b stays when a ends", keys({-400}), false, b},
      {"an empty a takes nothing away", {}, false, b},
      {"everything taken away", keys({-300, -5, 4, 7, 9}), false, {}},
  };
  // b has to be the second argument: both operations rewrite that file and only read the first.
  const char* fa = cat_paths.work[2];
  const char* fb = cat_paths.work[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written anew for a case, since the case before has already overwritten b.
    put(fa, c.a);
    put(fb, b);
    int32_t n = c.intersect ? sel_av_intersect(fa, fb) : sel_av_subtract(fa, fb);
    EXPECT_EQ(n, static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(get(fb), c.want);
    EXPECT_EQ(get(fa), c.a);  // a is only read
  }
}

TEST_F(AvEngine, MergeSumsHitsAndKeepDropsTheFewHits) {
  const char* f = cat_paths.work[2];
  // Key -5 has hits 1 + 2 = 3 and key 3 has 1 + 1 + 1 = 3. The merged records keep the offsets 10
  // and 20, those of the first record in the run.
  put(f, {{10, -5, 1}, {11, -5, 2}, {20, 3, 1}, {21, 3, 1}, {22, 3, 1}, {30, 8, 1}});
  EXPECT_EQ(sel_av_merge_duplicates(f), 3);
  EXPECT_EQ(get(f), (Set{{10, -5, 3}, {20, 3, 3}, {30, 8, 1}}));
  // The minimum is inclusive: the two records with 3 hits stay and key 8 with 1 hit goes.
  EXPECT_EQ(sel_av_keep_min_hits(f, 2), 2);
  EXPECT_EQ(get(f), (Set{{10, -5, 3}, {20, 3, 3}}));
  // With no record left the file must really be empty, because the record count is taken from its
  // size.
  EXPECT_EQ(sel_av_keep_min_hits(f, 4), 0);
  EXPECT_EQ(sel_av_records(f), 0);
}

TEST_F(AvEngine, AScanIsCopiedIntoAnEmptyStepAndMergedIntoAFullOne) {
  const char* scan = cat_paths.work[3];
  const char* step = cat_paths.work[2];
  // The step file is not written before the first call, which therefore takes the copying path.
  put(scan, keys({-2, 5}));
  EXPECT_EQ(sel_av_add_scan_to_step(scan, step), 2);
  EXPECT_EQ(get(step), keys({-2, 5}));
  // These offsets are one off the 100 x key pattern. Key 5 is in both sets, and the 500 expected
  // below proves that the step set's record was kept and not the scan's 501.
  put(scan, {{-901, -9, 1}, {501, 5, 1}, {601, 6, 1}});
  EXPECT_EQ(sel_av_add_scan_to_step(scan, step), 4);
  // A key in both: the step set's record, the hits of both.
  EXPECT_EQ(get(step), (Set{{-901, -9, 1}, {-200, -2, 1}, {500, 5, 2}, {601, 6, 1}}));
  // The count is also kept as engine state, and must be that of the merged set, 4, not the 2 + 3 =
  // 5 records before merging.
  EXPECT_EQ(sel_av_result_count(), 4);
  // The return value is the size of the step set, so an empty scan gives 4 again and not 0.
  put(scan, {});
  EXPECT_EQ(sel_av_add_scan_to_step(scan, step), 4);  // an empty scan adds nothing
  EXPECT_EQ(get(step).size(), 4u);
}

// A file of many records (several buffers) sorted and merged in place.
TEST_F(AvEngine, LargeFilesAreSortedAndMergedWhole) {
  const char* f = cat_paths.work[2];
  Set s;
  // 7919 and 20011 share no factor, so the first 20011 values of i give as many different keys,
  // from -10000 to 10010 and out of order. The other 9989 records repeat keys already used, giving
  // 30000 records over 20011 keys.
  for (int i = 0; i < 30000; i++) s.push_back({i, static_cast<int16_t>((i * 7919) % 20011 - 10000), 1});
  put(f, s);
  sel_av_sort(f);
  EXPECT_EQ(sel_av_merge_duplicates(f), 20011);
  Set m = get(f);
  ASSERT_EQ(m.size(), 20011u);
  int32_t hits = 0;
  // Strictly rising keys prove both the sort order and that no key is left twice. The sum of the
  // hits proves that no record was lost on the way.
  for (size_t i = 0; i < m.size(); i++) {
    if (i > 0) {
      EXPECT_LT(m[i - 1].item_key, m[i].item_key);
    }
    hits += m[i].hits;
  }
  EXPECT_EQ(hits, 30000);

  // Two sets of many buffers ORed: every key of either, once.
  const char* scan = cat_paths.work[3];
  // a has 20001 keys and b 30001. They share the 10001 multiples of 6, so the union has 40001
  // records, and a shared key must show one hit from either side, 2 in all.
  Set a, b;
  for (int k = -30000; k <= 30000; k += 3) a.push_back({k, static_cast<int16_t>(k), 1});
  for (int k = -30000; k <= 30000; k += 2) b.push_back({k, static_cast<int16_t>(k), 1});
  put(f, a);
  put(scan, b);
  int32_t n = sel_av_add_scan_to_step(scan, f);
  Set u = get(f);
  ASSERT_EQ(n, static_cast<int32_t>(u.size()));
  EXPECT_EQ(u.size(), a.size() + b.size() - 10001);  // multiples of 6 are in both
  for (size_t i = 0; i < u.size(); i++) {
    if (i > 0) {
      EXPECT_LT(u[i - 1].item_key, u[i].item_key);
    }
    EXPECT_EQ(u[i].hits, u[i].item_key % 6 == 0 ? 2 : 1);
  }
}

// ---------------------------------------------------------------------------
// The reference: the raw index files and the rules
// ---------------------------------------------------------------------------

std::string text_of(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }
// Needs both inputs in the same order, which std::set<int16_t> gives: signed and ascending, as in
// the work files.
std::set<int16_t> both(const std::set<int16_t>& a, const std::set<int16_t>& b) {
  std::set<int16_t> r;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(r, r.begin()));
  return r;
}

// The squeezed words of an entry, as the engine's key squeezing makes them.
std::vector<std::string> words_of(const std::string& text, bool drop) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  cat_normalize_keys(buf, ", .-+*", drop ? 1 : 0);
  std::vector<std::string> out;
  std::string w;
  // The loop also visits the closing zero byte, so the last word is stored before the break.
  for (const char* p = buf;; p++) {
    if (*p == ',' || *p == 0) {
      // Neighbouring commas give no empty word, which as a prefix would match every key. Words are
      // cut to 15 characters, the width that pad15 gives the keys.
      if (!w.empty()) out.push_back(w.substr(0, 15));
      w.clear();
      if (*p == 0) break;
    } else {
      w += *p;
    }
  }
  return out;
}

// What the reference needs of a title. The two low bits of key are zero, because an item key is
// key + slot with slots 0 to 3. An empty item text means that the slot holds no item.
struct TitleFacts {
  int32_t offset;
  int16_t key;
  std::string interest;
  std::string item[4];
};

// The items the rules select, in signed item-key order.
std::vector<int16_t> reference(const RawIndex& ix, const std::vector<TitleFacts>& titles, const CriteriaBlock& a,
                               const CriteriaBlock& b) {
  // r is the running set, and any tells whether a group has contributed yet. An empty r alone
  // could not: it may mean "nothing restricted so far" or "nothing left", and only the first may
  // be replaced by the next set.
  std::set<int16_t> r;
  bool any = false;
  auto and_in = [&](const std::set<int16_t>& s) {
    r = any ? both(r, s) : s;
    any = true;
  };
  // The padded text is captured by value, because the returned test outlives the argument k.
  auto exact = [](const std::string& k) { return [p = pad15(k)](const std::string& key) { return key == p; }; };
  auto range = [](const std::string& f, const std::string& t) {
    return [pf = pad15(f), pt = pad15(t)](const std::string& key) { return key >= pf && key <= pt; };
  };
  // Builds one group from ten fixed-width fields laid out one after another: words ANDed within an
  // entry, entries ORed. whole selects full-key matches, else a word is a prefix, so SMITH would
  // also find SMITHSON.
  auto entries = [&](const char* first, int size, const char* type, bool whole) {
    std::set<int16_t> uni;
    bool used = false;
    for (int i = 0; i < 10; i++) {
      std::string e = text_of(first + i * size, (size_t)size);
      // A field that starts with a blank or a control character counts as not entered.
      if (e.empty() || (unsigned char)e[0] < '!') continue;
      // Set before the words are looked at. An entry whose words are all dropped still makes the
      // group count, and adds no items to it.
      used = true;
      std::set<int16_t> es;
      // Marks the start of the AND. Testing es for empty would not do, since a first word without
      // postings must keep the entry empty.
      bool first_word = true;
      for (const std::string& w : words_of(e, whole)) {
        std::set<int16_t> ws = ix.items(type, [&](const std::string& key) {
          return whole ? key == pad15(w) : key.compare(0, w.size(), w) == 0;
        });
        es = first_word ? ws : both(es, ws);
        first_word = false;
      }
      uni.insert(es.begin(), es.end());
    }
    // A group without entries is left out altogether; ANDing its empty set would wipe out the
    // result.
    if (used) and_in(uni);
  };
  auto table = [](CodeTableId id) { return cat_tables[id]; };
  auto marked_among = [](const char* marks, int n) {
    int k = 0;
    for (int i = 0; i < n; i++) k += marks[i] == '*';
    return k;
  };
  entries(b.authors[0], 16, "06", false);
  entries(b.publishers[0], 31, "07", true);
  entries(b.words[0], 50, "09", true);
  // Years equal to the defaults of the block as entered do not restrict, so items without a year
  // key are not lost. The texts are compared as numbers.
  if (std::atoi(b.year_low) != (int)crit_u16(a.earliest_allowed) || std::atoi(b.year_high) != (int)crit_u16(a.latest_allowed))
    and_in(ix.items("02", range(text_of(b.year_low, 5), text_of(b.year_high, 5))));
  for (auto [marks, id, type] : {std::tuple{b.binding, CT_AV_FORMAT, "03"}, std::tuple{b.languages, CT_AV_LANGUAGE, "05"}}) {
    const CodeTable t = table(id);
    int k = marked_among(marks, t.count);
    // No mark and every mark both mean "no restriction", so neither starts a group.
    if (k == 0 || k == t.count) continue;
    std::set<int16_t> uni;
    for (int i = 0; i < t.count; i++)
      if (marks[i] == '*') {
        std::set<int16_t> s = ix.items(type, exact(std::string(1, t.entries[i].code[0])));
        uni.insert(s.begin(), s.end());
      }
    and_in(uni);
  }
  // total counts an item's reviews from any source, by_marked only those from marked sources,
  // where a source counts once an item.
  if (b.min_reviews > 0) {
    const CodeTable t = table(CT_AV_REVIEW);
    const int m = b.min_reviews;
    // The stored count decides, not the number of marks. One case below sets it to 0 beside two
    // marks and expects the marks to be ignored.
    int n = b.sources_marked;
    std::map<int16_t, int> by_marked, total = ix.counts("04", [](const std::string&) { return true; });
    for (int i = 0; i < t.count; i++)
      if (b.reviews[i] == '*')
        for (int16_t item : ix.items("04", exact(t.entries[i].abbrev))) by_marked[item]++;
    std::set<int16_t> s;
    for (auto [item, count] : total) {
      int mk = by_marked.count(item) ? by_marked[item] : 0;
      // With n sources marked and m reviews wanted: for m < n, m of the marked ones suffice. For m
      // = n all n are needed. For m > n all n are needed and m reviews in total, so n = 2 and m =
      // 3 asks for both sources and one more review. With n = 0 only the total counts.
      bool ok = m < n ? mk >= m : (n == 0 || mk == n) && (m == n || count >= m);
      if (ok) s.insert(item);
    }
    and_in(s);
  }
  // The language step of the fixed order comes after the reviews; an AND
  // does not care.
  auto dewey_row = [&](int i, int from, int thru) {
    return !crit_empty(b.dewey[i][from]) && !crit_empty(b.dewey[i][thru]);
  };
  // The order of the marks is not that of the keys: mark 0 has key "1" and mark 1 has key "0".
  const char* class_keys[4] = {"1", "0", "2", "3"};
  bool include = false;
  for (int i = 0; i < 10; i++) include |= dewey_row(i, 0, 1);
  int classes = marked_among(b.classes, 4);
  if (include) {
    std::set<int16_t> uni;
    for (int i = 0; i < 10; i++)
      if (dewey_row(i, 0, 1)) {
        auto s = ix.items("08", range(text_of(b.dewey[i][0], 8), text_of(b.dewey[i][1], 8)));
        uni.insert(s.begin(), s.end());
      }
    // Class 1 is left out of this loop: beside a Dewey range its mark adds no scan, or it would
    // bring back items outside the range. The other marked classes are ORed with the ranges in one
    // group.
    for (int c : {0, 2, 3})
      if (b.classes[c] == '*') {
        auto s = ix.items("10", exact(class_keys[c]));
        uni.insert(s.begin(), s.end());
      }
    // Without a Dewey range the classes form a group of their own, unless none or all four are
    // marked, which restricts nothing.
    and_in(uni);
  } else if (classes >= 1 && classes <= 3) {
    std::set<int16_t> uni;
    for (int c = 0; c < 4; c++)
      if (b.classes[c] == '*') {
        auto s = ix.items("10", exact(class_keys[c]));
        uni.insert(s.begin(), s.end());
      }
    and_in(uni);
  }
  if (b.core == 'C') and_in(ix.items("13", [](const std::string&) { return true; }));
  bool exclude = false;
  for (int i = 0; i < 10; i++) exclude |= dewey_row(i, 2, 3);
  if (exclude) {
    // Exclusions need something to subtract from. If no group has run, the start is every item
    // with a Dewey key plus those with class key "1", "2" or "3".
    if (!any) {
      r = ix.items("08", [](const std::string&) { return true; });
      for (const char* k : {"1", "2", "3"}) {
        auto s = ix.items("10", exact(k));
        r.insert(s.begin(), s.end());
      }
      any = true;
    }
    for (int i = 0; i < 10; i++)
      if (dewey_row(i, 2, 3))
        for (int16_t item : ix.items("08", range(text_of(b.dewey[i][2], 8), text_of(b.dewey[i][3], 8))))
          r.erase(item);
  }
  // Nothing restricted the search, so the result is every filled slot of every title, as in a scan
  // of the title file.
  if (!any)
    for (const TitleFacts& t : titles)
      for (int s = 0; s < 4; s++)
        if (!t.item[s].empty()) r.insert(static_cast<int16_t>(t.key + s));
  // The interest filter: a level from the title's lowest through its
  // highest is marked.
  const CodeTable it = table(CT_AV_INTEREST);
  // The filter works on titles, after the sets are complete, and is off when no level or every
  // level is marked.
  int im = marked_among(b.interest, it.count);
  std::vector<int16_t> out;
  for (int16_t item : r) {
    if (im > 0 && im < it.count) {
      const TitleFacts* t = nullptr;
      for (const TitleFacts& x : titles)
        if (static_cast<int16_t>(x.key) == static_cast<int16_t>(item & ~3)) t = &x;
      if (!t) continue;
      // The text runs from before the first dash to behind the last one. Without a dash both ends
      // are the whole text, a range of one level.
      std::string lo = t->interest.substr(0, t->interest.find('-'));
      std::string hi = t->interest.find('-') == std::string::npos ? lo : t->interest.substr(t->interest.rfind('-') + 1);
      int i = -1, j = -1;
      // The low end takes the first matching entry and the high end the last. If either is unknown
      // its index stays -1, the loop below finds nothing and the item is dropped.
      for (int k = 0; k < it.count; k++) {
        if (i < 0 && lo == it.entries[k].abbrev) i = k;
        if (hi == it.entries[k].abbrev) j = k;
      }
      bool pass = false;
      for (int k = i; i >= 0 && k <= j; k++) pass |= b.interest[k] == '*';
      if (!pass) continue;
    }
    out.push_back(item);
  }
  return out;  // a std::set of int16_t is in signed order
}

// ---------------------------------------------------------------------------
// Scans of the sample catalog
// ---------------------------------------------------------------------------

class AvEngineOnSample : public AvEngine {
 protected:
  // Adds the reference's view of the same catalog: the raw index bytes and the facts of the
  // titles.
  void SetUp() override {
    AvEngine::SetUp();
    // A skip in the base SetUp returns only from that function, so it must be tested again before
    // the catalog files are read.
    if (IsSkipped()) return;
    ix_.load(read_all(inst_.host("CAT/AVIX.IDX")), read_all(inst_.host("CAT/AVPTR.DAT")));
    const std::vector<av::Title>& all = av::titles(inst_);
    cat_av_annotation_open();
    for (const av::Title& t : all) {
      TitleFacts f{t.offset, t.key, "", {}};
      // A read fills the global cat_av_title, so its interest text is copied out before the next
      // read replaces it.
      EXPECT_GT(cat_av_annotation_read(t.offset), 0) << t.offset << " " << t.title;
      f.interest = cat_av_title.interest;
      for (int s = 0; s < 4; s++) f.item[s] = t.item[s];
      facts_.push_back(f);
    }
    cat_av_annotation_close();
    crit_tables_from_catalog(&tables_);
  }
  std::vector<int16_t> keys_of(const Set& s) {
    std::vector<int16_t> k;
    for (const ResultRecord& r : s) k.push_back(r.item_key);
    return k;
  }
  static std::vector<int16_t> sorted(const std::set<int16_t>& s) { return {s.begin(), s.end()}; }

  RawIndex ix_;
  std::vector<TitleFacts> facts_;
  CritTables tables_;
};

// A scan holds each item once, in signed key order, with the title's
// offset; over a range of keys an item's hit count is its postings.
TEST_F(AvEngineOnSample, ARangeScanHoldsEachItemOnce) {
  // The scans are called directly here, so the test itself opens the key index before them and
  // closes it afterwards.
  cat_av_index_open();
  EXPECT_GT(sel_av_index_range(AV_KEY_REVIEW, " ", "~"), 0);
  Set s = get(sel_av_scan_file());
  std::map<int16_t, int> want = ix_.counts("04", [](const std::string&) { return true; });
  ASSERT_EQ(s.size(), want.size());
  bool some_twice = false;
  for (const ResultRecord& r : s) {
    EXPECT_EQ(r.hits, want[r.item_key]) << r.item_key;
    some_twice |= r.hits > 1;
    bool offset_ok = false;
    // Offset and key must belong to the same title; checking the offset alone would let a mix-up
    // between two titles pass.
    for (const TitleFacts& t : facts_) offset_ok |= t.offset == r.title_offset && t.key == (r.item_key & ~3);
    EXPECT_TRUE(offset_ok) << r.item_key;
  }
  EXPECT_TRUE(some_twice);  // the fixture has items with two reviews
  EXPECT_TRUE(std::is_sorted(s.begin(), s.end(),
                             [](const ResultRecord& a, const ResultRecord& b) { return a.item_key < b.item_key; }));

  EXPECT_GT(sel_av_index_range(AV_KEY_DEWEY, "500", "599.999"), 0);
  EXPECT_EQ(keys_of(get(sel_av_scan_file())), sorted(ix_.items("08", [](const std::string& k) {
              return k >= pad15("500") && k <= pad15("599.999");
            })));
  // A range without keys is a valid scan with 0 records, distinct from the -1 of a cancelled one.
  EXPECT_EQ(sel_av_index_range(AV_KEY_DEWEY, "999.1", "999.9"), 0);
  cat_av_index_close();
}

TEST_F(AvEngineOnSample, WordLookupAndsThePrefixWords) {
  cat_av_index_open();
  auto prefix = [&](const std::string& w) {
    return ix_.items("06", [&](const std::string& k) { return k.compare(0, w.size(), w) == 0; });
  };
  struct Case {
    const char* text;
    std::set<int16_t> want;
  } cases[] = {
      {"SMITH,J", both(prefix("SMITH"), prefix("J"))},
      {"SMITH", prefix("SMITH")},
      {"SMITH,ZZZ", {}},  // a word without postings: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t n = sel_av_word_lookup(AV_KEY_AUTHOR, c.text, false);
    EXPECT_EQ(n, static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(keys_of(get(sel_av_scan_file())), sorted(c.want));
  }
  // Guards the cases above: if J narrowed nothing, or the two words shared no item, the AND would
  // not be tested.
  EXPECT_GT(prefix("SMITH").size(), both(prefix("SMITH"), prefix("J")).size());
  EXPECT_FALSE(both(prefix("SMITH"), prefix("J")).empty());
  cat_av_index_close();
}

// ---------------------------------------------------------------------------
// The whole search against the reference
// ---------------------------------------------------------------------------

void text(char* f, int w, const char* s) { crit_store(f, w, 1, s, true); }
void dewey(char* f, const char* s) { crit_store(f, 7, 1, s, false); }
// Letters stand for positions, so "ad" marks entries 0 and 3. The field is cleared first, which
// also removes marks set by crit_init, such as the starting language.
void marks(char* m, int n, const char* which) {
  std::memset(m, 0, (size_t)n);
  for (const char* p = which; *p; p++) m[*p - 'a'] = '*';
}
// sources_marked is set by hand to match the marks, because the review rule reads that count.
void reviews(CriteriaBlock& a, const char* which, int min) {
  marks(a.reviews, 100, which);
  a.sources_marked = static_cast<int8_t>(std::strlen(which));
  a.min_reviews = static_cast<int8_t>(min);
}

// Runs the engine and the reference on the same pair of blocks and compares item keys in order,
// then checks the fields of the entries written. A case changes only what it needs in a freshly
// initialised block.
TEST_F(AvEngineOnSample, SameItemsAsTheReference) {
  struct Case {
    const char* what;
    void (*enter)(CriteriaBlock&);
  } cases[] = {
      {"as the criteria program starts: English", [](CriteriaBlock&) {}},
      {"every language: the whole title file", [](CriteriaBlock& a) { marks(a.languages, 50, "abcd"); }},
      {"an author", [](CriteriaBlock& a) { text(a.authors[0], 15, "Delgado"); }},
      {"prefix words", [](CriteriaBlock& a) { text(a.authors[0], 15, "Smith J"); }},
      {"two authors, a word of one without postings", [](CriteriaBlock& a) {
         text(a.authors[0], 15, "Okafor");
         text(a.authors[1], 15, "Vance Zzyzx");
       }},
      {"a publisher", [](CriteriaBlock& a) { text(a.publishers[0], 30, "Copperleaf Films"); }},
      {"key words", [](CriteriaBlock& a) {
         // Folk and tales must both be found, or health alone: words of one entry are ANDed, the
         // two entries ORed.
         text(a.words[0], 49, "folk tales");
         text(a.words[1], 49, "health");
       }},
      {"years", [](CriteriaBlock& a) {
         text(a.year_low, 4, "1992");
         text(a.year_high, 4, "1994");
       }},
      {"formats", [](CriteriaBlock& a) { marks(a.binding, 20, "ad"); }},
      {"reviews: 2 of 3", [](CriteriaBlock& a) { reviews(a, "adf", 2); }},
      {"reviews: all 3", [](CriteriaBlock& a) { reviews(a, "adf", 3); }},
      {"reviews: all 2 and 3 in all", [](CriteriaBlock& a) { reviews(a, "ad", 3); }},
      {"reviews: 2 of any", [](CriteriaBlock& a) { reviews(a, "", 2); }},
      {"reviews: one source", [](CriteriaBlock& a) { reviews(a, "f", 1); }},
      {"reviews: the count stored beside the marks rules", [](CriteriaBlock& a) {
         reviews(a, "ad", 2);
         a.sources_marked = 0;  // as if none were marked: 2 reviews from any source
       }},
      {"languages", [](CriteriaBlock& a) { marks(a.languages, 50, "bc"); }},
      {"a Dewey range, Nonfiction", [](CriteriaBlock& a) {
         dewey(a.dewey[0][0], "500.000");
         dewey(a.dewey[0][1], "599.999");
       }},
      {"a Dewey range with Fiction", [](CriteriaBlock& a) {
         marks(a.classes, 9, "ab");
         dewey(a.dewey[0][0], "590.000");
         dewey(a.dewey[0][1], "599.999");
       }},
      {"classes", [](CriteriaBlock& a) { marks(a.classes, 9, "ad"); }},
      {"core titles", [](CriteriaBlock& a) { a.core = 'C'; }},
      {"only exclusions", [](CriteriaBlock& a) {
         // Marking every language switches that group off. Otherwise the starting language would
         // supply a set and the case of exclusions alone would not be reached.
         marks(a.languages, 50, "abcd");
         dewey(a.dewey[0][2], "500.000");
         dewey(a.dewey[0][3], "599.999");
         // This row has only its upper end and must have no effect.
         dewey(a.dewey[1][3], "400.999");
       }},
      {"an exclusion after an author", [](CriteriaBlock& a) {
         text(a.authors[0], 15, "Okafor");
         dewey(a.dewey[0][2], "610.000");
         dewey(a.dewey[0][3], "619.999");
       }},
      {"interest levels over the whole file", [](CriteriaBlock& a) {
         marks(a.languages, 50, "abcd");
         marks(a.interest, 20, "abc");
       }},
      {"interest levels with a step", [](CriteriaBlock& a) {
         marks(a.interest, 20, "jklmn");
         a.core = 'C';
       }},
      {"every interest level: no filter", [](CriteriaBlock& a) { marks(a.interest, 20, "abcdefghijklmno"); }},
      {"nothing left: the AND ends the search", [](CriteriaBlock& a) {
         // Both groups are filled in, but no item is expected to satisfy the two together.
         text(a.authors[0], 15, "Delgado");
         text(a.publishers[0], 30, "Red Kite Recordings");
       }},
  };
  size_t nonempty = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CriteriaBlock a, b;
    crit_init(&a, '4', 1996, 6, 1, 10, 0, 0);
    c.enter(a);
    crit_normalize(a, '4', crit_table_counts(tables_, '4'),
                   [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
    // Removes the list of the case before, so that a search which writes nothing cannot pass on
    // old entries.
    fs::remove(inst_.host("TEMP/$$$$$$$$.1"));
    int32_t n = sel_av_run_search(a, b);
    std::vector<int16_t> want = reference(ix_, facts_, a, b);
    // Stops at -1, since a cancelled search leaves nothing worth comparing.
    ASSERT_GE(n, 0);
    EXPECT_EQ(n, static_cast<int32_t>(want.size()));
    std::vector<AvListEntry> got = av::read_entries(inst_.host("TEMP/$$$$$$$$.1"));
    std::vector<int16_t> got_keys;
    for (const AvListEntry& e : got) got_keys.push_back(static_cast<int16_t>(e.item_key));
    EXPECT_EQ(got_keys, want);
    if (!want.empty()) nonempty++;
    // Each entry is its title's item, as the editor makes entries.
    for (const AvListEntry& e : got) {
      const TitleFacts* t = nullptr;
      for (const TitleFacts& x : facts_)
        if (x.key == (e.item_key & ~3)) t = &x;
      ASSERT_NE(t, nullptr);
      // The sum is narrowed to 16 bits first and then widened, so a negative item key keeps its
      // sign in the 32-bit field.
      EXPECT_EQ(e.item_key, static_cast<int32_t>(static_cast<int16_t>(t->key + e.slot)));
      EXPECT_EQ(e.title_offset, t->offset);
      EXPECT_EQ(av::field(e.item_number, 12), t->item[static_cast<int>(e.slot)]);
      EXPECT_EQ(e.quantity, 1);
      EXPECT_EQ(e.reserved, -1);
    }
    if (!got.empty()) {
      ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
      EXPECT_EQ(h.dir.title_type, '4');
      // The field is five characters without a closing zero, so it is copied into a string before
      // atoi reads it.
      EXPECT_EQ(std::atoi(std::string(h.dir.titles, 5).c_str()), n);
      EXPECT_EQ(std::string(h.dir.list_number, 4), "   -");
    }
  }
  // At least 20 of the 26 cases must select something; two empty results would agree without
  // proving much.
  EXPECT_GE(nonempty, 20u);
}

// The listing leaves out a record whose title cannot be read; an empty
// result is a header alone with its zero markers.
TEST_F(AvEngineOnSample, ListingSkipsUnreadableTitlesAndWritesAnEmptyHeader) {
  const TitleFacts& t1 = facts_[3];
  const TitleFacts& t2 = facts_[4];
  // Two good records, and two whose offsets lead to no title. The bad ones use other slots of t1's
  // key, so a title wrongly reused for them would show up as an extra entry.
  Set run = {{t1.offset, t1.key, 1}, {10000000, static_cast<int16_t>(t1.key + 1), 1},
             {-5, static_cast<int16_t>(t1.key + 2), 1}, {t2.offset, t2.key, 1}};
  // The running set has to be in item-key order, and t2's key need not be above t1's.
  std::sort(run.begin(), run.end(), [](const ResultRecord& a, const ResultRecord& b) { return a.item_key < b.item_key; });
  put(sel_av_running_file(), run);
  sel_av_interest_from(CriteriaBlock{});
  EXPECT_EQ(sel_av_list_results(0), 2);
  std::vector<AvListEntry> got = av::read_entries(inst_.host("TEMP/$$$$$$$$.1"));
  ASSERT_EQ(got.size(), 2u);
  for (const AvListEntry& e : got) EXPECT_TRUE(e.title_offset == t1.offset || e.title_offset == t2.offset);

  // With the only record unreadable the list has no entries, and the file must end right behind
  // its 4096-byte header.
  put(sel_av_running_file(), {{-5, 7, 1}});
  EXPECT_EQ(sel_av_list_results(0), 0);
  std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(bytes.substr(375, 5), "    -");
  EXPECT_EQ(bytes.substr(380, 6), "     -");
  EXPECT_EQ(bytes[392], '-');
  EXPECT_EQ(bytes.substr(286, 15), std::string(15, ' '));
  EXPECT_EQ(bytes[466], '4');
}

// The progress window shows the counts of the last step and the listing.
TEST_F(AvEngineOnSample, ProgressShowsTheRunningCounts) {
  CriteriaBlock a, b;
  crit_init(&a, '4', 1996, 6, 1, 10, 0, 0);
  text(a.authors[0], 15, "Delgado");
  crit_normalize(a, '4', crit_table_counts(tables_, '4'),
                 [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
  // The window is opened first, as the search only writes its counts into it.
  prog_open_av(false);
  int32_t n = sel_av_run_search(a, b);
  ASSERT_GT(n, 0);
  char listing[32];
  // The count is left-aligned in 7 places behind the 15-character label, 22 characters in all,
  // exactly columns 9 to 30.
  std::snprintf(listing, sizeof listing, "  listing     -%-7li", static_cast<long>(n));
  EXPECT_EQ(screen_test_row(16, 9, 30), listing) << screen_test_row(16);
  EXPECT_EQ(screen_test_row(14, 9, 23), "searching     -");
  EXPECT_EQ(screen_test_row(15, 9, 23), "comparing     -");
  // Only tested for not being blank, since the number depends on which scan came last.
  EXPECT_NE(screen_test_row(14, 24, 30), "       ");  // the last scan's postings
  EXPECT_EQ(screen_test_row(18, 9, 21), " ESC cancels.");
  EXPECT_EQ(screen_test_row(17, 33, 72), "If too few matches are found, loosen the");
  prog_close();
}

}  // namespace
