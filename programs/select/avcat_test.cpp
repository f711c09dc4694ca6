// The audiovisual catalog modules on small hand-written files.
#include "programs/select/avcat.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lib/files/fio_testkit.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace {

using std::string;

void put32(string& b, int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void put16(string& b, int16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }

string fixed(const string& s, size_t w) {
  string f = s.substr(0, std::min(w, s.size()));
  f.resize(w, ' ');
  return f;
}

// One key of a hand-written index: its type, key and postings.
struct Key {
  string type, key;
  std::vector<std::pair<int32_t, int16_t>> postings;
};

// AVIX.IDX and AVPTR.DAT from a directory (record numbers per type 1..n)
// and the keys in file order.
void write_index(const std::vector<int32_t>& dir, const std::vector<Key>& keys) {
  string ix, ptr;
  for (int32_t d : dir) {
    ix += "00" + fixed("", 15);
    put32(ix, d);
  }
  for (const Key& k : keys) {
    ix += k.type + fixed(k.key, 15);
    put32(ix, static_cast<int32_t>(ptr.size()));
    for (auto [off, key] : k.postings) {
      put32(ptr, off);
      put16(ptr, key);
    }
  }
  FioTest::spit("AVIX.IDX", ix);
  FioTest::spit("AVPTR.DAT", ptr);
}

std::vector<std::pair<int32_t, int16_t>> search(const char* type, const char* from,
                                                const char* thru, int len) {
  std::vector<std::pair<int32_t, int16_t>> out;
  if (cat_av_index_find(type, from, thru, len)) {
    do out.push_back({cat_av_posting.title_offset, cat_av_posting.item_key});
    while (cat_av_index_next() && out.size() < 100);
  }
  EXPECT_EQ(cat_av_posting.title_offset, -1);
  EXPECT_EQ(cat_av_posting.item_key, -1);
  return out;
}

class AvCatalog : public FioTest {
 protected:
  void SetUp() override {
    FioTest::SetUp();
    std::snprintf(cat_paths.avix, sizeof cat_paths.avix, "AVIX.IDX");
    std::snprintf(cat_paths.avptr, sizeof cat_paths.avptr, "AVPTR.DAT");
    std::snprintf(cat_paths.avan, sizeof cat_paths.avan, "AVAN.DAT");
  }
  void TearDown() override {
    cat_av_index_close();
    cat_av_annotation_close();
    FioTest::TearDown();
  }
};

// Types 06 and 11 have keys; 13 is the last type and runs to the end of the
// file (its next directory value is negative). Type 08's entry is 0, and
// type 07 is empty with a next value of 0 (counted as the end).
// Records: 1-13 directory, 14-18 type 06, 19 type 11, 20-21 type 13.
void sample_index() {
  std::vector<int32_t> dir = {14, 14, 14, 14, 14, 14, 19, 0, 19, 19, 19, 20, 20};
  write_index(dir, {
                       {"06", "SMITH", {{100, 4}, {200, 9}}},
                       {"06", "SMITHERS", {{300, 12}}},
                       {"06", "SMITHSON", {{400, 17}, {500, 20}}},
                       {"06", "SMYTH", {}},
                       {"06", "SNOW", {{600, 24}}},
                       {"11", "6104213", {{700, 28}}},
                       {"13", "ELEMENTARY", {{800, -32764}}},
                       {"13", "SECONDARY", {{900, -32767}, {1000, 32767}}},
                   });
}

using P = std::vector<std::pair<int32_t, int16_t>>;

TEST_F(AvCatalog, IndexFindsPostingsKeyByKey) {
  sample_index();
  cat_av_index_open();
  const int32_t* d = cat_av_type_directory();
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 14);
  EXPECT_EQ(d[13], 20);
  for (int i = 14; i <= 21; i++) EXPECT_EQ(d[i], -1) << i;

  struct {
    const char *type, *from, *thru;
    int len;
    P want;
  } cases[] = {
      // A prefix: every key beginning with SMITH, key by key in key order.
      {"06", "SMITH", "SMITH", 5, {{100, 4}, {200, 9}, {300, 12}, {400, 17}, {500, 20}}},
      // Whole keys: only SMITH.
      {"06", "SMITH", "SMITH", 15, {{100, 4}, {200, 9}}},
      {"06", "SMITHSON", "SMITHSON", 99, {{400, 17}, {500, 20}}},  // length clamped to 15
      // A key without postings ends the search, though SNOW is in range.
      {"06", "SMITHSON", "SO", 15, {{400, 17}, {500, 20}}},
      {"06", "SMYTH", "SMYTH", 15, {}},
      {"06", "SMITHY", "SMITHY", 15, {}},
      {"06", "A", "B", 15, {}},
      {"11", "6104", "6104", 4, {{700, 28}}},
      // The last type runs to the end of both files.
      {"13", " ", "~", 15, {{800, -32764}, {900, -32767}, {1000, 32767}}},
      {"13", "SECONDARY", "SECONDARY", 15, {{900, -32767}, {1000, 32767}}},
      // No result: a directory entry of 0, a type without a range, not two
      // digits, beyond 20, and the directory itself.
      {"07", " ", "~", 15, {}},
      {"08", " ", "~", 15, {}},
      {"14", " ", "~", 15, {}},
      {"1A", " ", "~", 15, {}},
      {"21", " ", "~", 15, {}},
      {"00", " ", "~", 15, {}},
      {"00", " ", "~", 0, {}},
      {"6", " ", "~", 15, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(c.type, c.from, c.thru, c.len), c.want) << c.type << " " << c.from << " " << c.len;

  EXPECT_TRUE(cat_av_code_first("06"));
  std::vector<string> codes;
  do codes.push_back(cat_av_code);
  while (cat_av_code_next());
  EXPECT_EQ(codes, (std::vector<string>{fixed("SMITH", 15), fixed("SMITHERS", 15), fixed("SMITHSON", 15),
                                        fixed("SMYTH", 15), fixed("SNOW", 15)}));
  EXPECT_EQ(cat_av_code[0], 0);
  EXPECT_FALSE(cat_av_code_first("07"));  // empty: the next record is of type 11
  EXPECT_FALSE(cat_av_code_first("08"));
  EXPECT_TRUE(cat_av_code_first("13"));
  EXPECT_TRUE(cat_av_code_next());
  EXPECT_FALSE(cat_av_code_next());
  cat_av_index_close();
  EXPECT_EQ(slurp("AVIX.IDX").size(), 21u * 21);
}

TEST_F(AvCatalog, MissingCatalogFilesAreNotFoundAndNeverCreated) {
  EXPECT_EQ(fails([] { cat_av_index_open(); }), "File not found");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Open");
  EXPECT_FALSE(exists("AVPTR.DAT"));
  EXPECT_FALSE(exists("AVIX.IDX"));
  EXPECT_EQ(fails([] { cat_av_annotation_open(); }), "File not found");
  EXPECT_FALSE(exists("AVAN.DAT"));
}

// ---------------------------------------------------------------------------
// Title records
// ---------------------------------------------------------------------------

struct Rec {
  int8_t pieces = 1;
  string year = "1994", dewey = "551.2", interest = "4-8";
  string item[4] = {"6104213", "", "", ""};
  int32_t price[4] = {5995, 0, 0, 0};
  string language = "    ", note[4] = {"PPR", "", "", ""}, format = "V   ";
  int16_t key = 40;
  string texts[6] = {"Volcanoes", "Lantern Hill", "Marsh, Eleanor", "VRQ;SLM", "Guide", "Lava."};
  int separators = 6;
};

string record(const Rec& r) {
  string b;
  b += static_cast<char>(r.pieces);
  b += fixed(r.year, 4) + fixed(r.dewey, 9) + fixed(r.interest, 8);
  for (const string& i : r.item) b += fixed(i, 11);
  for (int32_t p : r.price) put32(b, p);
  b += fixed(r.language, 4);
  for (const string& n : r.note) b += fixed(n, 5);
  b += fixed(r.format, 4);
  put16(b, r.key);
  for (int f = 0; f < 6; f++) {
    b += r.texts[f];
    if (f < r.separators) b += '\xCC';
  }
  b += '\xD3';
  return b;
}

// A record of exactly `len` bytes (len >= 120), its notes padded.
string record_of_length(int16_t key, size_t len) {
  Rec r;
  r.key = key;
  r.texts[5] = "";
  string b = record(r);
  r.texts[5] = string(len - b.size(), 'n');
  return record(r);
}

TEST_F(AvCatalog, RecordFieldsAreTrimmedCasedAndStripped) {
  Rec r;
  r.year = "1994\"";
  r.dewey = "551.2 ";
  r.interest = "K-3.";
  r.item[0] = "6104213a";
  r.item[2] = " 6104213  ";
  r.price[2] = -1;
  r.language = "sB  ";
  r.note[0] = "ppr";
  r.format = "va  ";
  r.key = -32768;
  r.texts[0] = "The End.";
  r.texts[1] = "Lantern Hill\"";
  r.texts[2] = "Marsh, E.\"";
  r.texts[3] = "VRQ;SLM.";
  r.texts[4] = "Guide.";
  r.texts[5] = "Lava flows.";
  spit("AVAN.DAT", record(r) + record(Rec{}));
  cat_av_annotation_open();
  ASSERT_EQ(cat_av_annotation_read(0), static_cast<int32_t>(record(r).size()));
  const AvTitle& t = cat_av_title;
  EXPECT_EQ(t.offset, 0);
  EXPECT_EQ(string(t.year), "1994");
  EXPECT_EQ(string(t.dewey), "551.2");
  EXPECT_EQ(string(t.interest), "K-3");
  EXPECT_EQ(string(t.item[0]), "6104213A");
  EXPECT_EQ(string(t.item[1]), "");
  EXPECT_EQ(string(t.item[2]), "6104213");
  EXPECT_EQ(t.price[0], 5995);
  EXPECT_EQ(t.price[2], -1);
  EXPECT_EQ(t.language[0], 'S');
  EXPECT_EQ(t.language[1], 'B');
  EXPECT_EQ(t.language[2], ' ');
  EXPECT_EQ(string(t.price_note[0]), "ppr");
  EXPECT_EQ(t.format[0], 'V');
  EXPECT_EQ(t.format[1], 'A');
  EXPECT_EQ(t.title_key, -32768);
  EXPECT_EQ(string(t.title), "The End.");          // a title keeps its period
  EXPECT_EQ(string(t.publisher), "Lantern Hill");  // a quote goes
  EXPECT_EQ(string(t.author), "Marsh, E");         // the quote, then the period
  EXPECT_EQ(string(t.reviews), "VRQ;SLM");
  EXPECT_EQ(string(t.supplement), "Guide");
  EXPECT_EQ(string(t.notes), "Lava flows.");       // the notes keep theirs
}

// Records of chosen lengths, so that they start and end around the 8 KB
// window halves; a scan and reads by offset find each of them.
TEST_F(AvCatalog, RecordsAcrossWindowBoundariesReadInSequenceAndByOffset) {
  // 0-4000, 4000-8192 (the next starts on the half), 8192-12292,
  // 12292-16442 (across the window's end), then on to the end.
  const size_t lengths[] = {4000, 4192, 4100, 4150, 4207, 200, 4207};
  string file;
  std::vector<std::pair<int32_t, int32_t>> where;  // offset, length
  int16_t key = 4;
  for (size_t len : lengths) {
    where.push_back({static_cast<int32_t>(file.size()), static_cast<int32_t>(len)});
    file += record_of_length(key, len);
    key = static_cast<int16_t>(key + 4);
  }
  // The last record ends exactly at the end of the second window.
  size_t rest = 16384 * 2 - file.size();
  ASSERT_GE(rest, 200u);
  while (rest > 4207) {
    where.push_back({static_cast<int32_t>(file.size()), 4000});
    file += record_of_length(key, 4000);
    key = static_cast<int16_t>(key + 4);
    rest -= 4000;
  }
  where.push_back({static_cast<int32_t>(file.size()), static_cast<int32_t>(rest)});
  file += record_of_length(key, rest);
  ASSERT_EQ(file.size(), 32768u);
  spit("AVAN.DAT", file);

  cat_av_annotation_open();
  size_t i = 0;
  int32_t len;
  while ((len = cat_av_annotation_next()) > 0) {
    ASSERT_LT(i, where.size());
    EXPECT_EQ(cat_av_title.offset, where[i].first) << i;
    EXPECT_EQ(len, where[i].second) << i;
    EXPECT_EQ(cat_av_title.title_key, 4 + 4 * static_cast<int>(i));
    i++;
  }
  EXPECT_EQ(i, where.size());
  EXPECT_EQ(cat_av_title.offset, -1);
  // Backwards by offset: each record, wherever the window stood.
  for (size_t k = where.size(); k-- > 0;) {
    EXPECT_EQ(cat_av_annotation_read(where[k].first), where[k].second) << k;
    EXPECT_EQ(cat_av_title.title_key, 4 + 4 * static_cast<int>(k));
  }
  // A read by offset, then the scan goes on from the record after it.
  ASSERT_GT(cat_av_annotation_read(where[2].first), 0);
  ASSERT_GT(cat_av_annotation_next(), 0);
  EXPECT_EQ(cat_av_title.offset, where[3].first);
  // The rewind starts the scan again.
  cat_av_annotation_load();
  ASSERT_GT(cat_av_annotation_next(), 0);
  EXPECT_EQ(cat_av_title.offset, 0);
}

TEST_F(AvCatalog, OverLongRecordParsesAndTheScanGoesOn) {
  Rec big;
  big.texts[0] = "Long One";
  big.texts[5] = string(5000, 'x');
  Rec next;
  next.key = 44;
  string file = record(big) + record(next);
  spit("AVAN.DAT", file);
  cat_av_annotation_open();
  ASSERT_EQ(cat_av_annotation_next(), static_cast<int32_t>(record(big).size()));
  EXPECT_EQ(string(cat_av_title.title), "Long One");
  EXPECT_EQ(string(cat_av_title.author), "Marsh, Eleanor");
  size_t head = std::strlen(cat_av_title.title) + std::strlen(cat_av_title.publisher) +
                std::strlen(cat_av_title.author) + std::strlen(cat_av_title.reviews) +
                std::strlen(cat_av_title.supplement) + 6;
  EXPECT_EQ(std::strlen(cat_av_title.notes), AV_TEXT_BUF - head);  // cut to the buffer
  ASSERT_GT(cat_av_annotation_next(), 0);
  EXPECT_EQ(cat_av_title.title_key, 44);
  EXPECT_EQ(cat_av_title.offset, static_cast<int32_t>(record(big).size()));
}

TEST_F(AvCatalog, MalformedRecordLeavesNoTitleAndEndsAScan) {
  Rec five;
  five.separators = 5;
  Rec good;
  good.key = 8;
  string file = record(good) + record(five) + record(good);
  spit("AVAN.DAT", file);
  cat_av_annotation_open();
  ASSERT_GT(cat_av_annotation_read(0), 0);
  EXPECT_EQ(cat_av_annotation_read(static_cast<int32_t>(record(good).size())), 0);
  EXPECT_EQ(cat_av_title.offset, -1);  // not the title read before
  EXPECT_EQ(string(cat_av_title.title), "");
  EXPECT_EQ(cat_av_title.price[0], 0);
  EXPECT_EQ(cat_av_annotation_read(-1), 0);
  EXPECT_EQ(cat_av_title.offset, -1);
  cat_av_annotation_load();
  EXPECT_GT(cat_av_annotation_next(), 0);
  EXPECT_EQ(cat_av_annotation_next(), 0);
  EXPECT_EQ(cat_av_annotation_next(), 0);
}

TEST_F(AvCatalog, ShortTitleFileEndsTheProgram) {
  spit("AVAN.DAT", string(115, 'x'));
  cat_av_annotation_open();
  EXPECT_EQ(fails([] { cat_av_annotation_next(); }), "File not found or too short");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Read");
  EXPECT_EQ(fio_test_dialogs.back().name, "AVAN.DAT");
  // One byte more is a file (of one malformed record).
  spit("AVAN.DAT", string(116, 'x'));
  cat_av_annotation_close();
  cat_av_annotation_open();
  EXPECT_EQ(cat_av_annotation_next(), 0);
}

TEST(AvCodes, FormatAbbreviationsAndLanguageNames) {
  const char table[] =
      "$$$$$$$ Audiovisual formats\r\nV  VHS  Videocassette\r\nA  CAS  Audiocassette\r\n"
      "$$$$$$$ Audiovisual languages\r\nE  English\r\nS  Spanish\r\n";
  cat_parse_table_text(table, sizeof table - 1);
  EXPECT_STREQ(cat_av_format_abbrev('A'), "CAS");
  EXPECT_STREQ(cat_av_format_abbrev('X'), "");
  EXPECT_STREQ(cat_av_format_abbrev(' '), "");
  EXPECT_STREQ(cat_av_language_name('S'), "Spanish");
  EXPECT_EQ(cat_av_language_name('E'), nullptr);  // the first entry is the blank code
  EXPECT_EQ(cat_av_language_name(' '), nullptr);
  char audio[12], video[12];
  std::memcpy(audio, "6104213A    ", 12);
  std::memcpy(video, "6104213     ", 12);
  EXPECT_TRUE(cat_av_is_audio(audio));
  EXPECT_FALSE(cat_av_is_audio(video));
  EXPECT_EQ(cat_av_item_key(-32768, 3), -32765);
  EXPECT_EQ(cat_av_item_key(32764, 3), 32767);
  cat_free_tables();
}

}  // namespace
