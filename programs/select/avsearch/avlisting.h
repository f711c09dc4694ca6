// The result listing of the audiovisual category search: the matching
// items become work file 1 ($$$$$$$$.1), a ListHeader and one AvListEntry
// an item in item-key order, the list the audiovisual editor opens.
#pragma once

#include <cstdint>

#include "programs/select/criteria.h"

// The interest filter: the marks of block B and the number of them set
// (0 when none or all of the table's levels are marked: no filter).
void sel_av_interest_from(const CriteriaBlock& b);
int sel_av_interest_marked();
// 1 when the current title of the annotation module has an interest level
// from its lowest through its highest one that is marked.
int sel_av_interest_match();

// Listing from the running set $$$$$$$$.2: an entry for each record whose
// title can be read and passes the filter (when active). A record whose
// title cannot be read is left out. Returns the entries written, or -1 when
// cancelled.
int32_t sel_av_list_results(int interest_filter);
// Listing by a scan of every title of AVAN.DAT: an entry for each item of a
// title that passes the filter, then the list sorted by item key. Returns
// the entries written, or -1 when cancelled.
int32_t sel_av_list_all(int interest_filter);
