// QOBCONV run headless on an installation of the older sample disc whose
// lists the test writes, converting onto the newer disc: entries, totals,
// headers and the directory afterwards, byte for byte; deleting all lists;
// a kill during the conversion.
#include <gtest/gtest.h>

#include "lib/screen/kbd.h"
#include "platform/platform.h"
#include "programs/setup/convert.h"
#include "programs/setup/install.h"
#include "programs/setup/setup_testing.h"
#include "services/codetab.h"

using namespace setup_testing;

namespace {

struct TestList {
  std::string number;
  char type;
  std::vector<ListEntry> entries;
  std::vector<HandEntry> hands;
  bool file = true;  // the list file exists
};

class Convert : public InstallFixture {
 protected:
  Catalog old_cat{old_disc()}, new_cat{new_disc()};

  void SetUp() override {
    InstallFixture::SetUp();
    ASSERT_EQ(install(old_disc(), "{F10}").code, 0);
    std::memcpy(cat_catalog_id, old_cat.id.c_str(), 7);
  }

  // Title numbers of the older catalog: one kept (and renumbered), one the
  // newer catalog dropped, one with a new price, one with a new binding.
  int32_t kept = 0, dropped = 0, repriced = 0, rebound = 0, cdrom = 0;
  void pick_titles() {
    for (int32_t n = 1; n <= static_cast<int32_t>(old_cat.titles.size()); n++) {
      const TitleRecord& o = old_cat.at(n);
      int32_t m = new_cat.number_of(old_cat.item(n));
      bool is_cd = flags_of(o.misc.type) & ENTRY_CDROM;
      if (m == 0) {
        if (!dropped && !is_cd) dropped = n;
        continue;
      }
      const TitleRecord& w = new_cat.at(m);
      if (is_cd) {
        if (!cdrom) cdrom = n;
      } else if (o.misc.type != w.misc.type) {
        if (!rebound) rebound = n;
      } else if (cat_price_cents(o.misc) != cat_price_cents(w.misc)) {
        if (!repriced) repriced = n;
      } else if (!kept && m != n) {
        kept = n;
      }
    }
    ASSERT_TRUE(kept && dropped && repriced && rebound && cdrom);
  }

  std::vector<ListHeader> write_lists(const std::vector<TestList>& lists, const char* master_number,
                                      const char* catalog) {
    ListHeader master;
    lst_init_header(&master);
    std::memcpy(master.dir.catalog_id, catalog, 6);
    std::memcpy(master.dir.list_number, master_number, 4);
    std::memcpy(master.customer.customer, "C-4711", 6);
    std::vector<ListHeader> records;
    for (const TestList& t : lists) {
      ListHeader h = header_for(t.number.c_str(), catalog, t.type, t.entries, t.hands, ("LIST " + t.number).c_str());
      records.push_back(h);
      if (t.file)
        test_spit(list_file(t.number, "LST"), bytes_of(&h) + bytes_of(t.entries.data(), t.entries.size()));
      if (!t.hands.empty()) test_spit(list_file(t.number, "ODO"), bytes_of(t.hands.data(), t.hands.size()));
    }
    write_directory(master, records);
    return records;
  }

  // What the list file must hold after the conversion.
  std::string expected_list(const TestList& t, const ListHeader& before, char want_type) {
    std::vector<ListEntry> out;
    for (const ListEntry& e : t.entries) out.push_back(converted(new_cat, e));
    ListHeader h = before;
    ListHeader totals = header_for(t.number.c_str(), new_cat.id.c_str(), want_type, out, t.hands, "");
    std::memset(&h, ' ', 32);
    std::memcpy(h.dir.version, "6.1 ", 4);
    std::memcpy(h.dir.catalog_id, new_cat.id.c_str(), 6);
    std::memcpy(h.dir.titles, totals.dir.titles, 5);
    std::memcpy(h.dir.total_qty, totals.dir.total_qty, 6);
    std::memcpy(h.dir.total_price, totals.dir.total_price, 10);
    std::memcpy(h.dir.flag_titles, totals.dir.flag_titles, 5);
    std::memcpy(h.dir.flag_qty, totals.dir.flag_qty, 6);
    h.dir.title_type = want_type;
    return bytes_of(&h) + bytes_of(out.data(), out.size());
  }

  ProgramRun convert(const std::string& args, const std::string& keys) {
    return run(new_disc() / "QOBCONV", args, keys, new_disc());
  }
};

// A table of lists of the current layout made from the older catalog:
// every entry matched again by its item number (kept, renumbered, dropped,
// repriced, rebound), hand entries counted, the totals recounted, headers
// and directory records restamped, and the directory compacted.
TEST_F(Convert, ListsOfAnotherCatalogAreMatchedByteForByte) {
  pick_titles();
  auto e = [&](int32_t n, int16_t q) { return entry_from(old_cat, n, q); };
  ListEntry gone{};  // an entry of an even older catalog: not found before either
  gone.title_number = -1;
  gone.author_key = gone.dewey_key = gone.publisher_key = -1;
  gone.quantity = 3;
  std::memcpy(gone.item_number, "00000X", 6);
  gone.flags = ENTRY_PAPERBACK;
  gone.price = 1295;
  ListEntry marked = e(kept, 1);
  marked.priority = 'p';
  marked.mark = '*';
  ListEntry none = e(repriced, 0);  // quantity 0 adds nothing but a title
  std::vector<TestList> lists = {
      {"1001", '1', {e(kept, 2), e(dropped, 1), e(repriced, 4), e(rebound, 1), gone, marked, none},
       {hand(2, 1500, "AS IS ONE"), hand(1, 0, "AS IS TWO"), hand(0, 900, "AS IS THREE")}},
      {"1002", '2', {e(cdrom, 5)}, {}},
      {"1003", ' ', {e(rebound, 1), e(kept, 1)}, {}},   // no type: taken from its titles
      {"12A4", '1', {e(kept, 1)}, {}},                  // not a list number: dropped
      {"1005", '1', {e(kept, 7)}, {hand(1, 250, "ONLY HAND")}, false},  // list file missing
  };
  std::vector<ListHeader> before = write_lists(lists, "1002", old_cat.id.c_str());
  test_spit(list_file("12A4", "LST"), "left alone");

  ProgramRun r = convert("4 1 32 DO_CONVERT " + old_cat.id, "{DUMP}{DOWN}{ENTER}");
  EXPECT_TRUE(r.has("The database on the CD-ROM was published 12/01/96.")) << r.screens;
  EXPECT_TRUE(r.has("Lists on file are from database published 09/01/96."));
  EXPECT_TRUE(r.has("exec D:\\QOBMENU 4 1")) << r.screens;

  const char want_types[] = {'1', '2', '1', 0, '1'};
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 5u);  // master and four lists
  size_t rec = 1;
  for (size_t i = 0; i < lists.size(); i++) {
    if (lists[i].number == "12A4") continue;
    SCOPED_TRACE(lists[i].number);
    TestList t = lists[i];
    if (!t.file) t.entries.clear();  // created with just its header
    std::string want = expected_list(t, before[i], want_types[i]);
    std::string got = lst(t.number);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.substr(0, LST_HEADER_SIZE), want.substr(0, LST_HEADER_SIZE));
    EXPECT_EQ(got.substr(LST_HEADER_SIZE), want.substr(LST_HEADER_SIZE));
    EXPECT_EQ(bytes_of(&dir[rec]), want.substr(0, LST_HEADER_SIZE));
    rec++;
  }
  EXPECT_EQ(test_slurp(list_file("12A4", "LST")), "left alone");
  // Master: restamped, the last number the largest seen, defaults kept.
  EXPECT_EQ(std::string(dir[0].dir.version, 4), "6.1 ");
  EXPECT_EQ(std::string(dir[0].dir.catalog_id, 6), new_cat.id);
  EXPECT_EQ(std::string(dir[0].dir.list_number, 4), "1005");
  EXPECT_EQ(std::string(dir[0].customer.customer, 6), "C-4711");
  EXPECT_FALSE(fs::exists(qob / "TEMP" / "$$$$$$$$.1"));
  EXPECT_FALSE(fs::exists(qob / "TEMP" / "$$$$$$$$.2"));
}

// An audiovisual list: each item found again by its item number (the title
// moved, the item in another slot, a new price) or kept as not in the
// catalog; audio items counted as flagged titles.
TEST_F(Convert, AudiovisualListsAreMatchedByItemNumber) {
  AvCatalog old_av(old_disc()), new_av(new_disc());
  std::string moved, reslotted, repriced_av, gone, audio;
  for (const auto& [item, o] : old_av.items) {
    auto n = new_av.items.find(item);
    if (n == new_av.items.end()) {
      if (gone.empty()) gone = item;
      continue;
    }
    if (n->second.slot != o.slot && reslotted.empty()) reslotted = item;
    else if (n->second.price != o.price && repriced_av.empty()) repriced_av = item;
    else if (n->second.offset != o.offset && moved.empty() && item[7] == ' ') moved = item;
    else if (item[7] != ' ' && audio.empty()) audio = item;
  }
  ASSERT_FALSE(moved.empty() || reslotted.empty() || repriced_av.empty() || gone.empty() || audio.empty());
  std::vector<AvListEntry> av = {old_av.entry(moved, 2), old_av.entry(reslotted, 1), old_av.entry(repriced_av, 3),
                                 old_av.entry(gone, 1), old_av.entry(audio, 4)};
  av[1].mark = '*';
  AvHandEntry ah{};
  std::memcpy(ah.item_number, "AS IS       ", 12);
  ah.quantity = 2;
  ah.price = 1999;

  ListHeader h = header_for("1001", old_cat.id.c_str(), '4', {}, {}, "AV LIST");
  ListHeader master = header_for("1001", old_cat.id.c_str(), '1', {}, {}, "");
  test_spit(list_file("1001", "LST"), bytes_of(&h) + bytes_of(av.data(), av.size()));
  test_spit(list_file("1001", "ODO"), bytes_of(&ah));
  write_directory(master, {h});

  ProgramRun r = convert("4 1 32 DO_CONVERT " + old_cat.id, "{DOWN}{ENTER}");
  EXPECT_TRUE(r.has("exec D:\\QOBMENU 4 1")) << r.screens;

  std::vector<AvListEntry> want;
  ListTotals t{};
  for (AvListEntry e : av) {
    std::string item(e.item_number, 12);
    auto n = new_av.items.find(item);
    if (n != new_av.items.end()) {
      AvListEntry f = new_av.entry(item, e.quantity);
      f.mark = e.mark;
      e = f;
    } else {
      e.item_key = -1;
      e.slot = 0;
      e.title_offset = -1;
    }
    want.push_back(e);
    bool audio_item = e.item_number[7] != ' ';
    t.titles++;
    t.flag_titles += audio_item;
    t.quantity += e.quantity;
    t.flag_qty += audio_item ? e.quantity : 0;
    t.price += static_cast<int64_t>(e.price) * e.quantity;
  }
  t.titles++;
  t.quantity += 2;
  t.price += 2 * 1999;
  ListHeader now = h;
  std::memcpy(now.dir.catalog_id, new_cat.id.c_str(), 6);
  ttl_write_totals(&now, t);
  std::string got = lst("1001");
  EXPECT_EQ(got.substr(0, LST_HEADER_SIZE), bytes_of(&now));
  ASSERT_EQ(got.size(), LST_HEADER_SIZE + want.size() * 32);
  for (size_t i = 0; i < want.size(); i++)
    EXPECT_EQ(got.substr(LST_HEADER_SIZE + 32 * i, 32), bytes_of(&want[i])) << i;
  EXPECT_EQ(want[3].title_offset, -1);
  EXPECT_NE(want[1].slot, av[1].slot);
  EXPECT_EQ(bytes_of(&directory()[1]), bytes_of(&now));
}

// PARTIAL_ONLY leaves a list already of the current catalog untouched; the
// master's last number is never set back; leaving with "Exit this program"
// changes nothing.
TEST_F(Convert, PartialOnlyAndExit) {
  pick_titles();
  std::vector<TestList> lists = {{"1001", '1', {entry_from(old_cat, kept, 1)}, {}},
                                 {"1002", '1', {entry_from(new_cat, 1, 2)}, {}}};
  write_lists(lists, "1500", old_cat.id.c_str());
  // The second list was already converted (as a run broken off would leave).
  ListHeader h2 = header_for("1002", new_cat.id.c_str(), '1', lists[1].entries, {}, "DONE");
  std::string second = bytes_of(&h2) + bytes_of(lists[1].entries.data(), 1);
  test_spit(list_file("1002", "LST"), second);
  std::string head = test_slurp(qob / "FILES" / "QOBHEAD.DAT");

  ProgramRun r = convert("4 1 32 DO_CONVERT " + old_cat.id, "{ENTER}");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(test_slurp(qob / "FILES" / "QOBHEAD.DAT"), head);

  r = convert("4 1 32 DO_CONVERT " + old_cat.id + " PARTIAL_ONLY", "{DOWN}{ENTER}");
  EXPECT_EQ(lst("1002"), second);
  EXPECT_EQ(lst("1001").substr(LST_HEADER_SIZE),
            bytes_of(std::vector<ListEntry>{converted(new_cat, lists[0].entries[0])}.data(), 1));
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 3u);
  EXPECT_EQ(std::string(dir[0].dir.list_number, 4), "1500");
  EXPECT_EQ(bytes_of(&dir[2]), second.substr(0, LST_HEADER_SIZE));
}

// Lists of an older layout can only be deleted here: every list file with
// a number for its name, the directory and QOBPO.DAT; other files stay.
TEST_F(Convert, LeftOverListsAreDeleted) {
  fs::create_directories(qob / "LISTS");
  for (const char* f : {"1001.LST", "1001.ODO", "1002.LST", "A123.LST", "12B.ODO"})
    test_spit(qob / "LISTS" / f, "x");
  test_spit(qob / "FILES" / "QOBPO.DAT", "po");
  ListHeader m;
  lst_init_header(&m);
  test_spit(qob / "FILES" / "QOBHEAD.DAT", v3_header(m));

  ProgramRun r = run(new_disc() / "QOBCONV", "4 1 16 DO_CONVERT 950101", "{DUMP}{ENTER}", new_disc(),
                     "QOB_SCREEN_ATTRS=1");
  EXPECT_TRUE(r.has("There are lists left over from previous versions of MARLOWIND."));
  EXPECT_EQ(r.code, 0);
  // The title row, date included, in the instructions role (63).
  const size_t attrs = r.screens.find("--- attributes\n");
  ASSERT_NE(attrs, std::string::npos);
  std::string title_row;
  for (int i = 0; i < 80; i++) title_row += "3F";
  EXPECT_EQ(r.screens.substr(attrs + 15, 160), title_row);
  EXPECT_TRUE(fs::exists(qob / "LISTS" / "1001.LST"));

  r = convert("4 1 16 DO_CONVERT 950101", "{DOWN}{ENTER}");
  EXPECT_TRUE(r.has("Lists deleted.")) << r.screens;
  EXPECT_TRUE(r.has("exec D:\\QOBMENU 4 1"));
  std::vector<std::string> left;
  for (const auto& f : fs::directory_iterator(qob / "LISTS")) left.push_back(f.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"12B.ODO", "A123.LST"}));
  EXPECT_FALSE(fs::exists(qob / "FILES" / "QOBHEAD.DAT"));
  EXPECT_FALSE(fs::exists(qob / "FILES" / "QOBPO.DAT"));
}

// A fourth argument other than DO_CONVERT goes straight back to the menu.
TEST_F(Convert, WithoutDoConvertBackToTheMenu) {
  ProgramRun r = convert("5 2 32 NO 960901", "");
  EXPECT_TRUE(r.has("exec D:\\QOBMENU 5 2")) << r.screens;
}

// A disc without BOOKTITL.DAT stops the conversion before any list is
// changed, and the file is not created on the disc.
TEST_F(Convert, MissingCatalogFileChangesNothing) {
  pick_titles();
  write_lists({{"1001", '1', {entry_from(old_cat, kept, 1)}, {}}}, "1001", old_cat.id.c_str());
  std::string head = test_slurp(qob / "FILES" / "QOBHEAD.DAT"), list = lst("1001");
  fs::path disc = root / "DISC";
  fs::copy(new_disc(), disc);
  fs::remove(disc / "BOOKTITL.DAT");
  ProgramRun r = run(disc / "QOBCONV", "4 1 32 DO_CONVERT " + old_cat.id, "{DOWN}{ENTER}{ENTER}", disc);
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.has("BOOKTITL.DAT")) << r.screens;
  EXPECT_TRUE(r.has("file error"));
  EXPECT_FALSE(fs::exists(disc / "BOOKTITL.DAT"));
  EXPECT_EQ(test_slurp(qob / "FILES" / "QOBHEAD.DAT"), head);
  EXPECT_EQ(lst("1001"), list);
}

// A reinstall from the newer disc over an installation with saved lists:
// the installer offers to convert them, hands over to QOBCONV, and the
// lists, converted, open in the editor.
TEST_F(Convert, ReinstallFromTheNewerDiscConvertsSavedLists) {
  pick_titles();
  std::vector<TestList> lists = {
      {"1001", '1', {entry_from(old_cat, kept, 2), entry_from(old_cat, dropped, 1), entry_from(old_cat, repriced, 3)},
       {hand(1, 995, "AS IS")}},
      {"1002", '2', {entry_from(old_cat, cdrom, 1)}, {}}};
  std::vector<ListHeader> before = write_lists(lists, "1002", old_cat.id.c_str());
  ProgramRun r = install(new_disc(), "{DUMP}{ENTER}{F10}{DUMP}\"Y\"{ENTER}");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.has("contains 2 title lists from earlier")) << r.screens;
  EXPECT_TRUE(r.has("Install new version (Y/N)?"));
  EXPECT_TRUE(r.has("exec D:\\QOBCONV 99 99 32 DO_CONVERT " + old_cat.id + " FROM_INSTALL")) << r.screens;
  EXPECT_TRUE(r.has("Installation complete.  To run, type QOB from the C:\\> prompt."));
  // The progress window is dropped, so its lines stay above the message.
  const size_t last = r.screens.find("=== QOBCONV cursor=23,0 exit 0");
  ASSERT_NE(last, std::string::npos) << r.screens;
  EXPECT_NE(r.screens.find(" phase 2 conversion of list 1002", last), std::string::npos) << r.screens.substr(last);
  for (size_t i = 0; i < lists.size(); i++)
    EXPECT_EQ(lst(lists[i].number), expected_list(lists[i], before[i], lists[i].type)) << lists[i].number;
  EXPECT_EQ(std::string(directory()[0].dir.catalog_id, 6), new_cat.id);

  r = run(new_disc() / "QOBEDIBC", "4 AUTO 2 1", "{DUMP}{ESC}", new_disc());
  const TitleRecord& t = new_cat.at(new_cat.number_of(old_cat.item(kept)));
  EXPECT_TRUE(r.has(std::string(t.title, 20))) << r.screens;
  EXPECT_TRUE(r.has("----- not in current catalog -----"));
  EXPECT_FALSE(r.has("QOBCONV"));
}

// Lists of the 3.0 layout: the installer converts them with the old disc
// (phase 1: 16-byte items through its BOOKMISC.DAT) and QOBCONV matches them
// to the new catalog. The disc here carries the older BOOKMISC.DAT and
// catalog date beside the newer indexes, so that one disc answers both
// prompts. A 2.0 list in the same directory is dropped, a list already of
// the current layout keeps its file, and an older QOB.BAT is saved although
// the installer makes the tree before phase 1.
TEST_F(Convert, Version3ListsThroughBothPhases) {
  pick_titles();
  fs::path disc = root / "MIX";
  fs::copy(new_disc(), disc);
  fs::copy_file(old_disc() / "BOOKMISC.DAT", disc / "BOOKMISC.DAT", fs::copy_options::overwrite_existing);
  fs::copy_file(old_disc() / "QOBVER.DAT", disc / "QOBVER.DAT", fs::copy_options::overwrite_existing);
  fs::remove_all(qob / "TEMP");
  fs::remove_all(qob / "FIXED");
  test_spit(c / "QOB.BAT", "older batch");

  // List 1001 (3.0 layout): kept, dropped, title 0, beyond the catalog.
  std::vector<ListEntry> as_entries = {entry_from(old_cat, kept, 2), entry_from(old_cat, dropped, 1),
                                       entry_from(old_cat, rebound, 1)};
  std::string items = v3_item(kept, 2, 'p', 0) + v3_item(dropped, 1, 0, '*') + v3_item(rebound, 1, 0, 0) +
                      v3_item(0, 4, 0, 0) + v3_item(70000, 1, 0, 0);
  ListHeader h1 = header_for("1001", old_cat.id.c_str(), '1', {}, {}, "OLD LIST");
  test_spit(list_file("1001", "LST"), v3_header(h1) + items);
  test_spit(list_file("1001", "ODO"), bytes_of(std::vector<HandEntry>{hand(3, 200, "HAND")}.data(), 1));
  // 1002: a list file of the current layout; 1003: a 2.0 list.
  ListHeader h2 = header_for("1002", old_cat.id.c_str(), '1', {entry_from(old_cat, kept, 1)}, {}, "NEWER");
  ListEntry e2 = entry_from(old_cat, kept, 1);
  test_spit(list_file("1002", "LST"), bytes_of(&h2) + bytes_of(&e2));
  std::string v2 = bytes_of(&h2);
  std::memcpy(v2.data() + 16, "V2.0", 4);
  test_spit(list_file("1003", "LST"), v2);
  test_spit(list_file("1003", "ODO"), "orphan");
  ListHeader master = header_for("1003", old_cat.id.c_str(), '1', {}, {}, "");
  ListHeader h3 = header_for("1003", old_cat.id.c_str(), '1', {}, {}, "");
  test_spit(qob / "FILES" / "QOBHEAD.DAT", v3_header(master) + v3_header(h1) + v3_header(h2) + v3_header(h3));

  ProgramRun r = install(disc, "{DUMP}{ENTER}{F10}\"Y\"{ENTER}{DUMP}{ENTER}{DUMP}{ENTER}");
  EXPECT_EQ(r.code, 0) << r.screens;
  EXPECT_TRUE(r.has("contains 3 Version 3.0 title lists.")) << r.screens;
  EXPECT_TRUE(r.has("Place version 3.0 MARLOWIND into your CD-ROM drive and press ENTER:"));
  EXPECT_TRUE(r.has("Now please re-insert the NEW version of MARLOWIND"));
  EXPECT_TRUE(r.has("(version 6.1, catalog date 09/01/96) into your"));
  // The phase 1 window is dropped: its lines are still seen at that prompt.
  EXPECT_TRUE(r.has(" phase 1 conversion of list 1001"));
  EXPECT_TRUE(r.has("FROM_INSTALL"));
  EXPECT_TRUE(r.has("Installation complete."));
  EXPECT_EQ(test_slurp(c / "QOB.000"), "older batch");

  // After both phases: 1001 entries matched to the new catalog; the title
  // 0 and the title past the catalog are entries without an item number.
  std::vector<ListEntry> want;
  for (size_t i = 0; i < as_entries.size(); i++) {
    ListEntry e = as_entries[i];
    e.priority = i == 0 ? 'p' : 0;
    e.mark = i == 1 ? '*' : 0;
    want.push_back(converted(new_cat, e));
  }
  want[1].title_number = want[1].author_key = want[1].dewey_key = want[1].publisher_key = -1;
  for (int32_t q : {4, 1}) {
    ListEntry z{};
    z.title_number = z.author_key = z.dewey_key = z.publisher_key = -1;
    z.quantity = static_cast<int16_t>(q);
    want.push_back(z);
  }
  std::string got = lst("1001");
  ASSERT_EQ(got.size(), LST_HEADER_SIZE + want.size() * sizeof(ListEntry));
  for (size_t i = 0; i < want.size(); i++)
    EXPECT_EQ(got.substr(LST_HEADER_SIZE + i * 32, 32), bytes_of(&want[i])) << "entry " << i;
  // The disc carries the older date: that is the current catalog here.
  ListHeader now = header_for("1001", old_cat.id.c_str(), '1', want, {hand(3, 200, "HAND")}, "OLD LIST");
  std::memset(&now, ' ', 32);
  std::memcpy(now.dir.version, "6.1 ", 4);
  std::memset(now.dir.reserved, ' ', 5);  // 3.0 bytes 494-509 are not carried over
  std::string want_header = bytes_of(&now);
  EXPECT_EQ(got.substr(0, LST_HEADER_SIZE), want_header);

  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 3u);
  EXPECT_EQ(bytes_of(&dir[1]), want_header);
  EXPECT_EQ(std::string(dir[2].dir.list_number, 4), "1002");
  EXPECT_EQ(std::string(dir[0].dir.catalog_id, 6), old_cat.id);  // the disc's (older) date
  EXPECT_FALSE(fs::exists(list_file("1003", "LST")));
  EXPECT_FALSE(fs::exists(list_file("1003", "ODO")));
  EXPECT_TRUE(fs::exists(list_file("1001", "ODO")));
}

// At the prompt for the old disc, a disc of another date is refused until
// ESC cancels; nothing is built then.
TEST_F(Convert, Version3WithoutTheOldDisc) {
  ListHeader h = header_for("1001", "950301", '1', {}, {}, "OLD");
  test_spit(list_file("1001", "LST"), v3_header(h) + v3_item(1, 1, 0, 0));
  test_spit(qob / "FILES" / "QOBHEAD.DAT", v3_header(h) + v3_header(h));
  fs::remove(qob / "QOBDEV.DAT");
  ProgramRun r = install(new_disc(), "{ENTER}{F10}\"Y\"{ENTER}{ENTER}{DUMP}{ESC}");
  EXPECT_TRUE(r.has("Incorrect MARLOWIND version.  Place the previous version (3.0) into your")) << r.screens;
  EXPECT_TRUE(r.has("Installation cancelled."));
  EXPECT_FALSE(fs::exists(qob / "QOBDEV.DAT"));
  EXPECT_EQ(lst("1001"), v3_header(h) + v3_item(1, 1, 0, 0));
}

// In this process, on the installation, with a disc as drive D: (F5 is a
// key a poll sees: handed in with kbd_unget).
class ConvertHere : public Convert {
 protected:
  fs::path was;
  void enter(const fs::path& disc) {
    was = fs::current_path();
    fs::current_path(qob);
    setenv("QOB_DRIVE_C", c.c_str(), 1);
    setenv("QOB_DRIVE_D", disc.c_str(), 1);
    plat_test_reset();
    cat_init_paths();
    cat_read_version_file();
    cat_load_table_file();
  }
  void TearDown() override {
    if (!was.empty()) fs::current_path(was);
    Convert::TearDown();
  }
};

// F5 during phase 2 asks whether to erase the list in progress: N goes on
// with it, Y deletes its files and its directory record.
TEST_F(ConvertHere, F5DuringPhase2) {
  pick_titles();
  std::vector<TestList> lists = {
      {"1001", '1', {entry_from(old_cat, kept, 1), entry_from(old_cat, repriced, 1)}, {hand(1, 100, "H")}},
      {"1002", '1', {entry_from(old_cat, kept, 2)}, {}}};
  enter(new_disc());
  for (const char* answer : {"{ENTER}", "\"Y\"{ENTER}"}) {
    SCOPED_TRACE(answer);
    std::vector<ListHeader> before = write_lists(lists, "1002", old_cat.id.c_str());
    kbd_unget(KBD_F1 + 4);
    plat_test_queue_script(answer);
    cnv_phase2(0);
    std::vector<ListHeader> dir = directory();
    EXPECT_EQ(lst("1002"), expected_list(lists[1], before[1], '1'));
    if (answer[0] == '{') {
      EXPECT_EQ(lst("1001"), expected_list(lists[0], before[0], '1'));
      EXPECT_EQ(dir.size(), 3u);
    } else {
      EXPECT_FALSE(fs::exists(list_file("1001", "LST")));
      EXPECT_FALSE(fs::exists(list_file("1001", "ODO")));
      ASSERT_EQ(dir.size(), 2u);
      EXPECT_EQ(std::string(dir[1].dir.list_number, 4), "1002");
      EXPECT_EQ(std::string(dir[0].dir.catalog_id, 6), new_cat.id);
    }
  }
}

// F5 during phase 1 with Y: the 3.0 list and its hand entries are deleted
// and dropped from the directory; the next list is converted.
TEST_F(ConvertHere, F5DuringPhase1) {
  ListHeader h1 = header_for("1001", old_cat.id.c_str(), '1', {}, {}, "ONE");
  ListHeader h2 = header_for("1002", old_cat.id.c_str(), '1', {}, {}, "TWO");
  test_spit(list_file("1001", "LST"), v3_header(h1) + v3_item(1, 1, 0, 0));
  test_spit(list_file("1001", "ODO"), std::string(128, '\0'));
  test_spit(list_file("1002", "LST"), v3_header(h2) + v3_item(2, 3, 0, 0));
  test_spit(qob / "FILES" / "QOBHEAD.DAT", v3_header(h2) + v3_header(h1) + v3_header(h2));
  enter(old_disc());
  std::memset(&ins, 0, sizeof ins);
  std::snprintf(ins.cdrom_dir, sizeof ins.cdrom_dir, "D:\\");
  std::snprintf(ins.install_dir, sizeof ins.install_dir, "C:\\QOB\\");
  std::snprintf(ins.head, sizeof ins.head, "C:\\QOB\\FILES\\QOBHEAD.DAT");
  std::snprintf(ins.work, sizeof ins.work, "C:\\QOB\\TEMP\\$$$$$$$$.1");
  ins_cdrom_paths();
  kbd_unget(KBD_F1 + 4);
  plat_test_queue_script("\"Y\"{ENTER}");
  ins_convert_phase1();
  EXPECT_FALSE(fs::exists(list_file("1001", "LST")));
  EXPECT_FALSE(fs::exists(list_file("1001", "ODO")));
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 2u);
  std::string l2 = lst("1002");
  ASSERT_EQ(l2.size(), static_cast<size_t>(LST_HEADER_SIZE + 32));
  EXPECT_EQ(bytes_of(&dir[1]), l2.substr(0, LST_HEADER_SIZE));
  ListEntry e;
  std::memcpy(&e, l2.data() + LST_HEADER_SIZE, 32);
  EXPECT_EQ(e.title_number, 2);
  EXPECT_EQ(e.quantity, 3);
  EXPECT_EQ(std::string(e.item_number, 6), old_cat.item(2));
  EXPECT_EQ(lst_header_format(&dir[0]), LST_FORMAT_CURRENT);
}

// A kill at any moment of the conversion (before each of its file
// operations in turn) leaves every list either as it was or converted and
// each directory record a whole header of its list, old or new; the next
// run finishes the job and leaves no temporary file behind.
TEST_F(Convert, KillDuringConversionLeavesEveryListOldOrNew) {
  pick_titles();
  std::vector<TestList> lists;
  for (int i = 0; i < 4; i++) {
    TestList t{std::to_string(1001 + i), '1', {}, {}};
    if (i % 2) t.hands.push_back(hand(1, 100, "HAND"));
    for (int k = 0; k < 3; k++)
      t.entries.push_back(entry_from(old_cat, 1 + (k * 37 + i * 11) % static_cast<int32_t>(old_cat.titles.size()), 1));
    t.entries.push_back(entry_from(old_cat, dropped, 2));
    lists.push_back(t);
  }
  std::vector<ListHeader> before = write_lists(lists, "1004", old_cat.id.c_str());
  std::map<std::string, std::string> old_files, new_files;
  for (size_t i = 0; i < lists.size(); i++) {
    old_files[lists[i].number] = lst(lists[i].number);
    new_files[lists[i].number] = expected_list(lists[i], before[i], '1');
  }
  const fs::path saved = root / "saved";
  fs::copy(qob, saved, fs::copy_options::recursive);
  auto restore = [&] {
    fs::remove_all(qob);
    fs::copy(saved, qob, fs::copy_options::recursive);
  };
  const std::string args = "4 1 32 DO_CONVERT " + old_cat.id;

  // The file operations of one whole run.
  const fs::path trace = root / "trace.txt";
  run(new_disc() / "QOBCONV", args, "{DOWN}{ENTER}", new_disc(), "QOB_CRASH_TRACE='" + trace.string() + "'");
  std::vector<std::string> ops;
  {
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line))
      // Flushes are traced but not counted by QOB_CRASH_AT.
      if (line.rfind("QOBCONV ", 0) == 0 && line.find(" sync ") == std::string::npos) ops.push_back(line);
  }
  ASSERT_GT(ops.size(), 30u);

  int partial = 0, writes = 0;
  for (size_t at = 1; at <= ops.size(); at++) {
    // Every operation but the record writes inside a list copy, of which
    // every third.
    if (ops[at - 1].find(" write ") != std::string::npos && writes++ % 3 != 0) continue;
    SCOPED_TRACE("killed before " + ops[at - 1]);
    restore();
    ProgramRun r = run(new_disc() / "QOBCONV", args, "{DOWN}{ENTER}", new_disc(), "QOB_CRASH_AT=" + std::to_string(at));
    ASSERT_NE(r.code, 99);
    int olds = 0, news = 0;
    for (const TestList& t : lists) {
      std::string got = lst(t.number);
      olds += got == old_files[t.number];
      news += got == new_files[t.number];
      ASSERT_TRUE(got == old_files[t.number] || got == new_files[t.number]) << t.number;
    }
    partial += olds > 0 && news > 0;
    std::vector<ListHeader> dir = directory();
    ASSERT_EQ(dir.size(), lists.size() + 1);
    for (size_t k = 1; k < dir.size(); k++) {
      std::string num(dir[k].dir.list_number, 4);
      std::string h = bytes_of(&dir[k]);
      ASSERT_TRUE(h == old_files[num].substr(0, LST_HEADER_SIZE) || h == new_files[num].substr(0, LST_HEADER_SIZE))
          << num;
    }
    r = run(new_disc() / "QOBCONV", args, "{DOWN}{ENTER}", new_disc());
    for (const TestList& t : lists) ASSERT_EQ(lst(t.number), new_files[t.number]) << t.number;
    ASSERT_EQ(directory().size(), lists.size() + 1);
    // Nothing but the lists, the directory and the configuration files.
    for (const char* d : {"", "LISTS", "FILES", "TEMP"})
      for (const auto& f : fs::directory_iterator(qob / d)) {
        if (f.is_directory()) continue;
        std::string name = f.path().filename().string();
        bool list = std::string(d) == "LISTS" && name.size() == 8 && (name.substr(4) == ".LST" || name.substr(4) == ".ODO");
        bool known = name == "QOBHEAD.DAT" || name == "QOBDEV.DAT" || name == "QOBCOLOR.DAT" || name == "QOB.BAT" ||
                     name == "QOB.SH";
        ASSERT_TRUE(list || known) << d << "/" << name;
      }
  }
  EXPECT_GT(partial, 0);  // the walk met runs with some lists converted and some not
}

}  // namespace
