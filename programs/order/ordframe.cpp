/*
 * Runs the frame shared by the order programs: it reads the command line, loads one list's header
 * from the list directory, shows the numbered steps and hands the chosen one to the edition's
 * run_step. Three header copies carry the data: ord_defaults comes from record 0, ord_edit takes
 * the changes and ord_committed holds what was last accepted. Byte ranges are compared, committed
 * or restored between them, while ord.next_step records how far the order has come. To finish,
 * ord_finish totals the entries, saves the header and chains to the print or edit program, so
 * after a save control does not return to the menu.
 */
#include "programs/order/ordframe.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/lists/lists.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "services/startup.h"
#include "titles/entries.h"

OrdState ord;
ListHeader ord_defaults;
ListHeader ord_edit;
ListHeader ord_committed;

const char ORD_NOT_APPLICABLE[] = "not applicable for your options";
const char ORD_ON_FILE[] = "as on file at Varnock";
const char ORD_SAVE_QUESTION[] = " Save above information for future purchase orders (Y/N)?  ";

namespace {

constexpr int kMainTop = 2;  // screen row of the main window's row 0
constexpr int kStepRow = 6;  // window row of step 0 (step i is on row i + 6)

int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }

// Sets bytes 510 and 511 of each of the eight blocks. It runs on both copies before any
// comparison, so a record that lacks these line ends on disk does not look like a user's change.
void end_blocks(ListHeader* h) {
  char* b = ord_bytes(h);
  for (int k = 0; k < 8; ++k) {
    b[k * LST_BLOCK_SIZE + 510] = '\r';
    b[k * LST_BLOCK_SIZE + 511] = '\n';
  }
}

// A header field as printable text.
std::string shown(const char* p, int n) {
  // The string is built with an explicit length, so it stays n characters long even with zero
  // bytes inside, and the date and time helpers can index it without a length check.
  std::string s(p, static_cast<size_t>(n));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return s;
}

// Gives "03/15/24" for "240315". A blank second character counts as no date and gives eight
// blanks, which keeps the columns of the list line in place.
std::string date_text(const char* yymmdd) {
  std::string d = shown(yymmdd, 6);
  if (d[1] == ' ') return "        ";
  return d.substr(2, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 2);
}

// Gives "09:30" for "0930", or five blanks when the second character is blank.
std::string time_text(const char* hhmm) {
  std::string t = shown(hhmm, 4);
  if (t[1] == ' ') return "     ";
  return t.substr(0, 2) + ":" + t.substr(2, 2);
}

// The shown next step: with option 1 the steps 3 to 6 count as done.
int shown_next_step() {
  int n = ord.next_step;
  // Tested on ord_edit, so the display follows option 1 as soon as it is chosen: a next_step of 4
  // is shown as 7. ord.next_step itself is left alone, so dropping the option brings the real step
  // back.
  if (ord.ed->option1_skips_steps && n >= 3 && n <= 6 && ord_option_chosen(&ord_edit, 1)) n = 7;
  return n;
}

void show_list_line() {
  const ListBlock0& d = ord_edit.dir;
  // The price is ten characters of text; it becomes whole cents here and is formatted again with a
  // sign for the list line.
  int32_t cents = pu_text_to_scaled(d.total_price, 10, 2);
  vid_printf_at(2, 0, "%c%c   %-4.4s %-1.1s%-1.1s %-8.8s  %-8.8s %-5.5s %-5.5s%-6.6s%s  %-18.18s%c", VID_ATTR,
                text_attr(), shown(d.list_number, 4).c_str(), shown(&d.order_status, 1).c_str(),
                shown(&d.transmitted, 1).c_str(), date_text(d.created).c_str(), date_text(d.updated).c_str(),
                time_text(d.update_time).c_str(), shown(d.titles, 5).c_str(), shown(d.total_qty, 6).c_str(),
                pu_money_text(cents, 10, 2, '-'), shown(d.name, 18).c_str(), VID_CLEAR_EOL);
}

void show_menu_legend() {
  int t = text_attr(), a = vid_role[VID_ROLE_ARROWS], k = vid_role[VID_ROLE_FKEYS];
  // The %c arguments go in pairs: VID_ATTR takes the next one as a colour, and VID_LITERAL takes
  // the next one as a character to show as it is.
  vid_printf_at(ord.ed->legend_row, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.   %c%cENTER%c%c selects.   "
                "%c%cESC%c%c cancels.%c",
                VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25, VID_ATTR,
                t, VID_ATTR, a, VID_ATTR, t, VID_ATTR, a, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_ATTR, k,
                VID_ATTR, t, VID_CLEAR_EOL);
}

void show_steps() {
  int h = vid_role[VID_ROLE_FIELD_NAMES], t = text_attr();
  vid_printf_at(0, 0, "%c%c   list        date      date        # of   tot       tot%c", VID_ATTR, h,
                VID_CLEAR_EOL);
  vid_printf_at(1, 0, "%c%c      #     created   updated      titles   qty     price  list name%c", VID_ATTR, h,
                VID_CLEAR_EOL);
  vid_locate(3, 0);
  vid_printf("%c%c", VID_ATTR, t);
  for (int i = 0; i < 78; ++i) vid_printf("%c", 196);
  vid_printf_at(5, 0, " Steps in creating a %s", ord_quote() ? "JMX Quote request:" : "purchase order:");
  for (int i = 1; i <= ord.ed->steps; ++i) {
    char text[80];
    // The text starts at column 15 because show_markers owns the columns to its left.
    ord.ed->step_text(i, ord.status, text, sizeof text);
    vid_printf_at(kStepRow + i, 15, "%s%c", text, VID_CLEAR_EOL);
  }
  show_list_line();
  show_menu_legend();
}

// The blank, "done" and "next" markers each fill 11 columns, so a new marker fully overwrites the
// old one. A nonzero clear blanks them all.
void show_markers(int clear) {
  int shown_next = shown_next_step();
  for (int i = 1; i <= ord.ed->steps; ++i) {
    vid_locate(kStepRow + i, 1);
    if (clear || i > shown_next)
      vid_printf("%c%c           ", VID_ATTR, text_attr());
    else if (i < shown_next)
      vid_printf("%c%cdone%c%c       ", VID_ATTR, vid_role[VID_ROLE_HIGHLIGHT], VID_ATTR, text_attr());
    else
      vid_printf("%c%cnext%c%c%c%c%c%c ", VID_ATTR, text_attr(), 196, 196, 196, 196, 196, '>');
  }
}

// The step menu; returns the chosen step. ESC leaves when the rules allow.
int step_menu(int choice) {
  show_markers(0);
  int steps = ord.ed->steps;
  for (;;) {
    // The arrows may step one past either end; clamping here makes the bar stop at the first or
    // last step instead of wrapping.
    if (choice < 1) choice = 1;
    if (choice > steps) choice = steps;
    ord_highlight(kStepRow + choice, 14, 72, 1);
    int key = ord_key(kStepRow + choice, 13, "AcoI*XCEUDHNPQ");
    ord_highlight(kStepRow + choice, 14, 72, 0);
    switch (key) {
      // ENTER on the empty one-character field arrives as EK_EMPTY and selects the step.
      case EK_EMPTY: return choice;
      case EK_UP: --choice; break;
      case EK_DOWN: ++choice; break;
      case EK_HOME: case EK_PGUP: choice = 1; break;
      case EK_END: case EK_PGDN: choice = steps; break;
      case EK_ESC: {
        // ESC asks nothing when there is nothing to lose: when examining, that means no byte of
        // the header differs from the committed copy; otherwise it means step 1 is not done yet
        // (next_step is still 1).
        bool quiet = ord.examine ? !ord_differs(&ord_edit, &ord_committed, 0, LST_HEADER_SIZE) : ord.next_step < 2;
        if (!quiet) {
          // This is the status the list was loaded with, not ord.status: a list that is already a
          // quote or an order loses only changes, while any other loses the whole new order.
          char st = ord_edit.dir.order_status;
          const char* q = st == 'f'   ? " Cancel changes to this JMX Quote (Y/N)?  "
                          : st == 'o' ? " Cancel changes to this purchase order (Y/N)?  "
                          : ord_quote() ? " Cancel this JMX Quote (Y/N)?  "
                                        : " Cancel this purchase order (Y/N)?  ";
          // Leaves only the switch, so the menu goes on with the same step highlighted.
          if (ord_ask(q, 'N') != 1) break;
        }
        show_markers(1);
        // Ends in the noreturn chain_edit, so control does not fall into the default case.
        ord_chain_manager();
      }
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
}

// Argument i (1-based) when it is there and is not the Do-Not-Exceed word.
const char* arg(int i) {
  if (i < 1 || i > cat_argc || std::strcmp(cat_argv[i - 1], "NO_DNE_MSG") == 0) return nullptr;
  return cat_argv[i - 1];
}

void read_command_line(const OrdEdition* ed) {
  ord.ed = ed;
  ord.item = arg(1) ? cat_arg_int(1, 5) : 5;
  // The second argument counts only with item 6; any other item gets sub-item 3.
  ord.sub_item = ord.item == 6 && arg(2) ? cat_arg_int(2, 3) : 3;
  ord.row = arg(3) ? cat_arg_int(3, 0) : 0;
  ord.record = arg(4) ? cat_arg_int(4, 0) : 0;
  ord.choice = arg(5) ? cat_arg_int(5, 2) : 2;
  // The status is written into the list: anything but a quote request is
  // prepared (and saved) as the purchase order the screens show.
  const char* s = arg(6);
  ord.status = s && (s[0] == 'F' || s[0] == 'f') ? 'f' : 'o';
  const char* t = arg(7);
  // A type other than '1', '2' or '4' falls back to the edition's default.
  ord.title_type = t && (t[0] == '1' || t[0] == '2' || t[0] == '4') ? t[0] : ed->default_type;
  // Choice 1 reopens a prepared order; a missing choice was set to 2 above and so starts a new
  // one.
  ord.examine = ord.choice == 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------

char* ord_edit_bytes() { return ord_bytes(&ord_edit); }

// Looks at the committed copy, unlike shown_next_step, so an option picked but not yet saved does
// not count here.
int ord_on_file() { return ord.ed->option1_skips_steps && ord_option_chosen(&ord_committed, 1); }

// Offsets count from the start of the header. The comparison is byte for byte, so a change in
// padding alone is a difference.
int ord_differs(const ListHeader* a, const ListHeader* b, int offset, int length) {
  return std::memcmp(ord_bytes(a) + offset, ord_bytes(b) + offset, static_cast<size_t>(length)) != 0;
}

// Accepts a range of the edit copy in memory only; nothing reaches the disk until ord_save_header.
void ord_commit(int offset, int length) {
  std::memcpy(ord_bytes(&ord_committed) + offset, ord_bytes(&ord_edit) + offset, static_cast<size_t>(length));
}

// The reverse of ord_commit: drops the edits made in the range since its last commit.
void ord_restore(int offset, int length) {
  std::memcpy(ord_bytes(&ord_edit) + offset, ord_bytes(&ord_committed) + offset, static_cast<size_t>(length));
}

// Only ever raises the mark, so doing an early step again does not take back later ones.
void ord_raise_next_step(int to) {
  if (ord.next_step < to) ord.next_step = to;
}

// ---------------------------------------------------------------------------
// Questions, keys, legends
// ---------------------------------------------------------------------------

int ord_ask(const char* question, char dflt, int top) {
  // Finds the longest line and the number of lines; the newline itself is not counted in the
  // width.
  int lines = 1, width = 0, len = 0;
  for (const char* p = question; *p; ++p) {
    if (*p == '\n') {
      ++lines;
      len = 0;
    } else if (++len > width) {
      width = len;
    }
  }
  // Two more columns leave room for the answer. A 39-character question gives width 41, so the
  // window runs from column 19 to column 59.
  width += 2;
  if (width > 78) width = 78;
  // Moves the window up until its last line is on row 23: three lines asked for at row 23 start at
  // row 21.
  if (top + lines - 1 > 23) top = 24 - lines;
  int left = (80 - width) / 2;
  vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  vid_open_window(top, top + lines - 1, left, left + width - 1, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf("%s", question);
  // Taken right after the question is printed, so the answer field follows the text and stays
  // there on every pass.
  int row = vid_cursor_row(), col = vid_cursor_col();
  int answer;
  for (;;) {
    // Set again on each pass, so a key that does not end the question brings the default back.
    ent_preset("%c", dflt);
    ent_field(row, col, 1, 0, dflt == 'Y' ? "YjkFET" : "NjkFET");
    if (ent_exit_code == EK_ESC) {
      // ESC is kept apart from a plain no (0), so callers can tell "stay here" from "go on
      // without".
      answer = -1;
      break;
    }
    if (ent_exit_code == EK_ENTER || ent_exit_code == EK_EMPTY) {
      answer = ent_text[0] == 'Y' || ent_text[0] == 'y';
      break;
    }
  }
  vid_close_window();
  return answer;
}

// ESC gives -1 and so counts as no: the changes are kept.
int ord_ask_cancel_changes() { return ord_ask(" Cancel changes to this screen (Y/N)?  ", 'N') == 1; }

// Uses a one-character field just to read a key; what is typed into it is ignored and only the
// exit code is returned.
int ord_key(int row, int col, const char* options) {
  ent_field(row, col, 1, 0, options);
  return ent_exit_code;
}

int ord_prompt(int row, int col, const char* text, const char* options) {
  vid_printf_at(row, col, "%c%c%s", VID_ATTR, vid_role[VID_ROLE_FKEYS], text);
  vid_printf("%c%c", VID_ATTR, text_attr());
  // Row and column -1 place the field at the cursor, just after the prompt text.
  ent_field(-1, -1, 1, 0, options);
  int key = ent_exit_code;
  vid_locate(row, col);
  // Wipes the prompt and its answer field, so the caller finds the row empty again.
  vid_clear_to_col(col + static_cast<int>(std::strlen(text)) + 2);
  return key;
}

// The ENTER hint and the bar exist only while the key is awaited; both are removed before
// returning, so the caller can move to another row without cleaning up.
int ord_item_key(int row, int legend_row, int key_row, int legend_col) {
  int k = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(legend_row, legend_col, "%c%cENTER%c%c selects.", VID_ATTR, k, VID_ATTR, vid_attribute(-1));
  ord_highlight(row, 1, 77, 1);
  int key = ord_key(key_row, 76, "AcoI*XCETUDHNPQ0");
  ord_highlight(row, 1, 77, 0);
  vid_printf_at(legend_row, legend_col, "%17s", "");
  return key;
}

int ord_closing_prompt(int row, const char* options) {
  for (;;) {
    int key = ord_prompt(row, 1, "F10 save and continue:  ", options);
    // ENTER alone does not save: it brings a notice and the prompt again, while any other exit key
    // goes to the caller.
    if (key != EK_ENTER) return key;
    err_notice("arrows or F10 or ESC");
  }
}

void ord_legend(int row, int enter) {
  int t = text_attr(), a = vid_role[VID_ROLE_ARROWS], k = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(row, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.%c", VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 24,
                VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25, VID_ATTR, t, VID_CLEAR_EOL);
  if (enter) vid_printf_at(row, 19, "%c%cENTER%c%c selects.", VID_ATTR, k, VID_ATTR, t);
  vid_printf_at(row, 37, "%c%cF10%c%c saves and continues.", VID_ATTR, k, VID_ATTR, t);
  vid_printf_at(row, 65, "%c%cESC%c%c cancels.", VID_ATTR, k, VID_ATTR, t);
}

void ord_highlight(int row, int left, int right, int on) {
  // Switching off paints the window's current attribute, so the text under the bar is left as it
  // was.
  vid_paint_rect(row, row, left, right, on ? vid_role[VID_ROLE_HIGHLIGHT] : vid_attribute(-1));
}

// ---------------------------------------------------------------------------
// Choice lists
// ---------------------------------------------------------------------------

int ord_row_choices(const char* const* row, int max) {
  // Counts the choices up to the first null, empty or blank text; entries behind such a gap are
  // not offered.
  int n = 0;
  while (n < max && row[n] && static_cast<unsigned char>(row[n][0]) > ' ') ++n;
  return n;
}

int ord_no_choices(int n, const char* key, int row) {
  // Returns 0 when there are choices, and 1 after telling the user which row has none; row 2 is
  // named as C.
  if (n > 0) return 0;
  // The notice line holds 67 characters beside its <ENTER>: a long key
  // gets the shorter wording.
  char text[ERR_NOTICE_MAX + 1];
  int len = std::snprintf(text, sizeof text, "row %c of \"%s\" is missing from QOBORDER.DAT", 'A' + row, key);
  // snprintf returns the full length even when it had to cut the text, so this test also catches a
  // message longer than the buffer.
  if (len > 67) std::snprintf(text, sizeof text, "QOBORDER.DAT lacks row %c of %s", 'A' + row, key);
  // Passed through "%s" so that a percent sign in the key is not taken as a format.
  err_notice("%s", text);
  return 1;
}

int ord_choose(int top, int bottom, int left, int right, const char* caption, const char* const* texts, int n,
               int start, int col, int width) {
  // An empty list returns -1, the same as ESC, so callers need only one test for "nothing chosen".
  if (n <= 0) return -1;
  int caption_lines = 1;
  for (const char* p = caption; *p; ++p)
    if (*p == '\n') ++caption_lines;
  bool two_line = false;
  int longest = 0;
  for (int i = 0; i < n; ++i) {
    // A backslash splits a choice into two screen lines.
    const char* split = std::strchr(texts[i], '\\');
    if (split) two_line = true;
    int a = split ? static_cast<int>(split - texts[i]) : static_cast<int>(std::strlen(texts[i]));
    int b = split ? static_cast<int>(std::strlen(split + 1)) : 0;
    if (a > longest) longest = a;
    if (b > longest) longest = b;
  }
  // Each choice's first row and height.
  int rows[ORD_CHOICES_MAX], heights[ORD_CHOICES_MAX];
  // The two arrays have fixed room, so choices beyond ORD_CHOICES_MAX are dropped.
  if (n > ORD_CHOICES_MAX) n = ORD_CHOICES_MAX;
  int r = caption_lines + 1;
  for (int i = 0; i < n; ++i) {
    heights[i] = std::strchr(texts[i], '\\') ? 2 : 1;
    rows[i] = r;
    // One two-line choice puts a blank row after every choice. Under a one-line caption, three
    // short texts stand on rows 2, 3 and 4 with the legend on 5; if the first is split, they stand
    // on 2, 5 and 7 with the legend on 9.
    r += heights[i] + (two_line ? 1 : 0);
  }
  int legend = r;
  // A negative bottom asks for a window just tall enough to hold the legend.
  if (bottom < 0) bottom = top + legend;
  if (bottom > 23) {
    // A window reaching below row 23 is moved up by the excess, but its top never goes above row
    // 1.
    top -= bottom - 23;
    bottom = 23;
  }
  if (top < 1) top = 1;
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(top, bottom, left, right, bg);
  vid_printf("%s", caption);
  // Texts are cut at the window's edge.
  int room = right - left + 1 - col;
  if (width > 0 && width < room) room = width;
  for (int i = 0; i < n; ++i) {
    const char* split = std::strchr(texts[i], '\\');
    int first = split ? static_cast<int>(split - texts[i]) : static_cast<int>(std::strlen(texts[i]));
    if (width > 0) {
      // The precision ends the text before the backslash, and the padding fills the row out to the
      // fixed width.
      vid_printf_at(rows[i], col, "%-*.*s", room, first < room ? first : room, texts[i]);
    } else {
      vid_printf_at(rows[i], col, "%.*s", first < room ? first : room, texts[i]);
    }
    if (split) vid_printf_at(rows[i] + 1, col, "%.*s", room, split + 1);
  }
  if (longest > room) longest = room;
  if (width > 0) longest = room;
  int a = vid_role[VID_ROLE_ARROWS], k = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(legend, 1, "%c%c%c%c%c%c%c%c%c%c highlight.  %c%cENTER%c%c selects.  %c%cESC%c%c cancels.", VID_ATTR,
                a, VID_LITERAL, 24, ' ', VID_LITERAL, 25, VID_ATTR, bg, ' ', VID_ATTR, k, VID_ATTR, bg, VID_ATTR,
                k, VID_ATTR, bg);
  int choice = start >= 0 && start < n ? start : 0;
  // Without a fixed width the bar reaches one column past the text on both sides: column 3 and
  // length 10 give 2 to 13. With a fixed width it covers exactly 3 to 12.
  int bar_left = width > 0 ? col : col - 1, bar_right = longest + col - (width > 0 ? 1 : 0);
  int result;
  for (;;) {
    vid_paint_rect(rows[choice], rows[choice] + heights[choice] - 1, bar_left, bar_right, vid_role[VID_ROLE_HIGHLIGHT]);
    int key = ord_key(0, right - left, "AcoI*XCETUDHNPQ");
    vid_paint_rect(rows[choice], rows[choice] + heights[choice] - 1, bar_left, bar_right, bg);
    if (key == EK_EMPTY) {
      result = choice;
      break;
    }
    if (key == EK_ESC) {
      result = -1;
      break;
    }
    ord_move_choice(key, &choice, n);
  }
  vid_close_window();
  return result;
}

// Stops at both ends without wrapping; a key that is not a movement leaves the choice alone and
// brings the notice.
void ord_move_choice(int key, int* choice, int n) {
  switch (key) {
    case EK_UP: if (*choice > 0) --*choice; break;
    case EK_DOWN: if (*choice < n - 1) ++*choice; break;
    case EK_HOME: case EK_PGUP: *choice = 0; break;
    case EK_END: case EK_PGDN: *choice = n - 1; break;
    default: err_notice("arrows or ENTER or ESC"); break;
  }
}

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------

int ord_blank(const char* field) { return static_cast<unsigned char>(field[0]) <= ' '; }

void ord_print_field(int row, int col, const char* field, int width) {
  vid_printf_at(row, col, "%-*.*s", width, width, shown(field, width).c_str());
}

int ent_fixed_field(char* field, int row, int col, int width, int minlen, const char* options) {
  ent_preset("%-*.*s", width, width, shown(field, width).c_str());
  int normal = vid_attribute(-1);
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(row, col, width, minlen, options);
  int key = ent_exit_code;
  vid_attribute(normal);
  // The text goes back into the field whichever key ended the entry, ESC included, so a caller
  // that cancels must undo it itself, for example with ord_restore.
  txt_set_fixed(field, ent_text, width, 0);
  ord_print_field(row, col, field, width);
  return key;
}

void ent_show_empty_field(const char* field, int row, int col, int width) {
  // A field with content is left untouched; only a blank one is drawn as a row of dots to show its
  // width.
  if (!ord_blank(field)) return;
  vid_locate(row, col);
  vid_printf("%c%c", VID_ATTR, vid_role[VID_ROLE_OTHER_FIELDS]);
  for (int i = 0; i < width; ++i) vid_printf("%c", 249);
  vid_printf("%c%c", VID_ATTR, text_attr());
}

// ---------------------------------------------------------------------------
// Defaults in record 0
// ---------------------------------------------------------------------------

int ord_offer_default(int block, const char* question) {
  int at = ord_block(block);
  // Asks nothing when the block already equals the default. The result is 1 to go on, also after a
  // no, and 0 only when ESC was pressed.
  if (!ord_differs(&ord_edit, &ord_defaults, at, ORD_BLOCK_BYTES)) return 1;
  int answer = ord_ask(question, 'Y');
  if (answer < 0) return 0;
  if (answer == 1) {
    // The copy in memory must change first, because ord_save_default_block writes from
    // ord_defaults.
    std::memcpy(ord_bytes(&ord_defaults) + at, ord_bytes(&ord_edit) + at, ORD_BLOCK_BYTES);
    ord_save_default_block(block);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Totals, final save, leaving
// ---------------------------------------------------------------------------

OrdTotals ord_accumulate_totals() {
  OrdTotals t{};
  char lst[CAT_PATH + 16], odo[CAT_PATH + 16];
  // Without a list path the totals stay zero, which ord_finish then treats as an order without
  // titles.
  if (!lm_list_path(&ord_edit, "LST", lst, sizeof lst)) return t;
  lm_list_path(&ord_edit, "ODO", odo, sizeof odo);
  // One buffer serves both files, so a record must be used up before the next Get; which member
  // applies depends on the open file.
  static union {
    ListHeader header;
    ListEntry entry;
    AvListEntry av;
    HandEntry hand;
  } buf;
  int16_t f = Open(lst, LST_ENTRY_SIZE, &buf.header);
  Fheader(f, LST_HEADER_SIZE);
  // A read shorter than a full entry ends the loop, so a partial record at the end is not counted.
  for (int32_t r = 1; Get(f, r) >= LST_ENTRY_SIZE; ++r) {
    // An audiovisual item whose item number has an eighth character is an
    // audio item.
    int flagged = ord.ed && ord.ed->audiovisual ? static_cast<unsigned char>(buf.av.item_number[7]) > ' '
                                                : (buf.entry.flags & ENTRY_PAPERBACK) != 0;
    // Quantity and price are read through the ListEntry view for audiovisual lists too, so both
    // entry types must keep these fields in the same place.
    ListTotals s = ttl_entry_share(buf.entry.quantity, buf.entry.price, 0);
    t.titles += 1;
    t.quantity += s.quantity;
    t.price += s.price;
    t.pb_titles += flagged ? 1 : 0;
    t.pb_quantity += flagged ? s.quantity : 0;
  }
  Close(f);
  f = Open(odo, LST_HAND_SIZE, &buf.header);
  // These entries add to titles, quantity and price but not to the flagged counts.
  for (int32_t r = 1; Get(f, r) >= LST_HAND_SIZE; ++r) {
    ListTotals s = ttl_entry_share(buf.hand.quantity, buf.hand.price, 0);
    t.titles += 1;
    t.quantity += s.quantity;
    t.price += s.price;
  }
  Close(f);
  return t;
}

namespace {

// Passes on ord.record, so that field must be current when this is called; ord_save_header updates
// it if the record has moved.
[[noreturn]] void chain_edit() {
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBEDIT %i AUTO %i %li %s", cat_paths.program_dir, ord.item, ord.row, ord.record,
        cat_no_dne_msg[cat_dne_flag]);
}

[[noreturn]] void chain_print() {
  Close(-1);
  vid_drop_all_windows();
  Chain("%s%s %i AUTO %i %li SINGLE %s", cat_paths.program_dir, ord.ed->print_program, ord.item, ord.row,
        ord.record, cat_no_dne_msg[cat_dne_flag]);
}

int64_t clamp(int64_t v, int64_t max) { return v < 0 ? 0 : v > max ? max : v; }

// Right-aligned digits; zero gives blanks.
void put_count(char* field, int width, int64_t v) {
  // Limited to what the field holds before narrowing to 32 bits: 1,000,000 in a six-digit field
  // becomes 999999, and a negative count becomes 0.
  pu_long_to_text(static_cast<int32_t>(clamp(v, width >= 6 ? 999999 : 99999)), field, static_cast<int16_t>(width), 0);
}
void put_money(char* field, int64_t cents) {
  // The limit also comes before the cast, so a large 64-bit sum cannot wrap into a wrong price.
  pu_scaled_to_text(static_cast<int32_t>(clamp(cents, ORD_MONEY_MAX)), field, 10, 2);
}

}  // namespace

void ord_save_default_block(int block) {
  // Only this block of record 0 changes, under the directory lock: another
  // station may have made a list (and raised the last list number) since
  // this program read record 0.
  lst_save_master_block(block, ord_bytes(&ord_defaults) + ord_block(block), ORD_BLOCK_BYTES);
  // Reads this order's record into lst_header again after the work on record 0.
  Get(lst_head_file, static_cast<int32_t>(ord.record));
}

int ord_save_header(const OrdTotals& t, int64_t processing_cost) {
  ListBlock0& d = ord_edit.dir;
  put_count(d.titles, 5, t.titles);
  put_count(d.total_qty, 6, t.quantity);
  put_money(d.total_price, t.price);
  put_money(d.processing_cost, processing_cost);
  put_count(d.flag_titles, 5, t.pb_titles);
  put_count(d.flag_qty, 6, t.pb_quantity);
  d.crlf[0] = '\r';
  d.crlf[1] = '\n';

  // Under the directory lock the record is found by its list number
  // (another station may have compacted the directory), the list file's
  // header is written first, then the directory record with the copy and
  // transmit marks it has on disk.
  lst_lock_directory();
  int32_t rec = lst_find_record(lst_number_of(&ord_edit), static_cast<int32_t>(ord.record));
  char lst[CAT_PATH + 16];
  if (rec == 0 || !lm_list_path(&ord_edit, "LST", lst, sizeof lst)) {
    // The lock is released before the notice, so other stations are not held up while the user
    // reads it.
    lst_unlock_directory();
    err_notice("list %.4s is no longer in the list directory -- nothing saved", d.list_number);
    return 0;
  }
  static ListHeader file_header;
  int16_t f = Open(lst, LST_ENTRY_SIZE, &file_header);
  Fheader(f, LST_HEADER_SIZE);  // (clears the buffer past the first record)
  // Copied only after Open and Fheader, since both work on this same buffer.
  file_header = ord_edit;
  // The new status goes only into the copy being written; ord_edit keeps the one it was loaded
  // with.
  file_header.dir.order_status = ord.status;
  Put(f, 0);
  lst_flush(f);
  Close(f);
  rec = lst_update_record(&file_header, rec, 1);
  lst_unlock_directory();
  // The record may have been found at another place, and the program chained to next is given this
  // number.
  if (rec != 0) ord.record = rec;
  lst_close_head_file();
  lst_open_head_file();
  return rec != 0;
}

// The order is fixed: totals first, then derive_and_blank, which may change ord_edit, then cost,
// which sees both results.
void ord_finish(void (*derive_and_blank)(), int64_t (*cost)(const OrdTotals&)) {
  Get(lst_head_file, static_cast<int32_t>(ord.record));
  vid_open_window(17, 23, 1, 78, text_attr());
  if (!ord_quote()) vid_printf(" Purchase order:  %-16.16s\n", shown(ord_edit.dir.po_number, 16).c_str());
  vid_printf_at(6, 59, "Accumulating .....");
  OrdTotals t = ord_accumulate_totals();
  derive_and_blank();
  int64_t processing = cost(t);
  vid_printf_at(6, 59, "%18s", "");
  // An order without titles goes back to the caller with nothing saved; so does ESC at the print
  // question below.
  if (t.titles == 0) {
    err_notice("no titles to order");
    vid_close_window();
    return;
  }
  int64_t price = clamp(t.price, ORD_MONEY_MAX);
  vid_printf_at(2, 1, "  Total titles:  %li", static_cast<long>(t.titles));
  vid_printf_at(3, 1, "Total quantity:  %li", static_cast<long>(t.quantity));
  vid_printf_at(0, 55, "Total price:%s", pu_money_text(static_cast<int32_t>(price), 10, 2, 0));
  if (ord_option_chosen(&ord_edit, 1) && ord.ed->option1_skips_steps) {
    vid_printf_at(2, 50, "Processing cost will be");
    vid_printf_at(3, 50, "calculated per your file at");
    vid_printf_at(4, 50, "Varnock Library Resources.");
  } else {
    vid_printf_at(1, 55, " Processing:%s", pu_money_text(static_cast<int32_t>(clamp(processing, ORD_MONEY_MAX)), 10, 2, 0));
    // The sum is limited again, because two amounts within the limit can exceed it together.
    vid_printf_at(3, 55, "Grand total:%s",
                  pu_money_text(static_cast<int32_t>(clamp(price + processing, ORD_MONEY_MAX)), 10, 2, 0));
  }
  int print = ord_ask_print(6, 1, ord_quote() ? "JMX Quote request" : "PO");
  if (print < 0) {
    vid_close_window();
    return;
  }
  // Does not return: both ways out of it chain to another program.
  ord_save_and_chain(t, processing, print, 6);
}

// Returns 1 for yes, 0 for no and -1 for ESC; any other exit key asks again with Y preset.
int ord_ask_print(int row, int col, const char* what) {
  for (;;) {
    vid_printf_at(row, col, "Print this %s (Y/N)?  ", what);
    ent_preset("Y");
    ent_field(-1, -1, 1, 0, "YjkFET");
    if (ent_exit_code == EK_ESC) return -1;
    if (ent_exit_code == EK_ENTER || ent_exit_code == EK_EMPTY) return ent_text[0] == 'Y' || ent_text[0] == 'y';
  }
}

void ord_save_and_chain(const OrdTotals& t, int64_t processing_cost, int print, int row) {
  // When the save fails the print program is skipped, whatever the user answered.
  if (!ord_save_header(t, processing_cost)) chain_edit();
  vid_locate(row, 0);
  vid_clear_to_col(78);
  if (print) {
    vid_printf_at(row, 50, "Loading print program .....");
    chain_print();
  }
  vid_printf_at(row, 51, "Loading edit program .....");
  chain_edit();
}

void ord_chain_manager() {
  int row = ord.ed->legend_row;
  vid_locate(row, 0);
  vid_printf("%c%c%c", VID_ATTR, text_attr(), VID_CLEAR_EOL);
  vid_printf_at(row, 50, "%c%c Loading edit program .....%c", VID_ATTR, text_attr(), VID_CLEAR_EOL);
  chain_edit();
}

// Goes straight to the print program and writes nothing itself.
void ord_chain_print() { chain_print(); }

int ord_program_main(const OrdEdition* ed, int argc, char** argv) {
  cat_program_start(argc, argv);
  read_command_line(ed);
  char today[9];
  lm_today(today);
  vid_current_window();
  vid_printf_at(0, 0, "%c%c%c %s -- %s", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL, ed->program,
                ord_quote() ? "REQUEST JMX SERVICE (JMX Quote)" : "PLACE ORDER");
  vid_printf_at(0, 71, "%s", today);
  vid_open_window(kMainTop, ed->window_bottom, 1, 78, text_attr());

  lst_open_head_file();
  // Fheader also leaves record 0 in lst_header, so the defaults must be copied before the Get
  // below replaces it.
  ord.count = Fheader(lst_head_file, LST_HEADER_SIZE);
  // A missing record argument was read as 0 and also ends here.
  if (ord.record < 1 || ord.record > ord.count) chain_edit();
  ord_defaults = lst_header;
  end_blocks(&ord_defaults);
  Get(lst_head_file, static_cast<int32_t>(ord.record));
  ord_edit = lst_header;
  if (lst_number_of(&ord_edit) == 0) {
    err_notice("directory record %li has no valid list number", ord.record);
    chain_edit();
  }
  if (ord.examine) {
    // One past the last step, so every step shows as done and may be chosen.
    ord.next_step = ed->steps + 1;
  } else {
    char* e = ord_bytes(&ord_edit);
    const char* d = ord_bytes(&ord_defaults);
    int first = ord_edit.dir.imported == '*' ? 2 : 1;  // an imported customer block stays
    // Block 0 is left out because it holds the list's own number, name and totals. The rest start
    // from the defaults: blocks 1 to 7, or 2 to 7 for an imported list.
    for (int k = first; k <= 7; ++k) std::memcpy(e + ord_block(k), d + ord_block(k), ORD_BLOCK_BYTES);
    if (ed->after_defaults) ed->after_defaults();
    ord.next_step = 1;
  }
  end_blocks(&ord_edit);
  // Taken after the defaults, the edition's hook and the line ends, so none of these count as
  // changes by the user.
  ord_committed = ord_edit;
  show_steps();

  int current = 1;
  for (;;) {
    int choice = step_menu(current);
    int shown_next = shown_next_step();
    // Steps already done may be repeated, but none may be skipped; the bar moves to the step that
    // is due.
    if (choice > shown_next) {
      err_notice("do step %i first", shown_next);
      current = shown_next;
      continue;
    }
    ed->run_step(choice);
    // After the first step in examine mode the last step becomes "next" again: with 8 steps, 9
    // drops to 8, which leads the user to it.
    if (ord.examine && ord.next_step > ed->steps) ord.next_step = ed->steps;
    current = shown_next_step();
  }
}
