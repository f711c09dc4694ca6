// Step 2: processing options (book: packages and individual options with
// the mylar and attachment choices; CD-ROM: seven options).
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordinput.h"
#include "programs/order/ordsteps.h"

namespace {

// Lets the user mark processing options with F5, in one dialog for books and another for CD-ROM
// orders. Marks go straight into the edited order bytes, while page, cursor positions and mylar
// letter of the book dialog live in the shared S. Each key handler only changes that state; the
// loop in ord_step_options then redraws marks and highlight from it. F10 passes through
// close_options, which can refuse and move the cursor to the unfinished choice, before the bytes
// are committed. ESC restores them from the committed record. The CD-ROM dialog uses the same
// option bytes but keeps its cursor in a local variable.
constexpr int kBlock2 = 2 * LST_BLOCK_SIZE;

// Options are numbered from 1, so option 6 is the byte at OB_OPTIONS + 5. The reference lets
// callers write the mark in place. A byte holds ' ' for unmarked, '*' for marked, 'A' or 'B' for
// marked with a choice made, and during the dialog 'a' or 'b' for an unmarked option whose
// attachment choice is remembered.
char& opt(int n) { return ord_edit_bytes()[OB_OPTIONS + n - 1]; }
bool chosen(int n) { return ord_option_chosen(&ord_edit, n); }
bool contained(int n) { return ord_option_contained(&ord_edit, n); }
// Option 1 hands the whole choice to the options on file, so while it is chosen the individual
// page shows no marks and refuses F5.
bool on_file() { return chosen(1); }

int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }

// Package page positions: the five packages and the two mylar rows.
enum { MYLAR_YES = 6, MYLAR_NO = 7 };

struct Screen {
  int page;        // 0 packages, 1 individual options
  // pkg and ind are separate so that F8 can switch pages and come back to the cursor position left
  // on each.
  int pkg;         // 1..5, MYLAR_YES, MYLAR_NO
  int ind;         // 6..16
  int on_attach;   // the individual cursor is on the option's attachment row
  int attach_sub;  // 0 undecided, 1 "Attached", 2 "Not attached"
  // 'A' is mylar and 'B' is no mylar. The letter is kept here rather than in a package byte
  // because f5_package blanks those bytes; a choice made for package 2 thus still holds after a
  // change to package 3. close_options copies it into the chosen package.
  char mylar;      // ' ', 'A', 'B'
};
Screen S;

// These are the three packages that need a mylar letter. The answer decides whether package_step
// visits the mylar rows and whether close_options insists on a choice.
bool mylar_package_chosen() { return chosen(2) || chosen(3) || chosen(4); }

// ---------------------------------------------------------------------------
// Package page
// ---------------------------------------------------------------------------

const int kPackageRow[6] = {0, 2, 4, 7, 11, 17};

// Draws the fixed text of the page. The marks are left to mark_packages, which runs on each pass
// of the loop, so this is needed only when the page changes. In the formats a color change takes
// two %c, VID_ATTR and the attribute, so formats and arguments must be edited together.
void draw_packages() {
  int t = text_attr(), k = vid_role[VID_ROLE_FKEYS], a = vid_role[VID_ROLE_ARROWS], h = vid_role[VID_ROLE_FIELD_NAMES];
  vid_clear_window();
  vid_printf_at(0, 0, " %c%cOPTIONS%c%c for processing and catalog records - mark one or more using %c%cF5%c%c:", VID_ATTR,
                h, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t);
  for (int r : {1, 3}) {
    vid_locate(r, 0);
    // The window spans columns 1 to 78, so 78 characters fill a row exactly.
    for (int i = 0; i < 78; ++i) vid_printf("%c", 196);
  }
  vid_printf_at(3, 10, "%c%c OPTION PACKAGES %c%c", VID_ATTR, h, VID_ATTR, t);
  struct Line {
    int row;
    const char* text;
  } lines[] = {
      {2, "Use options on my file at Varnock Library Resources"},
      {4, "Full Processing (all materials attached)"},
      {5, "(Catalog card set, pocket, borrower's card,"},
      {6, "spine label, and mylar choice)"},
      {7, "Automation Processing (all materials attached)"},
      {8, "(Electronic catalog record on disk,"},
      {9, "bar code label with protector, spine label,"},
      {10, "and mylar choice)"},
      {11, "Automation Processing Plus Cards (all materials attached)"},
      {12, "(Catalog card set, electronic catalog record on disk,"},
      {13, "bar code label with protector, spine label,"},
      {14, "and mylar choice)"},
      {17, "Do-It-Yourself Kits (materials not attached)"},
      {18, "(Catalog card set, pocket (self-adhesive),"},
      {19, "borrower's card, and spine label)"},
  };
  // Row 3 carries the heading; package 1 stands on row 2 above it.
  for (const Line& l : lines) vid_printf_at(l.row, 7, "%s", l.text);
  for (int p = 1; p <= 5; ++p) vid_printf_at(kPackageRow[p], 3, "%i.", p);
  vid_printf_at(2, 64, "(note prices)");
  vid_printf_at(5, 65, ".79 per book");
  vid_printf_at(8, 65, ".34 per book");
  vid_printf_at(12, 65, ".69 per book");
  vid_printf_at(18, 65, ".59 per book");
  vid_printf_at(15, 3, "%c%cMylar choice%c%c for options 2, 3, and 4:", VID_ATTR, h, VID_ATTR, t);
  vid_printf_at(15, 43, "Mylar on books with dust jackets");
  vid_printf_at(16, 43, "No mylar");
  vid_printf_at(20, 1, "%c%c%c%c%c%c%c%c%c%c highlight.   %c%cF5%c%c marks or unmarks.   %c%cF10%c%c saves.", VID_ATTR, a,
                VID_LITERAL, 24, ' ', VID_LITERAL, 25, VID_ATTR, t, ' ', VID_ATTR, k, VID_ATTR, t, VID_ATTR, k,
                VID_ATTR, t);
  vid_printf_at(21, 1, "%c%cF8%c%c displays individual options 6-16.   %c%cESC%c%c cancels.", VID_ATTR, k, VID_ATTR, t,
                VID_ATTR, k, VID_ATTR, t);
}

// A blank is printed for an unmarked row, which erases a star left from the pass before. The mylar
// stars come from S.mylar and not from the option bytes, since the chosen package may still hold a
// plain '*'.
void mark_packages() {
  for (int p = 1; p <= 5; ++p) vid_printf_at(kPackageRow[p], 1, "%c", chosen(p) ? '*' : ' ');
  vid_printf_at(15, 41, "%c", S.mylar == 'A' ? '*' : ' ');
  vid_printf_at(16, 41, "%c", S.mylar == 'B' ? '*' : ' ');
}

int package_row(int pos) { return pos == MYLAR_YES ? 15 : pos == MYLAR_NO ? 16 : kPackageRow[pos]; }

// The package page order of the positions; the mylar rows only while a
// package with a mylar choice is chosen.
int package_step(int pos, int dir) {
  // The mylar rows belong to packages 2 to 4 and stand between 4 and 5 on the screen, though their
  // position numbers are 6 and 7. With package 3 chosen, down from 4 gives MYLAR_YES; with package
  // 5 chosen, the same key skips both rows and gives 5.
  static const int order[] = {1, 2, 3, 4, MYLAR_YES, MYLAR_NO, 5};
  int i = 0;
  while (order[i] != pos) ++i;
  for (;;) {
    i += dir;
    // Beyond either end the cursor stays where it was. The skipped mylar rows are never the first
    // or last entry, so the skip ends on a package.
    if (i < 0 || i > 6) return pos;
    if ((order[i] == MYLAR_YES || order[i] == MYLAR_NO) && !mylar_package_chosen()) continue;
    return order[i];
  }
}

void f5_package() {
  if (S.pkg == MYLAR_YES || S.pkg == MYLAR_NO) {
    // Once a letter is set, F5 on either mylar row flips it, since one of the two must hold. With
    // 'A' set, F5 on the "Mylar" row gives 'B'. Without a letter, the row under the cursor
    // decides.
    if (S.mylar == 'A' || S.mylar == 'B') S.mylar = S.mylar == 'A' ? 'B' : 'A';
    else S.mylar = S.pkg == MYLAR_YES ? 'A' : 'B';
    S.pkg = S.pkg == MYLAR_YES ? MYLAR_NO : 5;
    return;
  }
  int p = S.pkg;
  bool was = chosen(p);
  // Packages exclude each other, so marking one clears the rest. The old mark is read beforehand,
  // as it is gone after this loop. When the package is being unmarked, package_step already sees
  // no mylar package, so the cursor goes from 4 straight to 5.
  for (int q = 1; q <= 5; ++q) opt(q) = ' ';
  if (was) {
    S.pkg = package_step(p, 1);
    return;
  }
  opt(p) = '*';
  // A package and a separately marked option must not contradict each other. Packages 2 and 5
  // bring a pocket and borrower's card, which rule out the date due slip (13); packages 3 and 4
  // drop a separately marked borrower's card (8) and pocket (12).
  if (p == 2 || p == 5) opt(13) = ' ';
  if (p == 3 || p == 4) opt(8) = opt(12) = ' ';
  // A mylar package without a letter sends the cursor to the mylar rows at once. If the letter is
  // known from an earlier package, the cursor goes on to the next package instead.
  if (p >= 2 && p <= 4 && S.mylar != 'A' && S.mylar != 'B') S.pkg = MYLAR_YES;
  else S.pkg = p < 5 ? p + 1 : 5;  // the next package, past the mylar rows
}

// ---------------------------------------------------------------------------
// Individual page
// ---------------------------------------------------------------------------

const int kIndividualRow[17] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 17};

bool has_attachment(int n) { return n >= 10 && n <= 14; }
int attach_row(int n) { return kIndividualRow[n] + 1; }

// The attachment a package implies for a contained option: 1 attached,
// 2 not attached (the do-it-yourself kit), 0 none.
int implied_attachment(int n) {
  if (!has_attachment(n) || !contained(n)) return 0;
  // The kit, package 5, leaves its pocket (12) and spine label (14) unattached. If one of packages
  // 2 to 4 is chosen as well, its attached materials win and the result is 1.
  if ((n == 12 || n == 14) && chosen(5) && !chosen(2) && !chosen(3) && !chosen(4)) return 2;
  return 1;
}

void draw_individual() {
  int t = text_attr(), k = vid_role[VID_ROLE_FKEYS], a = vid_role[VID_ROLE_ARROWS], h = vid_role[VID_ROLE_FIELD_NAMES];
  vid_clear_window();
  vid_printf_at(0, 0, "%c%c INDIVIDUAL OPTIONS %c%c", VID_ATTR, h, VID_ATTR, t);
  // The table is indexed by option number, hence the six empty entries at the front. Its size and
  // the loop from 6 to 16 must agree.
  struct Option {
    const char* text;
    const char* price;
  } options[17] = {{}, {}, {}, {}, {}, {},
                   {"Catalog card set", " .50 per book"},
                   {"Extra shelflist card", " .05 per book"},
                   {"Borrower's card", " .05 per book"},
                   {"Electronic catalog record on disk", " .05 per book"},
                   {"Mylar on books with dust jackets", " .30 per book"},
                   {"Bar code label with protector", " .05 per book"},
                   {"Pocket (self-adhesive)", " .20 per book"},
                   {"Date due slip (in lieu of pocket and borrower's card)", " .05 per book"},
                   {"Spine label (with protector if no mylar)", " .05 per book"},
                   {"Theft detection (attached)", " .35 per book"},
                   {"KAPCO Easy Covers on paperbacks (attached)", "1.75 per book"}};
  for (int n = 6; n <= 16; ++n) {
    vid_printf_at(kIndividualRow[n], 3, "%2i.", n);
    vid_printf_at(kIndividualRow[n], 8, "%s", options[n].text);
    vid_printf_at(kIndividualRow[n], 64, "%s", options[n].price);
    // The arrow after "Attached" points to the note on the .30 surcharge,
    // which mylar (10) does not incur.
    if (n == 10)
      vid_printf_at(attach_row(n), 8, "        Attached          Not attached");
    else if (has_attachment(n))
      vid_printf_at(attach_row(n), 8, "        Attached %c%c%c%c%c%c        Not attached", VID_ATTR, k, VID_LITERAL,
                    16, VID_ATTR, t);
  }
  vid_printf_at(5, 8, "     (no charge for disk itself)");
  vid_printf_at(18, 1, "%c%c%c%c%c%c%c%c%c%c highlight.   %c%cF5%c%c marks or unmarks.   %c%cF10%c%c saves.", VID_ATTR, a,
                VID_LITERAL, 24, ' ', VID_LITERAL, 25, VID_ATTR, t, ' ', VID_ATTR, k, VID_ATTR, t, VID_ATTR, k,
                VID_ATTR, t);
  vid_printf_at(19, 1, "%c%cF8%c%c displays option packages 1-5.   %c%cESC%c%c cancels.", VID_ATTR, k, VID_ATTR, t,
                VID_ATTR, k, VID_ATTR, t);
  vid_printf_at(20, 0, "   %c%c%c%c%c%c  \"Attached\" on one or more of 11, 12, 13, 14, 15 incurs a single .30", VID_ATTR,
                k, VID_LITERAL, 16, VID_ATTR, t);
  vid_printf_at(21, 0, "      additional charge per book (waived if 2, 3, 4, or 10 is also chosen).");
}

// Bullet for a contained option, '*' for a chosen one.
void mark_individual() {
  for (int n = 6; n <= 16; ++n) {
    int row = kIndividualRow[n];
    vid_locate(row, 1);
    // With the options on file neither mark is shown, even if bytes of other options are still
    // set. The bullet is character 7, a control code, so it is sent behind VID_LITERAL.
    if (!on_file() && contained(n)) vid_printf("%c%c", VID_LITERAL, 7);
    else vid_printf("%c", !on_file() && chosen(n) ? '*' : ' ');
    if (!has_attachment(n)) continue;
    int ar = attach_row(n);
    char c = opt(n);
    // A package's implied attachment is shown as a bullet, the user's own letter as a star. An
    // option still at '*' gets neither, which shows that the attachment is undecided.
    int implied = on_file() ? 0 : implied_attachment(n);
    vid_locate(ar, 14);
    if (implied == 1) vid_printf("%c%c", VID_LITERAL, 7);
    else vid_printf("%c", !on_file() && c == 'A' ? '*' : ' ');
    vid_locate(ar, 32);
    if (implied == 2) vid_printf("%c%c", VID_LITERAL, 7);
    else vid_printf("%c", !on_file() && c == 'B' ? '*' : ' ');
  }
}

// An option row that has an attachment row the cursor visits.
bool visits_attachment(int n) { return has_attachment(n) && !on_file() && chosen(n) && !contained(n); }

void f5_individual() {
  if (on_file()) {
    err_notice("these options are on your file at Varnock");
    return;
  }
  int n = S.ind;
  if (S.on_attach) {
    char& c = opt(n);
    // On the attachment row F5 flips a letter already set. An undecided '*' instead takes the side
    // highlighted with left or right, so '*' with attach_sub 2 becomes 'B'. The cursor then leaves
    // for the next option.
    if (c == 'A') c = 'B';
    else if (c == 'B') c = 'A';
    else c = S.attach_sub == 2 ? 'B' : 'A';
    S.on_attach = 0;
    if (n < 16) ++S.ind;
    return;
  }
  // An included option cannot be unmarked here, since its presence follows from the package and
  // not from its own byte.
  if (contained(n)) {
    err_notice("this option is included in a package you have selected");
    return;
  }
  char& c = opt(n);
  if (chosen(n)) {
    // Unmarking turns the letter to lower case so that a later F5 can bring the choice back: 'B'
    // becomes 'b', and then 'B' again. A mark without a letter simply becomes blank.
    c = c == 'A' && has_attachment(n) ? 'a' : c == 'B' && has_attachment(n) ? 'b' : ' ';
    if (n < 16) ++S.ind;
    return;
  }
  if (n == 13) {
    // The slip replaces pocket and borrower's card. If a package supplies either, the slip is
    // refused, because clearing bytes 8 and 12 would not take them out of the package. Separately
    // marked ones are just cleared.
    if (ord_option_contained(&ord_edit, 8) || ord_option_contained(&ord_edit, 12)) {
      err_notice("no date due slip with pocket and borrower's card");
      return;
    }
    opt(8) = opt(12) = ' ';
  }
  if (n == 8 || n == 12) opt(13) = ' ';
  if (has_attachment(n)) {
    // A remembered letter is restored; otherwise '*' stands for marked but undecided. The cursor
    // moves to the attachment row with the restored side highlighted, or "Attached" if there is
    // none.
    c = c == 'a' ? 'A' : c == 'b' ? 'B' : '*';
    S.on_attach = 1;
    S.attach_sub = c == 'B' ? 2 : 1;
    return;
  }
  c = '*';
  if (n < 16) ++S.ind;
}

void individual_up() {
  if (S.on_attach) {
    S.on_attach = 0;
    return;
  }
  if (S.ind <= 6) return;
  // Going up, the attachment row of the option above comes before the option itself. From 12 with
  // 11 separately marked, the first up lands on 11's attachment row and the second on 11. The
  // highlighted side follows the stored letter.
  --S.ind;
  if (visits_attachment(S.ind)) {
    S.on_attach = 1;
    S.attach_sub = opt(S.ind) == 'B' ? 2 : 1;
  }
}

void individual_down() {
  // Going down visits the option's own attachment row first; the next down clears on_attach and
  // moves to the following option.
  if (!S.on_attach && visits_attachment(S.ind)) {
    S.on_attach = 1;
    S.attach_sub = opt(S.ind) == 'B' ? 2 : 1;
    return;
  }
  if (S.ind >= 16) return;
  S.on_attach = 0;
  ++S.ind;
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

// The bytes the accession and bar code window writes; they belong to the
// step, so they are committed and restored with block 2.
void commit_all() {
  ord_commit(kBlock2, ORD_BLOCK_BYTES);
  ord_commit(OB_FIRST_ACCESSION, 21);
  ord_commit(OB_ACCESSION_CHOICE, 1);
  ord_commit(OB_BARCODE_CHOICE, 1);
}
void restore_all() {
  ord_restore(kBlock2, ORD_BLOCK_BYTES);
  ord_restore(OB_FIRST_ACCESSION, 21);
  ord_restore(OB_ACCESSION_CHOICE, 1);
  ord_restore(OB_BARCODE_CHOICE, 1);
}
int changed_all() {
  return ord_differs(&ord_edit, &ord_committed, kBlock2, ORD_BLOCK_BYTES) ||
         ord_differs(&ord_edit, &ord_committed, OB_FIRST_ACCESSION, 21) ||
         ord_differs(&ord_edit, &ord_committed, OB_ACCESSION_CHOICE, 1) ||
         ord_differs(&ord_edit, &ord_committed, OB_BARCODE_CHOICE, 1);
}

// The questions of the closing; 1 to commit, 0 to stay on the page.
int save_option_defaults(int first, int last) {
  bool any = false;
  // chosen is asked rather than comparing with '*', because by now a mylar package holds 'A' or
  // 'B'.
  for (int n = first; n <= last; ++n) any = any || chosen(n);
  if (!any) {
    // The preset answer is N, so going on without processing takes a deliberate yes.
    if (ord_ask(" No processing options have been marked.\n Proceed with PO without processing (Y/N)?  ", 'N') != 1)
      return 0;
  } else if (!ord_offer_default(2, " Save processing options for future purchase orders (Y/N)?  ")) {
    return 0;
  }
  return 1;
}

// F10: 1 when the step commits.
int close_options() {
  // The checks come before any byte is rewritten. A refusal moves page and cursor to the missing
  // choice, and the loop redraws the page if it differs from the one shown.
  if (!on_file() && mylar_package_chosen() && S.mylar != 'A' && S.mylar != 'B') {
    err_notice("mark mylar choice with F5");
    S.page = 0;
    S.pkg = MYLAR_YES;
    return 0;
  }
  // A byte still at '*' for options 10 to 14 means no attachment was chosen. Contained options
  // pass, since the package settles theirs. For option 11 at '*' the cursor lands on its
  // attachment row with "Attached" highlighted.
  if (!on_file())
    for (int n = 10; n <= 14; ++n)
      if (opt(n) == '*' && !contained(n)) {
        err_notice("mark attached or not attached");
        S.page = 1;
        S.ind = n;
        S.on_attach = 1;
        S.attach_sub = 1;
        return 0;
      }
  // With the options on file the accession and bar code choices are asked here; ESC in that window
  // returns to the page without closing the step.
  if (on_file() && !ord_accession_window()) return 0;
  // The package's '*' is replaced by the mylar letter, so package 3 without mylar is stored as
  // 'B'. ord_step_options reads the letter back from there when the step is opened again.
  for (int p = 2; p <= 4; ++p)
    if (chosen(p)) opt(p) = S.mylar;
  // The remembered lower-case letters have a meaning only inside the dialog, so they are blanked
  // before the bytes can be saved as defaults or committed.
  for (int n = 10; n <= 14; ++n)
    if (opt(n) == 'a' || opt(n) == 'b') opt(n) = ' ';
  return save_option_defaults(1, 16);
}

}  // namespace

int ord_step_options() {
  // S outlives the call, so it is reset on each entry; otherwise page and cursor of the last visit
  // would return. The mylar letter is then taken from the stored package byte.
  S = Screen{};
  S.pkg = 1;
  S.ind = 6;
  S.mylar = ' ';
  for (int p = 2; p <= 4; ++p)
    if (opt(p) == 'A' || opt(p) == 'B') S.mylar = opt(p);
  vid_open_window(2, 23, 1, 78, text_attr());
  // No page has this number, so the first pass draws one. Later passes redraw the fixed text only
  // after a page change, whether by F8 or by close_options.
  int drawn = -1;
  int result;
  for (;;) {
    if (drawn != S.page) {
      if (S.page == 0) draw_packages();
      else draw_individual();
      drawn = S.page;
    }
    int key;
    if (S.page == 0) {
      mark_packages();
      int row = package_row(S.pkg);
      // The mylar positions 6 and 7 lie above the package numbers, so one comparison separates
      // them. Their text starts at column 43, right of the mark in column 41; the package bar
      // starts at column 6.
      int left = S.pkg >= MYLAR_YES ? 42 : 6, right = S.pkg >= MYLAR_YES ? 75 : 62;
      ord_highlight(row, left, right, 1);
      key = ord_key(0, 76, "AcoI*FETUDHNPQ580");
      ord_highlight(row, left, right, 0);
    } else {
      mark_individual();
      int row = S.on_attach ? attach_row(S.ind) : kIndividualRow[S.ind];
      // The bar covers the mark and the words: "Attached" fills columns 16 to 23 and "Not
      // attached" 34 to 45, with their marks in columns 14 and 32. Changing the text in
      // draw_individual means changing these bounds too.
      int left = S.on_attach ? (S.attach_sub == 2 ? 32 : 14) : 7;
      int right = S.on_attach ? (S.attach_sub == 2 ? 45 : 23) : 62;
      ord_highlight(row, left, right, 1);
      key = ord_key(21, 1, "AcoI*FETUDLRHNPQ580cLR");
      ord_highlight(row, left, right, 0);
    }
    if (key == EK_F10) {
      if (close_options()) {
        commit_all();
        ord_raise_next_step(3);
        result = ORD_STEP_F10;
        break;
      }
      continue;
    }
    if (key == EK_ESC) {
      // The question is asked only if something differs from the committed bytes. A refusal
      // returns to the page with the edits intact.
      if (changed_all() && !ord_ask_cancel_changes()) continue;
      restore_all();
      result = ORD_STEP_ESC;
      break;
    }
    if (key == EK_F8) {
      S.page = 1 - S.page;
      continue;
    }
    if (S.page == 0) {
      switch (key) {
        case EK_F5: f5_package(); break;
        case EK_UP: S.pkg = package_step(S.pkg, -1); break;
        case EK_DOWN: S.pkg = package_step(S.pkg, 1); break;
        case EK_HOME: case EK_PGUP: S.pkg = 1; break;
        case EK_END: case EK_PGDN: S.pkg = 5; break;
        default: err_notice("arrows or F5 or F8 or F10 or ESC"); break;
      }
    } else {
      switch (key) {
        case EK_F5: f5_individual(); break;
        case EK_UP: individual_up(); break;
        case EK_DOWN: individual_down(); break;
        case EK_LEFT: case EK_CTRL + EK_LEFT: if (S.on_attach) S.attach_sub = 1; break;
        case EK_RIGHT: case EK_CTRL + EK_RIGHT: if (S.on_attach) S.attach_sub = 2; break;
        case EK_HOME: case EK_PGUP: S.ind = 6; S.on_attach = 0; break;
        case EK_END: case EK_PGDN: S.ind = 16; S.on_attach = 0; break;
        default: err_notice("arrows or F5 or F8 or F10 or ESC"); break;
      }
    }
  }
  vid_close_window();
  return result;
}

// ---------------------------------------------------------------------------
// CD-ROM options
// ---------------------------------------------------------------------------

namespace {

const int kCdOption[8] = {0, 9, 6, 11, 14, 7, 13, 8};

void draw_cd() {
  int t = text_attr(), k = vid_role[VID_ROLE_FKEYS], a = vid_role[VID_ROLE_ARROWS];
  vid_clear_window();
  vid_printf_at(0, 0, " Catalog records and processing materials - mark one or more using %c%cF5%c%c:", VID_ATTR, k,
                VID_ATTR, t);
  for (int r : {1, 10, 14, 16}) {
    vid_locate(r, 0);
    for (int i = 0; i < 78; ++i) vid_printf("%c", 196);
  }
  struct Line {
    const char* text;
    const char* price;
  } lines[8] = {{},
                {"Electronic catalog record on disk", ".85 per title"},
                {"Catalog cards (complete set)", ".85 per title"},
                {"Bar code label and protector (not attached)", ".05 per title"},
                {"Spine labels and protectors (2, not attached)", ".05 per title"},
                {"Shelflist card", ".05 per title"},
                {"Date due slip (self-adhesive, not attached)", ".05 per title"},
                {"Pocket with borrower's card (self-adhesive,", ".20 per title"}};
  for (int l = 1; l <= 7; ++l) {
    vid_printf_at(l + 1, 3, "%i.", l);
    vid_printf_at(l + 1, 7, "%s", lines[l].text);
    vid_printf_at(l + 1, 64, "%s", lines[l].price);
  }
  vid_printf_at(9, 7, "     not attached)");
  vid_printf_at(11, 0, " $1.00 worth of catalog records and processing materials is free for each");
  vid_printf_at(12, 0, " CD-ROM ordered if your order totals at least $185.00 or is for 4 or more");
  vid_printf_at(13, 0, " CD-ROMs.");
  vid_printf_at(15, 0, " \"At least $185.00\" refers to the CD-ROM products themselves.");
  vid_printf_at(17, 1, "%c%c%c%c%c%c%c%c%c%c highlight.   %c%cF5%c%c marks or unmarks.   %c%cF10%c%c saves.   %c%cESC%c%c cancels.",
                VID_ATTR, a, VID_LITERAL, 24, ' ', VID_LITERAL, 25, VID_ATTR, t, ' ', VID_ATTR, k, VID_ATTR, t,
                VID_ATTR, k, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t);
}

}  // namespace

int ord_step_options_cd() {
  vid_open_window(6, 23, 1, 78, text_attr());
  draw_cd();
  int line = 1, result;
  for (;;) {
    for (int l = 1; l <= 7; ++l) vid_printf_at(l + 1, 1, "%c", chosen(kCdOption[l]) ? '*' : ' ');
    ord_highlight(line + 1, 6, 62, 1);
    int key = ord_key(15, 76, "AcoI*FETUDHNPQ50");
    ord_highlight(line + 1, 6, 62, 0);
    // Inside this switch, continue starts the next pass of the loop, while break leaves the switch
    // for the closing code below. F10 and ESC are the two keys that get there.
    switch (key) {
      case EK_F5: {
        char& c = opt(kCdOption[line]);
        // A plain '*' is enough here, as this dialog has no attachment choice; F5 also clears a
        // byte that holds a letter. Unlike on the book page, no line excludes another.
        c = chosen(kCdOption[line]) ? ' ' : '*';
        if (line < 7) ++line;
        continue;
      }
      case EK_UP: if (line > 1) --line; continue;
      case EK_DOWN: if (line < 7) ++line; continue;
      case EK_HOME: case EK_PGUP: line = 1; continue;
      case EK_END: case EK_PGDN: line = 7; continue;
      case EK_F10: break;
      case EK_ESC: break;
      default: err_notice("arrows or F5 or F10 or ESC"); continue;
    }
    if (key == EK_F10) {
      bool any = false;
      for (int l = 1; l <= 7; ++l) any = any || chosen(kCdOption[l]);
      if (!any) {
        if (ord_ask(" No processing options have been marked.\n Proceed with PO without processing (Y/N)?  ", 'N') != 1)
          continue;
      } else if (!ord_offer_default(2, " Save processing options for future purchase orders (Y/N)?  ")) {
        continue;
      }
      // Block 2 alone is committed, compared and restored, because this step does not open the
      // accession window that writes bytes outside it.
      ord_commit(kBlock2, ORD_BLOCK_BYTES);
      ord_raise_next_step(3);
      result = ORD_STEP_F10;
      break;
    }
    // F10 has either left the loop or started a new pass, so the key here is ESC.
    if (ord_differs(&ord_edit, &ord_committed, kBlock2, ORD_BLOCK_BYTES) && !ord_ask_cancel_changes()) continue;
    ord_restore(kBlock2, ORD_BLOCK_BYTES);
    result = ORD_STEP_ESC;
    break;
  }
  vid_close_window();
  return result;
}
