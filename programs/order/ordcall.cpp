// Call numbers, special instructions and the finish (book steps 6-8,
// CD-ROM steps 5-7).
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps.h"
#include "programs/order/ordtext.h"

namespace {

constexpr int kBlock6 = 6 * LST_BLOCK_SIZE;
constexpr int kBlock7 = 7 * LST_BLOCK_SIZE;
const char kCallKey[] = "book call number specifications";
const char kEasyNonfictionSummary[] = "E above call # for Easy Nonfiction";

char* b() { return ord_edit_bytes(); }
int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
char& letter(int i) { return b()[OB_CALL_LETTERS + i]; }

// A CD-ROM list leaves out Professional, the last category, so drawing and cursor movement both
// take their limit from here.
int last_category() { return ord_cd_list() ? ORD_CALL_PROFESSIONAL - 1 : ORD_CALL_PROFESSIONAL; }
// Cursor value for the closing prompt, one past the category indexes. On a CD-ROM list the step
// below its last category is sent here as well.
constexpr int kPrompt = ORD_CALL_CATEGORIES;

void show_summary(int i) {
  int row = ord_call_category_rows[i];
  // Easy Nonfiction has row -1 and no line of its own; its state shows through the special
  // classification row.
  if (row < 0) return;
  const char* text = ord_on_file() ? ORD_ON_FILE : ord_call_number_text(&ord_edit, i, 1);
  // Pads and cuts to 39 columns, so a shorter text wipes out the longer one before it.
  vid_printf_at(row, 38, "%-39.39s", text);
}

// Lets the user pick a choice for category i and stores its letter in the edit copy. Cancelling
// leaves the letters as they were.
void call_dialog(int i) {
  int n = ord_row_choices(ord_short_texts[i], ORD_CHOICES_MAX);
  if (ord_no_choices(n, kCallKey, i)) return;
  int start = letter(i) >= 'A' && letter(i) <= 'L' ? letter(i) - 'A' : 0;
  // 'B' in easy nonfiction stands for the easy choice of the special category, whose own letter is
  // blank then.
  if (i == ORD_CALL_SPECIAL && letter(ORD_CALL_EASY_NONFICTION) == 'B') start = ORD_CALL_EASY_CHOICE;
  // Under the category's row when the window fits above row 23, else above it.
  int row = 6 + ord_call_category_rows[i];
  // Example: category row 13 with 5 choices gives row 19, height 8, top 21 and bottom 28. That is
  // past 22, so the window moves up to 10..17.
  int height = n + 3;
  int top = row + 2, bottom = top + height - 1;
  if (bottom > 22) {
    bottom = row - 2;
    top = bottom - height + 1;
  }
  char caption[48];
  std::snprintf(caption, sizeof caption, " %s:", ord_call_category_names[i]);
  int k = ord_choose(top, bottom, 1, 78, caption, ord_long_texts[i], n, start, 1, 76);
  if (k < 0) return;
  // One list drives two letters. The easy choice sets easy nonfiction to 'B' and blanks the
  // special letter; another choice sets easy nonfiction back to 'A', or the old 'B' would go on
  // hiding the new letter.
  if (i == ORD_CALL_SPECIAL) {
    letter(ORD_CALL_EASY_NONFICTION) = k == ORD_CALL_EASY_CHOICE ? 'B' : 'A';
    letter(ORD_CALL_SPECIAL) = k == ORD_CALL_EASY_CHOICE ? ' ' : static_cast<char>('A' + k);
  } else {
    letter(i) = static_cast<char>('A' + k);
  }
}

int step_call(int up) { return up ? -1 : 1; }

}  // namespace

// Runs the call number step on block 6 of the edit copy until F10 commits it or ESC restores it. A
// declined question on either key returns to the same cursor position with nothing committed or
// restored.
int ord_step_call_numbers() {
  vid_open_window(6, 23, 1, 78, text_attr());
  vid_printf_at(1, 1, "Specifications for call numbers:");
  std::string dots(32, '.');
  for (int i = 0; i <= last_category(); ++i) {
    int row = ord_call_category_rows[i];
    if (row < 0) continue;
    int len = static_cast<int>(std::strlen(ord_call_category_names[i]));
    int fill = 32 - len > 0 ? 32 - len : 0;  // name and dots 32 wide
    vid_printf_at(row, 2, "%-*.*s %-*.*s", len, len, ord_call_category_names[i], fill, fill, dots.c_str());
  }
  bool loaded = false;
  if (!ord_on_file()) {
    vid_printf_at(17, 64, "Reading .....");
    ord_load_option_texts(kCallKey);
    ord_cut_short_texts(" (");
    ord_set_easy_nonfiction_texts();
    // Replaces the short text stored by ord_set_easy_nonfiction_texts, so it has to come after
    // that call.
    ord_short_texts[ORD_CALL_SPECIAL][ORD_CALL_EASY_CHOICE] = kEasyNonfictionSummary;
    loaded = true;
    vid_printf_at(17, 64, "%13s", "");
    // Letters outside 'A'..'L' become 'A', including the blank special letter. A 'B' in easy
    // nonfiction is in range and stays, so the easy choice is still shown.
    for (int i = 0; i < ORD_CALL_CATEGORIES; ++i)
      if (letter(i) < 'A' || letter(i) > 'L') letter(i) = 'A';
  }
  for (int i = 0; i <= last_category(); ++i) show_summary(i);
  ord_legend(17, 0);
  int at = kPrompt, result;
  for (;;) {
    int key;
    if (at < kPrompt) {
      int row = ord_call_category_rows[at];
      key = ord_item_key(row, 17, row);
      if (key == EK_EMPTY) {
        // Without loaded texts there is nothing to choose from, so the cursor goes to the closing
        // prompt.
        if (!loaded) {
          err_notice("%s", ORD_NOT_APPLICABLE);
          at = kPrompt;
          continue;
        }
        call_dialog(at);
        show_summary(ORD_CALL_SPECIAL);
        show_summary(at);
        // Handled as a down key by the switch below, which moves the cursor on to the next
        // category after the dialog.
        key = EK_DOWN;
      }
    } else {
      key = ord_closing_prompt(15, "AoI*FETUHP0");
    }
    if (key == EK_F10) {
      if (!ord_offer_default(6, ORD_SAVE_QUESTION)) continue;
      ord_commit(kBlock6, ORD_BLOCK_BYTES);
      ord_raise_next_step(ord_cd_list() ? 6 : 7);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (ord_differs(&ord_edit, &ord_committed, kBlock6, ORD_BLOCK_BYTES) && !ord_ask_cancel_changes()) continue;
      ord_restore(kBlock6, ORD_BLOCK_BYTES);
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_UP:
      case EK_DOWN: {
        int d = step_call(key == EK_UP);
        // From the prompt, up enters the last category and down stays where it is.
        if (at == kPrompt) {
          if (d < 0) at = last_category();
          break;
        }
        at += d;
        // Steps over the category without a row in the direction of travel: 5 goes down to 7, and
        // 7 goes up to 5.
        if (at == ORD_CALL_EASY_NONFICTION) at += d;
        if (at < 0) at = 0;
        if (at > last_category()) at = kPrompt;
        break;
      }
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = kPrompt; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  if (loaded) ord_release_texts();
  vid_close_window();
  return result;
}

int ord_step_instructions() {
  vid_open_window(8, 19, 1, 78, text_attr());
  vid_printf_at(1, 1, "Up to 5 lines of special instructions:");
  auto line = [](int k) { return b() + OB_INSTRUCTIONS + OB_INSTRUCTION_STRIDE * k; };
  for (int k = 0; k < OB_INSTRUCTION_LINES; ++k) ord_print_field(3 + k, 2, line(k), OB_INSTRUCTION_WIDTH);
  ord_legend(11, 0);
  int at = OB_INSTRUCTION_LINES;
  bool any = false;
  for (int k = 0; k < OB_INSTRUCTION_LINES; ++k) any = any || !ord_blank(line(k));
  // An order without instructions starts in the first line, one that has some at the closing
  // prompt.
  if (!any) at = 0;
  int result;
  for (;;) {
    int key;
    if (at < OB_INSTRUCTION_LINES) {
      key = ent_fixed_field(line(at), 3 + at, 2, OB_INSTRUCTION_WIDTH, 0, "ajkFETUDHNPQ0sT");
    } else {
      key = ord_closing_prompt(9, "AoI*FETUHP0sT");
    }
    if (key == EK_F10) {
      // (Audiovisual orders keep no instructions default.)
      if (!ord.ed->audiovisual &&
          !ord_offer_default(7, " Save above instructions for future purchase orders (Y/N)?  "))
        continue;
      ord_commit(kBlock7, ORD_BLOCK_BYTES);
      ord_raise_next_step(ord_cd_list() ? 7 : 8);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (ord_differs(&ord_edit, &ord_committed, kBlock7, ORD_BLOCK_BYTES) && !ord_ask_cancel_changes()) continue;
      ord_restore(kBlock7, ORD_BLOCK_BYTES);
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_ENTER: case EK_TAB: case EK_DOWN: if (at < OB_INSTRUCTION_LINES) ++at; break;
      case EK_UP: case EK_SHIFT_TAB: if (at > 0) --at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = OB_INSTRUCTION_LINES; break;
      default: break;
    }
  }
  vid_close_window();
  return result;
}

namespace {

// The flags come from the committed copy, while the blanking changes the edit copy. The derive
// calls come first because the blanking reads the flags they leave.
void derive_and_blank_book() {
  ord_derive_package_items(&ord_committed);
  ord_derive_edata_items(&ord_committed);
  ord_blank_unused_fields(&ord_edit, ord.status);
}

void derive_and_blank_cd() {
  ord_derive_items_cd(&ord_committed);
  ord_blank_unused_fields_cd(&ord_edit);
}

// Both cost functions have the same signature so that ord_finish can take either. The book cost
// needs the paperback count, the CD-ROM cost the total price.
int64_t cost_book(const OrdTotals& t) { return ord_processing_cost(&ord_edit, t.quantity, t.pb_quantity); }
int64_t cost_cd(const OrdTotals& t) { return ord_processing_cost_cd(&ord_edit, t.quantity, t.price); }

}  // namespace

// Hands ord_finish the blanking and cost functions of the edition, and reports ESC whatever
// happened there.
int ord_step_proceed() {
  if (ord_cd_list()) ord_finish(derive_and_blank_cd, cost_cd);
  else ord_finish(derive_and_blank_book, cost_book);
  return ORD_STEP_ESC;
}
