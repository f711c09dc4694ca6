// The order blocks of an audiovisual list header: what an audiovisual order
// asks for. Offsets are header offsets; text fields are blank-padded
// without NUL and every block keeps CR LF in its bytes 510-511. Bytes not
// named here stay as they are.
#pragma once

// Block 0.
constexpr int AV_ORDER_STATUS = 373;     // 'o' purchase order, 'f' quote request
constexpr int AV_TITLES = 375;           // 5: video, audio and hand-added titles
constexpr int AV_TOTAL_QTY = 380;        // 6
constexpr int AV_TOTAL_PRICE = 386;      // 10, two decimals
constexpr int AV_PROCESSING_COST = 396;  // 10, two decimals
constexpr int AV_VIDEO_PO = 416;         // 16, upper case
constexpr int AV_DNE = 432;              // 13, "NONE" or a dollar amount
constexpr int AV_AUDIO_TITLES = 455;     // 5
constexpr int AV_AUDIO_QTY = 460;        // 6
constexpr int AV_AUDIO_PO = 468;         // 16, upper case
constexpr int AV_FIRST_BARCODE = 491;    // 7
constexpr int AV_LAST_BARCODE = 498;     // 7
constexpr int AV_PO_WIDTH = 16;

// Block 1: the customer block, with the invoice copies in its filler.
constexpr int AV_INVOICE_COPIES = 524;   // '1'..'9'

// Block 2: processing packages ('*' or blank) and their extras.
constexpr int AV_PACKAGES = 1056;        // 1056 automation, 1057 card kit, 1058 complete
constexpr int AV_PACKAGE_COUNT = 3;
constexpr int AV_EXTRAS_AUTOMATION = 1059;  // 5
constexpr int AV_EXTRAS_CARD_KIT = 1064;    // 5
constexpr int AV_EXTRAS_COMPLETE = 1069;    // 10
constexpr int AV_FULL_SET_AUTOMATION = 1063;  // each .49 more
constexpr int AV_FULL_SET_CARD_KIT = 1068;
constexpr int AV_FULL_SET_COMPLETE = 1071;
constexpr int AV_MAIN_ENTRY_QTY = 1079;  // '1'..'9' (complete package)
constexpr int AV_SHELF_LIST_QTY = 1080;

// Block 3: pockets.
constexpr int AV_POCKETS = 1568;         // blank supply and affix, '*' not required
constexpr int AV_POCKET_OTHER = 1569;    // 6: "Other" position chosen, one per media type
constexpr int AV_POCKET_TEXT = 1575;     // + 30k: "Other" position text of media type k
constexpr int AV_POCKET_STRIDE = 30;
constexpr int AV_POCKET_WIDTH = 30;
constexpr int AV_POCKET_MEDIA = 6;

// Block 4: theft detection.
constexpr int AV_THEFT = 2053;           // blank none, 'A' 3M, 'B' Knogo, 'C' Checkpoint
constexpr int AV_THEFT_FREQUENCY = 2392; // 2 digits

// Block 5: automation specifications (the choices share the book layout:
// 2560 computer, 2561 disk size, 2562 automation system, 2563 format,
// 2565 starting bar code, 2566 symbology; 2624 name, 2654 version, 2684
// location code, 2744 symbology, 2774 bar code message).
constexpr int AV_SECOND_LABEL = 2805;    // 'A' none, 'B' second bar code, 'C' carrier label
constexpr int AV_ORIENTATIONS = 2806;    // + k: 'H', 'V' or blank, media type k = 0..6
constexpr int AV_SECOND_ORIENTATION = 2813;
constexpr int AV_LABEL_POSITIONS = 2814; // + 30k: 23 characters
constexpr int AV_LABEL_STRIDE = 30;
constexpr int AV_LABEL_WIDTH = 23;
constexpr int AV_SECOND_POSITION = 3024; // 23
constexpr int AV_LABEL_MEDIA = 7;

// Block 6: cataloging specifications.
constexpr int AV_CATALOGING = 3104;      // 'A' as last order, 'B' new, 'C' as on file
constexpr int AV_CALL_LETTERS = 3104;    // + r: choice 'A'..'I' of category r = 1..10
constexpr int AV_CALL_CATEGORIES = 10;

// Block 7: special instructions (as the book layout: 3648 + 80k, 74 wide).
