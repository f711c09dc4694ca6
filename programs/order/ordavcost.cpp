/*
 * Prices the packages and theft detection marked in a list header, and puts the values typed into
 * call-number texts in place of their underscores. Both halves read only the header passed in, but
 * the text functions also need the tables ord_short_texts and ord_long_texts loaded first. A text
 * request goes through a range check, then filled, which asks ord_locate_fill_in where the blank
 * is and which header bytes hold its value. The same locator serves ord_find_fill_in, so that
 * editing and display agree on the offset.
 */
#include "programs/order/ordavcost.h"

#include <cstring>

#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordtext.h"

namespace {

// NUL and blank both count as unmarked. The cast keeps bytes from 0x80 up marked where char is
// signed.
bool marked(const ListHeader* h, int at) { return static_cast<unsigned char>(ord_bytes(h)[at]) > ' '; }

const char kRun30[] = "______________________________";
const char kRun6[] = "______";

// The text with its fill-in replaced, cut to width.
std::string filled(const ListHeader* h, const char* text, int r, int c, int width) {
  std::string t = text ? text : "";
  OrdFillIn f = ord_locate_fill_in(text, r, c);
  if (f.offset >= 0) {
    const char* v = ord_bytes(h) + f.offset;
    size_t at = static_cast<size_t>(f.position), len = static_cast<size_t>(f.length);
    if (f.length == 1) {
      t[at] = *v >= '1' && *v <= '9' ? *v : '3';
    } else if (static_cast<unsigned char>(v[0]) > ' ') {
      // Only the first byte decides whether a value is present, so one that starts with a blank
      // leaves the underscores. As that byte is above blank, the trimming stops at length 1 at the
      // latest.
      int n = f.length;
      while (n > 0 && static_cast<unsigned char>(v[n - 1]) <= ' ') --n;
      std::string value(v, static_cast<size_t>(n));
      // The tail closes up behind a short value: "The prefix ______ before kits" with "AV    "
      // becomes "The prefix AV before kits".
      t = t.substr(0, at) + value + t.substr(at + len);
    }
  }
  // Cutting after the replacement lets a short value bring more of the tail into view.
  if (t.size() > static_cast<size_t>(width)) t.resize(static_cast<size_t>(width));
  return t;
}

}  // namespace

int64_t ord_av_cents_per_item(const ListHeader* h) {
  int64_t cents = 0;
  if (marked(h, AV_PACKAGES + 0)) cents += marked(h, AV_FULL_SET_AUTOMATION) ? 247 : 198;
  if (marked(h, AV_PACKAGES + 1)) cents += marked(h, AV_FULL_SET_CARD_KIT) ? 247 : 198;
  if (marked(h, AV_PACKAGES + 2)) cents += marked(h, AV_FULL_SET_COMPLETE) ? 547 : 498;
  char theft = ord_bytes(h)[AV_THEFT];
  // strchr also finds the terminating NUL, so without the first test a zero byte would be charged
  // 35 cents.
  if (theft != 0 && std::strchr("*ABC", theft)) cents += 35;
  return cents;
}

int64_t ord_processing_cost_av(const ListHeader* h, int64_t total_qty) {
  int64_t per_item = ord_av_cents_per_item(h);
  if (total_qty <= 0 || per_item == 0) return 0;
  // Dividing first keeps the multiplication below from overflowing on a huge quantity; the zero
  // test above keeps the divisor valid.
  if (total_qty > ORD_MONEY_MAX / per_item) return ORD_MONEY_MAX;
  int64_t cost = per_item * total_qty;
  return cost > ORD_MONEY_MAX ? ORD_MONEY_MAX : cost;
}

const char* const ord_av_call_category_names[AV_CALL_CATEGORIES + 1] = {
    "",
    "Subject headings",
    "Classification",
    "Classification Prefix Used",
    "Fiction",
    "Nonfiction",
    "Individual Biography",
    "Collective Biography",
    "Easy Readers (Fiction)",
    "Short Story Collections",
    "Cataloging Treatment for Sets"};

const char ORD_AV_CALL_KEY[] = "audiovisual call number specifications";

OrdFillIn ord_locate_fill_in(const char* text, int r, int c) {
  OrdFillIn none{-1, 0, -1};
  if (!text || r < 1 || r > AV_CALL_CATEGORIES || c < 0 || c >= ORD_AV_CALL_CHOICES) return none;
  // The longest run is looked for first, because a run of 30 also contains a run of 6 and a single
  // underscore. A run found in a category that does not take it ends the search with no fill-in.
  if (const char* p = std::strstr(text, kRun30)) {
    // Category 3 gives 3072 + 90 + 94 = 3256, category 9 gives 3436.
    if (r >= 3 && r <= 9) return {static_cast<int>(p - text), 30, 3072 + 30 * r + 94};
    return none;
  }
  if (const char* p = std::strstr(text, kRun6)) {
    if (r == 3 && c >= 1 && c <= 4) return {static_cast<int>(p - text), 6, 3072 + 30 * c + 34};
    return none;
  }
  if (const char* p = std::strchr(text, '_')) {
    if (r >= 4 && r <= 9) return {static_cast<int>(p - text), 1, 3072 + r + 44};
  }
  return none;
}

// The range check comes before the table is indexed. Short and long texts of one choice may have
// the blank in different positions.
OrdFillIn ord_find_fill_in(char kind, int r, int c) {
  if ((kind != 'S' && kind != 'L') || r < 1 || r > AV_CALL_CATEGORIES || c < 0 || c >= ORD_AV_CALL_CHOICES)
    return {-1, 0, -1};
  return ord_locate_fill_in(kind == 'S' ? ord_short_texts[r][c] : ord_long_texts[r][c], r, c);
}

std::string ord_fill_in_text_short(const ListHeader* h, int r, int c) {
  if (r < 1 || r > AV_CALL_CATEGORIES || c < 0 || c >= ORD_AV_CALL_CHOICES) return "";
  return filled(h, ord_short_texts[r][c], r, c, ORD_FILL_SHORT_WIDTH);
}

std::string ord_fill_in_text_long(const ListHeader* h, int r, int c) {
  if (r < 1 || r > AV_CALL_CATEGORIES || c < 0 || c >= ORD_AV_CALL_CHOICES) return "";
  return filled(h, ord_long_texts[r][c], r, c, ORD_FILL_LONG_WIDTH);
}
