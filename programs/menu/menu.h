// QOBMENU, the main menu: date check, version check, the seven items and
// the utilities sub-menu, cleanup, and the start of the chosen program.
#pragma once

constexpr int MENU_ITEMS = 7;
constexpr int MENU_EXIT_ITEM = 7;
constexpr int MENU_UTILITIES_ITEM = 6;

struct MenuState {
  int item;        // 1..7
  int sub_item;    // 1..3, the utilities sub-menu
  int again;       // "AGAIN": restarted after the version warning
  char date_text[9];  // the session's date as MM/DD/YY
  int item_col;    // column of the items in the menu window
  int bar_right;   // right column of the highlight bar
  int currency_lines;  // the currency lines are shown
};

extern MenuState menu;

// The item texts, loading messages and programs, by item - 1.
extern const char* const menu_item_texts[MENU_ITEMS];
extern const char* const menu_loading_texts[MENU_ITEMS - 1];
extern const char* const menu_programs[MENU_ITEMS - 1];

int menu_main(int argc, char** argv);
void menu_ask_date();
void menu_check_versions();
void menu_draw();
void menu_choose();
void menu_run();
void menu_choose_utility();
void menu_show_utilities();
int menu_confirm_colors();
[[noreturn]] void menu_exit();

// Deletes leftover transmission files (at most 20 in one pass) and the six
// work files.
void menu_cleanup();
