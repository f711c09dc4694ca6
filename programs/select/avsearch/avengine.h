// The audiovisual category search engine (QOASELC2): the normalised
// criteria of block B become a running set of audiovisual items, one
// criterion group at a time, through the key index AVIX.IDX. Every set is a
// work file of 8-byte ResultRecords sorted by item key (signed), at most one
// record an item key; groups are ANDed in a fixed order, the entries of one
// group ORed (reviews: counted). When no group needs the index the listing
// scans the whole title file instead (avlisting.h).
//
// Work files: $$$$$$$$.2 the running set, .3 the step set (the current
// group), .4 one scan, .5 the postings of one word (reviews: the AND of the
// marked sources). Progress goes to the progress window of the category
// searches (programs/search/progress.h); ESC at any record cancels.
#pragma once

#include <cstdint>

#include "programs/select/criteria.h"

struct ResultRecord {
  int32_t title_offset;  // of the title in AVAN.DAT
  int16_t item_key;      // title key + slot
  int16_t hits;          // how many scans found the item
};
static_assert(sizeof(ResultRecord) == 8);

// The work files by role (paths of cat_paths.work).
const char* sel_av_running_file();  // $$$$$$$$.2
const char* sel_av_step_file();     // $$$$$$$$.3
const char* sel_av_scan_file();     // $$$$$$$$.4
const char* sel_av_word_file();     // $$$$$$$$.5

// Engine state: the cancel state (ESC), the running-set flag, the result
// count (records of the last set a step, merge or combination wrote) and
// the scan count (records of the last scan or set operation).
bool sel_av_cancelled();
void sel_av_cancel();
bool sel_av_have_running_set();
int32_t sel_av_result_count();
int32_t sel_av_scan_count();
// A fresh search: cancel state, flag and counts cleared.
void sel_av_reset();
// Polls the keyboard once (a record's poll): true once ESC has cancelled.
bool sel_av_poll_esc();

// Records of a result file (its size / 8; a missing file has none).
int32_t sel_av_records(const char* file);
// Sorts a result file by item key in place (files of two records or more).
void sel_av_sort(const char* file);

// Set operations. Each returns the records it wrote (also the scan count),
// or -1 when cancelled (the file is then left unfinished).
//
// One key range of a key type (whole keys), into $$$$$$$$.4, sorted, each
// item once: an item found under several keys of the range is one record
// whose hit count is the number of its postings.
int32_t sel_av_index_range(const char* key_type, const char* from, const char* thru);
// The AND of the postings of every word of a name or key-word entry, into
// $$$$$$$$.4. Words are squeezed from the text; whole_words drops stop words
// and one-letter words and matches whole keys, else a word matches every
// key that begins with it. A word without postings gives 0.
int32_t sel_av_word_lookup(const char* key_type, const char* text, bool whole_words);
// ORs a scan into a step set: copied into an empty one, else appended,
// sorted and merged. Returns the step set's records (the result count).
int32_t sel_av_add_scan_to_step(const char* scan, const char* step);
// Merges runs of equal item keys of a sorted file into one record with the
// hit counts summed.
int32_t sel_av_merge_duplicates(const char* file);
// Keeps the records whose hit count is at least n.
int32_t sel_av_keep_min_hits(const char* file, int n);
// b := the records of b whose item key also occurs in a (b's hit counts).
int32_t sel_av_intersect(const char* a, const char* b);
// b := the records of b whose item key does not occur in a.
int32_t sel_av_subtract(const char* a, const char* b);

// ANDs the step set into the running set (the first step set becomes it).
// False when nothing is left (or the search was cancelled).
bool sel_av_combine_step();

// The whole search on the catalog of the path table, then the listing into
// work file 1 (avlisting.h). a is the block as entered (its default years
// tell whether the years restrict), b the normalised block. Returns the
// items listed, or -1 when the user cancelled.
int32_t sel_av_run_search(const CriteriaBlock& a, const CriteriaBlock& b);
