// List entries: the 32-byte catalog entries of NNNN.LST, the 128-byte hand
// entries of NNNN.ODO, their audiovisual forms, the header totals and the
// keep/drop clause strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/listdir.h"

// Catalog entry (records 1..n of a list file after its 4096-byte header).
struct ListEntry {
  int32_t title_number;   // record of BOOKTITL.DAT; 0 or below: not in catalog
  int32_t author_key;     // sort keys; -1 when unset
  int32_t dewey_key;
  int32_t publisher_key;
  int16_t quantity;       // 1..999 in the editor
  char priority;          // 'p' or 0
  char mark;              // '*' or 0 (in match files: added in this browse)
  char item_number[6];    // without check character
  int16_t flags;          // bit 0 paperback, bit 1 CD-ROM
  int32_t price;          // cents when listed
};
static_assert(sizeof(ListEntry) == LST_ENTRY_SIZE);
static_assert(offsetof(ListEntry, quantity) == 16 && offsetof(ListEntry, priority) == 18 &&
              offsetof(ListEntry, mark) == 19 && offsetof(ListEntry, item_number) == 20 &&
              offsetof(ListEntry, flags) == 26 && offsetof(ListEntry, price) == 28);

constexpr int16_t ENTRY_PAPERBACK = 1;
constexpr int16_t ENTRY_CDROM = 2;

// Title added "as is" (records of a hand file, no header).
struct HandEntry {
  char reserved0[12];
  int16_t quantity;
  char priority;
  char mark;
  char item_number[6];
  char reserved22[2];
  int32_t price;          // estimated price in cents; 0 = none given
  char author[20];
  char title[50];
  char publisher[15];
  char isbn[10];
  char reserved123[5];
};
static_assert(sizeof(HandEntry) == LST_HAND_SIZE);
static_assert(offsetof(HandEntry, quantity) == 12 && offsetof(HandEntry, mark) == 15 &&
              offsetof(HandEntry, item_number) == 16 && offsetof(HandEntry, price) == 24 &&
              offsetof(HandEntry, author) == 28 && offsetof(HandEntry, title) == 48 &&
              offsetof(HandEntry, publisher) == 98 && offsetof(HandEntry, isbn) == 113);

// Audiovisual catalog entry.
struct AvListEntry {
  int32_t item_key;       // title key + slot, sign-extended; -1 none
  char item_number[12];   // an item whose offset-11 byte is above blank is audio
  int16_t quantity;
  char slot;              // 0..3 (never 'p')
  char mark;
  int32_t reserved;       // -1
  int32_t title_offset;   // AVAN.DAT offset; -1 not in catalog
  int32_t price;
};
static_assert(sizeof(AvListEntry) == LST_ENTRY_SIZE);
// The browser works on both entry forms through the same quantity and mark.
static_assert(offsetof(AvListEntry, quantity) == offsetof(ListEntry, quantity) &&
              offsetof(AvListEntry, mark) == offsetof(ListEntry, mark) &&
              offsetof(AvListEntry, title_offset) == 24 && offsetof(AvListEntry, price) == 28);

// Audiovisual hand entry.
struct AvHandEntry {
  char item_number[12];
  int16_t quantity;
  char priority;          // always 0
  char mark;
  char reserved16[8];
  int32_t price;
  char author[20];
  char title[50];
  char publisher[15];
  char reserved113[15];
};
static_assert(sizeof(AvHandEntry) == LST_HAND_SIZE);
static_assert(offsetof(AvHandEntry, quantity) == offsetof(HandEntry, quantity) &&
              offsetof(AvHandEntry, mark) == offsetof(HandEntry, mark) &&
              offsetof(AvHandEntry, price) == offsetof(HandEntry, price) &&
              offsetof(AvHandEntry, publisher) == 98);

// The current-entry view of a hand entry: title number and sort keys -1,
// quantity, priority, mark, item number and price from the hand entry.
void ttl_hand_to_entry(const HandEntry* h, ListEntry* e);
// Copies quantity, priority, mark and price back.
void ttl_entry_to_hand(const ListEntry* e, HandEntry* h);

// ---------------------------------------------------------------------------
// Header totals
// ---------------------------------------------------------------------------

// Totals of a list in 64 bits; written saturated at the field's maximum.
struct ListTotals {
  int64_t titles;
  int64_t quantity;
  int64_t price;        // cents
  int64_t flag_titles;  // paperbacks (audiovisual: audio items)
  int64_t flag_qty;
};

// What one entry adds to the totals: quantities count only when positive,
// prices only when price and quantity are positive. The titles count is
// not included (it is n + m).
ListTotals ttl_entry_share(int16_t quantity, int32_t price, int flagged);

// t += share (plus) or t -= share (minus).
void ttl_totals_add(ListTotals* t, const ListTotals& share, int sign);

// Recounted totals of entry sets.
ListTotals ttl_totals_of(const ListEntry* entries, int32_t n, const HandEntry* hands, int32_t m);

// Reads the totals from header text fields.
ListTotals ttl_read_totals(const ListHeader* h);
// Writes the five totals with their zero markers, each clamped to 0 and to
// the largest value its field holds.
void ttl_write_totals(ListHeader* h, const ListTotals& t);

// Right-aligned count into a field of `width` with '-' for zero.
void ttl_put_count(char* field, int width, int64_t value);
// Price with two decimals into 10 characters, '-' at the units digit for 0.
void ttl_put_price(char* field, int64_t cents);

// Applies the change of one entry (old and new quantity and price) to the
// totals of a header: what the recount would give after the change.
void ttl_header_apply_change(ListHeader* h, int16_t old_qty, int32_t old_price, int16_t new_qty,
                             int32_t new_price, int flagged);

// ---------------------------------------------------------------------------
// Keep/drop clause strings (Fileselect)
// ---------------------------------------------------------------------------

extern const char TTL_LIST_KEEP_MARKED[];
extern const char TTL_LIST_DROP_MARKED[];
extern const char TTL_HAND_KEEP_MARKED[];
extern const char TTL_HAND_DROP_MARKED[];
// Parameter strings: format with the file name and the record length.
extern const char TTL_LIST_SELECT_PARAMS[];  // "%s,,%i,4096"
extern const char TTL_HAND_SELECT_PARAMS[];  // "%s,,%i"
