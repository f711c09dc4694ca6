// Order rules that the order programs and the print programs share: the
// processing cost of a book or CD-ROM order, which options a package
// contains, the option texts with typed values filled in, and the
// call-number categories.
#pragma once

#include <cstdint>
#include <string>

#include "services/listdir.h"

// ---------------------------------------------------------------------------
// Processing cost
// ---------------------------------------------------------------------------

// The largest amount a money field of 10 characters with two decimals holds
// (the totals and the processing cost of a header), in cents.
constexpr int64_t ORD_MONEY_MAX = 999999999;

// 1 when option n is one of those a chosen package (2..5) of h contains;
// such an option is marked with a bullet, cannot be toggled and is never
// charged, nor is it "attached" on its own.
int ord_option_contained(const ListHeader* h, int n);
// 1 when package p (2..5) contains option n.
int ord_package_contains(int p, int n);

// Book orders, in cents: per-book amount of the chosen options x the total
// quantity, 1.75 per paperback copy for option 16, 20.00 once for disk size
// 'E'; 0 with option 1 (the vendor's file decides). The .30 attachment
// surcharge counts only options that are attached on their own (not
// contained in a chosen package). Quantities below 0 count as 0; the result
// saturates at ORD_MONEY_MAX.
int64_t ord_processing_cost(const ListHeader* h, int64_t total_qty, int64_t paperback_qty);

// CD-ROM orders, in cents: the seven CD-ROM options per title, 1.00 less
// per title (never below 0) when the order has 4 or more copies or costs
// 185.00 or more, x the total quantity; 20.00 once for disk size 'E'.
int64_t ord_processing_cost_cd(const ListHeader* h, int64_t total_qty, int64_t total_price);

// ---------------------------------------------------------------------------
// Option texts
// ---------------------------------------------------------------------------

// The short-table text of row (0..14) for letter when letter is 'A'..last,
// else an empty text. Needs a loaded text table (ordtext.h).
const char* ord_option_text(int row, char letter, char last);

// The fill-in rule: a text without '_' unchanged; else its first '_'
// replaced by first and, when a second '_' follows, that one by second.
std::string ord_fill_in(const char* text, const std::string& first, const std::string& second);

// A header field without its leading and trailing blanks (bytes below a
// blank count as blanks).
std::string ord_field_text(const ListHeader* h, int offset, int width);

// Automation system (row C of "book electronic specifications" or
// "audiovisual electronic specifications", letter at 2562): with one '_'
// the version, with two the system name and the version. last is the
// highest letter the caller takes ('B' on the order screens, 'L' in print).
std::string ord_automation_system_text(const ListHeader* h, char last = 'L');
// Starting bar code (row F, letter at 2565): the first and the last bar
// code numbers.
std::string ord_barcode_start_text(const ListHeader* h, char last = 'L');
// Bar code symbology (row G, letter at 2566): the typed symbology.
std::string ord_symbology_text(const ListHeader* h, char last = 'L');

// ---------------------------------------------------------------------------
// Call-number categories
// ---------------------------------------------------------------------------

constexpr int ORD_CALL_CATEGORIES = 12;
constexpr int ORD_CALL_EASY_NONFICTION = 6;  // set through the special options
constexpr int ORD_CALL_SPECIAL = 7;          // "Special Classification Options"
constexpr int ORD_CALL_PROFESSIONAL = 11;    // not on CD-ROM orders
constexpr int ORD_CALL_EASY_CHOICE = 4;      // the fifth special option

extern const char* const ord_call_category_names[ORD_CALL_CATEGORIES];
// Row of each category on the call-number screen; -1 for Easy Nonfiction.
extern const int ord_call_category_rows[ORD_CALL_CATEGORIES];

extern const char ORD_EASY_NONFICTION_SHORT[];  // "E above call # for Easy Nonfiction (5)"
extern const char ORD_EASY_NONFICTION_LONG[];   // "E above call number for Easy Nonfiction"

// After loading "book call number specifications": the fifth special
// option becomes the Easy Nonfiction choice in both tables.
void ord_set_easy_nonfiction_texts();

// The short text of category i's letter (3074 + i): for the special
// options the fifth text when Easy Nonfiction holds 'B'. A letter outside
// 'A'..'L' gives the first text when outside_first, else an empty text.
const char* ord_call_number_text(const ListHeader* h, int i, int outside_first);
