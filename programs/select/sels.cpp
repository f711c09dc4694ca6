// QOBSELS: asks for book, CD-ROM or audiovisual titles, makes an empty work
// list, runs the title lookup on it and, once a title is on it, the list
// editor; back to the main menu at the end.
#include "programs/select/sels.h"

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
#include "titles/browse.h"

namespace {

int item = 2, sub_item = 3;

void release() {
  cat_free_tables();
  cat_free_stop_words();
}

// The type menu's ends other than books and CD-ROMs: "Loading ..." under the
// choices, then Chain.
[[noreturn]] void leave_from_menu(const char* what, const char* program) {
  vid_locate(4, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  vid_printf_at(5, 1, "Loading %s program .....", what);
  Close(-1);
  vid_drop_all_windows();
  release();
  Chain("%s%s %i %i %s", cat_paths.program_dir, program, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}

char type_menu() {
  static const char* const labels[3] = {"Select specific book titles", "Select specific CD-ROM titles",
                                        "Select specific audiovisual titles"};
  std::string keys;
  keys += VID_ATTR, keys += (char)vid_role[VID_ROLE_INSTRUCTIONS];
  keys += " " + sel_arrows_text() + " highlight.                " + sel_key_text("ENTER") + " selects.";
  keys += VID_ATTR, keys += (char)vid_role[VID_ROLE_MSG_BACKGROUND];
  int row = sel_type_menu(17, 62, labels, keys, 1);
  if (row == 3) leave_from_menu("audiovisual", "QOASELS");
  if (row == 0) leave_from_menu("main", "QOBMENU");
  vid_close_window();
  return "0124"[row];
}

}  // namespace

int sels_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  item = cat_arg_int(1, 2);
  sub_item = item == 6 ? cat_arg_int(2, 3) : 3;
  sel_start_screen("QOBSELS -- SELECT SPECIFIC TITLES");

  char type = type_menu();
  sel_create_work_list(type);

  // The lookup opens the list, hand, title and kit files itself while the
  // editor's files are closed, and closes them again.
  ttl_title_type = type;
  sel_new_list_state();
  ttl_find_titles();
  if (ttl_specific_mode) {  // a title went on the list
    ttl_changes = 1;
    ttl_specific_mode = 1;
    vid_open_window(2, 23, 1, 78, 7);
    ttl_browse_list();
    vid_close_window();
    vid_locate(19, 0);
    vid_printf("%c%c%c", VID_ATTR, 7, VID_CLEAR_EOW);
  }
  vid_printf_at(24, 50, "Loading main program .....");
  vid_drop_all_windows();
  release();
  Close(-1);
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub_item, cat_no_dne_msg[cat_dne_flag]);
}
