#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/search/engine.h"

namespace {

std::string bytes(const char* k) { return std::string(k, 15); }
std::string pad(const char* s, char fill) {
  std::string r(s);
  r.resize(15, fill);
  return r;
}

TEST(SelScanKey, NamesWordsAndPrefixes) {
  struct Case {
    const char* text;
    bool word;
    std::string key;
    bool has_end;
    std::string end;
  } cases[] = {
      // A name finds every key that begins with it.
      {"SMITH", false, pad("SMITH", '\0'), true, pad("SMITI", '\0')},
      // A word finds the key equal to it.
      {"SMITH", true, pad("SMITH", ' '), true, pad("SMITH", ' ').substr(0, 14) + "!"},
      // '*' makes a word a prefix.
      {"SMITH*", true, pad("SMITH", '\0'), true, pad("SMITI", '\0')},
      // A '*' in the first place is an ordinary character.
      {"*AB", true, pad("*AB", ' '), true, pad("*AB", ' ').substr(0, 14) + "!"},
      // '}' + 1 is 126: it carries into the character before.
      {"AB}", false, pad("AB}", '\0'), true, pad("AC ", '\0')},
      {"}}", false, pad("}}", '\0'), false, pad("  ", '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SelScanKey k;
    sel_scan_key(c.text, (int)strlen(c.text), c.word, &k);
    EXPECT_EQ(bytes(k.key), c.key);
    EXPECT_EQ(k.has_end, c.has_end);
    if (c.has_end) {
      EXPECT_EQ(bytes(k.end), c.end);
    }
  }
  SelScanKey k;
  sel_scan_key("ABCDEFGHIJKLMNOPQRS", 19, false, &k);  // cut to 15
  EXPECT_EQ(bytes(k.key), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(bytes(k.end), "ABCDEFGHIJKLMNP");
}

std::vector<SelHit> hits(std::initializer_list<int> titles) {
  std::vector<SelHit> r;
  for (int t : titles) {
    SelHit h{};
    h.title = t;
    r.push_back(h);
  }
  return r;
}
std::vector<int> titles(const std::vector<SelHit>& r) {
  std::vector<int> t;
  for (const SelHit& h : r) t.push_back(h.title);
  return t;
}

TEST(SelSets, SortAndIntersect) {
  std::vector<SelHit> a = hits({7, 3, 5, 3, 9});
  sel_sort_by_title_number(&a);
  EXPECT_EQ(titles(a), (std::vector<int>{3, 3, 5, 7, 9}));
  sel_intersect_results(&a, hits({3, 7, 8}));
  EXPECT_EQ(titles(a), (std::vector<int>{3, 7}));
  std::vector<SelHit> b = hits({1, 2});
  sel_intersect_results(&b, hits({}));
  EXPECT_TRUE(b.empty());
}

}  // namespace
