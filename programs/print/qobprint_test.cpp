// QOBPRINT run as a program, headless, on a sample installation.
#include "programs/print/print_testing.h"

#include <cstdlib>
#include <sstream>

#include "lib/files/pu.h"
#include "programs/order/ordcost.h"

using namespace print_testing;

namespace {

class Print : public PrintTest {
 protected:
  // The screen dumps of the last run: header line and 25 rows.
  struct Dump {
    std::string header;
    std::vector<std::string> rows;
    bool has(const std::string& t) const {
      for (const std::string& r : rows)
        if (r.find(t) != std::string::npos) return true;
      return false;
    }
  };
  std::vector<Dump> dumps() {
    std::vector<Dump> out;
    std::istringstream in(screens());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("=== ", 0) != 0) continue;
      out.push_back({line, {}});
      for (int r = 0; r < 25 && std::getline(in, line); r++) out.back().rows.push_back(line);
    }
    return out;
  }
  bool screen_has(const std::string& t) { return screens().find(t) != std::string::npos; }
};

// The page numbers of the page headers in a printout, in order.
std::vector<int> pages_of(const std::string& bytes) {
  std::vector<int> out;
  for (size_t at = bytes.find("PAGE "); at != std::string::npos; at = bytes.find("PAGE ", at + 1))
    out.push_back(std::atoi(bytes.c_str() + at + 5));
  return out;
}

std::vector<std::string> banners_of(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = bytes.find("PAGE 1\r"); at != std::string::npos; at = bytes.find("PAGE 1\r", at + 1)) {
    size_t b = bytes.rfind("QOBPRINT", at);
    std::string line = bytes.substr(b, at - b);
    out.push_back(line.find("JMX") != std::string::npos ? "quote"
                  : line.find("P U R C H A S E") != std::string::npos ? "order" : "list");
    size_t ln = bytes.find("List number:  ", at);
    out.back() += " " + bytes.substr(ln + 14, 4);
  }
  return out;
}

// A list of many titles for page ranges.
PrintList long_list() {
  PrintList l{.name = "LONG"};
  for (int i = 1; i <= 30; i++) l.titles.push_back({i, 1});
  return l;
}

std::string erase_field(const std::string& value) { return "{BS}{BS}{BS}{BS}{BS}\"" + value + "\""; }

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

void quote_request(ListHeader* h) {
  purchase_order(h);
  h->dir.order_status = 'f';
  char* b = ord_bytes(h);
  b[OB_SEQUENCE] = 'D';  // Dewey/Title, which only quotes offer
  b[OB_OPTIONS + 1] = ' ';
  b[OB_OPTIONS + 4] = '*';   // do-it-yourself kits, which contain the pocket
  b[OB_ALPHA_CARDS] = 'A';
}

void cdrom_order(ListHeader* h) {
  purchase_order(h);
  char* b = ord_bytes(h);
  for (int n = 1; n <= 16; n++) b[OB_OPTIONS + n - 1] = ' ';
  for (int n : {6, 9, 11, 14}) b[OB_OPTIONS + n - 1] = '*';
  b[OB_SEQUENCE] = 'P';
  b[OB_DISK_SIZE] = 'B';
  put(h, OB_INSTRUCTIONS, 74, "");
  // What the CD-ROM order program leaves of the specifications.
  ord_derive_items_cd(h);
  ord_blank_unused_fields_cd(h);
}

// The titles of the golden printouts.
PrintList plain_list() {
  return {.name = "SPRING BOOKS",
          .titles = {{1, 1}, {2, 2}, {8, 1}, {0, 3}, {10, 4}, {11, 1}},
          .notes = {"for the new reading room", "", "ask Mary"},
          .priority = {2}};
}
PrintList hand_list() {
  PrintList l = plain_list();
  l.hands = {{.author = "Hand, Author", .title = "A hand title", .publisher = "Pub", .isbn = "0399602542",
              .quantity = 2, .price = 995},
             {.title = "Untitled local history of the county and its townships, with maps",
              .item = "51603", .quantity = 1, .price = 0, .priority = true}};
  return l;
}

// The golden printouts: the bytes sent to the printer, compared whole.
TEST_F(Print, GoldenPrintouts) {
  order_text();
  struct Case {
    const char* file;
    PrintList list;
    const char* args;
    const char* keys;
    const char* init;
  } cases[] = {
      {"plain-list.prn", plain_list(), "4 AUTO 2 1 SINGLE", "{ENTER}{F10}", ""},
      {"annotated-list.prn", hand_list(), "4 AUTO 2 1 SINGLE", "{DOWN}{ENTER}{F10}", ""},
      {"purchase-order.prn", plain_list(), "5 AUTO 2 1 SINGLE", "{F10}", "27,,64,"},
      {"quote-request.prn", hand_list(), "5 AUTO 2 1 SINGLE", "{F10}", ""},
      {"cdrom-order.prn", {.name = "SOFTWARE", .titles = {{19, 1}, {21, 2}}, .type = '2'},
       "5 AUTO 2 1 SINGLE", "{F10}", ""},
  };
  cases[2].list.status = 'o';
  cases[2].list.order = purchase_order;
  cases[3].list.status = 'f';
  cases[3].list.order = quote_request;
  cases[4].list.status = 'o';
  cases[4].list.order = cdrom_order;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    config("C:\\QOB\\PRINTER.TXT", 60, c.init);
    make_lists({c.list});
    stand_in("QOBEDIT");
    fs::remove(root_ / "log.txt");
    EXPECT_EQ(print(std::string("QOBPRINT ") + c.args, c.keys), 0);
    EXPECT_EQ(log(), std::string("QOBEDIT ") + c.args[0] + " AUTO 2 1\n");
    expect_golden(c.file, printout());
    EXPECT_FALSE(work_file(1));  // the section work file is gone
  }
}

// The same printout through a spooler command behind the printer slot.
TEST_F(Print, ThroughASpoolerCommand) {
  make_lists({plain_list()});
  stand_in("QOBEDIT");
  for (const char* printer : {"LPT1:", "LPT1"}) {
    SCOPED_TRACE(printer);
    fs::remove(root_ / "spool-job.txt");
    fs::remove(root_ / "spool-args.txt");
    config(printer, 60, "");
    std::string env = "QOB_LPT1='" + spooler() + " -d office -o raw'";
    EXPECT_EQ(print("QOBPRINT 4 AUTO 2 1 SINGLE", "{ENTER}{F10}", env), 0);
    expect_golden("plain-list.prn", spooled());
    EXPECT_EQ(slurp(root_ / "spool-args.txt"), "-d office -o raw\n");
    EXPECT_FALSE(fs::exists(qob_ / "LPT1.PRN"));
  }
}

// A spooler that fails is "not ready": after the retry the whole job goes
// again; ESC at the dialog ends the program.
TEST_F(Print, PrinterNotReadyAndTheRetryDialog) {
  make_lists({plain_list()});
  stand_in("QOBEDIT");
  struct Case {
    const char* printer;
    const char* keys;
    const char* shown;
    int rc;
  } cases[] = {
      {"LPT1:", "{F10}{DUMP}{ENTER}", "Printer not ready", 0},
      {"LPT1", "{F10}{DUMP}{ENTER}", "ENTER retry", 0},
      {"LPT1:", "{F10}{ESC}", "Printer not ready", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + " " + c.keys);
    fs::remove(root_ / "spool-job.txt");
    spit(root_ / "spool-fail.txt", "1\n");
    config(c.printer, 60, "");
    EXPECT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", c.keys, "QOB_LPT1='" + spooler() + "'"), c.rc);
    EXPECT_TRUE(screen_has(c.shown)) << screens();
    std::string once = slurp(fs::path(QOB_SOURCE_DIR) / "programs/print/testdata/plain-list.prn");
    EXPECT_EQ(spooled(), c.rc == 0 ? once + once : once);  // the failed run had read it too
  }
}

// Copies and page ranges: the start page counts for the first copy, the end
// page for the last; the printer opens at the first page printed.
TEST_F(Print, CopiesAndPageRanges) {
  make_lists({long_list()});
  stand_in("QOBEDIT");
  config("C:\\QOB\\PRINTER.TXT", 27, "27,64");
  ASSERT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}"), 0);
  std::string full = printout();
  std::vector<int> all = pages_of(full);
  int n = static_cast<int>(all.size());
  ASSERT_GE(n, 6);
  for (int i = 0; i < n; i++) ASSERT_EQ(all[static_cast<size_t>(i)], i + 1);
  auto range = [](int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; i++) v.push_back(i);
    return v;
  };
  struct Case {
    int copies, start, end;
    std::vector<int> pages;
  } cases[] = {
      {1, 3, 4, {3, 4}},
      {2, 3, 4, {}},
      {1, 1, 1, {1}},
      {1, n - 1, 99999, {n - 1, n}},
      {1, n + 1, 99999, {}},
      {0, 1, 99999, {}},
  };
  cases[1].pages = range(3, n);
  for (int p : range(1, 4)) cases[1].pages.push_back(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.copies) + " copies, pages " + std::to_string(c.start) + "-" + std::to_string(c.end));
    fs::remove(root_ / "log.txt");
    std::string keys = "{HOME}" + erase_field(std::to_string(c.start)) + "{TAB}" + erase_field(std::to_string(c.end)) +
                       "{TAB}" + erase_field(std::to_string(c.copies)) + "{F10}";
    EXPECT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", keys), 0);
    EXPECT_EQ(log(), "QOBEDIT 5 AUTO 2 1\n");
    if (c.pages.empty()) {
      EXPECT_FALSE(printed());  // never opened, not even the setup codes sent
      continue;
    }
    std::string got = printout();
    EXPECT_EQ(pages_of(got), c.pages);
    EXPECT_EQ(got.substr(0, 4), "\x1b@\r\n");  // setup codes, then the first header printed
    EXPECT_EQ(got.back(), '\f');               // the form feed ending the last page printed
    // One copy: exactly the bytes of those pages of the full printout.
    if (c.copies == 1) {
      EXPECT_NE(full.find(got.substr(2)), std::string::npos);
    }
  }
}

// Lines per page below what a page header needs count as the smallest the
// configuration editor allows.
TEST_F(Print, LinesPerPageBelowTheSmallestCountAsIt) {
  make_lists({long_list()});
  stand_in("QOBEDIT");
  std::string want;
  for (int lines : {27, 10, 0}) {
    config("C:\\QOB\\PRINTER.TXT", lines, "");
    ASSERT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}"), 0);
    if (want.empty()) want = printout();
    EXPECT_EQ(printout(), want) << lines;
  }
}

// Marked mode prints every prepared list marked for transmission and not yet
// transmitted, as orders, copy by copy, then starts the transmission.
TEST_F(Print, MarkedModeOverSeveralLists) {
  order_text();
  std::vector<PrintList> lists(5, plain_list());
  char status[] = {'o', ' ', 'f', 'o', 'o'};
  char xmit[] = {'*', '*', '*', '*', ' '};
  for (size_t i = 0; i < lists.size(); i++) {
    lists[i].status = status[i];
    lists[i].xmit = xmit[i];
    if (status[i] != ' ') lists[i].order = status[i] == 'f' ? quote_request : purchase_order;
  }
  lists[3].transmitted = 'x';
  make_lists(lists);
  for (const char* p : {"QOBEDIT", "QOBCOMM"}) stand_in(p);
  EXPECT_EQ(print("QOBPRINT 5 AUTO 3 2 MARKED TRANSMIT", "{DUMP}{UP}" + erase_field("2") + "{TAB}{F10}"), 0);
  auto d = dumps();
  ASSERT_FALSE(d.empty());
  // The list numbers in a column from window row 1, column 28.
  EXPECT_NE(d[0].rows[3].find(" List(s) to be printed:     1001 "), std::string::npos) << d[0].rows[3];
  EXPECT_NE(d[0].rows[4].find("                            1003 "), std::string::npos) << d[0].rows[4];
  EXPECT_EQ(d[0].rows[5].find("100"), std::string::npos);
  EXPECT_NE(d[0].rows[18].find("Number of copies:  1"), std::string::npos);
  EXPECT_EQ(banners_of(printout()), (std::vector<std::string>{"order 1001", "quote 1003", "order 1001", "quote 1003"}));
  EXPECT_EQ(log(), "QOBCOMM 5 AUTO 3 2 MARKED\n");
  EXPECT_TRUE(screen_has("Loading transmission program ....."));

  // ESC in the dialog cancels the transmission too.
  fs::remove(root_ / "log.txt");
  EXPECT_EQ(print("QOBPRINT 5 AUTO 3 2 MARKED TRANSMIT", "{ESC}"), 0);
  EXPECT_EQ(log(), "QOBEDIT 5 AUTO 3 2\n");
  EXPECT_FALSE(printed());

  // No eligible list: F10 goes straight on.
  make_lists({plain_list()});
  fs::remove(root_ / "log.txt");
  EXPECT_EQ(print("QOBPRINT 5 AUTO 3 1 MARKED TRANSMIT", "{F10}"), 0);
  EXPECT_EQ(log(), "QOBCOMM 5 AUTO 3 1 MARKED\n");
  EXPECT_FALSE(printed());
}

// Nine columns of 14 list numbers; the numbers after them are written over
// the last cell, so it shows the last list that will print.
TEST_F(Print, MarkedDialogColumnsAndItsLastCell) {
  std::vector<PrintList> lists(128, PrintList{.name = "M", .titles = {{1, 1}}, .status = 'o', .xmit = '*'});
  make_lists(lists);
  // The last record gets a number of its own (the dialog reads only the
  // directory).
  std::string dir = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  dir.replace(128 * sizeof(ListHeader) + LH_LIST_NUMBER, 4, "2128");
  spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  stand_in("QOBEDIT");
  EXPECT_EQ(print("QOBPRINT 5 AUTO 3 2 MARKED TRANSMIT", "{DUMP}{ESC}"), 0);
  auto d = dumps();
  ASSERT_FALSE(d.empty());
  // Window row r, column c is screen row r + 2, column c + 1.
  auto cell = [&](int row, int col, size_t width) {
    std::string r = d[0].rows[static_cast<size_t>(row) + 2];
    for (size_t at = r.find("\u2551"); at != std::string::npos; at = r.find("\u2551")) r.replace(at, 3, "|");
    return r.substr(static_cast<size_t>(col) + 1, width);
  };
  EXPECT_EQ(cell(1, 28, 4), "1001");
  EXPECT_EQ(cell(14, 28, 4), "1014");
  EXPECT_EQ(cell(1, 34, 4), "1015");
  EXPECT_EQ(cell(14, 70, 4), "1112");
  EXPECT_EQ(cell(1, 76, 2), "11");   // 1113, cut at the window's edge
  EXPECT_EQ(cell(14, 76, 2), "21");  // 2128, the last one
  EXPECT_FALSE(printed());
}

// ESC while printing closes the printer: what was printed stays, the rest
// of the list and the other copies are passed over.
TEST_F(Print, EscHaltsPrinting) {
  make_lists({long_list()});
  stand_in("QOBEDIT");
  ASSERT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}"), 0);
  std::string full = printout();
  EXPECT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{UP}" + erase_field("3") + "{F10}{ESC-AFTER 40}"), 0);
  std::string halted = printout();
  EXPECT_GT(halted.size(), 100u);
  EXPECT_LT(halted.size(), full.size() / 2);
  EXPECT_EQ(full.substr(0, halted.size()), halted);
  EXPECT_EQ(log(), "QOBEDIT 5 AUTO 2 1\nQOBEDIT 5 AUTO 2 1\n");
}

// The road from the list manager: F1 on a list, the print dialog with the
// printout type, and back to the manager on the same list.
TEST_F(Print, FromTheListManager) {
  make_lists({hand_list()});
  EXPECT_EQ(print("QOBEDIT 4 3", "{F1}{DUMP}{DOWN}{ENTER}{DUMP}{F10}"), 99);
  auto d = dumps();
  ASSERT_GE(d.size(), 3u) << screens();
  EXPECT_NE(screens().find("exec C:\\QOB\\FIXED\\QOBPRINT 4 AUTO 2 1 SINGLE"), std::string::npos) << screens();
  EXPECT_NE(screens().find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 2 1"), std::string::npos);
  const Dump* menu = nullptr;
  const Dump* dialog = nullptr;
  for (const Dump& x : d) {
    if (x.header.find("QOBPRINT") == std::string::npos || x.header.find(" dump") == std::string::npos) continue;
    (menu == nullptr ? menu : dialog) = &x;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(menu->has("Standard Printout"));
  EXPECT_TRUE(menu->has("Annotated Printout"));
  EXPECT_NE(dialog->rows[3].find("List to be printed:  1001"), std::string::npos) << dialog->rows[3];
  EXPECT_NE(dialog->rows[4].find("Printout type:  Annotated"), std::string::npos) << dialog->rows[4];
  EXPECT_NE(dialog->rows[6].find("Starting page number:  1"), std::string::npos);
  EXPECT_NE(dialog->rows[7].find("Ending page number:  99999"), std::string::npos);
  EXPECT_NE(dialog->rows[9].find("Number of copies:  1"), std::string::npos);
  expect_golden("annotated-list.prn", printout());
}

// F7 "print before transmitting" in the manager's prepare mode.
TEST_F(Print, PrintBeforeTransmittingFromTheListManager) {
  order_text();
  std::vector<PrintList> lists(2, plain_list());
  lists[0].status = 'o';
  lists[0].order = purchase_order;
  lists[0].xmit = '*';
  lists[1].status = 'f';
  lists[1].order = quote_request;
  lists[1].xmit = '*';
  make_lists(lists);
  stand_in("QOBCOMM");
  EXPECT_EQ(print("QOBEDIT 5 3", "{F7}\"Y\"{ENTER}{ENTER}{ENTER}{F10}"), 0);
  EXPECT_NE(screens().find("QOBPRINT 5 AUTO 3 2 MARKED TRANSMIT"), std::string::npos) << screens();
  EXPECT_EQ(banners_of(printout()), (std::vector<std::string>{"order 1001", "quote 1002"}));
  EXPECT_EQ(log(), "QOBCOMM 5 AUTO 3 2 MARKED\n");
}

TEST_F(Print, ExitsWithoutPrinting) {
  PrintList other = plain_list();
  other.catalog_id = "950101";
  make_lists({plain_list(), other, {.name = "EMPTY"}});
  for (const char* p : {"QOBEDIT", "QOBCONV"}) stand_in(p);
  struct Case {
    const char* args;
    const char* keys;
    const char* next;
  } cases[] = {
      {"4 AUTO 2 4 SINGLE", "", "QOBEDIT 4 AUTO 2 4"},                   // no such record
      {"5 AUTO 2 3 SINGLE", "{F10}", "QOBEDIT 5 AUTO 2 3"},               // an empty list
      {"6 7 5 0 SINGLE NO_DNE_MSG", "", "QOBEDIT 6 AUTO 5 0 NO_DNE_MSG"},  // record 0
      {"4 AUTO 2 1 SINGLE", "{ESC}", "QOBEDIT 4 AUTO 2 1"},               // the printout type menu
      {"5 AUTO 2 1 SINGLE", "{ESC}", "QOBEDIT 5 AUTO 2 1"},               // the dialog
      {"6 7 2 2 SINGLE", "{F10}", "QOBCONV 6 7 32 DO_CONVERT 950101 PARTIAL_ONLY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(root_ / "log.txt");
    EXPECT_EQ(print(std::string("QOBPRINT ") + c.args, c.keys), 0);
    EXPECT_EQ(log(), std::string(c.next) + "\n");
    EXPECT_FALSE(printed());
  }
  // No memory for the work area.
  EXPECT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}{ENTER}", "QOB_FAR_LIMIT=12000"), 3);
  EXPECT_TRUE(screen_has("Memory allocation for kit file")) << screens();
  EXPECT_TRUE(screen_has("Out of memory"));
}

// A title without kit text shows its own author and title, never the
// previous title's.
TEST_F(Print, KitTextIsClearedForEveryTitle) {
  fs::path titles = qob_ / "FIXED" / "BOOKTITL.DAT";
  std::string t = slurp(titles);
  int32_t none = -1;
  std::memcpy(&t[sizeof(TitleRecord) + 24], &none, 4);  // title 2 has no kit record
  spit(titles, t);
  make_lists({{.name = "KIT", .titles = {{1, 1}, {2, 1}}}});
  stand_in("QOBEDIT");
  ASSERT_EQ(print("QOBPRINT 4 AUTO 2 1 SINGLE", "{DOWN}{ENTER}{F10}"), 0);
  std::string p = printout();
  size_t at = p.find("94014-7");
  ASSERT_NE(at, std::string::npos) << p;
  std::string second = p.substr(at, p.find("Total titles") - at);
  EXPECT_EQ(second.substr(0, 42), "94014-7  Castell: Across the Wide Missouri") << second;
  EXPECT_EQ(second.find("Windmere"), std::string::npos) << second;
  EXPECT_EQ(second.find("Abigail"), std::string::npos) << second;
  EXPECT_NE(second.find("'86"), std::string::npos) << second;  // the year of its own title record

  // A title number past the catalog's end prints as not in the catalog, with
  // its own item number and price, never the kit text at offset 0.
  make_lists({{.name = "PAST", .titles = {{2, 1}}}});
  std::string lst = slurp(list_file(1001, "LST"));
  int32_t past = static_cast<int32_t>(catalog_.size()) + 5;
  std::memcpy(&lst[sizeof(ListHeader)], &past, 4);
  spit(list_file(1001, "LST"), lst);
  ASSERT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}"), 0);
  p = printout();
  EXPECT_NE(p.find("94014-7  ----- not in current catalog -----            PAP   1    4.95     4.95\r\n"),
            std::string::npos) << p;
  EXPECT_EQ(p.find("Holloway"), std::string::npos) << p;
}

// Quantity times price in 64 bits, printed saturated at the field's width.
TEST_F(Print, SumsSaturateAtTheirFieldWidth) {
  PrintList l{.name = "BIG"};
  for (int i = 0; i < 3; i++) l.hands.push_back({.title = "Costly", .quantity = 999, .price = 2000000000});
  make_lists({l});
  stand_in("QOBEDIT");
  ASSERT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}"), 0);
  std::string p = printout();
  EXPECT_NE(p.find("999 9999.99999999.99\r\n"), std::string::npos) << p;
  EXPECT_NE(p.find("Total price:"), std::string::npos);
  EXPECT_NE(p.find("9999999.99\r\n"), std::string::npos) << p;
  EXPECT_NE(p.find("Total quantity:   2997"), std::string::npos);
}

// "Use options on my file": the shortened specifications pages and no cost.
TEST_F(Print, OptionsOnFileShortenTheOrder) {
  order_text();
  PrintList l = plain_list();
  l.status = 'o';
  l.order = [](ListHeader* h) {
    purchase_order(h);
    ord_bytes(h)[OB_OPTIONS] = '*';
  };
  make_lists({l});
  stand_in("QOBEDIT");
  ASSERT_EQ(print("QOBPRINT 5 AUTO 2 1 SINGLE", "{F10}"), 0);
  std::string p = printout();
  for (const char* present : {"  1.   Use options on my file at Varnock Library Resources\r\n",
                              "Processing and catalog record specifications:\r\n"
                              "  Starting accession # for this order ..  Starting with 10001\r\n\r\n",
                              "Electronic data and bar code specifications:\r\n"
                              "  Starting bar code # for this order ...  Set aside 3000 thru 3999\r\n\r\n",
                              "Special instructions regarding options or specifications:\r\n",
                              "Processing costs will be calculated per your file at Varnock Library Resources.\r\n"})
    EXPECT_NE(p.find(present), std::string::npos) << present;
  for (const char* absent : {"Invoice specifications:", "Call number specifications:", "Grand total:", "Processing:"})
    EXPECT_EQ(p.find(absent), std::string::npos) << absent;
}

// The processing cost of the printout is the order program's: the CD-ROM
// rule for a CD-ROM order, the book rule with contained options not
// charged for a book order.
TEST_F(Print, ProcessingCostByTheOrderProgramsRule) {
  std::string cd = slurp(fs::path(QOB_SOURCE_DIR) / "programs/print/testdata/cdrom-order.prn");
  ListHeader h;
  lst_init_header(&h);
  cdrom_order(&h);
  EXPECT_NE(cd.find("Processing:                    " + std::string(pu_money_text(static_cast<int32_t>(
                        ord_processing_cost_cd(&h, 3, 14985)), 0, 2, 0))), std::string::npos);
  EXPECT_NE(ord_processing_cost_cd(&h, 3, 14985), ord_processing_cost(&h, 3, 0));
  std::string po = slurp(fs::path(QOB_SOURCE_DIR) / "programs/print/testdata/purchase-order.prn");
  lst_init_header(&h);
  purchase_order(&h);
  EXPECT_NE(po.find(std::string(pu_money_text(static_cast<int32_t>(ord_processing_cost(&h, 12, 5)), 10, 2, 0)) +
                    "\r\n\r\n                                           Grand total:"),
            std::string::npos);
}

// The road from a finished order: the order program's finish asks to print
// the order and hands it to QOBPRINT, which prints it and goes back to the
// list manager.
TEST_F(Print, FromAFinishedOrder) {
  order_text();
  PrintList l = plain_list();
  l.status = 'o';
  l.order = purchase_order;
  make_lists({l});
  EXPECT_EQ(print("QOBORDER 5 AUTO 2 1 1 o 1", "{END}{ENTER}{DUMP}{ENTER}{DUMP}{F10}"), 99);
  std::string s = screens();
  EXPECT_NE(s.find("Print this PO (Y/N)?"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBPRINT 5 AUTO 2 1 SINGLE"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1"), std::string::npos) << s;
  // The printout's processing cost is the one the finish showed and saved.
  std::string dir = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  ASSERT_GE(dir.size(), 2 * sizeof(ListHeader));
  std::string cost = dir.substr(sizeof(ListHeader) + OB_PROCESSING_COST, 10);
  ASSERT_NE(cost.find_first_not_of(" -"), std::string::npos) << cost;
  std::string p = printout();
  EXPECT_EQ(banners_of(p), std::vector<std::string>{"order 1001"});
  EXPECT_NE(p.find("    Processing:" + std::string(14, ' ') + cost + "\r\n"), std::string::npos) << cost << "\n" << p;
}

}  // namespace
