// The order programs headless on the sample installation: each step's
// screen and the bytes the finish saves, the step menu, examine mode, the
// defaults of record 0, and the whole road from the main menu.
#include "programs/order/order_testing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "programs/order/ordblock.h"
#include "programs/order/ordsteps.h"

using namespace order_testing;

namespace {

// A purchase order made on the screens: every step of the book edition.
const char kStep1[] =
    "\"1234567890\"{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}{ENTER}\"SPRINGFIELD\"{ENTER}\"IL\"{ENTER}"
    "\"627011234\"{ENTER}{DOWN}\"JANE DOE\"{ENTER}\"217-555-0100\"{ENTER}"
    "{F10}{ENTER}"          // "enter PO number": the cursor goes there
    "\"PO-1001\"{F10}\"N\"{ENTER}";
const char kStep2[] = "{DOWN}{F5}{F5}{F10}\"N\"{ENTER}";  // full processing with mylar
const char kStep3[] = "{ENTER}\"2\"{ENTER}{ENTER}{ENTER}{F10}\"N\"{ENTER}";
const char kStep4[] =
    "{ENTER}{ENTER}"                                        // pocket inside the front cover
    "{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}{ENTER}{ENTER}"  // pocket message
    "{ENTER}{UP}{ENTER}\"5001\"{ENTER}"                      // accession numbers from 5001
    "{ENTER}{ENTER}"                                        // price typed on the card
    "{F10}\"N\"{ENTER}";

// A header with every order block filled as a finished purchase order.
ListHeader prepared(char status = 'o') {
  ListHeader h;
  lst_init_header(&h);
  char* b = ord_bytes(&h);
  auto put = [&](int at, const char* text) { std::memcpy(b + at, text, std::strlen(text)); };
  put(512, "12-34567-890");
  put(576, "LINCOLN LIBRARY");
  put(666, "SPRINGFIELD");
  put(681, "IL");
  put(684, "62701-1234");
  put(832, "JANE DOE");
  put(862, "217-555-0100");
  put(OB_PO_NUMBER, "PO-77");
  b[OB_OPTIONS + 1] = 'A';  // full processing with mylar
  b[OB_COPIES] = '2';
  b[OB_SEQUENCE] = 'T';
  b[OB_POCKET_LOCATION] = 'A';
  b[OB_BORROWER_CARD] = 'A';
  put(OB_INSTRUCTIONS, "SHIP BY AUGUST");
  h.dir.order_status = status;
  return h;
}

class Orders : public OrderTest {
 protected:
  // One list of three books (quantities 1, 2, 3).
  void book_list(const ListHeader* order = nullptr, const ListHeader* master = nullptr) {
    auto books = titles_of(false, 3);
    make_lists({{"BOOK LIST", {{books[0], 1}, {books[1], 2}, {books[2], 3}}}}, master);
    if (order) set_order(1, *order);
  }
  std::string screen_text() const { return all_screens(); }

  // Runs the program with the first keys, waits until it dumps the screen
  // at the next key wait, runs `meanwhile` (another station at work) and
  // then gives it the rest of the keys.
  int run_with_pause(const std::string& command, const std::string& first, const std::function<void()>& meanwhile,
                     const std::string& rest) {
    fs::path fifo = root_ / "keys.fifo";
    fs::remove(fifo);
    fs::remove(root_ / "screen.txt");
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string cmd = "cd " + qob_.string() + " && QOB_DRIVE_C=" + (root_ / "C").string() +
                      " QOB_DRIVE_D=" + (root_ / "D").string() +
                      " QOB_CONSOLE=headless QOB_NOW=1996-06-01T10:00:00 QOB_SCREEN=" +
                      (root_ / "screen.txt").string() + " ./FIXED/" + command + " < " + fifo.string() +
                      " >/dev/null 2>&1; echo $? > " + (root_ / "rc.txt").string();
    std::thread program([cmd] { std::system(cmd.c_str()); });
    int fd = open(fifo.c_str(), O_WRONLY);
    std::string a = first + "{DUMP}";
    EXPECT_EQ(write(fd, a.data(), a.size()), static_cast<ssize_t>(a.size()));
    for (int i = 0; i < 1000 && slurp(root_ / "screen.txt").find(" dump\n") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    meanwhile();
    std::string b = rest + "\n";
    EXPECT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    close(fd);
    program.join();
    read_screens();
    return std::atoi(slurp(root_ / "rc.txt").c_str());
  }
};

TEST(OrderHeaderFields, Formats) {
  struct Case {
    const char* typed;
    const char* customer;
  } customers[] = {
      {"123456789012", "12-34567-890"}, {"12-3456     ", "12-3456     "}, {"UNKNOWN     ", "UNKNOWN     "},
      {"            ", "            "},
  };
  for (const Case& c : customers) {
    char f[12];
    std::memcpy(f, c.typed, 12);
    ord_format_customer_number(f);
    EXPECT_EQ(std::string(f, 12), c.customer) << c.typed;
  }
  struct Zip {
    const char* typed;
    const char* zip;
  } zips[] = {{"627011234 ", "62701-1234"}, {"62701     ", "62701     "}, {"6270112345", "6270112345"}};
  for (const Zip& z : zips) {
    char f[10];
    std::memcpy(f, z.typed, 10);
    ord_format_zip(f);
    EXPECT_EQ(std::string(f, 10), z.zip);
  }
  struct Dollar {
    const char* typed;
    const char* text;
    int valid;
  } dollars[] = {
      {"1500         ", "$1,500.00    ", 1}, {".5           ", "$0.50        ", 1},
      {"0001234.567  ", "$1,234.56    ", 1}, {"NONE!        ", "NONE         ", 1},
      {"12345678     ", "12345678     ", 0}, {"1.2.3        ", "1.2.3        ", 0},
      {"             ", "             ", 1}, {"9999999.99   ", "$9,999,999.99", 1},
      {"$1,000,000   ", "$1,000,000.00", 1}, {"abc          ", "abc          ", 0},
  };
  for (const Dollar& d : dollars) {
    char f[13];
    std::memcpy(f, d.typed, 13);
    ord_format_dollar_limit(f);
    EXPECT_EQ(std::string(f, 13), d.text) << d.typed;
    EXPECT_EQ(ord_dollar_limit_valid(f), d.valid) << d.typed;
  }
}

// A purchase order made step by step: the markers move on, and the finish
// saves the totals, the cost and the blocks into the list file and the
// directory record alike.
TEST_F(Orders, PurchaseOrderStepByStep) {
  book_list();
  std::string keys = std::string("{DUMP}{ENTER}") + kStep1 + "{DUMP}{ENTER}" + kStep2 + "{ENTER}" + kStep3 +
                     "{ENTER}" + kStep4 + "{ENTER}{F10}{ENTER}{F10}" +
                     "{ENTER}\"PLEASE SHIP BY AUGUST\"{F10}\"N\"{ENTER}"
                     "{DUMP}{ENTER}{DUMP}\"N\"{ENTER}";
  int rc = run_order("QOBORDER", 1, 2, 'o', '1', keys);
  EXPECT_EQ(rc, 99);
  ASSERT_GE(screens_.size(), 4u) << screen_text();
  EXPECT_TRUE(screen(0).has("QOBORDER -- PLACE ORDER")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("Steps in creating a purchase order:"));
  EXPECT_TRUE(has_marker(screen(0), 1, "next─────>")) << screen(0).all();
  EXPECT_TRUE(has_marker(screen(0), 2, "           "));
  EXPECT_TRUE(has_marker(screen(1), 1, "done"));
  EXPECT_TRUE(has_marker(screen(1), 2, "next"));
  EXPECT_TRUE(has_marker(screen(2), 7, "done"));
  EXPECT_TRUE(has_marker(screen(2), 8, "next"));
  const Screen& totals = screen(3);
  EXPECT_TRUE(totals.has("Purchase order:  PO-1001")) << totals.all();
  EXPECT_TRUE(totals.has("Total price:     73.70"));
  EXPECT_TRUE(totals.has("Processing:      4.74"));  // .79 a book, 6 books
  EXPECT_TRUE(totals.has("Grand total:     78.44"));
  EXPECT_TRUE(totals.has("Total quantity:  6"));
  EXPECT_TRUE(totals.has("Print this PO (Y/N)?"));
  const Screen* exec = last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1");
  ASSERT_NE(exec, nullptr) << screen_text();
  EXPECT_TRUE(exec->has("Loading edit program ....."));

  auto dir = directory();
  ASSERT_EQ(dir.size(), 2u);
  ListHeader f = file_header(1001);
  EXPECT_EQ(bytes_of(&f, 1), bytes_of(&dir[1], 1));
  const ListHeader& h = dir[1];
  EXPECT_EQ(h.dir.order_status, 'o');
  EXPECT_EQ(field(h, 375, 5), "    3");
  EXPECT_EQ(field(h, 380, 6), "     6");
  EXPECT_EQ(field(h, 386, 10), "     73.70");
  EXPECT_EQ(field(h, 396, 10), "      4.74");
  EXPECT_EQ(field(h, 416, 16), "PO-1001         ");
  EXPECT_EQ(field(h, 512, 12), "12-34567-890");
  EXPECT_EQ(field(h, 684, 10), "62701-1234");
  EXPECT_EQ(field(h, OB_OPTIONS, 16), " A              ");
  EXPECT_EQ(field(h, OB_COPIES, 2), "2T");
  EXPECT_EQ(field(h, OB_POCKET_LOCATION, 6), "A BA  ");  // alphabetizing needs $1000.00
  EXPECT_EQ(field(h, OB_FIRST_ACCESSION, 7), "5001   ");
  EXPECT_EQ(field(h, OB_POCKET_MSG1, 30), "LINCOLN LIBRARY" + std::string(15, ' '));
  EXPECT_EQ(field(h, OB_CALL_LETTERS, 12), std::string(12, 'A'));
  EXPECT_EQ(field(h, OB_INSTRUCTIONS, 21), "PLEASE SHIP BY AUGUST");
  for (int k = 0; k < 8; ++k) EXPECT_EQ(field(h, k * 512 + 510, 2), "\r\n") << k;
  // No default was saved (every question answered N).
  ListHeader fresh;
  lst_init_header(&fresh);
  EXPECT_EQ(field(dir[0], 512, 4096 - 512), field(fresh, 512, 4096 - 512));
}

// The step menu of a new order: only the next step can be chosen, ESC
// before step 1 leaves without a question.
TEST_F(Orders, StepMenuOfANewOrder) {
  book_list();
  run_order("QOBORDER", 1, 2, 'o', '1', "{END}{ENTER}{DUMP}{ENTER}{DUMP}{ESC}");
  ASSERT_GE(screens_.size(), 2u) << screen_text();
  EXPECT_TRUE(screen(0).has("do step 1 first")) << screen(0).all();
  EXPECT_TRUE(has_marker(screen(1), 1, "next"));
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1"), nullptr) << screen_text();
  EXPECT_EQ(screen_text().find("Cancel this purchase order"), std::string::npos);
}

// With the options on file (option 1) steps 3 to 6 count as done; the
// accession and bar code window of step 2 is committed with the step, so
// that cancelling the bar code screen later keeps what it chose.
TEST_F(Orders, OptionsOnFileSkipSteps) {
  ListHeader master;
  lst_init_header(&master);
  ord_bytes(&master)[OB_OPTIONS] = '*';  // saved default: options on file
  ListHeader order = prepared(' ');
  order.dir.imported = '*';  // the customer block came with the list
  book_list(&order, &master);
  std::string keys =
      "{ENTER}{F10}\"N\"{ENTER}"                    // step 1 as it stands (a quote needs no PO)
      "{ENTER}{F10}"                                // step 2: the accession and bar code window
      "{DUMP}{ENTER}{DOWN}{ENTER}\"123\"{ENTER}"    // bar code: starting with 123
      "{DUMP}{F10}"
      "{DUMP}{END}{ENTER}{DUMP}{ENTER}"             // step 8 before 7: the notice
      "{UP}{UP}{ENTER}"                             // step 5 (done)
      "{DUMP}{UP}{UP}{UP}{UP}{ENTER}{UP}{ENTER}{ESC}\"Y\"{ENTER}"  // bar code choice A, then cancelled
      "{ENTER}{F10}\"N\"{ENTER}"                    // step 7
      "{ENTER}\"N\"{ENTER}";                        // finish without printing
  int rc = run_order("QOBORDER", 1, 2, 'f', '1', keys);
  EXPECT_EQ(rc, 99);
  ASSERT_GE(screens_.size(), 4u) << screen_text();
  EXPECT_TRUE(screen(0).has("Starting accession # for this order .."));
  EXPECT_TRUE(screen(1).has("123")) << screen(1).all();
  const Screen& menu = screen(2);
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(has_marker(menu, i, "done")) << i << menu.all();
  EXPECT_TRUE(has_marker(menu, 7, "next"));
  EXPECT_TRUE(screen(3).has("do step 7 first"));
  const Screen& edata = screen(4);
  EXPECT_TRUE(edata.has("Computer ............................    as on file at Varnock")) << edata.all();
  EXPECT_TRUE(edata.has("Starting with 123"));
  auto dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(h.dir.order_status, 'f');
  EXPECT_EQ(field(h, OB_OPTIONS, 16), "*               ");
  EXPECT_EQ(ord_bytes(&h)[OB_BARCODE_CHOICE], 'B');
  EXPECT_EQ(field(h, OB_FIRST_BARCODE, 14), "123           ");
  EXPECT_EQ(field(h, OB_CALL_LETTERS, 12), std::string(12, ' '));  // on file
  EXPECT_EQ(field(h, OB_PROCESSING_COST, 10), std::string(10, ' '));
}

// Examine mode: every step done, step 8 next after a step; a change
// committed with F10 and then ESC on the menu leaves without saving.
TEST_F(Orders, ExamineMode) {
  ListHeader order = prepared();
  book_list(&order);
  std::string before = slurp(list_file(1001, "LST"));
  run_order("QOBORDER", 1, 1, 'o', '1',
            "{DUMP}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{UP}\"EXTRA LINE\"{F10}\"N\"{ENTER}{DUMP}{ESC}");
  ASSERT_GE(screens_.size(), 2u) << screen_text();
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(has_marker(screen(0), i, "done")) << i;
  EXPECT_TRUE(has_marker(screen(1), 7, "done"));
  EXPECT_TRUE(has_marker(screen(1), 8, "next"));
  EXPECT_EQ(screen_text().find("Cancel changes"), std::string::npos);
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT"), nullptr);
  EXPECT_EQ(slurp(list_file(1001, "LST")), before);
}

// A JMX Quote request for a CD-ROM list from the main menu, as a new user
// makes it: the book defaults of record 0 do not carry into the CD-ROM
// options, the cost follows the CD-ROM rule, and printing is chosen.
TEST_F(Orders, CdRomQuoteFromTheMenu) {
  ListHeader master;
  lst_init_header(&master);
  char* m = ord_bytes(&master);
  m[OB_OPTIONS] = '*';      // book default: options on file
  m[OB_OPTIONS + 1] = 'A';  // and full processing
  m[OB_OPTIONS + 8] = '*';  // catalog record on disk (a CD-ROM option too)
  auto cds = titles_of(true, 3);
  make_lists({{"CD LIST", {{cds[0], 1}, {cds[1], 1}, {cds[2], 2}}, 0, '2'}}, &master);
  ListHeader order = prepared(' ');
  order.dir.imported = '*';
  std::memset(ord_bytes(&order) + OB_PO_NUMBER, ' ', 16);
  set_order(1, order);
  stand_in("QOBPRINT");
  std::string keys =
      "{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}"  // main menu item 5
      "{F4}{DOWN}{ENTER}"                // prepare: JMX Quote
      "{ENTER}{F10}\"N\"{ENTER}"         // step 1 as imported
      "{ENTER}{DUMP}{DOWN}{F5}{F10}\"N\"{ENTER}"  // step 2: catalog cards as well
      "{ENTER}{ENTER}\"2\"{ENTER}{ENTER}{DOWN}{ENTER}{F10}\"N\"{ENTER}"  // step 3: publisher sequence
      "{ENTER}{ENTER}{ENTER}{ENTER}{DUMP}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}"  // computer A, disk E
      "{ENTER}{ENTER}\"2.1\"{ENTER}{ENTER}{ENTER}{ENTER}\"MAIN\"{ENTER}"   // system A 2.1, format A, MAIN
      "{DUMP}{F10}\"N\"{ENTER}"
      "{ENTER}{DUMP}{F10}"               // step 5: call numbers
      "{ENTER}{F10}"                     // step 6
      "{ENTER}{DUMP}\"Y\"{ENTER}";       // step 7: print
  int rc = run("QOBMENU", keys);
  EXPECT_NE(rc, 3) << screen_text();
  ASSERT_GE(screens_.size(), 4u) << screen_text();
  const Screen& options = screen(0);
  EXPECT_TRUE(options.has("QOBORDCD -- REQUEST JMX SERVICE (JMX Quote)")) << options.all();
  EXPECT_TRUE(options.has("* 1.  Electronic catalog record on disk"));
  EXPECT_TRUE(options.has("  2.  Catalog cards (complete set)"));
  // The disk size choices and the key legend fit in their window.
  const Screen& disks = screen(1);
  EXPECT_TRUE(disks.has("3.5 inch double density diskette (720 KB) ")) << disks.all();
  EXPECT_TRUE(disks.has("highlight.  ENTER selects.  ESC cancels. ")) << disks.all();
  const Screen& edata = screen(2);
  EXPECT_TRUE(edata.has("ShelfMaster version 2.1")) << edata.all();
  EXPECT_TRUE(edata.has("Tape cartridge ($20.00)"));
  EXPECT_FALSE(edata.has("Bar code label position"));
  const Screen& calls = screen(3);
  EXPECT_TRUE(calls.has("Reference"));
  EXPECT_FALSE(calls.has("Professional"));
  const Screen& totals = screen(4);
  EXPECT_TRUE(totals.has("Print this JMX Quote request (Y/N)?")) << totals.all();
  EXPECT_TRUE(totals.has("Processing:     22.80"));  // (.85 + .85 - 1.00) x 4 + 20.00
  EXPECT_NE(log().find("QOBPRINT 5 AUTO 2 1 SINGLE"), std::string::npos) << log();
  auto dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(h.dir.order_status, 'f');
  EXPECT_EQ(field(h, OB_OPTIONS, 16), "     *  *       ");
  EXPECT_EQ(field(h, OB_COPIES, 2), "2P");
  EXPECT_EQ(ord_bytes(&h)[OB_ACCESSION_CHOICE], 'C');
  EXPECT_EQ(field(h, OB_EDATA_CHOICES, 9), "AEAA     ");
  EXPECT_EQ(field(h, OB_AUTOMATION_VERSION, 7), "2.1    ");
  EXPECT_EQ(field(h, OB_LOCATION_CODE, 8), "MAIN    ");
  EXPECT_EQ(field(h, OB_PROCESSING_COST, 10), "     22.80");
  EXPECT_EQ(bytes_of(&h, 1), [&] { ListHeader f = file_header(1001); return bytes_of(&f, 1); }());
}

// The whole road from the menu for a purchase order: item 5, F4, the order
// type menu, every step, the finish, and back in the list manager.
TEST_F(Orders, PurchaseOrderFromTheMenu) {
  book_list();
  std::string keys = std::string("{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{F4}{ENTER}{DUMP}") + "{ENTER}" + kStep1 +
                     "{ENTER}" + kStep2 + "{ENTER}" + kStep3 + "{ENTER}" + kStep4 +
                     "{ENTER}{F10}{ENTER}{F10}{ENTER}{F10}{ENTER}\"N\"{ENTER}{DUMP}{ESC}";
  int rc = run("QOBMENU", keys);
  EXPECT_EQ(rc, 99);
  // The order program starts on a clear screen: nothing of the list
  // manager's legend is left below the step menu.
  const Screen& steps = screen(0);
  EXPECT_TRUE(steps.has("Steps in creating a purchase order:")) << steps.all();
  for (int r = 20; r < 25; ++r) EXPECT_EQ(steps.rows.at(r).find_first_not_of(' '), std::string::npos) << steps.all();
  const Screen* manager = last_with("QOBEDIT cursor=off dump");
  ASSERT_NE(manager, nullptr) << screen_text();
  EXPECT_TRUE(manager->has("1001 o   BOOK LIST")) << manager->all();
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBMENU 5 3"), nullptr);
  auto dir = directory();
  EXPECT_EQ(dir[1].dir.order_status, 'o');
  EXPECT_EQ(field(dir[1], 396, 10), "      4.74");
}

// Another station at work while an order is prepared: it compacts the
// directory, marks the list and makes a new list. Saving a default keeps
// record 0's new last list number; the final save finds the list's record
// by its number and keeps the marks it has on disk.
TEST_F(Orders, AnotherStationMeanwhile) {
  auto books = titles_of(false, 4);
  make_lists({{"FIRST", {{books[0], 1}}}, {"SECOND", {{books[1], 2}, {books[2], 1}}}});
  set_order(2, prepared());
  int rc = run_with_pause(
      "QOBORDER 5 AUTO 3 2 1 o 1", "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}",
      [&] {
        auto dir = directory();
        ListHeader second = dir[2];
        second.dir.copy_mark = '*';
        ListHeader third = dir[1];
        std::memcpy(third.dir.list_number, "1003", 4);
        std::memcpy(dir[0].dir.list_number, "1003", 4);
        write_directory({dir[0], second, third});  // 1001 deleted, 1003 made
        // A delete takes the list's files too (the list manager would
        // otherwise take 1001.LST back into the directory).
        fs::remove(list_file(1001, "LST"));
      },
      "{UP}\"CALL BEFORE DELIVERY\"{F10}\"Y\"{ENTER}{ENTER}\"N\"{ENTER}");
  EXPECT_EQ(rc, 99);
  auto dir = directory();
  ASSERT_EQ(dir.size(), 3u) << screen_text();
  EXPECT_EQ(field(dir[0], 42, 4), "1003");
  EXPECT_EQ(field(dir[0], OB_INSTRUCTIONS + 4 * 80, 20), "CALL BEFORE DELIVERY");
  EXPECT_EQ(field(dir[0], OB_INSTRUCTIONS, 14), "SHIP BY AUGUST");
  EXPECT_EQ(field(dir[1], 42, 4), "1002");
  EXPECT_EQ(dir[1].dir.copy_mark, '*');
  EXPECT_EQ(field(dir[1], OB_INSTRUCTIONS + 4 * 80, 20), "CALL BEFORE DELIVERY");
  EXPECT_EQ(field(dir[1], 375, 5), "    2");
  EXPECT_EQ(field(dir[2], 42, 4), "1003");
  EXPECT_EQ(dir[2].dir.order_status, ' ');
  ListHeader f = file_header(1002);
  EXPECT_EQ(field(f, 375, 5), "    2");
  EXPECT_EQ(f.dir.order_status, 'o');
}

// Rules of the header step: a PO number of another list is refused, a
// dollar limit is formatted and checked.
TEST_F(Orders, HeaderStepRules) {
  auto books = titles_of(false, 2);
  make_lists({{"FIRST", {{books[0], 1}}}, {"SECOND", {{books[1], 2}}}});
  set_order(1, prepared());
  ListHeader second = prepared(' ');
  std::memcpy(ord_bytes(&second) + OB_PO_NUMBER, "PO-77", 5);
  set_order(2, second);
  run_order("QOBORDER", 2, 1, 'o', '1',
            "{ENTER}{F10}{DUMP}{ENTER}"  // the PO number of list 1001
            "{DOWN}{DEL}{DEL}{DEL}{DEL}\"12345678\"{ENTER}{DUMP}{ENTER}"
            "{DEL}{DEL}{DEL}{DEL}{DEL}{DEL}{DEL}{DEL}\"1500\"{ENTER}{DUMP}{END}{DUMP}{ESC}\"Y\"{ENTER}{ESC}");
  ASSERT_GE(screens_.size(), 4u) << screen_text();
  EXPECT_TRUE(screen(0).has("This PO number has already been")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("used (list 1001).  Please use a"));
  EXPECT_TRUE(screen(1).has("make do-not-exceed blank or enter a dollar amount")) << screen(1).all();
  EXPECT_TRUE(screen(2).has("$1,500.00")) << screen(2).all();
  // The closing prompt's one-line window on row 23 starts at column 1.
  EXPECT_NE(screen(3).rows.at(23).find("\u2551F10 save and continue, up-arrow change:  "), std::string::npos)
      << screen(3).all();
}

// Rules of the options step: package 3 takes the place of package 2 and
// clears the borrower's card and pocket; a contained option and a date due
// slip beside the kit's pocket are refused; an option chosen with its
// attachment undecided stops F10.
TEST_F(Orders, OptionsStepRules) {
  ListHeader order = prepared();
  char* b = ord_bytes(&order);
  b[OB_OPTIONS + 7] = '*';   // borrower's card
  b[OB_OPTIONS + 11] = 'A';  // pocket attached
  book_list(&order);
  run_order("QOBORDER", 1, 1, 'o', '1',
            "{DOWN}{ENTER}{DOWN}{DOWN}{F5}{DUMP}{F8}{DUMP}"
            "{DOWN}{DOWN}{DOWN}{F5}{DUMP}{ENTER}"           // 9 is in package 3
            "{DOWN}{DOWN}{DOWN}{DOWN}{F5}{F10}{DUMP}{ENTER}"  // 13 chosen, attachment undecided
            "{ESC}\"Y\"{ENTER}{ESC}");
  ASSERT_GE(screens_.size(), 4u) << screen_text();
  EXPECT_TRUE(screen(0).has("* 3.  Automation Processing")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("  2.  Full Processing"));
  EXPECT_TRUE(screen(1).has("•  9.  Electronic catalog record on disk")) << screen(1).all();
  EXPECT_TRUE(screen(1).has("   8.  Borrower's card"));
  EXPECT_TRUE(screen(1).has("  12.  Pocket (self-adhesive)"));
  EXPECT_TRUE(screen(2).has("this option is included in a package you have selected")) << screen(2).all();
  EXPECT_TRUE(screen(3).has("mark attached or not attached")) << screen(3).all();
  // The attachment rows: the arrow to the .30 note stands after "Attached"
  // on the rows of 11-14, not on the mylar row; a contained option's bullet
  // in the column of the attachment its package implies.
  EXPECT_TRUE(screen(1).has("              \u2022 Attached          Not attached")) << screen(1).all();
  EXPECT_TRUE(screen(1).has("              \u2022 Attached \u25ba        Not attached"));
  EXPECT_TRUE(screen(1).has("                Attached \u25ba        Not attached"));

  // F5 on a package with the mylar choice already made moves on to the
  // next package, not to the mylar rows: the second F5 chooses package 5.
  run_order("QOBORDER", 1, 1, 'o', '1', "{DOWN}{ENTER}{DOWN}{DOWN}{DOWN}{F5}{F5}{DUMP}{ESC}\"Y\"{ENTER}{ESC}");
  ASSERT_GE(screens_.size(), 1u) << screen_text();
  EXPECT_TRUE(screen(0).has("* 5.  Do-It-Yourself Kits")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("  4.  Automation Processing Plus Cards"));
}

// Rules of the order specifications steps: an order under $1000.00 cannot have
// its cards alphabetized; the fifth special classification is Easy
// Nonfiction; a stored sequence D reads Title and is saved as T.
TEST_F(Orders, SpecificationStepRules) {
  ListHeader order = prepared();
  ord_bytes(&order)[OB_SEQUENCE] = 'D';
  book_list(&order);
  run_order("QOBORDER", 1, 1, 'o', '1',
            "{DOWN}{DOWN}{ENTER}{DUMP}{ESC}"
            "{HOME}{DOWN}{DOWN}{DOWN}{ENTER}{DUMP}{ESC}"
            "{HOME}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{UP}{UP}{UP}{UP}{UP}{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}"
            "{DUMP}{F10}\"N\"{ENTER}"
            "{ENTER}{ENTER}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 3u) << screen_text();
  EXPECT_TRUE(screen(0).has("Sequence ............................    Title")) << screen(0).all();
  EXPECT_TRUE(screen(1).has("Alphabetized catalog cards ...........    not available under $1000.00"))
      << screen(1).all();
  EXPECT_TRUE(screen(2).has("  Special Classification Options ..   E above call # for Easy Nonfiction"))
      << screen(2).all();
  auto dir = directory();
  const char* h = ord_bytes(&dir[1]);
  EXPECT_EQ(h[OB_SEQUENCE], 'T');
  EXPECT_EQ(h[OB_CALL_LETTERS + 6], 'B');
  EXPECT_EQ(h[OB_CALL_LETTERS + 7], 'A');  // blank becomes A at the finish
}

// The processing specifications dialogs that take typed values: an
// alphabetization method of the user's own ("Other") and a theft detection
// choice with a frequency number.
TEST_F(Orders, ProcessingSpecificationDialogs) {
  ListHeader order = prepared();
  ord_bytes(&order)[OB_OPTIONS + 14] = '*';  // theft detection
  book_list(&order);
  auto dir = directory();
  std::memcpy(dir[1].dir.total_price, "   1500.00", 10);  // cards are alphabetized from $1000.00
  write_directory(dir);
  run_order("QOBORDER", 1, 1, 'o', '1',
            "{DOWN}{DOWN}{DOWN}{ENTER}"
            "{HOME}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{END}{ENTER}{DUMP}"
            "\"BY CALL NUMBER\"{ENTER}{ENTER}"           // "Other": the first line is enough
            "{ENTER}{END}{ENTER}{ENTER}{DUMP}{ENTER}"   // every so many pages: a frequency is required
            "\"12\"{ENTER}{DUMP}{F10}\"N\"{ENTER}"
            "{ENTER}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 3u) << screen_text();
  EXPECT_TRUE(screen(0).has("Please describe your alphabetization method:")) << screen(0).all();
  EXPECT_TRUE(screen(1).has("enter frequency number or ESC")) << screen(1).all();
  EXPECT_TRUE(screen(2).has("Alphabetized catalog cards ...........    BY CALL NUMBER")) << screen(2).all();
  EXPECT_TRUE(screen(2).has("Theft detection ......................    Strip every 12 pages"));
  dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(ord_bytes(&h)[OB_ALPHA_CARDS], 'C');
  EXPECT_EQ(field(h, OB_ALPHA_METHOD1, 16), "BY CALL NUMBER  ");
  EXPECT_EQ(ord_bytes(&h)[OB_THEFT], 'C');
  EXPECT_EQ(field(h, OB_THEFT_FREQUENCY, 2), "12");
}

// Switching the attachment of an individual option: F5 on the option
// enters its attachment row, the sub-cursor picks "Not attached", and F5 on
// the row later switches it back; the attached pocket costs .20 + .30.
TEST_F(Orders, AttachmentSwitching) {
  ListHeader order = prepared();
  ord_bytes(&order)[OB_OPTIONS + 1] = ' ';  // no package
  book_list(&order);
  run_order("QOBORDER", 1, 1, 'o', '1',
            "{DOWN}{ENTER}{F8}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}"
            "{F5}{RIGHT}{F5}{DUMP}"     // 12 chosen, not attached; the cursor goes on to 13
            "{UP}{F5}{DUMP}"            // back on 12's attachment row: attached again
            "{F10}\"N\"{ENTER}"
            "{ENTER}{DUMP}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 3u) << screen_text();
  EXPECT_TRUE(screen(0).has("* 12.  Pocket (self-adhesive)")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("                Attached \u25ba      * Not attached"));
  EXPECT_TRUE(screen(1).has("              * Attached \u25ba        Not attached")) << screen(1).all();
  EXPECT_TRUE(screen(2).has("Processing:      3.00")) << screen(2).all();  // (.20 + .30) x 6
  auto dir = directory();
  EXPECT_EQ(field(dir[1], OB_OPTIONS, 16), "           A    ");
  EXPECT_EQ(field(dir[1], OB_PROCESSING_COST, 10), "      3.00");
}

// The electronic data dialogs of a book order with automation processing:
// each item's dialog, the typed values, the bar code message and the
// label position with its readable question, and what the finish saves.
TEST_F(Orders, ElectronicDataDialogs) {
  ListHeader order = prepared();
  char* b = ord_bytes(&order);
  b[OB_OPTIONS + 1] = ' ';
  b[OB_OPTIONS + 2] = 'A';  // automation processing with mylar: every item applies
  book_list(&order);
  run_order("QOBORDER", 1, 1, 'o', '1',
            "{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}"
            "{ENTER}{ENTER}"                              // computer A
            "{ENTER}{DUMP}{ENTER}"                        // disk size A
            "{ENTER}{DOWN}{ENTER}\"SHELVER\"{ENTER}\"2.1\"{ENTER}"  // another system and its version
            "{ENTER}{ENTER}"                              // format A
            "{ENTER}\"MAIN\"{ENTER}"                       // location code
            "{ENTER}{ENTER}"                              // bar code: next number on file
            "{ENTER}{ENTER}"                              // symbology A
            "{ENTER}\"OUR LIBRARY\"{ENTER}{DUMP}{ENTER}"    // bar code message
            "{ENTER}\"Q\"{ENTER}{DUMP}{ENTER}\"T\"{ENTER}{DUMP}\"Y\"{ENTER}"  // label position T, readable
            "{DUMP}{F10}\"N\"{ENTER}"
            "{ENTER}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 6u) << screen_text();
  // The choice window opens under the item's row, wide enough for its texts.
  EXPECT_TRUE(screen(0).has("3.5 inch double density diskette (720 KB)")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("ENTER selects.  ESC cancels."));
  EXPECT_TRUE(screen(0).has("Disk size ..........................."));
  EXPECT_TRUE(screen(1).has("Fill in the following as you would like the bar code message to appear:"))
      << screen(1).all();
  EXPECT_TRUE(screen(1).has("ENTER ok, up-arrow change:"));
  EXPECT_TRUE(screen(2).has("1,3,6,8 or S,T,W,X,Y,Z")) << screen(2).all();
  // Each answer stands right after its question.
  EXPECT_TRUE(screen(3).has("\u2551 Bar code label position (1,3,6,8 or S,T,W,X,Y,Z):  T")) << screen(3).all();
  EXPECT_TRUE(screen(3).has("\u2551 Must cover information remain readable (Y/N)?  N"));
  const Screen& summary = screen(4);
  EXPECT_TRUE(summary.has("Automation system ...................    SHELVER version 2.1")) << summary.all();
  EXPECT_TRUE(summary.has("Location code .......................    MAIN"));
  EXPECT_TRUE(summary.has("Personalized bar codes ..............    OUR LIBRARY"));
  EXPECT_TRUE(summary.has("Bar code label position .............    T  Front cover, middle, vertical"));

  auto dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(field(h, OB_EDATA_CHOICES, 9), "AABA AA T");
  EXPECT_EQ(field(h, OB_AUTOMATION_NAME, 20), "SHELVER" + std::string(13, ' '));
  EXPECT_EQ(field(h, OB_AUTOMATION_VERSION, 7), "2.1    ");
  EXPECT_EQ(field(h, OB_LOCATION_CODE, 8), "MAIN    ");
  EXPECT_EQ(field(h, OB_BARCODE_MSG, 30), "OUR LIBRARY" + std::string(19, ' '));
  EXPECT_EQ(ord_bytes(&h)[OB_READABLE], 'Y');
}

// A row missing from QOBORDER.DAT: the dialog stores nothing and names it.
TEST_F(Orders, MissingTextRow) {
  std::string t = slurp(qob_ / "FIXED" / "QOBORDER.DAT"), out;
  for (size_t at = 0; at < t.size();) {
    size_t e = t.find('\n', at);
    std::string line = t.substr(at, e - at + 1);
    if (line.rfind("-D- ", 0) != 0 || line.find("card") == std::string::npos) out += line;
    at = e + 1;
  }
  spit(qob_ / "FIXED" / "QOBORDER.DAT", out);
  ListHeader order = prepared();
  ord_bytes(&order)[OB_BORROWER_CARD] = ' ';
  std::memcpy(ord_bytes(&order) + OB_POCKET_MSG1, "LINCOLN", 7);
  book_list(&order);
  run_order("QOBORDER", 1, 1, 'o', '1', "{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{DUMP}{ENTER}{ESC}{ESC}");
  ASSERT_GE(screens_.size(), 1u) << screen_text();
  EXPECT_TRUE(screen_text().find("row D of \"book process specifications\" is missing from QOBORDER.DAT") !=
              std::string::npos)
      << screen_text();
}

}  // namespace

namespace {

// Record numbers of the command line outside the directory leave at once;
// a directory record without a valid list number never makes a path.
TEST_F(Orders, CommandLineChecks) {
  book_list();
  for (int record : {0, 2, -1}) {
    SCOPED_TRACE(record);
    int rc = run_order("QOBORDER", record, 2, 'o', '1', "{DUMP}");
    EXPECT_NE(rc, 3);
    EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 " + std::to_string(record)), nullptr) << screen_text();
    EXPECT_EQ(screen(0).header, "=== QOBEDIT cursor=off dump");  // QOBORDER asked for no key
  }
  auto dir = directory();
  std::memcpy(dir[1].dir.list_number, "../X", 4);
  write_directory(dir);
  run_order("QOBORDER", 1, 2, 'o', '1', "{DUMP}{ENTER}");
  EXPECT_TRUE(screen(0).has("directory record 1 has no valid list number")) << screen_text();
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1"), nullptr);
}

}  // namespace
