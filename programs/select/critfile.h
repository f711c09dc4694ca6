// The criteria file (work file 6) and the work files of a category search.
#pragma once

#include "programs/select/criteria.h"

// Reads both blocks and deletes the file. False when either read is short
// (a missing file included).
bool crit_read_file(const char* path, CriteriaBlock* a, CriteriaBlock* b);
// Writes the file anew: block A at byte 0, block B at byte 1708.
void crit_write_file(const char* path, const CriteriaBlock& a, const CriteriaBlock& b);
// Deletes work files 6, 5, 4, 3, 2 and 1 (a leading '*' is not part of the name).
void crit_kill_work_files();
// Deletes one file by a work-file path.
void crit_kill(const char* path);

// Fills the view from the code tables loaded at start-up.
void crit_tables_from_catalog(CritTables* t);
