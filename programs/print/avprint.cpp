// The audiovisual printouts: one pass (video or audio items) of a list as a
// printed list or as an order, its page headers, entry lines and totals.
#include "programs/print/avprint.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/lists/avfirm.h"
#include "programs/order/ordavblock.h"
#include "programs/order/ordavcost.h"
#include "programs/select/avcat.h"
#include "services/codetab.h"
#include "services/startup.h"

// Supplies the video and audio printouts as a table of callbacks, kAv, that prt_av_print_list
// hands to the shared print loop after setting the pass name. For a list entry, in_pass copies the
// raw record into prt_av_entry, and print_entry and the item functions then work from that copy,
// so the filter must run before the printing. Entry text is built in prt_text, wrapped, and
// printed line by line; quantities and prices then go into the shared totals. The page headers set
// prt.lines, which the entry printing reads to decide on page breaks.
const char* prt_av_pass = "VIDEO";
AvListEntry prt_av_entry;
AvHandEntry prt_av_hand;

namespace {

// Together 51 columns, the same as the 7 and 44 of the book entries, so format, quantity and
// prices fall in the same columns. Nine columns plus the two blanks of the item line put the text
// at column 11, where "Author" stands in kLeftHeading.
constexpr int ITEM_WIDTH = 9;
constexpr int FIRST_WIDTH = 42;
const char kLeftHeading[] = "Item no    Author: Title -- Publisher 'Yr";
const char kRightHeading[] = "Fmt Qty   Price Extended\n";

// Compares the text, not the pointer; a pass name other than "AUDIO" counts as video.
int audio_pass() { return std::strcmp(prt_av_pass, "AUDIO") == 0; }

// Hand entries belong to the video pass; a list entry to the pass of its
// item number (audio items have an eighth character).
int in_pass(int hand) {
  if (hand) return !audio_pass();
  // The copy is made even for an entry of the other pass, and it is what print_entry uses
  // afterwards.
  std::memcpy(&prt_av_entry, &prt_entry, sizeof prt_av_entry);
  // Both sides must be exactly 0 or 1 for this comparison to work.
  return cat_av_is_audio(prt_av_entry.item_number) == audio_pass();
}

void print_entry(int hand) {
  if (hand) {
    // in_pass returns early for hand entries without copying anything, so the record is copied
    // here.
    std::memcpy(&prt_av_hand, &prt_hand, sizeof prt_av_hand);
    prt_av_odo_item();
    prt_add_to_totals(prt_av_hand.quantity, prt_av_hand.price, 0);
    return;
  }
  if (prt_av_entry.title_offset >= 0) prt_av_catalog_item();
  else prt_av_missing_item();
  // Entries missing from the catalog count in the totals too, at the quantity and price stored in
  // the list.
  prt_add_to_totals(prt_av_entry.quantity, prt_av_entry.price, 0);
}

void order_entry_header() { prt_av_order_page_header('D'); }

// Filled by position: the order must follow the fields of PrtEdition.
const PrtEdition kAv = {cat_av_annotation_open,  cat_av_annotation_close, in_pass,
                        print_entry,             prt_av_order_spec_pages, order_entry_header,
                        prt_av_order_totals,     prt_av_list_page_header, prt_av_list_totals};

}  // namespace

void prt_av_print_list(const char* pass) {
  // Only the pointer is kept, so the string must stay valid for the whole printout.
  prt_av_pass = pass;
  prt_print_list_with(&kAv);
}

// ---------------------------------------------------------------------------
// Page headers and totals
// ---------------------------------------------------------------------------

void prt_av_order_page_header(char kind) {
  prt_page_begin();
  prt_page_printf("\nQOAPRINT");
  // The two tabs centre banners of different length: 33 characters from column 23 and 38 from
  // column 21 both have their middle near column 40.
  if (prt_list.dir.order_status == 'f') {
    prt_page_tab(23);
    prt_page_printf("*****  %s QUOTE REQUEST  *****", prt_av_pass);
  } else {
    prt_page_tab(21);
    prt_page_printf("*****    %s PURCHASE ORDER    *****", prt_av_pass);
  }
  prt_page_number();
  prt_page_tab(71);
  prt_page_printf("%s\n", prt.today);
  prt_page_printf("Please send to:  %s", AV_FIRM_NAME);
  prt_page_tab(74);
  prt_page_printf("%-5.5s\n", prt.now);
  // One more than the three newlines written so far. Being a plain assignment, it must come before
  // the additions below.
  prt.lines = 4;
  // Only the first page carries the address, fax and phone lines; they are four lines, hence the 4
  // added.
  if (kind == '1') {
    prt_page_printf("%17s%s\n%17s%s\n", "", AV_FIRM_STREET, "", AV_FIRM_CITY);
    prt_page_printf("           Fax:  %s  or  %s\n", AV_FIRM_FAX[0], AV_FIRM_FAX[1]);
    prt_page_printf("         Phone:  %s  or  %s\n", AV_FIRM_PHONE[0], AV_FIRM_PHONE[1]);
    prt.lines += 4;
  }
  prt_page_printf("\n");
  prt.lines++;
  prt_order_header_body(kind, audio_pass() ? AV_AUDIO_PO : AV_VIDEO_PO, kLeftHeading, kRightHeading);
}

void prt_av_list_page_header() {
  prt_page_begin();
  prt_page_printf("\nQOAPRINT");
  prt_page_tab(12);
  prt_page_printf("***  %s %s PRINTED LIST  ***", AV_FIRM_NAME_UPPER, prt_av_pass);
  prt_page_number();
  prt_page_tab(17);
  prt_page_printf("%s", AV_FIRM_PHONE[0]);
  prt_page_tab(45);
  prt_page_printf("Fax %s", AV_FIRM_FAX[0]);
  prt_page_tab(71);
  prt_page_printf("%s\n", prt.today);
  prt_page_tab(17);
  prt_page_printf("%s", AV_FIRM_PHONE[1]);
  prt_page_tab(45);
  prt_page_printf("    %s", AV_FIRM_FAX[1]);
  prt_page_tab(74);
  prt_page_printf("%-5.5s\n\n", prt.now);
  prt_page_printf("List number:  %-4.4s\n", prt_list.dir.list_number);
  // Again one more than the newlines written, here five. It is set before the name and notes, so
  // that later code only adds to it.
  prt.lines = 6;
  if (prt.page == 1 && prt_has_name_or_notes(&prt_list)) prt_list_name_and_notes(&prt_list, 0);
  prt_page_printf("\n");
  prt_column_heading(kLeftHeading, kRightHeading);
  prt_rule();
  prt.lines += 5;
}

void prt_av_list_totals() {
  static const char* const box[] = {
      "*                                 *\n", "*   OSTWICKMOORE MEDIA SERVICES   *\n",
      "*         PRINTED LIST            *\n", "*                                 *\n"};
  // The 4 is the number of strings in box and must change with them.
  prt_list_totals_box("* * * * * * * * * * * * * * * * * *", box, 4);
}

// The processing cost on this pass's quantity; "options on file" (byte
// 1025, which the audiovisual order program leaves alone) prints the
// shortened wording as in the book orders.
void prt_av_order_totals() {
  prt_order_totals_with(ord_processing_cost_av(&prt_list, prt.totals.quantity), prt_option_chosen(1));
}

// ---------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------

const char* prt_av_format_abbrev(char code) {
  const char* abbrev = "";
  // The cast keeps codes from 0x80 up from turning negative, and so passing for blanks, where char
  // is signed.
  if (static_cast<unsigned char>(code) <= ' ') return abbrev;
  const CodeTable& t = cat_tables[CT_AV_FORMAT];
  for (int i = 0; i < t.count; i++)
    if (t.entries[i].code != nullptr && t.entries[i].code[0] == code) abbrev = t.entries[i].abbrev;
  // The last matching entry may have a null abbreviation; the caller still gets a printable
  // string.
  return abbrev != nullptr ? abbrev : "";
}

// A full entry reads "Author: Title [SLJ BKL] {IL~K-3,598} --~Publisher '95 ", each part left out
// when its fields are empty. The "~" is a blank at which prt_wrap_text will not break a line; it
// prints as a space.
void prt_av_build_entry() {
  const AvTitle& t = cat_av_title;
  // Every title starts from an empty text; the entry leaves room for the
  // annotation's end behind it.
  PrtAppender e{prt_text->entry, sizeof prt_text->entry - 1, 0};
  e.buf[0] = 0;
  if (t.author[0] != 0) e.addf("%s: ", t.author);
  if (t.title[0] != 0) e.addf("%s ", t.title);
  if (t.reviews[0] != 0) {
    std::string r = t.reviews;
    for (char& c : r)
      if (c == ';') c = ' ';
    e.add("[");
    e.add(r.c_str());
    e.add("] ");
  }
  if (t.interest[0] != 0 || t.dewey[0] != 0) {
    e.add("{");
    e.addf("IL~%s", t.interest);
    if (t.interest[0] != 0 && t.dewey[0] != 0) e.add(",");
    e.add(t.dewey);
    e.add("} ");
  }
  if (t.publisher[0] != 0 || t.year[0] != 0) e.add("--~");
  if (t.publisher[0] != 0) e.addf("%s ", t.publisher);
  // Skips the century: "1995" prints as '95. A year of three characters or fewer is not printed.
  if (std::strlen(t.year) > 3) e.addf("'%s ", t.year + 2);
  // The annotation must start right behind the entry's NUL, because prt_wrap_text looks for it
  // there. The empty string set first keeps an earlier title's annotation from printing when this
  // printout is not annotated.
  PrtAppender a{e.buf + e.len + 1, sizeof prt_text->entry - e.len - 1, 0};
  a.buf[0] = 0;
  if (prt.annotated) a.add(t.notes);
}

// Needs the entry text and its annotation in place. Returns at least 1, since an empty text still
// gives one empty line.
int prt_av_wrap_entry() { return prt_wrap_text(FIRST_WIDTH, 55, 76); }

void prt_av_catalog_item() {
  // A title that cannot be read prints as not in the catalog, never with
  // the text of the title read before it.
  if (cat_av_annotation_read(prt_av_entry.title_offset) <= 0) {
    prt_av_missing_item();
    return;
  }
  // Read as unsigned, so a high byte becomes a large slot that fails the test below instead of a
  // negative index.
  int slot = static_cast<unsigned char>(prt_av_entry.slot);
  char item[AV_ITEM_LEN + 2];
  const char* format = "";
  if (slot < AV_SLOTS) {
    std::snprintf(item, sizeof item, "%s", cat_av_title.item[slot]);
    format = prt_av_format_abbrev(cat_av_title.format[slot]);
  } else {
    // A slot outside the title's range falls back on the number in the list entry, with no format.
    // The precision stops the read at 12 bytes, even without a NUL.
    std::snprintf(item, sizeof item, "%.12s", prt_av_entry.item_number);
  }
  prt_av_build_entry();
  int n = prt_av_wrap_entry();
  // Quantity and price come from the list entry, not from the catalog title.
  prt_print_wrapped(n, item, ITEM_WIDTH, FIRST_WIDTH, format, prt_av_entry.quantity, ' ', prt_av_entry.price);
}

void prt_av_missing_item() {
  char item[13];
  // Holds up to 12 characters, of which the item line prints the first ITEM_WIDTH, nine.
  std::snprintf(item, sizeof item, "%.12s", prt_av_entry.item_number);
  prt_missing_line(item, ITEM_WIDTH, FIRST_WIDTH, "", prt_av_entry.quantity, ' ', prt_av_entry.price);
}

void prt_av_odo_item() {
  char item[13];
  std::snprintf(item, sizeof item, "%.12s", prt_av_hand.item_number);
  // The empty last argument leaves out the ISBN part. The call also sets an empty annotation, so
  // the wrapping adds no lines from an earlier title.
  prt_build_odo_entry(prt_av_hand.author, prt_av_hand.title, prt_av_hand.publisher, "");
  int n = prt_av_wrap_entry();
  prt_print_wrapped(n, item, ITEM_WIDTH, FIRST_WIDTH, "", prt_av_hand.quantity, ' ', prt_av_hand.price);
}
