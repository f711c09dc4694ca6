// Title lookup (F2 of the list editor, and the specific-title selection):
// the form, the index searches, the match browse, and the phrase test that
// the category search's '+' weeding pass shares.
//
//   ttl_find_titles()     (declared in titles/browse.h) the whole lookup on
//                         the browser's state; titles added go to the list
//                         through ttl_add_match, a title without match to
//                         ttl_as_is_dialog (titles/lookup_add.cpp).
//   ttl_search_titles()   the searches alone, on ttl_criteria.
//   ttl_text_has_phrases  the '+' phrase test, with ttl_read_kit_text.
#pragma once

#include <cstdint>

#include "titles/browse.h"

// Criteria kept between searches while the lookup runs (NUL-ended).
struct TtlCriteria {
  char item[7];        // normalised item number, no check character
  char isbn[11];       // normalised ISBN-10
  char author[16];
  char title[51];
  char publisher[31];
};
extern TtlCriteria ttl_criteria;

// Book edition hooks of the lookup.
void ttl_book_match_line(const ListEntry* match, int row);
int ttl_book_match_card(const ListEntry* match);
int32_t ttl_book_insert_position(const ListEntry* match);

// The phrase test of a '+' criterion, one routine for the lookup's title
// filter and the category search's key-word weeding: criterion is the text
// squeezed with ", .-" (so '+' joins the words of a phrase); every
// ','-separated part, with '+' read as a blank and cut at a '*' that is not
// its first character, must occur in text (len bytes) without regard to
// case. Returns 1 when all parts occur.
int ttl_text_has_phrases(const char* text, int len, const char* criterion);

// Kit text of a title: up to 4096 bytes of BOOKKIT.DAT (binary file kit)
// at offset, cut at the first 0x1D or else the first 0xD3. Returns the
// length; buf holds 4097 bytes and is NUL-ended.
int ttl_read_kit_text(int16_t kit, int32_t offset, char* buf);

// The search of the lookup on the current criteria: leaves the matches in
// work file 2 and returns their count, or -1 when ESC cancelled it. The
// not-found flags tell whether an item number or ISBN found nothing while
// other criteria were searched.
int32_t ttl_search_titles(int* item_not_found, int* isbn_not_found);

// The item-number comparison in the catalog's form: six characters, a blank
// and '-' at the sixth place counting as equal.
int ttl_item_equal(const char* a6, const char* b6);

// A key of a menu of choices 0..last: Up and Down move one (clamped), Home
// and PgUp go to 0, End and PgDn to last; any other key gets the notice
// "arrows or ENTER or ESC". Returns 1 when the key moved the choice.
int ttl_choice_key(int key, int* choice, int last);

// A key that moves between the fields 0..last of a lookup form: TAB and
// shift-TAB with wrap-around, Up and Down without, Home and PgUp to the
// first field, End and PgDn to the last. Returns 1 when it was one of them.
int ttl_form_move(int key, int* focus, int last);
