// Test helpers of the audiovisual search: the key index read straight from
// the raw AVIX.IDX and AVPTR.DAT bytes, and title records from AVAN.DAT,
// for references that do not go through the catalog access modules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace avsearch_testing {

struct RawIndex {
  struct Key {
    std::string type, key;  // key blank-padded to 15
    std::vector<int16_t> items;
  };
  std::vector<Key> keys;

  void load(const std::string& ix, const std::string& ptr) {
    size_t n = ix.size() / 21;
    for (size_t r = 0; r < n; r++) {
      const char* rec = ix.data() + r * 21;
      if (std::string(rec, 2) == "00") continue;
      int32_t from, to = static_cast<int32_t>(ptr.size());
      std::memcpy(&from, rec + 17, 4);
      if (r + 1 < n) std::memcpy(&to, rec + 21 + 17, 4);
      Key k{std::string(rec, 2), std::string(rec + 2, 15), {}};
      for (int32_t p = from; p + 6 <= to; p += 6) {
        int16_t item;
        std::memcpy(&item, ptr.data() + p + 4, 2);
        k.items.push_back(item);
      }
      keys.push_back(k);
    }
  }
  // Item keys of the postings of every key of the type that match.
  std::set<int16_t> items(const std::string& type, const std::function<bool(const std::string&)>& match) const {
    std::set<int16_t> out;
    for (const Key& k : keys)
      if (k.type == type && match(k.key)) out.insert(k.items.begin(), k.items.end());
    return out;
  }
  // Postings of an item among the keys of the type that match.
  std::map<int16_t, int> counts(const std::string& type,
                                const std::function<bool(const std::string&)>& match) const {
    std::map<int16_t, int> out;
    for (const Key& k : keys)
      if (k.type == type && match(k.key))
        for (int16_t i : k.items) out[i]++;
    return out;
  }
};

inline std::string pad15(const std::string& s) { return (s + std::string(15, ' ')).substr(0, 15); }

// The fixed fields of the title record at an offset of AVAN.DAT and its
// first texts (title, publisher, author).
struct RawTitle {
  int16_t key = 0;
  std::string item[4];
  int32_t price[4] = {0, 0, 0, 0};
  std::string title, publisher, author;
};
inline RawTitle raw_title(const std::string& avan, int32_t offset) {
  RawTitle t;
  if (offset < 0 || static_cast<size_t>(offset) + 112 > avan.size()) return t;
  const char* r = avan.data() + offset;
  for (int s = 0; s < 4; s++) {
    std::string item(r + 22 + 11 * s, 11);
    t.item[s] = item.substr(0, item.find_last_not_of(' ') + 1);
    std::memcpy(&t.price[s], r + 66 + 4 * s, 4);
  }
  std::memcpy(&t.key, r + 110, 2);
  std::string text(r + 112, std::min<size_t>(avan.size() - static_cast<size_t>(offset) - 112, 4096));
  std::string* f[3] = {&t.title, &t.publisher, &t.author};
  size_t at = 0;
  for (std::string* x : f) {
    size_t e = text.find('\xCC', at);
    if (e == std::string::npos) break;
    *x = text.substr(at, e - at);
    at = e + 1;
  }
  return t;
}

}  // namespace avsearch_testing
