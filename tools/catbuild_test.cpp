// The sample catalog builder, run as a program: the bytes it writes must be
// what the catalog readers expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/files/chk.h"
#include "services/bookcat.h"
#include "services/codetab.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so callers have to check sizes
// themselves.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int32_t get32(const std::string& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Runs the builder into a fresh directory and returns its path; the caller removes it. The hash of
// the binary directory keeps different build trees apart, and `name` must differ between catalogs
// that exist at the same time, since an existing directory is deleted first. A failed run is only
// recorded, because ASSERT cannot be used in a function that returns a value.
fs::path build_catalog(const std::string& name, const std::string& args) {
  fs::path dir = fs::temp_directory_path() / ("qob-catbuild-test-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000) + "-" + name);
  fs::remove_all(dir);
  std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild " + args + " " + dir.string() + " >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return dir;
}

// Only files named here are compared by the determinism test, so a new output file has to be added
// to be covered.
const char* const kFiles[] = {"BOOKMISC.DAT", "BOOKTITL.DAT", "BOOKKIT.DAT", "CDROMPTR.DAT", "KEYWORD.PTR",
                              "KEYWORD.IDX",  "DEWEY.IDX",    "BOOKNO.IDX",  "ISBN.IDX",     "LC.IDX",
                              "QOBTABLE.DAT", "QOBSTOP.DAT",  "QOBVER.DAT",  "QOBORDER.DAT",
                              "SETFILE.DAT",  "SETFILE.IDX",  "SETFILE.BKX", "BOOKFILE.DAT",
                              "AVAN.DAT",     "AVIX.IDX",     "AVPTR.DAT",   "AVSET.IDX"};

struct Leaf {
  std::string key;
  int32_t value;
  // Byte offset of the leaf page the entry came from, which shows whether equal keys lie on
  // different pages.
  int32_t page;
};

struct TreeWalk {
  std::vector<Leaf> leaves;
  int root_level = -1;
  bool links_ok = true;  // every child names its parent and its slot
};

// Walks an index from the root the way the reader does.
TreeWalk walk(const std::string& file, CatIndexShape shape) {
  TreeWalk w;
  // A page holds S slots of a K-byte key and a 4-byte value, then the parent's offset (4 bytes),
  // the slot in the parent (1 byte) and the level (1 byte). With K = 10 and S = 4, the slots take
  // 56 bytes, the parent is at 56, the slot at 60 and the level at 61.
  const size_t K = static_cast<size_t>(shape.key), S = static_cast<size_t>(shape.slots), P = static_cast<size_t>(shape.page);
  EXPECT_EQ(file.size() % P, 0u);
  // Visits a page and its subtree from left to right, so `leaves` ends up in index order. The
  // ASSERT returns from this one visit only.
  std::function<void(int32_t, int32_t, int)> visit = [&](int32_t off, int32_t parent, int slot) {
    size_t base = static_cast<size_t>(off);
    ASSERT_LE(base + P, file.size());
    int32_t stored_parent = get32(file, base + S * (K + 4));
    int stored_slot = static_cast<uint8_t>(file[base + S * (K + 4) + 4]);
    int level = static_cast<uint8_t>(file[base + S * (K + 4) + 5]);
    // Only the root is visited with a negative parent, so its level gives the height of the tree:
    // 0 would be a single leaf page.
    if (parent < 0) w.root_level = level;
    // The root must store -1 as its parent; its stored slot is not compared.
    if (stored_parent != parent || (parent >= 0 && stored_slot != slot)) w.links_ok = false;
    for (size_t s = 0; s < S; ++s) {
      int32_t v = get32(file, base + s * (K + 4) + K);
      // A negative value ends the used slots of a page. Zero is a valid value, since the first
      // record of a data file is at offset 0.
      if (v < 0) break;
      std::string key = file.substr(base + s * (K + 4), K);
      if (level == 0) {
        w.leaves.push_back({key, v, off});
      } else {
        // The count before the descent is the index of the first leaf entry the subtree adds. If
        // it adds none, the key comparison is skipped, which also avoids reading past the end.
        size_t first = w.leaves.size();
        visit(v, off, static_cast<int>(s));
        // An inner key is the first key of its subtree.
        if (first < w.leaves.size() && w.leaves[first].key != key) w.links_ok = false;
      }
    }
  };
  visit(0, -1, 0);
  return w;
}

TEST(CatalogBuilder, SameInputGivesTheSameBytes) {
  fs::path a = build_catalog("det-a", ""), b = build_catalog("det-b", "");
  for (const char* f : kFiles) {
    std::string x = slurp(a / f);
    // Two missing files would both read as empty and compare equal, so emptiness is checked
    // separately.
    EXPECT_FALSE(x.empty()) << f;
    EXPECT_EQ(x, slurp(b / f)) << f;
  }
  fs::path c = build_catalog("det-c", "--synthetic 3000"), d = build_catalog("det-d", "--synthetic 3000");
  for (const char* f : kFiles) EXPECT_EQ(slurp(c / f), slurp(d / f)) << f;
  for (auto& p : {a, b, c, d}) fs::remove_all(p);
}

TEST(CatalogBuilder, SampleRecordsAreConsistent) {
  fs::path dir = build_catalog("sample", "");
  std::string misc = slurp(dir / "BOOKMISC.DAT"), titl = slurp(dir / "BOOKTITL.DAT"), kit = slurp(dir / "BOOKKIT.DAT");
  ASSERT_EQ(misc.size() % CAT_MISC_LEN, 0u);
  const size_t n = misc.size() / CAT_MISC_LEN;
  EXPECT_GE(n, 250u);
  // BOOKMISC.DAT and BOOKTITL.DAT run in parallel: record i of one describes the same title as
  // record i of the other. The index test relies on this when it turns a misc offset into a title
  // record.
  ASSERT_EQ(titl.size(), n * CAT_TITLE_LEN);

  std::string table = slurp(dir / "QOBTABLE.DAT");
  // The code table of this very build is parsed before the lookups in the loop below ask for
  // bindings and interest levels.
  cat_parse_table_text(table.data(), table.size());
  std::vector<TitleRecord> recs(n);
  // Copies the file image straight over the records, so `TitleRecord` must be exactly
  // CAT_TITLE_LEN bytes with no extra padding.
  std::memcpy(recs.data(), titl.data(), titl.size());
  size_t cdroms = 0, paperbacks = 0;
  for (size_t i = 0; i < n; ++i) {
    const TitleRecord& t = recs[i];
    SCOPED_TRACE(std::string(t.title, 50));
    // The title record carries a full copy of the title's misc record, and the two must not differ
    // in any byte.
    EXPECT_EQ(std::memcmp(&t.misc, misc.data() + i * CAT_MISC_LEN, CAT_MISC_LEN), 0);
    // Check characters: ISBN-10 and the vendor item number, by the checks
    // the programs apply to what users type.
    char isbn10[10], isbn13[13], item7[7];
    EXPECT_EQ(chk_isbn(t.isbn, isbn10, isbn13, 10), 1);
    std::string six(t.misc.item, 6);
    // The record stores six characters. A blank sixth one is turned into the dash of the typed
    // form and an underscore fills the seventh place, so "51603 " is passed as "51603-_". Only the
    // first six characters of the answer are compared, as the check character itself is not
    // stored.
    if (six[5] == ' ') six[5] = '-';
    chk_item_number((six + "_").c_str(), item7);
    EXPECT_EQ(std::string(item7, 6), six) << six;
    // Every title has a binding the table knows; CD-ROMs name their platform.
    bool cd = cat_is_cdrom_type(t.misc.type);
    EXPECT_TRUE(cd || cat_find_in_set(CT_BOOK_BINDING, t.misc.type) >= 0);
    cdroms += cd;
    paperbacks += cat_is_paperback_type(t.misc.type);
    if (cd) { EXPECT_NE(std::string(t.author, 5).find_first_not_of(' '), std::string::npos); }
    EXPECT_GE(cat_find_code2(CT_BOOK_INTEREST, t.misc.interest), 0);
    // The kit record starts with the same numbers and ends with its terminator.
    ASSERT_GE(t.kit_offset, 0);
    ASSERT_LT(static_cast<size_t>(t.kit_offset) + 34, kit.size());
    // The kit record opens with the item number at 0 (6 bytes), the ISBN at 6 (10 bytes) and the
    // Dewey number at 16 (10 bytes).
    EXPECT_EQ(kit.compare(static_cast<size_t>(t.kit_offset), 6, t.misc.item, 6), 0);
    EXPECT_EQ(kit.compare(static_cast<size_t>(t.kit_offset) + 6, 10, t.isbn, 10), 0);
    EXPECT_EQ(kit.compare(static_cast<size_t>(t.kit_offset) + 16, 10, t.dewey, 10), 0);
    size_t end = kit.find('\x1d', static_cast<size_t>(t.kit_offset));
    size_t next = i + 1 < n ? static_cast<size_t>(recs[i + 1].kit_offset) : kit.size();
    // Kit records follow one another without gaps in title order, and the last one ends the file.
    // A missing terminator gives npos, which wraps to 0 here and so does not match the start of a
    // later record.
    EXPECT_EQ(end + 1, next);
  }
  EXPECT_GE(cdroms, 10u);
  EXPECT_GE(paperbacks, 10u);

  // CD-ROM list: exactly the CD-ROM titles, in catalog order.
  std::string cd = slurp(dir / "CDROMPTR.DAT");
  // One 4-byte misc offset per CD-ROM. The matching count, the type check and the strictly rising
  // offsets together prove that no CD-ROM is missing or listed twice.
  ASSERT_EQ(cd.size(), cdroms * 4);
  for (size_t k = 0; k < cdroms; ++k) {
    int32_t off = get32(cd, k * 4);
    ASSERT_EQ(off % CAT_MISC_LEN, 0);
    EXPECT_TRUE(cat_is_cdrom_type(recs[static_cast<size_t>(off / CAT_MISC_LEN)].misc.type));
    if (k > 0) { EXPECT_GT(off, get32(cd, (k - 1) * 4)); }
  }

  // The places agree with the text order of their fields.
  auto check_places = [&](auto field, auto place, const char* what) {
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return place(recs[x]) < place(recs[y]); });
    for (size_t r = 0; r < n; ++r) EXPECT_EQ(place(recs[order[r]]), static_cast<int32_t>(r + 1)) << what;
    for (size_t r = 1; r < n; ++r) EXPECT_LE(field(recs[order[r - 1]]), field(recs[order[r]])) << what;
  };
  // The fields are compared without regard to case, and over their fixed width because they have
  // no terminating zero.
  auto up = [](const char* s, size_t w) {
    std::string u(s, w);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  check_places([&](const TitleRecord& t) { return up(t.author, 20); }, [](const TitleRecord& t) { return t.author_place; }, "author");
  check_places([&](const TitleRecord& t) { return up(t.dewey, 10); }, [](const TitleRecord& t) { return t.dewey_place; }, "Dewey");
  check_places([&](const TitleRecord& t) { return up(t.publisher, 15); }, [](const TitleRecord& t) { return t.pub_place; }, "publisher");
  fs::remove_all(dir);
}

TEST(CatalogBuilder, OlderLayoutCutsTitleRecords) {
  fs::path cur = build_catalog("layout-cur", ""), old = build_catalog("layout-old", "--old-layout");
  std::string a = slurp(cur / "BOOKTITL.DAT"), b = slurp(old / "BOOKTITL.DAT");
  size_t n = slurp(old / "BOOKMISC.DAT").size() / CAT_MISC_LEN;
  ASSERT_EQ(b.size(), n * CAT_TITLE_LEN_OLD);
  // The record length rule of the programs picks 128 for this pair of sizes.
  EXPECT_LT(b.size(), n * 144);
  // With 250 titles, records of 128 bytes make 32000 bytes and records of 160 make 40000; the
  // limit of 250 * 144 = 36000 lies between them.
  EXPECT_GE(a.size(), n * 144);
  // An older record is the leading part of the current one, so fields must keep their offsets and
  // additions belong after CAT_TITLE_LEN_OLD.
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(a.compare(i * CAT_TITLE_LEN, CAT_TITLE_LEN_OLD, b, i * CAT_TITLE_LEN_OLD, CAT_TITLE_LEN_OLD), 0);
  std::string ver = slurp(old / "QOBVER.DAT");
  EXPECT_EQ(ver.size(), 20u);
  EXPECT_EQ(ver.substr(0, 8), "09/01/96");
  fs::remove_all(cur);
  fs::remove_all(old);
}

// The numbers of the titles file pass the programs' own checks.
TEST(CatalogBuilder, SampleTitlesFileNumbersCheck) {
  // If the titles file cannot be opened the loop does not run at all, and the minimum counts at
  // the end make the test fail.
  std::ifstream in(QOB_SAMPLE_TITLES);
  std::string line;
  int isbns = 0, items = 0;
  while (std::getline(in, line)) {
    // "isbn: " and "item: " are both six characters long, hence the 6 added to skip the field
    // name.
    if (line.rfind("isbn: ", 0) == 0) {
      char out10[10], out13[13];
      EXPECT_EQ(chk_isbn(line.c_str() + 6, out10, out13, 13), 1) << line;
      ++isbns;
    } else if (line.rfind("item: ", 0) == 0) {
      char out7[7];
      chk_item_number(line.c_str() + 6, out7);
      // The number must come back unchanged, its check character included. `out7` is used with an
      // explicit length of 7 because it has no room for a terminating zero.
      EXPECT_EQ(std::string(out7, 7), line.substr(6, 7)) << line;
      ++items;
    }
  }
  EXPECT_GE(isbns, 250);
  EXPECT_GE(items, 250);
}

// A titles file with a wrong check character or a missing field is refused.
TEST(CatalogBuilder, RefusesBadSourceEntries) {
  // The accepted entry shows that the command line itself works; without it, a builder that
  // refused everything would pass the other cases.
  const char* good = "title: Good Title\nbinding: T\ninterest: EL\nisbn: 0-314-01939-1\nitem: 51603-8\n";
  struct { const char* text; bool ok; } cases[] = {
      {good, true},
      {"title: Bad ISBN\nbinding: T\nisbn: 0-314-01939-2\nitem: 51603-8\n", false},
      {"title: Bad item\nbinding: T\nisbn: 0-314-01939-1\nitem: 51603-7\n", false},
      {"title: Item form\nbinding: T\nitem: A1234Z0\n", false},
      {"title: No binding\nbinding: Q\nitem: 51603-8\n", false},
      {"binding: T\nitem: 51603-8\n", false},
      {"title: Odd field\nbinding: T\nitem: 51603-8\ncolour: red\n", false},
  };
  fs::path src = fs::temp_directory_path() / ("qob-catbuild-src-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000));
  fs::path out = src.string() + "-out";
  for (auto& c : cases) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the builder starts. Opening it again also empties the file left by the previous case.
    std::ofstream(src) << c.text;
    std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild --source " + src.string() + " " + out.string() + " >/dev/null 2>&1";
    // Any nonzero status counts as a refusal, whatever its cause; the messages are discarded by
    // the redirection.
    EXPECT_EQ(std::system(cmd.c_str()) == 0, c.ok) << c.text;
  }
  fs::remove(src);
  fs::remove_all(out);
}

// An audiovisual title whose texts the readers could not take whole (more
// than 4094 bytes, or a separator byte inside a text) is refused.
TEST(CatalogBuilder, RefusesAudiovisualTitlesTheReadersCannotTake) {
  const std::string good = "title: Good Video\nitem: V 6900000 19.95\n";
  // In the long case no single text passes the limit: the 10 characters of the title and 4090 of
  // notes make 4100, above 4094. The blank after \xCC matters too, as a hex digit there would be
  // read as part of the escape.
  struct { std::string text; bool ok; } cases[] = {
      {good, true},
      {"title: Long notes\nnotes: " + std::string(4090, 'x') + "\nitem: V 6900000 19.95\n", false},
      {"title: Separator \xCC inside\nitem: V 6900000 19.95\n", false},
  };
  fs::path src = fs::temp_directory_path() / ("qob-catbuild-avsrc-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000));
  fs::path out = src.string() + "-out";
  for (auto& c : cases) {
    std::ofstream(src, std::ios::binary) << c.text;
    std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild --av-source " + src.string() + " " + out.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()) == 0, c.ok) << c.text.substr(0, 40);
  }
  fs::remove(src);
  fs::remove_all(out);
}

// Every index: keys ascending over the walk, pointers at the right records,
// links between pages right; trees of more than one level.
TEST(CatalogBuilder, IndexesAreSortedMultiLevelTrees) {
  struct Case {
    const char* args;
    const char* file;
    CatIndexShape shape;
    // Lowest accepted level of the root page: 1 means a root above leaves, 2 at least one more
    // layer of pages between them.
    int min_root_level;
    // Whether a run of equal keys must cross from one leaf page to another. It is checked both
    // ways, so a sample that no longer has such a run in DEWEY.IDX fails as well.
    bool dup_across_leaves;
  } cases[] = {
      {"", "DEWEY.IDX", CAT_IX_DEWEY, 1, true},
      {"", "BOOKNO.IDX", CAT_IX_BOOKNO, 1, false},
      {"", "ISBN.IDX", CAT_IX_ISBN, 1, false},
      {"", "KEYWORD.IDX", CAT_IX_KEYWORD, 1, false},
      {"--synthetic 6000", "DEWEY.IDX", CAT_IX_DEWEY, 2, true},
      {"--synthetic 6000", "ISBN.IDX", CAT_IX_ISBN, 2, false},
      {"--synthetic 6000", "LC.IDX", CAT_IX_LC, 1, false},
  };
  // Catalogs by builder arguments, so cases with the same arguments share one build.
  std::map<std::string, fs::path> dirs;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " " + c.file);
    // The directory name depends only on whether there are arguments. A second, different set of
    // arguments would delete the synthetic catalog already in use, so it would need a name of its
    // own.
    if (!dirs.count(c.args)) dirs[c.args] = build_catalog(c.args[0] ? "ix-synthetic" : "ix-sample", c.args);
    const fs::path& dir = dirs[c.args];
    std::string misc = slurp(dir / "BOOKMISC.DAT"), titl = slurp(dir / "BOOKTITL.DAT"), ptr = slurp(dir / "KEYWORD.PTR");
    TreeWalk w = walk(slurp(dir / c.file), c.shape);
    EXPECT_GE(w.root_level, c.min_root_level);
    EXPECT_TRUE(w.links_ok);
    ASSERT_FALSE(w.leaves.empty());
    bool dup_across = false;
    for (size_t i = 1; i < w.leaves.size(); ++i) {
      // Equal neighbours are allowed here, since several titles may share a Dewey number.
      EXPECT_LE(w.leaves[i - 1].key, w.leaves[i].key);
      if (w.leaves[i - 1].key == w.leaves[i].key && w.leaves[i - 1].page != w.leaves[i].page) dup_across = true;
    }
    EXPECT_EQ(dup_across, c.dup_across_leaves);
    std::string name = c.file;
    for (size_t i = 0; i < w.leaves.size(); ++i) {
      const Leaf& l = w.leaves[i];
      // Keyword leaves point into KEYWORD.PTR, not at a misc record, so they get their own checks
      // and skip the rest of the loop.
      if (name == "KEYWORD.IDX") {
        // Postings of a key run up to the next key's first posting.
        int32_t end = i + 1 < w.leaves.size() ? w.leaves[i + 1].value : static_cast<int32_t>(ptr.size());
        ASSERT_LT(l.value, end);
        // A posting is a 4-byte misc offset and one byte of kind bits. Keys with values 40 and 55
        // leave three postings for the first, at 40, 45 and 50; this needs the postings to lie in
        // key order.
        ASSERT_EQ((end - l.value) % 5, 0);
        for (int32_t p = l.value; p < end; p += 5) {
          int32_t off = get32(ptr, static_cast<size_t>(p));
          EXPECT_EQ(off % CAT_MISC_LEN, 0);
          EXPECT_LT(static_cast<size_t>(off), misc.size());
          EXPECT_NE(ptr[static_cast<size_t>(p) + 4], 0);
        }
        continue;
      }
      ASSERT_EQ(l.value % CAT_MISC_LEN, 0);
      ASSERT_LT(static_cast<size_t>(l.value), misc.size());
      TitleRecord t;
      // The leaf holds an offset into BOOKMISC.DAT. Dividing by CAT_MISC_LEN gives the record
      // number, which times CAT_TITLE_LEN finds the same title in BOOKTITL.DAT.
      std::memcpy(&t, titl.data() + static_cast<size_t>(l.value / CAT_MISC_LEN) * CAT_TITLE_LEN, sizeof t);
      // Keys equal the stored field byte for byte, blanks included. LC.IDX has no such comparison;
      // for it only the order, links and offsets are checked.
      if (name == "DEWEY.IDX") { EXPECT_EQ(l.key, std::string(t.dewey, 10)); }
      if (name == "BOOKNO.IDX") { EXPECT_EQ(l.key, std::string(t.misc.item, 6)); }
      if (name == "ISBN.IDX") { EXPECT_EQ(l.key, std::string(t.isbn, 10)); }
    }
  }
  for (auto& [args, dir] : dirs) fs::remove_all(dir);
}

// Words of the sample reach the titles they came from with their kinds.
TEST(CatalogBuilder, KeyWordsFindTheirTitles) {
  fs::path dir = build_catalog("kw", "");
  std::string titl = slurp(dir / "BOOKTITL.DAT"), ptr = slurp(dir / "KEYWORD.PTR");
  TreeWalk w = walk(slurp(dir / "KEYWORD.IDX"), CAT_IX_KEYWORD);
  // Returns the 50-character titles of the postings under `word` whose kind shares a bit with
  // `kind`. It scans all leaves and does not search down the tree, so a wrong inner key would not
  // show here.
  auto find = [&](const std::string& word, uint8_t kind) {
    std::vector<std::string> titles;
    std::string key = word;
    // Keys are 15 characters wide, filled with blanks; a longer word would be cut to that length.
    key.resize(15, ' ');
    for (size_t i = 0; i < w.leaves.size(); ++i) {
      if (w.leaves[i].key != key) continue;
      int32_t end = i + 1 < w.leaves.size() ? w.leaves[i + 1].value : static_cast<int32_t>(ptr.size());
      for (int32_t p = w.leaves[i].value; p < end; p += 5)
        if (static_cast<uint8_t>(ptr[static_cast<size_t>(p) + 4]) & kind) {
          size_t rec = static_cast<size_t>(get32(ptr, static_cast<size_t>(p)) / CAT_MISC_LEN);
          // The title text starts at byte 48 of the record and keeps its trailing blanks, so the
          // wanted title is padded to 50 before the comparison.
          titles.push_back(std::string(titl.data() + rec * CAT_TITLE_LEN + 48, 50));
        }
    }
    return titles;
  };
  // One title is looked up by author, illustrator, subject word and publisher, so a posting filed
  // under the wrong kind is noticed.
  struct { const char* word; uint8_t kind; const char* title; } cases[] = {
      {"VOLCANOES", CAT_KIND_TITLE, "Volcanoes: Fire from the Earth"},
      {"SECRET", CAT_KIND_TITLE, "The Secret of the Silver Fox"},
      {"OKAFOR,AMARA", CAT_KIND_AUTHOR, "The Great Flood of Mill River"},
      {"LINDEN,GRETA", CAT_KIND_ILLUSTRATOR, "The Great Flood of Mill River"},
      {"FLOODS", CAT_KIND_WORDS, "The Great Flood of Mill River"},
      {"HARROW", CAT_KIND_PUBLISHER, "The Great Flood of Mill River"},
  };
  for (auto& c : cases) {
    std::vector<std::string> found = find(c.word, c.kind);
    std::string want = c.title;
    want.resize(50, ' ');
    EXPECT_NE(std::find(found.begin(), found.end(), want), found.end()) << c.word;
  }
  // Stop words and one-letter words are not keys.
  EXPECT_TRUE(find("THE", 0xFF).empty());
  EXPECT_TRUE(find("OF", 0xFF).empty());
  fs::remove_all(dir);
}

}  // namespace
