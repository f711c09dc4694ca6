// The audiovisual catalog modules on the sample catalog's files, as the
// catalog builder writes them: every key type the programs read, each
// posting pointing at a title that carries the key.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "programs/select/avcat.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/fixture_test.h"

namespace {

using ttl_testing::Installation;

// Reads exactly 15 bytes, so the pointer must reach a full key field. An all-blank key gives npos,
// which plus one wraps to 0, so the result is an empty string.
std::string key_text(const char* code) {
  std::string k(code, 15);
  return k.substr(0, k.find_last_not_of(' ') + 1);
}

// The words of a text in the index's form.
std::set<std::string> words(const char* text, int drop) {
  // One byte more than AV_TEXT_BUF, so a title text fits whole. strtok needs this writable copy.
  char buf[4096];
  std::snprintf(buf, sizeof buf, "%s", text);
  cat_normalize_keys(buf, ", .-+*", drop);
  std::set<std::string> out;
  // Words are cut to the 15-character key width, or a longer word would never equal its key.
  for (char* w = std::strtok(buf, ","); w; w = std::strtok(nullptr, ",")) out.insert(std::string(w).substr(0, 15));
  return out;
}

class AvSampleCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst.create("avsample")) GTEST_SKIP() << "no catalog builder";
    inst.start_up();
  }
  // Runs after a failed assertion or a skip too, so the tests leave closing to it.
  void TearDown() override {
    cat_av_index_close();
    cat_av_annotation_close();
    inst.destroy();
  }
  Installation inst;
};

TEST_F(AvSampleCatalog, EveryPostingPointsAtATitleThatCarriesItsKey) {
  cat_av_index_open();
  cat_av_annotation_open();
  const char* const types[] = {"02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13"};
  std::map<std::string, int> keys_of_type;
  std::set<int> item_keys;
  for (const char* type : types) {
    // The keys first (the enumeration and a search share the index).
    std::vector<std::string> keys;
    if (cat_av_code_first(type)) do keys.push_back(cat_av_code);
      while (cat_av_code_next());
    keys_of_type[type] = static_cast<int>(keys.size());
    for (const std::string& k : keys) {
      // Equal bounds at full length select this one key, so a key without postings fails here.
      ASSERT_TRUE(cat_av_index_find(type, k.c_str(), k.c_str(), 15)) << type << " '" << k << "'";
      do {
        AvPosting p = cat_av_posting;
        ASSERT_GT(cat_av_annotation_read(p.title_offset), 0) << type << " " << k;
        const AvTitle& t = cat_av_title;
        // The low two bits are the slot, for negative keys too: -32765 & 3 is 3, and -32765 - 3
        // gives the title key -32768.
        int slot = p.item_key & 3;
        ASSERT_EQ(p.item_key - slot, t.title_key);
        ASSERT_STRNE(t.item[slot], "");
        item_keys.insert(p.item_key);
        std::string key = key_text(k.c_str());
        std::string what = std::string(type) + " '" + key + "' " + t.title;
        // Types 09, 10 and 13 reach the default: for them just the title, slot and item checks
        // above apply.
        switch (std::atoi(type)) {
          case 2: EXPECT_EQ(key, t.year) << what; break;
          case 3: EXPECT_EQ(key, std::string(1, t.format[slot])) << what; break;
          // The added semicolons make the match cover a whole abbreviation, including the first
          // and last in the list.
          case 4: EXPECT_NE((std::string(";") + t.reviews + ";").find(";" + key + ";"), std::string::npos) << what;
                  break;
          case 5: EXPECT_EQ(key, std::string(1, t.language[slot]) == " " ? "" : std::string(1, t.language[slot])) << what; break;
          case 6: EXPECT_EQ(words(t.author, 0).count(key), 1u) << what; break;
          case 7: EXPECT_EQ(words(t.publisher, 1).count(key), 1u) << what; break;
          case 8: EXPECT_EQ(key, t.dewey) << what; break;
          case 11: EXPECT_EQ(key, t.item[slot]) << what; break;
          case 12: EXPECT_EQ(words(t.title, 1).count(key), 1u) << what; break;
          default: break;
        }
      } while (cat_av_index_next());
    }
  }
  for (const char* type : types) EXPECT_GT(keys_of_type[type], 0) << type;
  EXPECT_EQ(keys_of_type["10"], 4);  // the four classes
  // English titles are posted under the blank language key: the default
  // search finds them.
  ASSERT_TRUE(cat_av_index_find(AV_KEY_LANGUAGE, "", "", 15));
  // The empty bounds are padded to 15 blanks and compared in full, so the blank key alone matches.
  int english = 0;
  do english++;
  while (cat_av_index_next());
  EXPECT_GT(english, 150);
  EXPECT_FALSE(cat_av_index_find(AV_KEY_LANGUAGE, "E", "E", 15));

  // A scan of the title file: about 150 titles, one to four items each,
  // every item under its item number; keys past 32767 are negative.
  cat_av_annotation_load();
  int titles = 0, negative = 0;
  std::set<int> scanned;
  while (cat_av_annotation_next() > 0) {
    titles++;
    int items = 0;
    for (int s = 0; s < 4; s++)
      if (cat_av_title.item[s][0]) {
        items++;
        // Summed as int, giving the same signed value as the posting's item key. With the low bits
        // zero, the highest sum is 32764 + 3 = 32767.
        scanned.insert(cat_av_title.title_key + s);
      }
    EXPECT_GE(items, 1);
    if (cat_av_title.title_key < 0) negative++;
    EXPECT_STRNE(cat_av_title.title, "");
  }
  EXPECT_GE(titles, 140);
  EXPECT_GT(negative, 10);
  // Equality works both ways: each scanned item is posted under some key type, and no posting
  // names an item the scan missed.
  EXPECT_EQ(scanned, item_keys);
}

TEST_F(AvSampleCatalog, PrefixAndRangeSearches) {
  cat_av_index_open();
  cat_av_annotation_open();
  // Authors beginning with SMITH: Smith, Smithers and Smithson, key by key.
  std::set<std::string> authors;
  ASSERT_TRUE(cat_av_index_find(AV_KEY_AUTHOR, "SMITH", "SMITH", 5));
  do {
    ASSERT_GT(cat_av_annotation_read(cat_av_posting.title_offset), 0);
    // Keeps the text before the first comma, or all of it when there is none; the set merges
    // repeated surnames.
    authors.insert(std::string(cat_av_title.author).substr(0, std::string(cat_av_title.author).find(',')));
  } while (cat_av_index_next());
  EXPECT_EQ(authors, (std::set<std::string>{"Smith", "Smithers", "Smithson"}));
  // Core titles: the whole key type.
  int core = 0;
  ASSERT_TRUE(cat_av_index_find(AV_KEY_CORE, " ", "~", 15));
  do core++;
  while (cat_av_index_next());
  EXPECT_GT(core, 50);
  // Years 1990 to 1992.
  ASSERT_TRUE(cat_av_index_find(AV_KEY_YEAR, "1990", "1992", 15));
  do {
    ASSERT_GT(cat_av_annotation_read(cat_av_posting.title_offset), 0);
    EXPECT_GE(std::string(cat_av_title.year), "1990");
    EXPECT_LE(std::string(cat_av_title.year), "1992");
  } while (cat_av_index_next());
}

TEST_F(AvSampleCatalog, SeriesIndexNamesCatalogsSeriesAndTheirItems) {
  std::string b = ttl_testing::read_all(inst.host("CAT/AVSET.IDX"));
  ASSERT_EQ(b.size() % 10, 0u);
  // Records count from 1 and hold a 4-byte child, a 4-byte offset and a 2-byte code, so record 2
  // starts at byte 10. The caller keeps r within the file.
  auto rec = [&](int r, int32_t* child, int32_t* offset, int16_t* code) {
    size_t at = static_cast<size_t>(r - 1) * 10;
    std::memcpy(child, b.data() + at, 4);
    std::memcpy(offset, b.data() + at + 4, 4);
    std::memcpy(code, b.data() + at + 8, 2);
  };
  int32_t c2, off;
  int16_t code;
  rec(2, &c2, &off, &code);
  // Catalog records start at 2 and one closing record follows them, so the first series is record
  // catalogs + 3. With 4 catalogs: records 2 to 5, closing record 6, first series 7.
  int catalogs = c2 - 3;
  EXPECT_EQ(catalogs, cat_tables[CT_AV_CATALOG].count);
  cat_av_annotation_open();
  int series = 0, sold_separately = 0, empty = 0;
  for (int c = 2; c < 2 + catalogs; c++) {
    int32_t first, next;
    rec(c, &first, &off, &code);
    EXPECT_EQ(code, c - 2);
    // The next record's child ends this one's range, which is why the last catalog needs the
    // closing record.
    rec(c + 1, &next, &off, &code);
    for (int s = first; s < next; s++) {
      int32_t items, items_end;
      rec(s, &items, &off, &code);
      rec(s + 1, &items_end, &off, &code);
      // Read again because the line above overwrote off and code with those of record s + 1.
      rec(s, &items, &off, &code);
      ASSERT_GT(cat_av_annotation_read(off), 0);
      series++;
      EXPECT_EQ(code & ~3, cat_av_title.title_key);
      EXPECT_EQ(cat_av_title.pieces, items_end - items) << cat_av_title.title;
      if (cat_av_title.price[code & 3] <= 0) sold_separately++;
      if (items_end == items) empty++;
      // Copied because the item reads below replace the current title.
      std::string set_title = cat_av_title.title;
      for (int i = items; i < items_end; i++) {
        int32_t unused;
        rec(i, &unused, &off, &code);
        ASSERT_GT(cat_av_annotation_read(off), 0);
        EXPECT_EQ(code & ~3, cat_av_title.title_key);
        // rfind from position 0 tests for a prefix: an item's title must begin with the series
        // title, a colon and a blank.
        EXPECT_EQ(std::string(cat_av_title.title).rfind(set_title + ": ", 0), 0u) << cat_av_title.title;
      }
    }
  }
  EXPECT_GE(series, 8);
  EXPECT_GE(sold_separately, 1);
  EXPECT_EQ(empty, 1);
}

}  // namespace
