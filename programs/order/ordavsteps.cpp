// Audiovisual steps 2, 3, 4 and 6: processing package and extras, pockets,
// theft detection and the cataloging choice. A step that is left without
// its F10 puts its block back as committed, so a cancelled choice never
// reaches the saved order.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordavcost.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps_av.h"

namespace {

// Runs four steps as loops over windows that edit the shared bytes behind b() directly, before
// anything is confirmed. A choice screen returns an index, a nested screen fills in the details,
// and only the outermost function of a step calls commit_block after F10 or cancel_block after
// ESC. An ESC in a nested screen goes back one level with the bytes as edited so far, except in
// the cataloging step, where it cancels the block. Each step commits the block with its own number
// and raises the next step.
char* b() { return ord_edit_bytes(); }
int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
int msg_attr() { return vid_role[VID_ROLE_MSG_BACKGROUND]; }
// Only an asterisk counts as a mark; a blank, a zero byte or anything else reads as unmarked.
bool marked(int at) { return b()[at] == '*'; }
void set_mark(int at, bool on) { b()[at] = on ? '*' : ' '; }

int commit_block(int block, int next) {
  ord_commit(ord_block(block), ORD_BLOCK_BYTES);
  ord_raise_next_step(next);
  return ORD_STEP_F10;
}
int cancel_block(int block) {
  // Restores the whole block, so marks, digits and texts entered in nested screens since the last
  // commit go as well, not only the last choice.
  ord_restore(ord_block(block), ORD_BLOCK_BYTES);
  return ORD_STEP_ESC;
}

// "F10 saves and continues.  ESC cancels." in a small window: 1 for F10,
// 0 for ESC.
int f10_or_esc() {
  vid_open_window(19, 21, 17, 62, msg_attr());
  vid_printf("\n     F10 saves and continues.  ESC cancels.");
  int result;
  for (;;) {
    int key = ord_key(1, 44, "AcoI*FET0");
    if (key == EK_F10 || key == EK_ESC) {
      result = key == EK_F10;
      break;
    }
    err_notice("F10 or ESC");
  }
  vid_close_window();
  return result;
}

// The legend of a mark list on window row `row`.
void mark_legend(int row) {
  int t = msg_attr(), a = vid_role[VID_ROLE_ARROWS], k = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(row, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.  %c%cF5%c%c marks/unmarks.  %c%cF10%c%c saves.  "
                        "%c%cESC%c%c cancels.%c%c",
                VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25, VID_ATTR, t,
                VID_ATTR, k, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_ATTR, t);
}

// A choice screen in the current window: the caption on row 0, the texts
// from row `first` at column 7, the legend under them and a bar on
// `start`. Returns the index taken with ENTER, or -1 for ESC.
int bar_choice(const char* caption, const char* const* texts, int n, int first, int start) {
  vid_clear_window();
  vid_printf_at(0, 0, "%s", caption);
  int longest = 0;
  for (int i = 0; i < n; ++i) {
    vid_printf_at(first + i, 7, "%s", texts[i]);
    int len = static_cast<int>(std::strlen(texts[i]));
    if (len > longest) longest = len;
  }
  ord_legend(first + n + 1, 1);
  vid_printf_at(first + n + 1, 37, "%28s", "");
  // A start outside 0 to n - 1 falls back to the first choice, so callers may pass an index that
  // isn't valid.
  int choice = start >= 0 && start < n ? start : 0;
  for (;;) {
    ord_highlight(first + choice, 6, 7 + longest, 1);
    int key = ord_key(first + choice, 77, "AcoI*XCETUDHNPQ");
    ord_highlight(first + choice, 6, 7 + longest, 0);
    if (key == EK_EMPTY) return choice;
    if (key == EK_ESC) return -1;
    ord_move_choice(key, &choice, n);
  }
}

// ---------------------------------------------------------------------------
// Step 2: processing package and extras
// ---------------------------------------------------------------------------

struct Extra {
  // Offset of the mark byte from b(). Each package has its own run of offsets, 1059 to 1063, 1064
  // to 1068 and 1069 to 1078, so the marks of one package stay as they are when another is chosen.
  int at;
  const char* text;
  int charged;  // .49 each
  int quantity; // offset of its quantity digit, or 0
};

const Extra kAutomationExtras[] = {
    {1059, "Unattached pocket", 0, 0},       {1060, "One main entry card", 0, 0},
    {1061, "Unattached date due card", 0, 0}, {1062, "One shelf list card", 0, 0},
    {1063, "Full set of catalog cards", 1, 0},
};
const Extra kCardKitExtras[] = {
    {1064, "Unattached pocket", 0, 0},         {1065, "One extra main entry card", 0, 0},
    {1066, "Borrower's card", 0, 0},           {1067, "One extra shelf list card", 0, 0},
    {1068, "Extra full set of catalog cards", 1, 0},
};
const Extra kCompleteExtras[] = {
    {1069, "USMARC or MicroLIF data on diskette", 0, 0},
    {1070, "Full set of catalog cards", 0, 0},
    {1071, "Extra full set of catalog cards", 1, 0},
    {1072, "Main entry card.  Quantity:", 0, AV_MAIN_ENTRY_QTY},
    {1073, "Shelf list card.  Quantity:", 0, AV_SHELF_LIST_QTY},
    {1074, "Attached bar code and protector", 0, 0},
    {1075, "Attached pocket", 0, 0},
    {1076, "Unattached pocket", 0, 0},
    {1077, "Borrower's card", 0, 0},
    {1078, "Date due card", 0, 0},
};
// Indexes into kCompleteExtras, used by set_line and mark_all; they must be changed too if lines
// are added or moved in front of these two.
constexpr int kBorrowerLine = 8, kDateDueLine = 9;

struct Package {
  const char* title;
  const char* lines[3];
  const char* price;
  const Extra* extras;
  // Must equal the number of entries in extras. The value 10 also tells set_line that this is the
  // list with the exclusion rule, and 5 picks the short rule in mark_all.
  int n;
  int row;
};
const Package kPackages[AV_PACKAGE_COUNT] = {
    {"Automation Package for Recordings",
     {"Includes:  USMARC or MicroLIF disk,", "           unattached spine and title label,",
      "           unattached bar code label and protector."},
     "1.98 each", kAutomationExtras, 5, 2},
    {"Catalog Card Kit for Recordings",
     {"Includes:  One full set of catalog cards,", "           unattached spine and title label.", nullptr},
     "1.98 each", kCardKitExtras, 5, 7},
    {"Complete Cataloging and Processing for Recordings",
     {"Includes all cataloging components,", "as well as a protective case or cover,", "with all labels attached."},
     "4.98 each", kCompleteExtras, 10, 11},
};

bool quantity_ok(char c) { return c >= '1' && c <= '9'; }

void show_extra(const Extra& e, int row) {
  vid_printf_at(row, 1, "%c", marked(e.at) ? '*' : ' ');
  vid_printf_at(row, 4, "%s", e.text);
  // The digit shows only on a marked line. Unmarking leaves the stored digit in place, so marking
  // the line again with F5 brings back the same quantity.
  if (e.quantity) vid_printf_at(row, 33, "%c", marked(e.at) && quantity_ok(b()[e.quantity]) ? b()[e.quantity] : ' ');
  vid_printf_at(row, 40, "%18s", e.charged ? ".49 each" : "no extra charge");
}

// Marks or unmarks line i of a package's list, with the rules that tie
// lines together: a quantity line marked gets 1 unless it has a quantity;
// the borrower's card and the date due card exclude each other.
void set_line(const Package& p, int i, bool on) {
  const Extra& e = p.extras[i];
  set_mark(e.at, on);
  if (on && e.quantity && !quantity_ok(b()[e.quantity])) b()[e.quantity] = '1';
  // Clears the partner through set_mark, since an unmarking needs no further rule. Marking the
  // date due card, index 9, unmarks the borrower's card at 1077, and the reverse unmarks 1078.
  if (on && p.n == 10 && (i == kBorrowerLine || i == kDateDueLine))
    set_mark(p.extras[i == kBorrowerLine ? kDateDueLine : kBorrowerLine].at, false);
}

// Shift-F5: mark all or unmark all.
void mark_all(const Package& p) {
  int count = 0;
  for (int i = 0; i < p.n; ++i) count += marked(p.extras[i].at);
  if (p.n == 5) {
    // The count is taken before the loop, so it decides once for all five lines: 2 marked lines
    // become 5, while 3 become none.
    for (int i = 0; i < 5; ++i) set_line(p, i, count < 3);
    return;
  }
  if (count >= 6) {
    for (int i = 0; i < p.n; ++i) set_mark(p.extras[i].at, false);
    return;
  }
  for (int i = 0; i < kBorrowerLine; ++i) set_line(p, i, true);
  // Because the two cards exclude each other, a full list has 9 marks, not 10. That is above the
  // limit of 6, so the next Shift-F5 clears the list.
  if (!marked(p.extras[kBorrowerLine].at) && !marked(p.extras[kDateDueLine].at)) set_line(p, kBorrowerLine, true);
}

// The mark list of a package: ORD_STEP_F10 (committed) or ORD_STEP_ESC.
int mark_list(const Package& p) {
  // Keeps the bottom at row 23 and grows upwards: 5 lines start the window at row 14, 10 lines at
  // row 9. The lines use window rows 3 to n + 2 and the legend the last row, n + 4.
  int top = 23 - (p.n + 4);
  vid_open_window(top, 23, 9, 70, msg_attr());
  vid_printf(" Mark any or all of the following with F5.\n F10 saves and continues.");
  auto show_all = [&] {
    for (int i = 0; i < p.n; ++i) show_extra(p.extras[i], 3 + i);
  };
  show_all();
  mark_legend(p.n + 4);
  int at = 0, result;
  for (;;) {
    const Extra& e = p.extras[at];
    int row = 3 + at;
    int key;
    ord_highlight(row, 3, 58, 1);
    if (e.quantity) {
      // The quantity digit is edited in place: 1-9 marks the line with
      // that quantity, an empty or 0 answer unmarks it.
      if (marked(e.at)) ent_preset("%c", quantity_ok(b()[e.quantity]) ? b()[e.quantity] : '1');
      int normal = vid_attribute(-1);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(row, 33, 1, 0, "#jklFETUDHNPQ50s5");
      vid_attribute(normal);
      key = ent_exit_code;
      // F5, Shift-F5 and ESC act without the typed digit. If a 3 typed on an unmarked line were
      // applied first, F5 would then find the mark set and clear it.
      if (key != EK_ESC && key != EK_F5 && key != EK_SHIFT + EK_F5) {
        char c = ent_text[0];
        if (quantity_ok(c)) {
          set_line(p, at, true);
          b()[e.quantity] = c;
        } else {
          set_mark(e.at, false);
        }
        if (key == EK_ENTER) key = EK_DOWN;
      }
    } else {
      key = ord_key(row, 59, "AcoI*FETUDHNPQ50s5");
    }
    ord_highlight(row, 3, 58, 0);
    show_extra(e, row);
    // Tested after the digit has been stored, so F10 pressed in the quantity field saves what was
    // typed there.
    if (key == EK_F10) {
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_F5:
        set_line(p, at, !marked(e.at));
        // The whole list is redrawn because marking one line can unmark another.
        show_all();
        if (at < p.n - 1) ++at;
        break;
      case EK_SHIFT + EK_F5:
        mark_all(p);
        show_all();
        break;
      case EK_UP: if (at > 0) --at; break;
      case EK_DOWN: if (at < p.n - 1) ++at; break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = p.n - 1; break;
      default: err_notice("arrows or F5 or F10 or ESC"); break;
    }
  }
  vid_close_window();
  return result;
}

void show_packages() {
  vid_clear_window();
  vid_printf_at(0, 0, " Processing and catalog options - please choose one:");
  for (int p = 0; p < AV_PACKAGE_COUNT; ++p) {
    const Package& k = kPackages[p];
    vid_printf_at(k.row, 1, "%c", marked(AV_PACKAGES + p) ? '*' : ' ');
    vid_printf_at(k.row, 3, "%s", k.title);
    vid_printf_at(k.row, 67, "%s", k.price);
    for (int i = 0; i < 3 && k.lines[i]; ++i) vid_printf_at(k.row + 1 + i, 6, "%s", k.lines[i]);
  }
  ord_legend(16, 1);
  vid_printf_at(16, 37, "%28s", "");
}

}  // namespace

int ord_step_options_av() {
  vid_open_window(7, 23, 1, 78, text_attr());
  show_packages();
  int choice = 0;
  // Counting down lets the first marked package win if several are marked; with none marked the
  // bar starts on package 0.
  for (int p = AV_PACKAGE_COUNT - 1; p >= 0; --p)
    if (marked(AV_PACKAGES + p)) choice = p;
  int result;
  for (;;) {
    int row = kPackages[choice].row;
    ord_highlight(row, 3, 65, 1);
    int key = ord_key(row, 77, "AcoI*XCETUDHNPQ");
    ord_highlight(row, 3, 65, 0);
    if (key == EK_EMPTY) {
      // Makes the choice exclusive before the list opens. After an ESC in mark_list the new mark
      // and the edited extras remain, and ESC on this screen then restores the block.
      for (int p = 0; p < AV_PACKAGE_COUNT; ++p) set_mark(AV_PACKAGES + p, p == choice);
      show_packages();
      if (mark_list(kPackages[choice]) == ORD_STEP_F10) {
        result = commit_block(2, 3);
        break;
      }
      continue;
    }
    if (key == EK_ESC) {
      result = cancel_block(2);
      break;
    }
    ord_move_choice(key, &choice, AV_PACKAGE_COUNT);
  }
  vid_close_window();
  return result;
}

// ---------------------------------------------------------------------------
// Step 3: pockets
// ---------------------------------------------------------------------------

namespace {

const char* const kPocketMedia[AV_POCKET_MEDIA] = {
    "Single cassette titles",
    "Multiple cassette titles (audio books)",
    "Compact discs",
    "Read-alongs",
    "Single VHS cassette/laserdisc titles",
    "Multiple VHS cassette/laserdisc titles"};
const char* const kPocketDefaults[AV_POCKET_MEDIA] = {
    "No pocket", "Inside cover or back of binder", "Back of jewel box", "Lower right front of hanging bag",
    "Inside front cover", "Back cover"};

char* pocket_text(int k) { return b() + AV_POCKET_TEXT + AV_POCKET_STRIDE * k; }
bool other(int k) { return marked(AV_POCKET_OTHER + k); }
int line_row(int line) { return 4 + (line / 2) * 3 + line % 2; }

void show_pocket(int k) {
  int def = line_row(2 * k), oth = def + 1;
  // One mark byte stands for both lines, so exactly one of the two shows an asterisk, and a blank
  // byte means the default.
  vid_printf_at(def, 3, "%c", other(k) ? ' ' : '*');
  vid_printf_at(oth, 3, "%c", other(k) ? '*' : ' ');
  if (other(k)) ord_print_field(oth, 14, pocket_text(k), AV_POCKET_WIDTH);
  else vid_printf_at(oth, 14, "%30s", "");
}

// The pocket positions: 1 when left with F10, 0 with ESC.
int pocket_positions() {
  vid_open_window(2, 23, 1, 78, msg_attr());
  vid_printf(" Fill in pocket positions or specify with F5.\n F10 saves and continues.");
  for (int k = 0; k < AV_POCKET_MEDIA; ++k) {
    int row = line_row(2 * k);
    vid_printf_at(row - 1, 1, "%s:", kPocketMedia[k]);
    vid_printf_at(row, 5, "%s", kPocketDefaults[k]);
    vid_printf_at(row + 1, 5, "Other:");
    show_pocket(k);
  }
  mark_legend(21);
  int line = 0, result;
  constexpr int kLines = 2 * AV_POCKET_MEDIA;
  for (;;) {
    int k = line / 2, row = line_row(line);
    int key;
    if (line % 2 == 0) {
      ord_highlight(row, 5, 44, 1);
      key = ord_key(row, 76, "AcoI*FETUDHNPQ50");
      ord_highlight(row, 5, 44, 0);
      if (key == EK_ENTER || key == EK_TAB) {
        err_notice("arrows or F5 or F10 or ESC");
        continue;
      }
    } else {
      if (other(k)) ent_preset("%.*s", AV_POCKET_WIDTH, std::string(pocket_text(k), AV_POCKET_WIDTH).c_str());
      int normal = vid_attribute(-1);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(row, 14, AV_POCKET_WIDTH, 0, "AjkFETUDHNPQ50");
      vid_attribute(normal);
      key = ent_exit_code;
      // Text starting with a character up to '0', such as a blank, and an empty answer change
      // neither text nor mark. The unsigned cast lets characters above 127 pass; as a signed char
      // they would be negative and fail.
      if (key != EK_F5 && key != EK_ESC && static_cast<unsigned char>(ent_text[0]) > '0') {
        txt_set_fixed(pocket_text(k), ent_text, AV_POCKET_WIDTH, 0);
        set_mark(AV_POCKET_OTHER + k, true);
      }
      show_pocket(k);
      if (key == EK_ENTER) key = EK_DOWN;
    }
    if (key == EK_F10) {
      result = 1;
      break;
    }
    if (key == EK_ESC) {
      result = 0;
      break;
    }
    switch (key) {
      case EK_F5:
        set_mark(AV_POCKET_OTHER + k, !other(k));
        show_pocket(k);
        if (line < kLines - 1) ++line;
        break;
      case EK_UP: if (line > 0) --line; break;
      case EK_DOWN: if (line < kLines - 1) ++line; break;
      case EK_HOME: case EK_PGUP: line = 0; break;
      case EK_END: case EK_PGDN: line = kLines - 1; break;
      default: err_notice("arrows or F5 or F10 or ESC"); break;
    }
  }
  vid_close_window();
  return result;
}

}  // namespace

int ord_step_processing_specs_av() {
  static const char* const choices[] = {"Supply and affix pockets", "Pockets not required"};
  vid_open_window(8, 18, 1, 78, text_attr());
  int result;
  for (;;) {
    // A mark here means that pockets are not required, so it puts the bar on the second choice.
    int k = bar_choice(" Processing specifications - please choose one:", choices, 2, 2, marked(AV_POCKETS) ? 1 : 0);
    if (k < 0) {
      result = cancel_block(3);
      break;
    }
    // Set before the nested screen runs. If that ends with ESC, the loop reopens the choice with
    // the bar on this answer.
    set_mark(AV_POCKETS, k == 1);
    if (k == 0 ? pocket_positions() : f10_or_esc()) {
      result = commit_block(3, 4);
      break;
    }
  }
  vid_close_window();
  return result;
}

// ---------------------------------------------------------------------------
// Step 4: theft detection
// ---------------------------------------------------------------------------

namespace {

// Checkpoint's frequency: 1 when entered, 0 for ESC.
int ask_frequency() {
  vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  vid_open_window(17, 17, 30, 50, msg_attr());
  vid_printf(" Frequency:  ");
  char* f = b() + AV_THEFT_FREQUENCY;
  int entered;
  for (;;) {
    if (!ord_blank(f)) ent_preset("%.2s", std::string(f, 2).c_str());
    ent_field(0, 13, 2, 0, "#jklFET");
    if (ent_exit_code == EK_ESC) {
      entered = 0;
      break;
    }
    if (ent_exit_code == EK_ENTER || ent_exit_code == EK_EMPTY) {
      if (ent_text[0] > ' ') txt_set_fixed(f, ent_text, 2, 0);
      entered = 1;
      break;
    }
  }
  vid_close_window();
  return entered;
}

// The system list and what follows it: 1 when saved with F10, 0 when left
// back to the first choice.
int theft_system() {
  static const char* const systems[] = {"3M", "Knogo", "Checkpoint"};
  for (;;) {
    char c = b()[AV_THEFT];
    int k = ord_choose(11, -1, 14, 64, " Choose one:", systems, 3, c >= 'A' && c <= 'C' ? c - 'A' : 0);
    if (k < 0) return 0;
    // Letters A to C stand for list indexes 0 to 2. Storing the letter before the confirmation
    // makes the list reopen on this system when the confirmation is left with ESC.
    b()[AV_THEFT] = static_cast<char>('A' + k);
    if (k < 2) {
      if (f10_or_esc()) return 1;
      continue;
    }
    // ESC at the confirmation asks for the frequency again; ESC at the frequency ends this loop
    // and returns to the system list.
    while (ask_frequency())
      if (f10_or_esc()) return 1;
  }
}

}  // namespace

int ord_step_theft_detection_av() {
  char supply[40];
  std::snprintf(supply, sizeof supply, "Supply and affix at 35%c each", 155);
  // Not static like the choices of the other steps, because it holds the address of the local
  // supply buffer.
  const char* const choices[] = {"Theft detection not required", supply};
  vid_open_window(8, 18, 1, 78, text_attr());
  int result;
  for (;;) {
    char c = b()[AV_THEFT];
    int k = bar_choice(" Theft detection - please choose one:", choices, 2, 2, c >= 'A' && c <= 'C' ? 1 : 0);
    if (k < 0) {
      result = cancel_block(4);
      break;
    }
    if (k == 0 && f10_or_esc()) {
      // Blanked only after F10, so ESC at the confirmation returns to a choice screen that still
      // starts on the earlier answer.
      b()[AV_THEFT] = ' ';
      result = commit_block(4, 5);
      break;
    }
    if (k == 1 && theft_system()) {
      result = commit_block(4, 5);
      break;
    }
  }
  vid_close_window();
  return result;
}

// ---------------------------------------------------------------------------
// Step 6: cataloging specifications
// ---------------------------------------------------------------------------

int ord_step_catalog_specs_av() {
  static const char* const choices[] = {"Use specifications with our last audiovisual order", "Use new specifications",
                                        "Use specifications on file at Varnock Library Resources"};
  vid_open_window(15, 22, 1, 78, text_attr());
  char c = b()[AV_CATALOGING];
  // The caption starts with a line break, which moves it to row 1, so the choices start at row 3.
  // Without a stored letter A to C the bar starts on the new specifications.
  int k = bar_choice("\n Cataloging specifications:", choices, 3, 3, c >= 'A' && c <= 'C' ? c - 'A' : 1);
  vid_close_window();
  if (k < 0) return cancel_block(6);
  b()[AV_CATALOGING] = static_cast<char>('A' + k);
  // Only the second choice needs the call number screen; leaving it by anything but F10 also takes
  // back the letter just stored. The other two commit at once.
  if (k == 1 && ord_call_number_screen_av() != ORD_STEP_F10) return cancel_block(6);
  return commit_block(6, 7);
}
