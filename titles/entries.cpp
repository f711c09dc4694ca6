// List entries, header totals and keep/drop clauses.
#include "titles/entries.h"

#include <cstdio>
#include <cstring>

// Converts hand-added entries to and from the list-entry form and keeps a list's running totals as
// fixed-width text in its header. Totals can be counted afresh from the entry arrays, or one
// entry's change can be applied to the header by reading the fields, subtracting the old share,
// adding the new one and writing them back. Both ways take an entry's share from the same
// function, so they follow the same rules.
const char TTL_LIST_KEEP_MARKED[] = "K,18,1,CSS,=,p,K,19,1,CSS,=,*";
const char TTL_LIST_DROP_MARKED[] = "K,18,1,CSS,=,p,D,19,1,CSS,=,*";
const char TTL_HAND_KEEP_MARKED[] = "K,14,1,CSS,=,p,K,15,1,CSS,=,*";
const char TTL_HAND_DROP_MARKED[] = "K,14,1,CSS,=,p,D,15,1,CSS,=,*";
const char TTL_LIST_SELECT_PARAMS[] = "%s,,%i,4096";
const char TTL_HAND_SELECT_PARAMS[] = "%s,,%i";

// The -1 keys stand where a catalog entry has its numbers, and the cleared flags mean a converted
// hand entry never counts as a paperback. Author, title and the other text are not carried over.
void ttl_hand_to_entry(const HandEntry* h, ListEntry* e) {
  std::memset(e, 0, sizeof *e);
  e->title_number = -1;
  e->author_key = e->dewey_key = e->publisher_key = -1;
  e->quantity = h->quantity;
  e->priority = h->priority;
  e->mark = h->mark;
  std::memcpy(e->item_number, h->item_number, 6);
  e->price = h->price;
}

// Writes back four fields only, so h must already hold the hand entry whose text and item number
// are to be kept.
void ttl_entry_to_hand(const ListEntry* e, HandEntry* h) {
  h->quantity = e->quantity;
  h->priority = e->priority;
  h->mark = e->mark;
  h->price = e->price;
}

// Leaves titles at 0, since an entry counts as a title whatever its quantity. A quantity of zero
// or less contributes nothing, not even to the flagged counts.
ListTotals ttl_entry_share(int16_t quantity, int32_t price, int flagged) {
  ListTotals s{};
  if (quantity <= 0) return s;
  s.quantity = quantity;
  // Widened before multiplying: 300 copies at 9999999 cents make 2999999700, too much for 32 bits.
  if (price > 0) s.price = static_cast<int64_t>(price) * quantity;
  if (flagged) {
    s.flag_titles = 1;
    s.flag_qty = quantity;
  }
  return s;
}

void ttl_totals_add(ListTotals* t, const ListTotals& s, int sign) {
  t->titles += sign * s.titles;
  t->quantity += sign * s.quantity;
  t->price += sign * s.price;
  t->flag_titles += sign * s.flag_titles;
  t->flag_qty += sign * s.flag_qty;
}

ListTotals ttl_totals_of(const ListEntry* entries, int32_t n, const HandEntry* hands, int32_t m) {
  ListTotals t{};
  t.titles = static_cast<int64_t>(n) + m;
  for (int32_t i = 0; i < n; i++)
    ttl_totals_add(&t, ttl_entry_share(entries[i].quantity, entries[i].price,
                                       (entries[i].flags & ENTRY_PAPERBACK) != 0), 1);
  for (int32_t i = 0; i < m; i++)
    ttl_totals_add(&t, ttl_entry_share(hands[i].quantity, hands[i].price, 0), 1);
  return t;
}

namespace {

// Fields have no terminating zero, so width bounds each step. A lone '-', as written for zero,
// reads as 0.
int64_t read_number(const char* f, int width) {
  int64_t v = 0;
  int i = 0;
  while (i < width && f[i] == ' ') i++;
  int neg = 0;
  if (i < width && (f[i] == '-' || f[i] == '+')) neg = f[i++] == '-';
  for (; i < width && f[i] >= '0' && f[i] <= '9'; i++) v = v * 10 + (f[i] - '0');
  return neg ? -v : v;
}

// Cents from a price field with two decimals ("   1234.56", "       .05").
int64_t read_price(const char* f) {
  int64_t v = 0;
  int decimals = -1;
  for (int i = 0; i < 10; i++) {
    char c = f[i];
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      if (decimals >= 0) decimals++;
    } else if (c == '.') {
      decimals = 0;
    }
  }
  if (decimals < 0) decimals = 0;
  // Scales up missing decimals: "12.5" gives 125 with one decimal, then 1250 cents; "12" gives
  // 1200.
  for (; decimals < 2; decimals++) v *= 10;
  return v;
}

int64_t clamp(int64_t v, int64_t max) { return v < 0 ? 0 : v > max ? max : v; }

int64_t field_max(int width) {
  int64_t m = 1;
  for (int i = 0; i < width; i++) m *= 10;
  return m - 1;
}

}  // namespace

void ttl_put_count(char* field, int width, int64_t value) {
  value = clamp(value, field_max(width));
  std::memset(field, ' ', width);
  char digits[24];
  int n = value == 0 ? 0 : std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  if (n > 0) std::memcpy(field + width - n, digits, n);
  // Only zero leaves the last column blank, so it shows as '-'.
  if (field[width - 1] == ' ') field[width - 1] = '-';
}

void ttl_put_price(char* field, int64_t cents) {
  // Nine places hold the digits: 9999999.99 is the largest amount.
  cents = clamp(cents, field_max(9));
  std::memset(field, ' ', 10);
  if (cents != 0) {
    // As the scaled conversion prints it: right-aligned, no leading 0
    // before the point ("       .05").
    char digits[24];
    // At least two digits, so 5 cents become "05" and print as ".05"; 123456 puts "56" after the
    // point and "1234" right-aligned before it.
    int n = std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(cents));
    std::memcpy(field + 8, digits + n - 2, 2);
    field[7] = '.';
    if (n > 2) std::memcpy(field + 7 - (n - 2), digits, n - 2);
  }
  // True only for zero, because any other amount has put a point in column 7.
  if (std::memcmp(field + 6, "    ", 4) == 0) field[6] = '-';
}

ListTotals ttl_read_totals(const ListHeader* h) {
  ListTotals t{};
  t.titles = read_number(h->dir.titles, 5);
  t.quantity = read_number(h->dir.total_qty, 6);
  t.price = read_price(h->dir.total_price);
  t.flag_titles = read_number(h->dir.flag_titles, 5);
  t.flag_qty = read_number(h->dir.flag_qty, 6);
  return t;
}

void ttl_write_totals(ListHeader* h, const ListTotals& t) {
  ttl_put_count(h->dir.titles, 5, t.titles);
  ttl_put_count(h->dir.total_qty, 6, t.quantity);
  ttl_put_price(h->dir.total_price, t.price);
  ttl_put_count(h->dir.flag_titles, 5, t.flag_titles);
  ttl_put_count(h->dir.flag_qty, 6, t.flag_qty);
}

// The title count stays as it is. Going from 1 to 5 copies at 1250 cents takes off 1250 and adds
// 6250; a flagged entry going from 0 to 3 also adds one flagged title.
void ttl_header_apply_change(ListHeader* h, int16_t old_qty, int32_t old_price, int16_t new_qty,
                             int32_t new_price, int flagged) {
  ListTotals t = ttl_read_totals(h);
  ttl_totals_add(&t, ttl_entry_share(old_qty, old_price, flagged), -1);
  ttl_totals_add(&t, ttl_entry_share(new_qty, new_price, flagged), 1);
  ttl_write_totals(h, t);
}
