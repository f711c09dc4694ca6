// QOASELS: makes an empty audiovisual work list, runs the audiovisual title
// lookup on it and, once an item is on it, the audiovisual list editor; back
// to the main menu at the end.
#include "programs/select/avsels.h"

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/select/avedit.h"
#include "programs/select/sels_menu.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"

int asels_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  int item = cat_arg_int(1, 2);
  int sub_item = item == 6 ? cat_arg_int(2, 3) : 3;
  // QOBSELS, which starts this program, has opened the list directory.
  sel_title_screen("QOASELS -- SELECT SPECIFIC AUDIOVISUAL TITLES");
  sel_create_work_list('4');

  // The lookup opens the list and hand files and the annotation file itself
  // while the editor's files are closed, and closes them again.
  sel_new_list_state();
  ttl_av_find_titles();
  int row = 24;
  if (ttl_specific_mode) {  // an item went on the list
    ttl_changes = 1;
    ttl_specific_mode = 1;
    vid_open_window(2, 23, 1, 78, 7);
    ttl_av_browse_list();
    vid_locate(19, 0);
    vid_printf("%c%c%c", VID_ATTR, 7, VID_CLEAR_EOW);
    row = 20;
  }
  vid_printf_at(row, 50, "Loading main program .....");
  vid_drop_all_windows();
  cat_free_tables();
  cat_free_stop_words();
  Close(-1);
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}
