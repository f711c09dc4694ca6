/*
 * Reads the two criteria blocks, runs the search under a progress display and, if there are
 * matches and the user goes on, opens the list editor on them. The blocks, item and sub_item sit
 * at file level because the ways out pass them to the next program. Control leaves through those
 * exits, not by a return.
 */
#include "programs/select/avsearch/avsearch.h"

#include "lib/screen/screen.h"
#include "programs/search/engine.h"
#include "programs/search/progress.h"
#include "programs/select/avedit.h"
#include "programs/select/avsearch/avengine.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace {

CriteriaBlock A, B;
int item = 1, sub_item = 3;

[[noreturn]] void back_to_criteria() { sel_back_to_criteria(item, sub_item, A, B); }

}  // namespace

int sel_av_engine_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  item = cat_arg_int(1, 1);
  // Only item 6 takes its second argument: "6 2" gives 2, while "1 2" still gives 3.
  sub_item = item == 6 ? cat_arg_int(2, 3) : 3;
  vid_current_window();
  vid_printf_at(0, 1, "%c%cQOASELC2%c%c", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_ATTR, 7);
  if (!crit_read_file(cat_paths.work[5], &A, &B)) sel_exit_to_menu(item, sub_item);
  ttl_title_type = '4';

  vid_locate(21, 1);
  vid_clear_to_col(79);
  prog_open_av(B.log_flag == 1);
  int32_t found = sel_av_run_search(A, B);
  if (found < 0) {
    prog_close();
    back_to_criteria();
  }
  // Called for a count of 0 too, so that the user sees the result before the criteria come back.
  bool go_on = prog_result(found);
  prog_close();
  if (!go_on || found == 0) back_to_criteria();

  vid_open_window(2, 23, 1, 78, 7);
  ttl_list_record = 0;
  ttl_changes = 1;
  ttl_specific_mode = 0;
  int r = ttl_av_browse_list();
  if (r == TTL_SAVED) {
    vid_printf_at(19, 0, "%c%c%c", VID_ATTR, vid_role[VID_ROLE_OTHER_FIELDS], VID_CLEAR_EOW);
    vid_printf_at(20, 2, "Loading main program .....");
    sel_exit_to_menu(item, sub_item);
  }
  vid_close_window();
  back_to_criteria();
}
