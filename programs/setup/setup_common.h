// Small routines the installer and the conversion program share.
#pragma once

// Today's date as MM/DD/YY.
void setup_date_text(char out[9]);

// A key of a menu of choices 0..last: the arrows, Home, End, PgUp and PgDn
// move the choice; any other key gets the notice "arrows or ENTER".
void setup_choice_key(int key, int* choice, int last);

// Deletes every file of a directory (a DOS path ending in '\', no '*')
// with the extension whose name before the point is digits only.
void setup_kill_numbered(const char* dir, const char* ext);

// The progress window of a conversion phase (1 or 2) with the F5 note.
void setup_open_phase_window(int phase);
// Moves the progress line down one row within rows 8 to 15 of the phase
// window, scrolling them up when it is on row 15 (start *row at 7).
void setup_next_progress_row(int* row);
// F5 during the conversion of a list: asks whether to erase the list, and
// marks its progress line when it is to be. 1 for yes.
int setup_ask_erase(const char* number, int row);
// 1 when a waiting key is F5; other waiting keys are dropped.
int setup_f5_waiting();

// A menu of count options on rows first.. of the current window: a
// highlight bar from column left to right and a hidden one-key entry at
// (entry_row, entry_col). Returns the option chosen with ENTER, or -1 for
// ESC.
int setup_run_options(int first, int count, int left, int right, int entry_row, int entry_col);
