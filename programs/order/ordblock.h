// The order blocks of a list header (book and CD-ROM layout): what an order asks for.
//
// A prepared order lives in the list's ListHeader: a few fields of block 0,
// the customer block (block 1) and one block per order step in blocks 2-7.
// Offsets below are header offsets; text fields are blank-padded without
// NUL and every block ends with CR LF in its bytes 510-511.
#pragma once

#include "services/listdir.h"

// Block 0 fields written by the order programs.
constexpr int OB_ORDER_STATUS = 373;     // 'o' purchase order, 'f' quote request
constexpr int OB_PROCESSING_COST = 396;  // 10, two decimals
constexpr int OB_PO_NUMBER = 416;        // 16
constexpr int OB_DNE = 432;              // 13, "NONE" or a dollar amount
constexpr int OB_FIRST_ACCESSION = 484;  // 7
constexpr int OB_FIRST_BARCODE = 491;    // 7
constexpr int OB_LAST_BARCODE = 498;     // 7

// Block 2: processing options; option n (1..16) at OB_OPTIONS + n - 1,
// blank, '*', 'A' or 'B'.
constexpr int OB_OPTIONS = 1025;
constexpr int OB_OPTION_COUNT = 16;

// Block 3: invoice or quote specifications.
constexpr int OB_COPIES = 1536;    // '1'..'9'
constexpr int OB_SEQUENCE = 1537;  // 'T', 'A', 'D', 'E' (CD-ROM 'T', 'P')

// Block 4: processing specifications.
constexpr int OB_POCKET_LOCATION = 2048;  // 'A'..'D'
constexpr int OB_ACCESSION_CHOICE = 2050; // 'A' next on file, 'B' entered, 'C' none
constexpr int OB_BORROWER_CARD = 2051;
constexpr int OB_ALPHA_CARDS = 2052;      // 'A', 'B', 'C' other
constexpr int OB_THEFT = 2053;            // 'A'..'C'
constexpr int OB_POCKET_MSG1 = 2112;      // 30
constexpr int OB_POCKET_MSG2 = 2142;      // 30
constexpr int OB_FUNDING = 2172;          // 30
constexpr int OB_ALPHA_METHOD1 = 2232;    // 80
constexpr int OB_ALPHA_METHOD2 = 2312;    // 80
constexpr int OB_THEFT_FREQUENCY = 2392;  // 2

// Block 5: electronic data and bar codes; the choice of item i (0..8) is at
// OB_EDATA_CHOICES + i.
constexpr int OB_EDATA_CHOICES = 2560;
constexpr int OB_COMPUTER = 2560;
constexpr int OB_DISK_SIZE = 2561;        // 'E' adds 2000 cents
constexpr int OB_AUTOMATION = 2562;       // 'B' typed by the user
constexpr int OB_FORMAT = 2563;
constexpr int OB_BARCODE_CHOICE = 2565;   // 'A' next on file, 'B' entered, 'C' range
constexpr int OB_SYMBOLOGY_CHOICE = 2566; // 'D' typed by the user
constexpr int OB_LABEL_POSITION = 2568;
constexpr int OB_AUTOMATION_NAME = 2624;  // 20
constexpr int OB_AUTOMATION_VERSION = 2654;  // 7
constexpr int OB_LOCATION_CODE = 2684;    // 8
constexpr int OB_SYMBOLOGY = 2744;        // 30
constexpr int OB_BARCODE_MSG = 2774;      // 30
constexpr int OB_READABLE = 2804;         // 'Y' or 'N'

// Block 6: call-number category i (0..11) letter at OB_CALL_LETTERS + i.
constexpr int OB_CALL_LETTERS = 3074;
constexpr int OB_CALL_COUNT = 12;

// Block 7: special instruction line k (0..4) at OB_INSTRUCTIONS + 80 k.
constexpr int OB_INSTRUCTIONS = 3648;
constexpr int OB_INSTRUCTION_STRIDE = 80;
constexpr int OB_INSTRUCTION_WIDTH = 74;
constexpr int OB_INSTRUCTION_LINES = 5;

// Item flags: which order items (processing, electronic data) apply.
constexpr int ORD_PACKAGE_ITEMS = 6;
enum OrdPackageItem {
  PI_POCKET_LOCATION, PI_PERSONAL_POCKETS, PI_ACCESSION, PI_BORROWER_CARD,
  PI_ALPHA_CARDS, PI_THEFT
};
constexpr int ORD_EDATA_ITEMS = 9;
enum OrdEdataItem {
  EI_COMPUTER, EI_DISK_SIZE, EI_AUTOMATION, EI_FORMAT, EI_LOCATION_CODE,
  EI_BARCODE_START, EI_SYMBOLOGY, EI_PERSONAL_BARCODES, EI_LABEL_POSITION
};
extern int ord_package_items[ORD_PACKAGE_ITEMS];
extern int ord_edata_items[ORD_EDATA_ITEMS];

// A header as raw bytes.
inline char* ord_bytes(ListHeader* h) { return reinterpret_cast<char*>(h); }
inline const char* ord_bytes(const ListHeader* h) { return reinterpret_cast<const char*>(h); }

// The byte of option n (1..16) and whether it is chosen (above a blank).
char ord_option(const ListHeader* h, int n);
int ord_option_chosen(const ListHeader* h, int n);

// The item flags from the committed copy (book edition).
void ord_derive_package_items(const ListHeader* committed);
void ord_derive_edata_items(const ListHeader* committed);

// CD-ROM edition: all items cleared; then edata items 0-4 with option 9 and
// 5-7 with option 11 (no process items, no label position).
void ord_clear_items_cd();
void ord_derive_items_cd(const ListHeader* committed);

// Blanks the fields that do not apply, on the edit copy, before the final
// save; uses the item flags derived above. order_status is 'o' for a
// purchase order, 'f' for a quote request.
void ord_blank_unused_fields(ListHeader* edit, char order_status);
void ord_blank_unused_fields_cd(ListHeader* edit);
