// Menu pieces the selection programs share: the key texts of key lines, the
// one-character key catcher and the three-row title type menu.
#pragma once

#include <string>

// The start of a selection program's screen: cleared in attribute 7, the
// program's title line on row 0 with the date at column 71; then the list
// directory is opened and closed, so that one of another catalog goes to
// conversion first.
void sel_start_screen(const char* title);
// The same screen without the list directory.
void sel_title_screen(const char* title);

// name in the F-keys role, then back to the instructions role.
std::string sel_key_text(const char* name);
// The up and down arrow signs, a blank between them.
std::string sel_arrows_text();

// The one-character key catcher of menus: the exit code, EK_EMPTY for
// ENTER, or 0 for a typed character.
int sel_catch_key(int row, int col, const char* options);

// The title type menu in a window over rows 2-7, columns left..right: the
// three labels on rows 1-3 at column 6, the key line on row 5. Up, Down,
// Home, PgUp, End and PgDn move the highlight (rows 1-3); other keys get
// "arrows or ENTER or ESC". Returns the row chosen with ENTER (1-3), or 0
// for ESC; the window stays open.
int sel_type_menu(int left, int right, const char* const labels[3], const std::string& key_line,
                  int start_row);

// Work files 1 and 6 deleted, then work file 1 made an empty list of the
// title type: a new header, no entries.
void sel_create_work_list(char title_type);

// The list editor's state for a new list whose first lookup runs before the
// editor: list number 0, no changes, no lookup-again, no list files open,
// no current row.
void sel_new_list_state();
