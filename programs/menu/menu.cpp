// The main menu program.
#include "programs/menu/menu.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/menu/menu_date.h"
#include "services/colors.h"
#include "services/startup.h"

// Shared by the functions below. menu_main sets item, sub_item, again and date_text first;
// menu_draw then sets the columns that menu_choose paints with.
MenuState menu;

const char* const menu_item_texts[MENU_ITEMS] = {
    "Select titles by categories",
    "Select specific titles",
    "Select by series/subject from book/AV catalogs",
    "Edit lists",
    "Send list to Varnock Library Resources",
    "Utilities / Currency Conversion",
    "Exit",
};

// Exit has no entry here or in menu_programs, so item 7 must leave through menu_exit before
// anything is looked up by item - 1.
const char* const menu_loading_texts[MENU_ITEMS - 1] = {
    "Loading category selection program .....",
    "Loading title selection program .....",
    "Loading catalog selection program .....",
    "Loading edit program .....",
    "Loading order program .....",
    "Loading utilities program .....",
};

// QOBEDIT tells editing (item 4) from preparing and sending (item 5) by the
// item number.
const char* const menu_programs[MENU_ITEMS - 1] = {
    "QOBSELC1", "QOBSELS", "QOBSELF", "QOBEDIT", "QOBEDIT", "QOBUTIL",
};

namespace {

// The remainder keeps each part to two digits, so 2026 gives "26" and the text always fits the
// nine bytes of date_text.
void read_dos_date() {
  PlatDateTime now;
  plat_now(&now);
  auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
  snprintf(menu.date_text, sizeof menu.date_text, "%02u/%02u/%02u", two(now.month), two(now.day),
           two(now.year));
}

// Reads the year from places 6 and 7, so "12/27/26" gives 26. read_dos_date must have filled the
// text before.
int dos_year() {
  return (menu.date_text[6] - '0') * 10 + (menu.date_text[7] - '0');
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A directory of the configuration without its leading '*'.
const char* plain_dir(const char* dir) { return dir[0] == '*' ? dir + 1 : dir; }

// Finds the menu program in a directory: its DOS name, or the host's
// executable without the extension.
int find_menu_program(const char* dir, PlatFind* f) {
  char name[512];
  // A path too long for the buffer counts as not found, so a truncated name is never searched for.
  if (snprintf(name, sizeof name, "%sQOBMENU.EXE", plain_dir(dir)) >= static_cast<int>(sizeof name))
    return 0;
  if (plat_find_first(name, 0, f) == 0) return 1;
  name[strlen(name) - 4] = 0;  // the host's executable has no extension
  return plat_find_first(name, 0, f) == 0;
}

}  // namespace

int menu_main(int argc, char** argv) {
  cat_program_start(argc, argv);
  menu.item = cat_arg_int(1, 1);
  // The second argument counts only with item 6. Otherwise sub_item is 3, which is also what the
  // other programs receive: "5 2" starts QOBEDIT with 5 3.
  menu.sub_item = menu.item == MENU_UTILITIES_ITEM ? cat_arg_int(2, 3) : 3;
  menu.again = cat_has_arg("AGAIN");
  menu.item = clamp(menu.item, 1, MENU_ITEMS);
  read_dos_date();

  vid_attribute(7);
  vid_clear_window();
  vid_printf_at(0, 0, "%c%c%c QOBMENU -- MARLOWIND -- VARNOCK LIBRARY RESOURCES CATALOG  v%s",
                VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL, QOB_PROGRAM_VERSION);

  // 1980 to 1995: a clock that was never set.
  while (dos_year() > 79 && dos_year() < 96) menu_ask_date();
  // Printed only after the date loop, so the title line shows the date the user entered and not
  // the one that was refused.
  vid_printf_at(0, 71, "%s\n\n", menu.date_text);

  vid_open_window(2, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
  menu_check_versions();
  menu_draw();
  menu_run();
  // menu_exit does not return, so below this line item is 1 to 6 and the lookups by item - 1 stay
  // inside their arrays.
  if (menu.item < 1 || menu.item >= MENU_EXIT_ITEM) menu_exit();

  menu_cleanup();
  // Rows 16 to 18 hold the currency text when it is shown, so the loading message moves up to row
  // 14.
  vid_printf_at(menu.currency_lines ? 14 : 18, 2, "%s", menu_loading_texts[menu.item - 1]);
  Close(-1);
  vid_drop_all_windows();
  // The chosen program gets item, sub_item and the message flag's word, for example "QOBEDIT 4 3
  // NO_DNE_MSG".
  Chain("%s%s %i %i %s", cat_paths.program_dir, menu_programs[menu.item - 1], menu.item,
        menu.sub_item, cat_no_dne_msg[cat_dne_flag]);
}

void menu_cleanup() {
  const char* temp = plain_dir(cfg_device.temp_dir);
  char pattern[512];
  snprintf(pattern, sizeof pattern, "%s$QOBXMIT.*", temp);
  // Each pass searches from the start again, because the previous match has just been deleted. The
  // limit also ends the loop if a file cannot be deleted and keeps being found. With 25 leftovers,
  // five remain for a later run.
  for (int i = 0; i < 20; ++i) {
    PlatFind f;
    if (plat_find_first(pattern, 0, &f) != 0) break;
    char name[512];
    snprintf(name, sizeof name, "%s%s", temp, f.name);
    Kill(name);
  }
  for (const char* work : cat_paths.work) Kill(plain_dir(work));
}

void menu_ask_date() {
  vid_open_window(10, 12, 22, 57, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(1, 3, "Enter today's date:");
  DateRecord d = menu_enter_date(1, 24, 8, 4, "#lFEXE/-/");
  // ESC must be tested before the clock is set, because an empty exit can hand back a record
  // without a valid date.
  if (ent_exit_code == EK_ESC) menu_exit();
  plat_set_date(d.full_year, d.month, d.day);
  // Reading the clock again puts the new date into date_text, which the loop in menu_main then
  // tests. Entering 03/15/95 therefore brings the question up again.
  read_dos_date();
  vid_close_window();
}

DateRecord menu_enter_date(int row, int col, int maxlen, int minlen, const char* options) {
  for (;;) {
    vid_locate(row, col);
    // Keeps the position the cursor really took, for the rewrite of the accepted text and for
    // another try after a notice.
    row = vid_cursor_row();
    col = vid_cursor_col();
    ent_field(-1, -1, maxlen, minlen, options);
    DateRecord d = menu_parse_date(ent_text);
    // Tested before validity, so leaving the field empty ends the loop without an "invalid date"
    // notice.
    if (ent_empty_exit) return d;
    if (d.year >= 0) {
      // Shows the date in its full form, so 1/1/00 becomes 01/01/00, and puts the cursor back at
      // the start of the field.
      vid_printf_at(row, col, "%s", d.text);
      vid_locate(row, col);
      return d;
    }
    err_notice(d.year == -2 ? "ambiguous date" : "invalid date");
  }
}

void menu_check_versions() {
  // Without the AGAIN test, the restarted menu would find the same two copies and warn once more.
  if (menu.again || cfg_device.storage[5] == 'H') return;
  PlatFind cd, hd;
  // With either copy missing there is nothing to compare, and the menu goes on without a warning.
  if (!find_menu_program(cfg_device.cdrom_dir, &cd) || !find_menu_program(cfg_device.fixed_dir, &hd))
    return;
  // Time, date and size stand for the contents, which are not read. A copy that keeps its time
  // stamp counts as the same version.
  if (cd.dos_time == hd.dos_time && cd.dos_date == hd.dos_date && cd.size == hd.size) return;

  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(3, 22, 3, 77, bg);
  // Only the word WARNING gets the attribute with the top bit set, for example 110 | 128 = 238.
  // The second attribute code returns to the plain background for the rest.
  vid_printf(" %c%cWARNING:%c%c\n\n You have one version of this software on your CD-ROM, and another version\n on your hard drive.\n\n",
             VID_ATTR, bg | 0x80, VID_ATTR, bg);
  vid_printf(" You should end the confusion as follows:\n\n      1.  Choose \"Utilities\" from the main menu.\n\n      2.  Choose \"Maintain system configuration\" from the sub-menu.\n\n      3.  Press alt-F7 (storage location options).\n\n      4.  Change the storage location for PROGRAMS to H (hard drive).\n\n");
  vid_printf("      5.  If you are asked whether to copy files to the hard drive,\n          answer YES if the CD-ROM files are more recent, NO if the\n          the hard drive files are more recent.\n\n ENTER:  ");
  ent_field(-1, -1, 1, 0, "AoI*FET");
  vid_printf("%c", VID_CLEAR_EOL);
  if (ent_exit_code == EK_ESC) {
    vid_close_window();
    menu_exit();
  }
  vid_printf_at(-1, 45, "Re-loading main program .....");
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBMENU 5 1 AGAIN", cat_paths.program_dir);
}

void menu_draw() {
  int longest = 0;
  // With the longest length so far as its lower limit, clamp works as a running maximum, capped at
  // 80.
  for (const char* t : menu_item_texts) longest = clamp(static_cast<int>(strlen(t)), longest, 80);
  // The longest text has 46 characters, so the items start at column (71 - 46) / 2 = 12 and the
  // bar ends at 77 - 12 = 65.
  menu.item_col = (71 - longest) / 2;
  menu.bar_right = 77 - menu.item_col;
  // Item 1 stands on row 5. menu_choose paints the bar on row item + 4, so the two must change
  // together.
  for (int i = 0; i < MENU_ITEMS; ++i) vid_printf_at(5 + i, menu.item_col, "    %s", menu_item_texts[i]);

  vid_attribute(vid_role[VID_ROLE_FIELD_NAMES]);
  // A rate that is no number or not above 0 leaves prices in U.S. dollars.
  menu.currency_lines = cfg_device.currency_name[0] && cfg_device.currency_rate[0] && cat_local_currency();
  if (menu.currency_lines) {
    vid_printf_at(16, 2, "All prices %s (%s per U.S. dollar).", cfg_device.currency_name,
                  cfg_device.currency_rate);
    vid_printf_at(17, 2, "Change currency name or rate in Utilities,");
    vid_printf_at(18, 2, "Maintain System Configuration.");
  }
  if (cat_catalog_id[0]) {
    char published[32];
    // Takes the id's characters in the order 3-4, 5-6, 1-2: an id starting "950315" gives
    // "Published 03/15/95". These 18 characters start at column 58 and end at 75.
    int len = snprintf(published, sizeof published, "Published %.2s/%.2s/%.2s", cat_catalog_id + 2,
                       cat_catalog_id + 4, cat_catalog_id);
    vid_printf_at(18, 76 - len, "%s", published);
  }

  uint8_t instr = vid_role[VID_ROLE_INSTRUCTIONS], arrows = vid_role[VID_ROLE_ARROWS];
  vid_printf_at(20, 0, "%c%c%c", VID_ATTR, instr, VID_CLEAR_EOW);
  // VID_LITERAL makes codes 24 and 25 print as the up and down arrow characters instead of acting
  // as control codes.
  vid_printf_at(20, menu.item_col, "    %c%c%c%c%c%c %c%c%c%c%c%c highlight.", VID_ATTR, arrows,
                VID_LITERAL, 24, VID_ATTR, instr, VID_ATTR, arrows, VID_LITERAL, 25, VID_ATTR, instr);
  // The last attribute code switches back to the ordinary field colour, so later output does not
  // take on the legend's colours.
  vid_printf_at(21, menu.item_col, "    %c%cENTER%c%c selects.%c%c", VID_ATTR,
                vid_role[VID_ROLE_FKEYS], VID_ATTR, instr, VID_ATTR,
                vid_role[VID_ROLE_OTHER_FIELDS]);
}

void menu_choose() {
  for (;;) {
    // Limits the moves made below: UP on item 1 gives 0, which becomes 1 again, so the bar stops
    // at the ends and does not wrap round.
    menu.item = clamp(menu.item, 1, MENU_ITEMS);
    int row = menu.item + 4;
    vid_paint_rect(row, row, menu.item_col, menu.bar_right, vid_role[VID_ROLE_HIGHLIGHT]);
    ent_field(0, 76, 1, 1, "AcoI*XCEUDHNPQ");
    int key = ent_exit_code;
    // ENTER on a program item returns with the bar still painted, so the choice stays visible
    // while the program loads.
    if (key == EK_EMPTY && menu.item < MENU_EXIT_ITEM) return;
    vid_paint_rect(row, row, menu.item_col, menu.bar_right, vid_role[VID_ROLE_OTHER_FIELDS]);
    switch (key) {
      case EK_EMPTY: return;  // ENTER on Exit
      case EK_UP: --menu.item; break;
      case EK_DOWN: ++menu.item; break;
      case EK_HOME: case EK_PGUP: menu.item = 1; break;
      // ESC only moves the bar to Exit; leaving takes a further ENTER.
      case EK_ESC: case EK_END: case EK_PGDN: menu.item = MENU_EXIT_ITEM; break;
      default: err_notice("arrows or ENTER"); break;
    }
  }
}

void menu_run() {
  for (;;) {
    menu_choose();
    if (menu.item != MENU_UTILITIES_ITEM) return;
    vid_open_window(14, 16, 43, 75, vid_role[VID_ROLE_OTHER_FIELDS]);
    menu_show_utilities();
    menu_choose_utility();
    // Choices 1 and 2 return to menu_main, which passes sub_item to QOBUTIL. Choice 3 closes the
    // sub-menu and lets the user choose from the main menu again.
    if (menu.sub_item != 3) {
      vid_drop_window();
      return;
    }
    vid_close_window();
  }
}

void menu_show_utilities() {
  vid_printf_at(0, 0, "  Maintain system configuration\n  Maintain video colors\n  Return to main menu");
}

void menu_choose_utility() {
  for (;;) {
    menu.sub_item = clamp(menu.sub_item, 1, 3);
    int row = menu.sub_item - 1;
    vid_paint_rect(row, row, 0, 79, vid_role[VID_ROLE_HIGHLIGHT]);
    // The entry field is kept off the highlighted row: with the bar on row 2 it sits on row 1,
    // otherwise on row 2.
    ent_field(menu.sub_item == 3 ? 1 : 2, 31, 1, 1, "AcoI*XCEUDHNPQ");
    int key = ent_exit_code;
    if (key == EK_EMPTY) {
      if (menu.sub_item != 2) return;
      // A refused confirmation goes round again with sub_item still 2, so the bar stays on the
      // video colors.
      if (menu_confirm_colors()) return;
      continue;
    }
    vid_paint_rect(row, row, 0, 79, vid_role[VID_ROLE_OTHER_FIELDS]);
    switch (key) {
      // ESC has the same effect as choosing "Return to main menu".
      case EK_ESC: menu.sub_item = 3; return;
      case EK_UP: --menu.sub_item; break;
      case EK_DOWN: ++menu.sub_item; break;
      case EK_HOME: case EK_PGUP: menu.sub_item = 1; break;
      case EK_END: case EK_PGDN: menu.sub_item = 3; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
}

int menu_confirm_colors() {
  vid_open_window(2, 7, 1, 44, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" If you can read your screen clearly, you\n should not maintain the color palette.\n\n If you really want to maintain the video\n colors, type MAINTAIN in full.  Otherwise,\n press ESC:  ");
  for (;;) {
    ent_field(-1, -1, 12, 0, "AjkFET");
    if (ent_exit_code == EK_ESC) {
      vid_close_window();
      return 0;
    }
    // The whole word must match. Small letters pass as well, because the field turns them into
    // capitals before the comparison.
    if (strcmp(ent_text, "MAINTAIN") == 0) {
      vid_close_window();
      return 1;
    }
    err_notice("type MAINTAIN or press ESC");
  }
}

void menu_exit() {
  Close(-1);
  // The windows go first, so that the fill and the clearing below work on the whole screen and
  // leave it blank in attribute 7.
  vid_drop_all_windows();
  vid_fill_rect(0, PLAT_ROWS - 1, 0, PLAT_COLS - 1, -1, 7);
  vid_attribute(7);
  vid_clear_window();
  vid_cursor_visible(1);
  plat_exit(0);
}
