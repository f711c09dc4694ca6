// QOBEXIMP: export of the copy-marked lists to a diskette (NNNN.LXX with
// the customer block the user confirms, NNNN.OXX) and import of the lists
// of a diskette into the list directory under new numbers.
#pragma once

#include <cstdint>

#include "services/listdir.h"

int xfr_main(int argc, char** argv);

// The export/import choice.
void xfr_menu();
// Counts the directory's lists and marked lists and picks the header that
// gives the export customer block.
void xfr_count_marked();

// The customer form on a copy of the source header: 48 after F10 (the
// copy is then the new source), 69 when the export is cancelled.
int xfr_customer_screen();
// Index of the first required field that is empty (20 when all are there),
// with its notice shown; for the form's F10.
int xfr_first_missing(const ListHeader* h);

// 1 go on, 0 cancel.
int xfr_check_export_disk();
void xfr_export();
// 1 go on, 0 stop.
int xfr_check_import_disk();
// 1 done, 0 cancelled.
int xfr_import();

// The checks a diskette list file passes before it is imported: its size
// (header, whole entries), its title type and catalog id. hand_size is the
// size of its .OXX (-1 when there is none). 1 when it may be imported.
int xfr_list_file_ok(const ListHeader* h, long size, long hand_size);

// A diskette file name counts when it is four digits, the first 1-9, then
// '.'; returns its number, else 0.
int32_t xfr_disk_number(const char* name);
