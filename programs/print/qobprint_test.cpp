// QOBPRINT run as a program, headless, on a sample installation.
#include "programs/print/print_testing.h"

using namespace print_testing;

namespace {

class Print : public PrintTest {};

void purchase_order(ListHeader* h) {
  h->dir.order_status = 'o';
  put(h, 512, 12, "C123456");
  put(h, 576, 30, "Millbrook Public Library");
  put(h, 606, 30, "12 Elm Street");
  put(h, 666, 15, "Millbrook");
  put(h, 681, 3, "OH");
  put(h, 684, 10, "45100");
  put(h, 704, 30, "Branch Library");
  put(h, 734, 30, "400 River Road");
  put(h, 764, 30, "Suite 5");
  put(h, 794, 15, "Millbrook");
  put(h, 809, 3, "OH");
  put(h, 812, 10, "45101");
  put(h, 832, 30, "Ann Reader");
  put(h, 862, 20, "555-0100");
  put(h, 882, 20, "555-0199");
  put(h, OB_PO_NUMBER, 16, "PO-7781");
  put(h, OB_DNE, 13, "500.00");
  char* b = ord_bytes(h);
  b[OB_OPTIONS + 1] = 'A';   // full processing with mylar
  b[OB_OPTIONS + 6] = '*';   // extra shelflist card
  b[OB_OPTIONS + 11] = 'A';  // pocket, contained in package 2
  b[OB_OPTIONS + 12] = 'A';  // date due slip attached
  b[OB_OPTIONS + 14] = '*';  // theft detection
  b[OB_COPIES] = '2';
  b[OB_SEQUENCE] = 'T';
  b[OB_POCKET_LOCATION] = 'B';
  b[OB_ACCESSION_CHOICE] = 'B';
  put(h, OB_FIRST_ACCESSION, 7, "10001");
  b[OB_BORROWER_CARD] = 'A';
  b[OB_ALPHA_CARDS] = 'C';
  put(h, OB_ALPHA_METHOD1, 80, "By series, then by title");
  b[OB_THEFT] = 'C';
  put(h, OB_THEFT_FREQUENCY, 2, "12");
  put(h, OB_POCKET_MSG1, 30, "Gift of the Friends");
  b[OB_COMPUTER] = 'A';
  b[OB_DISK_SIZE] = 'A';
  b[OB_AUTOMATION] = 'B';
  put(h, OB_AUTOMATION_NAME, 20, "Shelfware");
  put(h, OB_AUTOMATION_VERSION, 7, "2.1");
  b[OB_FORMAT] = 'A';
  put(h, OB_LOCATION_CODE, 8, "MAIN");
  b[OB_BARCODE_CHOICE] = 'C';
  put(h, OB_FIRST_BARCODE, 7, "3000");
  put(h, OB_LAST_BARCODE, 7, "3999");
  b[OB_SYMBOLOGY_CHOICE] = 'C';
  put(h, OB_SYMBOLOGY, 30, "Interleaved 2 of 5");
  b[OB_LABEL_POSITION] = 'T';
  b[OB_READABLE] = 'Y';
  for (int i = 0; i < 12; i++) b[OB_CALL_LETTERS + i] = static_cast<char>('A' + i % 3);
  put(h, OB_INSTRUCTIONS, 74, "Please ship by the end of the month.");
}

TEST_F(Print, Smoke) {
  order_text();
  make_lists({{.name = "FIRST LIST", .titles = {{1, 1}, {2, 2}, {0, 3}}, .hands = {{"Hand, Author", "A hand title", "Pub", "0399602542", "", 2, 995}}, .status = 'o', .notes = {"note one", "", "note three"}, .order = purchase_order}});
  int rc = print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}");
  std::cerr << rc << "\n" << slurp(root_ / "screen.txt") << "\n----\n" << printout() << "----\n";
}

}  // namespace
