// The title card: a header from the title record and the bibliographic text
// of the kit file BOOKKIT.DAT laid out in sections, scrolled in a 16-line
// area of the caller's window (rows 0-21, at least 60 columns).
//
//   card_open_kit();                 once, before the screen loop
//   card_view(title_number, entry);  F1 on a title (entry: list entry or null)
//   card_close_kit();                at the end
#pragma once

#include <cstdint>

#include "services/bookcat.h"

constexpr int CARD_TEXT_MAX = 4096;  // one kit record is read as at most this
constexpr int CARD_LINES = 175;
constexpr int CARD_WIDTH = 45;
constexpr int CARD_AREA_TOP = 3;
constexpr int CARD_AREA_ROWS = 16;

// Kit record bytes: leader, then fields "ttt" text, ended by these.
constexpr uint8_t CARD_RECORD_END = 0x1D;
constexpr uint8_t CARD_RECORD_END_ALT = 0xD3;  // when no 0x1D is in the bytes read
constexpr uint8_t CARD_FIELD_END = 0x1E;
constexpr uint8_t CARD_FIELD_END_ALT = 0xCC;   // in records without any 0x1E
constexpr int CARD_LEADER = 34;
constexpr uint8_t CARD_SEPARATOR = 0xDB;       // between two fields of a section

// Section classes of the card lines (headings in card_heading).
constexpr int CARD_CLASS_REVIEWS = 7;
constexpr int CARD_CLASS_ORIGINAL = 13;  // review codes of the title record

// The card buffer: one block, allocated by card_open_kit.
struct CardBuffer {
  char text[CARD_TEXT_MAX + 1];             // the kit record, NUL-ended
  uint8_t line_class[CARD_LINES];           // nonzero on a section's first line
  char lines[CARD_LINES][CARD_WIDTH + 1];   // 45 characters and a NUL
};
static_assert(sizeof(CardBuffer) == 12322);

extern CardBuffer* card_buf;
extern int card_lines_used;      // lines laid out
extern int card_review_listing;  // 1: the title record's review codes are listed
extern int16_t card_kit_file;    // file number of BOOKKIT.DAT, 0 when closed

// Allocates the card buffer and opens BOOKKIT.DAT; review listing off.
// Returns the file number.
int16_t card_open_kit();
void card_close_kit();

// Shows the card of title title_number (BOOKTITL.DAT record). list_entry is
// the title's 32-byte list entry when the card is opened from a list (its
// quantity at byte 16, priority 'p' at 18, mark '*' at 19), else null; the
// quantity may change unless the card is left with ESC. Returns the exit
// key code, also left in ent_exit_code: PgUp gives 'U' (previous card),
// PgDn 'D' (next card), alt-F7 / alt-F8 'T' after switching the review
// listing on / off (show the card again).
int card_view(int32_t title_number, void* list_entry);

// Layout steps, open for tests.
// Reads the title's kit record into card_buf->text (empty for a negative
// offset or one beyond the end of the file).
void card_read_kit(int32_t offset);
// Lays out card_buf->text into the card lines; misc gives the type and
// review codes.
void card_build_lines(const MiscRecord& misc);
// Class of a field tag ("650" -> 10), 0 for tags the card skips.
int card_field_class(const char* tag);
// Section heading of a class 1..13.
const char* card_heading(int cls);
