// The step screens of the audiovisual order program QOAORDER. Each step
// edits the edit copy (ordframe.h) and returns ORD_STEP_F10 when it
// committed, ORD_STEP_ESC otherwise (its block then as committed before).
#pragma once

#include <cstdint>

#include "programs/order/ordframe.h"

// Step 1: customer block, the video and audio PO numbers, dollar limit and
// invoice copies.
int ord_step_header_av();
// 0 when neither PO number is used by another list of the directory (a
// quote request always passes); else the notice naming that list and 1
// (the video number) or 2 (the audio number). Only the numbers of the
// kinds of titles the list has are tested.
int ord_check_po_unique_av(const char video[16], const char audio[16], int with_video, int with_audio);
// Step 2: processing package and its extras.
int ord_step_options_av();
// Step 3: pockets.
int ord_step_processing_specs_av();
// Step 4: theft detection.
int ord_step_theft_detection_av();
// Step 5: automation specifications (the electronic-data summary).
int ord_step_edata_specs_av();
// Item 8 of step 5: the bar code label position and orientation of each
// media type and the second label (written into the edit copy as typed;
// the second label's type only with F10).
void ord_label_positions_av();
// Step 6: cataloging specifications, with the call-number screen.
int ord_step_catalog_specs_av();
// The call-number screen of "Use new specifications": ORD_STEP_F10 or
// ORD_STEP_ESC (block 6 then restored).
int ord_call_number_screen_av();
// Step 7: special instructions.
int ord_step_instructions_av();
// Step 8: the finish.
int ord_step_proceed_av();
void ord_finish_av();
