// QOBCONV: matches every saved list to the catalog version on the CD-ROM
// (entries found again by their vendor item numbers, headers restamped and
// totals recounted), or deletes all lists of an older layout.
#pragma once

#include <cstdint>

#include "lib/files/ix.h"
#include "services/bookcat.h"
#include "titles/entries.h"

int cnv_main(int argc, char** argv);

// The catalog files one conversion reads.
struct CnvCatalog {
  IndexControl bookno;  // BOOKNO.IDX
  int16_t titles;       // BOOKTITL.DAT, record length cat_title_reclen
  TitleRecord title;    // its record buffer
  int av_open;          // the audiovisual index and annotation modules are open
};

// Checks that the catalog files the conversion reads are there (the
// audiovisual ones only when av_lists is set) and opens them. A missing
// file is reported and ends the program before anything is changed.
void cnv_open_catalog(CnvCatalog* c, int av_lists);
void cnv_close_catalog(CnvCatalog* c);

// Matches a book or CD-ROM entry to the catalog by its item number and adds
// it to the totals. Found: title number, sort ranks, flags and price from
// the catalog; an untyped list takes its type from the entry. Not found:
// title number and ranks -1, flags and price kept.
void cnv_convert_book_entry(CnvCatalog* c, ListEntry* e, char* list_type, ListTotals* t);

// The same for an audiovisual entry through the item-number key of the
// audiovisual index. Not found: item key and title offset -1.
void cnv_convert_av_entry(CnvCatalog* c, AvListEntry* e, ListTotals* t);

// The audiovisual index and annotation modules, opened and closed with the
// other catalog files when the directory holds audiovisual lists.
void cnv_open_av_catalog(CnvCatalog* c);
void cnv_close_av_catalog(CnvCatalog* c);

// Adds an audiovisual entry to the totals (audio items flagged).
void cnv_count_av_entry(const AvListEntry* e, ListTotals* t);

// Adds a hand entry (either layout: quantity and price share their places)
// to the totals.
void cnv_count_hand_entry(const HandEntry* h, ListTotals* t);

// Block 0 of a converted list: version, catalog id and list number (or the
// erased marks), the recounted totals and a known title type.
void cnv_restamp_header(ListHeader* h, const ListTotals& t, char list_type, int erased,
                        const char* list_number);

// Phase 2: every list of the directory matched to the current catalog;
// partial_only leaves lists whose own catalog id is the current one. Each
// list, and the directory at the end, is replaced whole, so a crash leaves
// every list either as it was or converted.
void cnv_phase2(int partial_only);

// Deletes the lists: every NNNN.LST and NNNN.ODO of the lists directory
// whose name is digits only, then QOBHEAD.DAT and QOBPO.DAT.
void cnv_delete_all_lists();
