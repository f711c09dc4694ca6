// Test helpers for the audiovisual screens on the sample catalog: the
// catalog's titles as the annotation module reads them, audiovisual work
// lists, and the editor's usual set-up.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/screen/screen.h"
#include "programs/select/avcat.h"
#include "programs/select/avedit.h"
#include "services/startup.h"
#include "titles/fixture_test.h"

namespace av_testing {

struct Title {
  int32_t offset;
  int16_t key;
  int pieces;
  std::string title, author, publisher, reviews;
  std::string item[4];
  int32_t price[4];
  char format[4];
};

// Every title of the sample catalog in file order (read once).
inline const std::vector<Title>& titles(const ttl_testing::Installation& inst) {
  static std::vector<Title> all;
  if (all.empty()) {
    inst.start_up();
    cat_av_annotation_open();
    while (cat_av_annotation_next() > 0) {
      const AvTitle& t = cat_av_title;
      Title x{t.offset, t.title_key, t.pieces, t.title, t.author, t.publisher, t.reviews, {}, {}, {}};
      for (int s = 0; s < 4; s++) {
        x.item[s] = t.item[s];
        x.price[s] = t.price[s];
        x.format[s] = t.format[s];
      }
      all.push_back(x);
    }
    cat_av_annotation_close();
  }
  return all;
}

inline const Title& find(const ttl_testing::Installation& inst, const std::string& title) {
  for (const Title& t : titles(inst))
    if (t.title == title) return t;
  ADD_FAILURE() << "no title " << title;
  static Title none{};
  return none;
}

// A list entry for a slot of a title (as every writer makes it).
inline AvListEntry entry(const Title& t, int slot, int16_t quantity = 1) {
  AvListEntry e{};
  e.item_key = static_cast<int16_t>(t.key + slot);
  std::memset(e.item_number, ' ', 12);
  std::memcpy(e.item_number, t.item[slot].data(), t.item[slot].size());
  e.quantity = quantity;
  e.slot = static_cast<char>(slot);
  e.reserved = -1;
  e.title_offset = t.offset;
  e.price = t.price[slot];
  return e;
}

inline AvHandEntry hand(const std::string& title, const std::string& author, const std::string& publisher,
                        int32_t price, int16_t quantity = 1, const std::string& item = "") {
  AvHandEntry h;
  std::memset(&h, 0, sizeof h);
  auto fill = [](char* dst, size_t n, const std::string& s) {
    std::memset(dst, ' ', n);
    std::memcpy(dst, s.data(), std::min(n, s.size()));
  };
  fill(h.item_number, 12, item);
  fill(h.author, 20, author);
  fill(h.title, 50, title);
  fill(h.publisher, 15, publisher);
  h.quantity = quantity;
  h.price = price;
  return h;
}

inline bool is_audio(const AvListEntry& e) { return e.item_number[7] > ' '; }

// The work files of an audiovisual list: a header with its totals (as the
// recount gives them), the entries and the hand entries.
inline void write_work_list(const ttl_testing::Installation& inst, const std::vector<AvListEntry>& entries,
                            const std::vector<AvHandEntry>& hands = {}, const char* list_number = "   -",
                            const char* catalog_id = nullptr) {
  ListHeader h;
  lst_init_header(&h);
  if (catalog_id) std::memcpy(h.dir.catalog_id, catalog_id, 6);
  std::memcpy(h.dir.list_number, list_number, 4);
  h.dir.title_type = '4';
  ListTotals t{};
  t.titles = static_cast<int64_t>(entries.size() + hands.size());
  for (const AvListEntry& e : entries) ttl_totals_add(&t, ttl_entry_share(e.quantity, e.price, is_audio(e)), 1);
  for (const AvHandEntry& x : hands) ttl_totals_add(&t, ttl_entry_share(x.quantity, x.price, 0), 1);
  ttl_write_totals(&h, t);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(AvListEntry));
  ttl_testing::write_all(inst.host("TEMP/$$$$$$$$.1"), bytes);
  std::filesystem::remove(inst.host("TEMP/$$$$$$$$.6"));
  if (!hands.empty())
    ttl_testing::write_all(inst.host("TEMP/$$$$$$$$.6"),
                           std::string(reinterpret_cast<const char*>(hands.data()), hands.size() * sizeof(AvHandEntry)));
}

inline std::vector<AvListEntry> read_entries(const std::filesystem::path& list_file) {
  std::string bytes = ttl_testing::read_all(list_file);
  std::vector<AvListEntry> out;
  for (size_t off = sizeof(ListHeader); off + sizeof(AvListEntry) <= bytes.size(); off += sizeof(AvListEntry)) {
    AvListEntry e;
    std::memcpy(&e, bytes.data() + off, sizeof e);
    out.push_back(e);
  }
  return out;
}

inline std::vector<AvHandEntry> read_hands(const std::filesystem::path& hand_file) {
  std::string bytes = ttl_testing::read_all(hand_file);
  std::vector<AvHandEntry> out(bytes.size() / sizeof(AvHandEntry));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(AvHandEntry));
  return out;
}

// A fixed text field without its leading and trailing blanks.
inline std::string field(const char* f, size_t n) {
  std::string s(f, n);
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') + 1 - a);
}

// The editor's set-up: the list window, the inputs, ttl_av_browse_list.
// menu_item 3 is series mode.
inline int browse(int32_t list_record, int changes, int menu_item = 2, int specific = 0) {
  cat_argc = 2;
  std::snprintf(cat_argv[0], CAT_ARG_LEN, "%i", menu_item);
  std::snprintf(cat_argv[1], CAT_ARG_LEN, "3");
  vid_open_window(2, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
  ttl_list_record = list_record;
  ttl_changes = changes;
  ttl_specific_mode = specific;
  return ttl_av_browse_list();
}

}  // namespace av_testing
