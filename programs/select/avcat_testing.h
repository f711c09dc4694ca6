// Test helper: the audiovisual titles of an AVAN.DAT read straight from its
// bytes (a reader of its own, independent of the annotation module), and
// list entries made of them, for whole-program tests that check the bytes
// the programs write.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "titles/entries.h"

namespace avcat_testing {

struct Title {
  int32_t offset = 0;
  int16_t key = 0;
  int pieces = 0;
  std::string item[4];  // trimmed
  int32_t price[4] = {0, 0, 0, 0};
  char language[4] = {0, 0, 0, 0};
  std::string title, publisher, author;
};

inline std::string trimmed(const char* p, size_t n) {
  std::string s(p, n);
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

inline std::vector<Title> read_titles(const std::string& avan_path) {
  std::ifstream in(avan_path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  std::vector<Title> out;
  size_t at = 0;
  while (at + 113 <= b.size()) {
    size_t end = b.find(static_cast<char>(0xD3), at + 112);
    if (end == std::string::npos) break;
    Title t;
    t.offset = static_cast<int32_t>(at);
    t.pieces = static_cast<signed char>(b[at]);
    std::memcpy(&t.key, b.data() + at + 110, 2);
    for (int s = 0; s < 4; s++) {
      t.item[s] = trimmed(b.data() + at + 22 + 11 * s, 11);
      std::memcpy(&t.price[s], b.data() + at + 66 + 4 * s, 4);
      t.language[s] = b[at + 82 + s];
    }
    std::vector<std::string> texts;
    size_t p = at + 112;
    for (int f = 0; f < 6; f++) {
      size_t sep = b.find(static_cast<char>(0xCC), p);
      texts.push_back(b.substr(p, sep - p));
      p = sep + 1;
    }
    t.title = texts[0];
    t.publisher = texts[1];
    t.author = texts[2];
    out.push_back(t);
    at = end + 1;
  }
  return out;
}

inline const Title* find(const std::vector<Title>& all, const std::string& title) {
  for (const Title& t : all)
    if (t.title == title) return &t;
  return nullptr;
}

// The entry every writer makes for a slot of a title.
inline AvListEntry entry(const Title& t, int slot, int16_t quantity = 1, char mark = 0) {
  AvListEntry e{};
  e.item_key = static_cast<int16_t>(t.key + slot);
  std::memset(e.item_number, ' ', sizeof e.item_number);
  std::memcpy(e.item_number, t.item[slot].data(), std::min<size_t>(12, t.item[slot].size()));
  e.quantity = quantity;
  e.slot = static_cast<char>(slot);
  e.mark = mark;
  e.reserved = -1;
  e.title_offset = t.offset;
  e.price = t.price[slot];
  return e;
}

inline std::string item_of(const AvListEntry& e) { return trimmed(e.item_number, sizeof e.item_number); }

}  // namespace avcat_testing
