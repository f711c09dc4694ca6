// The step screens of the book and CD-ROM order programs and the field
// rules of the order header. Each step edits the edit copy (ordframe.h)
// and returns ORD_STEP_F10 when it committed, ORD_STEP_ESC otherwise.
#pragma once

// Step 1: customer number, addresses, contact, PO number, dollar limit.
int ord_step_header();
// Step 2 of a book order: processing options (two pages).
int ord_step_options();
// Step 2 of a CD-ROM order: the seven catalog-record and material options.
int ord_step_options_cd();
// Step 3: invoice or quote specifications.
int ord_step_invoice_specs();
// Step 4 of a book order: processing and catalog record specifications.
int ord_step_processing_specs();
// Electronic data and bar codes (book step 5, CD-ROM step 4).
int ord_step_edata_specs();
// Call numbers, special instructions, and the finish.
int ord_step_call_numbers();
int ord_step_instructions();
int ord_step_proceed();

// ---------------------------------------------------------------------------
// Field rules of the header step (also used by the diskette export)
// ---------------------------------------------------------------------------

// Customer number: the digits with '-' before the third and the eighth
// ("12-34567-890"); "UNKNOWN" stays "UNKNOWN". 12 characters.
void ord_format_customer_number(char field[12]);
// ZIP: nine digits and a blank tenth get '-' after the fifth. 10 characters.
void ord_format_zip(char field[10]);
// Dollar limit: "NONE", or '$' with thousands commas and two decimals;
// a text that is no amount is left as it is. 13 characters.
void ord_format_dollar_limit(char field[13]);
// 1 when the dollar limit is blank, "NONE" or a formatted amount up to
// $9,999,999.99.
int ord_dollar_limit_valid(const char field[13]);
// As ord_dollar_limit_valid, with the notice when it is not.
int ord_check_dollar_limit(const char field[13]);
// 1 when no other list of the directory carries the PO number (a quote
// request always passes); else the window that names that list and 0.
int ord_check_po_unique(const char po[16]);

// The electronic-data summary (book edition): 1 when the list is a CD-ROM
// list, which has no label position row.
int ord_cd_list();
