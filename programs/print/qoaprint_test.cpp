// QOAPRINT run as a program, headless, on a sample installation: audiovisual
// lists and orders printed in their video and audio passes.
#include <cstdlib>
#include <map>
#include <sstream>

#include "lib/files/pu.h"
#include "programs/lists/avfirm.h"
#include "programs/order/ordavblock.h"
#include "programs/order/ordavcost.h"
#include "programs/print/print_testing.h"
#include "programs/select/avcat.h"

using namespace print_testing;

namespace {

// A title of the sample audiovisual catalog as the annotation reader gives it.
struct AvTitleRef {
  int32_t offset = -1;
  int16_t key = 0;
  std::string item[AV_SLOTS];
  int32_t price[AV_SLOTS] = {};
};

class AvPrint : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    if (HasFatalFailure()) return;
    // Read from the catalog directory: its full path may be longer than a
    // catalog path holds.
    fs::path here = fs::current_path();
    fs::current_path(qob_ / "FIXED");
    std::snprintf(cat_paths.avan, sizeof cat_paths.avan, "AVAN.DAT");
    cat_av_annotation_open();
    while (cat_av_annotation_next() > 0) {
      AvTitleRef& t = titles_[cat_av_title.title];
      t.offset = cat_av_title.offset;
      t.key = cat_av_title.title_key;
      for (int s = 0; s < AV_SLOTS; s++) {
        t.item[s] = cat_av_title.item[s];
        t.price[s] = cat_av_title.price[s];
      }
    }
    cat_av_annotation_close();
    fs::current_path(here);
    ASSERT_GT(titles_.size(), 50u);
    stand_in("QOBEDIT");
  }

  // The list entry of a slot of a sample title, as the list editor writes it.
  AvListEntry item(const std::string& title, int slot, int16_t quantity = 1) {
    auto it = titles_.find(title);
    EXPECT_NE(it, titles_.end()) << title;
    AvListEntry e{};
    if (it == titles_.end()) return e;
    const AvTitleRef& t = it->second;
    EXPECT_FALSE(t.item[slot].empty()) << title << " slot " << slot;
    e.item_key = cat_av_item_key(t.key, slot);
    put(e.item_number, 12, t.item[slot]);
    e.quantity = quantity;
    e.slot = static_cast<char>(slot);
    e.reserved = -1;
    e.title_offset = t.offset;
    e.price = t.price[slot];
    return e;
  }
  // An item no longer in the catalog.
  static AvListEntry missing(const std::string& number, int32_t price, int16_t quantity = 1) {
    AvListEntry e{};
    e.item_key = -1;
    put(e.item_number, 12, number);
    e.quantity = quantity;
    e.reserved = -1;
    e.title_offset = -1;
    e.price = price;
    return e;
  }
  static AvHandEntry hand(const std::string& title, const std::string& author, const std::string& publisher,
                          int32_t price, int16_t quantity = 1, const std::string& number = "") {
    AvHandEntry h;
    std::memset(&h, 0, sizeof h);
    put(h.item_number, 12, number);
    h.quantity = quantity;
    h.price = price;
    put(h.author, 20, author);
    put(h.title, 50, title);
    put(h.publisher, 15, publisher);
    return h;
  }

  // Video and audio items, an item no longer in the catalog and a title
  // added by hand.
  PrintList mixed_list() {
    return {.name = "MEDIA FOR THE FALL",
            .type = '4',
            .notes = {"videos for the science room", "", "and audiobooks"},
            .av = {item("Whales and Dolphins", 0, 2), item("Whales and Dolphins", 2, 1), item("Cats and Kittens", 0, 1),
                   item("Cats and Kittens", 1, 3), missing("6100999", 2495, 2), item("The Cat Who Went to Sea", 1, 1)},
            .av_hands = {hand("Our Town on Film", "Local Historical", "Town Press", 1500, 2, "LOCAL1")}};
  }
  // The real list manager instead of the stand-in.
  void real_list_manager() {
    fs::copy_file(fs::path(QOB_BIN_DIR) / "QOBEDIT", qob_ / "FIXED" / "QOBEDIT", fs::copy_options::overwrite_existing);
  }

  // The audiovisual sections of the order text table.
  void av_order_text() {
    std::string t =
        "$$$$$$$ audiovisual electronic specifications (short)\r\n"
        "-A- DOS PC\r\n-A- Macintosh\r\n"
        "-B- 3.5 inch\r\n-B- 5.25 inch\r\n"
        "-C- MediaTrack version _\r\n-C- _ version _\r\n"
        "-D- USMARC\r\n-D- MicroLIF\r\n"
        "-F- Next number on file\r\n-F- Starting with _\r\n-F- Set aside _ thru _\r\n"
        "-G- Codabar\r\n-G- Code 39\r\n-G- Other: _\r\n"
        "\r\n"
        "$$$$$$$ audiovisual call number specifications (short)\r\n"
        "-B- Library of Congress headings\r\n-B- Sears headings\r\n"
        "-C- Dewey number (full)\r\n-C- Dewey number (3 decimals)\r\n"
        "-D- No prefix\r\n-D- ______ above call number\r\n-D- Other: ______________________________\r\n"
        "-E- FIC + author (_ letters)\r\n-E- Other: ______________________________\r\n"
        "-F- Dewey + author (_ letters)\r\n-F- Dewey number only\r\n"
        "-G- B + subject (_ letters)\r\n-H- 920 + author (_ letters)\r\n-I- E + author (_ letters)\r\n"
        "-J- SC + author (_ letters)\r\n-K- One record for the whole set\r\n-K- One record for each part\r\n"
        "\r\n";
    spit(qob_ / "FIXED" / "QOBORDER.DAT", t);
  }

  int qoaprint(const std::string& args, const std::string& keys, const std::string& env = "") {
    fs::remove(root_ / "log.txt");
    return print("QOAPRINT " + args, keys, env);
  }

  std::map<std::string, AvTitleRef> titles_;
};

// The printouts (passes) of a printout file: each begins with a page 1.
struct Pass {
  std::string banner;  // the first header line up to "PAGE"
  std::vector<int> pages;
  std::string text;
};
std::vector<Pass> passes_of(const std::string& bytes) {
  std::vector<Pass> out;
  size_t at = 0;
  while ((at = bytes.find("QOAPRINT", at)) != std::string::npos) {
    size_t eol = bytes.find("\r\n", at);
    std::string line = bytes.substr(at, eol - at);
    size_t p = line.find("PAGE ");
    int page = std::atoi(line.c_str() + p + 5);
    if (page == 1) out.push_back({line.substr(0, p), {}, ""});
    if (!out.empty()) out.back().pages.push_back(page);
    size_t next = bytes.find("QOAPRINT", eol);
    if (!out.empty()) out.back().text += bytes.substr(at, (next == std::string::npos ? bytes.size() : next) - at);
    at = eol;
  }
  for (Pass& x : out)
    while (!x.banner.empty() && x.banner.back() == ' ') x.banner.pop_back();
  return out;
}

// The purchase order used by the golden printout: every section filled.
void av_purchase_order(ListHeader* h) {
  h->dir.order_status = 'o';
  put(h, 512, 12, "C123456");
  put(h, 576, 30, "Millbrook Public Library");
  put(h, 606, 30, "12 Elm Street");
  put(h, 666, 15, "Millbrook");
  put(h, 681, 3, "OH");
  put(h, 684, 10, "45100");
  put(h, 832, 30, "Ann Reader");
  put(h, 862, 20, "555-0100");
  put(h, 882, 20, "555-0199");
  put(h, AV_VIDEO_PO, 16, "V-7781");
  put(h, AV_AUDIO_PO, 16, "A-7782");
  put(h, AV_DNE, 13, "NONE");
  char* b = ord_bytes(h);
  b[AV_INVOICE_COPIES] = '2';
  b[AV_PACKAGES + 0] = '*';  // automation package without extras
  b[AV_PACKAGES + 2] = '*';  // complete package
  for (int i : {0, 2, 3, 4, 9}) b[AV_EXTRAS_COMPLETE + i] = '*';
  b[AV_MAIN_ENTRY_QTY] = '2';
  b[AV_SHELF_LIST_QTY] = '1';
  b[AV_POCKETS] = ' ';
  b[AV_POCKET_OTHER + 2] = '*';
  put(h, AV_POCKET_TEXT + 2 * AV_POCKET_STRIDE, 30, "Inside of the case");
  b[AV_THEFT] = 'C';
  put(h, AV_THEFT_FREQUENCY, 2, "12");
  b[OB_COMPUTER] = 'A';
  b[OB_DISK_SIZE] = 'A';
  b[OB_AUTOMATION] = 'B';
  put(h, OB_AUTOMATION_NAME, 20, "Shelfware");
  put(h, OB_AUTOMATION_VERSION, 7, "2.1");
  b[OB_FORMAT] = 'A';
  put(h, OB_LOCATION_CODE, 8, "MAIN");
  b[OB_BARCODE_CHOICE] = 'C';
  put(h, AV_FIRST_BARCODE, 7, "3000");
  put(h, AV_LAST_BARCODE, 7, "3999");
  b[OB_SYMBOLOGY_CHOICE] = 'C';
  put(h, OB_SYMBOLOGY, 30, "Interleaved 2 of 5");
  for (int k = 0; k < AV_LABEL_MEDIA; k++) {
    put(h, AV_LABEL_POSITIONS + AV_LABEL_STRIDE * k, 23, k == 3 ? "" : "Upper left of case");
    b[AV_ORIENTATIONS + k] = "HVHVH V"[k];
  }
  b[AV_SECOND_LABEL] = 'B';
  put(h, AV_SECOND_POSITION, 23, "Inside of the case");
  b[AV_SECOND_ORIENTATION] = 'V';
  b[AV_CATALOGING] = 'B';
  const char letters[] = " AB" "BA" "AABAB";  // categories 1..10
  for (int r = 1; r <= AV_CALL_CATEGORIES; r++) b[AV_CALL_LETTERS + r] = letters[r - 1];
  // The fill-ins: a prefix (category 3, choice B), a typed text (category
  // 4, choice B) and a digit (category 6; category 7 keeps its default 3).
  put(h, 3072 + 30 * 1 + 34, 6, "AV");
  put(h, 3072 + 30 * 4 + 94, 30, "Shelf by the media type");
  b[3072 + 6 + 44] = '4';
  put(h, OB_INSTRUCTIONS, 74, "Please ship the videos first.");
}

// A quote request with nothing chosen: every section's other form.
void av_quote_request(ListHeader* h) {
  h->dir.order_status = 'f';
  put(h, 512, 12, "C123456");
  put(h, 704, 30, "Branch Library");
  put(h, 794, 15, "Millbrook");
  put(h, 832, 30, "Ann Reader");
  put(h, AV_VIDEO_PO, 16, "NOT PRINTED");
  char* b = ord_bytes(h);
  b[AV_POCKETS] = '*';
  b[AV_THEFT] = ' ';
  b[AV_SECOND_LABEL] = 'A';
  b[AV_CATALOGING] = 'A';
}

}  // namespace

// The golden printouts: the bytes sent to the printer, compared whole.
TEST_F(AvPrint, GoldenPrintouts) {
  av_order_text();
  PrintList mixed = mixed_list();
  PrintList video{.name = "VIDEO ONLY",
                  .type = '4',
                  .av = {item("Volcanoes: Fire from the Earth", 0), item("Dinosaurs: Giants of the Past", 0, 4),
                         item("Dinosaurs: Giants of the Past", 2, 1)}};
  PrintList po = mixed;
  po.status = 'o';
  po.order = av_purchase_order;
  PrintList quote = video;
  quote.status = 'f';
  quote.order = av_quote_request;
  struct Case {
    const char* file;
    PrintList list;
    const char* args;
    const char* keys;
    std::vector<std::string> banners;
  } cases[] = {
      {"av-list.prn", mixed, "4 AUTO 2 1 SINGLE", "{ENTER}{F10}{ENTER}",
       {"QOAPRINT    ***  OSTWICKMOORE MEDIA SERVICES VIDEO PRINTED LIST  ***",
        "QOAPRINT    ***  OSTWICKMOORE MEDIA SERVICES AUDIO PRINTED LIST  ***"}},
      {"av-video-list.prn", video, "4 AUTO 2 1 SINGLE", "{DOWN}{ENTER}{F10}{ENTER}",
       {"QOAPRINT    ***  OSTWICKMOORE MEDIA SERVICES VIDEO PRINTED LIST  ***"}},
      {"av-purchase-order.prn", po, "5 AUTO 2 1 SINGLE", "{F10}{ENTER}",
       {"QOAPRINT             *****    VIDEO PURCHASE ORDER    *****",
        "QOAPRINT             *****    AUDIO PURCHASE ORDER    *****"}},
      {"av-quote-request.prn", quote, "5 AUTO 2 1 SINGLE", "{F10}{ENTER}",
       {"QOAPRINT               *****  VIDEO QUOTE REQUEST  *****"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    make_lists({c.list});
    EXPECT_EQ(qoaprint(c.args, c.keys), 0) << screens();
    EXPECT_EQ(log(), std::string("QOBEDIT ") + c.args[0] + " AUTO 2 1\n");
    std::string p = printout();
    expect_golden(c.file, p);
    std::vector<std::string> banners;
    for (const Pass& x : passes_of(p)) banners.push_back(x.banner);
    EXPECT_EQ(banners, c.banners);
    EXPECT_FALSE(work_file(1));  // the section work file is gone
  }
}

// Each pass is a printout of its own: its own pages from 1, its own first
// page and totals; hand-added titles go with the videos; the purchase order
// number is the pass's.
TEST_F(AvPrint, EachPassHasItsOwnPagesAndTotals) {
  av_order_text();
  config("C:\\QOB\\PRINTER.TXT", 27, "");
  PrintList l{.name = "MANY", .type = '4', .status = 'o', .order = av_purchase_order};
  const char* video[] = {"Volcanoes: Fire from the Earth", "Dinosaurs: Giants of the Past", "The Solar System",
                         "Stars and Galaxies", "Life in a Pond", "Sharks!"};
  for (const char* t : video) l.av.push_back(item(t, 0));
  l.av.push_back(item("Whales and Dolphins", 2, 5));
  l.av.push_back(item("The Cat Who Went to Sea", 0, 2));
  l.av_hands = {hand("Our Town on Film", "Local Historical", "Town Press", 1500, 3)};
  make_lists({l});
  ASSERT_EQ(qoaprint("5 AUTO 2 1 SINGLE", "{UP}{BS}\"2\"{F10}{ENTER}"), 0);
  std::vector<Pass> p = passes_of(printout());
  ASSERT_EQ(p.size(), 4u);  // two copies of both passes
  for (size_t i = 0; i < p.size(); i++) {
    SCOPED_TRACE(i);
    bool audio = i % 2 == 1;
    EXPECT_NE(p[i].banner.find(audio ? "AUDIO PURCHASE ORDER" : "VIDEO PURCHASE ORDER"), std::string::npos);
    EXPECT_GT(p[i].pages.size(), 1u);
    for (size_t k = 0; k < p[i].pages.size(); k++) EXPECT_EQ(p[i].pages[k], static_cast<int>(k) + 1);
    EXPECT_NE(p[i].text.find(audio ? "PO number:  A-7782" : "PO number:  V-7781"), std::string::npos);
    EXPECT_NE(p[i].text.find("Processing options:"), std::string::npos);  // a first page of its own
    EXPECT_EQ(p[i].text.find("Our Town on Film") != std::string::npos, !audio);
    EXPECT_EQ(p[i].text.find("Whales and Dolphins") != std::string::npos, audio);
    int64_t qty = audio ? 7 : 9;
    EXPECT_NE(p[i].text.find(std::string(audio ? "Total titles:      2" : "Total titles:      7") +
                             "                    Total quantity:      " + std::to_string(qty)),
              std::string::npos)
        << p[i].text;
    // The order program's cost, on the pass's quantity.
    ListHeader h;
    lst_init_header(&h);
    av_purchase_order(&h);
    EXPECT_NE(p[i].text.find("    Processing:                   " +
                             std::string(pu_money_text(static_cast<int32_t>(ord_processing_cost_av(&h, qty)), 0, 2, 0))),
              std::string::npos)
        << p[i].text;
  }

  // A page range applies to each pass: pages 2 to 2 print page 2 of both.
  ASSERT_EQ(qoaprint("5 AUTO 2 1 SINGLE", "{HOME}{BS}{BS}{BS}{BS}{BS}\"2\"{TAB}{BS}{BS}{BS}{BS}{BS}\"2\"{F10}{ENTER}"), 0);
  std::vector<std::string> headers;
  std::string got = printout();
  for (size_t at = got.find("QOAPRINT"); at != std::string::npos; at = got.find("QOAPRINT", at + 1))
    headers.push_back(got.substr(at + 30, 6) + got.substr(got.find("PAGE", at), 6));
  EXPECT_EQ(headers, (std::vector<std::string>{"VIDEO PAGE 2", "AUDIO PAGE 2"}));

  // Only audio items: the video pass prints nothing at all.
  l.av = {item("The Cat Who Went to Sea", 0), item("The Cat Who Went to Sea", 1)};
  l.av_hands.clear();
  make_lists({l});
  ASSERT_EQ(qoaprint("5 AUTO 2 1 SINGLE", "{F10}{ENTER}"), 0);
  p = passes_of(printout());
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NE(p[0].banner.find("AUDIO PURCHASE ORDER"), std::string::npos);
}

// Titles, quantities and prices are summed in 64 bits and printed saturated
// at their field's width.
TEST_F(AvPrint, SumsSaturateAtTheirFieldWidth) {
  PrintList l{.name = "BIG", .type = '4'};
  for (int i = 0; i < 3; i++) l.av_hands.push_back(hand("Costly", "", "", 2000000000, 999));
  make_lists({l});
  ASSERT_EQ(qoaprint("5 AUTO 2 1 SINGLE", "{F10}{ENTER}"), 0);
  std::string p = printout();
  EXPECT_NE(p.find("999 9999.99999999.99\r\n"), std::string::npos) << p;
  EXPECT_NE(p.find("   Total price:" + std::string(14, ' ') + "9999999.99\r\n"), std::string::npos) << p;
  EXPECT_NE(p.find("Total quantity:   2997"), std::string::npos);
}

// Every title's text starts empty: a title with fewer fields never shows
// the previous title's, and a title that cannot be read prints as not in
// the catalog under its own item number, never with the title before it.
TEST_F(AvPrint, EveryTitleStartsFromAnEmptyText) {
  AvListEntry unreadable = item("The Gingerbread Man", 0, 3);
  unreadable.title_offset = static_cast<int32_t>(fs::file_size(qob_ / "FIXED" / "AVAN.DAT")) + 5000;
  PrintList l{.name = "TEXTS",
              .type = '4',
              .av = {item("Life in a Pond", 0), item("Whales and Dolphins", 2), item("The Gingerbread Man", 0),
                     unreadable}};
  make_lists({l});
  ASSERT_EQ(qoaprint("4 AUTO 2 1 SINGLE", "{DOWN}{ENTER}{F10}{ENTER}"), 0);
  std::string p = printout();
  // The entries: each from its item line to the blank line before the next.
  std::vector<std::string> entries;
  for (size_t at = p.find("\r\n\r\n6"); at != std::string::npos; at = p.find("\r\n\r\n6", at + 4)) {
    size_t end = p.find("\r\n\r\n", at + 4);
    entries.push_back(p.substr(at + 4, end - at - 4));
  }
  ASSERT_EQ(entries.size(), 4u) << p;
  EXPECT_NE(entries[0].find("Life in a Pond"), std::string::npos);
  // The audio pass: a title with reviews and a Dewey number, then one
  // without either, then one that cannot be read.
  EXPECT_NE(entries[1].find("[VRQ"), std::string::npos) << entries[1];
  EXPECT_NE(entries[1].find("599.5"), std::string::npos) << entries[1];
  const std::string& plain = entries[2];
  EXPECT_NE(plain.find("The Gingerbread Man"), std::string::npos) << plain;
  for (const char* from_before : {"[", "599.5", "Whales", "Sorensen", "whale"})
    EXPECT_EQ(plain.find(from_before), std::string::npos) << from_before << "\n" << plain;
  const std::string& item = titles_["The Gingerbread Man"].item[0];
  int32_t price = titles_["The Gingerbread Man"].price[0];
  std::string unit = pu_money_text(price, 8, 2, 0);
  std::string extended = pu_money_text(3 * price, 9, 2, 0);
  EXPECT_EQ(entries[3], item + std::string(11 - item.size(), ' ') + "----- not in current catalog -----" +
                            std::string(16, ' ') + "3" + unit + extended);
  EXPECT_NE(p.find("Total titles:      3"), std::string::npos);
}

// "Use options on my file" (a byte the audiovisual order program leaves
// alone) shortens the electronic section and the totals as in book orders.
TEST_F(AvPrint, OptionsOnFileShortenTheOrder) {
  av_order_text();
  PrintList l = mixed_list();
  l.status = 'o';
  l.order = [](ListHeader* h) {
    av_purchase_order(h);
    ord_bytes(h)[OB_OPTIONS] = 'A';
  };
  make_lists({l});
  ASSERT_EQ(qoaprint("5 AUTO 2 1 SINGLE", "{F10}{ENTER}"), 0);
  std::string p = printout();
  for (const char* present : {"Electronic data and bar code specifications:\r\n"
                              "  Starting bar code # for this order ...  Set aside 3000 thru 3999\r\n\f",
                              "Processing costs will be calculated per your file at Varnock Library Resources.\r\n",
                              "  3.   Complete Cataloging and Processing for Recordings:\r\n",
                              "Call number specifications:\r\n  Subject headings"})
    EXPECT_NE(p.find(present), std::string::npos) << present;
  for (const char* absent : {"Bar code label positions:", "Computer ....", "Grand total:", "Processing:"})
    EXPECT_EQ(p.find(absent), std::string::npos) << absent;
}

// The exits without printing, and after it: the notice comes only when
// printing was started.
TEST_F(AvPrint, ExitsAndTheNotice) {
  PrintList other{.name = "OLD", .type = '4', .catalog_id = "950101", .av = {item("Sharks!", 0)}};
  PrintList list{.name = "NEW", .type = '4', .av = {item("Sharks!", 0)}};
  PrintList order = list;
  order.status = 'o';
  order.order = av_purchase_order;
  av_order_text();
  make_lists({list, other, order});
  stand_in("QOBCONV");
  struct Case {
    const char* args;
    const char* keys;
    const char* next;
    const char* shown;
    bool printed;
  } cases[] = {
      {"4 AUTO 2 9 SINGLE", "", "QOBEDIT 4 AUTO 2 9", "Loading edit program", false},  // no such record
      {"4 AUTO 2 1 SINGLE", "{ESC}", "QOBEDIT 4 AUTO 2 1", "Loading edit program", false},  // the type menu
      {"5 AUTO 2 1 SINGLE NO_DNE_MSG", "{ESC}", "QOBEDIT 5 AUTO 2 1 NO_DNE_MSG", "Loading edit program", false},
      {"6 7 2 2 SINGLE", "{F10}", "QOBCONV 6 7 32 DO_CONVERT 950101 PARTIAL_ONLY", "", false},
      {"5 AUTO 2 1 SINGLE", "{F10}{DUMP}\"X\"{DUMP}{ENTER}{ESC}", "QOBEDIT 5 AUTO 2 1",
       " After you have prepared your order or quote it should be sent to:", true},
      {"5 AUTO 2 3 SINGLE", "{F10}{DUMP}{ENTER}", "QOBEDIT 5 AUTO 2 3", " It should be sent directly to:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(qoaprint(c.args, c.keys), 0) << screens();
    EXPECT_EQ(log(), std::string(c.next) + "\n");
    EXPECT_EQ(printed(), c.printed);
    std::string s = screens();
    EXPECT_NE(s.find(c.shown), std::string::npos) << s;
    EXPECT_EQ(s.find("for audiovisual materials") != std::string::npos, c.printed) << s;
    if (c.printed) {
      if (std::strstr(c.keys, "X") != nullptr) {
        EXPECT_NE(s.find("ENTER or ESC"), std::string::npos);  // a key but ENTER or ESC is answered
      }
      for (const char* line : {"QOAPRINT -- PRINT AN AUDIOVISUAL LIST", "           Ostwickmoore Media Service Corp.",
                               "           2750 Quarry Ridge Road", "           Fenwick Falls, WI 53590",
                               " ENTER returns to edit screen.", "Loading edit program ....."})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    }
  }
  // No memory for the work area.
  EXPECT_EQ(qoaprint("5 AUTO 2 1 SINGLE", "{F10}{ENTER}", "QOB_FAR_LIMIT=8000"), 3);
  for (const char* t : {"Memory allocation for buffers", "8224", "Out of memory"})
    EXPECT_NE(screens().find(t), std::string::npos) << t << "\n" << screens();
}

// The road from the list manager: F1 on an audiovisual list prints it as a
// list in both passes, the notice says where to send it, and ENTER goes
// back to the manager on the same list.
TEST_F(AvPrint, FromTheListManager) {
  real_list_manager();
  make_lists({mixed_list()});
  EXPECT_EQ(print("QOBEDIT 4 3", "{F1}{ENTER}{F10}{DUMP}{ENTER}"), 99);
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOAPRINT 4 AUTO 2 1 SINGLE"), std::string::npos) << s;
  EXPECT_NE(s.find("The list you have printed is for audiovisual materials."), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO 2 1"), std::string::npos) << s;
  expect_golden("av-list.prn", printout());
}

// F4 on an audiovisual list in the manager's prepare mode: the notice names
// the audiovisual firm with its postal address.
TEST_F(AvPrint, TheListManagersAudiovisualNotice) {
  real_list_manager();
  make_lists({mixed_list()});
  EXPECT_EQ(print("QOBEDIT 5 3", "{F4}{DUMP}{ESC}"), 99);
  std::istringstream in(screens());
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.find("=== QOBEDIT") == 0 && line.find(" dump") != std::string::npos) {
      for (int r = 0; r < 25 && std::getline(in, line); r++) rows.push_back(line);
      break;
    }
  }
  ASSERT_EQ(rows.size(), 25u) << screens();
  auto row_of = [&](const std::string& text) {
    for (size_t r = 0; r < rows.size(); r++)
      if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
    return -1;
  };
  int sent = row_of(" After you have prepared your order or quote it should be sent to:");
  ASSERT_GE(sent, 0) << screens();
  for (int k = 0; k < 3; k++) {
    const char* line = (const char*[]){AV_FIRM_NAME, AV_FIRM_STREET, AV_FIRM_CITY}[k];
    EXPECT_EQ(row_of(line), sent + 2 + k) << line << "\n" << screens();
    EXPECT_EQ(rows[static_cast<size_t>(sent + 2 + k)].find(line),
              rows[static_cast<size_t>(sent)].find(" After") + 10) << line;
  }
  EXPECT_EQ(row_of(" ENTER continues."), sent + 6);
}

// The road from a finished audiovisual order: QOAORDER's finish asks to
// print and starts QOAPRINT with its command line; both passes are printed
// and the manager comes back.
TEST_F(AvPrint, FromAFinishedOrder) {
  real_list_manager();
  av_order_text();
  PrintList l = mixed_list();
  l.status = 'o';
  l.order = av_purchase_order;
  make_lists({l});
  EXPECT_EQ(print("QOAORDER 5 AUTO 2 1 1 o 4", "{END}{ENTER}{DUMP}\"Y\"{ENTER}{F10}{DUMP}{ENTER}"), 99);
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOAPRINT 5 AUTO 2 1 SINGLE"), std::string::npos) << s;
  EXPECT_NE(s.find(" It should be sent directly to:"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBEDIT 5 AUTO 2 1"), std::string::npos) << s;
  std::vector<Pass> p = passes_of(printout());
  ASSERT_EQ(p.size(), 2u) << printout();
  EXPECT_NE(p[0].text.find("PO number:  V-7781"), std::string::npos);
  EXPECT_NE(p[1].text.find("PO number:  A-7782"), std::string::npos);
  // The processing cost printed per pass is the order program's rule on the
  // pass's quantity; the finish saved the cost of the whole order.
  std::string dir = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  ASSERT_GE(dir.size(), 2 * sizeof(ListHeader));
  ListHeader saved;
  std::memcpy(&saved, dir.data() + sizeof(ListHeader), sizeof saved);
  std::string video_cost = pu_money_text(static_cast<int32_t>(ord_processing_cost_av(&saved, 7)), 10, 2, 0);
  std::string audio_cost = pu_money_text(static_cast<int32_t>(ord_processing_cost_av(&saved, 5)), 10, 2, 0);
  EXPECT_NE(p[0].text.find("    Processing:" + std::string(14, ' ') + video_cost), std::string::npos) << p[0].text;
  EXPECT_NE(p[1].text.find("    Processing:" + std::string(14, ' ') + audio_cost), std::string::npos) << p[1].text;
}
