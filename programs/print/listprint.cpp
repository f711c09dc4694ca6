// One printout of one list: the loop over its catalog and hand entries,
// the printed-list page header and totals.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "programs/lists/lists.h"
#include "programs/print/print.h"
#include "services/bookcat.h"
#include "services/startup.h"

namespace {

// 79 dashes and the closing NUL, the full width that prt_rule prints.
const char kDashes[] =
    "-------------------------------------------------------------------------------";
static_assert(sizeof kDashes == 80);

// Tests the first byte only. The cast keeps characters above 127 from counting as negative and so
// as blank.
int present(const char* p) { return static_cast<unsigned char>(p[0]) > ' '; }

// Holds a count to the seven places of "%7li": seven digits, or a minus sign and six. A larger
// value would push the columns out of line.
long count_text(int64_t v) { return v > 9999999 ? 9999999 : v < -999999 ? -999999 : static_cast<long>(v); }

}  // namespace

// Totals are kept in 64 bits but the money text takes 32, so the amount is held at the limit
// instead of wrapping. The lower limit leaves out INT32_MIN, which has no positive counterpart in
// 32 bits.
const char* prt_money(int64_t cents, int width) {
  if (cents > INT32_MAX) cents = INT32_MAX;
  if (cents < INT32_MIN + 1) cents = INT32_MIN + 1;
  return pu_money_text(static_cast<int32_t>(cents), static_cast<int16_t>(width), 2, 0);
}

int prt_has_notes(const ListHeader* h) {
  for (const auto& note : h->dir.notes)
    if (present(note)) return 1;
  return 0;
}

int prt_has_name_or_notes(const ListHeader* h) { return present(h->dir.name) || prt_has_notes(h); }

// The name line is printed even if only notes exist. Each line end adds one to prt.lines, which
// later decides where the totals go.
void prt_list_name_and_notes(const ListHeader* h, int column) {
  prt_page_tab(column);
  prt_page_printf("  List name:  %-40.40s\n", h->dir.name);
  prt.lines++;
  if (!prt_has_notes(h)) return;
  prt_page_tab(column);
  prt_page_printf(" List notes:");
  for (const auto& note : h->dir.notes) {
    if (!present(note)) continue;
    // Column 14 is where the name starts after its label, so the notes line up beneath it. The
    // first note shares the line of " List notes:", and later ones are padded from the left edge.
    prt_page_tab(column + 14);
    prt_page_printf("%-40.40s\n", note);
    prt.lines++;
  }
}

void prt_page_number() {
  char pg[24];
  std::snprintf(pg, sizeof pg, "PAGE %li", static_cast<long>(prt.page));
  prt_page_right(pg);
  prt_page_printf("\n");
}

// Takes three lines: the currency caption, an empty line and the heading. The right part must
// bring its own line end.
void prt_column_heading(const char* left, const char* right) {
  prt_page_right(cat_currency_caption);
  prt_page_printf("\n\n");
  prt_page_printf("%s", left);
  prt_page_tab(55);
  prt_page_printf("%s", right);
}

void prt_rule() { prt_page_printf("%-79.79s\n", kDashes); }

// prt_page_begin has to run first, since it raises the page number and opens the printer; text
// sent earlier would be judged by the previous page.
void prt_list_page_header() {
  prt_page_begin();
  prt_page_printf("\nQOBPRINT");
  prt_page_tab(14);
  prt_page_printf("*****  VARNOCK LIBRARY RESOURCES PRINTED LIST  *****");
  prt_page_number();
  prt_page_tab(71);
  prt_page_printf("%s\n", prt.today);
  prt_page_printf("List number:  %-4.4s", prt_list.dir.list_number);
  prt_page_tab(74);
  prt_page_printf("%-5.5s\n", prt.now);
  // Four line ends have gone out so far: the empty line, the title, the date and the list number.
  prt.lines = 4;
  // Name and notes appear on the first page only, so later pages have room for more entries.
  if (prt.page == 1 && prt_has_name_or_notes(&prt_list)) prt_list_name_and_notes(&prt_list, 0);
  prt_page_printf("\n");
  prt_column_heading("QOB #    Author: Title -- Publisher 'Yr", "Bnd Qty   Price Extended\n");
  prt_rule();
  // The empty line, the three lines of the column heading and the rule.
  prt.lines += 5;
}

void prt_titles_and_quantity() {
  prt_page_printf("\n\n\nTotal titles:%7li", count_text(prt.totals.titles));
  prt_page_tab(40);
  prt_page_printf("Total quantity:%7li\n\n", count_text(prt.totals.quantity));
}

// With 66 lines per page the totals move to a new page once 56 lines are used. The star line is
// sent without a line end because the total price shares its line, and the closing one shares its
// line with the currency caption. The middle lines must end themselves.
void prt_list_totals_box(const char* star_line, const char* const* middle, int count) {
  if (prt.lines >= prt_lines_per_page() - 10) prt_new_page();
  prt_titles_and_quantity();
  prt_page_printf("%s", star_line);
  prt_page_tab(40);
  prt_page_printf("   Total price:");
  // An amount 10 wide starting at 69 ends at column 79, flush with the right edge of the page.
  prt_page_tab(69);
  prt_page_printf("%s\n", prt_money(prt.totals.price, 10));
  for (int i = 0; i < count; i++) prt_page_printf("%s", middle[i]);
  prt_page_printf("%s", star_line);
  prt_page_right(cat_currency_caption);
  prt_page_printf("\n");
}

void prt_list_totals() {
  static const char* const box[] = {
      "*                               *\n", "*   VARNOCK LIBRARY RESOURCES   *\n",
      "*         PRINTED LIST          *\n", "*                               *\n"};
  prt_list_totals_box("* * * * * * * * * * * * * * * * *", box, 4);
}

// Titles counts entries, not copies: quantity 3 at 495 cents adds 1 title, 3 to the quantity and
// 1485 to the price. The product is widened first, as it can exceed 32 bits. Any nonzero paperback
// value counts.
void prt_add_to_totals(int16_t quantity, int32_t price, int paperback) {
  prt.totals.titles++;
  prt.totals.quantity += quantity;
  prt.totals.price += static_cast<int64_t>(quantity) * price;
  if (paperback) prt.totals.paperbacks += quantity;
}

namespace {

// The book and CD-ROM edition: title records and kit texts.
int16_t title_file = 0, kit_file = 0;
char title_type = '1';

// Reads the title type from prt_list, so the list header must be in place before this is called.
// Records of the title file arrive in prt_title.
void open_book_catalog() {
  title_type = prt_list.dir.title_type;
  title_file = Open_read(cat_paths.booktitl, cat_title_reclen, &prt_title);
  kit_file = Open_read(cat_paths.bookkit, FIO_BINARY);
}

void close_book_catalog() {
  Close(kit_file);
  Close(title_file);
}

// An entry without a title number is printed as missing, yet its quantity and price still go into
// the totals. Hand entries never count as paperbacks.
void print_book_entry(int hand) {
  if (hand) {
    prt_odo_item();
    prt_add_to_totals(prt_hand.quantity, prt_hand.price, 0);
    return;
  }
  if (prt_entry.title_number > 0) prt_catalog_item(title_file, kit_file, title_type);
  else prt_missing_item();
  prt_add_to_totals(prt_entry.quantity, prt_entry.price, prt_entry.flags & ENTRY_PAPERBACK);
}

// The entries must keep the order of the members of PrtEdition. The null stands for in_printout
// and means that no entry is left out.
const PrtEdition kBook = {open_book_catalog,      close_book_catalog, nullptr,
                          print_book_entry,       prt_order_spec_pages, prt_order_entry_header,
                          prt_order_totals,       prt_list_page_header, prt_list_totals};

}  // namespace

void prt_print_list() { prt_print_list_with(&kBook); }

// Starts with fresh totals and page 0, prints the catalog entries and then the hand entries, and
// closes with the totals. The edition supplies everything that depends on the catalog; the order
// of steps is fixed here.
void prt_print_list_with(const PrtEdition* ed) {
  std::memset(&prt.totals, 0, sizeof prt.totals);
  prt.page = 0;
  prt.lines = 0;
  char lst[CAT_PATH + 16], odo[CAT_PATH + 16];
  if (!lm_list_path(&lst_header, "LST", lst, sizeof lst)) return;
  lm_list_path(&lst_header, "ODO", odo, sizeof odo);

  // One buffer takes both the header (record 0) and the entries, so the header is copied to
  // prt_list before the first entry overwrites it.
  static ListHeader list_buf;
  int16_t list_file = Open(lst, LST_ENTRY_SIZE, &list_buf);
  int32_t count = Fheader(list_file, LST_HEADER_SIZE);
  int16_t hand_file = Open(odo, LST_HAND_SIZE, &prt_hand);
  // The list file's header, with the directory record's list number (the
  // record names the files); the directory record when the file has none.
  ListHeader keep = lst_header;
  if (Get(list_file, 0) < LST_HEADER_SIZE) {
    prt_list = keep;
  } else {
    prt_list = list_buf;
    std::memcpy(prt_list.dir.list_number, keep.dir.list_number, 4);
  }
  // The list was made for another catalog, so it is converted before the edition opens its files.
  if (std::memcmp(prt_list.dir.catalog_id, cat_catalog_id, 6) != 0)
    lm_chain_convert(prt_list.dir.catalog_id, prt.item, prt.sub_item);

  ed->open_catalog();
  // One number runs over both files. With 3 catalog entries, n = 4 reads hand record 1, and the
  // first short read there ends the loop.
  for (int32_t n = 1;; n++) {
    int hand = n > count;
    if (hand) {
      if (Get(hand_file, n - count) < LST_HAND_SIZE) break;
    } else {
      if (Get(list_file, n) < LST_ENTRY_SIZE) break;
      std::memcpy(&prt_entry, &list_buf, sizeof prt_entry);
    }
    // This test stands before the page is started, so a list with no entry for this printout
    // produces no page, no totals and no form feed.
    if (ed->in_printout != nullptr && !ed->in_printout(hand)) continue;
    if (prt.page == 0) {
      if (prt.kind == 'O') {
        ed->order_spec_pages();
        prt.page_header = ed->order_entry_header;
        prt_new_page();
      } else {
        // The first list page calls its header directly, since prt_new_page would send a form feed
        // and waste a sheet. The order form does need that feed, to leave its specification pages.
        prt.page_header = ed->list_page_header;
        ed->list_page_header();
      }
    }
    ed->print_entry(hand);
    // On the last copy all text past the end page would be dropped anyway, so the rest is not
    // read. Earlier copies run on to their end.
    if (prt.halted || (prt.page > prt.end_page && prt.copy_number >= prt.copies)) break;
  }
  if (prt.page > 0) {
    if (prt.kind == 'O') ed->order_totals();
    else ed->list_totals();
    prt_page_printf("\f");
  }
  ed->close_catalog();
  Close(hand_file);
  Close(list_file);
}
