// The list manager QOBEDIT, the list edit programs QOBEDIBC and QOAEDIT and
// the copy/merge programs QOBMERGE and QOAMERGE, with what they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/listdir.h"

// The edit and merge programs are one program each in two editions: book
// and CD-ROM lists (QOBEDIBC, QOBMERGE) and audiovisual lists (QOAEDIT,
// QOAMERGE).
enum LmEdition { LM_BOOKS, LM_AUDIOVISUAL };

int lm_manager_main(int argc, char** argv);
int lm_edit_main(int argc, char** argv, LmEdition edition);
int lm_merge_main(int argc, char** argv, LmEdition edition);

// 1 when a list of this title type ('1', '2' or '4', as lm_title_type
// gives it) is one the edition's editor can work on: the two entry layouts
// differ, so the other edition's lists are never opened.
int lm_edition_takes(LmEdition edition, char title_type);

// The name of a list's file ("LST" or "ODO") in the lists directory. The
// list number must be four digits 1000..9999: returns 0 (and a name with
// '?' for the number, for messages) when it is not, so a damaged directory
// record never makes a path of its bytes.
int lm_list_path(const ListHeader* h, const char* ext, char* out, size_t size);

// Makes a list file's header the directory record in lst_header, keeping
// the record's own list number: the record names the files the header came
// from, and a header carrying another number must not turn it into a record
// of another list (whose files a later delete would remove).
void lm_take_header(const ListHeader* file_header, const char number[4]);

// A name without the leading '*' of a shared directory (for Kill and sizes).
const char* lm_plain(const char* name);

// Title type of a header: '1', '2' or '4'; anything else counts as '1'.
char lm_title_type(const ListHeader* h);

// Today's date as MM/DD/YY.
void lm_today(char out[9]);

// The menu item and sub-item of the command line (item default 4; the
// sub-item is read only for item 6, default 3).
void lm_item(int* item, int* sub_item);

// Hands a list made for another catalog to the conversion program, with
// the menu item and sub-item this program was started for. A catalog id
// that is not six digits ends in the system error dialog.
[[noreturn]] void lm_chain_convert(const char* catalog_id, int item, int sub_item);

// Ends the program: closes files and windows and starts the list manager
// on the given row and directory record.
[[noreturn]] void lm_back_to_manager(int item, int row, long record);
