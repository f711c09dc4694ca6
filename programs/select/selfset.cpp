// QOBSELF: asks for the book or the audiovisual catalog (the latter is
// QOASELF's), then walks the tree of subject headings and series of the
// book catalog's set files. A series chosen becomes a work list of its
// titles, handed to the list editor with the series title as caption.
#include "programs/select/selfset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/select/critfile.h"
#include "programs/select/sels_menu.h"
#include "programs/select/setfile.h"
#include "programs/select/settree.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace {

// The tree window, where the list editor runs as well.
constexpr int kTreeAttr = 7;

// Numbers from the command line, passed on to QOBMENU or QOASELF, so the menu comes back on the
// item the user left.
int item = 3, sub_item = 3;
int series_display = 0;  // alt-F7: series code and interest instead of count and price
// The one tree position shared by the functions below: choose() fills in a level's path and sets
// up the level under it, and headings without text, series titles and the work list are read back
// from there.
TreeWalk walk;

// Ends in Chain, which replaces the program; [[noreturn]] is true only as long as Chain does not
// come back. The tables and stop words loaded by self_main are released first.
[[noreturn]] void exit_to_menu(int row, int col) {
  vid_printf_at(row, col, "Loading main program .....");
  vid_drop_all_windows();
  Close(-1);
  cat_free_tables();
  cat_free_stop_words();
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}

// The catalog menu: books go on here, the audiovisual catalog is QOASELF's.
void catalog_menu() {
  uint8_t back = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(2, 7, 9, 69, back);
  vid_printf_at(1, 6, "Select by series/subject from book catalogs");
  vid_printf_at(2, 12, "%c%c(option not available for CD-ROMs)%c%c", VID_ATTR, vid_role[VID_ROLE_FIELD_NAMES],
                VID_ATTR, back);
  vid_printf_at(3, 6, "Select by series/subject from audiovisual catalog");
  std::string keys;
  keys += VID_ATTR, keys += (char)vid_role[VID_ROLE_INSTRUCTIONS];
  keys += " " + sel_arrows_text() + " highlight.";
  vid_locate(5, 0);
  vid_put_text(keys.c_str());
  vid_printf_at(5, 46, "%s selects.%c%c", sel_key_text("ENTER").c_str(), VID_ATTR, back);
  int row = 1;
  const int last = 69 - 9 - 2;
  for (;;) {
    vid_paint_rect(row, row, 1, last, vid_role[VID_ROLE_HIGHLIGHT]);
    int k = sel_catch_key(row, last + 1, "AcoI*XCETUDHNPQ");
    // Restored before the key is looked at, so a move does not leave the old row lit.
    vid_paint_rect(row, row, 1, last, back);
    if (k == EK_UP || k == EK_DOWN) row = row == 1 ? 3 : 1;
    else if (k == EK_HOME || k == EK_PGUP) row = 1;
    else if (k == EK_END || k == EK_PGDN) row = 3;
    else if (k == EK_EMPTY) break;
    else if (k == EK_ESC) {
      vid_locate(5, 0);
      vid_printf("%c", VID_CLEAR_EOL);
      exit_to_menu(5, 1);
    } else {
      err_notice("arrows or ENTER or ESC");
    }
  }
  if (row == 3) {
    vid_locate(4, 0);
    vid_printf("%c", VID_CLEAR_EOW);
    vid_printf_at(5, 1, "Loading audiovisual program .....");
    Close(-1);
    vid_drop_all_windows();
    cat_free_tables();
    cat_free_stop_words();
    Chain("%sQOASELF %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
  }
  vid_close_window();
}

// The heading an entry shows: its own, or when empty the one chosen a level
// up (at level 0 it stays empty).
const char* heading_of(const SetEntry& e, int level) {
  // choose() stores what this returns as the level's path, so a text found at level 2 passes on
  // through empty headings at levels 3 and 4.
  if (e.heading[0] || level == 0) return e.heading;
  return walk.lv[level - 1].path;
}

const char* series_fallback() { return walk.lv[SET_SERIES_LEVEL - 1].path; }

int draw_entry(int32_t record, int row, int attr) {
  int level = walk.level;
  SetEntry e;
  set_read_entry(record, level, &e);
  if (level < SET_SERIES_LEVEL) {
    tree_heading_row(&walk, row, attr, heading_of(e, level));
  } else {
    char title[48];
    set_series_title(e, series_fallback(), title);
    // Both layouts are 13 characters wide, 2 + 4 + 2 + 5 and 5 + 8, so the columns after them stay
    // in place.
    char tail[16];
    if (series_display) {
      std::snprintf(tail, sizeof tail, "  %-4.4s  %-5.5s", e.code, e.interest);
    } else {
      char count[6] = {0}, price[9] = {0};
      pu_long_to_text(e.count, count, 5, 0);
      pu_scaled_to_text(e.price, price, 8, 2);
      std::snprintf(tail, sizeof tail, "%-5.5s%-8.8s", count, price);
    }
    // The row's own attribute ends before VID_CLEAR_EOL, so the highlight of the current row does
    // not run on to the edge.
    vid_printf_at(row, 0, "%c%c%-11.11s%-47.47s%s %c%c%c", VID_ATTR, attr, "", title, tail, VID_ATTR, walk.attr,
                  VID_CLEAR_EOL);
  }
  return e.length > SET_DESC_AT;
}

// F1: the description in lines of at most 46 characters.
void show_description(int32_t record) {
  SetEntry e;
  set_read_entry(record, walk.level, &e);
  if (e.length <= SET_DESC_AT) return;
  vid_open_window(1, 23, 31, 78, vid_role[VID_ROLE_MSG_BACKGROUND]);
  const char* text = e.desc;
  int left = static_cast<int>(std::strlen(text));
  // Row 22 is kept for the ENTER prompt; text beyond 22 lines is not shown.
  for (int row = 0; left > 0 && row < 22; row++) {
    int taken = 0;
    // n characters are shown but taken are used up, and the two differ at a blank: 30 letters, a
    // blank and 30 more letters give 30 and 31, so the next line does not start with the blank.
    int n = set_desc_piece(text, left, &taken);
    vid_printf_at(row, 1, "%.*s", n, text);
    text += taken;
    left -= taken;
  }
  vid_printf_at(22, 1, "ENTER:  ");
  ent_field(-1, -1, 1, 0, "AoI*FET");
  vid_close_window();
}

// ENTER (or a level passed over): the entry becomes this level's path and,
// when it has children, the next level. Returns 0 when it has none.
int choose(int32_t record) {
  int level = walk.level;
  SetEntry e;
  set_read_entry(record, level, &e);
  TreeLevel& lv = walk.lv[level];
  if (level < SET_SERIES_LEVEL)
    std::snprintf(lv.path, sizeof lv.path, "%s", heading_of(e, level));
  else
    std::snprintf(lv.path, sizeof lv.path, "%s", e.title[0] ? e.title : series_fallback());
  int32_t count = set_count_children(record, level, e);
  // The path is already changed, but walk.level is not, so the caller stays on the level it was
  // on.
  if (count < 1) return 0;
  tree_start_level(&walk, level + 1, set_first_child(record), count);
  walk.level = level + 1;
  return 1;
}

// lookup is 1 for alt-F4 and 0 for alt-F3; a mode already on or not possible gives a notice and
// changes nothing.
void level_notice(int lookup) {
  if (set_lookup_mode == lookup) {
    err_notice(lookup ? "already in LOOK-UP search mode" : "already in POINTER search mode");
  } else if (lookup ? set_lookup_possible : set_pointer_possible) {
    err_notice(lookup ? "switching to LOOK-UP searching" : "switching to POINTER searching");
    set_switch_mode(lookup);
  } else {
    err_notice(lookup ? "LOOK-UP searching not available" : "POINTER searching not available");
  }
}

// The series' titles as work file 1; 0 when ESC stopped the look-up.
int build_work_list() {
  // choose() set up this level when the series was picked: lv.first and lv.count give the range of
  // its titles in the set files.
  const TreeLevel& lv = walk.lv[SET_SERIES_LEVEL + 1];
  tree_print_path(&walk, SET_SERIES_LEVEL + 1);
  vid_locate(6, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  vid_printf_at(20, 2, "Looking up titles .....");

  static TitleRecord title;
  std::memset(&title, 0, sizeof title);
  int16_t tf = Open_read(cat_paths.booktitl, cat_title_reclen, &title, sizeof title);
  int32_t catalog_titles = Fheader(tf, 0);
  crit_kill(cat_paths.work[0]);
  static ListHeader header;
  static_assert(sizeof header >= sizeof(ListEntry));
  // header is this file's buffer for the list header as well as for the entries, hence the assert
  // on its size.
  int16_t wf = Open(cat_paths.work[0], LST_ENTRY_SIZE, &header);
  Fheader(wf, LST_HEADER_SIZE);
  lst_init_header(&header);
  Put(wf, 0);

  ListTotals totals{};
  char first_author[15], first_title[50];
  std::memset(first_author, ' ', sizeof first_author);
  std::memset(first_title, ' ', sizeof first_title);
  bool have_first = false;
  int32_t n = 0;
  for (int32_t k = lv.first; k < lv.first + lv.count; k++) {
    // Polled for each title, so ESC can stop a long look-up; another key is put back to be read
    // later.
    int key = kbd_poll();
    if (key == KBD_ESC) {
      Close(wf);
      Close(tf);
      return 0;
    }
    if (key > 0) kbd_unget(key);
    int32_t t = set_child_title(k);
    // A title number from the set files must name a catalog record.
    if (t < 1 || t > catalog_titles) continue;
    // Hides the menu's item for the rest of the loop body. When an item number is given, the
    // catalog record must carry the same six characters, or the title is left out.
    const char* item = set_link_item();
    if (Get(tf, t) < 1) continue;
    if (item && std::memcmp(title.misc.item, item, 6) != 0) continue;
    ListEntry e{};
    e.title_number = t;
    e.author_key = e.dewey_key = e.publisher_key = -1;
    e.quantity = 1;
    std::memcpy(e.item_number, title.misc.item, 6);
    if (cat_is_paperback_type(title.misc.type)) e.flags |= ENTRY_PAPERBACK;
    if (cat_is_cdrom_type(title.misc.type)) e.flags |= ENTRY_CDROM;
    e.price = cat_price_cents(title.misc);
    // The first title that passes the tests above, not simply the first of the series.
    if (!have_first) {
      std::memcpy(first_author, title.author, sizeof first_author);
      std::memcpy(first_title, title.title, sizeof first_title);
      have_first = true;
    }
    // From here the buffer holds an entry; Get(wf, 0) after the loop brings the header back before
    // its fields are filled in.
    std::memset(&header, 0, sizeof(ListEntry));
    std::memcpy(&header, &e, sizeof e);
    Put(wf, ++n);
    totals.titles++;
    ttl_totals_add(&totals, ttl_entry_share(1, e.price, (e.flags & ENTRY_PAPERBACK) != 0), 1);
  }
  Get(wf, 0);
  std::memcpy(header.dir.first_author, first_author, sizeof first_author);
  std::memcpy(header.dir.first_title, first_title, sizeof first_title);
  header.dir.title_type = '1';
  std::memcpy(header.dir.list_number, "   -", 4);
  ttl_write_totals(&header, totals);
  Put(wf, 0);
  Close(wf);
  Close(tf);
  crit_kill(cat_paths.work[5]);
  return 1;
}

void run_series_list() {
  // After ESC the partly written file is still there; the crit_kill below removes it, just as it
  // does after the editor.
  if (build_work_list()) {
    vid_clear_window();
    std::snprintf(ttl_caption, sizeof ttl_caption, "%.57s", walk.lv[SET_SERIES_LEVEL].path);
    ttl_title_type = '1';
    ttl_list_record = 0;
    ttl_changes = 0;
    ttl_specific_mode = 0;
    ttl_browse_list();
  }
  crit_kill(cat_paths.work[0]);
}

// Passed over: a heading level with one entry whose line is short.
bool passed_over(const TreeLevel& lv, int level) {
  if (level >= SET_SERIES_LEVEL || lv.count >= 2) return false;
  if (lv.count < 1) return true;
  SetEntry e;
  set_read_entry(lv.first, level, &e);
  // This is short of where a description starts, so a heading that has one is always shown.
  return e.length < 71;
}

void walk_tree() {
  walk.level = 0;
  walk.attr = kTreeAttr;
  walk.keys = "AcoI*XCETUDHNPQ19a3478";
  walk.draw_entry = draw_entry;
  walk.read_key = nullptr;
  // Level 0 starts at record 2 and is closed by one more record before the first child: a first
  // child at 28 gives 25 headings, records 2 to 26.
  int32_t top = set_first_child(2) - 3;
  tree_start_level(&walk, 0, 2, top < 0 ? 0 : std::min(top, set_index_count() - 1));
  bool down = true;  // coming down: a level passed over is chosen
  while (walk.level >= 0) {
    int level = walk.level;
    // Not a level of the tree: the titles of a series go to the list editor, and the walk then
    // comes back to the series.
    if (level > SET_SERIES_LEVEL) {
      run_series_list();
      walk.level = SET_SERIES_LEVEL;
      down = false;
      continue;
    }
    TreeLevel& lv = walk.lv[level];
    if (passed_over(lv, level)) {
      if (down) {
        // This level is not drawn, so its position is set here, to the one entry it has.
        lv.top = lv.first, lv.row = 0;
        if (lv.count > 0 && choose(lv.first)) continue;
        err_notice("no entries under this heading");
      }
      // Going up, one more level is climbed. With a single short heading at level 0, F9 on level 1
      // brings walk.level to -1 and ends the walk.
      walk.level--;
      down = false;
      continue;
    }
    tree_draw_level(&walk);
    for (;;) {
      int k = tree_next_key(&walk);
      if (k == EK_EMPTY) {
        if (choose(tree_current(&walk))) {
          down = true;
          break;
        }
        err_notice("no entries under this heading");
      } else if (k == EK_F9) {
        if (level == 0) continue;
        walk.level--;
        down = false;
        break;
      } else if (k == EK_ESC) {
        vid_locate(20, 0);
        vid_printf("%c", VID_CLEAR_EOW);
        set_close_files();
        exit_to_menu(20, 50);
      } else if (k == EK_F1) {
        show_description(tree_current(&walk));
      } else if (k == EK_ALT + '3' || k == EK_ALT + '4') {
        level_notice(k == EK_ALT + '4');
      } else if (k == EK_ALT + '7' || k == EK_ALT + '8') {
        int on = k == EK_ALT + '7';
        if (series_display != on) {
          series_display = on;
          err_notice(on ? "series display mode ON" : "series display mode OFF");
          // The heading levels do not show these columns; the change appears when the series are
          // next drawn.
          if (level == SET_SERIES_LEVEL) tree_draw_rows(&walk);
        }
      } else {
        err_notice("arrows or ENTER or ESC");
      }
    }
  }
}

}  // namespace

int self_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  item = cat_arg_int(1, 3);
  // The second argument counts only with item 6: "6 2" keeps the 2, while any other item gets 3.
  sub_item = item == 6 ? cat_arg_int(2, 3) : 3;
  sel_start_screen("QOBSELF -- SELECT BY SERIES/SUBJECT");

  // May not return: ESC and the audiovisual catalog chain from inside, before the set files are
  // opened.
  catalog_menu();
  vid_open_window(2, 23, 1, 78, kTreeAttr);
  set_open_files();
  walk_tree();
  vid_locate(20, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  set_close_files();
  exit_to_menu(20, 50);
}
