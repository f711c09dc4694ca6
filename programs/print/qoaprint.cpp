// QOAPRINT: prints one audiovisual list (as a printed list, or as its
// purchase order or quote request) in its video and its audio pass, tells
// the user where to send the printout, and goes back to the list manager.
#include <cstdio>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/lists/avfirm.h"
#include "programs/print/avprint.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace {

int is_order(const ListHeader* h) { return h->dir.order_status == 'o' || h->dir.order_status == 'f'; }

}  // namespace

void prt_av_chain_back(int loading) {
  if (loading) {
    vid_locate(12, 0);
    vid_printf("%c%c Loading edit program .....%c", VID_ATTR, vid_role[VID_ROLE_FIELD_NAMES], VID_CLEAR_EOL);
  }
  Close(-1);
  prt.printer_open = 0;
  prt_free_buffers();
  vid_drop_all_windows();
  Chain("%sQOBEDIT %i AUTO %i %li %s", cat_paths.program_dir, prt.item, prt.row, prt.record,
        cat_no_dne_msg[cat_dne_flag]);
}

void prt_av_vendor_notice(int order) {
  vid_open_window(12, 23, 6, 72, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" The list you have printed is for audiovisual materials.\n\n");
  vid_printf("%s", order ? " It should be sent directly to:\n"
                         : " After you have prepared your order or quote it should be sent to:\n");
  vid_printf("\n%11s%s\n%11s%s\n%11s%s\n\n", "", AV_FIRM_NAME, "", AV_FIRM_STREET, "", AV_FIRM_CITY);
  vid_printf("     Fax:  %s  or  %s\n   Phone:  %s  or  %s\n\n", AV_FIRM_FAX[0], AV_FIRM_FAX[1], AV_FIRM_PHONE[0],
             AV_FIRM_PHONE[1]);
  vid_printf(" ENTER returns to edit screen.");
  for (;;) {
    ent_field(11, 65, 1, 0, "AcoI*XCET");
    if (ent_exit_code == EK_EMPTY || ent_exit_code == EK_ESC) break;
    err_notice("ENTER or ESC");
  }
  vid_locate(11, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  vid_printf_at(11, 40, "Loading edit program .....");
}

int prt_av_main(int argc, char** argv) {
  int32_t count = prt_start_up(argc, argv, "QOAPRINT -- PRINT AN AUDIOVISUAL LIST", "MARLOWIND date:  ", nullptr);
  // No marked mode and no printing before transmitting in this edition.
  prt.marked = 0;
  prt.transmit = 0;

  vid_open_window(2, 14, 19, 60, vid_role[VID_ROLE_FIELD_NAMES]);
  if (prt.record < 1 || prt.record > count) prt_av_chain_back(1);
  Get(lst_head_file, static_cast<int32_t>(prt.record));
  if (!prt_single_list_dialog(&lst_header)) prt_av_chain_back(1);
  int order = is_order(&lst_header);
  prt_alloc_buffers("Memory allocation for buffers", 0);
  for (prt.copy_number = 1; prt.copy_number <= prt.copies; prt.copy_number++) {
    prt.kind = is_order(&lst_header) ? 'O' : 'L';
    prt_av_print_list("VIDEO");
    prt_av_print_list("AUDIO");
  }
  prt_free_buffers();
  prt_close_printer();
  prt_av_vendor_notice(order);
  prt_av_chain_back(0);
}
