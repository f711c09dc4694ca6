// QOBSELC2: the book and CD-ROM category search engine.
//
// The criteria come from the criteria file; pass 1 (and pass 2 for Fiction
// and Easy titles outside the Dewey ranges) looks the names, words and
// Dewey ranges up in the indexes or scans the whole catalog; the weeding
// passes then drop what the indexes cannot tell; the result goes to the
// list browser in work file 1.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/search/selfilter.h"

// One result entry as the search keeps it: the title number and the fields
// the scan fills (item number, flags, price).
struct SelHit {
  int32_t title;
  char item[6];
  uint16_t flags;
  uint32_t price;
};

// Key of a key scan: 15 bytes, and the number of significant characters.
struct SelScanKey {
  char key[15];
  int significant;
  bool has_end;
  char end[15];
};
// Builds the start and end keys of a key scan of text (L characters).
void sel_scan_key(const char* text, int length, bool word, SelScanKey* k);

// Set operations on results sorted by title number.
void sel_sort_by_title_number(std::vector<SelHit>* r);
// Keeps the entries of a whose title number is in b (a walk of both).
void sel_intersect_results(std::vector<SelHit>* a, const std::vector<SelHit>& b);

// Runs pass 1 (and pass 2) and the weeding passes on the catalog named by
// the path table, showing progress in the current window; false when the
// user cancelled with ESC.
bool sel_run_search(const CriteriaBlock& a, const CriteriaBlock& b, const CritTables& t,
                    std::vector<SelHit>* out);

// Writes work file 1: a result header (first author and title, totals,
// title type) and one list entry a hit.
void sel_write_result_file(const std::vector<SelHit>& result, char title_type);

// Opens a catalog file; a missing one is "File not found" (the program ends),
// never an empty file created by the open.
int16_t sel_open_catalog(const char* name, int16_t mode, void* buffer = nullptr, size_t size = 0);

// The exits of a category search. To the main menu: files and windows
// closed, the six work files deleted, the code tables released. Back to the
// criteria program with AGAIN: the criteria file written again from both
// blocks as they were read.
[[noreturn]] void sel_exit_to_menu(int item, int sub_item);
[[noreturn]] void sel_back_to_criteria(int item, int sub_item, const CriteriaBlock& a,
                                       const CriteriaBlock& b);

// The whole program; returns only through Chain.
int sel_engine_main(int argc, char** argv);
