// The print programs: printed lists, purchase orders and quote requests on
// the configuration's printer. Everything printed goes through one page gate
// (prt_page_printf, prt_page_tab), which applies the copies and page-range
// rule, opens the printer at the first page that is printed and stops all
// output once ESC halted the printout. The book and CD-ROM edition
// (QOBPRINT) is built from the pieces below; the audiovisual edition reuses
// the gate, the page begin, the dialogs, the order page header body, the
// spooled sections, the hand-entry text, the wrapping and the totals.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "services/bookcat.h"
#include "services/listdir.h"
#include "titles/entries.h"

// Lines per page below this are taken as this (the smallest the
// configuration editor allows).
constexpr int PRT_MIN_LINES_PER_PAGE = 27;
constexpr int32_t PRT_LAST_PAGE = 99999;

// Work memory of one printout, taken when printing begins: the entry text
// areas every edition uses, and the kit text of the book edition.
constexpr int PRT_AREA = 4112;
struct PrtText {
  char lines[PRT_AREA];  // wrapped lines, NUL-ended one after the other
  char entry[PRT_AREA];  // entry text NUL annotation NUL
};
static_assert(sizeof(PrtText) == 8224);
struct PrtWork : PrtText {
  char kit[PRT_AREA];    // kit text of the current title (4096 + NUL used)
};
static_assert(sizeof(PrtWork) == 12336);

// A bounded text builder over a fixed area (the entry texts).
struct PrtAppender {
  char* buf;
  size_t cap;  // bytes available, NUL included
  size_t len;
  void add(const char* s, size_t n) {
    if (len + 1 >= cap) return;
    if (n > cap - 1 - len) n = cap - 1 - len;
    std::memcpy(buf + len, s, n);
    len += n;
    buf[len] = 0;
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  void addf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char tmp[4200];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(tmp, sizeof tmp, fmt, ap);
    va_end(ap);
    if (n > 0) add(tmp, static_cast<size_t>(n) < sizeof tmp ? static_cast<size_t>(n) : sizeof tmp - 1);
  }
  void rtrim() {
    while (len > 0 && buf[len - 1] == ' ') buf[--len] = 0;
  }
};

// Totals of one printout. Sums are 64-bit; they saturate when printed.
struct PrtTotals {
  int64_t titles;
  int64_t quantity;
  int64_t price;       // cents
  int64_t paperbacks;  // quantity of catalog entries with the paperback flag
};

struct PrtState {
  int item;          // main-menu item of the chain (default 4)
  int sub_item;      // default 3; from the command line only for item 6
  int row;           // highlighted row of the list manager
  long record;       // QOBHEAD.DAT record of the list (single mode)
  int marked;        // MARKED mode
  int transmit;      // print before transmitting (TRANSMIT, not cancelled)
  int32_t copies, start_page, end_page, copy_number;
  int32_t page;      // pages begun in the current printout
  int lines;         // lines printed on the current page
  int16_t printer;   // printer file number while printer_open
  int printer_open, halted;
  int annotated;     // printout type: 0 Standard, 1 Annotated
  char kind;         // 'O' order printout, 'L' printed list
  PrtTotals totals;
  char today[9];     // MM/DD/YY
  char now[9];       // HH:MM:SS
  char catalog_date[32];  // "Catalog date:  MM/DD/YY" or empty
  // The page header of the printout in use, printed after every form feed.
  void (*page_header)();
};
extern PrtState prt;

// The list being printed: its header (the list file's record 0, or the
// directory record when the file has none), the current entries and the
// work memory.
extern ListHeader prt_list;
extern ListEntry prt_entry;
extern HandEntry prt_hand;
extern PrtWork* prt_work;  // the book edition's work memory, else null
extern PrtText* prt_text;  // the entry text areas of the work memory
// The title record buffer of the title file while a list prints.
extern TitleRecord prt_title;

// ---------------------------------------------------------------------------
// Start-up, dialogs, exits
// ---------------------------------------------------------------------------

// The start of a print program: start-up (configuration, code tables),
// the command line, the program's own texts (load_texts, may be null), the
// catalog-date caption with its prefix, the screen with its title, and the
// list directory opened. Returns the directory's record count.
int32_t prt_start_up(int argc, char** argv, const char* title, const char* date_prefix, void (*load_texts)());
// The command line into prt (item, sub-item, row, record, MARKED, TRANSMIT),
// today's date and time, copies 1, pages 1..99999, printer flags clear.
void prt_read_command_line();
// "Catalog date:  MM/DD/YY" from a YYMMDD catalog id (empty unless its
// first character is above blank). prefix: the words before the date.
void prt_catalog_date_caption(const char* catalog_id, const char* prefix, char* out, int size);
// Lines per page of the configuration, at least PRT_MIN_LINES_PER_PAGE.
int prt_lines_per_page();

// The single-list dialog in the current window (rows 2-14, columns 19-60):
// returns 1 on F10, 0 on ESC (transmit cleared).
int prt_single_list_dialog(const ListHeader* h);
// The Standard/Annotated menu; returns 0 when ESC was pressed (the caller
// exits), else 1 with prt.annotated set.
int prt_choose_printout_type();
// The marked-mode dialog (window rows 2-23, columns 1-78): the list numbers
// shown, then copies; 1 on F10, 0 on ESC.
int prt_marked_lists_dialog(const char (*numbers)[5], int count);

// Takes the work memory; out of memory ends in the system-error dialog
// under operation (QOBPRINT: "Memory allocation for kit file"). with_kit 0
// takes the entry text areas only (the audiovisual edition).
void prt_alloc_buffers(const char* operation, int with_kit = 1);
void prt_free_buffers();

// Closes the printer when it is open.
void prt_close_printer();

// ---------------------------------------------------------------------------
// The page gate
// ---------------------------------------------------------------------------

// Formats and prints a text through the gate. Polls the keyboard first: ESC
// closes the printer and halts the printout for good.
void prt_page_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Pads to the column (0-based) through the gate.
void prt_page_tab(int column);
// Prints the text so that it ends at column 78 (placed at 79 minus length).
void prt_page_right(const char* text);
// The first step of every page header: counts the page, decides printing or
// bypassing, opens the printer with its setup codes at the first page that
// is printed, and shows the progress line. Returns 1 when printing.
int prt_page_begin();
// Form feed, then the page header in use.
void prt_new_page();
// Sends the comma-separated byte values of a printer string with Lpchr.
void prt_send_setup_codes(const char* text);

// ---------------------------------------------------------------------------
// Entries (book and CD-ROM)
// ---------------------------------------------------------------------------

// Item number of a catalog entry as printed: check character filled in,
// seven blanks when the number is not valid.
void prt_item_text(const char* item6, char out[8]);
// The item line: item (width item_width), first wrapped line (width
// first_width), binding or format, quantity, priority mark, unit price
// (width 7), extended price (width 9).
void prt_item_line(const char* item, int item_width, int first_width, const char* first_line,
                   const char* binding, int quantity, char priority, int32_t price);
// Prints the wrapped lines of prt_text: page break when the entry does not
// fit, the item line, then the other lines indented by three blanks.
void prt_print_wrapped(int count, const char* item, int item_width, int first_width, const char* binding,
                       int quantity, char priority, int32_t price);

// The line of an entry whose title is not in the current catalog.
void prt_missing_line(const char* item, int item_width, int first_width, const char* binding, int quantity,
                      char priority, int32_t price);

void prt_catalog_item(int16_t title_file, int16_t kit_file, char title_type);
void prt_missing_item();
void prt_odo_item();

// Entry texts into prt_work->entry (entry, NUL, annotation, NUL).
void prt_build_annotated_entry(const void* title_record, int record_length, char title_type);
// The text of a hand entry from its fixed fields (author 20, title 50,
// publisher 15) and the hyphenated ISBN (13, blank or empty for none).
void prt_build_odo_entry(const char* author, const char* title, const char* publisher, const char* isbn13);
// The text of the kit field with that tag (searched from the current
// position, tags in ascending order), or "". prt_kit_rewind starts over.
const char* prt_find_marc_field(const char* tag);
void prt_kit_rewind();
// The length of the kit text in prt_work->kit (at least the 35 bytes a
// record is padded to).
void prt_set_kit_length(int len);
// Wraps prt_work->entry into prt_work->lines; returns the number of lines.
int prt_wrap_entry();
int prt_wrap_text(int first_width, int next_width, int annotation_width);
// Wrapped line i (0-based).
const char* prt_wrapped_line(int i);

// ---------------------------------------------------------------------------
// Printed lists and the pieces page headers share
// ---------------------------------------------------------------------------

void prt_list_page_header();
void prt_list_totals();
// The totals of a printed list with its box: the star line, the middle
// lines, the star line again with the currency caption.
void prt_list_totals_box(const char* star_line, const char* const* middle, int count);
int prt_has_notes(const ListHeader* h);
int prt_has_name_or_notes(const ListHeader* h);
// "  List name:" at the column, " List notes:" below it, notes 14 further.
void prt_list_name_and_notes(const ListHeader* h, int column);
// "PAGE n" ending at column 78, and the line end.
void prt_page_number();
// The currency caption line, a blank line and the column heading.
void prt_column_heading(const char* left, const char* right);
// A line of 79 '-'.
void prt_rule();
// "Total titles:" and "Total quantity:" lines.
void prt_titles_and_quantity();
void prt_add_to_totals(int16_t quantity, int32_t price, int paperback);
// A money amount (64-bit cents) for a field of the width, saturated.
const char* prt_money(int64_t cents, int width);

// What an edition of the print program plugs into the printing of a list.
struct PrtEdition {
  void (*open_catalog)();   // after the list's catalog id was checked
  void (*close_catalog)();
  // 1 when the entry just read (prt_entry, or prt_hand when hand) belongs
  // to this printout; null: every entry does.
  int (*in_printout)(int hand);
  void (*print_entry)(int hand);  // prints it and adds it to the totals
  void (*order_spec_pages)();
  void (*order_entry_header)();
  void (*order_totals)();
  void (*list_page_header)();
  void (*list_totals)();
};

// One list, one copy (prt.kind set by the caller): the entries of the list
// file, then its hand entries; before the first one the first page (an
// order's specifications pages, or the printed-list header); after the last
// the totals and a form feed. A list without an entry in the printout
// prints nothing.
void prt_print_list_with(const PrtEdition* edition);
void prt_print_list();

// ---------------------------------------------------------------------------
// Order printouts
// ---------------------------------------------------------------------------

// Loads the vendor's letterhead (the address lines of the order texts).
void prt_load_letterhead();
// Kinds: '1' first page, 'C' continuation of the specifications, 'D' page
// of entries.
void prt_order_page_header(char kind);
void prt_order_entry_header();
// Steps from the customer number to the rule line of an order page header;
// po_offset: the header field printed as the PO number.
void prt_order_header_body(char kind, int po_offset, const char* heading_left, const char* heading_right);
// The first page: header '1', the six sections, the work file removed.
void prt_order_spec_pages();

// A section is written to the work file, then placed: kept together when
// it fits on the rest of the page; continuation prints the header of a
// further page.
void prt_spool_open();
void prt_spool_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void prt_spool_tab(int column);
void prt_spool_place(void (*continuation)());
void prt_spool_remove();

// An option (1..16) counts as chosen on paper when its byte is '*', 'A'
// or 'B'.
int prt_option_chosen(int n);

void prt_processing_options();
void prt_invoice_specs();
void prt_process_specs();
void prt_electronic_specs();
// The electronic data and bar code section from the texts of key, with the
// edition's label position lines (not printed in the shortened form).
void prt_electronic_specs_with(const char* key, void (*label_lines)(), void (*continuation)());
void prt_call_number_specs();
void prt_special_instructions();
void prt_special_instructions_with(void (*continuation)());

const char* prt_accession_text();
const char* prt_theft_text();
const char* prt_symbology_text();
// The printed name of an invoice or quote sequence letter.
const char* prt_sequence_name(char letter, char status, char title_type);

// The order totals: titles, quantity, price, processing cost and grand
// total (or the note that the cost follows the customer's file), and the
// signature line.
void prt_order_totals_with(int64_t processing_cost, int on_file);
void prt_order_totals();

// ---------------------------------------------------------------------------
// Program
// ---------------------------------------------------------------------------

int prt_main(int argc, char** argv);
[[noreturn]] void prt_chain_back();
