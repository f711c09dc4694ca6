/*
 * Turns the option bytes of an order into item flags, then uses those flags to overwrite with
 * blanks the header fields that do not apply. The derive functions write two global arrays,
 * ord_package_items and ord_edata_items, and the blanking functions read them, so the derive of
 * the same edition has to run first. Both work on raw header offsets, which the assertions tie to
 * the ListHeader structure.
 */
#include "programs/order/ordblock.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "lib/files/pu.h"

// The header fields this layout addresses through the structures.
static_assert(offsetof(ListHeader, dir.order_status) == OB_ORDER_STATUS);
static_assert(offsetof(ListHeader, dir.processing_cost) == OB_PROCESSING_COST);
static_assert(offsetof(ListHeader, dir.po_number) == OB_PO_NUMBER);
static_assert(offsetof(ListHeader, dir.dne) == OB_DNE);
static_assert(offsetof(ListHeader, dir.first_accession) == OB_FIRST_ACCESSION);
static_assert(offsetof(ListHeader, dir.first_barcode) == OB_FIRST_BARCODE);
static_assert(offsetof(ListHeader, dir.last_barcode) == OB_LAST_BARCODE);
static_assert(offsetof(ListHeader, order_blocks) == 2 * LST_BLOCK_SIZE);
// The customer block ranges blanked before the final save.
static_assert(offsetof(ListHeader, customer.invoice_copies) == 524);
// The customer gaps end right before these names: 524..575 stops at bill_name, 694..703 at
// ship_name and 822..831 at contact. Moving a field without its range would erase customer data.
static_assert(offsetof(ListHeader, customer.bill_name) == 576);
static_assert(offsetof(ListHeader, customer.blank694) == 694);
static_assert(offsetof(ListHeader, customer.ship_name) == 704);
static_assert(offsetof(ListHeader, customer.blank822) == 822);
static_assert(offsetof(ListHeader, customer.contact) == 832);
// 3648 + 5 * 80 = 4048, the first byte finish_blocks_6_7 blanks in block 7, so more or longer
// instruction lines need that range moved too.
static_assert(OB_INSTRUCTIONS + OB_INSTRUCTION_LINES * OB_INSTRUCTION_STRIDE == 4048);

// 0 or 1 per item, left by the last derive call and shared by both editions.
int ord_package_items[ORD_PACKAGE_ITEMS];
int ord_edata_items[ORD_EDATA_ITEMS];

namespace {

// Blanks the bytes first..last (inclusive).
void blank(char* b, int first, int last) { std::memset(b + first, ' ', static_cast<size_t>(last - first + 1)); }

// The blanked ranges stop at byte 509 of a block or earlier, so the line end keeps its place: in
// block 4 blanking ends at 2557 and CR goes to 2558.
void end_block(char* b, int block) {
  b[block * LST_BLOCK_SIZE + 510] = '\r';
  b[block * LST_BLOCK_SIZE + 511] = '\n';
}

// Option bytes of the edit copy in the blanking use the same test.
bool chosen(const char* b, int n) { return static_cast<unsigned char>(b[OB_OPTIONS + n - 1]) > ' '; }

void blank_customer(char* b) {
  blank(b, 524, 575);
  blank(b, 694, 703);
  blank(b, 822, 831);
  end_block(b, 1);
}

// Copies outside '1'..'9' become '2'; the sequence letter is one of
// letters, the first of them when it is not found.
void fix_copies_and_sequence(char* b, const char* letters) {
  if (b[OB_COPIES] < '1' || b[OB_COPIES] > '9') b[OB_COPIES] = '2';
  // strchr also finds the terminating NUL of letters, so without the first test a zero byte would
  // pass as a known letter.
  if (b[OB_SEQUENCE] == '\0' || !std::strchr(letters, b[OB_SEQUENCE])) b[OB_SEQUENCE] = letters[0];
}

void finish_blocks_6_7(char* b) {
  blank(b, 3086, 3581);
  end_block(b, 6);
  blank(b, 4048, 4093);
  end_block(b, 7);
}

// The bar code numbers: a range set aside keeps both, an entered start
// keeps the first only, anything else keeps neither.
void blank_barcode_numbers(char* b) {
  if (b[OB_BARCODE_CHOICE] == 'C') return;
  if (b[OB_BARCODE_CHOICE] != 'B') blank(b, 491, 497);
  blank(b, 498, 504);
}

}  // namespace

// A number outside 1..16 gives a blank, which callers see as not chosen. The unsigned comparison
// in ord_option_chosen counts bytes from 0x80 up as chosen.
char ord_option(const ListHeader* h, int n) {
  if (n < 1 || n > OB_OPTION_COUNT) return ' ';
  return ord_bytes(h)[OB_OPTIONS + n - 1];
}

int ord_option_chosen(const ListHeader* h, int n) { return static_cast<unsigned char>(ord_option(h, n)) > ' '; }

void ord_derive_package_items(const ListHeader* c) {
  auto on = [&](int n) { return ord_option_chosen(c, n); };
  // Catalog cards are alphabetized only on orders of 1000 dollars or more.
  int32_t cents = pu_text_to_scaled(c->dir.total_price, sizeof c->dir.total_price, 2);
  int* it = ord_package_items;
  it[PI_POCKET_LOCATION] = on(2) || ord_option(c, 12) == 'A' || ord_option(c, 13) == 'A';
  it[PI_PERSONAL_POCKETS] = on(2) || on(5) || on(12);
  it[PI_ACCESSION] = 1;
  it[PI_BORROWER_CARD] = on(2) || on(5) || on(8);
  // Whole dollars are compared: 999.99 gives 99999 / 100 = 999 and fails, 1000.00 gives 1000 and
  // passes.
  it[PI_ALPHA_CARDS] = (on(2) || on(4) || on(5) || on(6)) && cents / 100 >= 1000;
  it[PI_THEFT] = on(15);
  // Option 1 overrides the other options; only the accession flag stays set.
  if (on(1)) {
    for (int i : {PI_POCKET_LOCATION, PI_PERSONAL_POCKETS, PI_BORROWER_CARD, PI_ALPHA_CARDS, PI_THEFT})
      it[i] = 0;
  }
}

void ord_derive_edata_items(const ListHeader* c) {
  auto on = [&](int n) { return ord_option_chosen(c, n); };
  int* it = ord_edata_items;
  int system = on(3) || on(4) || on(9);
  // Relies on the enum order, where EI_COMPUTER to EI_LOCATION_CODE are consecutive.
  for (int i = EI_COMPUTER; i <= EI_LOCATION_CODE; ++i) it[i] = system;
  it[EI_BARCODE_START] = on(1) || on(3) || on(4) || on(11);
  it[EI_SYMBOLOGY] = on(3) || on(4) || on(11);
  it[EI_PERSONAL_BARCODES] = it[EI_SYMBOLOGY];
  it[EI_LABEL_POSITION] = on(3) || on(4) || ord_option(c, 11) == 'A';
  if (on(1)) {
    // The bar code start survives option 1, which is itself one of the conditions that set it.
    for (int i = 0; i < ORD_EDATA_ITEMS; ++i)
      if (i != EI_BARCODE_START) it[i] = 0;
  }
}

void ord_clear_items_cd() {
  std::memset(ord_package_items, 0, sizeof ord_package_items);
  std::memset(ord_edata_items, 0, sizeof ord_edata_items);
}

void ord_derive_items_cd(const ListHeader* c) {
  // The loops below set neither the package flags nor EI_LABEL_POSITION, so flags of an earlier
  // book derive would remain without this.
  ord_clear_items_cd();
  for (int i = EI_COMPUTER; i <= EI_LOCATION_CODE; ++i) ord_edata_items[i] = ord_option_chosen(c, 9);
  for (int i = EI_BARCODE_START; i <= EI_PERSONAL_BARCODES; ++i) ord_edata_items[i] = ord_option_chosen(c, 11);
}

// Works in place and from front to back. Choice bytes of items that do not apply are blanked
// before the tests on them, so a dependent text falls with its choice: a blank OB_ALPHA_CARDS is
// not 'C', and 2232..2391 is blanked too.
void ord_blank_unused_fields(ListHeader* edit, char order_status) {
  char* b = ord_bytes(edit);
  const int* pi = ord_package_items;
  const int* ei = ord_edata_items;
  bool po = order_status == 'o';

  blank_customer(b);

  b[1024] = ' ';
  blank(b, 1041, 1533);
  end_block(b, 2);

  fix_copies_and_sequence(b, "TADE");
  if (po && b[OB_SEQUENCE] == 'D') b[OB_SEQUENCE] = 'T';
  if (po && b[OB_SEQUENCE] == 'E') b[OB_SEQUENCE] = 'A';
  // Has to follow fix_copies_and_sequence, which would put '2' and 'T' back into the blanked
  // bytes.
  if (po && chosen(b, 1)) blank(b, 1536, 1537);
  blank(b, 1538, 2045);
  end_block(b, 3);

  for (int i = 0; i < ORD_PACKAGE_ITEMS; ++i)
    if (!pi[i]) b[OB_POCKET_LOCATION + i] = ' ';
  b[2049] = ' ';
  // A missing choice becomes 'C', so the test for 'B' below then clears the accession number.
  if (b[OB_ACCESSION_CHOICE] < 'A') b[OB_ACCESSION_CHOICE] = 'C';
  blank(b, 2054, 2111);
  if (!pi[PI_PERSONAL_POCKETS]) blank(b, 2112, 2201);
  if (b[OB_ACCESSION_CHOICE] != 'B') blank(b, 484, 490);
  blank(b, 2209, 2231);
  if (b[OB_ALPHA_CARDS] != 'C') blank(b, 2232, 2391);
  if (b[OB_THEFT] != 'C') blank(b, 2392, 2393);
  blank(b, 2394, 2557);
  end_block(b, 4);

  for (int i = 0; i < ORD_EDATA_ITEMS; ++i)
    if (!ei[i]) b[OB_EDATA_CHOICES + i] = ' ';
  // Bytes 2564 and 2567 belong to the location code and personal bar code items. They hold no
  // letter, so the texts of these items depend on the flags instead.
  b[2564] = ' ';
  b[2567] = ' ';
  blank(b, 2569, 2623);
  if (b[OB_AUTOMATION] != 'B') blank(b, 2624, 2643);
  blank(b, 2644, 2653);
  if (b[OB_AUTOMATION] < 'A') blank(b, 2654, 2660);
  blank(b, 2661, 2683);
  if (!ei[EI_LOCATION_CODE]) blank(b, 2684, 2691);
  blank(b, 2692, 2713);
  blank_barcode_numbers(b);
  blank(b, 2721, 2728);
  blank(b, 2736, 2743);
  if (b[OB_SYMBOLOGY_CHOICE] != 'D') blank(b, 2744, 2773);
  // With pockets ordered the pocket message serves the bar codes too.
  if (pi[PI_PERSONAL_POCKETS] || !ei[EI_PERSONAL_BARCODES]) blank(b, 2774, 2803);
  // The label position itself is kept here; only the readable choice depends on it. The zero test
  // is needed for the same strchr reason as above.
  if (b[OB_LABEL_POSITION] == '\0' || !std::strchr("13TXZ", b[OB_LABEL_POSITION])) b[OB_READABLE] = ' ';
  blank(b, 2805, 3069);
  end_block(b, 5);

  for (int i = 0; i < OB_CALL_COUNT; ++i) {
    char& c = b[OB_CALL_LETTERS + i];
    // Without option 1, the blank call_dialog leaves in the special category becomes 'A';
    // ord_call_number_text looks at easy nonfiction for 'B' before it uses that letter.
    if (chosen(b, 1)) c = ' ';
    else if (c < 'A') c = 'A';
  }
  finish_blocks_6_7(b);
}

void ord_blank_unused_fields_cd(ListHeader* edit) {
  char* b = ord_bytes(edit);
  const int* ei = ord_edata_items;

  blank_customer(b);

  // Option n is at 1024 + n, so these three ranges and the next drop options 1..5, 10, 12, 15 and
  // 16. The seven left are those ord_processing_cost_cd prices.
  blank(b, 1024, 1029);
  b[1034] = ' ';
  b[1036] = ' ';
  blank(b, 1039, 1533);
  end_block(b, 2);

  fix_copies_and_sequence(b, "TP");
  blank(b, 1538, 2045);
  end_block(b, 3);

  blank(b, 2048, 2049);
  b[OB_ACCESSION_CHOICE] = 'C';
  blank(b, 2051, 2557);
  end_block(b, 4);

  // Stops before the label position, whose byte 2568 lies in the range 2567..2623 blanked below.
  for (int i = 0; i <= EI_PERSONAL_BARCODES; ++i)
    if (!ei[i]) b[OB_EDATA_CHOICES + i] = ' ';
  b[2564] = ' ';
  blank(b, 2567, 2623);
  if (b[OB_AUTOMATION] != 'B') blank(b, 2624, 2643);
  blank(b, 2644, 2653);
  if (b[OB_AUTOMATION] < 'A') blank(b, 2654, 2660);
  blank(b, 2661, 2683);
  if (!ei[EI_LOCATION_CODE]) blank(b, 2684, 2691);
  blank(b, 2692, 2713);
  blank_barcode_numbers(b);
  blank(b, 2721, 2743);
  if (b[OB_SYMBOLOGY_CHOICE] != 'D') blank(b, 2744, 2773);
  if (!ei[EI_PERSONAL_BARCODES]) blank(b, 2774, 2803);
  blank(b, 2804, 3069);
  end_block(b, 5);

  for (int i = 0; i < OB_CALL_COUNT; ++i)
    if (b[OB_CALL_LETTERS + i] < 'A') b[OB_CALL_LETTERS + i] = 'A';
  finish_blocks_6_7(b);
}
