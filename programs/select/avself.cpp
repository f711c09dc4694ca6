// QOASELF: walks the two-level tree of AVSET.IDX — the audiovisual
// catalogs, then the series (titles sold as sets) of a catalog — and makes
// a chosen series' items a work list for the audiovisual list editor in
// series mode, where it is saved as one combined item or as the items.
#include "programs/select/avself.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/select/avcard.h"
#include "programs/select/avcat.h"
#include "programs/select/avedit.h"
#include "programs/select/critfile.h"
#include "programs/select/sels_menu.h"
#include "programs/select/settree.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace {

constexpr int kTreeAttr = 7;  // the tree window, where the list editor runs as well
constexpr int kSeriesLevel = 1;
constexpr int kBuildLevel = 2;

int item = 3, sub_item = 3;
int16_t set_file = 0;
AvSetIndexEntry set_rec;
int32_t set_records = 0;
TreeWalk walk;
int description_mode = 0;  // F1: the cards of the entries instead of the key catcher

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

[[noreturn]] void exit_to_menu(int row, int col) {
  vid_locate(20, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  vid_printf_at(row, col, "Loading main program .....");
  vid_drop_all_windows();
  if (set_file) Close(set_file);
  set_file = 0;
  cat_av_annotation_close();
  Close(-1);
  cat_free_tables();
  cat_free_stop_words();
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}

// Record r of AVSET.IDX into set_rec; 0 (and set_rec zero) for a record
// outside the file or a short read.
int get_record(int32_t r) {
  if (r < 1 || r > set_records || Get(set_file, r) < static_cast<int16_t>(sizeof set_rec)) {
    std::memset(&set_rec, 0, sizeof set_rec);
    return 0;
  }
  return 1;
}

void open_set_index() {
  PlatFind f;
  if (plat_find_first(plain(cat_paths.avset), 0, &f) != 0 || f.size < static_cast<int64_t>(sizeof set_rec)) {
    Close(-1);
    err_system("Opening audiovisual set index", cat_paths.avset, "File not found");
  }
  set_file = Open_read(cat_paths.avset, sizeof set_rec, &set_rec);
  set_records = Fheader(set_file, 0);
  if (Get(set_file, 1) < static_cast<int16_t>(sizeof set_rec)) {
    Close(-1);
    err_system("Opening audiovisual set index", cat_paths.avset, "File not found");
  }
}

// Records first .. end - 1, cut at the end of the file; 0 when none.
int32_t entries_between(int32_t first, int64_t end) {
  int64_t n = std::min<int64_t>(end - first, static_cast<int64_t>(set_records) - first + 1);
  return n < 1 ? 0 : static_cast<int32_t>(n);
}

struct SetEntry {
  int found;  // below level 0: the title record was read
  int32_t first_child;
  int16_t code;
  char heading[70];
};

// Entry r of a level. A title record that cannot be read leaves the heading
// empty: the title read before it is never shown in its place.
void read_entry(int32_t r, int level, SetEntry* e) {
  std::memset(e, 0, sizeof *e);
  if (!get_record(r)) return;
  e->first_child = set_rec.first_child;
  e->code = set_rec.code;
  if (level == 0) {
    const CodeTable& t = cat_tables[CT_AV_CATALOG];
    if (e->code >= 0 && e->code < t.count) std::snprintf(e->heading, sizeof e->heading, "%.69s", t.entries[e->code].desc);
    return;
  }
  if (set_rec.offset < 0 || cat_av_annotation_read(set_rec.offset) <= 0) return;
  e->found = 1;
  aself_heading(e->code & 3, e->heading);
}

int draw_entry(int32_t record, int row, int attr) {
  SetEntry e;
  read_entry(record, walk.level, &e);
  tree_heading_row(&walk, row, attr, e.heading);
  return walk.level > 0 && e.found;
}

// The key of the tree loop: in description mode the card of the entry under
// the cursor, whose leaving key is taken (PgUp and PgDn move on to the
// next card); ENTER or ESC on the card ends the mode.
int read_key() {
  for (;;) {
    if (description_mode) {
      SetEntry e;
      if (walk.level > 0) read_entry(tree_current(&walk), walk.level, &e);
      if (walk.level == 0 || !e.found) {
        description_mode = 0;
      } else {
        int w = vid_open_window(2, 23, 19, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
        int k = card_av_show(e.code & 3, nullptr);
        if (w != VID_NOT_OPENED) vid_close_window();
        if (k != EK_EMPTY && k != EK_ENTER && k != EK_ESC) return k;
        description_mode = 0;
      }
    }
    return sel_catch_key(19, 76, walk.keys);
  }
}

// The series the list editor shows: taken from the series' title record
// (the current title after read_entry), or none when it cannot be read.
void take_series(const SetEntry& e) {
  if (e.found) {
    ttl_av_take_series(e.code & 3);
    return;
  }
  ttl_av_series = AvSeries{"", "", -1, 0, 0, 0};
  std::memset(ttl_av_series.item_number, ' ', sizeof ttl_av_series.item_number);
}

// ENTER: the entry becomes this level's path and, when it has children,
// the next level. Returns 0 when it has none.
int choose(int32_t record) {
  const int level = walk.level;
  TreeLevel& lv = walk.lv[level];
  if (lv.count < 1) return 0;
  SetEntry e;
  read_entry(record, level, &e);
  std::snprintf(lv.path, sizeof lv.path, "%s", e.heading);
  if (level == kSeriesLevel) take_series(e);
  // The children run up to the next record's first child; they never pass
  // the end of the file.
  int32_t first = e.first_child, count = 0;
  if (get_record(record) && Getn(set_file) >= static_cast<int16_t>(sizeof set_rec) && first >= 1 &&
      first <= set_records)
    count = entries_between(first, set_rec.first_child);
  if (count < 1) return 0;
  tree_start_level(&walk, level + 1, first, count);
  walk.level = level + 1;
  return 1;
}

// The series' items as work file 1, in the item-key order of every
// audiovisual list; 0 when ESC stopped the look-up.
int build_work_list() {
  const TreeLevel& lv = walk.lv[kBuildLevel];
  tree_print_path(&walk, kBuildLevel);
  vid_locate(6, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  vid_printf_at(20, 2, "Looking up titles .....");

  std::vector<AvListEntry> items;
  for (int32_t k = lv.first; k < lv.first + lv.count; k++) {
    int key = kbd_poll();
    if (key == KBD_ESC) return 0;
    if (key > 0) kbd_unget(key);
    // An item whose title record cannot be read is left out.
    if (!get_record(k) || set_rec.offset < 0 || cat_av_annotation_read(set_rec.offset) <= 0) continue;
    AvListEntry e;
    ttl_av_make_entry(&e, set_rec.code & 3);
    e.item_key = set_rec.code;
    items.push_back(e);
  }

  static ListHeader buf;
  crit_kill(cat_paths.work[0]);
  int16_t wf = Open(cat_paths.work[0], LST_ENTRY_SIZE, &buf);
  Fheader(wf, LST_HEADER_SIZE);
  lst_init_header(&buf);
  ListHeader h = buf;
  ListTotals totals{};
  for (size_t i = 0; i < items.size(); i++) {
    std::memset(&buf, 0, sizeof(AvListEntry));
    std::memcpy(&buf, &items[i], sizeof(AvListEntry));
    Put(wf, static_cast<int32_t>(i + 1));
    totals.titles++;
    ttl_totals_add(&totals, ttl_entry_share(1, items[i].price, cat_av_is_audio(items[i].item_number)), 1);
  }
  std::memset(h.dir.first_author, ' ', sizeof h.dir.first_author);
  std::memset(h.dir.first_title, ' ', sizeof h.dir.first_title);
  if (!items.empty() && cat_av_annotation_read(items[0].title_offset) > 0) {
    txt_set_fixed(h.dir.first_author, cat_av_title.author, sizeof h.dir.first_author, 0);
    txt_set_fixed(h.dir.first_title, cat_av_title.title, sizeof h.dir.first_title, 0);
  }
  h.dir.title_type = '4';
  std::memcpy(h.dir.list_number, "   -", 4);
  ttl_write_totals(&h, totals);
  buf = h;
  Put(wf, 0);
  Close(wf);
  crit_kill(cat_paths.work[5]);
  return 1;
}

void run_series_list() {
  if (build_work_list()) {
    cat_av_annotation_close();
    vid_clear_window();
    ttl_list_record = 0;
    ttl_changes = 0;
    ttl_specific_mode = 0;
    ttl_av_browse_list();
    cat_av_annotation_open();
  }
  crit_kill(cat_paths.work[0]);
}

[[noreturn]] void walk_tree() {
  walk.level = 0;
  walk.attr = kTreeAttr;
  walk.keys = "AcoI*XCETUDHNPQ19";
  walk.draw_entry = draw_entry;
  walk.read_key = read_key;
  int32_t count = 0;
  // The catalogs: records 2 up to first-child(2) - 2.
  if (get_record(2)) count = entries_between(2, static_cast<int64_t>(set_rec.first_child) - 1);
  tree_start_level(&walk, 0, 2, count);
  for (;;) {
    if (walk.level >= kBuildLevel) {
      run_series_list();
      walk.level = kSeriesLevel;
      continue;
    }
    tree_draw_level(&walk);
    for (;;) {
      int k = tree_next_key(&walk);
      if (k == EK_EMPTY) {
        if (choose(tree_current(&walk))) break;
        err_notice("no entries under this heading");
      } else if (k == EK_F9) {
        if (walk.level == 0) continue;
        walk.level--;
        break;
      } else if (k == EK_ESC) {
        exit_to_menu(20, 50);
      } else if (k == EK_F1) {
        description_mode = !description_mode;
      } else {
        err_notice("arrows or ENTER or ESC");
      }
    }
  }
}

}  // namespace

void aself_heading(int slot, char out[70]) {
  char h[70];
  std::snprintf(h, sizeof h, "%.52s", cat_av_title.title);
  const char* name = cat_av_language_name(cat_av_title.language[slot & 3]);
  if (name) {
    // The note ends the title, over its last characters when it is long.
    int len = static_cast<int>(std::strlen(h));
    int at = std::max(0, std::min(len, 48 - static_cast<int>(std::strlen(name))));
    std::snprintf(h + at, sizeof h - static_cast<size_t>(at), "  (%s)", name);
  }
  std::snprintf(out, 70, "%-69.69s", h);
}

int aself_main(int argc, char** argv) {
  // The stop words serve the editor's title lookup (F2).
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  item = cat_arg_int(1, 3);
  sub_item = item == 6 ? cat_arg_int(2, 3) : 3;
  sel_start_screen("QOASELF -- SELECT AUDIOVISUAL BY SERIES/SUBJECT");

  vid_open_window(2, 23, 1, 78, kTreeAttr);
  cat_av_annotation_open();
  open_set_index();
  walk_tree();
}
