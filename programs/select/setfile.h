// The set files of the book catalog: the tree of subject headings and
// series that QOBSELF walks.
//
//   SETFILE.DAT   one text line per entry, found by its byte offset
//   SETFILE.IDX   SetIndexEntry records (POINTER searching): the children
//                 of a series are records whose first child is a title number
//   SETFILE.BKX   the same records (LOOK-UP searching), but the first child
//                 of a series is its first record in BOOKFILE.DAT
//   BOOKFILE.DAT  SeriesBookLink records, a series' titles one after another
//
// Record 1 of an index holds the size of the line buffer; the top level is
// records 2 up to first-child(2) - 2; the children of record r are the
// records first-child(r) up to first-child(r + 1) - 1. All four files are
// read only.
#pragma once

#include <cstddef>
#include <cstdint>

struct SetIndexEntry {
  int32_t first_child;
  int32_t offset;  // of the entry's line in SETFILE.DAT
};
static_assert(sizeof(SetIndexEntry) == 8);

struct SeriesBookLink {
  char code[4];  // series code
  char item[6];  // vendor item number, as in BOOKNO.IDX
};
static_assert(sizeof(SeriesBookLink) == 10);

constexpr int SET_SERIES_LEVEL = 5;
// Positions in a line: character 0 is not used.
constexpr int SET_DESC_AT = 82;  // description, shown with F1
// The line buffer always holds a line of the fixed positions and its NUL.
constexpr int SET_MIN_BUFFER = 84;

// One entry, split by its kind.
struct SetEntry {
  int length;        // the line's length, trailing blanks trimmed
  char heading[70];  // heading levels: positions 1-69
  char code[5];      // series: positions 1-4
  char title[61];    // 5-64
  char interest[6];  // 65-69
  int32_t count;     // 70-74
  int32_t price;     // 75-81, cents
  const char* desc;  // from position 82: points into the line buffer
};

// Splits a line (len bytes, trailing blanks already trimmed) of a heading
// (level 0-4) or a series (level 5). Text fields are trimmed; desc points
// into line (empty when the line is not longer than 82).
void set_split_line(const char* line, int len, int level, SetEntry* e);

// The series title as the tree shows it, 47 characters and a NUL: the title
// (or `fallback` when it is empty), then, when the interest code is in the
// "set interest" table, two blanks and its description if both fit in 45,
// else two blanks and its abbreviation when the title is shorter than 44.
void set_series_title(const SetEntry& e, const char* fallback, char out[48]);

// The piece of a description that goes on one line of at most 46
// characters: all of a shorter rest; else up to the last blank within the
// first 47 characters (the blank is consumed, not shown); else up to and
// with the last '-', ',' or '/' within 46; else 46 characters. Returns the
// characters shown; *consumed gets the characters the line takes.
int set_desc_piece(const char* text, int len, int* consumed);

// ---------------------------------------------------------------------------
// The open set files (one set per program)
// ---------------------------------------------------------------------------

extern int set_lookup_mode;       // 1: LOOK-UP searching, 0: POINTER
extern int set_pointer_possible;  // SETFILE.IDX of at least 120 bytes
extern int set_lookup_possible;   // SETFILE.BKX of 112 and BOOKFILE.DAT of 10 or more

// Finds which modes are possible, opens SETFILE.DAT and the index of the
// mode chosen (LOOK-UP when possible), with BOOKFILE.DAT and BOOKNO.IDX in
// LOOK-UP mode, and allocates the line buffer. Ends the program with the
// system error when no index is usable, the buffer size in record 1 is 0
// (a damaged index) or there is no memory for the buffer.
void set_open_files();
// Closes BOOKNO.IDX and BOOKFILE.DAT (LOOK-UP mode), the index and
// SETFILE.DAT, and frees the line buffer.
void set_close_files();
// Changes the searching mode: the index reopened, BOOKFILE.DAT and
// BOOKNO.IDX opened or closed.
void set_switch_mode(int lookup);

// Records of the open index.
int32_t set_index_count();
// First child of index record r (0 for a record outside the file).
int32_t set_first_child(int32_t r);

// Reads entry r (index record r) of a level into e; its length is 0 when
// the record is outside the index.
void set_read_entry(int32_t r, int level, SetEntry* e);

// The children of record r at `level`: heading levels and POINTER series
// count by the index, LOOK-UP series by the run of BOOKFILE.DAT records
// carrying the series code. Never more than the file holds.
int32_t set_count_children(int32_t r, int level, const SetEntry& e);

// Title number of the k-th child of a series (k from the series' first
// child on): POINTER by the index record, LOOK-UP by the item number through
// BOOKNO.IDX. 0 when the child is left out: item not in BOOKNO.IDX, or a
// record outside the files. The caller checks the title against the
// catalog (set_link_item gives the LOOK-UP item to compare).
int32_t set_child_title(int32_t k);
// The item number of the BOOKFILE.DAT record last read by set_child_title
// (LOOK-UP mode), or null in POINTER mode.
const char* set_link_item();
