// Order rules of audiovisual orders that the order program and the print
// program share: the processing cost, and the call-number fill-ins (a
// blank in a cataloging text whose typed value the header holds).
// Everything works on the header bytes passed in, so that a saved list can
// be recomputed.
#pragma once

#include <cstdint>
#include <string>

#include "programs/order/ordavblock.h"
#include "services/listdir.h"

// ---------------------------------------------------------------------------
// Processing cost
// ---------------------------------------------------------------------------

// Cents per item of the packages and theft detection chosen in h: 1.98
// (2.47 with the full set of catalog cards) for the automation package
// and for the card kit, 4.98 (5.47 with the extra full set) for the
// complete package, .35 for theft detection.
int64_t ord_av_cents_per_item(const ListHeader* h);

// Cents per item x the order's total quantity (video, audio and hand-added
// items); a quantity below 0 counts as 0; saturates at ORD_MONEY_MAX.
int64_t ord_processing_cost_av(const ListHeader* h, int64_t total_qty);

// ---------------------------------------------------------------------------
// Call-number categories and fill-ins
// ---------------------------------------------------------------------------

// Names of the categories 1..10 (index 0 is empty); category r's texts are
// row 'A' + r of "audiovisual call number specifications".
extern const char* const ord_av_call_category_names[AV_CALL_CATEGORIES + 1];
extern const char ORD_AV_CALL_KEY[];  // "audiovisual call number specifications"

constexpr int ORD_AV_CALL_CHOICES = 9;  // letters 'A'..'I'
constexpr int ORD_FILL_SHORT_WIDTH = 39;
constexpr int ORD_FILL_LONG_WIDTH = 76;

// Where a text's typed value goes: its position in the text (the first
// underscore of the run), the run's length and the header offset of the
// value; position -1, length 0, offset -1 when the text has none.
struct OrdFillIn {
  int position, length, offset;
};

// The fill-in of a text of category r (1..10), choice c (0..8): a run of 30
// underscores in categories 3-9 (one value per category, at 3256 + 30(r-3));
// else a run of 6 in category 3, choices 1-4 (3136 + 30(c-1)); else one
// underscore in categories 4-9 (one digit, 3120 + r-4).
OrdFillIn ord_locate_fill_in(const char* text, int r, int c);
// The same for the loaded table text: kind 'S' short, 'L' long.
OrdFillIn ord_find_fill_in(char kind, int r, int c);

// The text of category r, choice c with its value filled in: a one-digit
// fill-in shows the stored digit ('3' when the byte is not '1'-'9'); a
// longer one the stored value without trailing blanks, unless the value
// is blank (then the underscores stay). Cut to 39 (short) or 76 (long)
// characters; empty for r or c out of range. Needs the loaded table.
std::string ord_fill_in_text_short(const ListHeader* h, int r, int c);
std::string ord_fill_in_text_long(const ListHeader* h, int r, int c);
