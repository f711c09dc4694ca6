// The heading tree screens of the series/subject selection programs: a
// level of entries under the path of headings chosen above it, the key
// help, the scroll arrows and the cursor movement. The programs supply how
// an entry is drawn and handle the keys that are not movements.
//
// The screens are drawn in the tree window (screen rows 2-23, columns 1-78):
// the path from row 0, the entries of level L on rows L + 1 to 18, the key
// catcher at row 19, column 76, the key help on rows 20 and 21.
#pragma once

#include <cstdint>

constexpr int TREE_LEVELS = 7;      // levels 0..5 are shown; 6 builds the list
constexpr int TREE_LAST_ROW = 18;   // last entry row
constexpr int TREE_PATH_TEXT = 72;  // a path line: 69 characters and a NUL, with room

struct TreeLevel {
  int32_t first;  // record of the level's first entry
  int32_t count;  // entries
  int32_t top;    // record on the level's first row
  int row;        // cursor, in rows below the level's first row
  char path[TREE_PATH_TEXT];  // the heading chosen at this level
};

struct TreeWalk {
  int level;
  TreeLevel lv[TREE_LEVELS];
  int attr;          // the tree window's attribute: rows not under the cursor
  const char* keys;  // options of the key catcher
  // Draws the entry of `record` (current level) on window row `row` in the
  // attribute attr, from column 0 to 71; returns 1 when the entry has a
  // description, which " (F1)" after it announces.
  int (*draw_entry)(int32_t record, int row, int attr);
  // Reads the next key as an exit key code (EK_EMPTY for ENTER, 0 for a
  // typed character); null: the key catcher with `keys`.
  int (*read_key)();
  int hint_shown;  // the F1 hint stands on the screen
};

// Sets up level `level` with its entries: top on the first, cursor on the
// first row.
void tree_start_level(TreeWalk* w, int level, int32_t first, int32_t count);

// The record under the cursor.
int32_t tree_current(const TreeWalk* w);

// Entry rows of a level (rows level + 1 to 18).
inline int tree_page_rows(int level) { return TREE_LAST_ROW - level; }

// Prints the path of levels 0..upto-1 from row 0, the lines indented 1,
// 3, 5, ... columns, a line equal to the one before it left out; clears the
// rest of the window.
void tree_print_path(const TreeWalk* w, int upto);

// The level screen: the path, the entries and the key help.
void tree_draw_level(TreeWalk* w);
// Draws the visible entries again (a display mode changed).
void tree_draw_rows(TreeWalk* w);

// A heading row of the current level L: 2L + 1 blanks, the heading cut or
// padded to 70 - 2L characters and a blank in attr, then the line cleared.
void tree_heading_row(const TreeWalk* w, int row, int attr, const char* text);

// Waits for the next key and moves the cursor for Up, Down, Home, End, PgUp
// and PgDn; returns the first other key (exit key code). The scroll arrows
// stand while it waits.
int tree_next_key(TreeWalk* w);
