// The title-list editor: the list browser over the work files $$$$$$$$.1
// (list) and $$$$$$$$.6 (hand entries), the title lookup it runs on F2, and
// the ways of leaving it.
//
// A caller fills the work files, opens the list window (the edit program
// opens screen rows 2-23, columns 1-78), sets the inputs below and calls
// ttl_browse_list(). The result is TTL_LEFT (0), TTL_CANCELLED (1) or
// TTL_SAVED (3); a new list that was saved has already been created as
// NNNN.LST/NNNN.ODO and ttl_list_record holds its directory record.
#pragma once

#include <cstdint>

#include "services/bookcat.h"
#include "services/listdir.h"
#include "titles/entries.h"

// Results of ttl_browse_list.
constexpr int16_t TTL_LEFT = 0;       // left without saving, or new list cancelled
constexpr int16_t TTL_CANCELLED = 1;  // changes to an existing list cancelled
constexpr int16_t TTL_SAVED = 3;

// ---------------------------------------------------------------------------
// Inputs the caller sets before ttl_browse_list
// ---------------------------------------------------------------------------

extern char ttl_title_type;       // '1' books, '2' CD-ROMs ('4' audiovisual)
extern int32_t ttl_list_record;   // QOBHEAD.DAT record of the list; 0 = new list
extern int ttl_changes;           // set: the list counts as changed already
extern int ttl_specific_mode;     // set: open the title lookup at once
extern char ttl_caption[58];      // row 0 caption when the menu item is 3
// The Do Not Exceed flag is cat_dne_flag (start-up); the menu item is
// command-line argument 1.

// ---------------------------------------------------------------------------
// Browser state (valid while the browser runs)
// ---------------------------------------------------------------------------

constexpr int TTL_FIRST_ROW = 4;
constexpr int TTL_LAST_ROW = 17;
constexpr int TTL_MIDDLE_ROW = (TTL_FIRST_ROW + TTL_LAST_ROW) / 2;
constexpr int TTL_PAGE = 13;

struct TtlState {
  int16_t list_file;    // $$$$$$$$.1, record length 32, header 4096
  int16_t hand_file;    // $$$$$$$$.6, record length 128
  int16_t title_file;   // BOOKTITL.DAT
  int16_t kit_file;     // BOOKKIT.DAT (card)
  int32_t n;            // catalog entries
  int32_t m;            // hand entries
  int32_t index;        // current entry 1..n+m
  int row;              // screen row of the highlight, 4..17
  char view;            // 'G', 'T' or 'P'
  char sort_order[5];   // normalised, NUL-ended
  int dewey_column;     // 'D' before 'P' in the sort order
  int card_mode;
  int32_t return_index; // entry last added by the lookup
  ListEntry copy;       // the current entry as the editing works on it
  int copy_is_hand;
};
extern TtlState ttl;

// Record buffers: the list file's (header or the current catalog entry in
// its first 32 bytes), the hand file's and the title file's.
extern ListHeader ttl_list_buf;
extern HandEntry ttl_hand_buf;
extern TitleRecord ttl_title_buf;
// The header as last read, for the header rows.
extern ListHeader ttl_header;

// ---------------------------------------------------------------------------
// Edition hooks: the book routines are the default; the audiovisual edition
// sets ttl_edition to its own table.
// ---------------------------------------------------------------------------

struct TtlEdition {
  // Draws a catalog entry (the list buffer's entry) on a row up to column 73.
  void (*entry_line)(const ListEntry* e, int row);
  // Draws a hand entry up to column 73.
  void (*hand_line)(const HandEntry* h, int row);
  // Draws the quantity cell of the entry copy from column 73 to the end.
  void (*entry_cell)(const ListEntry* e, int row);
  // Draws one match row of the lookup's browse.
  void (*match_line)(const ListEntry* match, int row);
  // Shows a match's card; returns the exit key code.
  int (*match_card)(const ListEntry* match);
  // Already-on-list test: the insertion position 1..n+1, or 0 when the
  // title is on the list already.
  int32_t (*insert_position)(const ListEntry* match);
  // The 32-byte working copy of a hand entry (the 128-byte record is given
  // as a HandEntry; the audiovisual form shares its quantity, mark and
  // price offsets, so the copy back is common).
  void (*hand_view)(const HandEntry* h, ListEntry* copy);

  // The catalog files the lines and cards read: opened at the start of the
  // editor (and again when a save found no free list number), closed when
  // it ends or saves.
  void (*open_catalog)();
  void (*close_catalog)();
  // Header rows 0-2, the column headings (row 3) and the key help (rows
  // 19-21); ttl_draw_header_rows, ttl_draw_headings and ttl_draw_key_help
  // call these.
  void (*header_rows)();
  void (*headings)();
  void (*key_help)();
  // 1 when a catalog entry's working copy names a title of the catalog
  // (F1 shows its card).
  int (*in_catalog)(const ListEntry* copy);
  // 1 when a catalog entry counts in the flagged totals (paperbacks, audio
  // items).
  int (*flagged)(const ListEntry* e);
  // The card of the step in card mode: 1 when the working copy has one in
  // the current card mode, and the card itself (returns the exit key).
  int (*has_card)(const ListEntry* copy);
  int (*card)(ListEntry* copy);
  // The quantity editor: the options of the quantity and the price fields,
  // and the price column of a hand entry (-1: no price field).
  const char* qty_options;
  const char* price_options;
  int (*price_column)();
  // F9 toggles the priority.
  int priorities;
  // The keys of this edition's own (F4, F6, ...) on a step; returns 1 when
  // the key was its.
  int (*step_key)(int key);
  // Options of the empty-list menu's key entry.
  const char* empty_keys;
  // The Do Not Exceed notice at the start.
  int dne_notice;
  // F2, F3 and F10.
  void (*find_titles)();
  void (*drop_keep)();
  int (*save)();
  // Called by the save of a new list just before it is created (files
  // closed), or null.
  void (*before_create)();
  // First author (15) and title (50) of the header from the first catalog
  // entry; 0 when its title cannot be read (the names stay blank), -1 when
  // the first hand entry names the list instead.
  int (*first_names)(const ListEntry* e, char author[15], char title[50]);
  // The lookup's match file: record length and header length.
  int16_t match_reclen;
  int16_t match_header;
  // The match browse's frame (heading row 0, key help below row last + 1).
  void (*match_frame)(int last, int32_t count);
  // Adds a match at the insertion position; returns 1 when added.
  int (*add_match)(ListEntry* match, int32_t position);
  // The hand entry an "as is" addition writes.
  void (*as_is_entry)(HandEntry* h);
};
extern const TtlEdition ttl_book_edition;
extern const TtlEdition* ttl_edition;

// Parts of the book edition.
void ttl_book_header_rows();
void ttl_book_headings();
void ttl_book_key_help();
int ttl_book_price_column();
int ttl_book_step_key(int key);
int ttl_book_card(ListEntry* copy);
void ttl_book_open_catalog();
void ttl_book_close_catalog();
void ttl_book_match_frame(int last, int32_t count);
void ttl_book_as_is_entry(HandEntry* h);

// ---------------------------------------------------------------------------
// The browser and its parts
// ---------------------------------------------------------------------------

int16_t ttl_browse_list();

void ttl_open_list_files();
void ttl_close_list_files();
// Closes and reopens the list and hand files (every change is on disk
// before the next key) and recounts n and m.
void ttl_reopen_list_files();
// Reads entry k (1..n+m) into the entry copy.
void ttl_read_entry(int32_t k, ListEntry* copy, int* is_hand);
// Reads the header into the list buffer and ttl_header.
void ttl_read_header();
// Writes ttl_list_buf as record 0 and flushes it.
void ttl_write_header();

void ttl_draw_header_rows();
void ttl_draw_headings();
void ttl_draw_key_help();
void ttl_draw_row(int32_t k, int row);
void ttl_repaint_page();
void ttl_clear_entry_rows();
void ttl_scroll_up(int key);
void ttl_scroll_down(int key);
void ttl_toggle_mark(ListEntry* e);
void ttl_toggle_priority(ListEntry* e);

// Sort order from the header, normalised: letters of "TADP" kept, anything
// else dropped, ending with T, blank-padded to four.
void ttl_normalise_sort_order(const char* stored, char out[5]);
// The sort order and the Dewey column flag from ttl_header.
void ttl_take_sort_order();

// Book catalog title of a title number into ttl_title_buf; 0 when it cannot
// be read.
int ttl_read_title(int32_t title_number);

// Two-digit year of a MiscRecord year byte, blanks when unknown.
void ttl_year_text(int8_t year, char out[3]);
// Abbreviation of the binding entry whose code set holds the type code:
// book bindings first, then the CD-ROM types; the last match wins.
const char* ttl_binding_abbrev(char type);

// Item number with its check character (7 characters and a NUL).
void ttl_item_display(const char* item6, char out[8]);

// ---------------------------------------------------------------------------
// Leaving the editor
// ---------------------------------------------------------------------------

// Answers of the cancel dialogs: the result to return, or TTL_STAY.
constexpr int TTL_STAY = 2;
int ttl_confirm_cancel_list();      // TTL_LEFT or TTL_STAY
int ttl_confirm_cancel_changes();   // TTL_CANCELLED or TTL_STAY
// The empty-list menu; returns the exit key code of F2, F10 or ESC.
// keys is the entry options string ("AoI*FET12590" for books).
int ttl_empty_list_menu(const char* keys);
// F10: name and notes, then the save. Returns TTL_SAVED or TTL_STAY; the
// list files are closed after TTL_SAVED.
int ttl_save_list();
// Recounts the header totals of a closed list file (header and entries; the
// flagged totals count what ttl_edition flags: paperbacks, audio items) and
// its hand-entry file (none when missing or shorter than one entry) and
// writes them into the list file's header when they differ.
// Returns 1 when the header was mended.
int ttl_recount_totals(const char* list_file, const char* hand_file);

// ---------------------------------------------------------------------------
// Title lookup (F2)
// ---------------------------------------------------------------------------

void ttl_find_titles();

// ---------------------------------------------------------------------------
// Marks and priorities for all, drop/keep
// ---------------------------------------------------------------------------

void ttl_drop_keep_marked();      // F3
void ttl_toggle_all_marks();      // shift-F5
void ttl_toggle_all_priorities(); // shift-F9
// Recounts the header totals, first author and title from the entries and
// clears the marks that are left (priority entries kept by a drop).
void ttl_recount_header();

// ---------------------------------------------------------------------------
// Sort orders, duplicates, locate
// ---------------------------------------------------------------------------

void ttl_sort_menu();             // F6
void ttl_seek_duplicates();       // F7
void ttl_locate();                // F8
// Copies every catalog entry's sort keys from its title record (-1 for a
// title not in the catalog or a catalog without them) and sets header 454.
void ttl_prepare_sort_keys();
// The notice for a typed Dewey key that F8 refuses, or null.
const char* ttl_dewey_key_error(const char* key);

// ---------------------------------------------------------------------------
// Notices and the short card
// ---------------------------------------------------------------------------

// The Do Not Exceed notice at the start, until it has been seen once
// (cat_dne_flag); never for a CD-ROM list.
void ttl_dne_notice();
void ttl_platform_legend();       // F4 in CD-ROM lists
void ttl_short_card();            // alt-F1 on a catalog entry
// Length of the next short-card piece of a field text of len characters:
// at most 54, broken after a blank, '-', ',' or '/' found from column 54
// back to column 25, else at 54.
int ttl_short_card_piece(const char* text, int len);

// ---------------------------------------------------------------------------
// Title lookup hooks
// ---------------------------------------------------------------------------

// Adds the match to the list at the insertion position (0 when it was not
// added); the "as is" dialog for a title without match.
int ttl_add_match(ListEntry* match, int32_t position);
int ttl_as_is_dialog(int form_at_top);
// Moves entries p..n one place down (the list file is closed and opened
// again), so that entry p can be written.
void ttl_make_room(int32_t p);
// The match browse of the lookup over the count matches in work file 2
// (the edition's record layout), below a form at the top (form_at_top) or
// the bottom of the screen. Returns the number of matches added.
int ttl_match_browse(int32_t count, int form_at_top);
