/*
 * Shows one level of a tree as a scrolling list and moves a highlighted cursor through it. The
 * caller sets the current level, fills it with tree_start_level and paints it with
 * tree_draw_level; tree_next_key then handles movement keys itself and hands back the others. The
 * state is in TreeWalk: top and row of the current level say which record is highlighted, and the
 * drawing works from them. Entry text comes from the draw_entry callback, so this code deals just
 * in record numbers and rows.
 */
#include "programs/select/settree.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/select/sels_menu.h"

namespace {

// An empty level gives first - 1, so draw_row finds each row past the end and blanks it.
int32_t last_of(const TreeLevel& lv) { return lv.first + lv.count - 1; }

// The path takes at most rows 0 to level - 1 and the upper arrow sign stands on row level, so
// entries start one below.
int first_row(const TreeWalk* w) { return w->level + 1; }

void draw_row(TreeWalk* w, int i, bool highlight) {
  const TreeLevel& lv = w->lv[w->level];
  int row = first_row(w) + i;
  int32_t record = lv.top + i;
  // Rows past the last entry are cleared, which removes what a longer page left there.
  if (record > last_of(lv)) {
    vid_locate(row, 0);
    vid_printf("%c", VID_CLEAR_EOL);
    return;
  }
  int attr = highlight ? vid_role[VID_ROLE_HIGHLIGHT] : w->attr;
  if (w->draw_entry(record, row, attr)) {
    vid_printf(" (F1)");
    // Printed once per screen, at the first entry with a description; tree_draw_level resets the
    // flag.
    if (!w->hint_shown) {
      vid_printf_at(20, 22, "%s views description (if available).%c%c", sel_key_text("F1").c_str(), VID_ATTR,
                    w->attr);
      w->hint_shown = 1;
    }
  }
}

void draw_cursor(TreeWalk* w, bool highlight) { draw_row(w, w->lv[w->level].row, highlight); }

void key_help(const TreeWalk* w) {
  const int level = w->level;
  vid_locate(20, 0);
  std::string help;
  help += VID_ATTR, help += (char)vid_role[VID_ROLE_INSTRUCTIONS];
  help += "   " + sel_arrows_text() + " highlight.\n";
  help += " " + sel_key_text("ENTER") + " selects.";
  vid_put_text(help.c_str());
  // The top level has no heading above it to go back to.
  if (level > 0) vid_printf_at(21, 22, "%s exits to previous heading.", sel_key_text("F9").c_str());
  vid_printf_at(21, 59, "%s exits to menu.%c%c%c", sel_key_text("ESC").c_str(), VID_ATTR, w->attr,
                VID_CLEAR_EOL);
}

// The blinking arrow signs while a key is awaited, blanks afterwards.
void arrows(const TreeWalk* w, bool show) {
  // tree_next_key makes both calls before move changes top, so the same tests hold and the signs
  // that were drawn are the ones blanked. At level 2 a page has 16 rows: with top 10 the last
  // visible record is 25, and the lower sign shows if the level goes on past it.
  const TreeLevel& lv = w->lv[w->level];
  bool above = lv.top > lv.first;
  bool below = lv.top + tree_page_rows(w->level) - 1 < last_of(lv);
  int attr = vid_role[VID_ROLE_ARROWS] | 0x80;
  if (above) {
    if (show) vid_printf_at(w->level, 71, "%c%c%c%c%c%c", VID_ATTR, attr, VID_LITERAL, 24, VID_ATTR, w->attr);
    else vid_printf_at(w->level, 71, " ");
  }
  if (below) {
    if (show) vid_printf_at(19, 71, "%c%c%c%c%c%c", VID_ATTR, attr, VID_LITERAL, 25, VID_ATTR, w->attr);
    else vid_printf_at(19, 71, " ");
  }
}

// Changes top and row for one key and repaints as little as it can: two rows for a step within the
// page, a scroll at its edge, the whole page when top jumps.
void move(TreeWalk* w, int key) {
  TreeLevel& lv = w->lv[w->level];
  const int rows = tree_page_rows(w->level);
  const int32_t last = last_of(lv);
  const int32_t cur = lv.top + lv.row;
  const int32_t old_top = lv.top;
  const int old_row = lv.row;
  const int top_row = first_row(w), bottom_row = TREE_LAST_ROW;
  switch (key) {
    case EK_UP:
      if (cur <= lv.first) return;
      // Inside the page, the step is made by the common code after the switch.
      if (lv.row > 0) break;
      // The window scrolls by one row and the new top row is drawn.
      draw_cursor(w, false);
      lv.top--;
      vid_scroll_window(top_row, bottom_row, 0, 77, -1);
      draw_cursor(w, true);
      return;
    case EK_DOWN:
      if (cur >= last) return;
      if (lv.row < rows - 1) break;
      // The highlight is taken off before scrolling, or the moved row would carry it along.
      draw_cursor(w, false);
      lv.top++;
      vid_scroll_window(top_row, bottom_row, 0, 77, 1);
      draw_cursor(w, true);
      return;
    case EK_PGUP:
      // The first press goes to the top row, the next one turns the page. Paging moves by rows -
      // 1, so one entry stays in view: with 18 rows, top 40 becomes 23 and record 40 is now at the
      // bottom.
      if (lv.row > 0) lv.row = 0;
      else lv.top = std::max(lv.first, lv.top - (rows - 1));
      break;
    case EK_PGDN: {
      int visible_last = static_cast<int>(std::min<int32_t>(rows - 1, last - lv.top));
      if (lv.row < visible_last) {
        lv.row = visible_last;
      } else {
        // The page stops with the last entry on the bottom row: with 18 rows, last 50 and top 30,
        // 47 is cut to 33. A level shorter than a page keeps top at first.
        lv.top = std::min(lv.top + (rows - 1), std::max(lv.first, last - (rows - 1)));
        lv.row = static_cast<int>(std::min<int32_t>(lv.row, last - lv.top));
      }
      break;
    }
    case EK_HOME:
      lv.top = lv.first, lv.row = 0;
      break;
    case EK_END:
      lv.top = std::max(lv.first, last - (rows - 1));
      lv.row = static_cast<int>(last - lv.top);
      break;
    default:
      return;
  }
  if (key == EK_UP || key == EK_DOWN) {
    draw_cursor(w, false);
    lv.row += key == EK_UP ? -1 : 1;
    draw_cursor(w, true);
  } else if (lv.top != old_top) {
    tree_draw_rows(w);
  } else if (lv.row != old_row) {
    // lv.row has already changed, so the row left behind is drawn by its saved number.
    draw_row(w, old_row, false);
    draw_cursor(w, true);
  }
}

}  // namespace

// Leaves w->level alone; the caller switches to the level itself and fills path once a heading is
// chosen.
void tree_start_level(TreeWalk* w, int level, int32_t first, int32_t count) {
  TreeLevel& lv = w->lv[level];
  lv.first = first;
  lv.count = count;
  lv.top = first;
  lv.row = 0;
  lv.path[0] = 0;
}

int32_t tree_current(const TreeWalk* w) {
  const TreeLevel& lv = w->lv[w->level];
  return lv.top + lv.row;
}

void tree_print_path(const TreeWalk* w, int upto) {
  vid_attribute(w->attr);
  vid_clear_window();
  int row = 0;
  const char* before = nullptr;
  for (int l = 0; l < upto && l < TREE_LEVELS; l++) {
    const char* text = w->lv[l].path;
    // The indent follows the rows printed, not the level, so a skipped line leaves no gap.
    if (before && std::strcmp(before, text) == 0) continue;
    before = text;
    int indent = 2 * row + 1;
    int width = 71 - indent;
    vid_printf_at(row++, indent, "%-.*s", width, text);
  }
}

void tree_heading_row(const TreeWalk* w, int row, int attr, const char* text) {
  // Indent and width add up to 71 at each level, for example 7 + 64 at level 3, so the highlight
  // bar ends at the same column throughout.
  int indent = 2 * w->level + 1, width = 70 - 2 * w->level;
  vid_printf_at(row, 0, "%c%c%-*.*s%-*.*s %c%c%c", VID_ATTR, attr, indent, indent, "", width, width, text, VID_ATTR,
                w->attr, VID_CLEAR_EOL);
}

void tree_draw_rows(TreeWalk* w) {
  const TreeLevel& lv = w->lv[w->level];
  for (int i = 0; i < tree_page_rows(w->level); i++) draw_row(w, i, i == lv.row);
}

void tree_draw_level(TreeWalk* w) {
  // Comes first because it clears the window. That also wipes the F1 hint, so the flag is reset
  // before the rows are drawn and can print it again.
  tree_print_path(w, w->level);
  w->hint_shown = 0;
  tree_draw_rows(w);
  key_help(w);
}

int tree_next_key(TreeWalk* w) {
  for (;;) {
    arrows(w, true);
    int k = w->read_key ? w->read_key() : sel_catch_key(19, 76, w->keys);
    // The signs are removed before the key is acted on, as a move may change which of them apply.
    arrows(w, false);
    if (k == EK_UP || k == EK_DOWN || k == EK_HOME || k == EK_END || k == EK_PGUP || k == EK_PGDN) {
      move(w, k);
      continue;
    }
    return k;
  }
}
