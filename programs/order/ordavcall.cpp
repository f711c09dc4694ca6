// The call-number specifications of an audiovisual order ("Use new
// specifications" in step 6): ten categories, each a choice among the
// texts of "audiovisual call number specifications", whose blanks the
// user fills in on the choice's line.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordavcost.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps_av.h"
#include "programs/order/ordtext.h"

namespace {

constexpr int kPrompt = AV_CALL_CATEGORIES + 1;
constexpr int kLegendRow = 16;

char* b() { return ord_edit_bytes(); }
char& letter(int r) { return b()[AV_CALL_LETTERS + r]; }
int row_of(int r) { return r + 2; }  // category r's window row

void show_summary(int r) {
  vid_printf_at(row_of(r), 38, "%-39.39s", ord_fill_in_text_short(&ord_edit, r, letter(r) - 'A').c_str());
}

// The text of choice c on dialog row c + 2.
void show_choice(int r, int c) {
  vid_printf_at(c + 2, 1, "%-76.76s", ord_fill_in_text_long(&ord_edit, r, c).c_str());
}

// Edits the fill-in of choice c in place; returns the exit key. A one-digit
// value is 3 until another digit is typed.
int edit_fill_in(int r, int c, const OrdFillIn& f) {
  char* value = b() + f.offset;
  if (f.length == 1 && !(*value >= '1' && *value <= '9')) *value = '3';
  // While the value is typed the line shows its blank, so that the text
  // after it stays in place.
  vid_printf_at(c + 2, 1, "%-76.76s", ord_long_texts[r][c]);
  ent_preset("%s", std::string(value, static_cast<size_t>(f.length)).c_str());
  int normal = vid_attribute(-1);
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(c + 2, f.position + 1, f.length, 0, "AjkFETUDHNPQ");
  vid_attribute(normal);
  int key = ent_exit_code;
  if (key != EK_ESC) txt_set_fixed(value, ent_text, f.length, 0);
  show_choice(r, c);
  if (key == EK_EMPTY) key = EK_ENTER;
  return key;
}

// The choice dialog of category r: ENTER stores the letter, ESC keeps it
// (values typed into fill-ins stay).
void choice_dialog(int r) {
  int n = ord_row_choices(ord_short_texts[r], ORD_AV_CALL_CHOICES);
  if (ord_no_choices(n, ORD_AV_CALL_KEY, r)) return;
  // Under the category's row, else above it, else at the bottom.
  int top = r + 11, bottom = r + n + 14;
  if (bottom > 23) {
    top = r - n + 4;
    bottom = r + 7;
    if (top <= 0) {
      top = 20 - n;
      bottom = 23;
    }
  }
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(top, bottom, 1, 78, bg);
  vid_printf(" %s:", ord_av_call_category_names[r]);
  for (int c = 0; c < n; ++c) show_choice(r, c);
  int a = vid_role[VID_ROLE_ARROWS], k = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(n + 3, 1, "%c%c%c%c%c%c%c%c%c highlight.  %c%cENTER%c%c selects.  %c%cESC%c%c cancels.", VID_ATTR,
                a, VID_LITERAL, 24, ' ', VID_LITERAL, 25, VID_ATTR, bg, VID_ATTR, k, VID_ATTR, bg, VID_ATTR, k,
                VID_ATTR, bg);
  char l = letter(r);
  int choice = l >= 'A' && l - 'A' < n ? l - 'A' : 0;
  for (;;) {
    OrdFillIn f = ord_find_fill_in('L', r, choice);
    vid_paint_rect(choice + 2, choice + 2, 1, 76, vid_role[VID_ROLE_HIGHLIGHT]);
    int key = f.offset >= 0 ? edit_fill_in(r, choice, f) : ord_key(choice + 2, 77, "AcoI*XCETUDHNPQ");
    vid_paint_rect(choice + 2, choice + 2, 1, 76, bg);
    if (key == (f.offset >= 0 ? EK_ENTER : EK_EMPTY)) {
      letter(r) = static_cast<char>('A' + choice);
      break;
    }
    if (key == EK_ESC) break;
    ord_move_choice(key, &choice, n);
  }
  vid_close_window();
}

}  // namespace

int ord_call_number_screen_av() {
  vid_open_window(7, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
  vid_printf_at(1, 1, "Cataloging specifications:");
  std::string dots(32, '.');
  for (int r = 1; r <= AV_CALL_CATEGORIES; ++r) {
    int len = static_cast<int>(std::strlen(ord_av_call_category_names[r]));
    int fill = 32 - len > 0 ? 32 - len : 0;  // name and dots 32 wide
    vid_printf_at(row_of(r), 2, "%s %-*.*s", ord_av_call_category_names[r], fill, fill, dots.c_str());
  }
  vid_printf_at(kLegendRow, 64, "Reading .....");
  ord_load_option_texts(ORD_AV_CALL_KEY);
  vid_printf_at(kLegendRow, 64, "%13s", "");
  for (int r = 1; r <= AV_CALL_CATEGORIES; ++r) {
    if (letter(r) < 'A' || letter(r) > 'I') letter(r) = 'A';
    show_summary(r);
  }
  ord_legend(kLegendRow, 0);
  int at = kPrompt, result;
  for (;;) {
    int key;
    if (at < kPrompt) {
      key = ord_item_key(row_of(at), kLegendRow, row_of(at), 16);
      if (key == EK_EMPTY) {
        choice_dialog(at);
        show_summary(at);
        ++at;
        continue;
      }
    } else {
      key = ord_closing_prompt(14, "AoI*FETUHP0");
    }
    if (key == EK_F10) {
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (ord_differs(&ord_edit, &ord_committed, ord_block(6), ORD_BLOCK_BYTES) && !ord_ask_cancel_changes())
        continue;
      ord_restore(ord_block(6), ORD_BLOCK_BYTES);
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_UP: if (at > 1) --at; break;
      case EK_DOWN: if (at < kPrompt) ++at; break;
      case EK_HOME: case EK_PGUP: at = 1; break;
      case EK_END: case EK_PGDN: at = kPrompt; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  ord_release_texts();
  vid_close_window();
  return result;
}
