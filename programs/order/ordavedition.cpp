// The audiovisual edition of the order program (QOAORDER): its eight
// steps on the shared frame, the instructions step and the finish.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/order/ordavcost.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/orders.h"
#include "programs/order/ordsteps.h"
#include "programs/order/ordsteps_av.h"
#include "services/startup.h"

namespace {

// Supplies the shared order program with the texts and step functions of this edition, then totals
// and closes an order. ord_main_av hands kAv to ord_program_main, and kAv carries av_step_text and
// av_step as function pointers. Both number the steps from 1, and a number they don't know is
// treated as step 8. Step 8 runs ord_finish_av, which draws a summary window, totals the titles,
// adds the processing cost and, after the print question, passes the result to ord_save_and_chain.
// A new step needs a text, a case and a higher bound in the range check.
void av_step_text(int step, char status, char* out, size_t size) {
  bool quote = status == 'f';
  static const char* const texts[] = {"",
                                      "Provide billing and shipping addresses",
                                      "Specify processing and catalog options",
                                      "Provide processing specifications",
                                      "Specify theft detection",
                                      "Provide automation specifications",
                                      "Provide cataloging specifications",
                                      "Provide special instructions",
                                      "Proceed with "};
  if (step < 1 || step > 8) step = 8;
  std::snprintf(out, size, "%s%s", texts[step],
                step == 1   ? (quote ? "" : " and PO number")
                : step == 8 ? (quote ? "JMX Quote creation" : "PO creation")
                            : "");
}

int av_step(int step) {
  switch (step) {
    case 1: return ord_step_header_av();
    case 2: return ord_step_options_av();
    case 3: return ord_step_processing_specs_av();
    case 4: return ord_step_theft_detection_av();
    case 5: return ord_step_edata_specs_av();
    case 6: return ord_step_catalog_specs_av();
    case 7: return ord_step_instructions_av();
    default: return ord_step_proceed_av();
  }
}

const OrdEdition kAv = {"QOAORDER", 8, 18, 16, '4', av_step_text, av_step, 0, "QOAPRINT", nullptr, 0, 1};

// Negative amounts become 0 and large ones ORD_MONEY_MAX. money() applies this before narrowing to
// 32 bits, so the cast never sees an unclamped sum.
int64_t clamp_money(int64_t cents) { return std::clamp<int64_t>(cents, 0, ORD_MONEY_MAX); }
const char* money(int64_t cents) { return pu_money_text(static_cast<int32_t>(clamp_money(cents)), 10, 2, 0); }

}  // namespace

int ord_main_av(int argc, char** argv) { return ord_program_main(&kAv, argc, argv); }

int ord_step_instructions_av() { return ord_step_instructions(); }

void ord_finish_av() {
  Get(lst_head_file, static_cast<int32_t>(ord.record));
  int t = vid_role[VID_ROLE_OTHER_FIELDS];
  vid_open_window(16, 23, 1, 78, t);
  vid_locate(3, 0);
  for (int i = 0; i < 78; ++i) vid_printf("%c", i == 38 ? 193 : 196);
  for (int r = 0; r < 3; ++r) vid_printf_at(r, 38, "%c", 179);
  vid_printf_at(0, 1, "VIDEO:");
  vid_printf_at(0, 41, "AUDIO:");
  if (!ord_quote()) {
    vid_printf_at(0, 9, "PO number:  ");
    ord_print_field(0, 21, ord_edit_bytes() + AV_VIDEO_PO, AV_PO_WIDTH);
    vid_printf_at(0, 49, "PO number:  ");
    ord_print_field(0, 61, ord_edit_bytes() + AV_AUDIO_PO, AV_PO_WIDTH);
  }
  vid_printf_at(7, 59, "Accumulating .....");
  OrdTotals tot = ord_accumulate_totals();
  int64_t processing = ord_processing_cost_av(&ord_edit, tot.quantity);
  int64_t price = clamp_money(tot.price);
  // Eighteen blanks cover exactly the 18 characters of the "Accumulating ....." text once the
  // totals are in.
  vid_printf_at(7, 59, "%18s", "");
  if (tot.titles == 0) {
    err_notice("no titles to order");
    vid_close_window();
    return;
  }
  // The pb counts are a part of the totals: with 12 titles of which 5 are pb, the video half shows
  // 7 and the audio half 5.
  vid_printf_at(1, 4, "  Total titles:  %li", static_cast<long>(tot.titles - tot.pb_titles));
  vid_printf_at(2, 4, "Total quantity:  %li", static_cast<long>(tot.quantity - tot.pb_quantity));
  vid_printf_at(1, 44, "  Total titles:  %li", static_cast<long>(tot.pb_titles));
  vid_printf_at(2, 44, "Total quantity:  %li", static_cast<long>(tot.pb_quantity));
  vid_printf_at(4, 16, "Total price:%s", money(price));
  vid_printf_at(5, 16, " Processing:%s", money(processing));
  vid_printf_at(7, 16, "Grand total:%s", money(price + processing));
  vid_printf_at(5, 42, "%34s", cat_currency_caption);
  const char* what = ord_quote() ? "quote request" : "PO";
  // The column moves left by the length of the noun: 55 - 13 = 42 for "quote request" and 55 - 2 =
  // 53 for "PO".
  int print = ord_ask_print(7, 55 - static_cast<int>(std::strlen(what)), what);
  if (print < 0) {
    vid_close_window();
    return;
  }
  // The totals go on as accumulated; the clamped price serves only the display.
  ord_save_and_chain(tot, processing, print, 7);
}

int ord_step_proceed_av() {
  ord_finish_av();
  return ORD_STEP_ESC;
}
