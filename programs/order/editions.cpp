// The book (QOBORDER) and CD-ROM (QOBORDCD) editions of the order program.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "programs/order/ordblock.h"
#include "programs/order/ordframe.h"
#include "programs/order/orders.h"
#include "programs/order/ordsteps.h"

namespace {

// Only 'f' selects the quote wording; a status of any other value, blank included, gets the
// purchase order wording. The status matters in steps 1 and 3 and in the default, which takes step
// 8 and all numbers outside 1..7.
void book_step_text(int step, char status, char* out, size_t size) {
  bool quote = status == 'f';
  switch (step) {
    case 1: std::snprintf(out, size, "Provide billing and shipping addresses%s", quote ? "" : " and PO number"); break;
    case 2: std::snprintf(out, size, "Specify options for processing and catalog records"); break;
    case 3: std::snprintf(out, size, "Provide specifications for %s", quote ? "JMX Quote" : "invoices"); break;
    case 4: std::snprintf(out, size, "Provide specifications for processing and catalog records"); break;
    case 5: std::snprintf(out, size, "Provide specifications for electronic data and bar codes"); break;
    case 6: std::snprintf(out, size, "Provide specifications for call numbers"); break;
    case 7: std::snprintf(out, size, "Provide special instructions"); break;
    default: std::snprintf(out, size, "Proceed with %s", quote ? "JMX Quote creation" : "PO creation"); break;
  }
}

// Must stay in the same order as book_step_text, since the two are matched by step number alone.
// The step's result is passed back unchanged.
int book_step(int step) {
  switch (step) {
    case 1: return ord_step_header();
    case 2: return ord_step_options();
    case 3: return ord_step_invoice_specs();
    case 4: return ord_step_processing_specs();
    case 5: return ord_step_edata_specs();
    case 6: return ord_step_call_numbers();
    case 7: return ord_step_instructions();
    default: return ord_step_proceed();
  }
}

// The CD-ROM steps are the book steps without the processing
// specifications.
void cd_step_text(int step, char status, char* out, size_t size) { book_step_text(step < 4 ? step : step + 1, status, out, size); }

// Has its own numbering, which must agree with the shift in cd_step_text: CD-ROM step 4 shows book
// text 5 (electronic data) and runs ord_step_edata_specs, and step 7 shows book text 8 and runs
// ord_step_proceed. Step 2 also differs from the book, with an options screen of its own.
int cd_step(int step) {
  switch (step) {
    case 1: return ord_step_header();
    case 2: return ord_step_options_cd();
    case 3: return ord_step_invoice_specs();
    case 4: return ord_step_edata_specs();
    case 5: return ord_step_call_numbers();
    case 6: return ord_step_instructions();
    default: return ord_step_proceed();
  }
}

// A book default in record 0 must not carry into a CD-ROM order: the
// options CD-ROM orders do not have (the options on file among them) are
// cleared.
void cd_clear_book_options() {
  // Option numbers count from 1, so option 1 is the byte at OB_OPTIONS itself and option 16 the
  // one 15 further on. Options 6 to 9, 11, 13 and 14 keep their values.
  for (int n : {1, 2, 3, 4, 5, 10, 12, 15, 16}) ord_edit_bytes()[OB_OPTIONS + n - 1] = ' ';
}

const OrdEdition kBook = {"QOBORDER", 8, 18, 16, '1', book_step_text, book_step, 1, "QOBPRINT", nullptr, 0, 0};
const OrdEdition kCd = {"QOBORDCD", 7, 17, 15, '2', cd_step_text, cd_step, 0, "QOBPRINT", cd_clear_book_options, 1, 0};

}  // namespace

// Gives 0 as long as no edition is set, so it can be called before ord.ed has a value.
int ord_cd_list() { return ord.ed && ord.ed->cd_rom; }

int ord_main(int argc, char** argv) { return ord_program_main(&kBook, argc, argv); }
int ord_main_cd(int argc, char** argv) { return ord_program_main(&kCd, argc, argv); }
