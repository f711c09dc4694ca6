/*
 * Prices the processing options of an order in cents and turns its stored choices into display
 * text. Both cost functions add up an amount per item, multiply it by the quantity and keep the
 * result within 0..ORD_MONEY_MAX. The text functions read the option texts by row and letter, 'A'
 * being entry 0, so those tables have to be loaded beforehand, and fill underscores with header
 * fields.
 */
#include "programs/order/ordcost.h"

#include <cstring>

#include "programs/order/ordblock.h"
#include "programs/order/ordtext.h"

namespace {

// Per-book cents of the packages 2..5 and the options 6..15.
constexpr int64_t kPackageCents[6] = {0, 0, 79, 34, 69, 59};

// Packages that contain option n (bit p set for package p).
int containers(int n) {
  // Bit p stands for package p: option 8 gives 4 + 32 = 36, packages 2 and 5.
  switch (n) {
    case 6: return 1 << 2 | 1 << 4 | 1 << 5;
    case 8: return 1 << 2 | 1 << 5;
    case 9: return 1 << 3 | 1 << 4;
    case 10: return 1 << 2 | 1 << 3 | 1 << 4;
    case 11: return 1 << 3 | 1 << 4;
    case 12: return 1 << 2 | 1 << 5;
    case 14: return 1 << 2 | 1 << 3 | 1 << 4 | 1 << 5;
    default: return 0;
  }
}

int64_t saturated(int64_t cents) {
  if (cents < 0) return 0;
  return cents > ORD_MONEY_MAX ? ORD_MONEY_MAX : cents;
}

// a x b for amounts that are already within the money range: a product
// beyond it saturates instead of overflowing.
int64_t times(int64_t a, int64_t b) {
  // Also keeps a zero b out of the division below.
  if (a <= 0 || b <= 0) return 0;
  // Dividing tests the size without forming the product. The result is one above the limit, which
  // saturated() brings back to the limit.
  if (a > ORD_MONEY_MAX / b) return ORD_MONEY_MAX + 1;
  return a * b;
}

int64_t nonnegative(int64_t v) { return v < 0 ? 0 : v; }

}  // namespace

int ord_package_contains(int p, int n) { return p >= 2 && p <= 5 && (containers(n) >> p & 1); }

int ord_option_contained(const ListHeader* h, int n) {
  for (int p = 2; p <= 5; ++p)
    if (ord_option_chosen(h, p) && ord_package_contains(p, n)) return 1;
  return 0;
}

int64_t ord_processing_cost(const ListHeader* h, int64_t total_qty, int64_t paperback_qty) {
  auto on = [&](int n) { return ord_option_chosen(h, n); };
  // Option 1 makes the whole cost zero, including the paperback and disk charges further down.
  if (on(1)) return 0;
  int64_t per_book = 0;
  for (int p = 2; p <= 5; ++p)
    if (on(p)) per_book += kPackageCents[p];
  // An option is charged only when no chosen package contains it. These conditions repeat the
  // table in containers(), so the two have to change together; options 7, 13 and 15 are in no
  // package and add their price regardless.
  if (on(6) && !on(2) && !on(4) && !on(5)) per_book += 50;
  if (on(7)) per_book += 5;
  if (on(8) && !on(2) && !on(5)) per_book += 5;
  if (on(9) && !on(3) && !on(4)) per_book += 5;
  if (on(10) && !on(2) && !on(3) && !on(4)) per_book += 30;
  if (on(11) && !on(3) && !on(4)) per_book += 5;
  if (on(12) && !on(2) && !on(5)) per_book += 20;
  if (on(13)) per_book += 5;
  if (on(14) && !on(2) && !on(3) && !on(4) && !on(5)) per_book += 5;
  if (on(15)) per_book += 35;
  // One surcharge for materials attached on their own; a package's own
  // materials are never attached separately.
  int attached = on(15);
  // Option 12 as 'A' counts as attached on its own, but not with package 2 or 5, which contain it.
  for (int n = 11; n <= 14; ++n)
    if (ord_option(h, n) == 'A' && !ord_option_contained(h, n)) attached = 1;
  // Package 5 does not waive the surcharge: with option 15 a book costs 59 + 35 + 30 = 124 cents,
  // so 10 books cost 1240.
  if (attached && !on(2) && !on(3) && !on(4) && !on(10)) per_book += 30;

  int64_t cost = times(per_book, nonnegative(total_qty));
  // The cost is clamped before each addition, so a sum stays near twice the limit at most and
  // cannot overflow.
  if (on(16)) cost = saturated(cost) + times(175, nonnegative(paperback_qty));
  // A flat amount per order, not multiplied by the quantity.
  if (ord_bytes(h)[OB_DISK_SIZE] == 'E') cost = saturated(cost) + 2000;
  return saturated(cost);
}

int64_t ord_processing_cost_cd(const ListHeader* h, int64_t total_qty, int64_t total_price) {
  struct Option {
    int n;
    int64_t cents;
  };
  static const Option kOptions[] = {{9, 85}, {6, 85}, {11, 5}, {14, 5}, {7, 5}, {13, 5}, {8, 20}};
  int64_t per_title = 0;
  for (const Option& o : kOptions)
    if (ord_option_chosen(h, o.n)) per_title += o.cents;
  // From 4 titles or 185.00 on, each title is 100 cents cheaper. Options 9 and 6 give 170 - 100 =
  // 70, while option 8 alone gives 20 - 100 = -80, which the next line raises to 0.
  if (total_qty >= 4 || total_price >= 18500) per_title -= 100;
  int64_t cost = times(nonnegative(per_title), nonnegative(total_qty));
  if (ord_bytes(h)[OB_DISK_SIZE] == 'E') cost = saturated(cost) + 2000;
  return saturated(cost);
}

// ---------------------------------------------------------------------------
// Option texts
// ---------------------------------------------------------------------------

const char* ord_option_text(int row, char letter, char last) {
  // The highest letter comes from the caller but never goes past 'L', the twelfth entry. A bad row
  // or letter gives an empty text.
  if (row < 0 || row >= ORD_TEXT_ROWS || letter < 'A' || letter > last || letter > 'L') return "";
  return ord_short_texts[row][letter - 'A'];
}

std::string ord_fill_in(const char* text, const std::string& first, const std::string& second) {
  std::string t = text ? text : "";
  size_t a = t.find('_');
  if (a == std::string::npos) return t;
  // Both marks are located before anything is inserted, so an underscore inside first is not taken
  // for the second mark. With a single mark, second is dropped.
  size_t b = t.find('_', a + 1);
  if (b == std::string::npos) return t.substr(0, a) + first + t.substr(a + 1);
  return t.substr(0, a) + first + t.substr(a + 1, b - a - 1) + second + t.substr(b + 1);
}

std::string ord_field_text(const ListHeader* h, int offset, int width) {
  const char* p = ord_bytes(h) + offset;
  // Trims blanks and control bytes at both ends; a field of nothing else gives an empty string.
  int s = 0, e = width;
  while (s < e && static_cast<unsigned char>(p[s]) <= ' ') ++s;
  while (e > s && static_cast<unsigned char>(p[e - 1]) <= ' ') --e;
  return std::string(p + s, static_cast<size_t>(e - s));
}

std::string ord_automation_system_text(const ListHeader* h, char last) {
  const char* t = ord_option_text(2, ord_bytes(h)[OB_AUTOMATION], last);
  std::string version = ord_field_text(h, OB_AUTOMATION_VERSION, 7);
  const char* first = std::strchr(t, '_');
  // A text with two marks takes the typed name and then the version; with one mark it takes the
  // version alone.
  if (first && std::strchr(first + 1, '_'))
    return ord_fill_in(t, ord_field_text(h, OB_AUTOMATION_NAME, 20), version);
  return ord_fill_in(t, version, "");
}

std::string ord_barcode_start_text(const ListHeader* h, char last) {
  // A text without marks comes back unchanged, so the numbers appear only where the chosen text
  // has a place for them.
  return ord_fill_in(ord_option_text(5, ord_bytes(h)[OB_BARCODE_CHOICE], last),
                     ord_field_text(h, OB_FIRST_BARCODE, 7), ord_field_text(h, OB_LAST_BARCODE, 7));
}

std::string ord_symbology_text(const ListHeader* h, char last) {
  return ord_fill_in(ord_option_text(6, ord_bytes(h)[OB_SYMBOLOGY_CHOICE], last),
                     ord_field_text(h, OB_SYMBOLOGY, 30), "");
}

// ---------------------------------------------------------------------------
// Call-number categories
// ---------------------------------------------------------------------------

const char* const ord_call_category_names[ORD_CALL_CATEGORIES] = {
    "Subject headings",     "Fiction",         "Nonfiction",
    "Individual Biography", "Collective Biography", "Easy Fiction",
    "Easy Nonfiction",      "Special Classification Options", "Short Story Collections",
    "Foreign Language Options", "Reference",   "Professional"};

// Rows inside the window of the call number step. The categories after the -1 entry close up, so
// the special options follow Easy Fiction directly.
const int ord_call_category_rows[ORD_CALL_CATEGORIES] = {3, 4, 5, 6, 7, 8, -1, 9, 10, 11, 12, 13};

const char ORD_EASY_NONFICTION_SHORT[] = "E above call # for Easy Nonfiction (5)";
const char ORD_EASY_NONFICTION_LONG[] = "E above call number for Easy Nonfiction";

void ord_set_easy_nonfiction_texts() {
  ord_short_texts[ORD_CALL_SPECIAL][ORD_CALL_EASY_CHOICE] = ORD_EASY_NONFICTION_SHORT;
  ord_long_texts[ORD_CALL_SPECIAL][ORD_CALL_EASY_CHOICE] = ORD_EASY_NONFICTION_LONG;
}

const char* ord_call_number_text(const ListHeader* h, int i, int outside_first) {
  if (i < 0 || i >= ORD_CALL_CATEGORIES) return "";
  const char* b = ord_bytes(h);
  // Easy nonfiction 'B' takes precedence over the special letter, which may be blank or 'A' at
  // that point.
  if (i == ORD_CALL_SPECIAL && b[OB_CALL_LETTERS + ORD_CALL_EASY_NONFICTION] == 'B')
    return ord_short_texts[i][ORD_CALL_EASY_CHOICE];
  char letter = b[OB_CALL_LETTERS + i];
  // For a letter outside the range, a nonzero outside_first gives the category's first text and
  // zero gives an empty one.
  if (letter < 'A' || letter > 'L') return outside_first ? ord_short_texts[i][0] : "";
  return ord_short_texts[i][letter - 'A'];
}
