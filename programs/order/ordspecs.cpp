// Step 3 (invoice or quote specifications) and step 4 (processing and
// catalog record specifications).
#include <algorithm>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordinput.h"
#include "programs/order/ordsteps.h"
#include "programs/order/ordtext.h"

namespace {

// Runs two steps of an order, each a list of items whose values appear beside their labels and are
// changed in small dialogs. The dialogs write to the edited order bytes, and the summaries are
// redrawn from those bytes after each one. The cursor index counts the items, with one more
// position for the closing prompt, and the functions that look for a missing value return an index
// of the same kind. F10 is refused until these functions find nothing missing, then the step's
// block is committed; ESC restores it. The second step first derives which items apply and loads
// the choice texts, which it releases on leaving.
int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
// Base of the edited record, indexed with the OB_ offsets. Writes through it stay provisional
// until the step commits its block.
char* b() { return ord_edit_bytes(); }

// ---------------------------------------------------------------------------
// Step 3
// ---------------------------------------------------------------------------

constexpr int kBlock3 = 3 * LST_BLOCK_SIZE;

// The letters are stored as they stand, and their order is the order of the rows in
// sequence_dialog.
const char* sequence_letters() { return ord_cd_list() ? "TP" : ord_quote() ? "TADE" : "TA"; }

// On a book purchase order with the options on file neither value is asked.
bool invoice_on_file() { return !ord_quote() && ord_on_file(); }

const char* sequence_name(char c) {
  if (ord_cd_list()) return c == 'P' ? "Publisher" : "Title";
  if (ord_quote()) {
    switch (c) {
      case 'T': return "Title/Author";
      case 'A': return "Author/Title";
      case 'D': return "Dewey/Title";
      case 'E': return "Dewey/Author";
      default: return "";
    }
  }
  // A purchase order offers title and author but also accepts the Dewey letters of a quote: 'D' is
  // shown as "Title" and 'E' as "Author".
  return c == 'T' || c == 'D' ? "Title" : c == 'A' || c == 'E' ? "Author" : "";
}

bool sequence_valid(char c) {
  // strchr also finds the terminating zero of a string, so without this test a zero byte would
  // count as a valid sequence.
  if (c == 0) return false;
  return std::strchr(ord_cd_list() ? "TP" : "ADET", c) != nullptr;
}

// The result doubles as a cursor position: 0 for copies, 1 for sequence, 2 for the closing prompt
// when nothing is missing. With the options on file neither value is checked.
int first_invalid_invoice() {
  if (invoice_on_file()) return 2;
  if (b()[OB_COPIES] < '1' || b()[OB_COPIES] > '9') return 0;
  if (!sequence_valid(b()[OB_SEQUENCE])) return 1;
  return 2;
}

void show_invoice_values() {
  if (invoice_on_file()) {
    // The format pads and cuts to 34 characters, so a shorter value fully overwrites a longer one.
    vid_printf_at(5, 42, "%-34.34s", ORD_ON_FILE);
    vid_printf_at(6, 42, "%-34.34s", ORD_ON_FILE);
    return;
  }
  char c = b()[OB_COPIES];
  vid_printf_at(5, 42, "%c", c >= '1' && c <= '9' ? c : ' ');
  vid_printf_at(6, 42, "%-34.34s", sequence_name(b()[OB_SEQUENCE]));
}

void copies_dialog() {
  vid_open_window(13, 14, 54, 76, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Number of copies:\n (2 recommended)");
  char c = b()[OB_COPIES];
  ent_preset("%c", c >= '1' && c <= '9' ? c : ' ');
  ent_field(0, 20, 1, 0, "#jklFET");
  if (ent_exit_code == EK_ENTER || ent_exit_code == EK_EMPTY) {
    char t = ent_text[0];
    // Anything but 1 to 9 is stored as a blank, which first_invalid_invoice reports as a missing
    // number. Leaving the field with another key keeps the old value.
    b()[OB_COPIES] = t >= '1' && t <= '9' ? t : ' ';
  }
  vid_close_window();
}

void sequence_dialog() {
  const char* letters = sequence_letters();
  int n = static_cast<int>(std::strlen(letters));
  const char* names[4];
  for (int i = 0; i < n; ++i) names[i] = sequence_name(letters[i]);
  // The left edge makes the window one column wider than its longest row. For a quote a row takes
  // 12 columns of caption, a blank, 12 of name and a blank, 26 in total, and columns 50 to 76 give
  // 27.
  int top = 14, left = ord_cd_list() ? 53 : ord_quote() ? 50 : 56;
  vid_open_window(top, top + n - 1, left, 76, vid_role[VID_ROLE_MSG_BACKGROUND]);
  for (int i = 0; i < n; ++i) vid_printf_at(i, 0, "%s %s ", i == 0 ? " Sequence:  " : "            ", names[i]);
  char cur = b()[OB_SEQUENCE];
  int at = 0;
  // On a purchase order the list has two rows but four letters are valid, so 'E' starts on the
  // author row like 'A'. Elsewhere the row is the letter's place in the list, or the first row if
  // it is not there.
  if (!ord_cd_list() && !ord_quote()) at = cur == 'A' || cur == 'E' ? 1 : 0;
  else if (const char* p = cur ? std::strchr(letters, cur) : nullptr) at = static_cast<int>(p - letters);
  // Remembered so that ENTER can tell a real move from none: a stored 'E' on a purchase order
  // stays 'E' if the bar did not move, although the row under it stands for 'A'.
  int start = at;
  int width = 0;
  for (int i = 0; i < n; ++i) width = std::max(width, static_cast<int>(std::strlen(names[i])));
  // The bar covers the name with a blank each side, " Title  " as wide as
  // " Author "; on a CD-ROM order " Publisher " is wider than " Title  ".
  auto bar_right = [&](int i) {
    int w = ord_cd_list() ? std::max(8, static_cast<int>(std::strlen(names[i])) + 2) : width + 2;
    // The bar starts at column 12, so "Author" with its two blanks ends at 12 + 8 - 1 = 19, and
    // "Publisher" on a CD-ROM order ends at 12 + 11 - 1 = 22.
    return 12 + w - 1;
  };
  for (;;) {
    ord_highlight(at, 12, bar_right(at), 1);
    int key = ord_key(0, 76 - left, "AcoI*XCETUDHNPQ0");
    ord_highlight(at, 12, bar_right(at), 0);
    if (key == EK_ESC) break;
    if (key == EK_EMPTY) {
      // ENTER without a move keeps a letter that is valid as it stands.
      if (at != start || !sequence_valid(cur)) b()[OB_SEQUENCE] = letters[at];
      break;
    }
    switch (key) {
      case EK_UP: if (at > 0) --at; break;
      case EK_DOWN: if (at < n - 1) ++at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = n - 1; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  vid_close_window();
}

}  // namespace

int ord_step_invoice_specs() {
  vid_open_window(8, 20, 1, 78, text_attr());
  vid_printf_at(2, 1, "Specifications for %s", ord_quote() ? "JMX Quote" : "invoices:");
  vid_printf_at(5, 0, " Number of copies ....................");
  vid_printf_at(6, 0, " Sequence ............................");
  show_invoice_values();
  ord_legend(12, 0);
  // Starts on the first value still missing, or on the closing prompt if both are there.
  int at = first_invalid_invoice(), result;
  for (;;) {
    // The arrow keys move at without checking, and this clamp brings it back into 0 to 2 before it
    // is used as a row.
    if (at < 0) at = 0;
    if (at > 2) at = 2;
    int key;
    if (at < 2) {
      key = ord_item_key(at + 5, 12, 0);
      if (key == EK_EMPTY) {
        if (invoice_on_file()) {
          err_notice("%s", ORD_NOT_APPLICABLE);
        } else if (at == 0) {
          copies_dialog();
        } else {
          sequence_dialog();
        }
        show_invoice_values();
        // Goes on to the next item even if the dialog was left with ESC; a value still missing is
        // caught at F10. With the options on file there is nothing to ask, so the cursor goes to
        // the closing prompt.
        at = invoice_on_file() ? 2 : at + 1;
        continue;
      }
    } else {
      key = ord_closing_prompt(9, "AoI*FETUHP0");
    }
    if (key == EK_F10) {
      int bad = first_invalid_invoice();
      if (bad == 0) {
        err_notice("enter number of copies");
        at = 0;
        continue;
      }
      if (bad == 1) {
        err_notice("specify title or author sequence");
        at = 1;
        continue;
      }
      // If the question is not completed the step stays open and nothing is committed.
      if (!ord_offer_default(3, ORD_SAVE_QUESTION)) continue;
      ord_commit(kBlock3, ORD_BLOCK_BYTES);
      ord_raise_next_step(4);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (ord_differs(&ord_edit, &ord_committed, kBlock3, ORD_BLOCK_BYTES) && !ord_ask_cancel_changes()) continue;
      ord_restore(kBlock3, ORD_BLOCK_BYTES);
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_UP: --at; break;
      case EK_DOWN: ++at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = 2; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  vid_close_window();
  return result;
}

// ---------------------------------------------------------------------------
// Step 4
// ---------------------------------------------------------------------------

namespace {

constexpr int kBlock4 = 4 * LST_BLOCK_SIZE;
const char kProcessKey[] = "book process specifications";

// The letter byte of each item (-1: no letter) and its last letter.
const int kLetterAt[6] = {OB_POCKET_LOCATION, -1, OB_ACCESSION_CHOICE, OB_BORROWER_CARD, OB_ALPHA_CARDS, OB_THEFT};
const char kLastLetter[6] = {'D', 0, 'C', 'B', 'C', 'C'};

// Reads what ord_derive_package_items worked out at the start of step 4. The accession item, index
// 2, is asked in each case, so callers test for it separately.
bool applies(int i) { return ord_package_items[i] != 0; }

// Must not be called for item 1, whose offset is -1. A blank or a letter past the item's last one
// counts as no choice.
bool letter_ok(int i) {
  char c = b()[kLetterAt[i]];
  return c >= 'A' && c <= kLastLetter[i];
}

// The first item that still needs a choice, the lowest index winning;
// 6 when none. With `opened` the pocket lines count too.
int first_needed(bool opened) {
  int m = 6;
  // Running downward lets a lower index overwrite a higher one, so with items 2 and 5 both missing
  // the result is 2.
  for (int i = 5; i >= 0; --i) {
    if (i == 1) {
      // Blank pocket lines draw the cursor only if a later item is missing too; by themselves they
      // leave the result at 6. F10 passes false, so they do not hold up the closing.
      if (opened && applies(1) && ord_blank(b() + OB_POCKET_MSG1) && m < 6) m = 1;
      continue;
    }
    if ((i == 2 || applies(i)) && !letter_ok(i)) m = i;
  }
  return m;
}

std::string summary(int i) {
  if (i != 2 && !applies(i)) {
    if (ord_on_file()) return ORD_ON_FILE;
    // Alphabetizing starts at $1000.00. The committed total is read with two decimals scaled in,
    // so 1000.00 becomes 100000, and divided by 100 gives 1000, which no longer brings up this
    // text.
    if (i == 4 && pu_text_to_scaled(ord_committed.dir.total_price, 10, 2) / 100 <= 999)
      return "not available under $1000.00";
    return ORD_NOT_APPLICABLE;
  }
  // The pocket lines have no letter, so this return must stay ahead of letter_ok.
  if (i == 1) return ord_field_text(&ord_edit, OB_POCKET_MSG1, 30);
  if (!letter_ok(i)) return "";
  char c = b()[kLetterAt[i]];
  if (i == 4 && c == 'C') {
    // For a method of the user's own, the first line that does not begin with a blank is shown.
    // The cast keeps characters above 127 from comparing as negative and being taken for blanks
    // where char is signed.
    for (int at : {OB_ALPHA_METHOD1, OB_ALPHA_METHOD2})
      if (static_cast<unsigned char>(b()[at]) > ' ') return ord_field_text(&ord_edit, at, 80);
    return "";
  }
  const char* text = ord_short_texts[i][c - 'A'];
  if (i == 2) return ord_fill_in(text, ord_field_text(&ord_edit, OB_FIRST_ACCESSION, 7), "");
  if (i == 5) return ord_fill_in(text, ord_field_text(&ord_edit, OB_THEFT_FREQUENCY, 2), "");
  return text;
}

void show_summaries() {
  for (int i = 0; i < 6; ++i) vid_printf_at(3 + i, 43, "%-34.34s", summary(i).c_str());
}

// Finds the item the cursor goes to after a dialog, passing over those that do not apply. From 2,
// with only item 5 applying after it, the result is 5; from 5 it is 6, the closing prompt.
int next_applying(int i) {
  for (int j = i + 1; j < 6; ++j)
    if (j == 2 || applies(j)) return j;
  return 6;
}

// A choice list of row i with up to max choices; -1 when left or empty.
int choose_row(int i, int max, int top, int bottom, int left, const char* caption) {
  int n = ord_row_choices(ord_short_texts[i], max);
  if (ord_no_choices(n, kProcessKey, i)) return -1;
  char c = b()[kLetterAt[i]];
  // The list opens on the stored choice: 'C' gives index 2, a blank gives 0. The caller turns the
  // returned index back into a letter, and a negative one means leave the item alone.
  return ord_choose(top, bottom, left, 78, caption, ord_long_texts[i], n, c >= 'A' && c <= 'L' ? c - 'A' : 0);
}

// An underscore in the short text marks a place for a number, so item_dialog asks for one before
// it stores such a choice.
bool has_underscore(int row, int k) { return std::strchr(ord_short_texts[row][k], '_') != nullptr; }

void pockets_dialog() {
  char lines[3][30];
  // The dialog works on copies of the three 30-byte lines, so ESC needs no undo.
  for (int k = 0; k < 3; ++k) std::memcpy(lines[k], b() + OB_POCKET_MSG1 + 30 * k, 30);
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(8, 17, 18, 78, bg);
  vid_printf(" We will print the name of your library or another message\n on your book pockets.  Fill in the following as you would\n like the message to appear:\n\n");
  vid_printf("                First line:\n               Second line:\n Funding source (optional):");
  for (int k = 0; k < 3; ++k) ord_print_field(4 + k, 29, lines[k], 30);
  // With the first line already filled the cursor starts at the closing prompt, position 3, where
  // ENTER alone accepts the lines.
  int at = ord_blank(lines[0]) ? 0 : 3;
  for (;;) {
    int key;
    if (at < 3) {
      key = ent_fixed_field(lines[at], 4 + at, 29, 30, 0, "ajkFETUDHNPQsT");
    } else {
      int k = vid_role[VID_ROLE_FKEYS];
      vid_printf_at(8, 1, "%c%cENTER%c%c ok, up-arrow change:  ", VID_ATTR, k, VID_ATTR, bg);
      ent_field(-1, -1, 1, 0, "AoI*XCETUHPsT");
      key = ent_exit_code;
      vid_locate(8, 1);
      vid_clear_to_col(40);
      // EK_EMPTY is ENTER with nothing typed and accepts the lines; EK_ENTER means something was
      // typed at the prompt and brings up the notice.
      if (key == EK_EMPTY) {
        for (int k2 = 0; k2 < 3; ++k2) std::memcpy(b() + OB_POCKET_MSG1 + 30 * k2, lines[k2], 30);
        break;
      }
      if (key == EK_ENTER) {
        err_notice("up-arrow or ENTER or ESC");
        continue;
      }
    }
    if (key == EK_ESC) break;
    switch (key) {
      case EK_ENTER: case EK_TAB: case EK_DOWN: if (at < 3) ++at; break;
      case EK_UP: case EK_SHIFT_TAB: if (at > 0) --at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = 3; break;
      default: break;
    }
  }
  vid_close_window();
}

void alphabetization_method() {
  int n = ord_row_choices(ord_long_texts[4], 2), width = 0;
  for (int k = 0; k < n; ++k) {
    const char* t = ord_long_texts[4][k];
    // A choice text may hold two lines parted by a backslash. The longer part over both choices
    // sets the field width, kept between 30 and 76 so that it fits the 78-column window.
    const char* split = std::strchr(t, '\\');
    int a = split ? static_cast<int>(split - t) : static_cast<int>(std::strlen(t));
    int c = split ? static_cast<int>(std::strlen(split + 1)) : 0;
    width = std::max(width, std::max(a, c));
  }
  if (width < 30) width = 30;
  if (width > 76) width = 76;
  // The copies take the full 80 bytes of each stored line even when the field is narrower, and the
  // same 80 are written back.
  char lines[2][80];
  std::memcpy(lines[0], b() + OB_ALPHA_METHOD1, 80);
  std::memcpy(lines[1], b() + OB_ALPHA_METHOD2, 80);
  vid_open_window(13, 15, 1, 78, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Please describe your alphabetization method:");
  ord_print_field(1, 1, lines[0], width);
  ord_print_field(2, 1, lines[1], width);
  int at = 0;
  for (;;) {
    int key = ent_fixed_field(lines[at], 1 + at, 1, width, 0, "ajkFETUDHNPQsT");
    if (key == EK_ESC) break;
    if (at == 0 && (key == EK_ENTER || key == EK_TAB || key == EK_DOWN)) {
      at = 1;
      continue;
    }
    if (key == EK_UP || key == EK_SHIFT_TAB) {
      at = 0;
      continue;
    }
    if (at == 1 && (key == EK_ENTER || key == EK_TAB)) {
      // Either line is enough. The letter 'C' is stored together with the text, so leaving with
      // ESC keeps the earlier choice and its letter.
      if (ord_blank(lines[0]) && ord_blank(lines[1])) {
        err_notice("enter alphabetization method or ESC");
        continue;
      }
      std::memcpy(b() + OB_ALPHA_METHOD1, lines[0], 80);
      std::memcpy(b() + OB_ALPHA_METHOD2, lines[1], 80);
      b()[OB_ALPHA_CARDS] = 'C';
      break;
    }
  }
  vid_close_window();
}

void item_dialog(int i) {
  if (i != 2 && !applies(i)) {
    err_notice("%s", ORD_NOT_APPLICABLE);
    return;
  }
  int k;
  switch (i) {
    case 0:
      k = choose_row(0, 4, 9, 16, 32, " Pocket or date due slip location:");
      if (k >= 0) b()[OB_POCKET_LOCATION] = static_cast<char>('A' + k);
      return;
    case 1:
      pockets_dialog();
      return;
    case 2:
      k = choose_row(2, 3, 11, 17, 12, " Starting accession number for this order:");
      if (k < 0) return;
      // The number is asked before the letter is stored, so ESC at the number keeps the earlier
      // choice. The theft item follows the same order.
      if (has_underscore(2, k) &&
          !ord_ask_value(17, " Starting accession number:  ", b() + OB_FIRST_ACCESSION, 7, "#jklFET",
                         ORD_DIGIT_FIRST, "enter accession number or ESC"))
        return;
      b()[OB_ACCESSION_CHOICE] = static_cast<char>('A' + k);
      return;
    case 3:
      k = choose_row(3, 2, 12, 17, 32, " Borrower's card:");
      if (k >= 0) b()[OB_BORROWER_CARD] = static_cast<char>('A' + k);
      return;
    case 4: {
      int n = ord_row_choices(ord_short_texts[4], 2);
      if (ord_no_choices(n, kProcessKey, 4)) return;
      // Room for two choices and "Other"; the limit of 2 given to ord_row_choices keeps texts[n]
      // inside the array.
      const char* texts[3];
      for (int j = 0; j < n; ++j) texts[j] = ord_long_texts[4][j];
      texts[n] = "Other";
      int count = n + 1;
      char c = b()[OB_ALPHA_CARDS];
      // "Other" is the last row however many choices are loaded, but its letter is 'C'. With one
      // choice loaded, 'C' starts on row 1, and a stored 'B' falls back to row 0.
      int start = c == 'C' ? count - 1 : c >= 'A' && c < 'A' + n ? c - 'A' : 0;
      k = ord_choose(2, 13, 1, 78,
                     " Catalog cards will be alphabetized if your order is for $1000.00 or more.\n There is no charge for this service.",
                     texts, count, start);
      if (k < 0) return;
      if (k == count - 1) alphabetization_method();
      else b()[OB_ALPHA_CARDS] = static_cast<char>('A' + k);
      return;
    }
    default:
      k = choose_row(5, 3, 14, 20, 32, " Theft detection:");
      if (k < 0) return;
      if (has_underscore(5, k) && !ord_ask_value(20, " Frequency number:  ", b() + OB_THEFT_FREQUENCY, 2, "#jklFET",
                                                 ORD_DIGIT_FIRST, "enter frequency number or ESC"))
        return;
      b()[OB_THEFT] = static_cast<char>('A' + k);
      return;
  }
}

}  // namespace

int ord_step_processing_specs() {
  // Must run before applies is first used. It works from the committed record, since the options
  // were settled in an earlier step.
  ord_derive_package_items(&ord_committed);
  vid_open_window(8, 20, 1, 78, text_attr());
  vid_printf_at(1, 1, "Specifications for processing and catalog records:");
  const char* labels[6] = {" Pocket or date due slip location .....", " Personalized pockets .................",
                           " Starting accession # for this order ..", " Borrower's card ......................",
                           " Alphabetized catalog cards ...........", " Theft detection ......................"};
  for (int i = 0; i < 6; ++i) vid_printf_at(3 + i, 0, "%s", labels[i]);
  // Shown while the texts load, then overwritten with 13 blanks, the length of the message.
  // Loading has to come before show_summaries, which reads those texts.
  vid_printf_at(12, 64, "Reading .....");
  ord_load_option_texts(kProcessKey);
  vid_printf_at(12, 64, "%13s", "");
  show_summaries();
  ord_legend(12, 0);
  // The opening check includes the pocket lines, while the one at F10 leaves them out. The notice
  // for item 1 is therefore empty.
  int at = first_needed(true), result;
  for (;;) {
    if (at < 0) at = 0;
    if (at > 6) at = 6;
    int key;
    if (at < 6) {
      key = ord_item_key(3 + at, 12, 0);
      if (key == EK_EMPTY) {
        item_dialog(at);
        show_summaries();
        // Leaving a dialog with ESC also moves the cursor on; F10 sends it back to an item that
        // still lacks a choice.
        at = next_applying(at);
        continue;
      }
    } else {
      key = ord_closing_prompt(10, "AoI*FETUHP0");
    }
    if (key == EK_F10) {
      static const char* const notices[6] = {"specify pocket location", "", "specify starting accession number",
                                             "specify borrower's card price data", "specify alphabetization sequence",
                                             "specify theft detection option"};
      int need = first_needed(false);
      if (need < 6) {
        err_notice("%s", notices[need]);
        at = need;
        continue;
      }
      if (!ord_offer_default(4, ORD_SAVE_QUESTION)) continue;
      ord_commit(kBlock4, ORD_BLOCK_BYTES);
      // The accession number is handled apart from block 4. Its 7 bytes must be in the commit, the
      // comparison and the restore alike, or ESC could leave a changed number behind.
      ord_commit(OB_FIRST_ACCESSION, 7);
      ord_raise_next_step(5);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      bool changed = ord_differs(&ord_edit, &ord_committed, kBlock4, ORD_BLOCK_BYTES) ||
                     ord_differs(&ord_edit, &ord_committed, OB_FIRST_ACCESSION, 7);
      if (changed && !ord_ask_cancel_changes()) continue;
      ord_restore(kBlock4, ORD_BLOCK_BYTES);
      ord_restore(OB_FIRST_ACCESSION, 7);
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_UP: --at; break;
      case EK_DOWN: ++at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = 6; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  // F10 and ESC both leave the loop by break, so the texts loaded above are released on either way
  // out.
  ord_release_texts();
  vid_close_window();
  return result;
}
