// The audiovisual order program QOAORDER headless on the sample
// installation: every step's screen, the bytes the finish saves, the rules
// of the header step, cancelled steps, examine mode, and the road from the
// main menu.
#include <unistd.h>

#include <cstdlib>

#include "programs/order/order_testing.h"
#include "programs/order/ordavblock.h"
#include "programs/order/ordblock.h"
#include "programs/select/avcat.h"

using namespace order_testing;

namespace {

// An audiovisual list the test puts into the directory: items of the
// sample catalog (video or audio) with their quantities, and hand entries.
struct AvList {
  std::string name;
  std::vector<int16_t> video, audio;  // quantities of the first video and audio items
  std::vector<int16_t> hands;         // quantities of hand entries at 25.00
  char status = ' ';
  char type = '4';
};

class AvOrders : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    if (HasFatalFailure()) return;
    // The items of the sample catalog, video and audio apart.
    // Read through a short copy: catalog paths hold 80 characters, and the
    // test's installation may lie deep in a build tree.
    fs::path copy = fs::temp_directory_path() / ("qav" + std::to_string(::getpid()));
    fs::create_directories(copy);
    fs::copy_file(qob_ / "FIXED" / "AVAN.DAT", copy / "AVAN.DAT", fs::copy_options::overwrite_existing);
    ASSERT_LT((copy / "AVAN.DAT").string().size(), static_cast<size_t>(CAT_PATH));
    std::snprintf(cat_paths.avan, sizeof cat_paths.avan, "%s", (copy / "AVAN.DAT").c_str());
    cat_av_annotation_open();
    while (cat_av_annotation_next() > 0) {
      for (int s = 0; s < AV_SLOTS; ++s) {
        if (!cat_av_title.item[s][0] || cat_av_title.price[s] <= 0) continue;
        AvListEntry e{};
        e.item_key = cat_av_item_key(cat_av_title.title_key, s);
        std::memset(e.item_number, ' ', 12);
        std::memcpy(e.item_number, cat_av_title.item[s], std::strlen(cat_av_title.item[s]));
        e.quantity = 1;
        e.slot = static_cast<char>(s);
        e.reserved = -1;
        e.title_offset = cat_av_title.offset;
        e.price = cat_av_title.price[s];
        (cat_av_is_audio(e.item_number) ? audio_ : video_).push_back(e);
      }
    }
    cat_av_annotation_close();
    fs::remove_all(copy);
    ASSERT_GE(video_.size(), 4u);
    ASSERT_GE(audio_.size(), 3u);
  }

  // The directory with these lists (numbered from 1001) and their files.
  void make_av_lists(const std::vector<AvList>& lists, const ListHeader* master = nullptr) {
    ListHeader m;
    if (master) m = *master;
    else lst_init_header(&m);
    char num[16];
    std::snprintf(num, sizeof num, "%04d", 1000 + static_cast<int>(lists.size()));
    std::memcpy(m.dir.list_number, num, 4);
    std::string dir = bytes_of(&m, 1);
    av_entries_.clear();
    for (size_t i = 0; i < lists.size(); i++) {
      const AvList& t = lists[i];
      ListHeader h = list_header(1001 + static_cast<int>(i), t.name, t.type, t.status);
      std::vector<AvListEntry> entries;
      for (size_t k = 0; k < t.video.size(); ++k) {
        entries.push_back(video_.at(k));
        entries.back().quantity = t.video[k];
      }
      for (size_t k = 0; k < t.audio.size(); ++k) {
        entries.push_back(audio_.at(k));
        entries.back().quantity = t.audio[k];
      }
      std::vector<AvHandEntry> hands;
      for (int16_t q : t.hands) {
        AvHandEntry x;
        std::memset(&x, ' ', sizeof x);
        x.quantity = q;
        x.priority = x.mark = 0;
        x.price = 2500;
        std::memcpy(x.title, "LOCAL HISTORY ON TAPE", 21);
        hands.push_back(x);
      }
      ListTotals tot{};
      tot.titles = static_cast<int64_t>(entries.size() + hands.size());
      for (const AvListEntry& e : entries)
        ttl_totals_add(&tot, ttl_entry_share(e.quantity, e.price, cat_av_is_audio(e.item_number)), 1);
      for (const AvHandEntry& x : hands) ttl_totals_add(&tot, ttl_entry_share(x.quantity, x.price, 0), 1);
      ttl_write_totals(&h, tot);
      av_entries_.push_back(entries);
      dir += bytes_of(&h, 1);
      spit(list_file(1001 + static_cast<int>(i), "LST"), bytes_of(&h, 1) + bytes_of(entries.data(), entries.size()));
      if (!hands.empty()) spit(list_file(1001 + static_cast<int>(i), "ODO"), bytes_of(hands.data(), hands.size()));
    }
    spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  }

  int64_t price_of(const std::vector<AvListEntry>& e) const {
    int64_t p = 0;
    for (const AvListEntry& x : e) p += static_cast<int64_t>(x.price) * x.quantity;
    return p;
  }

  std::vector<AvListEntry> video_, audio_;
  std::vector<std::vector<AvListEntry>> av_entries_;
};

// A header with the order blocks of a finished audiovisual purchase order.
ListHeader av_prepared(char status = 'o') {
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
  put(AV_INVOICE_COPIES, "2");
  put(AV_VIDEO_PO, "V-77");
  put(AV_AUDIO_PO, "A-77");
  b[AV_PACKAGES + 2] = '*';
  b[AV_THEFT] = 'A';
  b[AV_CATALOGING] = 'C';
  put(OB_INSTRUCTIONS, "SHIP BY AUGUST");
  h.dir.order_status = status;
  return h;
}

std::string money(int64_t cents) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
  return buf;
}

// Step 1 of a new purchase order for a list of video and audio titles.
const char kHeader[] =
    "\"1234567890\"{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}{ENTER}\"SPRINGFIELD\"{ENTER}\"IL\"{ENTER}"
    "\"627011234\"{ENTER}{DOWN}\"JANE DOE\"{ENTER}\"217-555-0100\"{ENTER}"
    "{F10}{ENTER}"                              // "enter video PO number"
    "\"v-100\"{ENTER}\"a-200\"{ENTER}{ENTER}"   // upper case; the dollar limit stays NONE
    "\"2\"{ENTER}{F10}\"N\"{ENTER}";
// Step 2: the automation package with the full set of catalog cards.
const char kOptions[] = "{ENTER}{END}{F5}{F10}";
// Step 3: pockets, "Other" position for single cassettes.
const char kPockets[] = "{ENTER}{DOWN}\"inside case\"{ENTER}{F10}";
// Step 4: Checkpoint at frequency 47.
const char kTheft[] = "{DOWN}{ENTER}{END}{ENTER}\"47\"{ENTER}{F10}";
// Step 5: every item.
const char kEdata[] =
    "{HOME}{ENTER}{ENTER}"                  // computer A
    "{ENTER}{ENTER}"                        // disk size A
    "{ENTER}{ENTER}\"2.1\"{ENTER}"          // MediaTrack version 2.1
    "{ENTER}{DOWN}{ENTER}"                  // format B
    "{ENTER}\"av\"{ENTER}"                  // location code
    "{ENTER}{DOWN}{ENTER}\"1000\"{ENTER}"   // starting with 1000
    "{ENTER}{END}{ENTER}\"Telepen\"{ENTER}" // another symbology
    "{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}"  // the message
    "{ENTER}\"back of case\"{ENTER}\"h\"{ENTER}{ENTER}\"H\"{ENTER}{F2}{DOWN}{ENTER}{F10}";
// Step 6: new specifications: Sears headings, prefix AV, fiction by 3
// letters.
const char kCatalog[] =
    "{ENTER}{HOME}{ENTER}{DOWN}{ENTER}"     // subject headings B
    "{DOWN}{ENTER}{DOWN}\"AV\"{ENTER}"      // classification prefix B with AV
    "{ENTER}{ENTER}";                       // fiction A with 3

TEST_F(AvOrders, PurchaseOrderStepByStep) {
  make_av_lists({{"AV LIST", {1, 1, 2}, {1, 1}, {3}}});
  {
    auto dir = directory();  // marked for copying and transmitting in the directory only
    dir[1].dir.copy_mark = dir[1].dir.xmit_mark = '*';
    write_directory(dir);
  }
  std::string keys = std::string("{DUMP}{ENTER}") + kHeader + "{DUMP}{ENTER}" + kOptions + "{ENTER}" + kPockets +
                     "{ENTER}" + kTheft + "{ENTER}" + kEdata + "{DUMP}{F10}{ENTER}" + kCatalog + "{DUMP}{F10}" +
                     "{ENTER}\"CALL BEFORE DELIVERY\"{F10}{DUMP}{ENTER}{DUMP}\"N\"{ENTER}";
  int rc = run_order("QOAORDER", 1, 2, 'o', '4', keys);
  EXPECT_EQ(rc, 99) << all_screens();
  ASSERT_GE(screens_.size(), 6u) << all_screens();
  const Screen& menu = screen(0);
  EXPECT_TRUE(menu.has("QOAORDER -- PLACE ORDER")) << menu.all();
  EXPECT_TRUE(menu.has("Provide billing and shipping addresses and PO number"));
  EXPECT_TRUE(menu.has("Provide automation specifications"));
  EXPECT_TRUE(menu.has("Proceed with PO creation"));
  EXPECT_TRUE(has_marker(menu, 1, "next"));
  EXPECT_TRUE(has_marker(screen(1), 1, "done"));
  EXPECT_TRUE(has_marker(screen(1), 2, "next"));
  const Screen& edata = screen(2);
  EXPECT_TRUE(edata.has("Automation system ...................    MediaTrack version 2.1")) << edata.all();
  EXPECT_TRUE(edata.has("Starting with 1000"));
  EXPECT_TRUE(edata.has("Other: TELEPEN") || edata.has("Other: Telepen"));
  EXPECT_TRUE(edata.has("H H - - - - - -"));
  const Screen& calls = screen(3);
  EXPECT_TRUE(calls.has("Subject headings ")) << calls.all();
  EXPECT_TRUE(calls.has("Sears headings"));
  EXPECT_TRUE(calls.has("AV above call number"));
  EXPECT_TRUE(calls.has("FIC + author (3 letters)"));
  EXPECT_TRUE(has_marker(screen(4), 8, "next"));
  const Screen& totals = screen(5);
  int64_t price = price_of(av_entries_[0]) + 3 * 2500;
  EXPECT_TRUE(totals.has("VIDEO:  PO number:  V-100")) << totals.all();
  EXPECT_TRUE(totals.has("AUDIO:  PO number:  A-200"));
  EXPECT_TRUE(totals.has("Total titles:  4")) << totals.all();
  EXPECT_TRUE(totals.has("Total quantity:  7"));
  EXPECT_TRUE(totals.has("Total titles:  2"));
  EXPECT_TRUE(totals.has("Total quantity:  2"));
  EXPECT_TRUE(totals.has("Total price:" + std::string(10 - money(price).size(), ' ') + money(price)));
  EXPECT_TRUE(totals.has(" Processing:     25.38"));  // (2.47 + .35) x 9
  EXPECT_TRUE(totals.has("Print this PO (Y/N)?"));
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1"), nullptr) << all_screens();

  auto dir = directory();
  ASSERT_EQ(dir.size(), 2u);
  ListHeader f = file_header(1001);
  EXPECT_EQ(bytes_of(&f, 1), bytes_of(&dir[1], 1));
  const ListHeader& h = dir[1];
  EXPECT_EQ(h.dir.order_status, 'o');
  EXPECT_EQ(h.dir.copy_mark, '*');
  EXPECT_EQ(h.dir.xmit_mark, '*');
  EXPECT_EQ(field(h, 375, 5), "    6");
  EXPECT_EQ(field(h, 380, 6), "     9");
  EXPECT_EQ(field(h, 396, 10), "     25.38");
  EXPECT_EQ(field(h, 455, 5), "    2");
  EXPECT_EQ(field(h, 460, 6), "     2");
  EXPECT_EQ(field(h, AV_VIDEO_PO, 16), "V-100           ");
  EXPECT_EQ(field(h, AV_AUDIO_PO, 16), "A-200           ");
  EXPECT_EQ(field(h, AV_DNE, 13), "NONE         ");
  EXPECT_EQ(field(h, 512, 13), "12-34567-8902");  // with the invoice copies
  EXPECT_EQ(field(h, AV_PACKAGES, 3), "*  ");
  EXPECT_EQ(field(h, AV_EXTRAS_AUTOMATION, 5), "    *");
  EXPECT_EQ(field(h, AV_POCKETS, 2), " *");
  EXPECT_EQ(field(h, AV_POCKET_TEXT, 30), "INSIDE CASE" + std::string(19, ' '));
  EXPECT_EQ(field(h, AV_THEFT, 1), "C");
  EXPECT_EQ(field(h, AV_THEFT_FREQUENCY, 2), "47");
  EXPECT_EQ(field(h, OB_EDATA_CHOICES, 7), "AAAB BD");
  EXPECT_EQ(field(h, OB_AUTOMATION_VERSION, 7), "2.1    ");
  EXPECT_EQ(field(h, OB_LOCATION_CODE, 8), "av      ");  // typed as it stands
  EXPECT_EQ(field(h, AV_FIRST_BARCODE, 7), "1000   ");
  EXPECT_EQ(field(h, OB_SYMBOLOGY, 7), "Telepen");
  EXPECT_EQ(field(h, OB_BARCODE_MSG, 15), "LINCOLN LIBRARY");
  EXPECT_EQ(field(h, AV_SECOND_LABEL, 3), "BHH");
  EXPECT_EQ(field(h, AV_LABEL_POSITIONS, 12), "BACK OF CASE");
  EXPECT_EQ(field(h, AV_CATALOGING, 11), "BBABAAAAAAA");
  EXPECT_EQ(field(h, 3136, 6), "AV    ");
  EXPECT_EQ(field(h, 3120, 1), "3");
  EXPECT_EQ(field(h, OB_INSTRUCTIONS, 20), "CALL BEFORE DELIVERY");
  for (int k = 0; k < 8; ++k) EXPECT_EQ(field(h, k * 512 + 510, 2), "\r\n") << k;
  // No default was saved.
  ListHeader fresh;
  lst_init_header(&fresh);
  EXPECT_EQ(field(dir[0], 512, 4096 - 512), field(fresh, 512, 4096 - 512));
}


// The header step: which PO numbers a list needs, a quote request, the
// duplicate check against another list of any type, and the invoice
// copies saved with block 1 as a default.
TEST_F(AvOrders, HeaderStepRules) {
  ListHeader master = av_prepared(' ');
  std::memset(ord_bytes(&master) + AV_VIDEO_PO, ' ', 16);
  std::memset(ord_bytes(&master) + AV_AUDIO_PO, ' ', 16);
  ord_bytes(&master)[AV_INVOICE_COPIES] = ' ';
  make_av_lists({{"AUDIO ONLY", {}, {1, 2}, {}}, {"BOOKS", {}, {}, {}, 'o', '1'}, {"BOTH", {1}, {1}, {}}}, &master);
  ListHeader book;
  lst_init_header(&book);
  std::memcpy(ord_bytes(&book) + OB_PO_NUMBER, "PO-9", 4);
  book.dir.order_status = 'o';
  set_order(2, book);

  // Audio titles only: the video number is passed over and not required;
  // the invoice copies are.
  run_order("QOAORDER", 1, 2, 'o', '4',
            "{ENTER}{F10}{DUMP}{ENTER}\"a-1\"{ENTER}{DUMP}{UP}{UP}{DOWN}{DUMP}{END}{F10}{DUMP}{ENTER}"
            "\"0\"{ENTER}{DUMP}{ENTER}{BS}\"4\"{ENTER}{F10}{DUMP}\"Y\"{ENTER}{ESC}");
  ASSERT_GE(screens_.size(), 6u) << all_screens();
  EXPECT_TRUE(screen(0).has("enter audio PO number")) << screen(0).all();
  EXPECT_EQ(screen(1).header, "=== QOAORDER cursor=21,61 dump");  // on to the dollar limit
  EXPECT_EQ(screen(2).header, "=== QOAORDER cursor=20,61 dump");  // e-mail, then the audio number
  EXPECT_TRUE(screen(3).has("enter number of invoice copies")) << screen(3).all();
  EXPECT_TRUE(screen(4).has("enter number of invoice copies 1 to 9")) << screen(4).all();
  EXPECT_TRUE(screen(5).has("Save above information for future purchase orders (Y/N)?")) << screen(5).all();
  auto dir = directory();
  EXPECT_EQ(dir[0].dir.list_number[3], '3');
  EXPECT_EQ(ord_bytes(&dir[0])[AV_INVOICE_COPIES], '4');  // saved with the customer block
  EXPECT_EQ(field(dir[0], 576, 15), "LINCOLN LIBRARY");
  EXPECT_EQ(dir[1].dir.order_status, ' ');  // nothing saved to the list yet

  // A quote request needs no PO number nor dollar limit; the invoice
  // copies come from the saved default.
  dir = directory();
  std::memset(ord_bytes(&dir[0]) + AV_DNE, ' ', 13);
  write_directory(dir);
  run_order("QOAORDER", 3, 2, 'f', '4', "{ENTER}{DUMP}{F10}{DUMP}{ESC}");
  ASSERT_GE(screens_.size(), 2u) << all_screens();
  EXPECT_TRUE(screen(0).has("QOAORDER -- REQUEST JMX SERVICE (JMX Quote)")) << screen(0).all();
  EXPECT_FALSE(screen(0).has("PO number (video):"));
  EXPECT_TRUE(screen(0).has("Number of invoice copies:  4"));
  EXPECT_TRUE(has_marker(screen(1), 2, "next")) << screen(1).all();

  // The video number of a book list is refused; the list's own record is
  // read back.
  run_order("QOAORDER", 3, 2, 'o', '4',
            "{ENTER}{F10}{ENTER}\"PO-9\"{ENTER}\"A-9\"{ENTER}{F6}{F10}{DUMP}{ENTER}{DUMP}{ESC}\"Y\"{ENTER}{ESC}");
  ASSERT_GE(screens_.size(), 2u) << all_screens();
  EXPECT_TRUE(screen(0).has("This video PO number has already been")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("used (list 1002).  Please use a"));
  EXPECT_EQ(screen(1).header, "=== QOAORDER cursor=20,22 dump");
}

// Every step left without its F10 puts its block back: a package chosen
// and a pocket choice made and cancelled never reach the saved order.
// Theft detection "not required" saves a blank system and keeps the
// frequency.
TEST_F(AvOrders, CancelledStepsAreNotSaved) {
  make_av_lists({{"AV LIST", {2}, {1}, {}}});
  ListHeader order = av_prepared();
  std::memcpy(ord_bytes(&order) + AV_THEFT_FREQUENCY, "12", 2);
  set_order(1, order);
  run_order("QOAORDER", 1, 1, 'o', '4',
            "{DOWN}{ENTER}{HOME}{ENTER}{F5}{ESC}{DUMP}{ESC}"     // automation package, then cancelled
            "{HOME}{DOWN}{DOWN}{ENTER}{DOWN}{ENTER}{ESC}{ESC}"  // pockets not required, cancelled
            "{HOME}{DOWN}{DOWN}{DOWN}{ENTER}{UP}{ENTER}{F10}"   // theft detection not required
            "{HOME}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{UP}{ENTER}{ESC}\"Y\"{ENTER}"  // new cataloging, cancelled
            "{END}{ENTER}{DUMP}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 2u) << all_screens();
  EXPECT_TRUE(screen(0).has("* Automation Package for Recordings")) << screen(0).all();
  EXPECT_TRUE(screen(1).has("Processing:     14.94")) << screen(1).all();  // 4.98 x 3
  auto dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(field(h, AV_PACKAGES, 4), "  * ");
  EXPECT_EQ(field(h, AV_POCKETS, 1), " ");
  EXPECT_EQ(field(h, AV_THEFT, 1), " ");
  EXPECT_EQ(field(h, AV_THEFT_FREQUENCY, 2), "12");
  EXPECT_EQ(field(h, AV_CATALOGING, 1), "C");
}


// The complete package's mark list: the quantity lines, the borrower's
// card and the date due card excluding each other, and shift-F5.
TEST_F(AvOrders, CompletePackageMarks) {
  make_av_lists({{"AV LIST", {1}, {}, {}}});
  ListHeader order = av_prepared();
  for (int at : {1069, 1070, 1071, 1074, 1075}) ord_bytes(&order)[at] = '*';  // 5 of lines 0-7, no quantities
  set_order(1, order);
  run_order("QOAORDER", 1, 1, 'o', '4',
            "{DOWN}{ENTER}{ENTER}"
            "{S-F5}{DUMP}"                       // marks lines 0-8, quantities 1
            "{S-F5}{DUMP}"                       // 9 marked: clears all ten
            "{DOWN}{DOWN}{DOWN}\"3\"{ENTER}{DUMP}"  // main entry card, quantity 3
            "{UP}{DEL}{ENTER}"                   // cleared: unmarked
            "{END}{F5}{UP}{F5}{DUMP}"            // date due, then borrower's card
            "{F10}{END}{ENTER}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 4u) << all_screens();
  const Screen& all = screen(0);
  for (const char* line : {"*  USMARC or MicroLIF data on diskette", "*  Main entry card.  Quantity:  1",
                           "*  Shelf list card.  Quantity:  1", "*  Unattached pocket", "*  Borrower's card",
                           "   Date due card"})
    EXPECT_TRUE(all.has(line)) << line << "\n" << all.all();
  EXPECT_TRUE(screen(1).has("   USMARC or MicroLIF data on diskette")) << screen(1).all();
  EXPECT_TRUE(screen(1).has("   Borrower's card"));
  EXPECT_TRUE(screen(2).has("*  Main entry card.  Quantity:  3")) << screen(2).all();
  EXPECT_TRUE(screen(3).has("*  Borrower's card")) << screen(3).all();
  EXPECT_TRUE(screen(3).has("   Date due card"));
  auto dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(field(h, AV_PACKAGES, 3), "  *");
  EXPECT_EQ(field(h, AV_EXTRAS_COMPLETE, 10), "        * ");
  EXPECT_EQ(field(h, AV_MAIN_ENTRY_QTY, 2), "31");  // the quantities stay when a line is unmarked
}

// The call-number screen: a one-digit blank shows 3 and becomes 3 once its
// choice is edited; letters outside A-I become A; a six-character prefix
// of one choice is not shown in another; ESC keeps the choice letter.
TEST_F(AvOrders, CallNumberFillIns) {
  make_av_lists({{"AV LIST", {1}, {1}, {}}});
  ListHeader order = av_prepared();
  char* b = ord_bytes(&order);
  b[AV_CATALOGING] = 'B';
  std::memcpy(b + AV_CALL_LETTERS + 1, "ZDC", 3);  // subject headings Z, classification D, prefix C
  std::memcpy(b + 3136 + 30, "VID   ", 6);          // the prefix of choice 2
  set_order(1, order);
  run_order("QOAORDER", 1, 1, 'o', '4',
            "{HOME}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{DUMP}"
            "{HOME}{DOWN}{DOWN}{ENTER}{DUMP}{UP}{UP}{ESC}"  // prefix: C shows VID; B has its own blank
            "{ENTER}{DOWN}{DUMP}{ESC}"                       // fiction: 3 in the choice being edited
            "{F10}{END}{ENTER}\"N\"{ENTER}");
  ASSERT_GE(screens_.size(), 3u) << all_screens();
  const Screen& calls = screen(0);
  EXPECT_TRUE(calls.has("Subject headings ................   Library of Congress headings")) << calls.all();
  EXPECT_TRUE(calls.has("Classification ..................   No classification"));
  EXPECT_TRUE(calls.has("Classification Prefix Used ......   VID before call number"));
  const Screen& prefix = screen(1);
  EXPECT_TRUE(prefix.has(" Classification Prefix Used:")) << prefix.all();
  EXPECT_TRUE(prefix.has("The prefix ______ above the call number"));
  EXPECT_TRUE(prefix.has("The prefix VID∙∙∙ before the call number, on one line")) << prefix.all();  // being typed
  EXPECT_TRUE(screen(2).has("F and the first 3 letters of the author's last name")) << screen(2).all();
  auto dir = directory();
  const ListHeader& h = dir[1];
  EXPECT_EQ(field(h, AV_CALL_LETTERS, 5), "BADCA");
  EXPECT_EQ(field(h, 3120, 1), "3");  // fiction's digit, set by the edit
  EXPECT_EQ(field(h, 3121, 1), " ");  // nonfiction's, never edited
}

// A row missing from QOBORDER.DAT: its dialog says so and stores nothing.
TEST_F(AvOrders, MissingCallNumberRow) {
  std::string t = slurp(qob_ / "FIXED" / "QOBORDER.DAT"), out;
  for (size_t at = 0; at < t.size();) {
    size_t e = t.find('\n', at);
    std::string line = t.substr(at, e - at + 1);
    if (line.rfind("-K- ", 0) != 0) out += line;
    at = e + 1;
  }
  spit(qob_ / "FIXED" / "QOBORDER.DAT", out);
  make_av_lists({{"AV LIST", {1}, {}, {}}});
  ListHeader order = av_prepared();
  ord_bytes(&order)[AV_CATALOGING] = 'B';
  ord_bytes(&order)[AV_CALL_LETTERS + 10] = ' ';
  set_order(1, order);
  run_order("QOAORDER", 1, 1, 'o', '4', "{HOME}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{UP}{ENTER}{DUMP}{ESC}\"Y\"{ENTER}{ESC}");
  EXPECT_NE(all_screens().find("QOBORDER.DAT lacks row K of audiovisual call number specifications  "),
            std::string::npos)
      << all_screens();
}

// Examine mode: every step done at first, step 8 next after one step; a
// change committed and then ESC on the menu leaves without a question and
// saves nothing. A list without titles cannot be ordered.
TEST_F(AvOrders, ExamineModeAndEmptyList) {
  make_av_lists({{"AV LIST", {1}, {1}, {}}, {"EMPTY", {}, {}, {}}});
  set_order(1, av_prepared());
  set_order(2, av_prepared());
  std::string before = slurp(list_file(1001, "LST"));
  run_order("QOAORDER", 1, 1, 'o', '4', "{DUMP}{END}{UP}{ENTER}{UP}\"EXTRA LINE\"{F10}{DUMP}{ESC}");
  ASSERT_GE(screens_.size(), 2u) << all_screens();
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(has_marker(screen(0), i, "done")) << i << screen(0).all();
  EXPECT_TRUE(has_marker(screen(1), 7, "done"));
  EXPECT_TRUE(has_marker(screen(1), 8, "next"));
  EXPECT_EQ(all_screens().find("Cancel changes"), std::string::npos);
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1"), nullptr);
  EXPECT_EQ(slurp(list_file(1001, "LST")), before);

  run_order("QOAORDER", 2, 1, 'o', '4', "{END}{ENTER}{DUMP}{ESC}");
  EXPECT_NE(all_screens().find("no titles to order"), std::string::npos) << all_screens();
  EXPECT_EQ(directory()[2].dir.order_status, 'o');
  EXPECT_EQ(field(directory()[2], 375, 5), std::string(4, ' ') + "-");
}


// The road from the main menu as a new user takes it: item 5, F4 on the
// audiovisual list, the firm's notice, a purchase order, every step (the
// automation specifications left empty), the finish, and printing; then
// the same list prepared again as a quote request without printing, back
// in the list manager; and the print program missing.
TEST_F(AvOrders, PurchaseOrderFromTheMenu) {
  make_av_lists({{"AV LIST", {1, 2}, {1}, {}}, {"AV QUOTE", {1}, {}, {2}}});
  stand_in("QOAPRINT");
  // The manager opens on the newest list.
  const std::string to_prepare = "{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{UP}{F4}{DUMP}{ENTER}";
  std::string keys = to_prepare + "{ENTER}"                              // purchase order
                     + "{ENTER}" + kHeader                               // step 1
                     + "{ENTER}{DOWN}{DOWN}{ENTER}{F10}"                 // complete package, no extras
                     + "{ENTER}{DOWN}{ENTER}{F10}"                       // pockets not required
                     + "{ENTER}{ENTER}{F10}"                             // no theft detection
                     + "{ENTER}{DUMP}{F10}"                              // automation: nothing asked
                     + "{ENTER}{UP}{ENTER}"                              // as with our last order
                     + "{ENTER}{F10}"                                    // no instructions
                     + "{ENTER}{DUMP}\"Y\"{ENTER}";
  int rc = run("QOBMENU", keys);
  EXPECT_NE(rc, 3) << all_screens();
  ASSERT_GE(screens_.size(), 3u) << all_screens();
  EXPECT_TRUE(screen(0).has("The list you have selected is for audiovisual materials.")) << screen(0).all();
  EXPECT_TRUE(screen(1).has("Specifications for electronic data and bar codes:")) << screen(1).all();
  const Screen& totals = screen(2);
  EXPECT_TRUE(totals.has("Processing:     19.92")) << totals.all();  // 4.98 x 4
  EXPECT_TRUE(totals.has("Total quantity:  3"));
  EXPECT_NE(log().find("QOAPRINT 5 AUTO 2 1 SINGLE"), std::string::npos) << log() << all_screens();
  auto dir = directory();
  EXPECT_EQ(dir[1].dir.order_status, 'o');
  EXPECT_EQ(field(dir[1], AV_PACKAGES, 3), "  *");
  EXPECT_EQ(field(dir[1], AV_POCKETS, 1), "*");
  EXPECT_EQ(field(dir[1], AV_CATALOGING, 1), "A");
  EXPECT_EQ(field(dir[1], 396, 10), "     19.92");

  // The second list as a quote request (the steps taken in order, step 8
  // tried first); the finish returns to the manager.
  const std::string quote_header =
      "\"1234567890\"{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}{ENTER}\"SPRINGFIELD\"{ENTER}\"IL\"{ENTER}"
      "\"62701\"{ENTER}{DOWN}\"JANE DOE\"{ENTER}\"217-555-0100\"{ENTER}{F10}{ENTER}\"1\"{ENTER}{F10}\"N\"{ENTER}";
  keys = std::string("{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{F4}{ENTER}{DOWN}{ENTER}")  // the second list, a quote request
         + "{ENTER}" + quote_header + "{DUMP}{END}{ENTER}{DUMP}{ENTER}"  // step 8 tried first
         + "{ENTER}{ENTER}{F10}{ENTER}{DOWN}{ENTER}{F10}{ENTER}{ENTER}{F10}{ENTER}{F10}{ENTER}{UP}{ENTER}{ENTER}{F10}"
         + "{ENTER}\"N\"{ENTER}{DUMP}{ESC}";
  run("QOBMENU", keys);
  ASSERT_GE(screens_.size(), 3u) << all_screens();
  EXPECT_TRUE(screen(0).has("QOAORDER -- REQUEST JMX SERVICE (JMX Quote)")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("Proceed with JMX Quote creation"));
  EXPECT_TRUE(screen(1).has("do step 2 first")) << screen(1).all();
  const Screen* manager = last_with("QOBEDIT cursor=off dump");
  ASSERT_NE(manager, nullptr) << all_screens();
  EXPECT_TRUE(manager->has("1002 f   AV QUOTE")) << manager->all();
  EXPECT_NE(last_with("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 3 2"), nullptr) << all_screens();
  dir = directory();
  EXPECT_EQ(dir[2].dir.order_status, 'f');
  EXPECT_EQ(field(dir[2], AV_PACKAGES, 3), "*  ");
  EXPECT_EQ(field(dir[2], AV_VIDEO_PO, 16), std::string(16, ' '));
  EXPECT_EQ(ord_bytes(&dir[2])[AV_INVOICE_COPIES], '1');
  EXPECT_EQ(field(dir[2], 375, 5), "    2");  // one item and one title added by hand
  EXPECT_EQ(field(dir[2], 380, 6), "     3");

  // Without the print program the chain ends in the system error window.
  fs::remove(qob_ / "FIXED" / "QOAPRINT");
  rc = run_order("QOAORDER", 1, 1, 'f', '4', "{END}{ENTER}{ENTER}{DUMP}{ENTER}");
  EXPECT_EQ(rc, 3);
  EXPECT_TRUE(screen(0).has("Argument(s):  C:\\QOB\\FIXED\\QOAPRINT")) << screen(0).all();
  EXPECT_TRUE(screen(0).has("Error:  File not found"));
}


}  // namespace
