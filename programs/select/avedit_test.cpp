// The audiovisual list editor, run headless on lists of the sample
// catalog: lines and totals, quantities and marks, drop/keep, saving a new
// and an existing list, series mode.
#include "programs/select/avedit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"
#include "programs/select/av_testing.h"

namespace {

using namespace ttl_testing;
namespace av = av_testing;

class AvEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override { inst_.destroy(); }

  HeadlessRun run(const std::string& keys, int32_t record = 7, int changes = 0, int menu_item = 2) {
    return run_headless(inst_, keys, [=] { return av::browse(record, changes, menu_item); });
  }
  std::vector<AvListEntry> entries() { return av::read_entries(inst_.host("TEMP/$$$$$$$$.1")); }
  std::vector<AvHandEntry> hands() { return av::read_hands(inst_.host("TEMP/$$$$$$$$.6")); }
  ListHeader header() { return read_header(inst_.host("TEMP/$$$$$$$$.1")); }
  const av::Title& title(const char* t) { return av::find(inst_, t); }
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Screen columns from..from+n of a row as text, one character a cell
  // (characters outside ASCII as '?').
  static std::string cells(const HeadlessRun& r, int row, int from, int n) {
    const std::string& u = r.screen[static_cast<size_t>(row)];
    std::string out;
    int col = 0;
    for (size_t i = 0; i < u.size(); col++) {
      unsigned char c = static_cast<unsigned char>(u[i]);
      size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (col >= from && col < from + n) out += c < 0x80 ? static_cast<char>(c) : '?';
      i += len;
    }
    return out;
  }
  // A line of the editor window (screen columns 1-72), trailing blanks cut.
  static std::string line(const HeadlessRun& r, int row) {
    std::string s = cells(r, row, 1, 72);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  static std::string totals(const ListHeader& h) {
    auto f = av::field;
    return f(h.dir.titles, 5) + "|" + f(h.dir.total_qty, 6) + "|" + f(h.dir.total_price, 10) + "|" +
           f(h.dir.flag_titles, 5) + "|" + f(h.dir.flag_qty, 6);
  }

  // Volcanoes in two formats, an item no longer in the catalog, and a
  // hand entry of quantity 2 at 10.00.
  std::vector<AvListEntry> mixed_list() {
    const av::Title& v = title("Volcanoes: Fire from the Earth");
    AvListEntry gone = av::entry(v, 0);
    gone.item_key = 32767;
    gone.title_offset = -1;
    std::memcpy(gone.item_number, "6199999     ", 12);
    gone.price = 1234;
    std::vector<AvListEntry> list = {av::entry(v, 0), av::entry(v, 1), gone};
    av::write_work_list(inst_, list, {av::hand("Our Town on Film", "Local, Hist", "Town Library", 1000, 2, "LOCAL1")},
                        "1234");
    return list;
  }

  Installation inst_;
};

TEST_F(AvEditor, LinesTotalsAndFrame) {
  mixed_list();
  const av::Title& v = title("Volcanoes: Fire from the Earth");
  HeadlessRun r = run("");
  ASSERT_EQ(r.exit_code, 99);
  EXPECT_NE(r.screen[2].find("list #  1234"), std::string::npos) << r.screen[2];
  EXPECT_NE(r.screen[2].find("titles 4"), std::string::npos) << r.screen[2];
  EXPECT_NE(r.screen[3].find("tot qty 5"), std::string::npos) << r.screen[3];
  EXPECT_NE(r.screen[4].find("tot price 181.29"), std::string::npos) << r.screen[4];
  EXPECT_NE(r.screen[5].find(" item no   fmt  title"), std::string::npos) << r.screen[5];
  EXPECT_NE(r.screen[5].find("pub     yr  price  qty"), std::string::npos) << r.screen[5];
  const std::string title = "Volcanoes: Fire from the Earth" + std::string(7, ' ');
  EXPECT_EQ(line(r, 6), " " + v.item[0] + "   VHS  " + title + " Lantern 94  59.95");
  EXPECT_EQ(line(r, 7), " " + v.item[1] + "   LD   " + title + " Lantern 94  89.00");
  EXPECT_EQ(line(r, 8), " 6199999          ----- not in current catalog -----");
  EXPECT_EQ(line(r, 9), " LOCAL1         Our Town on Film" + std::string(21, ' ') + " Town Li     10.00");
  EXPECT_EQ(cells(r, 7, 74, 4), "  1 ");
  EXPECT_EQ(cells(r, 9, 74, 4), "  2 ");
  EXPECT_TRUE(shows(r, "F1 displays card."));
  EXPECT_TRUE(shows(r, "F5 marks - F3 drops/keeps."));
  EXPECT_TRUE(shows(r, "ESC cancels."));
  EXPECT_FALSE(shows(r, "series card"));
  EXPECT_FALSE(shows(r, "Do Not Exceed"));

  // No card for an item gone from the catalog, nor for a hand entry.
  r = run("{DOWN}{DOWN}{F1}");
  EXPECT_TRUE(shows(r, "not in current catalog -- no card to display"));
  r = run("{DOWN}{DOWN}{DOWN}{F1}");
  EXPECT_TRUE(shows(r, "title added by hand -- no card to display"));
  // F1 on a catalog entry shows its card; F4 outside series mode does not.
  r = run("{DOWN}{F1}");
  EXPECT_TRUE(shows(r, "format LD"));
  EXPECT_TRUE(shows(r, "ESC exits card."));
  r = run("{F4}");
  EXPECT_FALSE(shows(r, "no series card"));
  EXPECT_FALSE(shows(r, "format "));
}

// The card mode ends on an item without a card: moving back to an entry
// of the catalog shows its line, not its card.
TEST_F(AvEditor, CardModeEndsOnAnItemWithoutCard) {
  mixed_list();
  HeadlessRun r = run("{DOWN}{F1}{PGDN}{DUMP}{UP}");
  ASSERT_EQ(r.exit_code, 99);
  EXPECT_FALSE(shows(r, "format "));
  EXPECT_FALSE(shows(r, "no card to display"));
  std::vector<ScreenDump> dumps = screen_test_read_dumps(inst_.host("screen.txt").string());
  ASSERT_GE(dumps.size(), 1u);
  std::string at_gone;
  for (const std::string& row : dumps[0].rows) at_gone += row + "\n";
  EXPECT_EQ(at_gone.find("format "), std::string::npos) << at_gone;
  // Still in card mode on a catalog entry: PgDn shows the next card.
  r = run("{F1}{PGDN}");
  EXPECT_TRUE(shows(r, "format LD"));
}

TEST_F(AvEditor, QuantitiesMarksAndPricesChangeTheTotals) {
  mixed_list();
  // Entry 1: quantity 3; entry 2: marked; entry 3: F9 only moves; the hand
  // entry: quantity 3, and its price from 10.00 to 12.50.
  HeadlessRun r = run("\"3\"{ENTER}{F5}{F9}{LEFT}\"12.50\"{TAB}\"3\"{ENTER}");
  ASSERT_EQ(r.exit_code, 99);
  std::vector<AvListEntry> e = entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].quantity, 3);
  EXPECT_EQ(e[1].mark, '*');
  EXPECT_EQ(e[1].quantity, 1);
  EXPECT_EQ(e[2].mark, 0);
  EXPECT_EQ(e[2].slot, 0);  // no priority byte in an audiovisual entry
  std::vector<AvHandEntry> h = hands();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].quantity, 3);
  EXPECT_EQ(h[0].price, 1250);
  EXPECT_EQ(h[0].priority, 0);
  // 3 x 59.95 + 89.00 + 12.34 + 3 x 12.50
  EXPECT_EQ(totals(header()), "4|8|318.69|-|-");
  EXPECT_EQ(cells(r, 6, 74, 4), "  3 ");
  EXPECT_EQ(cells(r, 7, 74, 4), "  1*");

  // A hand entry of quantity 2 at 10.00 made 3: one more and 10.00 more.
  mixed_list();
  r = run("{DOWN}{DOWN}{DOWN}\"3\"{ENTER}");
  EXPECT_EQ(totals(header()), "4|6|191.29|-|-");
}

TEST_F(AvEditor, AudioItemsCountInTheFlaggedTotals) {
  const av::Title& w = title("Whales and Dolphins");
  ASSERT_EQ(w.format[2], 'C');
  av::write_work_list(inst_, {av::entry(w, 0), av::entry(w, 2)}, {}, "1234");
  EXPECT_EQ(totals(header()), "2|2|50.90|1|1");
  HeadlessRun r = run("{DOWN}\"4\"{ENTER}");
  ASSERT_EQ(r.exit_code, 99);
  EXPECT_EQ(totals(header()), "2|5|98.75|1|4");
  EXPECT_TRUE(shows(r, "CD   Whales and Dolphins"));
}

TEST_F(AvEditor, DropAndKeepMarkedEntries) {
  // 12 entries of the catalog in item-key order; entries 2, 4 and 6 marked
  // and the cursor on the 10th.
  std::vector<AvListEntry> list;
  for (const av::Title& t : av::titles(inst_))
    if (list.size() < 12) list.push_back(av::entry(t, 0));
  std::sort(list.begin(), list.end(), [](const AvListEntry& a, const AvListEntry& b) { return a.item_key < b.item_key; });
  for (int k : {1, 3, 5}) list[static_cast<size_t>(k)].mark = '*';
  struct Case {
    const char* keys;
    size_t left;
    int marked_left;
  } cases[] = {
      {"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{F3}{HOME}{ENTER}", 9, 0},  // drop
      {"{F3}{UP}{ENTER}", 3, 0},                                                                  // keep
      {"{F3}{ENTER}", 12, 3},                                                                   // no changes
      {"{F3}{ESC}", 12, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    av::write_work_list(inst_, list, {av::hand("Marked by hand", "Hand", "Press", 500, 2)}, "1234");
    {
      // the hand entry marked too
      std::vector<AvHandEntry> h = hands();
      h[0].mark = '*';
      write_all(inst_.host("TEMP/$$$$$$$$.6"), std::string(reinterpret_cast<const char*>(h.data()), sizeof h[0]));
    }
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    std::vector<AvListEntry> e = entries();
    std::vector<AvHandEntry> h = hands();
    int marked = 0;
    for (const AvListEntry& x : e) marked += x.mark == '*';
    EXPECT_EQ(e.size(), c.left);
    EXPECT_EQ(marked, c.marked_left);
    if (c.left == 9) {
      EXPECT_TRUE(h.empty());
      // Three marked entries before the 10th: the highlight on the 7th.
      std::string item = av::field(e[6].item_number, 12);
      EXPECT_NE(r.screen[12].find(item), std::string::npos) << r.screen[12];
      EXPECT_NE(r.attr(12, 5), r.attr(11, 5));
      EXPECT_NE(r.attr(12, 5), r.attr(13, 5));
      // The totals are those of what is left; the header names its first title.
      ListTotals t{};
      t.titles = static_cast<int64_t>(e.size());
      for (const AvListEntry& x : e) ttl_totals_add(&t, ttl_entry_share(x.quantity, x.price, av::is_audio(x)), 1);
      ListHeader want{};
      ttl_write_totals(&want, t);
      EXPECT_EQ(totals(header()), totals(want));
      EXPECT_EQ(header().dir.title_type, '4');
    }
    if (c.left == 3) {
      ASSERT_EQ(h.size(), 1u);
      EXPECT_EQ(h[0].mark, 0);  // kept, and the marks are cleared
      EXPECT_EQ(av::field(header().dir.titles, 5), "4");
    }
  }
  // The first entry no longer in the catalog: after the drop the list is
  // named after its first hand entry.
  const av::Title& v = title("Volcanoes: Fire from the Earth");
  AvListEntry gone = av::entry(v, 0);
  gone.title_offset = -1;
  AvListEntry marked = av::entry(v, 1);
  marked.mark = '*';
  av::write_work_list(inst_, {gone, marked}, {av::hand("Our Town on Film", "Local, Hist", "Town Library", 0)},
                      "1234");
  ASSERT_EQ(run("{F3}{HOME}{ENTER}").exit_code, 99);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(av::field(header().dir.first_title, 50), "Our Town on Film");
  EXPECT_EQ(av::field(header().dir.first_author, 15), "Local, Hist");

  // F3 with nothing marked.
  for (AvListEntry& x : list) x.mark = 0;
  av::write_work_list(inst_, list, {}, "1234");
  HeadlessRun r = run("{F3}");
  EXPECT_TRUE(shows(r, "No titles marked."));
  EXPECT_EQ(entries().size(), 12u);
}

TEST_F(AvEditor, SavingANewListCreatesItWithItsBytes) {
  const av::Title& s = title("The Secret Life of Cats");
  const av::Title& g = title("The Secret Garden");
  std::vector<AvListEntry> list = {av::entry(s, 0), av::entry(s, 1), av::entry(g, 2)};
  std::sort(list.begin(), list.end(), [](const AvListEntry& a, const AvListEntry& b) { return a.item_key < b.item_key; });
  av::write_work_list(inst_, list, {av::hand("Local Voices", "Town, Oral", "Library", 0, 1)});
  HeadlessRun r = run("\"2\"{ENTER}{F10}\"Videos for May\"{F10}", 0, 1);
  ASSERT_EQ(r.exit_code, 53);
  std::vector<AvListEntry> e = av::read_entries(inst_.host("LISTS/1001.LST"));
  ASSERT_EQ(e.size(), 3u);
  list[0].quantity = 2;
  for (size_t i = 0; i < 3; i++)
    EXPECT_EQ(std::memcmp(&e[i], &list[i], sizeof e[i]), 0) << i;
  EXPECT_EQ(std::string(e[0].item_number, 12).size(), 12u);
  std::vector<AvHandEntry> h = av::read_hands(inst_.host("LISTS/1001.ODO"));
  ASSERT_EQ(h.size(), 1u);
  ListHeader hd = read_header(inst_.host("LISTS/1001.LST"));
  EXPECT_EQ(std::string(hd.dir.list_number, 4), "1001");
  EXPECT_EQ(av::field(hd.dir.name, 40), "Videos for May");
  EXPECT_EQ(hd.dir.title_type, '4');
  ListTotals t{};
  t.titles = 4;
  for (const AvListEntry& x : list) ttl_totals_add(&t, ttl_entry_share(x.quantity, x.price, av::is_audio(x)), 1);
  ttl_totals_add(&t, ttl_entry_share(1, 0, 0), 1);
  ListHeader want{};
  ttl_write_totals(&want, t);
  EXPECT_EQ(totals(hd), totals(want));
  EXPECT_EQ(av::field(hd.dir.flag_titles, 5), "1");  // the compact disc
  std::string dir = read_all(inst_.host("FILES/QOBHEAD.DAT"));
  ASSERT_EQ(dir.size(), 2u * 4096);
  EXPECT_EQ(dir.substr(4096 + 46, 14), "Videos for May");
}

TEST_F(AvEditor, SavingAnExistingListAndLeavingIt) {
  mixed_list();
  std::string before = read_all(inst_.host("TEMP/$$$$$$$$.1"));
  HeadlessRun r = run("\"4\"{ENTER}{F10}\"Renamed\"{F10}", 7, 0);
  ASSERT_EQ(r.exit_code, 53);
  EXPECT_EQ(av::field(header().dir.name, 40), "Renamed");
  EXPECT_EQ(entries()[0].quantity, 4);
  EXPECT_FALSE(std::filesystem::exists(inst_.host("LISTS/1001.LST")));

  // Changes, then ESC: the changes dialog; Y cancels them (result 1).
  mixed_list();
  r = run("\"4\"{ENTER}{ESC}\"Y\"{ENTER}", 7, 0);
  EXPECT_EQ(r.exit_code, 51);
  // A new list from the search program: " Cancel this list (Y/N)?".
  mixed_list();
  r = run("{ESC}", 0, 1);
  EXPECT_TRUE(shows(r, "Cancel this list (Y/N)?"));
  // No changes: ESC leaves at once (result 0), nothing written.
  mixed_list();
  r = run("{ESC}", 7, 0);
  EXPECT_EQ(r.exit_code, 50);
  EXPECT_EQ(read_all(inst_.host("TEMP/$$$$$$$$.1")), before);
}

TEST_F(AvEditor, ListOfAnotherCatalogGoesToConversion) {
  // A stand-in conversion program records the arguments it was given.
  std::filesystem::path conv = inst_.host("PROG/QOBCONV");
  write_all(conv, "#!/bin/sh\nprintf '%s|' \"$@\" > args.txt\n");
  std::filesystem::permissions(conv, std::filesystem::perms::owner_all);
  av::write_work_list(inst_, {}, {}, "1234", "940101");
  HeadlessRun r = run("");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_all(inst_.host("args.txt")), "2|3|32|DO_CONVERT|940101|PARTIAL_ONLY|");
  // A catalog id that is not six digits never reaches the command line.
  std::filesystem::remove(inst_.host("args.txt"));
  av::write_work_list(inst_, {}, {}, "1234", "94 1;X");
  r = run("");
  EXPECT_TRUE(shows(r, "Invalid catalog id in list"));
  EXPECT_FALSE(std::filesystem::exists(inst_.host("args.txt")));
}

// ---------------------------------------------------------------------------
// Series mode
// ---------------------------------------------------------------------------

class AvSeriesEditor : public AvEditor {
 protected:
  // The series' items as QOASELF lists them, and the series record.
  void series_list(const char* set_title, std::vector<AvHandEntry> hands = {}) {
    const av::Title& s = title(set_title);
    series_ = s;
    std::vector<AvListEntry> list;
    for (const av::Title& t : av::titles(inst_))
      if (t.title.rfind(std::string(set_title) + ": ", 0) == 0) list.push_back(av::entry(t, 0));
    std::sort(list.begin(), list.end(), [](const AvListEntry& a, const AvListEntry& b) { return a.item_key < b.item_key; });
    av::write_work_list(inst_, list, hands);
    parts_ = list;
  }
  HeadlessRun run_series(const std::string& keys, int changes = 0) {
    av::Title s = series_;
    return run_headless(inst_, keys, [=] {
      cat_av_annotation_open();
      cat_av_annotation_read(s.offset);
      ttl_av_take_series(0);
      cat_av_annotation_close();
      return av::browse(0, changes, 3);
    });
  }
  av::Title series_;
  std::vector<AvListEntry> parts_;
};

TEST_F(AvSeriesEditor, SeriesSavedAsOneCombinedItem) {
  series_list("Weather Wonders", {av::hand("Weather diary", "Class, Four", "School", 250, 2)});
  HeadlessRun r = run_series("{DUMP}{F10}{DUMP}\"2\"{ENTER}\"Weather set\"{F10}");
  ASSERT_EQ(r.exit_code, 53);
  std::vector<AvListEntry> e = av::read_entries(inst_.host("LISTS/1001.LST"));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].item_key, series_.key);
  EXPECT_EQ(av::field(e[0].item_number, 12), series_.item[0]);
  EXPECT_EQ(e[0].quantity, 2);
  EXPECT_EQ(e[0].price, series_.price[0]);
  EXPECT_EQ(e[0].title_offset, series_.offset);
  EXPECT_EQ(e[0].reserved, -1);
  ListHeader h = read_header(inst_.host("LISTS/1001.LST"));
  // The hand entry stays and counts: 2 titles, 4 pieces, 2 x 149.75 + 2 x 2.50.
  EXPECT_EQ(totals(h), "2|4|304.50|-|-");
  EXPECT_EQ(av::field(h.dir.first_title, 50), "Weather Wonders");
  EXPECT_EQ(av::read_hands(inst_.host("LISTS/1001.ODO")).size(), 1u);

  std::vector<ScreenDump> dumps = screen_test_read_dumps(inst_.host("screen.txt").string());
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_NE(dumps[0].rows[2].find("Weather Wonders"), std::string::npos) << dumps[0].rows[2];
  EXPECT_NE(dumps[0].rows[3].find("series titles 5"), std::string::npos) << dumps[0].rows[3];
  EXPECT_NE(dumps[0].rows[3].find("series price 149.75"), std::string::npos) << dumps[0].rows[3];
  EXPECT_NE(dumps[0].rows[4].find(series_.item[0]), std::string::npos) << dumps[0].rows[4];
  EXPECT_NE(dumps[0].rows[23].find("F4 displays series card."), std::string::npos);
  std::string dialog;
  for (const std::string& row : dumps[1].rows) dialog += row + "\n";
  EXPECT_NE(dialog.find("Save as series"), std::string::npos);
  EXPECT_NE(dialog.find("(one combined item, 5 pieces, price 149.75)"), std::string::npos);
  EXPECT_NE(dialog.find("Save as individual items"), std::string::npos);
}

TEST_F(AvSeriesEditor, IndividualItemsEscapeAndItemsSoldSeparately) {
  // Individual items: the entries as shown.
  series_list("Weather Wonders");
  HeadlessRun r = run_series("{F10}{DOWN}{ENTER}\"Weather parts\"{F10}");
  ASSERT_EQ(r.exit_code, 53);
  std::vector<AvListEntry> e = av::read_entries(inst_.host("LISTS/1001.LST"));
  ASSERT_EQ(e.size(), parts_.size());
  EXPECT_EQ(std::memcmp(e.data(), parts_.data(), e.size() * sizeof e[0]), 0);
  // ESC in the series dialog: back to the list, not the individual save.
  series_list("Weather Wonders");
  r = run_series("{F10}{ESC}{DUMP}");
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_TRUE(shows(r, "F4 displays series card."));
  EXPECT_FALSE(shows(r, "List name"));
  // With changes the highlight starts on Individual: ENTER saves them.
  series_list("Weather Wonders");
  r = run_series("\"3\"{ENTER}{F10}{ENTER}\"Changed\"{F10}", 1);
  ASSERT_EQ(r.exit_code, 53);
  e = av::read_entries(inst_.host("LISTS/1002.LST"));
  ASSERT_EQ(e.size(), parts_.size());
  EXPECT_EQ(e[0].quantity, 3);
  // Items sold separately: F10 goes straight to the name.
  series_list("Earth Science Explorers");
  r = run_series("{F10}\"Rocks\"{F10}");
  ASSERT_EQ(r.exit_code, 53);
  EXPECT_EQ(av::read_entries(inst_.host("LISTS/1003.LST")).size(), 4u);
}

TEST_F(AvSeriesEditor, SeriesCardOnF4) {
  series_list("Weather Wonders", {av::hand("Weather diary", "Class, Four", "School", 250, 2)});
  HeadlessRun r = run_series("{F4}");
  EXPECT_TRUE(shows(r, "pieces 5"));
  EXPECT_FALSE(shows(r, "PgUp prev card."));
  r = run_series("{F4}{ESC}");
  EXPECT_FALSE(shows(r, "pieces 5"));
  r = run_series("{END}{END}{F4}");
  EXPECT_TRUE(shows(r, "title added by hand -- no card to display"));
}

}  // namespace
