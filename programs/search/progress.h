// The progress screen of the category searches: running counts and the hint
// panel, or (log flag) a timed log of every step in two columns.
#pragma once

#include <string>

void prog_open(bool log);
// The audiovisual search's screen: a third count row ("listing") and its
// own hints; the log is the same.
void prog_open_av(bool log);
void prog_close();
// Start of a pass: the "searching" and "comparing" lines.
void prog_pass_start();
// A step of the search (log line); the examined count starts again.
void prog_step(const char* name);
// The key a scan looks for (log: "key:" and "searching").
void prog_key(const std::string& key);
// Resets the running count shown to "-".
void prog_reset_count();
void prog_examined(long n);
void prog_count(long count);
// The entries the listing has written (audiovisual screen; in the log the
// running count).
void prog_listing(long count);
// Shows the counts as they stand (the loops show them only now and then).
void prog_flush();
// The running count after a set operation (log: alone, after the step's name).
void prog_total(long count);
// The result line and the wait; false when the user pressed ESC.
bool prog_result(long count);
