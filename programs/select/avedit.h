// The audiovisual list editor: the list browser of titles/ (browse.h) with
// the audiovisual edition plugged in — audiovisual lines, totals, card,
// quantity and price entry, lookup, drop/keep and saving, and in series
// mode (main-menu item 3, QOASELF) the series card and the series save.
//
// A program fills the work files ($$$$$$$$.1: a ListHeader and AvListEntry
// records in item-key order; $$$$$$$$.6: AvHandEntry records), opens the
// list window (screen rows 2-23, columns 1-78), sets ttl_list_record (0 for
// a new list), ttl_changes, ttl_specific_mode (the lookup-again flag) and,
// in series mode, ttl_av_series, and calls ttl_av_browse_list(). The
// results are those of ttl_browse_list (TTL_LEFT, TTL_CANCELLED, TTL_SAVED).
#pragma once

#include <cstdint>

#include "titles/browse.h"
#include "titles/entries.h"

// The series the editor works on in series mode (set by QOASELF).
struct AvSeries {
  char caption[53];       // the series title line
  char item_number[12];   // the series item's number, blank-padded
  int32_t offset;         // of the series title record in AVAN.DAT; -1 none
  int slot;               // the series item's slot
  int32_t price;          // series price in cents; 0 or less: items sold separately
  int pieces;             // the number of pieces (byte 0 of the record)
};
extern AvSeries ttl_av_series;
// Fills ttl_av_series from the current title of the annotation module
// (the title read at the series' offset) and the series item's slot.
void ttl_av_take_series(int slot);

extern const TtlEdition ttl_av_edition;

// The editor on the work files (title type '4').
int16_t ttl_av_browse_list();
// Series mode: the program's main-menu item is 3.
int ttl_av_series_mode();

// The lookup (F2; QOASELS runs it before the editor, with the list files
// closed: it then opens and closes them itself).
void ttl_av_find_titles();

// The series save dialog: the quantity of one combined item, or one of:
constexpr int AV_SERIES_INDIVIDUAL = -1;  // save the entries as they are
constexpr int AV_SERIES_CANCEL = -2;      // ESC: back to the list
int ttl_av_save_series(int pieces, int32_t price);
// Makes the work list one entry: the series item with this quantity (hand
// entries stay); the work files are closed.
void ttl_av_write_series_item(int quantity);

// An entry for a slot of the current title of the annotation module: item
// key sign-extended, item number blank-padded to 12, quantity 1, reserved
// -1, the title's offset and the slot's price. Every writer of list
// entries uses it.
void ttl_av_make_entry(AvListEntry* e, int slot);
// Item keys order audiovisual lists as signed numbers; a list sorted by
// Filesort uses this key string.
inline constexpr char AV_LIST_SORT_KEY[] = "0,4,SI";
