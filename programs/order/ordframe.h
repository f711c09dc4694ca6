// The frame every order program shares: command line, the four copies of
// the list's header, the step menu with its done/next markers, the
// questions and choice lists of the step screens, saving a block as a
// default in record 0 of QOBHEAD.DAT, the totals, the final save and the
// ways out. An edition (book, CD-ROM, audiovisual) describes its steps in
// an OrdEdition and runs ord_program_main.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/listdir.h"

// Exit keys a step returns (ent_field exit codes).
constexpr int ORD_STEP_ESC = 'E';  // left without a commit
constexpr int ORD_STEP_F10 = '0';  // committed

struct OrdEdition {
  const char* program;        // "QOBORDER": the title line
  int steps;                  // 8 book, 7 CD-ROM
  int window_bottom;          // last interior row of the main window
  int legend_row;             // window row of the key legend and the loading line
  char default_type;          // title type when the command line has none
  // Text of step i (1..steps) for the order status ('o' or 'f').
  void (*step_text)(int step, char status, char* out, size_t size);
  // Runs step i; returns its exit key (ORD_STEP_F10 or ORD_STEP_ESC).
  int (*run_step)(int step);
  // With option 1 ("use options on my file") the steps 3 to 6 count as done.
  int option1_skips_steps;
  const char* print_program;  // "QOBPRINT"
  // Runs after a new order took its blocks from the defaults (may be null).
  void (*after_defaults)();
  int cd_rom;                 // the CD-ROM edition's layout and rules
  int audiovisual;            // audiovisual entries: audio items instead of paperbacks
};

// What the program was started for and where it stands.
struct OrdState {
  const OrdEdition* ed;
  int item, sub_item;  // main-menu item and sub-item
  int row;             // the list manager's highlighted row
  long record;         // the list's record in QOBHEAD.DAT
  int choice;          // prepare choice: 1 examine, else new information
  char status;         // 'o' purchase order, 'f' JMX Quote request
  char title_type;     // '1' book, '2' CD-ROM, '4' audiovisual
  int examine;
  int next_step;       // lowest step not yet done (1..steps + 1)
  int32_t count;       // records of the directory
};
extern OrdState ord;

// The header copies besides the I/O record (lst_header, the record buffer
// of QOBHEAD.DAT): the saved defaults (record 0), the copy the screens
// edit and the copy each step's F10 commits to.
extern ListHeader ord_defaults;
extern ListHeader ord_edit;
extern ListHeader ord_committed;

// The texts of items that do not apply.
extern const char ORD_NOT_APPLICABLE[];  // "not applicable for your options"
extern const char ORD_ON_FILE[];         // "as on file at Varnock"

int ord_program_main(const OrdEdition* ed, int argc, char** argv);

// 1 on a JMX Quote request.
inline int ord_quote() { return ord.status == 'f'; }
// 1 when the committed copy uses the options on the vendor's file (option
// 1). CD-ROM orders have no such option: their book-only bytes count as
// blank.
int ord_on_file();

// Byte ranges of the copies.
char* ord_edit_bytes();
int ord_differs(const ListHeader* a, const ListHeader* b, int offset, int length);
void ord_commit(int offset, int length);   // edit -> committed
void ord_restore(int offset, int length);  // committed -> edit
// Offset of block n (0..7).
constexpr int ord_block(int n) { return n * LST_BLOCK_SIZE; }
constexpr int ORD_BLOCK_BYTES = 510;

// A step that committed with F10 raises the next-step number.
void ord_raise_next_step(int to);

// ---------------------------------------------------------------------------
// Questions and keys
// ---------------------------------------------------------------------------

// A question in a window without border (lines split at '\n'), preset with
// dflt ('Y' or 'N'), asked again until answered with ENTER. Returns 1 for
// Y, 0 for N, -1 for ESC. top is the screen row of the first line.
int ord_ask(const char* question, char dflt, int top = 22);
// " Cancel changes to this screen (Y/N)?  " (default N): 1 for Y.
int ord_ask_cancel_changes();
// The default-saving rule for block n (1..7): when the block of the edit
// copy differs from the defaults, asks question (default Y); Y saves it
// as the default. Returns 0 when ESC was pressed (back to the screen).
int ord_offer_default(int block, const char* question);
extern const char ORD_SAVE_QUESTION[];
// Writes block n (1..7) of the defaults copy into record 0 of QOBHEAD.DAT
// (only that block; record 0 is read again just before) and reads the
// list's record again into the I/O record.
void ord_save_default_block(int block);  // " Save above information for future purchase orders (Y/N)?  "

// A hidden one-character key field at (row, col) of the current window;
// returns the exit code (EK_ENTER with a typed character).
int ord_key(int row, int col, const char* options);
// A closing prompt ("F10 save and continue:  " and the like) at (row, col);
// returns the exit key.
int ord_prompt(int row, int col, const char* text, const char* options);

// An item of a summary screen waiting for its key: the row highlighted
// (columns 1-77), "ENTER selects." in the legend on legend_row from
// legend_col, a hidden key field at (key_row, 76). Returns the exit key.
int ord_item_key(int row, int legend_row, int key_row, int legend_col = 19);
// The closing prompt "F10 save and continue:  " at (row, 1); an empty
// answer or a typed key shows "arrows or F10 or ESC" and asks again.
int ord_closing_prompt(int row, const char* options);

// The key legend of the step screens at window row `row`: arrows highlight,
// F10 saves and continues, ESC cancels; with `enter` also "ENTER selects.".
void ord_legend(int row, int enter);

// Highlights columns left..right of a window row (or paints it back).
void ord_highlight(int row, int left, int right, int on);

// ---------------------------------------------------------------------------
// Choice lists
// ---------------------------------------------------------------------------

constexpr int ORD_CHOICES_MAX = 12;

// A choice list in its own window: the caption on row 0, the texts from
// row 2 at column 7 (a text with '\\' takes two rows), the bar on `start`
// (the first choice when out of range), up/down/Home/PgUp/End/PgDn move,
// ENTER takes, ESC leaves. Returns the index or -1. top..bottom, left..right
// are the screen rows and columns of the window's interior; bottom < 0
// makes the window as high as its texts need. With width > 0 the texts
// stand at column `col` as "%-*.*s" of that width, the bar over them.
int ord_choose(int top, int bottom, int left, int right, const char* caption, const char* const* texts,
               int n, int start, int col = 7, int width = 0);
// A key of a choice bar over choices 0..n-1: up, down, Home and PgUp
// (first), End and PgDn (last) move it; any other key shows "arrows or
// ENTER or ESC".
void ord_move_choice(int key, int* choice, int n);
// The number of choices of a text-table row: the texts before the first one
// that does not begin with a printable character, at most max.
int ord_row_choices(const char* const* row, int max);
// A row without any choice (missing from QOBORDER.DAT): the notice that
// says which, and 1. Else 0.
int ord_no_choices(int n, const char* key, int row);

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------

// Edits a fixed-width header field at (row, col) of the current window,
// preset with its text, and stores the result blank-padded. Returns the
// exit key.
int ent_fixed_field(char* field, int row, int col, int width, int minlen, const char* options);
// The empty-field mark on a field whose first character is a blank or lower.
void ent_show_empty_field(const char* field, int row, int col, int width);
// 1 when a field counts as blank (its first byte is a blank or lower).
int ord_blank(const char* field);
// Prints a field as "%-*.*s" with bytes below a blank shown as blanks.
void ord_print_field(int row, int col, const char* field, int width);

// ---------------------------------------------------------------------------
// Totals, save and leaving
// ---------------------------------------------------------------------------

// pb_ counts the paperbacks of a book list, the audio items of an
// audiovisual list (saved in the same fields).
struct OrdTotals {
  int64_t titles, quantity, price, pb_titles, pb_quantity;
};

// The totals of the list's files NNNN.LST and NNNN.ODO; hand entries are
// never paperbacks (nor audio items).
OrdTotals ord_accumulate_totals();
// Writes the totals and the processing cost into the edit copy, then the
// edit copy as record 0 of the list file and as the list's directory
// record (its copy and transmit marks kept). Returns 0 when the list is no
// longer in the directory (nothing written).
int ord_save_header(const OrdTotals& t, int64_t processing_cost);

// The finish's totals window, the print question, the save and the chain.
// cost is the edition's processing cost of the edit copy. Returns when
// the finish is left with ESC or there are no titles.
void ord_finish(void (*derive_and_blank)(), int64_t (*cost)(const OrdTotals&));

// The finish's print question "Print this <what> (Y/N)?  " at (row, col)
// of the current window, default Y, asked until answered: 1 Y, 0 N, -1 ESC.
int ord_ask_print(int row, int col, const char* what);
// The final save, then "Loading print program ....." (print) or "Loading
// edit program ....." on window row `row` and the chain. When the list is
// no longer in the directory nothing is saved and the list manager starts.
[[noreturn]] void ord_save_and_chain(const OrdTotals& t, int64_t processing_cost, int print, int row);

[[noreturn]] void ord_chain_manager();
[[noreturn]] void ord_chain_print();
