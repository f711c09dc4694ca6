/*
 * Checks the header totals and the entry view of a hand entry on records built in memory, with no
 * list files. For the totals, entries are summed, written into a blank header and compared as
 * exact field text, so alignment, zero markers and saturation are tested along with the
 * arithmetic. A second test changes entries one at a time and holds the running header against a
 * fresh recount after each change. The last two send values out and back, through the header text
 * and through the entry view.
 */
#include "titles/entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

ListEntry entry(int16_t qty, int32_t price, int paperback) {
  ListEntry e{};
  e.title_number = 1;
  e.quantity = qty;
  e.price = price;
  e.flags = paperback ? ENTRY_PAPERBACK : 0;
  return e;
}

HandEntry hand(int16_t qty, int32_t price) {
  HandEntry h{};
  h.quantity = qty;
  h.price = price;
  return h;
}

// Header fields have no terminator, so the width must be given.
std::string field(const char* f, int n) { return std::string(f, n); }

// Blanks rather than zero bytes, because the totals are text fields.
ListHeader blank_header() {
  ListHeader h;
  std::memset(&h, ' ', sizeof h);
  return h;
}

// Expected texts have the full field widths: 5 for title counts, 6 for quantities, 10 for the
// price.
struct TotalsCase {
  const char* what;
  std::vector<ListEntry> entries;
  std::vector<HandEntry> hands;
  const char* titles;
  const char* qty;
  const char* price;
  const char* pb_titles;
  const char* pb_qty;
};

TEST(ListTotals, RecountOfEntrySets) {
  // The first filled case gives 2 * 1999 + 1 * 500 = 4498 cents, "44.98". An entry without a
  // positive quantity still counts as a title, but not as a paperback title. In the last case the
  // price alone outgrows its field; the quantity, 2 * 999 = 1998, fits.
  const TotalsCase cases[] = {
      {"empty list", {}, {}, "    -", "     -", "      -   ", "    -", "     -"},
      {"two catalog entries",
       {entry(2, 1999, 0), entry(1, 500, 0)},
       {},
       "    2", "     3", "     44.98", "    -", "     -"},
      {"paperbacks counted apart",
       {entry(3, 100, 1), entry(1, 100, 0)},
       {},
       "    2", "     4", "      4.00", "    1", "     3"},
      {"hand entries only, one without a price",
       {},
       {hand(2, 1000), hand(1, 0)},
       "    2", "     3", "     20.00", "    -", "     -"},
      {"zero and negative quantities add nothing",
       {entry(0, 999, 1), entry(-4, 999, 0), entry(1, 5, 0)},
       {hand(-1, 700)},
       "    4", "     1", "       .05", "    -", "     -"},
      {"negative price adds nothing to the price",
       {entry(2, -300, 0)},
       {hand(1, -1)},
       "    2", "     3", "      -   ", "    -", "     -"},
      {"totals saturate at the field's maximum",
       {entry(999, 2000000000, 1), entry(999, 2000000000, 1)},
       {},
       "    2", "  1998", "9999999.99", "    2", "  1998"},
  };
  for (const auto& c : cases) {
    ListTotals t = ttl_totals_of(c.entries.data(), static_cast<int32_t>(c.entries.size()),
                                 c.hands.data(), static_cast<int32_t>(c.hands.size()));
    ListHeader h = blank_header();
    ttl_write_totals(&h, t);
    EXPECT_EQ(field(h.dir.titles, 5), c.titles) << c.what;
    EXPECT_EQ(field(h.dir.total_qty, 6), c.qty) << c.what;
    EXPECT_EQ(field(h.dir.total_price, 10), c.price) << c.what;
    EXPECT_EQ(field(h.dir.flag_titles, 5), c.pb_titles) << c.what;
    EXPECT_EQ(field(h.dir.flag_qty, 6), c.pb_qty) << c.what;
  }
}

// Editing entries one change at a time must end where a recount ends.
TEST(ListTotals, IncrementalChangesAgreeWithRecount) {
  struct Change {
    int index;  // into entries
    int16_t qty;
    int32_t price;
  };
  // Three of the four start without a price share (quantity 0, quantity -3, price -50), so the
  // changes also cross from not counting to counting.
  std::vector<ListEntry> entries = {entry(2, 1250, 1), entry(0, 800, 0), entry(-3, 400, 1),
                                    entry(1, -50, 0)};
  const Change changes[] = {{0, 5, 1250}, {1, 1, 800}, {2, 1, 400}, {3, 4, 600}, {0, 1, 1250}};
  ListHeader h = blank_header();
  ttl_write_totals(&h, ttl_totals_of(entries.data(), 4, nullptr, 0));
  for (const auto& ch : changes) {
    ListEntry& e = entries[ch.index];
    // Must run before the entry is overwritten, since it needs the old quantity and price.
    ttl_header_apply_change(&h, e.quantity, e.price, ch.qty, ch.price,
                            (e.flags & ENTRY_PAPERBACK) != 0);
    e.quantity = ch.qty;
    e.price = ch.price;
    ListHeader recount = blank_header();
    ttl_write_totals(&recount, ttl_totals_of(entries.data(), 4, nullptr, 0));
    EXPECT_EQ(field(h.dir.total_qty, 6), field(recount.dir.total_qty, 6));
    EXPECT_EQ(field(h.dir.total_price, 10), field(recount.dir.total_price, 10));
    EXPECT_EQ(field(h.dir.flag_titles, 5), field(recount.dir.flag_titles, 5));
    EXPECT_EQ(field(h.dir.flag_qty, 6), field(recount.dir.flag_qty, 6));
  }
  // By hand: quantities 1 + 1 + 1 + 4 = 7, prices 1250 + 800 + 400 + 4 * 600 = 4850 cents.
  EXPECT_EQ(field(h.dir.total_qty, 6), "     7");
  EXPECT_EQ(field(h.dir.total_price, 10), "     48.50");
}

TEST(ListTotals, ReadsWhatItWrites) {
  ListHeader h = blank_header();
  ListTotals t{12, 345, 123456, 3, 7};
  ttl_write_totals(&h, t);
  ListTotals back = ttl_read_totals(&h);
  EXPECT_EQ(back.titles, 12);
  EXPECT_EQ(back.quantity, 345);
  EXPECT_EQ(back.price, 123456);
  EXPECT_EQ(back.flag_titles, 3);
  EXPECT_EQ(back.flag_qty, 7);
}

TEST(ListEntries, HandEntryViewRoundTrip) {
  HandEntry h{};
  h.quantity = 3;
  h.priority = 'p';
  h.mark = '*';
  std::memcpy(h.item_number, "123456", 6);
  h.price = 995;
  std::memcpy(h.title, "KEPT", 4);
  ListEntry e;
  ttl_hand_to_entry(&h, &e);
  EXPECT_EQ(e.title_number, -1);
  EXPECT_EQ(e.author_key, -1);
  EXPECT_EQ(e.publisher_key, -1);
  EXPECT_EQ(e.quantity, 3);
  EXPECT_EQ(std::string(e.item_number, 6), "123456");
  e.quantity = 7;
  e.mark = 0;
  e.price = 1200;
  // Goes back into the same hand entry, whose title is not part of the view and must survive.
  ttl_entry_to_hand(&e, &h);
  EXPECT_EQ(h.quantity, 7);
  EXPECT_EQ(h.mark, 0);
  EXPECT_EQ(h.priority, 'p');
  EXPECT_EQ(h.price, 1200);
  EXPECT_EQ(std::string(h.title, 4), "KEPT");
}

}  // namespace
