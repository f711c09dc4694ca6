// The audiovisual title card: the current title of the annotation module
// (programs/select/avcat.h) for one of its items, a two-row header and the
// title's texts wrapped into labelled lines that scroll in a 16-row area.
//
// The caller reads the title (cat_av_annotation_read), opens the window
// (rows 2-23, columns 13-72 or 19-78) and calls card_av_show.
#pragma once

#include <cstdint>

#include "titles/entries.h"

// Kinds of the display lines: the first line of a section carries its kind.
constexpr int AV_CARD_AUTHOR = 1, AV_CARD_TITLE = 2, AV_CARD_PUBLISHER = 3, AV_CARD_SUPPLEMENT = 4,
              AV_CARD_REVIEWS = 5, AV_CARD_NOTES = 6;
constexpr int AV_CARD_TOP = 3;   // first text row
constexpr int AV_CARD_ROWS = 16;
// Shown as ';' between the items of the review list.
constexpr char AV_CARD_SEPARATOR = static_cast<char>(219);

// Lines laid out by card_av_build_lines (at most AV_CARD_LINES).
extern int card_av_line_count;

// Shows the card for the slot (0..3). entry: the list entry the card is
// opened from (its quantity may change; F5 is returned for the mark), or
// null. series: the series title's card (no previous and next card).
// Returns the exit key, also in ent_exit_code: ESC leaves the entry as it
// was; any other key writes the quantity back; PgUp comes back as Up and
// PgDn as Down (the previous and the next card).
int card_av_show(int slot, AvListEntry* entry, int series = 0);

// Its parts, open for tests.
void card_av_show_header(int slot);
void card_av_build_lines();
void card_av_wrap_text(const char* text);
void card_av_wrap_reviews();
void card_av_show_line(int row);
void card_av_show_keys(const AvListEntry* entry, int series);
void card_av_draw_qty(const AvListEntry* e);
void card_av_show_slots(int slot);
// The label of a line kind ("AUTHOR", ... "NOTES"), "" for others.
const char* card_av_label(int kind);
