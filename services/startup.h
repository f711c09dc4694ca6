// Program start-up: command line, critical-error handler, colours, the
// configuration file QOBDEV.DAT, the catalog path table, the currency
// caption and the catalog version file QOBVER.DAT.
//
// Every program's main begins with
//     cat_program_start(argc, argv, loaders...);
// and then reads what it needs from the globals below. All values are set
// once at start-up (the utilities program runs cat_init_paths and
// cat_read_version_file again after rewriting QOBDEV.DAT).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Program version
// ---------------------------------------------------------------------------

// The version written into lists and QOBDEV.DAT and shown in title lines
// (four characters, the blank included).
inline constexpr char QOB_PROGRAM_VERSION[] = "6.1 ";

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

constexpr int CAT_MAX_ARGS = 32;
constexpr int CAT_ARG_LEN = 128;  // longer arguments are cut

// Arguments after the program name, upper-cased, NUL-ended.
extern int cat_argc;
extern char cat_argv[CAT_MAX_ARGS][CAT_ARG_LEN];

// The program's Do-Not-Exceed flag: 1 when any argument is "NO_DNE_MSG".
extern int cat_dne_flag;

// Argument i (1-based) as an integer (leading blanks, sign, digits, as atoi);
// dflt when there is no such argument.
int cat_arg_int(int i, int dflt);

// 1 when any argument equals word (already upper-cased).
int cat_has_arg(const char* word);

// Reads the command line into cat_argc, cat_argv and cat_dne_flag.
void cat_read_command_line(int argc, char** argv);

// ---------------------------------------------------------------------------
// Start-up entry point
// ---------------------------------------------------------------------------

// The start-up of every program but the installer, in this order: read the
// command line; install err_critical_handler; cfg_load_colors;
// cat_init_paths (reads QOBDEV.DAT; a file too short or of another version
// ends the program with exit code 0); code_tables() and stop_words() when
// given (pass cat_load_table_file and cat_load_stop_file in the programs
// that load them, nullptr elsewhere); cat_read_version_file.
void cat_program_start(int argc, char** argv, void (*code_tables)() = nullptr,
                       void (*stop_words)() = nullptr);

// ---------------------------------------------------------------------------
// Critical errors
// ---------------------------------------------------------------------------

// Answers of the critical-error handler.
constexpr int CAT_CRIT_RETRY = 1;
constexpr int CAT_CRIT_ABORT = 2;

// The device-fault prompt on screen row 24 (" ENTER retry     ESC abort").
// deverror: bit 15 clear for a disk error, the drive number (0 = A:) in the
// low byte; errcode: the DOS critical-error code (0 write-protected,
// 2 not ready, ...). ENTER answers CAT_CRIT_RETRY. ESC clears the screen and
// answers CAT_CRIT_ABORT, after which the failing operation ends the program
// through the fatal path (files closed, exit code 3).
int err_critical_handler(int deverror, int errcode);

// The row-24 text of the prompt (80 characters and a NUL), for tests.
void cat_critical_text(int deverror, int errcode, char out[81]);

// ---------------------------------------------------------------------------
// Configuration file QOBDEV.DAT
// ---------------------------------------------------------------------------

constexpr int CFG_TEXT = 46;  // text values: NUL-ended buffers of 46 bytes

// The configuration values, one set per program. Directories end in '\' or
// ':' (or are empty) and may begin with '*' (shared files on a network).
struct DeviceConfig {
  char version[5];              // line 0, e.g. "6.1 "
  int16_t param_count;          // line 1: 21, 20 or 18
  char storage[7];              // line 2: six letters, 'H' = hard disk
  char cdrom_dir[CFG_TEXT];     // line 3
  char fixed_dir[CFG_TEXT];     // line 4
  char files_dir[CFG_TEXT];     // line 5: QOBHEAD.DAT
  char lists_dir[CFG_TEXT];     // line 6: NNNN.LST, NNNN.ODO
  char temp_dir[CFG_TEXT];      // line 7: work files
  char diskette[CFG_TEXT];      // line 8
  char printer[CFG_TEXT];       // line 9
  int16_t lines_per_page;       // line 10 (absent for counts 18 and 20)
  char printer_init[CFG_TEXT];  // line 11: comma-separated byte values
  char printer_exit[CFG_TEXT];  // line 12
  int16_t modem_port;           // line 13: port index, 0 = COM1, 1 = COM2
  int32_t baud;                 // line 14: 0 when blank
  char modem_init[CFG_TEXT];    // line 15
  char modem_reset[CFG_TEXT];   // line 16
  char phone[CFG_TEXT];         // line 17
  int16_t block_size;           // line 18: 1024 or 128
  char currency_name[11];       // line 19: case kept, empty = U.S. dollars
  char currency_rate[8];        // line 20: local units per U.S. dollar
};

extern DeviceConfig cfg_device;

// The configuration file's name (current directory).
inline constexpr char CFG_DEVICE_FILE[] = "QOBDEV.DAT";

// The labels written after column 40 of lines 0 to 20.
extern const char* const cfg_device_labels[21];

// Sets cfg_device to the defaults (version "6.1 ", storage "RRRRRR",
// 60 lines per page, block size 1024, everything else empty or 0).
void cfg_device_defaults(DeviceConfig* cfg);

// Takes one line of QOBDEV.DAT as Lineinput returned it. *logical is the
// logical line number (0 for the first line); it advances by one, or by two
// at the missing lines-per-page line of a count-18 or count-20 file.
void cfg_take_device_line(DeviceConfig* cfg, int* logical, const char* line);

// 1 when the version begins with "4.", "5.", "6.0" or "6.1".
int cfg_version_accepted(const char* version);

// Reads QOBDEV.DAT into cfg_device. A file too short (fewer than 19 logical
// lines) or of an unaccepted version shows its message and ends the program
// with exit code 0.
void cfg_read_device_file();

// Writes the program version "6.1 " as the version of QOBDEV.DAT (and of
// cfg_device) when the file's version does not begin with "6.1": in place
// when the first line has at least four characters before its line end;
// otherwise the first line is replaced and the other lines are kept.
void cfg_stamp_version();

// ---------------------------------------------------------------------------
// Catalog path table and the other names
// ---------------------------------------------------------------------------

constexpr int CAT_PATH = 80;  // directory (at most 45) + file name

// Full names, each directory + file name. Catalog files use the fixed-data
// directory when their group's storage letter is 'H', else the CD-ROM
// directory; a leading '*' of the directory is kept (shared open), except in
// program_dir.
struct CatalogPaths {
  // group 1
  char bookmisc[CAT_PATH];     // BOOKMISC.DAT
  char cdromptr[CAT_PATH];     // CDROMPTR.DAT
  // group 2
  char keyword_ptr[CAT_PATH];  // KEYWORD.PTR
  char keyword_idx[CAT_PATH];  // KEYWORD.IDX
  char dewey_idx[CAT_PATH];    // DEWEY.IDX
  // group 3
  char bookno_idx[CAT_PATH];   // BOOKNO.IDX
  char isbn_idx[CAT_PATH];     // ISBN.IDX
  char lc_idx[CAT_PATH];       // LC.IDX
  // group 4
  char booktitl[CAT_PATH];     // BOOKTITL.DAT
  char setfile_dat[CAT_PATH];  // SETFILE.DAT
  char setfile_idx[CAT_PATH];  // SETFILE.IDX
  char setfile_bkx[CAT_PATH];  // SETFILE.BKX
  char bookfile[CAT_PATH];     // BOOKFILE.DAT
  char avan[CAT_PATH];         // AVAN.DAT
  char avptr[CAT_PATH];        // AVPTR.DAT
  char avix[CAT_PATH];         // AVIX.IDX
  char avset[CAT_PATH];        // AVSET.IDX
  // group 5
  char bookkit[CAT_PATH];      // BOOKKIT.DAT
  // group 6
  char qobstop[CAT_PATH];      // QOBSTOP.DAT
  char qobtable[CAT_PATH];     // QOBTABLE.DAT
  char qoborder[CAT_PATH];     // QOBORDER.DAT
  char program_dir[CAT_PATH];  // the directory alone, leading '*' removed
  // other names
  char qobver[CAT_PATH];       // QOBVER.DAT: fixed data when groups 1-4 and
                               // 6 are all 'H', else the CD-ROM directory
  char qobhead[CAT_PATH];      // QOBHEAD.DAT in the files directory
  char list0000_lst[CAT_PATH]; // 0000.LST in the lists directory
  char list0000_odo[CAT_PATH]; // 0000.ODO in the lists directory
  char work[6][CAT_PATH];      // $$$$$$$$.1 .. $$$$$$$$.6 in the temp
                               // directory: work[0] is $$$$$$$$.1
};

extern CatalogPaths cat_paths;

// Builds cat_paths from a configuration (no file access).
void cat_build_paths(const DeviceConfig* cfg, CatalogPaths* paths);

// ---------------------------------------------------------------------------
// Currency
// ---------------------------------------------------------------------------

// A local currency is in use when the currency name begins with a character
// above blank. Prices in U.S. dollars d are shown as d x rate / unit,
// followed by the suffix in captions ("(000)" for unit 1000).
extern double cat_currency_rate;   // local units per U.S. dollar, 1.0
extern double cat_price_unit;      // display unit, 1.0
extern char cat_currency_suffix[16];
extern char cat_currency_caption[64];  // "all prices U.S. dollars", ...

// 1 when a local currency is in use.
int cat_local_currency();

// Works out rate, unit, suffix and caption from a currency name and rate
// text. A rate of 0 or below, or one that is not a number, counts as no
// local currency: rate 1, unit 1 and "all prices U.S. dollars".
void cat_set_currency(const char* name, const char* rate_text);

// ---------------------------------------------------------------------------
// NO_DNE_MSG pair, catalog id, title record length
// ---------------------------------------------------------------------------

// cat_no_dne_msg[cat_dne_flag] goes as the last "%s" of every command line a
// program builds, so the Do-Not-Exceed flag travels from program to program.
extern const char* const cat_no_dne_msg[2];

// The catalog id YYMMDD of QOBVER.DAT; empty when the file is missing or
// holds fewer than 8 bytes.
extern char cat_catalog_id[7];

// Record length of BOOKTITL.DAT: 160, or 128 for the older catalog layout.
extern int16_t cat_title_reclen;

// Defaults, QOBDEV.DAT, path table, currency and the NO_DNE_MSG pair.
void cat_init_paths();

// Reads the catalog id and decides the title record length.
void cat_read_version_file();

// The catalog id from the first record of QOBVER.DAT (bytes read n): empty
// when n < 8, else the characters 6-7, 0-1 and 3-4.
void cat_catalog_id_from(const char* record, int n, char id[7]);

// The title record length rule from the two file sizes (-1 = missing).
int16_t cat_title_reclen_for(long bookmisc_size, long booktitl_size);
