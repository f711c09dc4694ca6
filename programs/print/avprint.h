// The audiovisual edition of the print program (QOAPRINT): an audiovisual
// list or order printed in two passes, VIDEO and AUDIO, each a printout of
// its own with its own pages, first page and totals, through the page gate,
// dialogs, page breaks and totals of print.h. Titles come from the
// audiovisual annotation reader (programs/select/avcat.h); the order
// pages carry the audiovisual order firm's letterhead.
#pragma once

#include "programs/print/print.h"
#include "titles/entries.h"

// The pass being printed: "VIDEO" or "AUDIO".
extern const char* prt_av_pass;
// The entry being printed (copied from the raw record just read).
extern AvListEntry prt_av_entry;
extern AvHandEntry prt_av_hand;

// One pass of one copy (prt.kind set by the caller).
void prt_av_print_list(const char* pass);

// Page headers: the order page header of kind '1', 'C' or 'D', and the
// printed-list page header, with the pass name in the banner.
void prt_av_order_page_header(char kind);
void prt_av_list_page_header();
void prt_av_list_totals();
void prt_av_order_totals();

// The first page of an order: header '1', the six sections, the work file
// removed.
void prt_av_order_spec_pages();
void prt_av_processing_options();
void prt_av_processing_specs();
void prt_av_theft_options();
void prt_av_electronic_specs();
void prt_av_call_number_specs();

// Entry texts from the current title (cat_av_title) into prt_text, and
// their wrapping (42 characters on the item line, 55 after it, 76 for the
// annotation).
void prt_av_build_entry();
int prt_av_wrap_entry();
// The format abbreviation of a format code ("" when none; the last entry
// of the code wins).
const char* prt_av_format_abbrev(char code);

void prt_av_catalog_item();
void prt_av_missing_item();
void prt_av_odo_item();

// After printing: where the printout goes. order: the list is an order.
void prt_av_vendor_notice(int order);

int prt_av_main(int argc, char** argv);
// Back to the list manager; loading: show "Loading edit program ....." at
// row 12 of the current window first.
[[noreturn]] void prt_av_chain_back(int loading);
