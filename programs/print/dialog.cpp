// The print dialogs: pages and copies of a single list with the printout
// type, and the copies of the marked lists.
#include <cstdio>
#include <cstring>

#include "lib/screen/screen.h"
#include "programs/print/print.h"
#include "titles/lookup.h"

namespace {

// Runs the dialogs shown before printing, each as a loop that edits one field, looks at the key
// that ended it and moves a field number. The values edited are those in prt itself, so changes
// made before a cancel remain there. The dialogs return 1 to go on and 0 to cancel. Both list
// dialogs share the number field, the closing prompt and the line that replaces the key help once
// F10 is pressed; the single-list dialog may first open the printout type window.
int names() { return vid_role[VID_ROLE_FIELD_NAMES]; }
// Like its neighbours, used as the second half of a %c%c pair: VID_ATTR followed by an attribute
// switches the attribute inside the printed text.
int others() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
int fkeys() { return vid_role[VID_ROLE_FKEYS]; }

// A 5-digit number field at (row, 31 or col): edited in the current-field
// role, shown again in the other-fields role when it is left. The entered
// value replaces the old one.
int number_field(int row, int col, int32_t* value, const char* options) {
  // Remembers the attribute in force so that it can be put back after the field is edited.
  int keep = vid_attribute(-1);
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_preset("%li", static_cast<long>(*value));
  ent_field(row, col, 5, 0, options);
  int key = ent_exit_code;
  // Every key but ESC stores the number, so F10 or an arrow pressed in the middle of a field keeps
  // what was typed.
  if (key != EK_ESC) *value = ent_value32;
  vid_attribute(keep);
  // Padded to five places so that a shorter number wipes out the old digits: 12 over 12345 leaves
  // no "345" behind.
  vid_printf_at(row, col, "%c%c%-5li%c%c", VID_ATTR, others(), static_cast<long>(*value), VID_ATTR, names());
  return key;
}

// The closing prompt; returns its exit key.
int print_prompt(int row, int col) {
  vid_printf_at(row, col, "%c%cF10%c%c print, up-arrow change:  ", VID_ATTR, fkeys(), VID_ATTR, names());
  ent_field(-1, -1, 1, 0, "AoI*FETUHP0sT");
  return ent_exit_code;
}

void halts_line(int row) {
  vid_locate(row, 0);
  // The row may hold a longer text, which would otherwise show behind the new one.
  vid_clear_to_col(vid_cols());
  vid_printf_at(row, 0, "%c%cESC%c%c halts printing.%c%c", VID_ATTR, fkeys(), VID_ATTR, names(), VID_ATTR,
                names());
}

}  // namespace

int prt_choose_printout_type() {
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  int ar = vid_role[VID_ROLE_ARROWS];
  int w = vid_open_window(6, 10, 24, 55, bg);
  vid_printf_at(1, 7, "Standard Printout");
  vid_printf_at(2, 7, "Annotated Printout");
  // VID_LITERAL makes 24 and 25 print as characters, the up and down arrows of the PC character
  // set.
  vid_printf_at(4, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.  %c%cENTER%c%c selects.%c%c%c", VID_ATTR, bg,
                VID_ATTR, ar, VID_LITERAL, 24, VID_ATTR, bg, VID_ATTR, ar, VID_LITERAL, 25, VID_ATTR, bg,
                VID_ATTR, fkeys(), VID_ATTR, bg, VID_CLEAR_EOL, VID_ATTR, bg);
  // Opens on the type chosen last. The choice is 0 or 1 and also selects the row to highlight, 1 +
  // choice.
  int choice = prt.annotated ? 1 : 0;
  for (;;) {
    vid_paint_rect(1 + choice, 1 + choice, 6, 25, vid_role[VID_ROLE_HIGHLIGHT]);
    ent_field(4, 31, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    // The highlight is taken off before the key is handled, while choice still names the painted
    // row.
    vid_paint_rect(1 + choice, 1 + choice, 6, 25, bg);
    if (key == EK_EMPTY) break;
    // Leaves prt.annotated as it was; only a selection changes it.
    if (key == EK_ESC) {
      if (w != VID_NOT_OPENED) vid_close_window();
      return 0;
    }
    ttl_choice_key(key, &choice, 1);
  }
  if (w != VID_NOT_OPENED) vid_close_window();
  prt.annotated = choice;
  return 1;
}

int prt_single_list_dialog(const ListHeader* h) {
  vid_printf("\n          List to be printed:  %c%c%-4.4s%c%c\n", VID_ATTR, others(), h->dir.list_number,
             VID_ATTR, names());
  // Only menu item 4 asks for the type; the others print the standard form.
  if (prt.item == 4) {
    if (!prt_choose_printout_type()) return 0;
  } else {
    prt.annotated = 0;
  }
  // The type must be settled before this text is printed, because the text shows it.
  vid_locate(2, 0);
  // Starting at row 2, the newlines put the three numbers on rows 4, 5 and 7 at column 31 and the
  // key help on row 12. The number_field calls and halts_line below repeat these positions, so
  // they must change together.
  vid_printf("               Printout type:  %c%c%s%c%c\n\n        Starting page number:  %c%c%li%c%c\n"
             "          Ending page number:  %c%c%li%c%c\n\n            Number of copies:  %c%c%li%c%c\n"
             "\n\n\n\n%c%c %c%cF10%c%c prints.                 %c%cESC%c%c cancels.%c%c%c",
             VID_ATTR, others(), prt.annotated ? "Annotated" : "Standard", VID_ATTR, names(), VID_ATTR,
             others(), static_cast<long>(prt.start_page), VID_ATTR, names(), VID_ATTR, others(),
             static_cast<long>(prt.end_page), VID_ATTR, names(), VID_ATTR, others(),
             static_cast<long>(prt.copies), VID_ATTR, names(), VID_ATTR, names(), VID_ATTR, fkeys(),
             VID_ATTR, names(), VID_ATTR, fkeys(), VID_ATTR, names(), VID_CLEAR_EOL, VID_ATTR, names());
  // Starts at the print prompt, so F10 accepts the values shown at once.
  int field = 3;
  for (;;) {
    int key;
    switch (field) {
      case 0: key = number_field(4, 31, &prt.start_page, "#jkleFETDNQ0"); break;
      case 1: key = number_field(5, 31, &prt.end_page, "#jkleFETUDHNPQ0sT"); break;
      case 2: key = number_field(7, 31, &prt.copies, "#jkleFETUDHNPQ0sT"); break;
      default: key = print_prompt(9, 2); break;
    }
    switch (key) {
      case EK_ESC:
        prt.transmit = 0;
        return 0;
      case EK_F10:
        halts_line(12);
        return 1;
      case EK_UP: case EK_SHIFT_TAB: field--; break;
      case EK_DOWN: case EK_TAB: field++; break;
      case EK_HOME: case EK_PGUP: field = 0; break;
      case EK_END: case EK_PGDN: field = 3; break;
      // ENTER only steps forward; at the prompt it brings a notice and does not start the
      // printing.
      case EK_ENTER:
        if (field < 3) field++;
        else err_notice("F10 or up-arrow or ESC");
        break;
      default:
        if (field == 3) err_notice("F10 or up-arrow or ESC");
        break;
    }
    // Keeps the field within 0 to 3: up-arrow on the first field and down-arrow at the prompt stay
    // where they are.
    if (field < 0) field = 0;
    if (field > 3) field = 3;
  }
}

int prt_marked_lists_dialog(const char (*numbers)[5], int count) {
  vid_printf("\n List(s) to be printed:");
  int row = 1, col = 28;
  for (int i = 0; i < count; i++) {
    // Cuts a number at the window's right edge: with 80 columns, column 76 still has room for all
    // four characters.
    int room = vid_cols() - col;
    if (room > 4) room = 4;
    vid_printf_at(row, col, "%c%c%-*.*s%c%c", VID_ATTR, others(), room, room, numbers[i], VID_ATTR, names());
    if (++row > 14) {
      // Columns run from 28 to 76 in steps of 6, nine of them with 14 rows each. From the 127th
      // list on, the numbers are written over the last place; only the display is affected.
      if (col < 73) {
        col += 6;
        row = 1;
      } else {
        row = 14;
      }
    }
  }
  vid_printf_at(16, 11, "Number of copies:  %c%c%li%c%c", VID_ATTR, others(), static_cast<long>(prt.copies),
                VID_ATTR, names());
  // Field 0 is the copies, field 1 the prompt. With just two, the keys set the field directly and
  // no limits need checking.
  int field = 1;
  for (;;) {
    int key = field == 0 ? number_field(16, 30, &prt.copies, "#jkleFETDNQ0") : print_prompt(18, 1);
    switch (key) {
      case EK_ESC:
        prt.transmit = 0;
        return 0;
      case EK_F10:
        halts_line(21);
        return 1;
      case EK_UP: case EK_HOME: case EK_PGUP: case EK_SHIFT_TAB: field = 0; break;
      case EK_DOWN: case EK_END: case EK_PGDN: case EK_TAB: field = 1; break;
      case EK_ENTER:
        if (field == 0) field = 1;
        else err_notice("F10 or up-arrow or ESC");
        break;
      default:
        if (field == 1) err_notice("F10 or up-arrow or ESC");
        break;
    }
  }
}
