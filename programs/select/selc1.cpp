// QOBSELC1: the category criteria program. One screen of criteria rows, an
// entry screen per row, and on F10 the criteria file for the search engine.
#include "programs/select/selc1.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/select/critfile.h"
#include "programs/select/sels_menu.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"

namespace {

// A holds the accepted choices, which the row summaries show and start_search writes out. Entry
// screens work on B or on local copies and change A only when left with ENTER, so ESC loses
// nothing.
CriteriaBlock A, B;  // as entered; scratch copy of an entry screen
// '1' is books, '2' CD-ROMs and '4' audiovisual. It decides which tables, captions and rows apply,
// and must agree with A.title_type.
char type = '1';
CritTables tables;
// Taken from the command line in sel1_main and handed on to the next program by Chain.
int item = 1, sub_item = 3;

constexpr char ATTR = VID_ATTR;
constexpr char LIT = VID_LITERAL;

uint8_t role(int r) { return vid_role[r]; }

std::string key(const char* name) { return sel_key_text(name); }
std::string arrows() { return sel_arrows_text(); }
int catch_key(int row, int col, const char* options) { return sel_catch_key(row, col, options); }

void loading(int row, int col, const char* what) {
  vid_locate(row, col);
  vid_printf("%c%cLoading %s .....%c%c", ATTR, role(VID_ROLE_OTHER_FIELDS), what, ATTR,
             vid_attribute(-1));
}

// Control does not come back from here, so windows, work files and tables are all released before
// Chain starts the menu program.
[[noreturn]] void exit_to_menu(int row, int col) {
  loading(row, col, "main program");
  Close(-1);
  vid_drop_all_windows();
  crit_kill_work_files();
  cat_free_tables();
  cat_free_stop_words();
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}

// ---------------------------------------------------------------------------
// Title type menu
// ---------------------------------------------------------------------------

char title_type_menu(char current) {
  static const char* const labels[3] = {"Select book titles", "Select CD-ROM titles",
                                        "Select audiovisual titles"};
  std::string keys = " " + arrows() + " highlight.       " + key("ENTER") + " selects.";
  // Turns the type into its menu row: '1' gives 1, '2' gives 2 and '4' gives 3. A character not in
  // the list falls back to row 1.
  const char* pos = strchr("0124", current);
  int row = sel_type_menu(21, 57, labels, keys, pos ? (int)(pos - "0124") : 1);
  // Row 0 ends the program through exit_to_menu, which does not return, so the index row - 1 below
  // cannot be -1.
  if (row == 0) {
    vid_locate(5, 0);
    vid_put_text("\x0e");
    exit_to_menu(5, 1);
  }
  vid_close_window();
  return "124"[row - 1];
}

// ---------------------------------------------------------------------------
// Criteria screen
// ---------------------------------------------------------------------------

void show_row(int r) {
  // Row 14 exists for audiovisual only. Ignoring it here lets show_all_rows run over every row for
  // any title type.
  if (r == 14 && type != '4') return;
  std::string s = crit_selection_text(A, type, tables, r);
  // Criteria row r lies on screen line r + 4, the offset criteria_menu also uses for its highlight
  // bar.
  vid_locate(r + 4, 26);
  // Padding to 52 characters and then clearing to column 79 removes what is left of a longer
  // summary shown before.
  vid_printf("%c%c%-52.52s%c%c", ATTR, role(VID_ROLE_OTHER_FIELDS), s.c_str(), ATTR, 7);
  vid_clear_to_col(79);
}

void show_all_rows() {
  for (int r = 0; r < CRIT_ROWS; r++) show_row(r);
}

void draw_labels() {
  // The order of the labels fixes the row numbers used by open_row and show_row. Row 3 is null
  // because its label depends on the title type and is chosen in the loop.
  static const char* const labels[15] = {
      "Interest levels:", "Reading levels:", "Publication years:", nullptr,
      "Number of pages:", "Number of reviews:", "Reviews and awards:", "Languages:",
      "Authors:", "Illustrators:", "Publishers:", "Classifications:", "Dewey ranges:",
      "Key words:", "Core/all titles:"};
  vid_open_window(2, 23, 1, 78, 7);
  vid_printf_at(0, 0, " %c%cSelect categories:%c%c      Current selections:", ATTR,
                role(VID_ROLE_FIELD_NAMES), ATTR, 7);
  for (int r = 0; r < CRIT_ROWS; r++) {
    if (r == 14 && type != '4') break;
    const char* l = labels[r];
    if (r == 3) l = type == '2' ? "Platforms:" : type == '4' ? "Formats:" : "Bindings:";
    vid_printf_at(r + 2, 24 - (int)strlen(l), "%s", l);
  }
  vid_drop_window();
  std::string keys = key("") + " " + arrows() + " highlight - " + key("ENTER") + " selects.     " +
                     key("F10") + " searches.        " + key("ESC") + " returns to menu. ";
  vid_locate(23, 1);
  vid_put_text(keys.c_str());
}

// ---------------------------------------------------------------------------
// Mark lists
// ---------------------------------------------------------------------------

struct MarkList {
  const char* heading;
  // Goes into the caption "No entry specifies ..." and tells the user what an unmarked list stands
  // for.
  std::string empty_means;
  std::vector<std::string> rows;
  // Borrowed from the caller and edited in place. It needs at least rows.size() bytes, and
  // marks[i] belongs to rows[i].
  char* marks;                // one byte a row (the "other" row included)
  int shift_rule;             // 0 more than half, 1 fewer than 5 (books), 2 fewer than 3 (audiovisual)
  int count_rows;             // rows counted by shift-F5 (languages: without "other")
  // True gives a window of 16 lines in which PGUP and PGDN move by a page; false makes those keys
  // jump to the first and last row.
  bool scrolling;
};

void show_mark_rows(const MarkList& m, int top, int visible) {
  for (int i = 0; i < visible; i++) {
    int e = top + i;
    vid_locate(3 + i, 0);
    if (e >= (int)m.rows.size()) {
      vid_clear_to_col(60);
      continue;
    }
    vid_printf(" %c  %s", m.marks[e] == CRIT_MARK ? '*' : ' ', m.rows[e].c_str());
    vid_clear_to_col(60);
  }
}

// The key lines every mark list shows at the foot of its window.
void mark_list_keys() {
  std::string keys = key("") + " " + arrows() + " highlight - " + key("F5") + " marks or unmarks.";
  vid_locate(20, 0);
  vid_put_text(keys.c_str());
  vid_printf_at(21, 1, "%s", (key("ENTER") + " continues.").c_str());
  vid_printf_at(21, 33, "%s", (key("ESC") + " cancels changes.").c_str());
}

// Returns true when left with ENTER.
bool run_mark_list(MarkList& m) {
  // Marks change as the user works, even if ESC follows. Callers therefore pass a scratch array
  // and copy it back only when the result is true.
  vid_open_window(2, 23, 25, 78, 7);
  vid_printf_at(0, 0, "%s\n (No entry specifies \"%s\")\n", m.heading, m.empty_means.c_str());
  mark_list_keys();
  int n = (int)m.rows.size(), visible = m.scrolling ? 16 : n;
  if (visible > 16) visible = 16;
  int cur = 0, top = 0;
  bool ok = false;
  for (;;) {
    // The key branches move cur without checking it, and these clamps bring it back into range.
    // The upper clamp comes first, so an empty list gives -1 and then 0. After that top moves just
    // far enough to keep cur in view: with 16 lines and cur 18, top becomes 3.
    if (cur >= n) cur = n - 1;
    if (cur < 0) cur = 0;
    if (cur < top) top = cur;
    if (cur >= top + visible) top = cur - visible + 1;
    show_mark_rows(m, top, visible);
    // With no rows there is nothing to highlight or mark, and marks[cur] must not be touched. Only
    // ENTER, which arrives as EK_EMPTY, and ESC have an effect.
    if (n == 0) {
      int k = catch_key(0, 52, "AcoI*XCETUDHNPQ5s5");
      if (k == EK_EMPTY || k == EK_ESC) {
        ok = k == EK_EMPTY;
        break;
      }
      continue;
    }
    int row = 3 + cur - top;
    vid_paint_rect(row, row, 3, 50, role(VID_ROLE_HIGHLIGHT));
    int k = catch_key(row, 52, "AcoI*XCETUDHNPQ5s5");
    vid_paint_rect(row, row, 3, 50, 7);
    if (k == 0) {
      err_notice("arrows or F5 or ENTER");
    } else if (k == EK_F5) {
      // F5 flips the mark and steps down, so pressing it repeatedly marks a run of rows. On the
      // last row the cursor stays.
      m.marks[cur] = m.marks[cur] == CRIT_MARK ? 0 : CRIT_MARK;
      if (cur < n - 1) cur++;
    } else if (k == EK_SHIFT + EK_F5) {
      // Shift-F5 marks or clears all n rows, though only the first count_rows decide which. Under
      // rule 0 with 20 rows, 10 marked gives 20 > 20, which is false, so all are marked; 11 gives
      // 22 > 20 and clears them.
      int marked = 0;
      for (int i = 0; i < m.count_rows; i++) marked += m.marks[i] == CRIT_MARK;
      bool clear = m.shift_rule == 0   ? 2 * marked > n
                   : m.shift_rule == 1 ? marked >= 5
                                       : marked >= 3;
      for (int i = 0; i < n; i++) m.marks[i] = clear ? 0 : CRIT_MARK;
    } else if (k == EK_UP) {
      cur--;
    } else if (k == EK_DOWN) {
      cur++;
    } else if (k == EK_PGUP && m.scrolling) {
      cur = cur == top ? cur - 15 : top;
    } else if (k == EK_PGDN && m.scrolling) {
      // The mirror of PGUP. In a list of 10 the target is row 15, which the clamp at the head of
      // the loop brings back to 9.
      cur = cur == top + visible - 1 ? cur + 15 : top + visible - 1;
    } else if (k == EK_HOME || k == EK_PGUP) {
      // PGUP gets this far only when the list does not scroll.
      cur = 0;
    } else if (k == EK_END || k == EK_PGDN) {
      cur = n - 1;
    } else if (k == EK_EMPTY || k == EK_ESC) {
      ok = k == EK_EMPTY;
      break;
    }
  }
  vid_close_window();
  return ok;
}

// The limit keeps the number of rows within the caller's mark array; table entries beyond it are
// not offered.
std::vector<std::string> table_rows(const std::vector<CritCode>& t, int width, size_t limit) {
  std::vector<std::string> rows;
  char buf[96];
  for (size_t i = 0; i < t.size() && i < limit; i++) {
    // The abbreviation is padded or cut to width so that the descriptions line up: with width 3,
    // "AB" is followed by one space of padding and the two separators. Text over 95 characters is
    // cut.
    snprintf(buf, sizeof buf, "%-*.*s  %s", width, width, t[i].abbr.c_str(), t[i].desc.c_str());
    rows.push_back(buf);
  }
  return rows;
}

void marks_screen(const char* heading, char* a_marks, char* b_marks, const std::vector<CritCode>& t,
                  int width, int row) {
  // The 20 here, the limit given to table_rows and the size of b_marks in open_row must stay
  // equal, or a row could index past the marks.
  memcpy(b_marks, a_marks, 20);
  MarkList m{heading, "all", table_rows(t, width, 20), b_marks, 0, 0, false};
  m.count_rows = (int)m.rows.size();
  if (run_mark_list(m)) {
    memcpy(a_marks, b_marks, 20);
    show_row(row);
  }
}

void reviews_screen() {
  memcpy(B.reviews, A.reviews, sizeof A.reviews);
  const std::vector<CritCode>& t = crit_review_table(tables, type);
  int w = type == '4' ? 6 : 4;
  std::vector<std::string> rows;
  char buf[96];
  for (size_t i = 0; i < t.size() && i < 100; i++) {
    snprintf(buf, sizeof buf, "%-*.*s %s", w, w, t[i].abbr.c_str(), t[i].desc.c_str());
    rows.push_back(buf);
  }
  MarkList m{" Mark one or more review sources using F5.", "no specific reviews", rows, B.reviews, 0,
             (int)rows.size(), true};
  if (!run_mark_list(m)) return;
  memcpy(A.reviews, B.reviews, sizeof A.reviews);
  int n = 0;
  // The count is kept in A because reviews_count_screen takes its default, caption and lower limit
  // from it. It covers the whole array, so it must be redone after every change to the marks.
  for (char c : A.reviews) n += c == CRIT_MARK;
  A.sources_marked = (int8_t)n;
  show_row(5);
  show_row(6);
}

void languages_screen() {
  if (type == '2') {
    err_notice("languages not available for CD-ROMs");
    return;
  }
  const std::vector<CritCode>& t = crit_language_table(tables, type);
  // Fifty table languages and one slot for "other". With a full table nl is 50 and "other" takes
  // the last byte.
  char marks[51] = {0};
  memcpy(marks, A.languages, 50);
  std::vector<std::string> rows;
  for (size_t i = 0; i < t.size() && i < 50; i++) rows.push_back(t[i].desc);
  int nl = (int)rows.size();
  // "other" has no table entry and keeps its mark in A.other_language. It is appended after the
  // table rows and read back from the same index nl. Audiovisual titles have no such row.
  if (type != '4') {
    rows.push_back("other");
    marks[nl] = A.other_language;
  }
  // The caption names the first language of the table as the meaning of no entry, or nothing when
  // the table is empty. Passing nl as the counted rows leaves "other" out of the shift-F5 count.
  MarkList m{" Mark one or more languages using F5.", t.empty() ? "" : t[0].desc, rows, marks, 0, nl,
             true};
  if (!run_mark_list(m)) return;
  memcpy(A.languages, marks, 50);
  if (type != '4') A.other_language = marks[nl];
  show_row(7);
}

void classes_screen() {
  memcpy(B.classes, A.classes, 9);
  std::string empty = crit_include_given(A) ? (type == '4' ? "Nonfiction" : "all except Fiction and Easy")
                                            : "all";
  std::vector<std::string> rows;
  // Maps a row on the screen to its position in A.classes. Only classes starred in the mask are
  // listed for books and CD-ROMs, so the two can differ: if classes 0 and 2 alone are starred, row
  // 1 stands for class 2.
  std::vector<int> index;
  if (type == '4') {
    for (const char* s : {"Fiction", "Nonfiction", "Biography", "Easy"}) rows.push_back(s);
    for (int i = 0; i < 4; i++) index.push_back(i);
  } else {
    const char* mask = crit_class_mask(type);
    for (int i = 0; i < 9; i++)
      if (mask[i] == '*') {
        rows.push_back(crit_class_names[i]);
        index.push_back(i);
      }
  }
  char marks[9] = {0};
  for (size_t i = 0; i < index.size(); i++) marks[i] = B.classes[index[i]];
  MarkList m{" Mark one or more classifications using F5.", empty, rows, marks, type == '4' ? 2 : 1,
             (int)rows.size(), false};
  if (!run_mark_list(m)) return;
  // Classes that the mask hides keep their old marks as long as some shown row is marked. When
  // none is, the memset below drops the hidden ones too, so that no unseen choice goes on limiting
  // the search.
  bool cleared = true;
  for (size_t i = 0; i < index.size(); i++) cleared &= marks[i] != CRIT_MARK;
  if (cleared) memset(A.classes, 0, 9);  // shift-F5 clears all nine marks
  for (size_t i = 0; i < index.size(); i++) A.classes[index[i]] = marks[i];
  show_row(11);
  show_row(12);
}

void core_screen() {
  // Exactly one of the two rows is marked at the start: 'C' marks the second, anything else the
  // first.
  char marks[2] = {A.core == 'C' ? (char)0 : CRIT_MARK, A.core == 'C' ? CRIT_MARK : (char)0};
  // Only the heading and the row texts of m are used here. run_mark_list would allow both rows or
  // neither to be marked, so this screen has its own loop with the choice held in core.
  MarkList m{" Mark one using F5.", "all", {"all titles", "core titles only"}, marks, 0, 2, false};
  // F5 switches between the two rows.
  vid_open_window(2, 23, 25, 78, 7);
  vid_printf_at(0, 0, "%s\n (No entry specifies \"all\")\n", m.heading);
  mark_list_keys();
  int cur = marks[1] ? 1 : 0;
  bool core = marks[1] != 0, ok = false;
  for (;;) {
    for (int i = 0; i < 2; i++)
      vid_printf_at(3 + i, 0, " %c  %s", (i == 1) == core ? '*' : ' ', m.rows[(size_t)i].c_str());
    vid_paint_rect(3 + cur, 3 + cur, 3, 50, role(VID_ROLE_HIGHLIGHT));
    int k = catch_key(3 + cur, 52, "AcoI*XCETUDHNPQ5s5");
    vid_paint_rect(3 + cur, 3 + cur, 3, 50, 7);
    if (k == EK_F5 || k == EK_SHIFT + EK_F5) {
      // Flipping core moves the star to the other row, and the cursor follows it. The arrow keys
      // move the cursor alone and do not change the choice.
      core = !core;
      cur = core ? 1 : 0;
    } else if (k == EK_UP || k == EK_HOME || k == EK_PGUP) {
      cur = 0;
    } else if (k == EK_DOWN || k == EK_END || k == EK_PGDN) {
      cur = 1;
    } else if (k == EK_EMPTY || k == EK_ESC) {
      ok = k == EK_EMPTY;
      break;
    } else {
      err_notice("arrows or F5 or ENTER");
    }
  }
  vid_close_window();
  if (ok) {
    // Zero stands for all titles, which the marks at the top of this screen read as "not C".
    A.core = core ? 'C' : 0;
    show_row(14);
  }
}

// ---------------------------------------------------------------------------
// Entry fields
// ---------------------------------------------------------------------------

void open_entry_window(bool short_cancel) {
  vid_open_window(2, 23, 25, 78, 7);
  vid_printf_at(21, 0, "%s", (" " + key("ENTER") + " continues.").c_str());
  if (short_cancel)
    vid_printf_at(21, 41, "%s", (key("ESC") + " cancels.").c_str());
  else
    vid_printf_at(21, 33, "%s", (key("ESC") + " cancels changes.").c_str());
}

// Moves between the two fields of a range screen. Returns 1 to leave with
// ENTER, -1 to cancel, 0 to go on.
int two_field_move(int code, int* f) {
  // Callers check and store the current field before calling, so a bad value keeps the user in
  // that field. ESC is the exception: they skip the check, and the scratch copy is simply dropped.
  if (code == EK_ESC) return -1;
  if (code == EK_ENTER || code == EK_EMPTY) {
    // ENTER in the first field goes on to the second, and only ENTER in the second accepts the
    // range.
    if (*f == 1) return 1;
    *f = 1;
  } else if (code == EK_UP || code == EK_HOME || code == EK_PGUP || code == EK_SHIFT_TAB) {
    *f = 0;
  } else if (code == EK_DOWN || code == EK_END || code == EK_PGDN || code == EK_TAB) {
    *f = 1;
  }
  return 0;
}

std::string field_str(const char* f, int size) { return crit_text(f, size); }

void levels_screen() {
  bool redraw = false;
  // Tested before the window is opened, so the early return has nothing to close.
  if (type != '1') {
    err_notice(type == '2' ? "reading levels not available for CD-ROMs"
                           : "reading levels not available for audiovisual");
    return;
  }
  // The 8 bytes from level_low take in level_high as well; the two 4-byte fields must stay next to
  // each other in the block.
  memcpy(B.level_low, A.level_low, 8);
  open_entry_window(false);
  vid_printf_at(0, 0, " Key in reading level range.\n (No entry specifies \"all\")\n");
  vid_open_window(10, 13, 33, 70, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf_at(0, 0,
                " Varnock Library Resources measures\n reading levels up through 8.9.  If\n highest "
                "reading level is left blank,\n adult titles will also be found.");
  // The note stays visible, but positions from here on belong to the entry window opened before
  // it.
  vid_drop_window();
  int f = 0;
  for (;;) {
    vid_printf_at(3, 0, "    Lowest reading level:  %-3.3s", B.level_low);
    vid_printf_at(4, 0, "   Highest reading level:  %-3.3s", B.level_high);
    char* fld = f ? B.level_high : B.level_low;
    // The entry field starts with the stored text. ent_field leaves the outcome in ent_text and
    // ent_exit_code, which the code below reads.
    ent_preset("%s", field_str(fld, 4).c_str());
    int old = vid_attribute(role(VID_ROLE_CURRENT_FIELD));
    ent_field(3 + f, 27, 3, 0, "#jklFETUDHNPQsT/.");
    vid_attribute(old);
    int code = ent_exit_code;
    // No check on ESC, so the user can cancel while the field holds an invalid level.
    if (code != EK_ESC) {
      char out[4];
      // The second argument tells the routine whether this is the upper bound. After a refusal f
      // and B are unchanged, so the same field comes up again with its last accepted value.
      if (!crit_complete_level(ent_text, f == 1, out)) {
        err_notice("1.0 thru 8.9");
        continue;
      }
      memcpy(fld, out, 4);
    }
    int r = two_field_move(code, &f);
    if (r < 0) break;
    // Both bounds reach A together, and only on this path.
    if (r > 0) {
      memcpy(A.level_low, B.level_low, 8);
      redraw = true;
      break;
    }
  }
  vid_close_window();
  if (redraw) show_row(1);
}

void years_screen() {
  bool redraw = false;
  // Two adjacent fields of 5 bytes: four digits and an end byte each.
  memcpy(B.year_low, A.year_low, 10);
  open_entry_window(false);
  vid_printf_at(0, 0, " Key in range of publication years.\n (No entry specifies \"all\")\n");
  // The limits come from A and not from the clock, so a session resumed with AGAIN keeps those
  // saved in its criteria file.
  int earliest = (int)crit_u16(A.earliest_allowed), latest = (int)crit_u16(A.latest_allowed);
  int f = 0;
  for (;;) {
    vid_printf_at(3, 0, "   Earliest year:  %-4.4s", B.year_low);
    vid_printf_at(4, 0, "     Latest year:  %-4.4s", B.year_high);
    char* fld = f ? B.year_high : B.year_low;
    ent_preset("%s", field_str(fld, 5).c_str());
    int old = vid_attribute(role(VID_ROLE_CURRENT_FIELD));
    ent_field(3 + f, 19, 4, 0, "#jklFETUDHNPQsT");
    vid_attribute(old);
    int code = ent_exit_code;
    if (code != EK_ESC) {
      // A blank field is stored as zero bytes and means that this end of the range is open.
      if (ent_text[0] == 0) {
        memset(fld, 0, 5);
      } else {
        int y = 0;
        // The result is negative for a year before the earliest, positive for one after the
        // latest, and zero when y holds a usable year.
        int r = crit_complete_year(ent_value32, earliest, latest, &y);
        if (r < 0) {
          err_notice("%i or later", earliest);
          continue;
        }
        if (r > 0) {
          err_notice("%i or earlier", latest);
          continue;
        }
        char buf[8];
        snprintf(buf, sizeof buf, "%4.4i", y);
        crit_store(fld, 4, 1, buf, false);
      }
    }
    int r = two_field_move(code, &f);
    if (r < 0) break;
    if (r > 0) {
      memcpy(A.year_low, B.year_low, 10);
      redraw = true;
      break;
    }
  }
  vid_close_window();
  if (redraw) show_row(2);
}

void pages_screen() {
  bool redraw = false;
  if (type != '1') {
    err_notice(type == '2' ? "number of pages not applicable to CD-ROMs"
                           : "number of pages not applicable to audiovisual");
    return;
  }
  // Two adjacent fields of 6 bytes, the lower bound first.
  memcpy(B.pages_low, A.pages_low, 12);
  open_entry_window(false);
  vid_printf_at(0, 0, " Key in range for number of pages.\n (No entry specifies \"all\")\n");
  int f = 0;
  for (;;) {
    vid_printf_at(3, 0, "   Smallest number of pages:  %-4.4s", B.pages_low);
    vid_printf_at(4, 0, "    Largest number of pages:  %-4.4s", B.pages_high);
    char* fld = f ? B.pages_high : B.pages_low;
    ent_preset("%s", field_str(fld, 6).c_str());
    int old = vid_attribute(role(VID_ROLE_CURRENT_FIELD));
    ent_field(3 + f, 30, 4, 0, "#jklFETUDHNPQsT");
    vid_attribute(old);
    int code = ent_exit_code;
    if (code != EK_ESC) {
      if (ent_text[0] == 0) {
        memset(fld, 0, 6);
      } else {
        long p = 0;
        if (crit_complete_pages(ent_value32, f == 1, &p) < 0) {
          err_notice("enter number of pages");
          continue;
        }
        char buf[16];
        snprintf(buf, sizeof buf, "%li", p);
        // Zero pages is treated like a blank field, so it leaves this end of the range open
        // instead of storing a "0".
        if (p == 0)
          memset(fld, 0, 6);
        else
          crit_store(fld, 4, 2, buf, true);
      }
    }
    int r = two_field_move(code, &f);
    if (r < 0) break;
    if (r > 0) {
      memcpy(A.pages_low, B.pages_low, 12);
      redraw = true;
      break;
    }
  }
  vid_close_window();
  if (redraw) show_row(4);
}

void reviews_count_screen() {
  bool redraw = false;
  // The number of marked sources changes the rules: with any marked the minimum must be 1 to 8,
  // with none it may also be 0.
  int n = A.sources_marked;
  char caption[64] = "no minimum number";
  if (n > 1)
    snprintf(caption, sizeof caption, "1 of the following %i required", n);
  else if (n > 0)
    snprintf(caption, sizeof caption, "1 required, as follows");
  open_entry_window(false);
  vid_printf_at(0, 0, " Key in minimum number of reviews required.\n (No entry specifies \"%s\")\n",
                caption);
  vid_printf_at(3, 0, " Number of reviews:");
  // With sources marked and no minimum stored, at least one review is implied, so 1 is shown
  // without being written to A.
  int shown = A.min_reviews <= 0 && n > 0 ? 1 : A.min_reviews;
  for (;;) {
    ent_preset("%i", shown);
    int old = vid_attribute(role(VID_ROLE_CURRENT_FIELD));
    ent_field(3, 21, 1, 0, "#jklFET");
    vid_attribute(old);
    if (ent_exit_code == EK_ESC) break;
    // A blank entry counts as the implied value: 1 with sources marked, otherwise 0.
    int v = ent_text[0] ? ent_value16 : (n > 0 ? 1 : 0);
    if (n > 0 && (v < 1 || v > 8)) {
      err_notice("1 to 8");
      continue;
    }
    if (n == 0 && v > 8) {
      err_notice("0 to 8");
      continue;
    }
    // A 1 that only confirms the implied minimum is not stored. With three sources marked and
    // min_reviews 0, entering 1 leaves the 0, so the minimum disappears again if the marks are
    // later removed; entering 2 stores 2.
    if (!(v == 1 && A.min_reviews <= 0 && n > 0)) A.min_reviews = (int8_t)v;
    redraw = true;
    break;
  }
  vid_close_window();
  if (redraw) show_row(5);
}

void names_screen(int row) {
  char* a_first;
  int size, width, first_row;
  bool drop;
  const char* head;
  // One screen serves four lists of ten entries. Entries lie size bytes apart from a_first, and
  // width is one less to leave an end byte. first_row is 4 for authors and illustrators, whose
  // extra hint line pushes the fields down. drop is passed on to the key normaliser.
  switch (row) {
    case 8: a_first = A.authors[0], size = 16, width = 15, first_row = 4, drop = false;
      head = " Key in up to ten author names."; break;
    case 9: a_first = A.illustrators[0], size = 16, width = 15, first_row = 4, drop = false;
      head = " Key in up to ten illustrator names."; break;
    case 10: a_first = A.publishers[0], size = 31, width = 30, first_row = 3, drop = true;
      head = " Key in up to ten publisher names."; break;
    default: a_first = A.words[0], size = 50, width = 49, first_row = 3, drop = true;
      head = " Key in up to ten words or phrases."; break;
  }
  if (row == 9 && type == '4') {
    err_notice("illustrators not applicable to audiovisual");
    return;
  }
  // Wide enough for the longest entry, the 50 bytes of a key word. For shorter lists the rest of
  // each row is never set, so nothing below may read beyond size.
  char work[10][50];
  for (int i = 0; i < 10; i++) memcpy(work[i], a_first + i * size, (size_t)size);
  open_entry_window(true);
  vid_printf_at(0, 0, "%s\n", head);
  if (row == 8 || row == 9) {
    vid_printf("%s\n", type == '4' && row == 8 ? " (For audiovisual enter last name only)"
                                               : " (Enter last name only; or last, comma, first)");
  }
  vid_printf(" (No entry specifies \"all\")\n");
  if (row == 13 && type != '4')
    vid_printf_at(14, 0,
                  " Plus + sign between words specifies combination.\n DOG SHOW also finds SHOW DOG, A "
                  "DOG AT THE CAT SHOW,\n etc.  DOG+SHOW finds only DOG SHOW.\n\n Asterisk * at end "
                  "denotes partial word.  BREAK finds\n only BREAK.  BREAK* also finds BREAKFAST.");
  if (row == 13 && type == '4')
    vid_printf_at(19, 0, " For audiovisual do not use plus signs or asterisks.");
  for (int i = 0; i < 10; i++) vid_printf_at(first_row + i, 3, "%-*.*s", width, width, work[i]);
  int cur = 0;
  bool ok = false;
  for (;;) {
    ent_preset("%s", crit_text(work[cur], size).c_str());
    int old = vid_attribute(role(VID_ROLE_CURRENT_FIELD));
    ent_field(first_row + cur, 3, width, 0, "AjkFETUDHNPQsT");
    vid_attribute(old);
    int code = ent_exit_code;
    if (code == EK_ESC) break;
    char typed[ENT_TEXT_MAX + 1];
    snprintf(typed, sizeof typed, "%s", ent_text);
    txt_trim(typed);
    if (typed[0]) {
      // The normalising is tried on a copy, to find out whether anything searchable remains. The
      // text is stored as typed; start_search passes the same normaliser to crit_normalize.
      char key_copy[ENT_TEXT_MAX + 1];
      snprintf(key_copy, sizeof key_copy, "%s", typed);
      cat_normalize_keys(key_copy, ", .-+", drop ? 1 : 0);
      if (key_copy[0] == 0) {
        err_notice("cannot search on %s", typed);
        // Nothing has been stored yet, so the field comes back with its previous text.
        continue;
      }
      crit_store(work[cur], width, size - width, typed, true);
    } else {
      // Clears the full entry, so no tail of the old name remains.
      memset(work[cur], 0, (size_t)size);
    }
    vid_printf_at(first_row + cur, 3, "%-*.*s", width, width, work[cur]);
    if (code == EK_ENTER || code == EK_EMPTY) {
      // ENTER finishes when this entry and all after it are blank, or on the tenth. After typing a
      // third name, ENTER goes to the fourth; ENTER on that blank one ends the screen. A filled
      // entry further down keeps it going.
      bool rest_empty = true;
      for (int i = cur; i < 10; i++) rest_empty &= crit_empty(work[i]);
      if (cur == 9 || rest_empty) {
        ok = true;
        break;
      }
      cur++;
    } else if (code == EK_UP || code == EK_SHIFT_TAB) {
      cur = cur > 0 ? cur - 1 : 0;
    } else if (code == EK_DOWN || code == EK_TAB) {
      cur = cur < 9 ? cur + 1 : 9;
    } else if (code == EK_HOME || code == EK_PGUP) {
      cur = 0;
    } else if (code == EK_END || code == EK_PGDN) {
      cur = 9;
    }
  }
  vid_close_window();
  if (!ok) return;
  for (int i = 0; i < 10; i++) memcpy(a_first + i * size, work[i], (size_t)size);
  // Packed in A and not in work, because only there do the entries lie size bytes apart.
  crit_pack_entries(a_first, size);
  show_row(row);
}

void dewey_screen() {
  memcpy(B.dewey, A.dewey, sizeof A.dewey);
  open_entry_window(true);
  vid_printf_at(0, 0,
                " Key in up to ten Dewey ranges to be included and/or\n excluded.  Excluded ranges take "
                "priority; any Deweys\n on both lists will be excluded.\n\n");
  // When crit_dewey_useless reports true for the criteria as they stand on opening, the note is
  // shown with attribute 0x87 instead of 7 so that it stands out.
  int note_attr = crit_dewey_useless(A, type) ? (7 | 0x80) : 7;
  vid_printf(" %c%c%s%c%c\n (No entry specifies \"all\")", ATTR, note_attr,
             type == '4' ? "(Dewey ranges apply to Nonfiction only)"
                         : "(Dewey ranges do not apply to Fiction or Easy)",
             ATTR, 7);
  vid_printf_at(7, 1, "Include:");
  vid_printf_at(7, 30, "Exclude:");
  // Screen columns of the four fields on a line: include from, include thru, exclude from, exclude
  // thru. Hence col / 2 gives the side, and an odd col is an upper bound.
  static const int cols[4] = {3, 16, 32, 45};
  static const char* const opts[4] = {"#jklFETUDRHNPQsTcR/.", "#jklFETUDLRHNPQsTcLR/.",
                                      "#jklFETUDLRHNPQsTcLR/.", "#jklFETUDLHNPQsTcL/."};
  // A range counts as filled when either end is given, so open-ended ranges are included.
  auto bound = [](int row, int side) {
    return !crit_empty(B.dewey[row][side * 2]) || !crit_empty(B.dewey[row][side * 2 + 1]);
  };
  // The word "thru" appears only for a filled range or the one under the cursor. Both forms are 20
  // characters wide, so either fully overwrites the other.
  auto show = [&](int row, int side, bool cursor_row) {
    vid_locate(row + 8, side ? 32 : 3);
    if (bound(row, side) || cursor_row)
      vid_printf("%-7.7s thru %-7.7s", B.dewey[row][side * 2], B.dewey[row][side * 2 + 1]);
    else
      vid_printf("%-7.7s      %-7.7s", "", "");
  };
  for (int i = 0; i < 10; i++) show(i, 0, false), show(i, 1, false);
  int row = 0, col = 0;
  bool ok = false;
  for (;;) {
    int side = col / 2;
    show(row, side, true);
    char* fld = B.dewey[row][col];
    ent_preset("%s", crit_text(fld, 8).c_str());
    int old = vid_attribute(role(VID_ROLE_CURRENT_FIELD));
    ent_field(row + 8, cols[col], 7, 0, opts[col]);
    vid_attribute(old);
    int code = ent_exit_code;
    if (code == EK_ESC) break;
    char out[8];
    // The flag marks an upper bound, as for reading levels. A refused value leaves B and the
    // cursor position as they were.
    if (!crit_complete_dewey(ent_text, col % 2 == 1, out)) {
      err_notice("000.000 thru 999.999");
      continue;
    }
    memcpy(fld, out, 8);
    // Kept so that the line being left can be redrawn once the new position is known.
    int old_row = row, old_col = col;
    bool thru = col % 2 == 1;
    // The tests that depend on being in a from or a thru field must come before the plain arrow
    // tests further down, which would otherwise take LEFT and RIGHT first.
    if (!thru && (code == EK_ENTER || code == EK_EMPTY || code == EK_TAB || code == EK_RIGHT ||
                  code == EK_CTRL + 'R')) {
      col++;
    } else if (thru && (code == EK_LEFT || code == EK_CTRL + 'L' || code == EK_SHIFT_TAB)) {
      col--;
    } else if (thru && code == EK_TAB) {
      // TAB after a range goes to the start of the next line. From the last include line it goes
      // to the first exclude line; from the last exclude line it returns to the start of that same
      // line.
      if (row < 9) row++, col--;
      else if (side == 0) row = 0, col = DEW_EXC_FROM;
      else col--;
    } else if (thru && (code == EK_ENTER || code == EK_EMPTY)) {
      bool more = false;
      for (int i = row; i < 10; i++) more |= bound(i, side);
      if (more && row < 9) {
        row++, col--;
      } else if (side == 0) {
        row = 0, col = DEW_EXC_FROM;
      } else {
        ok = true;
        break;
      }
    } else if (!thru && code == EK_SHIFT_TAB) {
      // Steps back to the end of the line above. From the first exclude line it goes to the last
      // include line, and from the very first field it stays put.
      if (row > 0) row--, col++;
      else if (side == 1) row = 9, col = DEW_INC_THRU;
    } else if (code == EK_UP) {
      row = row > 0 ? row - 1 : 0;
    } else if (code == EK_DOWN) {
      row = row < 9 ? row + 1 : 9;
    } else if (code == EK_LEFT || code == EK_CTRL + 'L') {
      col = col > 0 ? col - 1 : 0;
    } else if (code == EK_RIGHT || code == EK_CTRL + 'R') {
      col = col < 3 ? col + 1 : 3;
    } else if (code == EK_HOME) {
      row = 0, col = 0;
    } else if (code == EK_END) {
      row = 9, col = 3;
    } else if (code == EK_PGUP) {
      row = 0;
    } else if (code == EK_PGDN) {
      row = 9;
    }
    // Redraws the line just left without the cursor, which removes "thru" from a blank range. A
    // move between the two ends of one range needs no redraw, as the next pass draws that line.
    if (row != old_row || col / 2 != old_col / 2) show(old_row, old_col / 2, false);
  }
  vid_close_window();
  if (!ok) return;
  // Packed while still in B, so A receives the finished list in one copy.
  crit_pack_dewey(B.dewey);
  memcpy(A.dewey, B.dewey, sizeof A.dewey);
  show_row(11);
  show_row(12);
}

void open_row(int r) {
  char b_marks[20];
  // The case numbers are the label positions in draw_labels and also the rows each screen passes
  // to show_row. Moving a row means changing all three together.
  switch (r) {
    case 0:
      marks_screen(" Mark one or more interest levels using F5.", A.interest, b_marks,
                   crit_interest_table(tables, type), type == '4' ? 4 : 3, 0);
      break;
    case 1: levels_screen(); break;
    case 2: years_screen(); break;
    case 3:
      marks_screen(type == '2'   ? " Mark one or more platforms using F5."
                   : type == '4' ? " Mark one or more formats using F5."
                                 : " Mark one or more binding types using F5.",
                   A.binding, b_marks, crit_binding_table(tables, type), 3, 3);
      break;
    case 4: pages_screen(); break;
    case 5: reviews_count_screen(); break;
    case 6: reviews_screen(); break;
    case 7: languages_screen(); break;
    case 8: case 9: case 10: case 13: names_screen(r); break;
    case 11: classes_screen(); break;
    case 12: dewey_screen(); break;
    case 14: core_screen(); break;
  }
}

[[noreturn]] void start_search(bool log) {
  A.log_flag = log ? 1 : 0;
  vid_drop_all_windows();
  vid_locate(21, 3);
  vid_printf("%c%cLoading search program .....%c%c", ATTR, role(VID_ROLE_OTHER_FIELDS), ATTR, 7);
  Close(-1);
  // B stops being scratch here: it is passed to crit_normalize and then written as the second
  // block. The lambda only turns the bool flag into the number that cat_normalize_keys is given
  // elsewhere in this program.
  crit_normalize(A, type, crit_table_counts(tables, type),
                 [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &B);
  // The arguments of Chain carry no criteria, so the file must be complete before the search
  // program starts.
  crit_write_file(cat_paths.work[5], A, B);
  cat_free_tables();
  cat_free_stop_words();
  // Audiovisual searches have a program of their own; books and CD-ROMs share the other.
  Chain("%s%s %i %i %s", cat_paths.program_dir, type == '4' ? "QOASELC2" : "QOBSELC2", item, sub_item,
        cat_no_dne_msg[cat_dne_flag]);
}

void criteria_menu() {
  std::string keys;
  for (;;) {
    // The cursor row lives in A, so it is saved with the criteria and comes back when the program
    // is run with AGAIN.
    int r = A.menu_row;
    // The key branches store r - 1, r + 1 or 14 unchecked, and the limits are applied here. END
    // stores 14, which becomes 13 unless the type is audiovisual.
    if (r < 0) r = 0;
    if (r > 14) r = 14;
    if (r > 13 && type != '4') r = 13;
    A.menu_row = (int8_t)r;
    vid_paint_rect(r + 4, r + 4, 2, 23, role(VID_ROLE_HIGHLIGHT));
    int k = catch_key(2, 77, "AcoI*XCETUDHNPQ0sTa0");
    // The bar is removed before the key is acted on, so it does not linger on a row the cursor has
    // left.
    vid_paint_rect(r + 4, r + 4, 2, 23, 7);
    if (k == EK_EMPTY) open_row(r);
    else if (k == EK_UP || k == EK_SHIFT_TAB) A.menu_row = (int8_t)(r - 1);
    else if (k == EK_DOWN || k == EK_TAB) A.menu_row = (int8_t)(r + 1);
    else if (k == EK_HOME || k == EK_PGUP) A.menu_row = 0;
    else if (k == EK_END || k == EK_PGDN) A.menu_row = 14;
    else if (k == EK_F10) start_search(false);
    else if (k == EK_ALT + EK_F10) start_search(true);
    else if (k == EK_ESC) exit_to_menu(21, 3);
    else err_notice("arrows or F10 or ESC");
  }
}

}  // namespace

int sel1_main(int argc, char** argv) {
  // Must come first: the argument helpers and the code tables used below depend on this start-up,
  // which is given the loaders for tables and stop words.
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  item = cat_arg_int(1, 1);
  sub_item = cat_arg_int(2, 3);
  crit_tables_from_catalog(&tables);
  vid_current_window();
  // AGAIN takes up earlier criteria instead of asking for a title type and starting blank.
  if (cat_has_arg("AGAIN")) {
    vid_locate(0, 1);
    vid_printf("%c%cQOBSELC1%c%c", ATTR, role(VID_ROLE_INSTRUCTIONS), ATTR, 7);
    // Reading also deletes the file, so from here the criteria exist only in memory until F10
    // writes them again. A missing or short file leads back to the menu, since there is nothing to
    // resume.
    if (!crit_read_file(cat_paths.work[5], &A, &B)) exit_to_menu(21, 3);
    type = crit_title_type(A.title_type);
    // Writes the converted type back, so that the block and the global agree.
    A.title_type = type;
    vid_locate(21, 1);
    vid_clear_to_col(79);
  } else {
    vid_attribute(7);
    vid_clear_window();
    vid_locate(0, 0);
    // The title line in the title colour (the instructions role) across
    // the whole row, the date included, as every program's title line.
    vid_printf("%c%c%c QOBSELC1 -- SELECT TITLES BY CATEGORIES", ATTR, role(VID_ROLE_INSTRUCTIONS),
               VID_CLEAR_EOL);
    PlatDateTime now;
    plat_now(&now);
    vid_printf_at(0, 71, "%02d/%02d/%02d%c%c", now.month, now.day, now.year % 100, ATTR, 7);
    lst_open_head_file();
    lst_close_head_file();
    // The type has to be known before crit_init sets up A for it. The same clock reading serves
    // the title line and the block.
    type = title_type_menu('1');
    crit_init(&A, type, now.year, now.month, now.day, now.hour, now.minute, now.second);
  }
  draw_labels();
  show_all_rows();
  criteria_menu();
  // Not reached: criteria_menu loops until the search or the menu program takes over, and neither
  // path returns.
  return 0;
}
