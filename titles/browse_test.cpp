// The list browser and leaving it, run headless on lists of the sample
// catalog.
#include "titles/browse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/files/chk.h"
#include "lib/screen/screen.h"
#include "services/codetab.h"
#include "titles/fixture_test.h"

namespace {

using namespace ttl_testing;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override { inst_.destroy(); }

  // A list of n catalog titles (1..n) and the given hand entries.
  void list_of(int n, std::vector<HandEntry> hands = {}, const char* number = "1234") {
    WorkList w;
    w.list_number = number;
    for (int i = 1; i <= n; i++) w.titles.push_back(i);
    w.hands = std::move(hands);
    write_work_list(inst_, w);
  }

  HeadlessRun run(const std::string& keys, int32_t record = 7, int changes = 0) {
    return run_headless(inst_, keys, [=] { return browse(record, changes, '1'); });
  }

  std::vector<ListEntry> entries() { return read_entries(inst_.host("TEMP/$$$$$$$$.1")); }
  std::vector<HandEntry> hands() { return read_hands(inst_.host("TEMP/$$$$$$$$.6")); }
  ListHeader header() { return read_header(inst_.host("TEMP/$$$$$$$$.1")); }
  std::string title_of(int k) {
    const TitleRecord& t = catalog_titles(inst_)[k - 1];
    std::string s(t.title, 20);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Screen row that shows entry k's item number, or -1.
  int row_of(const HeadlessRun& r, int k) {
    char item[8];
    ttl_item_display(catalog_titles(inst_)[k - 1].misc.item, item);
    std::string t = std::string(" ") + item + " ";
    std::string title = title_of(k).substr(0, 12);
    for (int i = 0; i < 25; i++)
      if (r.screen[i].find(t) != std::string::npos) return i;
    for (int i = 0; i < 25; i++)  // the title view shows no item numbers
      if (r.screen[i].find(title) != std::string::npos) return i;
    return -1;
  }

  static HandEntry hand(const char* title, int16_t qty, int32_t price) {
    HandEntry h{};
    h.quantity = qty;
    h.price = price;
    std::memset(h.author, ' ', sizeof h.author);
    std::memset(h.title, ' ', sizeof h.title);
    std::memset(h.publisher, ' ', sizeof h.publisher);
    std::memset(h.isbn, ' ', sizeof h.isbn);
    std::memset(h.item_number, ' ', sizeof h.item_number);
    std::memcpy(h.title, title, std::strlen(title));
    std::memcpy(h.author, "Hand, Added", 11);
    return h;
  }

  Installation inst_;
};

TEST_F(BrowserTest, ViewsShowTheirHeadingsAndRows) {
  list_of(3);
  struct Case {
    const char* keys;
    const char* heading;
    const char* help;
  } cases[] = {
      {"", "QOB #   auth  title", "views full title"},
      {"{F4}", "author", "restores view"},
      {"{A-F8}", "author", "restores view"},
      {"{A-F8}{A-F8}", "ISBN", "restores view"},
      {"{A-F8}{A-F8}{A-F8}", "bnd  price il  rl   qty", "views full title"},
      {"{F4}{F4}", "bnd  price il  rl   qty", "views full title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_NE(r.screen[5].find(c.heading), std::string::npos) << r.screen[5];
    EXPECT_TRUE(shows(r, c.help));
    // A list of three entries sits on the first three entry rows.
    for (int k = 1; k <= 3; k++) EXPECT_EQ(row_of(r, k), 5 + k) << k;
    EXPECT_TRUE(shows(r, "list #  1234"));
    EXPECT_TRUE(shows(r, "titles 3"));
  }
}

TEST_F(BrowserTest, PagingAndScrollingAtBothEnds) {
  list_of(40);
  struct Case {
    const char* keys;
    int marked;     // entry the final F5 marks
    int top_entry;  // entry on the first entry row afterwards (screen row 6)
  } cases[] = {
      // In the quantity field End and Home first move the cursor inside
      // the text; pressed where they cannot move it, they end the entry.
      {"{F5}", 1, 1},
      {"{UP}{PGUP}{F5}", 1, 1},                     // nothing above entry 1
      {"{PGDN}{F5}", 14, 2},                        // to the page's last row
      {"{PGDN}{PGDN}{F5}", 27, 15},                 // then a page down
      {"{END}{END}{F5}", 40, 27},
      {"{END}{END}{DOWN}{PGDN}{F5}", 40, 27},       // nothing below the last
      {"{END}{END}{END}{HOME}{F5}", 1, 1},
      {"{END}{END}{PGUP}{F5}", 27, 27},             // to the page's top row
      {"{END}{END}{PGUP}{PGUP}{F5}", 14, 14},       // then a page up
      {"{DOWN}{DOWN}{UP}{F5}", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(40);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    std::vector<ListEntry> e = entries();
    ASSERT_EQ(e.size(), 40u);
    for (int k = 1; k <= 40; k++) EXPECT_EQ(e[k - 1].mark, k == c.marked ? '*' : 0) << k;
    EXPECT_EQ(row_of(r, c.top_entry), 6);
  }
}

TEST_F(BrowserTest, EscDuringALongMoveStopsIt) {
  // Home from entry 40 first jumps to entry 13 on the top row, then steps
  // up one entry per keyboard poll; the ESC seen by the fourth poll ends
  // the move after three steps, at entry 10.
  list_of(40);
  HeadlessRun r = run("{END}{END}{END}{HOME}{ESC-AFTER 3}{F5}");
  ASSERT_EQ(r.exit_code, 99);
  std::vector<ListEntry> e = entries();
  for (int k = 1; k <= 40; k++) EXPECT_EQ(e[k - 1].mark, k == 10 ? '*' : 0) << k;
}

TEST_F(BrowserTest, EveryKeyIsOnDiskBeforeTheNext) {
  // Two catalog titles and a hand entry without price. Each step's keys are
  // appended to the script, the script is run on fresh work files, and the
  // files are checked when the editor waits for the next key.
  struct Step {
    const char* keys;
    int16_t qty1;
    char mark2, prio2;
    int16_t hand_qty;
    int32_t hand_price;
    char hand_mark;
  } steps[] = {
      {"\"5\"{ENTER}", 5, 0, 0, 1, 0, 0},            // quantity, then down
      {"{F5}", 5, '*', 0, 1, 0, 0},              // mark entry 2
      {"{UP}{F5}", 5, 0, 0, 1, 0, 0},            // and unmark it
      {"{UP}{F9}", 5, 0, 'p', 1, 0, 0},          // priority
      {"{LEFT}\"12.50\"{ENTER}", 5, 0, 'p', 1, 1250, 0},  // hand price
      {"\"3\"{F5}", 5, 0, 'p', 3, 1250, '*'},
  };
  std::string script;
  for (const Step& st : steps) {
    script += st.keys;
    SCOPED_TRACE(script);
    list_of(2, {hand("Local history of the county", 1, 0)});
    int32_t price1 = entries()[0].price, price2 = entries()[1].price;
    HeadlessRun r = run(script);
    ASSERT_EQ(r.exit_code, 99);
    std::vector<ListEntry> e = entries();
    std::vector<HandEntry> h = hands();
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(e[0].quantity, st.qty1);
    EXPECT_EQ(e[1].mark, st.mark2);
    EXPECT_EQ(e[1].priority, st.prio2);
    EXPECT_EQ(h[0].quantity, st.hand_qty);
    EXPECT_EQ(h[0].price, st.hand_price);
    EXPECT_EQ(h[0].mark, st.hand_mark);
    ListHeader hd = header();
    ListTotals stored = ttl_read_totals(&hd);
    EXPECT_EQ(stored.titles, 3);
    EXPECT_EQ(stored.quantity, st.qty1 + 1 + st.hand_qty);
    EXPECT_EQ(stored.price, int64_t{st.qty1} * price1 + price2 +
                                int64_t{st.hand_qty} * st.hand_price);
    ListTotals recount = ttl_totals_of(e.data(), 2, h.data(), 1);
    EXPECT_EQ(stored.flag_titles, recount.flag_titles);
    EXPECT_EQ(stored.flag_qty, recount.flag_qty);
  }
}

TEST_F(BrowserTest, RowsLeftBehindKeepTheWindowAttribute) {
  // Distinct roles: the quantity and price fields are edited in the
  // current-field attribute, but a row the highlight has left is painted
  // and drawn again in the list window's own attribute.
  struct Case {
    const char* keys;
    int screen_row;  // the row that was left
  } cases[] = {
      {"{DOWN}", 6},
      {"\"3\"{DOWN}{UP}", 7},
      {"{DOWN}{LEFT}\"9.99\"{UP}", 7},  // the hand price shown again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(1, {hand("Local history of the county", 1, 500)});
    HeadlessRun r = run_headless(inst_, c.keys, [] {
      vid_current_window();
      vid_role[VID_ROLE_OTHER_FIELDS] = 0x17;
      vid_role[VID_ROLE_CURRENT_FIELD] = 0x70;
      vid_role[VID_ROLE_HIGHLIGHT] = 0x4F;
      return browse(7, 0, '1');
    });
    ASSERT_EQ(r.exit_code, 99);
    for (int col = 1; col <= 78; col++) EXPECT_EQ(r.attr(c.screen_row, col), 0x17) << col;
    // Rows drawn after the step as well.
    EXPECT_EQ(r.attr(9, 40), 0x17);
  }
}

TEST_F(BrowserTest, LeftReachesThePriceOnlyOnHandEntriesWithAPriceColumn) {
  struct Case {
    const char* what;
    const char* keys;
    int16_t qty1, hand_qty;
    int32_t hand_price;
  } cases[] = {
      {"catalog entry: Left stays in the quantity", "{LEFT}\"7\"{ENTER}", 7, 1, 500},
      {"hand entry, view G", "{DOWN}{LEFT}\"9.99\"{ENTER}", 1, 1, 999},
      {"hand entry, view P", "{A-F8}{A-F8}{DOWN}{LEFT}\"9.99\"{ENTER}", 1, 1, 999},
      {"hand entry, view T: no price field", "{F4}{DOWN}{LEFT}\"4\"{ENTER}", 1, 4, 500},
      {"back from the price with TAB", "{DOWN}{LEFT}{TAB}\"2\"{ENTER}", 1, 2, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_of(1, {hand("Local history of the county", 1, 500)});
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(entries()[0].quantity, c.qty1);
    EXPECT_EQ(hands()[0].quantity, c.hand_qty);
    EXPECT_EQ(hands()[0].price, c.hand_price);
  }
}

TEST_F(BrowserTest, CdromListColumns) {
  // The CD-ROM titles of the sample catalog.
  std::vector<int32_t> cds;
  const auto& cat = catalog_titles(inst_);
  for (size_t i = 0; i < cat.size() && cds.size() < 3; i++)
    if (cat_is_cdrom_type(cat[i].misc.type)) cds.push_back(static_cast<int32_t>(i + 1));
  ASSERT_EQ(cds.size(), 3u);
  WorkList w;
  w.title_type = '2';
  w.list_number = "1234";
  w.titles = cds;
  write_work_list(inst_, w);
  HeadlessRun r = run_headless(inst_, "", [] { return browse(7, 0, '2'); });
  ASSERT_EQ(r.exit_code, 99);
  EXPECT_NE(r.screen[5].find("QOB #   platform  title"), std::string::npos) << r.screen[5];
  EXPECT_NE(r.screen[5].find("yr  price il   qty"), std::string::npos) << r.screen[5];
  EXPECT_TRUE(shows(r, "explains platforms"));
  for (int k = 0; k < 3; k++) EXPECT_EQ(row_of(r, cds[k]), 6 + k);
}

TEST_F(BrowserTest, PriorityAndMarksOnOneEntry) {
  struct Case {
    const char* keys;
    char mark, priority;
  } cases[] = {
      {"{F9}", 0, 'p'},
      {"{F9}{UP}{F9}", 0, 0},
      {"{F5}{UP}{F9}", '*', 0},          // F9 on a marked entry does nothing
      {"{F9}{UP}{F5}", '*', 'p'},
      {"{F5}{UP}{F9}{F5}", 0, 0},        // and the highlight stays on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(3);
    HeadlessRun r = run(c.keys);
    ASSERT_EQ(r.exit_code, 99);
    std::vector<ListEntry> e = entries();
    EXPECT_EQ(e[0].mark, c.mark);
    EXPECT_EQ(e[0].priority, c.priority);
    EXPECT_EQ(e[1].mark, 0);
  }
}

TEST_F(BrowserTest, CardModeAndEntriesWithoutCard) {
  struct Case {
    const char* keys;
    const char* shown;
    const char* hidden;
  } cases[] = {
      {"{F1}", "ESC exits card.", nullptr},
      {"{F1}{ESC}", "views full title", "ESC exits card."},       // ESC ends card mode
      {"{F1}{PGDN}", "ESC exits card.", nullptr},                 // the next entry's card
      {"{END}{END}{F1}", "title added by hand -- no card to display", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(2, {hand("Local history of the county", 1, 0)});
    HeadlessRun r = run(c.keys);
    EXPECT_EQ(r.exit_code, 99);
    EXPECT_TRUE(shows(r, c.shown));
    if (c.hidden) {
      EXPECT_FALSE(shows(r, c.hidden));
    }
  }
}

TEST_F(BrowserTest, EntryNotInTheCatalogKeepsItsOwnPrice) {
  WorkList w;
  w.list_number = "1234";
  w.titles = {1, 0};
  write_work_list(inst_, w);
  // Its own item number and price, as the list stored them.
  std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
  std::memcpy(&bytes[4096 + 32 + 20], "12345 ", 6);
  int32_t price = 1999;
  std::memcpy(&bytes[4096 + 32 + 28], &price, 4);
  write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"", "----- not in current catalog -----      19.99"},
      {"{DOWN}{F1}", "not in current catalog -- no card to display"},
      {"{A-F8}{A-F8}", "----- not in current catalog -----               19.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun r = run(c.keys);
    EXPECT_EQ(r.exit_code, 99);
    EXPECT_TRUE(shows(r, c.shown));
  }
}

TEST_F(BrowserTest, LeavingWithEscAndTheDialogs) {
  struct Case {
    const char* what;
    int32_t record;
    int changes;
    const char* keys;
    int exit_code;         // 50 + result, or 99 still in the editor
    const char* question;  // on screen at the end, or null
  } cases[] = {
      {"only viewed", 7, 0, "{DOWN}{ESC}", 50, nullptr},
      {"new list changed: question", 0, 1, "{ESC}", 99, "Cancel this list (Y/N)?"},
      {"new list: ENTER keeps N", 0, 1, "{ESC}{ENTER}", 99, nullptr},
      {"new list cancelled", 0, 1, "{ESC}\"Y\"{ENTER}", 50, nullptr},
      {"existing list changed: question", 7, 0, "{F5}{ESC}", 99, "Cancel changes (Y/N)?"},
      {"existing list: changes cancelled", 7, 0, "{F5}{ESC}\"Y\"{ENTER}", 51, nullptr},
      {"existing list: N stays", 7, 0, "{F5}{ESC}\"N\"{ENTER}", 99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_of(3);
    HeadlessRun r = run(c.keys, c.record, c.changes);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.question) {
      EXPECT_TRUE(shows(r, c.question));
    }
  }
}

TEST_F(BrowserTest, CancelDialogsAskInTheValueAttribute) {
  struct Case {
    int32_t record;
    int row, answer_col;  // screen cell of the preset answer
    int key_col;          // the F10 of the text, or -1
  } cases[] = {
      {0, 22, 51, -1},  // " Cancel this list (Y/N)?  "
      {7, 23, 40, 41},  // " Cancel changes (Y/N)?  ", F10 on the row above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    list_of(3);
    HeadlessRun r = run_headless(inst_, "{F5}{ESC}", [&] {
      vid_current_window();
      vid_role[VID_ROLE_OTHER_FIELDS] = 0x1e;
      vid_role[VID_ROLE_CURRENT_FIELD] = 0x70;
      vid_role[VID_ROLE_MSG_BACKGROUND] = 0x07;
      return browse(c.record, 0, '1');
    });
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(r.attr(c.row, c.answer_col), 0x1e);
    if (c.key_col >= 0) {
      EXPECT_EQ(r.attr(c.row - 2, c.key_col), 0x1e);
      EXPECT_EQ(r.attr(c.row - 2, c.key_col - 2), 0x07);
    }
  }
}

TEST_F(BrowserTest, SavingANewListCreatesIt) {
  list_of(2, {hand("Local history of the county", 1, 0)}, "   -");
  HeadlessRun r = run("{F10}\"Spring order\"{DOWN}\"For the branch\"{F10}", 0, 1);
  ASSERT_EQ(r.exit_code, 53);
  ListHeader h = read_header(inst_.host("LISTS/1001.LST"));
  EXPECT_EQ(std::string(h.dir.list_number, 4), "1001");
  EXPECT_EQ(std::string(h.dir.name, 12), "Spring order");
  EXPECT_EQ(std::string(h.dir.notes[0], 14), "For the branch");
  EXPECT_EQ(std::string(h.dir.created, 6), "261227");
  EXPECT_EQ(read_entries(inst_.host("LISTS/1001.LST")).size(), 2u);
  EXPECT_EQ(read_hands(inst_.host("LISTS/1001.ODO")).size(), 1u);
  std::string dir = read_all(inst_.host("FILES/QOBHEAD.DAT"));
  ASSERT_EQ(dir.size(), 2u * 4096);
  EXPECT_EQ(dir.substr(4096 + 46, 12), "Spring order");
  EXPECT_FALSE(fs::exists(inst_.host("TEMP/$$$$$$$$.1")));
}

TEST_F(BrowserTest, SavingAnExistingListKeepsItInTheWorkFiles) {
  struct Case {
    const char* keys;
    int exit_code;
    const char* name;
  } cases[] = {
      {"{F10}\"Renamed\"{F10}", 53, "Renamed"},
      {"{F10}\"Renamed\"{ESC}", 99, ""},  // ESC in the name editor: back to the list
      {"{F10}{F10}", 53, ""},                 // saved without a change of name
      // ENTER on an empty note with only empty notes below goes to the
      // save prompt, where F10 saves.
      {"{F10}\"Renamed\"{ENTER}{ENTER}{F10}", 53, "Renamed"},
      {"{F10}\"Renamed\"{ENTER}{ENTER}{ENTER}", 99, nullptr},  // the notice at the prompt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(2);
    std::string before = read_all(inst_.host("TEMP/$$$$$$$$.1"));
    HeadlessRun r = run(c.keys, 7, 0);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (!c.name) {
      EXPECT_TRUE(shows(r, "up-arrow or F10 or ESC"));
      continue;
    }
    if (!c.name[0]) {
      EXPECT_EQ(read_all(inst_.host("TEMP/$$$$$$$$.1")), before);  // nothing written
    }
    ListHeader h = header();
    std::string name(h.dir.name, 40);
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), c.name);
    EXPECT_FALSE(fs::exists(inst_.host("LISTS/1001.LST")));
  }
}

TEST_F(BrowserTest, NameDialogOpensOnTheSavePromptForANamedList) {
  struct Case {
    const char* name;  // stored at the start of the list name
    bool at_prompt;
  } cases[] = {
      {"", false},
      {"Spring order", true},
      {"\x82t\x82", true},  // a name that begins with an accented letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list_of(2);
    std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
    bytes.replace(46, std::strlen(c.name), c.name);
    write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
    HeadlessRun r = run("{F10}");
    ASSERT_EQ(r.exit_code, 99);
    EXPECT_EQ(shows(r, "save, up-arrow change:"), c.at_prompt);
  }
}

TEST_F(BrowserTest, NameDialogLineKeys) {
  // Which line an "x" typed after the keys lands on: 0 the name, 1-5 the notes.
  struct Case {
    const char* named;  // the list's name beforehand, or null
    const char* keys;
    int line;
  } cases[] = {
      {nullptr, "{PGDN}", 5},
      {nullptr, "{DOWN}{DOWN}{PGUP}", 1},
      {nullptr, "{DOWN}{PGUP}", 0},
      {nullptr, "{DOWN}{DOWN}{HOME}", 0},
      {nullptr, "{TAB}{TAB}{S-TAB}", 1},
      {nullptr, "{END}{PGDN}{UP}", 5},  // PgDn on the save prompt stays there
      {"Spring", "{UP}", 5},           // a named list opens on the save prompt
      {"Spring", "{PGUP}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(2);
    if (c.named) {
      std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
      bytes.replace(46, std::strlen(c.named), c.named);
      write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
    }
    HeadlessRun r = run(std::string("{F10}") + c.keys + "\"x\"{F10}");
    ASSERT_EQ(r.exit_code, 53);
    ListHeader h = header();
    for (int k = 0; k <= 5; k++) {
      const char* field = k == 0 ? h.dir.name : h.dir.notes[k - 1];
      EXPECT_EQ(field[0] == 'x', k == c.line) << k;
    }
  }
}

TEST_F(BrowserTest, NameDialogSavePrompt) {
  // Distinct roles, so that the prompt's colours can be told apart.
  auto run_with_roles = [&](const std::string& keys) {
    return run_headless(inst_, keys, [] {
      vid_current_window();
      vid_role[VID_ROLE_INSTRUCTIONS] = 0x3b;
      vid_role[VID_ROLE_FIELD_NAMES] = 0x07;
      vid_role[VID_ROLE_FKEYS] = 0x4f;
      return browse(7, 0, '1');
    });
  };
  list_of(2);
  // A typed key at the prompt: the notice, then its '*' is cleared and the
  // prompt stays (also while a note line is edited).
  for (const char* keys : {"{F10}{END}\"x\"{ENTER}", "{F10}{END}{UP}"}) {
    SCOPED_TRACE(keys);
    HeadlessRun r = run_with_roles(keys);
    ASSERT_EQ(r.exit_code, 99);
    size_t at = r.screen[21].find("F10 save, up-arrow change:");
    ASSERT_NE(at, std::string::npos) << r.screen[21];
    EXPECT_EQ(r.screen[21].substr(at + 26, 10), std::string(10, ' '));
    EXPECT_EQ(r.attr(21, 9), 0x4f);  // F10: the F-keys role
    EXPECT_EQ(r.attr(21, 13), 0x3b);  // "save": the instructions role
    EXPECT_EQ(r.attr(21, 37), 0x3b);
  }
}

TEST_F(BrowserTest, NameDialogKeepsTextItCannotShow) {
  // A converted list's name with an accented letter: the entry shows it up
  // to that letter; passing over the line keeps it whole, typing replaces it.
  struct Case {
    const char* keys;
    const char* name;
  } cases[] = {
      {"{HOME}{DOWN}{F10}", "Caf\x82 books"},
      {"{HOME}{END}{F10}", "Caf\x82 books"},
      {"{HOME}\"s\"{F10}", "sCaf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(2);
    std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
    bytes.replace(46, 10, "Caf\x82 books");
    write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
    HeadlessRun r = run(std::string("{F10}") + c.keys);
    ASSERT_EQ(r.exit_code, 53);
    std::string name(header().dir.name, 40);
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), c.name);
  }
}

TEST_F(BrowserTest, EmptyListMenus) {
  struct Case {
    int32_t record;
    int changes;
    const char* keys;
    int exit_code;
    const char* text;
  } cases[] = {
      {0, 0, "", 99, "No titles on this list."},
      {0, 0, "{ESC}", 50, nullptr},
      {7, 1, "", 99, "All titles have been deleted from this list."},
      {7, 1, "{ESC}\"Y\"{ENTER}", 51, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of(0);
    HeadlessRun r = run(c.keys, c.record, c.changes);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.text) {
      EXPECT_TRUE(shows(r, c.text));
    }
  }
}

TEST_F(BrowserTest, ListOfAnotherCatalogGoesToConversion) {
  // A stand-in conversion program records the arguments it was given.
  fs::path conv = inst_.host("PROG/QOBCONV");
  write_all(conv, "#!/bin/sh\nprintf '%s|' \"$@\" > args.txt\n");
  fs::permissions(conv, fs::perms::owner_all);
  WorkList w;
  w.list_number = "1234";
  w.catalog_id = "940101";
  w.titles = {1, 2};
  write_work_list(inst_, w);
  HeadlessRun r = run("");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_all(inst_.host("args.txt")), "0|3|32|DO_CONVERT|940101|PARTIAL_ONLY|");
}

}  // namespace
