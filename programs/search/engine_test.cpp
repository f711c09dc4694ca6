// The search engine against a reference filter written straight from the
// rules, on the sample catalog: for every criteria set of the table both
// must find the same titles.
#include "programs/search/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

#include "lib/screen/screen_testing.h"
#include "platform/platform.h"
#include "programs/select/critfile.h"
#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so it shows up as a wrong size or an empty
// catalog.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample catalog, loaded whole for the reference.
struct Catalog {
  // Search records and title records are both in title-number order: title n is element n - 1 of
  // either.
  std::vector<MiscRecord> misc;
  std::vector<TitleRecord> titles;
  std::string kit;
  std::vector<int32_t> cdrom;
  // KEYWORD.IDX leaf entries in key order, and the posting file.
  std::vector<std::pair<std::string, int32_t>> keys;
  std::string ptr;
};

void load(const fs::path& dir, Catalog* c) {
  std::string m = slurp(dir / "BOOKMISC.DAT"), t = slurp(dir / "BOOKTITL.DAT");
  // Sized by whole records of 24 and 160 bytes; a partial record at the end is left out.
  c->misc.resize(m.size() / 24);
  memcpy(c->misc.data(), m.data(), c->misc.size() * 24);
  c->titles.resize(t.size() / 160);
  memcpy(c->titles.data(), t.data(), c->titles.size() * 160);
  c->kit = slurp(dir / "BOOKKIT.DAT");
  std::string cd = slurp(dir / "CDROMPTR.DAT");
  c->cdrom.resize(cd.size() / 4);
  memcpy(c->cdrom.data(), cd.data(), c->cdrom.size() * 4);
  c->ptr = slurp(dir / "KEYWORD.PTR");
  // Leaf pages: level byte 0; used slots first.
  std::string ix = slurp(dir / "KEYWORD.IDX");
  // A page of 1024 bytes holds 53 slots of a 15-byte key and a 4-byte value, 1007 bytes in all;
  // the level byte is five bytes further on, at 1012.
  const int K = 15, S = 53;
  for (size_t page = 0; page + 1024 <= ix.size(); page += 1024) {
    const char* p = ix.data() + page;
    if (p[S * (K + 4) + 5] != 0) continue;
    for (int s = 0; s < S; s++) {
      int32_t v;
      memcpy(&v, p + s * (K + 4) + K, 4);
      // A negative value marks the first unused slot, and the rest of the page is unused too.
      if (v < 0) break;
      c->keys.emplace_back(std::string(p + s * (K + 4), K), v);
    }
  }
  // Pages are read in file order, but postings() takes the end of a key's postings from the entry
  // after it, so the keys must be in order first.
  std::stable_sort(c->keys.begin(), c->keys.end());
}

// Titles of the postings of every key accepted by match.
std::set<int32_t> postings(const Catalog& c, uint8_t kinds,
                           const std::function<bool(const std::string&)>& match) {
  // A key's postings run from its own value to the value of the next key, and those of the last
  // key to the end of the file.
  std::set<int32_t> out;
  for (size_t i = 0; i < c.keys.size(); i++) {
    if (!match(c.keys[i].first)) continue;
    size_t end = i + 1 < c.keys.size() ? (size_t)c.keys[i + 1].second : c.ptr.size();
    for (size_t p = (size_t)c.keys[i].second; p + 5 <= end; p += 5) {
      if (!((uint8_t)c.ptr[p + 4] & kinds)) continue;
      int32_t off;
      memcpy(&off, c.ptr.data() + p, 4);
      // Turns a byte offset into a title number: offset 48 is the third record of 24 bytes, so
      // title 3.
      out.insert(off / 24 + 1);
    }
  }
  return out;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

// A name finds every key beginning with it; a word the key equal to it, or
// with '*' every key beginning with what stands before the '*'.
std::set<int32_t> word_titles(const Catalog& c, std::string w, bool name, uint8_t kinds) {
  // Cut to the key length before the '*' is looked for, so a '*' after the fifteenth character has
  // no effect.
  if (w.size() > 15) w.resize(15);
  // The search starts at the second character: a '*' in first place is an ordinary character.
  size_t star = w.find('*', 1);
  bool prefix = name || star != std::string::npos;
  if (star != std::string::npos) w.resize(star);
  return postings(c, kinds, [&](const std::string& key) {
    // Keys are padded to 15 bytes, so the padding has to go before a whole word can be equal to
    // one.
    return prefix ? key.compare(0, w.size(), w) == 0 : rtrim(key) == w;
  });
}

std::set<int32_t> intersect(const std::set<int32_t>& a, const std::set<int32_t>& b) {
  std::set<int32_t> r;
  // Needs both inputs sorted, which a std::set guarantees.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(r, r.begin()));
  return r;
}

bool marked(char c) { return c == '*'; }

// The criteria filter, straight from the rules.
bool ref_filter(const CriteriaBlock& b, const CritTables& t, const MiscRecord& m) {
  // Each block below rejects the title or falls through to the next, so a title must pass all of
  // them; the class test at the end gives the final answer.
  bool cd = b.title_type == '2';
  // The first table row with the record's code decides. A code that is in no row is not rejected.
  for (size_t i = 0; i < t.interest.size(); i++)
    if (t.interest[i].code == std::string(m.interest, 2)) {
      if (!marked(b.interest[i])) return false;
      break;
    }
  // Levels are compared in tenths: "3.5" becomes 35. An empty lower field counts as 0 and an empty
  // upper one as 99.
  int lo = crit_empty(b.level_low) ? 0 : (b.level_low[0] - '0') * 10 + (b.level_low[2] - '0');
  int hi = crit_empty(b.level_high) ? 99 : (b.level_high[0] - '0') * 10 + (b.level_high[2] - '0');
  std::string in(m.interest, 2);
  // A record without a level (0 or less) still passes when the upper limit is 99 and its interest
  // code is YA, AD or PF.
  if ((m.reading < lo || m.reading > hi) &&
      !(m.reading <= 0 && hi == 99 && (in == "YA" || in == "AD" || in == "PF")))
    return false;
  int ylo = atoi(b.year_low), yhi = atoi(b.year_high);
  int ea = (int)crit_u16(b.earliest_allowed), la = (int)crit_u16(b.latest_allowed);
  // A year outside 0 to 99 is unknown; such a title passes if the years asked for cover the whole
  // allowed span.
  if (m.year < 0 || m.year > 99) {
    if (!(ylo <= ea && yhi >= la)) return false;
  } else {
    int y = cat_publication_year(m.year, ea);
    if (y < ylo || y > yhi) return false;
  }
  // Takes the first binding row whose code contains the record's type; a type of zero matches no
  // row.
  int book = -1;
  for (size_t i = 0; i < t.binding.size() && book < 0; i++)
    if (m.type && t.binding[i].code.find(m.type) != std::string::npos) book = (int)i;
  bool is_cd = false;
  for (const CritCode& e : t.cdrom)
    if (m.type && e.code.find(m.type) != std::string::npos) is_cd = true;
  if (book >= 0) {
    if (cd || !marked(b.binding[book])) return false;
  } else if (is_cd) {
    if (!cd) return false;
  } else {
    if (cd) return false;
    // A type found in neither table can pass in a book search alone, and then just when every
    // binding is marked.
    for (size_t i = 0; i < t.binding.size(); i++)
      if (!marked(b.binding[i])) return false;
  }
  if (b.min_reviews > 0) {
    // Sources in groups: a continuation entry ("XY*") belongs to the one before.
    const std::vector<CritCode>& rv = cd ? t.rom_review : t.book_review;
    // Each row gets the index of the row that leads its group: with "XY" in row 0 and "XY*" in row
    // 1, both have group 0.
    std::vector<int> group(rv.size());
    for (size_t i = 0; i < rv.size(); i++) {
      bool cont = i > 0 && rv[i].abbr.size() >= 3 && rv[i].abbr[2] == '*' &&
                  rv[i].abbr.compare(0, 2, rv[(size_t)group[i - 1]].abbr, 0, 2) == 0;
      group[i] = cont ? group[i - 1] : (int)i;
    }
    // Counting in sets of groups makes several reviews from one source count once.
    std::set<int> found, found_marked, marked_groups;
    for (size_t i = 0; i < rv.size(); i++) {
      if (marked(b.reviews[i])) marked_groups.insert(group[i]);
      for (char code : m.reviews)
        if (code == rv[i].code[0]) {
          found.insert(group[i]);
          if (marked(b.reviews[i])) found_marked.insert(group[i]);
        }
    }
    // Marking a source and its continuation counts as one marked source.
    // The source's own mark is met by any review of the source, the mark of
    // a continuation only by that continuation's code (above).
    int nmarked = std::min<int>(b.sources_marked, (int)marked_groups.size());
    // A group's number is the row of its leading source, so this reads the mark of the source
    // itself.
    for (int g : found)
      if (marked(b.reviews[g])) found_marked.insert(g);
    int nf = (int)found.size(), mf = (int)found_marked.size();
    // Enough marked sources pass; so does a title reviewed by every marked source if unmarked ones
    // make up the number. With a minimum of 2 and one source marked, a review there and one
    // elsewhere are enough.
    if (!(mf >= b.min_reviews || (mf >= nmarked && nf >= b.min_reviews))) return false;
  }
  if (!cd) {
    // Row 0 stands for a blank language code, whatever the table holds there. A language in no row
    // depends on the mark for other languages.
    int lang = -1;
    for (size_t i = 0; i < t.language.size() && lang < 0; i++)
      if ((i == 0 ? ' ' : t.language[i].code[0]) == m.language) lang = (int)i;
    if (lang >= 0 ? !marked(b.languages[lang]) : !marked(b.other_language)) return false;
  }
  uint8_t c = m.class_bits;
  const char* k = b.classes;
  // One marked class that fits is enough. The second class is met by the absence of bits: 0x21 &
  // 0xD6 is 0, so class bits of 0x21 pass it.
  return (marked(k[0]) && (c & 0x10)) || (marked(k[1]) && !(c & 0xD6)) || (marked(k[2]) && (c & 0x80)) ||
         (marked(k[3]) && (c & 0x04)) || (marked(k[4]) && (c & 0x02)) || (marked(k[5]) && (c & 0x40)) ||
         (marked(k[6]) && (c & 0x08)) || (marked(k[7]) && (c & 0x01)) || (marked(k[8]) && (c & 0x20));
}

std::string upper(std::string s) {
  for (char& ch : s) ch = (char)toupper((unsigned char)ch);
  return s;
}

// The phrase test on a kit text: every ','-separated part, '+' read as a
// blank and cut at a '*' after its first character, found in any case.
bool ref_phrase(const std::string& entry, const std::string& text) {
  // With the entry "moonlight+parade" the text must contain "moonlight parade" as one run of
  // characters, in capitals or not.
  std::string t = upper(text);
  size_t s = 0;
  while (s <= entry.size()) {
    size_t e = entry.find(',', s);
    if (e == std::string::npos) e = entry.size();
    std::string part = entry.substr(s, e - s);
    std::replace(part.begin(), part.end(), '+', ' ');
    size_t star = part.find('*', 1);
    if (star != std::string::npos) part.resize(star);
    // Empty parts are passed over, so an entry with nothing in it matches every text.
    if (!part.empty() && t.find(upper(part)) == std::string::npos) return false;
    s = e + 1;
  }
  return true;
}

std::vector<int32_t> reference(const Catalog& c, const CriteriaBlock& a, const CriteriaBlock& b,
                               const CritTables& t) {
  bool cd = b.title_type == '2';
  // Pass criteria: the lists ANDed, each the OR of its entries.
  auto lists = [&](bool with_dewey, bool* any) {
    // The any flag is kept apart from the set, because a list that was used and found nothing must
    // not count as unused.
    std::set<int32_t> r;
    *any = false;
    auto and_in = [&](const std::set<int32_t>& s) {
      r = *any ? intersect(r, s) : s;
      *any = true;
    };
    struct L {
      const char* first;
      int size;
      bool name;
      uint8_t kinds;
    } ls[4] = {{b.authors[0], 16, true, 0x80}, {b.illustrators[0], 16, true, 0x02},
               {b.publishers[0], 31, false, 0x20}, {b.words[0], 50, false, 0x5C}};
    for (const L& l : ls) {
      std::set<int32_t> uni;
      bool used = false;
      for (int i = 0; i < 10; i++) {
        std::string e(l.first + i * l.size, strnlen(l.first + i * l.size, (size_t)l.size));
        // Blank entries do not count as used, so a list of blanks leaves the candidates as they
        // are.
        if (e.empty() || (unsigned char)e[0] <= ' ') continue;
        used = true;
        std::set<int32_t> er;
        if (l.name) {
          er = word_titles(c, e, true, l.kinds);
        } else {
          bool first = true;
          size_t s = 0;
          while (s < e.size()) {
            size_t x = e.find(',', s);
            if (x == std::string::npos) x = e.size();
            std::set<int32_t> w = word_titles(c, e.substr(s, x - s), false, l.kinds);
            er = first ? w : intersect(er, w);
            first = false;
            s = x + 1;
          }
        }
        // Within a list one matching entry is enough, so the entries are united before the list is
        // ANDed in.
        uni.insert(er.begin(), er.end());
      }
      if (used) and_in(uni);
    }
    // The second pass calls this with false and so ignores the ranges.
    if (with_dewey) {
      std::set<int32_t> uni;
      bool used = false;
      for (int i = 0; i < 10; i++) {
        char from[10] = {0};
        memcpy(from, b.dewey[i][0], strnlen(b.dewey[i][0], 8));
        if ((unsigned char)from[0] <= ' ') continue;
        used = true;
        // Goes through the title records themselves instead of DEWEY.IDX, so an error in the
        // engine's index walk cannot be repeated here.
        for (size_t n = 0; n < c.titles.size(); n++) {
          const char* d = c.titles[n].dewey;
          if ((unsigned char)d[0] <= ' ') continue;  // no Dewey number
          // The lower end is padded with zero bytes, so "590.000" followed by blanks is not below
          // it. The upper end is compared on seven characters, which takes in longer numbers that
          // begin with it.
          if (memcmp(d, from, 10) >= 0 && memcmp(d, b.dewey[i][1], 7) <= 0) uni.insert((int32_t)n + 1);
        }
      }
      if (used) and_in(uni);
    }
    return r;
  };
  // The starting set when no list is used: for CD-ROM the titles in the pointer file, for books
  // every record.
  std::vector<int32_t> all;
  if (cd)
    for (int32_t off : c.cdrom) all.push_back(off / 24 + 1);
  else
    for (size_t n = 0; n < c.misc.size(); n++) all.push_back((int32_t)n + 1);
  bool any;
  std::set<int32_t> cand = lists(true, &any);
  if (!any) cand = std::set<int32_t>(all.begin(), all.end());
  bool include = false;
  for (int i = 0; i < 10; i++) include |= (unsigned char)b.dewey[i][0][0] >= '!';
  // Classes 0 and 6 are the ones that ask for a second pass.
  if (include && (marked(b.classes[0]) || marked(b.classes[6]))) {
    std::set<int32_t> p2 = lists(false, &any);
    if (!any) p2 = std::set<int32_t>(all.begin(), all.end());
    for (int32_t n : p2)
      if (c.misc[(size_t)n - 1].class_bits & 0x18) cand.insert(n);
  }
  // Phrases come from the entries as typed, keeping '+'.
  std::vector<std::string> phrases;
  bool plus = false;
  for (int i = 0; i < 10; i++) {
    // Works on a copy, because normalizing changes the text in place; the last byte is set to zero
    // so that the string functions stop there.
    char w[50];
    memcpy(w, a.words[i], 50);
    w[49] = 0;
    cat_normalize_keys(w, ", .-", 1);
    // Entries after the first empty one are not read as phrases.
    if (!w[0]) break;
    phrases.push_back(w);
    plus |= strchr(w, '+') != nullptr;
  }
  unsigned pages_lo = (unsigned)atoi(b.pages_low), pages_hi = (unsigned)atoi(b.pages_high);
  std::vector<int32_t> out;
  for (int32_t n : cand) {
    const TitleRecord& tr = c.titles[(size_t)n - 1];
    // Applied to titles from both passes, so the sets above need no test of their own for years,
    // reviews and the like.
    if (!ref_filter(b, t, c.misc[(size_t)n - 1])) continue;
    if (cd) {
      bool all_marked = true, ok = false;
      // The platform stands in the first five characters of the author field of a CD-ROM title.
      std::string a5(tr.author, 5);
      std::string word = "-" + a5.substr(a5.find_first_not_of(' ') == std::string::npos ? 5 : a5.find_first_not_of(' '));
      // Put between dashes for the comparison: "AB CD" gives "-AB-", which is not found inside a
      // longer "-ABC-".
      word = word.substr(0, word.find(' ')) + "-";
      for (size_t i = 0; i < t.platform.size(); i++) {
        all_marked &= marked(b.binding[i]);
        if (marked(b.binding[i]) && t.platform[i].code.find(word) != std::string::npos) ok = true;
      }
      // With every platform marked there is no restriction, and even a title of unknown platform
      // stays.
      if (!all_marked && !ok) continue;
    }
    if (pages_lo != 0 && (tr.pages < pages_lo || tr.pages > pages_hi)) continue;
    bool excluded = false;
    // A row excludes titles when both of its ends are filled in; both ends belong to the excluded
    // range.
    for (int i = 0; i < 10; i++)
      if ((unsigned char)b.dewey[i][2][0] > ' ' && (unsigned char)b.dewey[i][3][0] > ' ' &&
          memcmp(tr.dewey, b.dewey[i][2], 7) >= 0 && memcmp(tr.dewey, b.dewey[i][3], 7) <= 0)
        excluded = true;
    if (excluded) continue;
    if (plus) {
      std::string text = c.kit.substr((size_t)tr.kit_offset, 4096);
      size_t end = text.find('\x1d');
      // The second end mark is looked for just when the first is not found in the text.
      if (end == std::string::npos) end = text.find('\xd3');
      if (end != std::string::npos) text.resize(end);
      bool ok = false;
      // One matching entry keeps the title, just as in the engine's last weeding pass.
      for (const std::string& p : phrases) ok |= ref_phrase(p, text);
      if (!ok) continue;
    }
    out.push_back(n);
  }
  return out;
}

// Builds a catalog in a temporary directory once for the suite, and loads it both into the
// engine's tables and into the plain copy that the reference reads.
class EngineDifferential : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { build(""); }
  // The catalog made by qob-catbuild with the given options.
  static void build(const std::string& options) {
    // Each test runs in a process of its own, possibly at the same time.
    dir_ = fs::temp_directory_path() / ("qob_engine_" + std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "CAT");
    std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild " + options + " " + (dir_ / "CAT").string() +
                      " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Remembered before the change, as TearDownTestSuite has to go back there.
    old_ = fs::current_path();
    // The catalog path set below is relative, so the engine finds its files, and writes its work
    // files, in the current directory.
    fs::current_path(dir_);
    DeviceConfig cfg;
    cfg_device_defaults(&cfg);
    snprintf(cfg.storage, sizeof cfg.storage, "HHHHHH");
    snprintf(cfg.fixed_dir, sizeof cfg.fixed_dir, "CAT\\");
    cat_build_paths(&cfg, &cat_paths);
    cat_title_reclen = 160;
    cat_load_table_from(cat_paths.qobtable);
    cat_load_stop_from(cat_paths.qobstop);
    // Takes its tables from the loaded catalog tables, so it has to follow the two loads above.
    crit_tables_from_catalog(&tables_);
    cat_ = Catalog{};  // a suite run after another loads its own catalog
    load(dir_ / "CAT", &cat_);
    plat_test_reset();
  }
  static void TearDownTestSuite() {
    // Leaves the directory before it is deleted.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static fs::path dir_, old_;
  static CritTables tables_;
  static Catalog cat_;

  // The engine finds the reference's titles, each once, with the item
  // number and price of their records. Returns how many.
  static size_t expect_reference_titles(char type, void (*enter)(CriteriaBlock&)) {
    // The entries go into a as a user would type them, and b is the normalized form; engine and
    // reference get the same pair.
    CriteriaBlock a, b;
    crit_init(&a, type, 1996, 6, 1, 10, 0, 0);
    enter(a);
    crit_normalize(a, type, crit_table_counts(tables_, type),
                   [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
    std::vector<SelHit> found;
    EXPECT_TRUE(sel_run_search(a, b, tables_, &found));
    std::vector<int32_t> got;
    for (const SelHit& h : found) got.push_back(h.title);
    std::vector<int32_t> sorted = got;
    // Sorted so that duplicates become neighbours and the list can be compared with the reference,
    // which is in ascending order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "duplicates";
    std::vector<int32_t> want = reference(cat_, a, b, tables_);
    EXPECT_EQ(sorted, want);
    for (const SelHit& h : found) {
      const MiscRecord& m = cat_.misc[(size_t)h.title - 1];
      // The length is given because the six characters have no terminator.
      EXPECT_EQ(std::string(h.item, 6), std::string(m.item, 6));
      EXPECT_EQ((int32_t)h.price, cat_price_cents(m));
    }
    return found.size();
  }
};
fs::path EngineDifferential::dir_, EngineDifferential::old_;
CritTables EngineDifferential::tables_;
Catalog EngineDifferential::cat_;

void text(char* f, int w, int k, const char* s) { crit_store(f, w, k, s, true); }
void dewey(char* f, const char* s) { crit_store(f, 7, 1, s, false); }
void marks(char* m, int n, const char* which) {
  // Clears every mark first, so the letters name the complete choice: "acd" marks entries 0, 2 and
  // 3 and no others.
  memset(m, 0, (size_t)n);
  for (const char* p = which; *p; p++) m[*p - 'a'] = '*';
}

TEST_F(EngineDifferential, SameTitlesAsTheReference) {
  // The lambdas capture nothing, so they convert to plain function pointers and each case stays
  // one row of the table.
  struct Case {
    const char* what;
    char type;
    void (*enter)(CriteriaBlock&);
  } cases[] = {
      {"everything", '1', [](CriteriaBlock&) {}},
      {"an author", '1', [](CriteriaBlock& a) { text(a.authors[0], 15, 1, "Rutledge"); }},
      {"two authors", '1',
       [](CriteriaBlock& a) {
         text(a.authors[0], 15, 1, "Winslow, M");
         text(a.authors[1], 15, 1, "Redfern");
       }},
      {"an author and a publisher", '1',
       [](CriteriaBlock& a) {
         text(a.authors[0], 15, 1, "R");
         text(a.publishers[0], 30, 1, "Quillon Press");
       }},
      {"an illustrator", '1', [](CriteriaBlock& a) { text(a.illustrators[0], 15, 1, "Amsel"); }},
      {"an unknown author ends the lists", '1',
       [](CriteriaBlock& a) {
         // The author leaves the result empty, so the engine never looks the word up; the
         // reference gets the same by intersecting.
         text(a.authors[0], 15, 1, "Zzyzx");
         text(a.words[0], 49, 1, "friendship");
       }},
      {"words", '1', [](CriteriaBlock& a) { text(a.words[0], 49, 1, "animals friendship"); }},
      {"a partial word", '1', [](CriteriaBlock& a) { text(a.words[0], 49, 1, "frien*"); }},
      {"a whole word is not a prefix", '1', [](CriteriaBlock& a) { text(a.words[0], 49, 1, "frien"); }},
      {"a phrase", '1',
       [](CriteriaBlock& a) {
         text(a.words[0], 49, 1, "moonlight+parade");
         // Has no '+', but as soon as one entry has one, this entry is also searched for in the
         // text.
         text(a.words[1], 49, 1, "friendship");
       }},
      {"a Dewey range", '1',
       [](CriteriaBlock& a) {
         dewey(a.dewey[0][0], "500.000");
         dewey(a.dewey[0][1], "599.999");
       }},
      {"ranges with an exclusion", '1',
       [](CriteriaBlock& a) {
         dewey(a.dewey[0][0], "500.000");
         dewey(a.dewey[0][1], "699.999");
         dewey(a.dewey[1][1], "031.999");
         // The excluded part lies inside the first range, so these titles are found by the index
         // and dropped by the weeding.
         dewey(a.dewey[0][2], "550.000");
         dewey(a.dewey[0][3], "599.999");
       }},
      {"pass 2: fiction outside the ranges", '1',
       [](CriteriaBlock& a) {
         // Marks classes 0, 1 and 6; together with the range below this brings on the second pass.
         marks(a.classes, 9, "abg");
         dewey(a.dewey[0][0], "590.000");
         dewey(a.dewey[0][1], "599.999");
       }},
      {"pass 2 with a word", '1',
       [](CriteriaBlock& a) {
         marks(a.classes, 9, "ab");
         // The word still limits the second pass; the range alone is left out there.
         text(a.words[0], 49, 1, "animals");
         dewey(a.dewey[0][0], "500.000");
       }},
      {"pages", '1',
       [](CriteriaBlock& a) {
         text(a.pages_low, 4, 2, "100");
         text(a.pages_high, 4, 2, "250");
       }},
      {"years and levels", '1',
       [](CriteriaBlock& a) {
         text(a.year_low, 4, 1, "1990");
         text(a.year_high, 4, 1, "1994");
         // Read as 30 to 69 by the reference.
         crit_store(a.level_low, 3, 1, "3.0", false);
         crit_store(a.level_high, 3, 1, "6.9", false);
       }},
      {"reviews", '1',
       [](CriteriaBlock& a) {
         // Three sources are marked and two reviews asked for, so a title does not need all three.
         marks(a.reviews, 100, "acd");
         a.sources_marked = 3;
         a.min_reviews = 2;
       }},
      {"reviews with a continuation", '1',
       [](CriteriaBlock& a) {
         marks(a.reviews, 100, "ab");
         // Both rows are counted here although they form one source, which makes the filter lower
         // the number to the groups really marked.
         a.sources_marked = 2;
         a.min_reviews = 1;
       }},
      {"the continuation alone: its own reviews only", '1',
       [](CriteriaBlock& a) {
         marks(a.reviews, 100, "b");
         a.sources_marked = 1;
         a.min_reviews = 1;
       }},
      {"languages", '1',
       [](CriteriaBlock& a) {
         // Leaves entry 0, the blank code, unmarked, so titles without a language code must be
         // dropped.
         marks(a.languages, 50, "bc");
         a.other_language = '*';
       }},
      {"classifications", '1', [](CriteriaBlock& a) { marks(a.classes, 9, "dei"); }},
      {"interest and bindings", '1',
       [](CriteriaBlock& a) {
         marks(a.interest, 20, "bc");
         marks(a.binding, 20, "ac");
       }},
      {"CD-ROM platforms", '2', [](CriteriaBlock& a) { marks(a.binding, 20, "a"); }},
      {"CD-ROM with a word", '2',
       [](CriteriaBlock& a) {
         // A single letter with '*' takes in every key that begins with it, which makes for a long
         // run of postings.
         text(a.words[0], 49, 1, "a*");
         marks(a.binding, 20, "cd");
       }},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, as all cases share one set of expectations.
    SCOPED_TRACE(c.what);
    expect_reference_titles(c.type, c.enter);
  }
}

// On a generated catalog of 6,000 titles (several windows of search
// records) the hits of an author lie far apart: the trimming and the
// fiction pass read only the records they need and still find the
// reference's titles.
class EngineOnGeneratedCatalog : public EngineDifferential {
 protected:
  // Hides the base suite's set-up, so this suite runs on its own catalog. At 1365 records a
  // window, 6000 titles take five windows.
  static void SetUpTestSuite() { build("--synthetic 6000"); }
};

TEST_F(EngineOnGeneratedCatalog, ScatteredHitsAreTrimmedRight) {
  struct Case {
    const char* what;
    void (*enter)(CriteriaBlock&);
    size_t at_least;
  } cases[] = {
      {"an author's titles of some years", [](CriteriaBlock& a) {
         // The name comes from the index, but the years are tested in trim, so each scattered hit
         // needs its search record.
         text(a.authors[0], 15, 1, "Pikeott");
         text(a.year_low, 4, 1, "1984");
         text(a.year_high, 4, 1, "1994");
       }, 5},
      {"two authors, some interest levels", [](CriteriaBlock& a) {
         text(a.authors[0], 15, 1, "Quistard");
         text(a.authors[1], 15, 1, "Vanceer");
         marks(a.interest, 20, "bcd");
       }, 5},
      {"pass 2: an author's fiction", [](CriteriaBlock& a) {
         // Here the second pass gets its titles from the index too, and reads the search record of
         // each to test its class.
         marks(a.classes, 9, "abg");
         text(a.authors[0], 15, 1, "Tamura");
         dewey(a.dewey[0][0], "500.000");
         dewey(a.dewey[0][1], "599.999");
       }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lower bound keeps a case from passing when engine and reference both find nothing.
    EXPECT_GE(expect_reference_titles('1', c.enter), c.at_least);
  }
}

// The result file: header fields from the first title, totals that do not
// fit their fields held at the largest value they show, one entry a hit.
TEST_F(EngineDifferential, ResultFileHeaderAndEntries) {
  struct Case {
    size_t hits;
    uint32_t price;
    const char* titles;
    const char* price_text;
  } cases[] = {
      {0, 0, "    -", "      -   "},
      {3, 1250, "    3", "     37.50"},
      {100, 16777215, "  100", "9999999.99"},  // 1,677,721,500 cents do not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hits);
    std::vector<SelHit> r;
    for (size_t i = 0; i < c.hits; i++) {
      SelHit h{};
      // Title numbers run from 1 to 200 and start over, so the first hit is title 1 and the header
      // must show the first record of the catalog.
      h.title = (int32_t)(i % 200) + 1;
      memcpy(h.item, "123456", 6);
      // Flags the first hit alone, so the paperback count must be 1 whatever the number of hits.
      h.flags = i == 0 ? 1 : 0;
      h.price = c.price;
      r.push_back(h);
    }
    sel_write_result_file(r, '2');
    std::string f = slurp(dir_ / "$$$$$$$$.1");
    // A header of 4096 bytes and 32 for each entry: three hits make 4192.
    ASSERT_EQ(f.size(), 4096 + 32 * c.hits);
    EXPECT_EQ(f.substr(42, 4), "   -");
    EXPECT_EQ(f.substr(375, 5), c.titles);
    EXPECT_EQ(f.substr(386, 10), c.price_text);
    EXPECT_EQ(f[466], '2');
    if (c.hits == 0) {
      // Covers author and title together, 15 + 50 bytes from offset 286.
      EXPECT_EQ(f.substr(286, 65), std::string(65, ' '));
      continue;
    }
    EXPECT_EQ(f.substr(286, 15), std::string(cat_.titles[0].author, 15));
    EXPECT_EQ(f.substr(301, 50), std::string(cat_.titles[0].title, 50));
    EXPECT_EQ(f.substr(455, 5), "    1");  // one paperback
    int32_t title, key;
    int16_t qty;
    // Reads the second entry, since title 2 there also proves the spacing of the entries.
    memcpy(&title, f.data() + 4096 + 32, 4);
    memcpy(&key, f.data() + 4096 + 32 + 4, 4);
    memcpy(&qty, f.data() + 4096 + 32 + 16, 2);
    EXPECT_EQ(title, 2);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(qty, 1);
    EXPECT_EQ(f.substr(4096 + 32 + 20, 6), "123456");
  }
}

// A weeding pass shows its own count: one that keeps nothing ends on 0, not
// on the count of the pass before it.
TEST_F(EngineDifferential, WeedingPassShowsItsOwnCount) {
  CriteriaBlock a, b;
  crit_init(&a, '1', 1996, 6, 1, 10, 0, 0);
  text(a.authors[0], 15, 1, "Rutledge");
  // A page range of 1 to 1 drops every title of this author, so the last weeding pass has to end
  // on 0 after a trimming that kept some.
  text(a.pages_low, 4, 2, "1");
  text(a.pages_high, 4, 2, "1");
  crit_normalize(a, '1', crit_table_counts(tables_, '1'),
                 [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
  std::vector<SelHit> found;
  ASSERT_TRUE(sel_run_search(a, b, tables_, &found));
  EXPECT_TRUE(found.empty());
  // Read from the screen, because the count shown is what this test is about; the empty result
  // alone would not reveal a stale number.
  EXPECT_EQ(screen_test_row(1, 0, 21), "comparing     -0      ");
}

// A criteria set that finds something in each case, so the table above
// does not pass by finding nothing everywhere.
TEST_F(EngineDifferential, CasesFindTitles) {
  CriteriaBlock a, b;
  crit_init(&a, '1', 1996, 6, 1, 10, 0, 0);
  text(a.authors[0], 15, 1, "Rutledge");
  crit_normalize(a, '1', crit_table_counts(tables_, '1'),
                 [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
  std::vector<SelHit> found;
  ASSERT_TRUE(sel_run_search(a, b, tables_, &found));
  EXPECT_GE(found.size(), 3u);
}

}  // namespace
