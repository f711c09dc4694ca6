/*
 * Asks for single values in small windows and runs the screen where an order gets its starting
 * accession and bar code numbers. ord_accession_window shows both settings; ENTER on a row opens a
 * choice list, and a choice that needs a number asks for it before its letter is stored. The
 * accession and bar code answers go straight into the edit copy. Nothing is committed or restored
 * here, so that is left to the caller, also after ESC.
 */
#include "programs/order/ordinput.h"

#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordframe.h"

namespace {

int bg() { return vid_role[VID_ROLE_MSG_BACKGROUND]; }

// Looks at the first character only. A need other than the two tested accepts anything, even an
// empty text.
bool present(const char* text, OrdNeed need) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  return need == ORD_DIGIT_FIRST ? c >= '0' && c <= '9' : need == ORD_NOT_BLANK ? c > ' ' : true;
}

// The text goes through a local buffer, so field itself need not be terminated and is written only
// once the trimmed text is ready.
void store(char* field, int width, const char* text) {
  char buf[ENT_TEXT_MAX + 1];
  std::strncpy(buf, text, sizeof buf - 1);
  buf[sizeof buf - 1] = 0;
  txt_trim(buf);
  txt_set_fixed(field, buf, width, 0);
}

}  // namespace

int ord_ask_value(int row, const char* prompt, char* field, int width, const char* options, OrdNeed need,
                  const char* again) {
  int len = static_cast<int>(std::strlen(prompt));
  // A 29-character prompt with a 7-character field gives column 39.
  int right = len + width + 3;
  if (right > 78) right = 78;
  vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  vid_open_window(row, row, 1, right, bg());
  vid_printf("%s", prompt);
  int stored = 0;
  for (;;) {
    char current[ENT_TEXT_MAX + 1];
    // The preset is taken from the field on every turn, so after a refused answer the old value
    // shows again. width must not exceed ENT_TEXT_MAX, or the terminator would land outside
    // current.
    store(current, width, std::string(field, static_cast<size_t>(width)).c_str());
    current[width] = 0;
    txt_trim(current);
    ent_preset("%s", current);
    ent_field(0, len, width, 0, options);
    if (ent_exit_code == EK_ESC) break;
    // An empty answer takes the same test as a typed one; other keys ask again.
    if (ent_exit_code != EK_ENTER && ent_exit_code != EK_EMPTY) continue;
    if (!present(ent_text, need)) {
      err_notice("%s", again);
      continue;
    }
    store(field, width, ent_text);
    stored = 1;
    break;
  }
  vid_close_window();
  return stored;
}

int ord_ask_barcode_numbers(int two, int row) {
  char* b = ord_edit_bytes();
  char first[8], last[8];
  // Both numbers are edited in local copies, so ESC leaves the edit copy as it was.
  std::memcpy(first, b + OB_FIRST_BARCODE, 7);
  std::memcpy(last, b + OB_LAST_BARCODE, 7);
  first[7] = last[7] = 0;
  vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  vid_open_window(row, row + (two ? 1 : 0), 1, 40, bg());
  vid_printf(" Starting bar code number:  %s", ord_field_text(&ord_edit, OB_FIRST_BARCODE, 7).c_str());
  if (two) vid_printf("\n   Ending bar code number:  %s", ord_field_text(&ord_edit, OB_LAST_BARCODE, 7).c_str());
  int at = 0, stored = 0;
  for (;;) {
    char* value = at == 0 ? first : last;
    int key = ent_fixed_field(value, at, 28, 7, 0, "#jklFETUDHNPQsT");
    if (key == EK_ESC) break;
    // ENTER on the first of two numbers only moves down. With a single number these keys never
    // reach row 1.
    if (two && (key == EK_DOWN || key == EK_TAB || (key == EK_ENTER && at == 0))) {
      at = 1;
      continue;
    }
    if (key == EK_UP || key == EK_SHIFT_TAB) {
      at = 0;
      continue;
    }
    if (key != EK_ENTER) continue;
    // Both are tested at the end, because the down arrow can pass an empty starting number.
    if (!present(first, ORD_DIGIT_FIRST)) {
      err_notice("enter starting bar code number");
      at = 0;
      continue;
    }
    if (two && !present(last, ORD_DIGIT_FIRST)) {
      err_notice("enter ending bar code number");
      at = 1;
      continue;
    }
    store(b + OB_FIRST_BARCODE, 7, first);
    if (two) store(b + OB_LAST_BARCODE, 7, last);
    stored = 1;
    break;
  }
  vid_close_window();
  return stored;
}

namespace {

std::string accession_text() {
  // The letters follow the order of the texts in choose_accession, 'A' plus the index, so the two
  // must change together.
  switch (ord_edit_bytes()[OB_ACCESSION_CHOICE]) {
    case 'A': return "Next number on my file at Varnock";
    case 'B': return "Use " + ord_field_text(&ord_edit, OB_FIRST_ACCESSION, 7);
    case 'C': return "Do not use accession numbers";
    default: return "";
  }
}

std::string barcode_text() {
  switch (ord_edit_bytes()[OB_BARCODE_CHOICE]) {
    case 'A': return "Next number on my file at Varnock";
    case 'B': return ord_field_text(&ord_edit, OB_FIRST_BARCODE, 7);
    case 'C':
      return "Set aside " + ord_field_text(&ord_edit, OB_FIRST_BARCODE, 7) + " thru " +
             ord_field_text(&ord_edit, OB_LAST_BARCODE, 7);
    default: return "";
  }
}

bool letter_in(char c, char last) { return c >= 'A' && c <= last; }

void choose_accession() {
  static const char* const texts[] = {"Use the next number on my file at Varnock Library Resources", "Enter manually",
                                      "Do not use accession numbers"};
  char* b = ord_edit_bytes();
  char c = b[OB_ACCESSION_CHOICE];
  int k = ord_choose(5, 11, 6, 75, " Starting accession number for this order:", texts, 3,
                     letter_in(c, 'C') ? c - 'A' : 0);
  if (k < 0) return;
  // The number is stored before the letter. ESC here keeps the previous choice, so 'B' is never
  // set without a number having been entered.
  if (k == 1 && !ord_ask_value(12, " Starting accession number:  ", b + OB_FIRST_ACCESSION, 7, "#jklFET",
                               ORD_DIGIT_FIRST, "enter accession number or ESC"))
    return;
  b[OB_ACCESSION_CHOICE] = static_cast<char>('A' + k);
}

void choose_barcode() {
  static const char* const texts[] = {"Use the next number on my file at Varnock Library Resources",
                                      "Enter starting number manually", "Set aside a range for Varnock"};
  char* b = ord_edit_bytes();
  char c = b[OB_BARCODE_CHOICE];
  int k = ord_choose(6, 12, 6, 75, " Starting bar code number for this order:", texts, 3,
                     letter_in(c, 'C') ? c - 'A' : 0);
  if (k < 0) return;
  // Choice 1 asks for the starting number, choice 2 for both ends of the range.
  if (k > 0 && !ord_ask_barcode_numbers(k == 2, 13)) return;
  b[OB_BARCODE_CHOICE] = static_cast<char>('A' + k);
}

}  // namespace

int ord_accession_window() {
  vid_open_window(6, 12, 1, 78, bg());
  vid_printf_at(1, 0, " Starting accession # for this order ..");
  vid_printf_at(2, 0, " Starting bar code # for this order ...");
  auto show = [] {
    vid_printf_at(1, 43, "%-34.34s", accession_text().c_str());
    vid_printf_at(2, 43, "%-34.34s", barcode_text().c_str());
  };
  show();
  char* b = ord_edit_bytes();
  // Starts on the first row without a valid choice, or on the closing prompt (2) when both have
  // one.
  int at = !letter_in(b[OB_ACCESSION_CHOICE], 'C') ? 0 : !letter_in(b[OB_BARCODE_CHOICE], 'C') ? 1 : 2;
  int result;
  for (;;) {
    int key;
    if (at < 2) {
      ord_highlight(at + 1, 1, 77, 1);
      key = ord_key(at + 1, 77, "AcoI*XCETUDHNPQ0");
      ord_highlight(at + 1, 1, 77, 0);
      // ENTER with nothing typed opens the list; a typed character comes back as EK_ENTER and ends
      // at the notice below.
      if (key == EK_EMPTY) {
        if (at == 0) choose_accession();
        else choose_barcode();
        show();
        // Moves on even when the list was left with ESC.
        ++at;
        continue;
      }
    } else {
      key = ord_closing_prompt(4, "AoI*FETUDHNPQ0");
    }
    if (key == EK_F10) {
      // Only the accession choice is required; F10 accepts a missing bar code choice.
      if (!letter_in(b[OB_ACCESSION_CHOICE], 'C')) {
        err_notice("specify starting accession number");
        at = 0;
        continue;
      }
      result = 1;
      break;
    }
    if (key == EK_ESC) {
      // Choices already made stay in the edit copy; 0 only tells the caller that the screen was
      // left with ESC.
      result = 0;
      break;
    }
    switch (key) {
      case EK_UP: if (at > 0) --at; break;
      case EK_DOWN: if (at < 2) ++at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = 2; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  vid_close_window();
  return result;
}
