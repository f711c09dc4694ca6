// The pages of an order printout: the order page header in its three kinds,
// the first page with the order's specifications in sections (each written
// to a work file first, so that a section that fits on the rest of a page
// is kept together), and the order totals with the signature line.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/lists/lists.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordtext.h"
#include "programs/print/lprint.h"
#include "programs/print/print.h"
#include "services/startup.h"

namespace {

// Every fixed offset in this code counts from the start of this byte view of prt_list, so the
// values shown belong to the list being printed at that moment.
const char* bytes() { return ord_bytes(&prt_list); }
char at(int offset) { return bytes()[offset]; }
// Only the first byte of a field decides: a blank, NUL or control character there means empty. The
// cast makes bytes above 127 count as present where char is signed.
int present(int offset) { return static_cast<unsigned char>(at(offset)) > ' '; }

int chosen(int n) { return prt_option_chosen(n); }

// Bill-to and ship-to parts 1..3 (two address lines, the city line) and
// part 0 (the name).
const int kBill[4] = {576, 606, 636, 666};
const int kShip[4] = {704, 734, 764, 794};

// Parts 0 to 2 are single fields. Part 3 is the city line, made of three fields at +0, +15 and
// +18, and it counts as present when one of them is filled.
int part_present(const int* base, int part) {
  if (part < 3) return present(base[part]);
  return present(base[3]) || present(base[3] + 15) || present(base[3] + 18);
}

int any_ship() {
  for (int p = 0; p < 4; p++)
    if (part_present(kShip, p)) return 1;
  return 0;
}

// The seven leading blanks put the text under the name, which follows the seven characters of
// "Bill:  " or "Ship:  ". No line end is printed, so the caller can set a ship-to part beside a
// bill-to part. The precisions matter because the fields lie directly one after the other: 576 +
// 30 is already 606, the next part.
void print_part(const int* base, int part) {
  const char* b = bytes();
  if (part < 3) prt_page_printf("       %-30.30s", b + base[part]);
  else prt_page_printf("       %-15.15s %-3.3s %-10.10s", b + base[3], b + base[3] + 15, b + base[3] + 18);
}

// ---------------------------------------------------------------------------
// Section work file
// ---------------------------------------------------------------------------

int16_t spool_file = 0;
// Counts the line ends written since prt_spool_open. prt_spool_place takes it as the height of the
// section and as the number of lines to read back.
int spool_lines = 0;

// The vendor's letterhead, kept apart from the option texts, which the
// sections load and release.
std::string letterhead[ORD_ADDRESS_MAX];
int letterhead_count = 0;

}  // namespace

// n counts from 1, so option 1 is the byte at OB_OPTIONS itself. The letters 'A' and 'B' choose
// the option and also carry a variant (mylar, attached or not) that prt_processing_options reads
// again.
int prt_option_chosen(int n) {
  char c = at(OB_OPTIONS + n - 1);
  return c == '*' || c == 'A' || c == 'B';
}

// The lines are copied before ord_release_texts, because later page headers still need them after
// the sections have loaded and released their own texts. Until this has run, letterhead_count is 0
// and headers print without a letterhead.
void prt_load_letterhead() {
  ord_load_address_text();
  letterhead_count = ord_address_count;
  for (int i = 0; i < letterhead_count; i++) letterhead[i] = ord_address_lines[i];
  ord_release_texts();
}

// All sections use the same work file and the same line count, so a section has to be placed
// before the next one is opened.
void prt_spool_open() {
  spool_file = Open(cat_paths.work[0], FIO_OUTPUT);
  spool_lines = 0;
}

// Line ends are counted in the formatted text, so those that come in through an argument count
// too. Text beyond PRT_FORMAT_MAX - 1 characters is cut, and a line end lost that way is neither
// written nor counted.
void prt_spool_printf(const char* format, ...) {
  char text[PRT_FORMAT_MAX];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  for (const char* p = text; *p != 0; p++)
    if (*p == '\n') spool_lines++;
  Lprint(spool_file, text);
}

void prt_spool_tab(int column) { Ltab(spool_file, static_cast<int16_t>(column)); }

// Ends the section begun by prt_spool_open and copies it to the page. The file is closed before it
// is opened again for input, and the option texts are released here, so pointers into them must
// not be used after this call.
void prt_spool_place(void (*continuation)()) {
  Close(spool_file);
  spool_file = 0;
  ord_release_texts();
  int lpp = prt_lines_per_page();
  int n = spool_lines;
  if (prt.lines >= lpp - n) {
    prt_page_printf("\f");
    continuation();
  }
  prt_page_printf("\n");
  prt.lines++;
  int16_t f = Open(cat_paths.work[0], FIO_INPUT);
  char line[FIO_LINE_MAX + 1];
  for (int i = 0; i < n; i++) {
    // Reached when a section is longer than a whole page. The continuation has to reset prt.lines,
    // as prt_order_page_header does; otherwise each further line would start another page.
    if (prt.lines >= lpp) {
      prt_page_printf("\f");
      continuation();
    }
    // Should Lineinput store nothing, an empty line is printed instead of the previous one again.
    line[0] = 0;
    Lineinput(f, line);
    prt_page_printf("%s\n", line);
    prt.lines++;
  }
  Close(f);
}

void prt_spool_remove() { Kill(lm_plain(cat_paths.work[0])); }

// ---------------------------------------------------------------------------
// Order page header
// ---------------------------------------------------------------------------

void prt_order_header_body(char kind, int po_offset, const char* heading_left, const char* heading_right) {
  // Each step below adds to prt.lines the line ends it printed. The page breaks of the sections
  // depend on that count, so a changed format string needs a matching change of the increment.
  const char* b = bytes();
  prt_page_printf("Customer number:  %-12.12s", b + 512);
  prt_page_tab(42);
  prt_page_printf("%s\n\n", prt.catalog_date);
  prt.lines += 2;

  prt_page_printf("Bill:  %-30.30s", b + kBill[0]);
  if (any_ship()) {
    prt_page_tab(42);
    prt_page_printf("Ship:  %-30.30s", b + kShip[0]);
  }
  prt_page_printf("\n");
  prt.lines++;
  // Only the first page shows the full addresses. The two columns skip their empty parts
  // separately, so neither has gaps. With bill-to parts 1 and 3 and ship-to parts 1 to 3 filled,
  // the rows are bill 1 with ship 1, bill 3 with ship 2, then ship 3 alone at column 42.
  if (kind == '1') {
    int bp = 1, sp = 1;
    for (;;) {
      while (bp <= 3 && !part_present(kBill, bp)) bp++;
      while (sp <= 3 && !part_present(kShip, sp)) sp++;
      if (bp > 3 && sp > 3) break;
      if (bp <= 3) print_part(kBill, bp);
      if (sp <= 3) {
        prt_page_tab(42);
        print_part(kShip, sp);
      }
      prt_page_printf("\n");
      prt.lines++;
      bp++;
      sp++;
    }
  }

  prt_page_printf("\n  Contact name:  %-30.30s", b + 832);
  if (prt_list.dir.order_status == 'o') {
    prt_page_tab(47);
    prt_page_printf("    PO number:  %-16.16s", b + po_offset);
  }
  prt_page_printf("\nBusiness phone:  %-20.20s", b + 862);
  prt_page_tab(47);
  prt_page_printf("  List number:  %-4.4s\n", b + LH_LIST_NUMBER);
  // Three line ends: the blank line before the contact name, the contact line and the business
  // phone line.
  prt.lines += 3;

  if (kind == '1') {
    prt_page_printf("    Home phone:  %-20.20s", b + 882);
    prt_page_tab(47);
    prt_page_printf("Do not exceed:  %-13.13s\n", b + OB_DNE);
    prt.lines++;
    if (prt_has_name_or_notes(&prt_list)) {
      prt_page_printf("\n");
      prt.lines++;
      prt_list_name_and_notes(&prt_list, 25);
    }
  }
  prt_page_printf("\n");
  prt.lines++;
  // The heading arguments are used for kind 'D' only; the other kinds go straight to the rule
  // line.
  if (kind == 'D') {
    prt_column_heading(heading_left, heading_right);
    prt.lines += 3;
  }
  prt_rule();
  prt.lines++;
}

void prt_order_page_header(char kind) {
  // Has to come first, since it counts the page and decides whether the gate lets it through. Its
  // result is not needed: on a bypassed page the lines are still counted, so the page breaks fall
  // in the same places.
  prt_page_begin();
  prt_page_printf("\nQOBPRINT");
  if (prt_list.dir.order_status == 'f') {
    prt_page_tab(19);
    prt_page_printf("*****  JMX SERVICE QUOTATION  *****");
  } else {
    prt_page_tab(17);
    prt_page_printf("*****    P U R C H A S E    O R D E R    *****");
  }
  prt_page_number();
  prt_page_tab(71);
  prt_page_printf("%s\n", prt.today);
  // The first letterhead line shares its line with the time and appears on every kind of page. The
  // other lines follow on the first page only.
  if (letterhead_count > 0) prt_page_printf("%s", letterhead[0].c_str());
  prt_page_tab(74);
  prt_page_printf("%-5.5s\n", prt.now);
  // Set, not added, which starts the count for the new page: the blank line, the title line with
  // the page number, the date line and the time line.
  prt.lines = 4;
  if (kind == '1') {
    for (int i = 1; i < letterhead_count; i++) {
      prt_page_printf("%s\n", letterhead[i].c_str());
      prt.lines++;
    }
  }
  if (letterhead_count > 0) {
    prt_page_printf("\n");
    prt.lines++;
  }
  prt_order_header_body(kind, OB_PO_NUMBER, "QOB #    Author: Title -- Publisher 'Yr",
                        "Bnd Qty   Price Extended\n");
}

void prt_order_entry_header() { prt_order_page_header('D'); }

namespace {

// Gives the 'C' header the argument-free form that prt_spool_place expects of a continuation.
void continuation_header() { prt_order_page_header('C'); }

// The short text of a row for a choice letter 'A'-'L'; "" for any other.
const char* short_text(char row, char letter) { return ord_option_text(row - 'A', letter, 'L'); }

}  // namespace

// ---------------------------------------------------------------------------
// Option texts with a typed value
// ---------------------------------------------------------------------------

namespace {

// Only the first '_' takes the value (a second one stays as it is).
const char* option_text(char row, int letter_offset, int value_offset, int value_width) {
  // The returned pointer refers to this one string, shared by the accession, theft and symbology
  // texts. It holds until the next call, so two of these results cannot be used in the same print
  // call.
  static std::string out;
  out = ord_fill_in(short_text(row, at(letter_offset)), ord_field_text(&prt_list, value_offset, value_width), "_");
  return out.c_str();
}

}  // namespace

const char* prt_accession_text() { return option_text('C', OB_ACCESSION_CHOICE, OB_FIRST_ACCESSION, 7); }
const char* prt_theft_text() { return option_text('F', OB_THEFT, OB_THEFT_FREQUENCY, 2); }
const char* prt_symbology_text() { return option_text('G', OB_SYMBOLOGY_CHOICE, OB_SYMBOLOGY, 30); }

// ---------------------------------------------------------------------------
// Specifications sections
// ---------------------------------------------------------------------------

void prt_processing_options() {
  prt_spool_open();
  prt_spool_printf("Processing options:\n");
  // Counts calls, not printed lines, and serves only to tell whether "none" is due. Option 9
  // prints two lines with one call; the page count comes from spool_lines.
  int lines = 0;
  auto line = [&](const char* text) {
    prt_spool_printf("%s", text);
    lines++;
  };
  if (chosen(1)) line("  1.   Use options on my file at Varnock Library Resources\n");
  static const char* const packages[] = {"  2.   Full Processing (all materials attached)\n",
                                         "  3.   Automation Processing (all materials attached)\n",
                                         "  4.   Automation Processing Plus Cards (all materials attached)\n"};
  // The mylar note is printed once after the packages, and the last chosen package decides it.
  // With option 2 = 'A' and option 4 = 'B', both packages are listed, followed by "(No mylar)". A
  // '*' gives no note.
  char mylar = 0;
  for (int n = 2; n <= 4; n++) {
    if (!chosen(n)) continue;
    line(packages[n - 2]);
    mylar = at(OB_OPTIONS + n - 1);
  }
  if (mylar == 'A') line("       (With mylar on books with dust jackets)\n");
  if (mylar == 'B') line("       (No mylar)\n");
  static const char* const singles[] = {"  5.   Do-It-Yourself Kits (materials not attached)\n",
                                        "  6.   Catalog card set\n", "  7.   Extra shelflist card\n",
                                        "  8.   Borrower's card\n"};
  for (int n = 5; n <= 8; n++)
    if (chosen(n)) line(singles[n - 5]);
  if (chosen(9)) line("  9.   Electronic catalog record on disk\n       (No charge for disk itself)\n");
  static const char* const attached[] = {"  10.  Mylar on books with dust jackets\n",
                                         "  11.  Bar code label with protector\n",
                                         "  12.  Pocket (self-adhesive)\n",
                                         "  13.  Date due slip (in lieu of pocket and borrower's card)\n",
                                         "  14.  Spine label (with protector if no mylar)\n"};
  for (int n = 10; n <= 14; n++) {
    if (!chosen(n)) continue;
    line(attached[n - 10]);
    char code = at(OB_OPTIONS + n - 1);
    // A part of a chosen package is costed as not attached, and prints so.
    if (code == 'A' && ord_option_contained(&prt_list, n)) code = 'B';
    if (code == 'A') line("       (Attached)\n");
    if (code == 'B') line("       (Not attached)\n");
  }
  if (chosen(15)) line("  15.  Theft detection (attached)\n");
  if (chosen(16)) line("  16.  KAPCO Easy Covers on paperbacks (attached)\n");
  if (lines == 0) line("  none\n");
  prt_spool_place(continuation_header);
}

const char* prt_sequence_name(char letter, char status, char title_type) {
  if (letter == 'T') return "Title";
  if (letter == 'A') return "Author";
  if (title_type == '2' && letter == 'P') return "Publisher";
  if (title_type != '2' && (letter == 'D' || letter == 'E')) {
    if (status == 'f') return letter == 'D' ? "Dewey/Title" : "Dewey/Author";
    return letter == 'D' ? "Title" : "Author";
  }
  return "???";
}

void prt_invoice_specs() {
  // This section has a fixed height and is printed without the work file. The test is the one
  // prt_spool_place makes for a section of three lines plus its blank line.
  if (prt.lines >= prt_lines_per_page() - 3) {
    prt_page_printf("\f");
    continuation_header();
  }
  prt_page_printf("\nInvoice specifications:\n");
  prt_page_printf("  Number of copies .....................  %-1.1s\n", bytes() + OB_COPIES);
  prt_page_printf("  Sequence .............................  %s\n",
                  prt_sequence_name(at(OB_SEQUENCE), prt_list.dir.order_status, prt_list.dir.title_type));
  prt.lines += 4;
}

void prt_process_specs() {
  // The texts must be loaded before short_text is used; prt_spool_place releases them at the end.
  // When option 1 is chosen, only the starting accession number remains of this section.
  ord_load_option_texts("book process specifications");
  prt_spool_open();
  prt_spool_printf("Processing and catalog record specifications:\n");
  if (!chosen(1)) {
    prt_spool_printf("  Pocket or date due slip location .....  %s\n", short_text('A', at(OB_POCKET_LOCATION)));
    prt_spool_printf("  Personalized pockets .................  ");
    // The caption ends at column 42 without a line end, so the first filled field continues that
    // line and later ones are tabbed under it. If none is filled, the caption line still has to be
    // ended.
    int any = 0;
    for (int off : {OB_POCKET_MSG1, OB_POCKET_MSG2, OB_FUNDING}) {
      if (!present(off)) continue;
      prt_spool_tab(42);
      prt_spool_printf("%-30.30s\n", bytes() + off);
      any = 1;
    }
    if (!any) prt_spool_printf("\n");
  }
  prt_spool_printf("  Starting accession # for this order ..  %s\n", prt_accession_text());
  if (!chosen(1)) {
    prt_spool_printf("  Borrower's card ......................  %s\n", short_text('D', at(OB_BORROWER_CARD)));
    prt_spool_printf("  Alphabetized catalog cards ...........  ");
    char letter = at(OB_ALPHA_CARDS);
    if (letter == 'A' || letter == 'B') {
      prt_spool_printf("%s\n", short_text('E', letter));
    } else if (letter == 'C' || letter < 'A') {
      std::string l1 = ord_field_text(&prt_list, OB_ALPHA_METHOD1, 80);
      std::string l2 = ord_field_text(&prt_list, OB_ALPHA_METHOD2, 80);
      // Both typed lines start at the same column, moved left from 42 until the longer one ends at
      // column 78. Up to 37 characters stay at 42; with lengths 30 and 50, both start at 79 - 50 =
      // 29.
      int c = 42;
      for (const std::string* l : {&l1, &l2}) {
        int len = static_cast<int>(l->size());
        if (len > 0 && 79 - len < c) c = 79 - len;
      }
      if (l1.empty() && l2.empty()) {
        prt_spool_printf("\n");
      } else {
        // A start left of 42 would run into the caption, so the caption line is ended first.
        if (c < 42) prt_spool_printf("\n");
        for (const std::string* l : {&l1, &l2}) {
          if (l->empty()) continue;
          prt_spool_tab(c);
          prt_spool_printf("%s\n", l->c_str());
        }
      }
    } else {
      prt_spool_printf("\n");
    }
    prt_spool_printf("  Theft detection ......................  %s\n", prt_theft_text());
  }
  prt_spool_place(continuation_header);
}

namespace {

// The book label position: the first row-I text that begins with the
// letter, and whether the cover must stay readable.
void book_label_lines() {
  char letter = at(OB_LABEL_POSITION);
  const char* position = "";
  // The test on the letter keeps a blank or NUL position from matching an empty text; the position
  // then prints empty.
  for (int c = 0; c < ORD_TEXT_CHOICES && static_cast<unsigned char>(letter) > ' '; c++) {
    if (ord_short_texts['I' - 'A'][c][0] != letter) continue;
    position = ord_short_texts['I' - 'A'][c];
    break;
  }
  prt_spool_printf("  Bar code label position ..............  %s\n", position);
  // The test for 0 is needed because strchr also finds the NUL that ends the string, so an unset
  // position would otherwise print the readability note.
  if (letter != 0 && std::strchr("13TXZ", letter) != nullptr) {
    prt_spool_tab(42);
    prt_spool_printf(at(OB_READABLE) == 'Y' ? "(Cover MUST remain readable)\n" : "(Cover need not remain readable)\n");
  }
}

}  // namespace

void prt_electronic_specs() {
  prt_electronic_specs_with("book electronic specifications", book_label_lines, continuation_header);
}

void prt_electronic_specs_with(const char* key, void (*label_lines)(), void (*continuation)()) {
  // label_lines runs while the work file is open and the texts of key are loaded, so it can look
  // up texts but must write through the prt_spool functions. It is not called when option 1 is
  // chosen.
  ord_load_option_texts(key);
  prt_spool_open();
  prt_spool_printf("Electronic data and bar code specifications:\n");
  if (!chosen(1)) {
    prt_spool_printf("  Computer .............................  %s\n", short_text('A', at(OB_COMPUTER)));
    prt_spool_printf("  Disk size ............................  %s\n", short_text('B', at(OB_DISK_SIZE)));
    prt_spool_printf("  Automation system ....................  %s\n", ord_automation_system_text(&prt_list).c_str());
    prt_spool_printf("  Format ...............................  %s\n", short_text('D', at(OB_FORMAT)));
    prt_spool_printf("  Holdings code ........................  %-8.8s\n", bytes() + OB_LOCATION_CODE);
  }
  prt_spool_printf("  Starting bar code # for this order ...  %s\n", ord_barcode_start_text(&prt_list).c_str());
  if (!chosen(1)) {
    prt_spool_printf("  Bar code symbology ...................  %s\n", prt_symbology_text());
    prt_spool_printf("  Personalized bar codes ...............  %-30.30s\n", bytes() + OB_BARCODE_MSG);
    label_lines();
  }
  prt_spool_place(continuation);
}

void prt_call_number_specs() {
  ord_load_option_texts("book call number specifications");
  // Comes after the load, as it works on the texts just loaded for this section, and before the
  // first call number text is built.
  ord_set_easy_nonfiction_texts();
  prt_spool_open();
  prt_spool_printf("Call number specifications:\n");
  static const char dots[] = "...............................";
  for (int i = 0; i < ORD_CALL_CATEGORIES; i++) {
    if (i == ORD_CALL_EASY_NONFICTION) continue;
    const char* name = ord_call_category_names[i];
    // Name and dots together take 31 characters, which lines up the values: a name of 9 letters
    // gets 22 dots. A longer name than 31 gets none and pushes its value to the right.
    int w = 31 - static_cast<int>(std::strlen(name));
    if (w < 0) w = 0;
    prt_spool_printf("  %s %-*.*s", name, w, w, dots);
    prt_spool_printf("  %s\n", ord_call_number_text(&prt_list, i, 0));
  }
  prt_spool_place(continuation_header);
}

void prt_special_instructions_with(void (*continuation)()) {
  prt_spool_open();
  prt_spool_printf("Special instructions regarding options or specifications:\n");
  // Tells whether a line was printed, since empty instruction lines are skipped wherever they
  // stand; if all are empty, "none" is printed.
  int any = 0;
  for (int k = 0; k < OB_INSTRUCTION_LINES; k++) {
    int off = OB_INSTRUCTIONS + OB_INSTRUCTION_STRIDE * k;
    if (!present(off)) continue;
    prt_spool_printf("  %-74.74s\n", bytes() + off);
    any = 1;
  }
  if (!any) prt_spool_printf("  none\n");
  prt_spool_place(continuation);
}

void prt_special_instructions() { prt_special_instructions_with(continuation_header); }

void prt_order_spec_pages() {
  // The header goes first because it sets prt.lines, on which every section's page break rests.
  // Option 1 drops the invoice and call number sections and shortens two others. The work file is
  // removed only after the last section was read back from it.
  prt_order_page_header('1');
  prt_processing_options();
  if (!chosen(1)) prt_invoice_specs();
  prt_process_specs();
  prt_electronic_specs();
  if (!chosen(1)) prt_call_number_specs();
  prt_special_instructions();
  prt_spool_remove();
}

// ---------------------------------------------------------------------------
// Order totals
// ---------------------------------------------------------------------------

void prt_order_totals_with(int64_t processing_cost, int on_file) {
  if (prt.lines >= prt_lines_per_page() - 11) prt_new_page();
  prt_titles_and_quantity();
  prt_page_tab(40);
  prt_page_printf("   Total price:");
  prt_page_tab(69);
  // With on_file set, the processing_cost argument is ignored and no grand total appears.
  if (on_file) {
    prt_page_printf("%s\n\n\n", prt_money(prt.totals.price, 10));
    prt_page_printf("Processing costs will be calculated per your file at Varnock Library Resources.\n\n\n");
  } else {
    prt_page_printf("%s\n", prt_money(prt.totals.price, 10));
    prt_page_tab(40);
    prt_page_printf("    Processing:");
    prt_page_tab(69);
    prt_page_printf("%s\n\n", prt_money(processing_cost, 10));
    prt_page_tab(40);
    prt_page_printf("   Grand total:");
    prt_page_tab(69);
    prt_page_printf("%s\n\n\n", prt_money(prt.totals.price + processing_cost, 10));
  }
  char signature[80];
  std::snprintf(signature, sizeof signature, "Signature  %s",
                "__________________________________________________");
  int cap = static_cast<int>(std::strlen(cat_currency_caption));
  // The line is 79 characters wide: the signature field, 5 blanks and the caption. A caption of 20
  // leaves 54 for the signature, whose underscores are padded or cut to that width. A caption over
  // 74 leaves no signature field.
  int w = 74 - cap;
  if (w < 0) w = 0;
  prt_page_printf("%-*.*s     %-*.*s\n", w, w, signature, cap, cap, cat_currency_caption);
}

// The processing cost by the rule the order program used for this list.
int64_t prt_processing_cost() {
  // Both rules work from the sums in prt.totals, so this gives the right cost only after all
  // entries were added. Title type '2' is costed from quantity and price, the others from quantity
  // and the number of paperbacks.
  if (prt_list.dir.title_type == '2') return ord_processing_cost_cd(&prt_list, prt.totals.quantity, prt.totals.price);
  return ord_processing_cost(&prt_list, prt.totals.quantity, prt.totals.paperbacks);
}

// The cost is worked out even when option 1 is chosen, though prt_order_totals_with then prints
// the note in its place.
void prt_order_totals() { prt_order_totals_with(prt_processing_cost(), chosen(1)); }
