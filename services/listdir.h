// List header record and the list directory QOBHEAD.DAT.
//
// Every saved title list has one 4096-byte ListHeader, kept as record 0 of
// its NNNN.LST and as one record of QOBHEAD.DAT. Record 0 of QOBHEAD.DAT is
// the master record: the last list number given, the layout and catalog of
// all lists, and the order defaults (blocks 1 to 7).
#pragma once

#include <cstdint>

constexpr int LST_HEADER_SIZE = 4096;
constexpr int LST_BLOCK_SIZE = 512;

// Block 0: the directory data. Text fields are blank-padded, no NUL; numbers
// are right-aligned decimal text with '-' in the last digit for zero.
struct ListBlock0 {
  char blank0[16];
  char old_version[4];       // 16: version of the 3.0 layout (blank now)
  char blank20[12];
  char version[4];           // 32: "6.1 "
  char catalog_id[6];        // 36: YYMMDD
  char list_number[4];       // 42: "1000".."9999", "   -" unsaved, "~~~~" deleted
  char name[40];             // 46
  char notes[5][40];         // 86
  char first_author[15];     // 286
  char first_title[50];      // 301
  char created[6];           // 351: YYMMDD
  char updated[6];           // 357: YYMMDD
  char update_time[4];       // 363: HHMM
  char sort_order[4];        // 367: letters T A D P
  char copy_mark;            // 371: '*'
  char xmit_mark;            // 372: '*'
  char order_status;         // 373: 'o', 'f' or blank
  char transmitted;          // 374: 'x'
  char titles[5];            // 375
  char total_qty[6];         // 380
  char total_price[10];      // 386: two decimals
  char processing_cost[10];  // 396: two decimals
  char amount[10];           // 406: reserved, zero marker only
  char po_number[16];        // 416
  char dne[13];              // 432: amount or "NONE"
  char reference[8];         // 445
  char in_sort_order;        // 453: 'Y'
  char ranks_prepared;       // 454: 'Y'
  char flag_titles[5];       // 455: paperbacks (audiovisual: audio items)
  char flag_qty[6];          // 460
  char title_type;           // 466: '1' book, '2' CD-ROM, '4' audiovisual
  char imported;             // 467: '*' customer block from diskette
  char audio_po[16];         // 468
  char first_accession[7];   // 484
  char first_barcode[7];     // 491
  char last_barcode[7];      // 498
  char reserved[5];          // 505
  char crlf[2];              // 510
};
static_assert(sizeof(ListBlock0) == LST_BLOCK_SIZE);

// Block 1: the customer block, replaced as a whole by diskette import.
struct CustomerBlock {
  char customer[12];         // 512: customer number or "UNKNOWN"
  char invoice_copies;       // 524: audiovisual orders '1'..'9'
  char blank525[51];
  char bill_name[30];        // 576
  char bill_addr1[30];
  char bill_addr2[30];
  char bill_city[15];        // 666
  char bill_state[3];
  char bill_zip[10];
  char blank694[10];
  char ship_name[30];        // 704
  char ship_addr1[30];
  char ship_addr2[30];
  char ship_city[15];        // 794
  char ship_state[3];
  char ship_zip[10];
  char blank822[10];
  char contact[30];          // 832
  char phone_business[20];
  char phone_home[20];
  char fax[20];
  char email[60];            // 922
  char bill_country[20];     // 982
  char ship_country[20];     // 1002
  char crlf[2];              // 1022
};
static_assert(sizeof(CustomerBlock) == LST_BLOCK_SIZE);

struct ListHeader {
  ListBlock0 dir;
  CustomerBlock customer;
  char order_blocks[6][LST_BLOCK_SIZE];  // blocks 2..7, order specifications
};
static_assert(sizeof(ListHeader) == LST_HEADER_SIZE);

// Byte offsets of the header fields that callers address as raw bytes.
constexpr int LH_LIST_NUMBER = 42;
constexpr int LH_SORT_ORDER = 367;
constexpr int LH_TITLES = 375;
constexpr int LH_TOTAL_QTY = 380;
constexpr int LH_TOTAL_PRICE = 386;
constexpr int LH_FLAG_TITLES = 455;
constexpr int LH_FLAG_QTY = 460;
constexpr int LH_TITLE_TYPE = 466;

// List format codes.
constexpr int LST_FORMAT_OLDEST = 8;
constexpr int LST_FORMAT_30 = 16;
constexpr int LST_FORMAT_CURRENT = 32;

constexpr int32_t LST_FIRST_NUMBER = 1000;
constexpr int32_t LST_LAST_NUMBER = 9999;

// Record length of the list file entries and of the hand-entry file.
constexpr int LST_ENTRY_SIZE = 32;
constexpr int LST_HAND_SIZE = 128;

// The header buffer: the record buffer of QOBHEAD.DAT while it is open, and
// the buffer lst_init_header fills.
extern ListHeader lst_header;
// File number of QOBHEAD.DAT after lst_open_head_file (0 when closed).
extern int16_t lst_head_file;

// Fills a header with a new ListHeader: blanks, "6.1 ", the current catalog
// id, "   -" as list number, the zero markers, "NONE", the order block
// defaults and CR LF at the end of every block.
void lst_init_header(ListHeader* h);
void lst_init_header();

// The list format code (8, 16 or 32) of a header.
int lst_header_format(const ListHeader* h);
int lst_header_format();

// 1 when the text holds exactly n decimal digits.
int lst_digits(const char* text, int n);

// The list number of a header as 1000..9999, or 0 when the field does not
// hold four digits in that range (unsaved, deleted or damaged).
int32_t lst_number_of(const ListHeader* h);

// Ends the program with a message when the current catalog id could not be
// read (QOBVER.DAT missing or short): without it every list would look as
// if it came from another catalog.
void lst_require_catalog_id();

// Starts the conversion program for a catalog id; never returns. A catalog
// id that is not six digits is refused with the system error dialog.
// partial_only adds the PARTIAL_ONLY word of the list editors' hand-off.
// item and sub_item are the menu values handed on; a negative one is taken
// from the first or second command-line value as it stands.
[[noreturn]] void cnv_chain_convert(const char* catalog_id, int format_code = LST_FORMAT_CURRENT,
                                    int partial_only = 0, int item = -1, int sub_item = -1);

// Opens (or creates) QOBHEAD.DAT, leaves it open with record 0 in
// lst_header, hands the directory to conversion when it was made for another
// layout or catalog, stamps the version into QOBDEV.DAT, and returns the
// last list number (1000..9999). A directory file whose master record is cut
// short is reported and left alone.
int32_t lst_open_head_file();
// Closes QOBHEAD.DAT when it is open.
void lst_close_head_file();

// Name and notes dialog on record 0 of the open record file `file`, whose
// record buffer is `header`. Returns 0 when left with ESC, 1 when left with
// F10 without a change, 2 when left with F10 and record 0 was written.
int lst_edit_name(int16_t file, ListHeader* header);

// Makes the list in work files 1 and 6 a new numbered list: NNNN.LST (and
// NNNN.ODO when work file 6 holds at least 128 bytes) and a new directory
// record, with the creation date of today; the work files are deleted.
// Returns the new directory record number, or 0 when no list number was
// free (the user is told; the work files are kept). The same as
// lst_enter_list(work 1, work 6, LST_ENTER_STAMP_CREATED).
int32_t lst_create();

// ---------------------------------------------------------------------------
// Writing the list directory
//
// Every program that writes QOBHEAD.DAT does it through the functions
// below, which hold the directory lock while they read what they change and
// write it: a region lock of the open directory file (a byte past any
// directory data, so readers never wait for it), taken with the lock retry
// rule ("File is locked" after more than 9 seconds, ENTER retries, ESC ends
// the program). Between two stations it makes "re-read, then write" one
// step, so that two new lists never land in one record and a record is
// never written over another list after the directory was compacted.
//
// They use the open directory (lst_head_file, opened without the layout
// tests when it is not open) and read records into lst_header, so
// lst_header holds the record last read or written when they return.
// Header arguments may point at lst_header.
//
// Save order: a list's own file is written before its directory record,
// and work files are deleted only once both are made, so a crash at any
// moment leaves the old state or the new one, or a state that
// lst_repair_directory finishes.
// ---------------------------------------------------------------------------

// Takes the directory lock (nested calls count; the last unlock releases
// it). While it is held the record count is taken from the disk again.
void lst_lock_directory();
void lst_unlock_directory();

// The directory record that holds list `list_number` (1000..9999): record
// `hint` is tried first, then every record from 1. 0 when there is none.
int32_t lst_find_record(int32_t list_number, int32_t hint);

// Appends a directory record holding `header` (whose list number must be
// four digits) and raises record 0's last list number to it when it is
// larger (record 0 is read again just before it is written, so the last
// number only grows). Returns the new record number.
int32_t lst_append_record(const ListHeader* header);

// Writes `header` into the record that holds its list number (record
// `hint` tried first: another station may have compacted the directory).
// keep_marks nonzero keeps the copy and transmit marks (bytes 371, 372)
// that record has on disk. Returns the record number, or 0 when no record
// holds that list any more (nothing is written).
int32_t lst_update_record(const ListHeader* header, int32_t hint, int keep_marks);

// Replaces block `block` (1..7: the customer block and the order
// blocks of the saved order defaults) of record 0 with
// `length` bytes of `data` (at most 512; the rest of the block is kept).
// Nothing else of record 0 changes, so its last list number is never set
// back.
void lst_save_master_block(int block, const void* data, int length = LST_BLOCK_SIZE);

// Options of lst_enter_list.
constexpr int LST_ENTER_STAMP_CREATED = 1;  // creation date := today
constexpr int LST_ENTER_KEEP_SOURCES = 2;   // leave the two source files

// Enters a list held in files of the caller's own as a new list under a
// new number, with the lock and the save order of lst_create (which is
// this function on work files 1 and 6):
//   list_file: a ListHeader as record 0, then the 32-byte entries; the
//     caller sets every header byte it wants (an import's customer block
//     and mark at 467, a conversion's catalog id); this function writes
//     only the new list number (and the creation date when asked) into it.
//   hand_file: the 128-byte hand entries; none when it is missing, or null,
//     or shorter than one entry.
// Under the lock: record 0's last list number plus one (wrapping from 9999
// to 1000), skipping numbers that a directory record, a list file or a
// hand-entry file still uses; announce(number), when given, runs then
// (an import shows "importing ... as NNNN.LST"); NNNN.ODO is written (or
// an old one deleted), then NNNN.LST, then the directory record and record
// 0. Both files are written whole (a temporary file renamed over the
// name). The source files are deleted afterwards unless
// LST_ENTER_KEEP_SOURCES. Returns the new directory record number, or 0
// when no number is free (the user is told; nothing is written).
int32_t lst_enter_list(const char* list_file, const char* hand_file, int options,
                       void (*announce)(int32_t number) = nullptr);

// Saves an edited list back over list `list_number` as one step: the new
// list file (list_file: header and entries) and hand entries (hand_file,
// none when missing or shorter than one entry) are written beside the old
// files under staging names, a commit mark is made, the staged files are
// renamed over NNNN.LST and NNNN.ODO (or NNNN.ODO is deleted), and the
// directory record is set from the new header (keeping the record's copy
// and transmit marks when keep_marks is nonzero). A crash before the
// commit mark leaves the old list, one after it the new list, which
// lst_repair_directory finishes. The caller stamps the header first; its
// list number must be list_number. Returns the record number, or 0 when
// the directory holds no list of that number (nothing is written).
int32_t lst_replace_list(int32_t list_number, const char* list_file, const char* hand_file,
                         int32_t hint, int keep_marks);

// Deletes list `list_number` (record `hint` tried first): its directory
// record is marked deleted ("~~~~", its number kept at byte 505 until the
// record is gone), NNNN.LST and NNNN.ODO are deleted, and the directory is
// compacted in place (records whose list number begins with '~' or a later
// character go). list_number 0 removes record `hint` itself (a record
// whose list number is damaged names no files). Returns the record number
// the list had, or 0 when no record holds that list.
int32_t lst_remove_record(int32_t list_number, int32_t hint);

// Finishes at start-up what a crash or a kill interrupted, so that the
// directory and the list files agree (the list manager calls it after
// lst_open_head_file):
// - temporary files of whole-file replacements that no program holds are
//   deleted (current, files, lists and work directories);
// - an edit save that passed its commit mark is completed, staged files of
//   one that did not are deleted;
// - a delete is finished (its files deleted, its record dropped), a
//   record left twice by an interrupted compaction is dropped once, and a
//   record cut short at the end of the file is dropped;
// - a list file that no record names is entered when its header is whole
//   (under the number of its name); one whose header is not whole is
//   reported with a notice and left alone; a hand-entry file without list
//   file or record is deleted;
// - a record whose list file's header says otherwise (the list number and
//   the copy and transmit marks aside) is set from that header, since the
//   list file is always written first.
// Returns the number of repairs made.
int lst_repair_directory();

// 1 when a header is whole: CR LF ending every one of its eight blocks and
// the current layout's format code.
int lst_header_whole(const ListHeader* h);

// Length of a file in bytes, -1 when it does not exist.
long lst_file_size(const char* name);
// Flushes an open record file to the medium, so that a change survives a
// power failure.
void lst_flush(int16_t file);

// The next list number after `last` that no directory record carries (nor
// holds as a deletion in progress) and whose NNNN.LST and NNNN.ODO do not
// exist, wrapping from 9999 to 1000;
// 0 when there is none. used[n - 1000] is nonzero for numbers in the
// directory. Exposed for tests.
int32_t lst_next_free_number(int32_t last, const unsigned char used[9000]);
