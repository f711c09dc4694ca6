// Title lookup: the entry form, the match browse and adding matched titles.
#include <cstdio>
#include <cstring>

#include "lib/files/chk.h"
#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "services/card.h"
#include "titles/lookup.h"

namespace {

// Runs the title lookup as a loop: the form fills ttl_criteria, ttl_search_titles leaves its
// matches in work file 2, and the browse shows that file and passes chosen matches to the
// edition's add hook. ttl_find_titles drives the loop until a title is added or ESC leaves the
// form. The criteria stay in the shared ttl_criteria between rounds, so a fruitless search returns
// to a form that is still filled in. The field routines return the exit key, or -1 to have the
// same field entered again. The title lines, the card and the insert position depend on the
// edition and go through ttl_edition.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

int form_top;         // the form sits at screen rows 2-9 (else 16-23)
int list_on_screen;   // the browser's list is shown under the form

// The form's own attribute: the window's attribute changes while a field
// is entered, so labels and key help go back to this one.
int form_attr;
int wa() { return form_attr; }
int va() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
int ka() { return vid_role[VID_ROLE_FKEYS]; }

// Cuts src to size - 1 characters and always ends it with NUL, so a 51-byte title keeps 50. The
// size must be at least 1, and the two buffers must not overlap.
void copy_bounded(char* dst, size_t size, const char* src) {
  size_t n = std::strlen(src);
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// The text is trimmed at full length and cut to size only afterwards, so blanks that the trim
// removes take no room from the text that is kept.
void keep_trimmed(char* dst, size_t size, const char* text) {
  char tmp[ENT_TEXT_MAX + 1];
  copy_bounded(tmp, sizeof tmp, text);
  txt_trim(tmp);
  copy_bounded(dst, size, tmp);
}

// At most one of item and isbn is filled. Whichever is shown, 13 columns are written (7 + 6 for an
// item number), so that a shorter number wipes out a longer one left from before.
void draw_number_value() {
  if (ttl_criteria.item[0]) {
    char out7[8];
    // The criterion holds six characters without the check character; the seven-character form for
    // display is worked out again here.
    chk_item_number(ttl_criteria.item, out7);
    out7[7] = 0;
    vid_printf_at(5, 22, "%-7.7s%-6.6s", out7, "");
  } else if (ttl_criteria.isbn[0]) {
    char out10[11], out13[14];
    chk_isbn(ttl_criteria.isbn, out10, out13, 10);
    out13[13] = 0;
    vid_printf_at(5, 22, "%-13.13s", out13);
  } else {
    vid_printf_at(5, 22, "%-13.13s", "");
  }
}

// Repaints the values from ttl_criteria, not from what was typed, so after a rejected entry the
// field goes back to its last accepted value. It leaves the window in the form's attribute.
void draw_form() {
  vid_attribute(va());
  vid_printf_at(2, 22, "%-50.50s", ttl_criteria.title);
  vid_printf_at(3, 22, "%-15.15s", ttl_criteria.author);
  vid_printf_at(4, 22, "%-30.30s", ttl_criteria.publisher);
  draw_number_value();
  vid_attribute(wa());
  int w = wa(), a = vid_role[VID_ROLE_ARROWS];
  // In these strings a 16 is followed by the attribute for the text after it, so a change to a
  // key's colour needs a second pair to change back. The arguments must stay in step with the
  // %c's.
  vid_printf_at(7, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.", 16, w, 16,
                a, 27, 24, 16, w, 16, a, 27, 25, 16, w, 16, a, 16, w, 16, a, 16, w);
  if (list_on_screen && ttl_specific_mode)
    vid_printf_at(7, 62, "%c%cESC%c%c views list.%c%c%c", 16, ka(), 16, w, VID_CLEAR_EOL, 16, w);
  else
    vid_printf_at(7, 65, "%c%cESC%c%c cancels.%c%c%c", 16, ka(), 16, w, VID_CLEAR_EOL, 16, w);
}

// The field where a form with kept criteria opens. Item number and ISBN share field 3, and an
// empty form gives 0, the title.
int first_filled_field() {
  if (ttl_criteria.title[0]) return 0;
  if (ttl_criteria.author[0]) return 1;
  if (ttl_criteria.publisher[0]) return 2;
  if (ttl_criteria.item[0] || ttl_criteria.isbn[0]) return 3;
  return 0;
}

// The field most likely to need completing after "correct or amplify"; when nothing is blank it
// gives 0, the title.
int first_blank_field() {
  if (!ttl_criteria.title[0]) return 0;
  if (!ttl_criteria.author[0]) return 1;
  if (!ttl_criteria.publisher[0]) return 2;
  if (!ttl_criteria.item[0] && !ttl_criteria.isbn[0]) return 3;
  return 0;
}

int any_criterion() {
  return ttl_criteria.title[0] || ttl_criteria.author[0] || ttl_criteria.publisher[0] ||
         ttl_criteria.item[0] || ttl_criteria.isbn[0];
}

// A text field; returns the exit key, or -1 when it must be entered again.
int text_field(int row, int len, char* value, size_t size, int drop_stop) {
  // The value goes through "%s" so that a percent sign in a title is not read as a format.
  ent_preset("%s", value);
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(row, 22, len, 0, "AjkFETUDHNPQsT");
  int key = ent_exit_code;
  char typed[ENT_TEXT_MAX + 1];
  keep_trimmed(typed, sizeof typed, ent_text);
  vid_attribute(wa());
  vid_printf_at(row, 22, "%c%c%-*.*s%c%c", 16, va(), len, len, typed, 16, wa());
  if (typed[0]) {
    // Only a copy is normalised, to see whether anything searchable remains; the criterion keeps
    // the text as typed, because the form and an "as is" entry show it.
    char sq[ENT_TEXT_MAX + 1];
    std::snprintf(sq, sizeof sq, "%s", typed);
    cat_normalize_keys(sq, ", .-+", drop_stop);
    if (!sq[0]) {
      err_notice("cannot search on %s", typed);
      return -1;
    }
  }
  // Reached only by text that passed the test or by a blank field, so a refused text leaves the
  // old criterion in place and a blank one clears it.
  copy_bounded(value, size, typed);
  return key;
}

int isbn_question() {
  int w = vid_open_window(12, 12, 12, 67, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(0, 0, " ISBN has invalid checkdigit.  Use it anyway (Y/N)?  ");
  ent_preset("N");
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(-1, -1, 1, 0, "NjkFET");
  // Only Y followed by ENTER counts as yes; leaving the field with another key is a no, whatever
  // letter stands there.
  int yes = ent_text[0] == 'Y' && ent_exit_code == EK_ENTER;
  if (w != VID_NOT_OPENED) vid_close_window();
  return yes;
}

// The length decides the kind of number: up to 7 characters is an item number, 8 or 9 is refused,
// 10 or more is an ISBN. Accepting one kind clears the other, and a blank entry clears both.
int number_field() {
  if (ttl_criteria.item[0]) {
    char out7[8];
    chk_item_number(ttl_criteria.item, out7);
    out7[7] = 0;
    ent_preset("%-7.7s", out7);
  } else if (ttl_criteria.isbn[0]) {
    char out10[11], out13[14];
    chk_isbn(ttl_criteria.isbn, out10, out13, 10);
    out13[13] = 0;
    ent_preset("%-13.13s", out13);
  }
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(5, 22, 13, 0, "AjkFETUDHNPQsT");
  int key = ent_exit_code;
  char typed[ENT_TEXT_MAX + 1];
  keep_trimmed(typed, sizeof typed, ent_text);
  vid_attribute(wa());
  size_t n = std::strlen(typed);
  if (n == 0) {
    ttl_criteria.item[0] = ttl_criteria.isbn[0] = 0;
    draw_number_value();
    return key;
  }
  if (n < 8) {
    char out7[8];
    chk_item_number(typed, out7);
    out7[7] = 0;
    // A blank first character in the result is how the check routine reports a number it cannot
    // use; the ISBN branch below tests its result the same way.
    if (out7[0] == ' ') {
      err_notice("invalid QOB number");
      return -1;
    }
    vid_printf_at(5, 22, "%c%c%-7.7s      %c%c", 16, va(), out7, 16, wa());
    // The seventh character, the check character, is dropped, and '-' in sixth place becomes a
    // blank, the normalised form that ttl_criteria.item holds.
    std::memcpy(ttl_criteria.item, out7, 6);
    if (ttl_criteria.item[5] == '-') ttl_criteria.item[5] = ' ';
    ttl_criteria.item[6] = 0;
    ttl_criteria.isbn[0] = 0;
    return key;
  }
  if (n < 10) {
    err_notice("invalid QOB number or ISBN");
    return -1;
  }
  char out10[11], out13[14];
  int check_ok = chk_isbn(typed, out10, out13, static_cast<int16_t>(n));
  out10[10] = out13[13] = 0;
  if (out10[0] == ' ') {
    err_notice("invalid ISBN");
    return -1;
  }
  vid_printf_at(5, 22, "%c%c%-13.13s%c%c", 16, va(), out13, 16, wa());
  // A wrong check digit alone does not refuse the ISBN. The question comes on ENTER or when the
  // number differs from the kept one, so moving through the field with TAB or the arrows does not
  // ask again about an ISBN already accepted.
  if (!check_ok && (key == EK_ENTER || std::strcmp(out10, ttl_criteria.isbn) != 0))
    if (!isbn_question()) return -1;
  ttl_criteria.item[0] = 0;
  std::snprintf(ttl_criteria.isbn, sizeof ttl_criteria.isbn, "%s", out10);
  return key;
}

// The form; returns 1 to search, 0 when left with ESC.
int run_form(int* focus) {
  for (;;) {
    draw_form();
    // A negative focus asks for a start field, chosen from the criteria as they are now.
    if (*focus < 0) *focus = first_filled_field();
    int key;
    switch (*focus) {
      case 0:
        key = text_field(2, 50, ttl_criteria.title, sizeof ttl_criteria.title, 1);
        break;
      case 1:
        key = text_field(3, 15, ttl_criteria.author, sizeof ttl_criteria.author, 0);
        break;
      case 2:
        key = text_field(4, 30, ttl_criteria.publisher, sizeof ttl_criteria.publisher, 1);
        break;
      default:
        key = number_field();
        break;
    }
    // The field refused its entry; focus is unchanged, so the same field comes up again.
    if (key < 0) continue;
    switch (key) {
      case EK_ESC:
        return 0;
      case EK_ENTER:
      case EK_EMPTY:
        // ENTER steps through the fields and starts the search only from the last one, and then
        // only if some field is filled; otherwise it goes round to the title.
        if (*focus == 3) {
          if (any_criterion()) return 1;
          *focus = 0;
        } else {
          (*focus)++;
        }
        break;
      default:
        ttl_form_move(key, focus, 3);
        break;
    }
  }
}

// A small message window with a one-character entry.
void message_window(int top, int bottom, int left, int right, const char* text,
                    const char* options) {
  // Waits for the one-character entry and ignores what was entered; the window only holds the
  // message until it is acknowledged.
  int w = vid_open_window(top, bottom, left, right, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(0, 0, "%s", text);
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(-1, -1, 1, 0, options);
  if (w != VID_NOT_OPENED) vid_close_window();
}

// ---------------------------------------------------------------------------
// The match browse
// ---------------------------------------------------------------------------

ListHeader match_buf;
// Open only while the browse runs. Its record buffer is match_buf, which is overwritten by the
// next read.
int16_t match_fn;

// Returns a copy, so the entry stays valid when a later Get refills match_buf.
ListEntry read_match(int32_t k) {
  Get(match_fn, k);
  return *reinterpret_cast<ListEntry*>(&match_buf);
}

void open_matches() {
  match_fn = Open(cat_paths.work[1], ttl_edition->match_reclen, &match_buf);
  Fheader(match_fn, ttl_edition->match_header);
}

}  // namespace

// Row 0 has the headings, rows 1 to last the matches, row last + 1 the entry field and row last +
// 2 the key help. The arrow help is left out for a single match, where there is nowhere to move.
void ttl_book_match_frame(int last, int32_t count) {
  int attr = vid_attribute(-1);
  vid_printf_at(0, 0, "%s   title", ttl_title_type == '2' ? " platform" : " author  ");
  vid_printf_at(0, 61, "pub       yr bnd");
  int ar = vid_role[VID_ROLE_ARROWS];
  if (count > 1)
    vid_printf_at(last + 2, 0, " %c%c%c%c%c%c %c%c%c%c%c%c highlight.", 16, ar, 27, 24, 16, attr,
                  16, ar, 27, 25, 16, attr);
  vid_printf_at(last + 2, 18,
                "%c%cF1%c%c views card.    %c%cENTER%c%c adds item.   %c%cESC%c%c returns to "
                "search.",
                16, ka(), 16, attr, 16, ka(), 16, attr, 16, ka(), 16, attr);
}

// Returns the number of titles added, 0 when left without adding, and deletes the match file in
// either case. Throughout, cur is the highlighted match and first the one on row 1, with cur
// between first and first + last - 1.
int ttl_match_browse(int32_t count, int form_at_top) {
  int last = count < 11 ? static_cast<int>(count) : 11;
  // The window is last + 3 rows high. Under a form at the top it starts at row 10; above a form at
  // the bottom it must end at row 15, so 4 matches give rows 9 to 15.
  int c = form_at_top ? 10 : 13 - last;
  // The browse has the form's attribute.
  const int attr = vid_role[VID_ROLE_MSG_BACKGROUND];
  int w = vid_open_window(c, c + last + 2, 1, 78, attr);
  ttl_edition->match_frame(last, count);
  open_matches();
  int32_t first = 1, cur = 1;
  auto draw = [&](int32_t k) {
    ListEntry m = read_match(k);
    vid_attribute(va());
    ttl_edition->match_line(&m, static_cast<int>(k - first) + 1);
    vid_attribute(attr);
  };
  for (int32_t k = 1; k <= last; k++) draw(k);
  int card_mode = 0, added = 0;
  for (;;) {
    int row = static_cast<int>(cur - first) + 1;
    vid_paint_rect(row, row, 0, 77, vid_role[VID_ROLE_HIGHLIGHT]);
    int key;
    // The card and the list differ only in where the key comes from; adding, F1, ESC and movement
    // below serve both, so one can page from card to card.
    if (card_mode) {
      ListEntry m = read_match(cur);
      int cw = vid_open_window(2, 23, 19, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
      key = ttl_edition->match_card(&m);
      if (cw != VID_NOT_OPENED) vid_close_window();
      if (key == 'T') continue;  // review listing switched: the card again
    } else {
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(last + 1, 76, 1, 0, "AcoI*XCETUDHNPQ1");
      vid_attribute(attr);
      key = ent_exit_code;
      if (key == EK_ENTER) key = -1;  // a typed character
    }
    vid_paint_rect(row, row, 0, 77, va());
    // In the list a bare ENTER arrives as EK_EMPTY, while from the card EK_ENTER also adds.
    if (key == EK_EMPTY || (card_mode && key == EK_ENTER)) {
      ListEntry m = read_match(cur);
      int32_t pos = ttl_edition->insert_position(&m);
      if (pos == 0) {
        err_notice("already on list");
        continue;
      }
      ttl_edition->add_match(&m, pos);
      // Adding writes the '*' mark through a separate opening of the same file, so the file is
      // reopened here before draw reads the record again.
      Close(match_fn);
      open_matches();
      added++;
      draw(cur);
      // Column 73 is where the match line puts its '+', here overwritten with the high attribute
      // bit set to make the new addition stand out.
      vid_printf_at(row, 73, "%c%c+%c%c", 16, va() | 0x80, 16, attr);
      if (added >= count) break;
      int qw = vid_open_window(c + last + 2, c + last + 2, 3, 76, vid_role[VID_ROLE_MSG_BACKGROUND]);
      vid_printf_at(0, 0, "Item added.  Add more items from this browse (Y/N)?  ");
      ent_preset("N");
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(-1, -1, 1, 0, "NjkFETXE");
      int more = ent_text[0] == 'Y' && ent_exit_code == EK_ENTER;
      if (qw != VID_NOT_OPENED) vid_close_window();
      if (!more) break;
      // After a yes the key is turned into Down, so the movement code below goes on to the next
      // match; on the last match the clamp keeps it there.
      key = EK_DOWN;
    }
    if (key == EK_F1) {
      card_mode = !card_mode;
      continue;
    }
    if (key == EK_ESC) {
      // ESC leaves the card first and the browse only from the list.
      if (card_mode) {
        card_mode = 0;
        continue;
      }
      break;
    }
    int32_t target = cur;
    switch (key) {
      case EK_UP:
        target = cur - 1;
        break;
      case EK_DOWN:
        target = cur + 1;
        break;
      case EK_PGUP:
        // The first PgUp goes to the top row, the next one a windowful further. With 11 rows,
        // first 12 and cur 15, it goes to 12 and then to 1; PgDn mirrors this at the bottom row.
        target = cur > first ? first : cur - last;
        break;
      case EK_PGDN:
        target = cur < first + last - 1 ? first + last - 1 : cur + last;
        break;
      case EK_HOME:
        target = 1;
        break;
      case EK_END:
        target = count;
        break;
      default:
        if (key != EK_EMPTY) err_notice(count > 1 ? "arrows or ENTER or ESC" : "ENTER or ESC");
        continue;
    }
    if (target < 1) target = 1;
    if (target > count) target = count;
    // Moves one match at a time, so a scroll uncovers just one row and one draw fills it. End from
    // 1 with 30 matches and 11 rows finishes with cur 30 and first 20.
    while (cur != target) {
      cur += target > cur ? 1 : -1;
      if (cur < first) {
        first = cur;
        vid_scroll_window(1, last, 0, 77, -1);
        draw(cur);
      } else if (cur > first + last - 1) {
        first = cur - last + 1;
        vid_scroll_window(1, last, 0, 77, 1);
        draw(cur);
      }
    }
  }
  Close(match_fn);
  if (w != VID_NOT_OPENED) vid_close_window();
  Kill(plain(cat_paths.work[1]));
  return added;
}

// ---------------------------------------------------------------------------
// Book edition hooks
// ---------------------------------------------------------------------------

void ttl_book_match_line(const ListEntry* match, int row) {
  vid_locate(row, 0);
  // A title that cannot be read leaves a blank row instead of the previous title's data from
  // ttl_title_buf; the row still counts in the browse.
  if (!ttl_read_title(match->title_number)) {
    vid_printf("%c", VID_CLEAR_EOL);
    return;
  }
  const TitleRecord& t = ttl_title_buf;
  char year[3];
  ttl_year_text(t.misc.year, year);
  const char* bnd = ttl_binding_abbrev(t.misc.type);
  vid_printf(" %-10.10s %-48.48s %-9.9s %2.2s%c%-3.3s%c", t.author, t.title, t.publisher, year,
             match->mark == '*' ? '+' : ' ', bnd, VID_CLEAR_EOL);
}

int ttl_book_match_card(const ListEntry* match) {
  return card_view(match->title_number, nullptr);
}

// ---------------------------------------------------------------------------
// The lookup
// ---------------------------------------------------------------------------

void ttl_find_titles() {
  // Remembered in a variable because the opening below changes ttl.list_file; at the end only
  // files opened here are closed, and the editor's stay open.
  int own_files = ttl.list_file <= 0;
  if (own_files) {  // run before the editor (specific-title selection)
    ttl_open_list_files();
    ttl.title_file = Open(cat_paths.booktitl, cat_title_reclen, &ttl_title_buf);
    ttl.kit_file = card_open_kit();
  }
  if (ttl_title_type != '1' && ttl_title_type != '2' && ttl_title_type != '4') ttl_title_type = '1';
  list_on_screen = ttl.row != 0;
  // Places the form away from the browser's current row: row 5 gives screen rows 16-23, row 15
  // gives 2-9. Without a list it goes to the top.
  form_top = ttl.row == 0 || ttl.row > 12;
  int32_t saved_index = ttl.index;
  form_attr = vid_role[VID_ROLE_MSG_BACKGROUND];
  int form = vid_open_window(form_top ? 2 : 16, form_top ? 9 : 23, 1, 78, form_attr);
  vid_printf_at(0, 0,
                " Enter one or more of the following:\n\n              Title:\n             "
                "Author:\n          Publisher:\n QOB number or ISBN:\n");
  std::memset(&ttl_criteria, 0, sizeof ttl_criteria);
  int focus = -1;
  for (;;) {
    if (!run_form(&focus)) {
      if (!list_on_screen) {
        vid_locate(7, 0);
        vid_printf("%c", VID_CLEAR_EOL);
        if (form != VID_NOT_OPENED) vid_drop_window();
      } else if (form != VID_NOT_OPENED) {
        vid_close_window();
      }
      ttl_specific_mode = 0;
      break;
    }
    vid_printf_at(7, 0, "%c%c searching%c", 16, wa() | 0x80, VID_CLEAR_EOL);
    vid_printf_at(7, 65, "%c%cESC%c%c cancels.%c%c%c", 16, ka(), 16, wa(), VID_CLEAR_EOL, 16,
                  wa());
    int item_nf = 0, isbn_nf = 0;
    int32_t count = ttl_search_titles(&item_nf, &isbn_nf);
    if (count < 0) continue;  // ESC: back to the form
    vid_printf_at(7, 0, "%c%c Search complete.%c%c%c", 16, wa(), VID_CLEAR_EOL, 16, wa());
    if (count > 0) {
      if (item_nf)
        message_window(12, 13, 14, 64,
                       " Item number not found, but matching titles found.\n ENTER to display:  ",
                       "AoI*FET");
      else if (isbn_nf)
        message_window(12, 13, 18, 61,
                       " ISBN not found, but matching titles found.\n ENTER to display:  ",
                       "AoI*FET");
      // With at least one title added the lookup is over. Otherwise the browser's index is put
      // back and the form returns with its criteria for another try.
      if (ttl_match_browse(count, form_top) > 0) {
        if (form != VID_NOT_OPENED) vid_close_window();
        ttl_specific_mode = 1;
        break;
      }
      ttl.index = saved_index;
      focus = -1;
      continue;
    }
    int only_number = !ttl_criteria.title[0] && !ttl_criteria.author[0] &&
                      !ttl_criteria.publisher[0];
    // A number alone is too little for a hand entry, so the "as is" dialog is not offered; the
    // message asks for a title with an author or publisher.
    if (only_number) {
      int top = form_top ? 12 : 10;
      message_window(top, top + 3, 1, 78,
                     ttl_criteria.item[0]
                         ? " Item number not found.  If you want to add this entry for QOB "
                           "research,\n please enter a title and an author, or a title and a "
                           "publisher.\n\n ENTER:  "
                         : " ISBN not found.  If you want to add this entry for QOB research,\n "
                           "please enter a title and an author, or a title and a publisher.\n\n "
                           "ENTER:  ",
                     "AoI*FET/ ");
      focus = 1;
      continue;
    }
    // The result is 0 when the entry was added, 1 to correct the criteria and 2 to start afresh.
    // With a title but no author, 1 puts the cursor on the author; 2 clears the form and starts at
    // the title.
    int choice = ttl_as_is_dialog(form_top);
    if (choice == 0) {
      Kill(plain(cat_paths.work[1]));
      if (form != VID_NOT_OPENED) vid_close_window();
      ttl_specific_mode = 1;
      break;
    }
    if (choice == 2)
      std::memset(&ttl_criteria, 0, sizeof ttl_criteria);
    focus = choice == 1 ? first_blank_field() : -1;
  }
  if (own_files) {
    card_close_kit();
    if (ttl.title_file > 0) Close(ttl.title_file);
    ttl.title_file = 0;
    ttl_close_list_files();
  }
}
