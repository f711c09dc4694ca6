// QOBPRINT: prints one book or CD-ROM list (as a printed list, or as its
// purchase order or quote request) or, in marked mode, every prepared list
// marked for transmission, and goes back to the list manager or on to the
// transmission program.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/print/print.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace {

int32_t directory_count = 0;

int order_status(const ListHeader* h) { return h->dir.order_status == 'o' || h->dir.order_status == 'f'; }

// Marked mode prints prepared lists marked for transmission and not yet
// transmitted.
int marked_for_printing(const ListHeader* h) {
  return h->dir.xmit_mark == '*' && order_status(h) && h->dir.transmitted != 'x';
}

void print_copies_single() {
  for (prt.copy_number = 1; prt.copy_number <= prt.copies; prt.copy_number++) {
    prt.kind = order_status(&lst_header) ? 'O' : 'L';
    prt_print_list();
  }
}

void print_copies_marked() {
  for (prt.copy_number = 1; prt.copy_number <= prt.copies; prt.copy_number++) {
    for (int32_t r = 1; r <= directory_count; r++) {
      Get(lst_head_file, r);
      if (!marked_for_printing(&lst_header)) continue;
      prt.kind = 'O';
      prt_print_list();
    }
  }
}

void single_mode() {
  vid_open_window(2, 14, 19, 60, vid_role[VID_ROLE_FIELD_NAMES]);
  if (prt.record < 1 || prt.record > directory_count) prt_chain_back();
  Get(lst_head_file, static_cast<int32_t>(prt.record));
  if (!prt_single_list_dialog(&lst_header)) prt_chain_back();
  prt_alloc_buffers("Memory allocation for kit file");
  print_copies_single();
}

void marked_mode() {
  vid_open_window(2, 23, 1, 78, vid_role[VID_ROLE_FIELD_NAMES]);
  // Nine columns of 14; numbers beyond them are written over the last cell,
  // which so shows the last list that will print.
  static char numbers[9 * 14][5];
  int shown = 0;
  for (int32_t r = 1; r <= directory_count; r++) {
    Get(lst_head_file, r);
    if (!marked_for_printing(&lst_header)) continue;
    int at = shown < 9 * 14 ? shown++ : 9 * 14 - 1;
    std::snprintf(numbers[at], sizeof numbers[at], "%.4s", lst_header.dir.list_number);
  }
  if (!prt_marked_lists_dialog(numbers, shown)) prt_chain_back();
  prt_alloc_buffers("Memory allocation for kit file");
  print_copies_marked();
}

}  // namespace

void prt_chain_back() {
  vid_locate(prt.marked ? 21 : 12, 0);
  vid_printf("%c%c Loading %s program .....%c", VID_ATTR, vid_role[VID_ROLE_FIELD_NAMES],
             prt.transmit ? "transmission" : "edit", VID_CLEAR_EOL);
  Close(-1);
  prt.printer_open = 0;
  prt_free_buffers();
  vid_drop_all_windows();
  if (prt.transmit)
    Chain("%sQOBCOMM %i AUTO %i %li %s %s", cat_paths.program_dir, prt.item, prt.row, prt.record,
          prt.marked ? "MARKED" : "SINGLE", cat_no_dne_msg[cat_dne_flag]);
  Chain("%sQOBEDIT %i AUTO %i %li %s", cat_paths.program_dir, prt.item, prt.row, prt.record,
        cat_no_dne_msg[cat_dne_flag]);
}

int prt_main(int argc, char** argv) {
  directory_count = prt_start_up(argc, argv, "QOBPRINT -- PRINT SELECTED LISTS", "Catalog date:  ", prt_load_letterhead);
  if (prt.marked) marked_mode();
  else single_mode();
  prt_free_buffers();
  prt_close_printer();
  prt_chain_back();
}
