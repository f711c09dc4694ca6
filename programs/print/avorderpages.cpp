// The order specifications pages of an audiovisual order: processing packages and
// their extras, pockets, theft detection, electronic data with the bar code
// label positions per media type, cataloging, and the special
// instructions, each section spooled and placed as in the book orders.
#include <cstdio>
#include <cstring>

#include "programs/order/ordavblock.h"
#include "programs/order/ordavcost.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordtext.h"
#include "programs/print/avprint.h"

namespace {

// Offsets in this file count from the start of this order block. Its fields have fixed widths, so
// the formats below give a precision such as %-30.30s to stop at the field's end.
const char* bytes() { return ord_bytes(&prt_list); }
char at(int offset) { return bytes()[offset]; }
int starred(int offset) { return at(offset) == '*'; }

// Wraps the 'C' header in a function without arguments, the form in which the section printers
// pass it on.
void continuation_header() { prt_av_order_page_header('C'); }

// One package on the order: byte is the offset of its own '*' mark, and the marks of its extras
// follow one another from first_extra. Entry i of extras belongs to the mark at first_extra + i,
// so extra_count must match both the text array and the run of marks. A null text stands for a
// line that prints a quantity.
struct Package {
  int byte;
  const char* heading;
  int first_extra;
  const char* const* extras;
  int extra_count;
};

const char* const kAutomationExtras[] = {"         Unattached pocket\n", "         One main entry card\n",
                                         "         Unattached date due card\n", "         One shelf list card\n",
                                         "         Full set of catalog cards\n"};
const char* const kCardKitExtras[] = {"         Unattached pocket\n", "         One extra main entry card\n",
                                      "         Borrower's card\n", "         One extra shelf list card\n",
                                      "         Extra full set of catalog cards\n"};
// The two card lines of the complete package carry their quantity.
const char* const kCompleteExtras[] = {"         USMARC or MicroLIF data on diskette\n",
                                       "         Full set of catalog cards\n",
                                       "         Extra full set of catalog cards\n",
                                       nullptr,
                                       nullptr,
                                       "         Attached bar code and protector\n",
                                       "         Attached pocket\n",
                                       "         Unattached pocket\n",
                                       "         Borrower's card\n",
                                       "         Date due card\n"};

const Package kPackages[] = {
    {AV_PACKAGES + 0, "  1.   Automation Package for Recordings:\n", AV_EXTRAS_AUTOMATION, kAutomationExtras, 5},
    {AV_PACKAGES + 1, "  2.   Catalog Card Kit for Recordings:\n", AV_EXTRAS_CARD_KIT, kCardKitExtras, 5},
    {AV_PACKAGES + 2, "  3.   Complete Cataloging and Processing for Recordings:\n", AV_EXTRAS_COMPLETE,
     kCompleteExtras, 10},
};

// Any other letter gives an empty text, so the printed line just ends after the position.
const char* orientation(char c) {
  if (c == 'H') return "Horizontal";
  if (c == 'V') return "Vertical";
  return "";
}

}  // namespace

void prt_av_processing_options() {
  prt_spool_open();
  prt_spool_printf("Processing options:\n");
  int any = 0;
  // More than one package may be marked; each marked one prints its own heading and extras.
  for (const Package& p : kPackages) {
    if (!starred(p.byte)) continue;
    any = 1;
    prt_spool_printf("%s", p.heading);
    // Starts again for each package, so "(no details specified)" refers to that package alone.
    int details = 0;
    for (int i = 0; i < p.extra_count; i++) {
      if (!starred(p.first_extra + i)) continue;
      details = 1;
      if (p.extras[i] != nullptr) prt_spool_printf("%s", p.extras[i]);
      else if (i == 3) prt_spool_printf("         Main entry card.  Quantity:  %-1.1s\n", bytes() + AV_MAIN_ENTRY_QTY);
      else prt_spool_printf("         Shelf list card.  Quantity:  %-1.1s\n", bytes() + AV_SHELF_LIST_QTY);
    }
    if (!details) prt_spool_printf("         (no details specified)\n");
  }
  if (!any) prt_spool_printf("  none\n");
  prt_spool_place(continuation_header);
}

void prt_av_processing_specs() {
  static const char* const labels[AV_POCKET_MEDIA] = {
      "         Single cassette titles:  ",      "         Multiple cassette titles:  ",
      "         Compact discs:  ",               "         Read-alongs:  ",
      "         Single VHS/laserdisc titles:  ", "         Multiple VHS/laserdisc titles:  "};
  // Same order as labels; index k also selects the mark and the text field of the medium.
  static const char* const defaults[AV_POCKET_MEDIA] = {
      "No pocket\n",   "Inside cover or back of binder\n", "Back of jewel box\n", "Lower right front of hanging bag\n",
      "Inside front cover\n", "Back cover\n"};
  prt_spool_open();
  prt_spool_printf("Processing specifications:\n");
  // Pockets are the default: anything but '*' here prints the line for each medium.
  if (starred(AV_POCKETS)) {
    prt_spool_printf("  2.   Pockets not required\n");
  } else {
    prt_spool_printf("  1.   Supply and affix pockets:\n");
    for (int k = 0; k < AV_POCKET_MEDIA; k++) {
      prt_spool_printf("%s", labels[k]);
      // A marked medium prints its typed text in place of the default. For compact discs, k = 2,
      // that is 30 characters from AV_POCKET_TEXT + 2 * AV_POCKET_STRIDE.
      if (starred(AV_POCKET_OTHER + k))
        prt_spool_printf("%-30.30s\n", bytes() + AV_POCKET_TEXT + AV_POCKET_STRIDE * k);
      else
        prt_spool_printf("%s", defaults[k]);
    }
  }
  prt_spool_place(continuation_header);
}

void prt_av_theft_options() {
  prt_spool_open();
  prt_spool_printf("Theft detection options:\n");
  char letter = at(AV_THEFT);
  // The zero test has to be there because strchr also finds the string's closing NUL, so an unset
  // byte would otherwise count as a choice.
  if (letter == 0 || std::strchr("*ABC", letter) == nullptr) {
    prt_spool_printf("  1.   Theft detection not required:\n");
  } else {
    prt_spool_printf("  2.   Supply and affix:  ");
    if (letter == 'A') prt_spool_printf("3M");
    if (letter == 'B') prt_spool_printf("Knogo");
    // Only this choice has a frequency, a field of two characters.
    if (letter == 'C') prt_spool_printf("Checkpoint  (frequency %-2.2s)", bytes() + AV_THEFT_FREQUENCY);
    prt_spool_printf("\n");
  }
  prt_spool_place(continuation_header);
}

namespace {

// The label position and orientation of every media type, and the second
// label.
void av_label_lines() {
  // The order is that of the position fields and of the orientation bytes, which are both indexed
  // by k. The longest name has 38 characters, the width used in the formats, so the colons line
  // up.
  static const char* const media[AV_LABEL_MEDIA] = {
      "Single cassette titles",     "Multiple cassette (audio books) titles", "Compact discs", "Read-alongs",
      "Single VHS cassette titles", "Multiple VHS cassette titles",           "Laserdisc titles"};
  prt_spool_printf("  Bar code label positions:\n");
  for (int k = 0; k < AV_LABEL_MEDIA; k++)
    prt_spool_printf("    %38s:  %-23.23s %s\n", media[k], bytes() + AV_LABEL_POSITIONS + AV_LABEL_STRIDE * k,
                     orientation(at(AV_ORIENTATIONS + k)));
  char second = at(AV_SECOND_LABEL);
  const char* kind = second == 'B' ? "Second bar code" : second == 'C' ? "Bar code carrier label, number only" : "None";
  prt_spool_printf("    %38s:  %s\n", "Second label", kind);
  // Without a second label its position and orientation are not printed, whatever their fields
  // hold.
  if (second == 'B' || second == 'C')
    prt_spool_printf("    %38s:  %-23.23s %s\n", "Second label position and orientation", bytes() + AV_SECOND_POSITION,
                     orientation(at(AV_SECOND_ORIENTATION)));
}

}  // namespace

// Hands av_label_lines over as a callback, so the label lines become part of the electronic
// section instead of a section of their own.
void prt_av_electronic_specs() {
  prt_electronic_specs_with("audiovisual electronic specifications", av_label_lines, continuation_header);
}

void prt_av_call_number_specs() {
  // Replaces the texts of any earlier load, so it stands before the first use of the call number
  // texts and no text pointer from another section may be kept across it.
  ord_load_option_texts(ORD_AV_CALL_KEY);
  prt_spool_open();
  prt_spool_printf("Call number specifications:\n");
  // A byte other than 'A', 'B' or 'C' leaves the heading alone in the section.
  char choice = at(AV_CATALOGING);
  if (choice == 'A') {
    prt_spool_printf("Use specifications with our last audiovisual order\n");
  } else if (choice == 'C') {
    prt_spool_printf("Use specifications on file at Varnock Library Resources\n");
  } else if (choice == 'B') {
    static const char dots[] = "...............................";
    // Categories count from 1, in the names as well as in the letters: category 1 has its letter
    // at AV_CALL_LETTERS + 1.
    for (int r = 1; r <= AV_CALL_CATEGORIES; r++) {
      const char* name = ord_av_call_category_names[r];
      // Name and dots together fill 31 columns, so the choices line up: a name of 11 characters is
      // followed by 20 columns of dots.
      int w = 31 - static_cast<int>(std::strlen(name));
      // printf takes a negative precision as none given and a negative width as left-justified, so
      // a name over 31 characters would bring out the whole row of dots.
      if (w < 0) w = 0;
      prt_spool_printf("  %s %-*.*s", name, w, w, dots);
      char letter = at(AV_CALL_LETTERS + r);
      // Category and letter are passed on as row and choice, so 'C' in category 3 asks for row 3,
      // choice 2. Any other byte ends the line after the dots.
      if (letter >= 'A' && letter <= 'I')
        prt_spool_printf("  %s", ord_fill_in_text_short(&prt_list, r, letter - 'A').c_str());
      prt_spool_printf("\n");
    }
  }
  prt_spool_place(continuation_header);
}

// The first page gets its header here with '1'; pages begun later get theirs through
// continuation_header. The calls fix the printed order of the sections, and the spool is removed
// only after the last of them has been placed.
void prt_av_order_spec_pages() {
  prt_av_order_page_header('1');
  prt_av_processing_options();
  prt_av_processing_specs();
  prt_av_theft_options();
  prt_av_electronic_specs();
  prt_av_call_number_specs();
  prt_special_instructions_with(continuation_header);
  prt_spool_remove();
}
