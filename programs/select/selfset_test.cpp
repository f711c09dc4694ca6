// QOBSELF as a program, headless, on a sample installation: the tree of the
// sample catalog in both search modes, a series saved as a list, the F1
// descriptions, and small hand-made set files for the edge cases; then the
// parts of the set-file reader that work without the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "programs/select/setfile.h"
#include "services/codetab.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;

namespace {

// The screen the last {DUMP} took, or the last screen of all.
std::string last_screen(const std::string& s) {
  size_t at = s.rfind("=== ");
  return at == std::string::npos ? s : s.substr(at);
}

std::vector<std::string> dumps(const std::string& s) {
  std::vector<std::string> out;
  for (size_t at = s.find("=== "); at != std::string::npos;) {
    size_t next = s.find("\n=== ", at + 1);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return out;
}

// The screen row of a dump that holds text, or "".
std::string row_with(const std::string& dump, const std::string& text) {
  size_t at = dump.find(text);
  if (at == std::string::npos) return "";
  size_t begin = dump.rfind('\n', at) + 1, end = dump.find('\n', at);
  return dump.substr(begin, end - begin);
}

// A series row as the tree draws it: 11 blanks, the title with its
// interest level in 47, count and price, then " (F1)" or blanks.
std::string series_row(const std::string& title, const char* count, const char* price, bool f1) {
  std::string t = title;
  t.resize(47, ' ');
  return "║" + std::string(11, ' ') + t + count + price + (f1 ? "  (F1) ║" : "       ║");
}

int32_t get32(const std::string& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

int16_t get16(const std::string& b, size_t at) {
  int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

void put32(std::string& b, int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

// Item numbers (6 characters as stored) of the sample books with a subject
// heading beginning with `subject`: the reference for a series list.
std::set<std::string> sample_items_with_subject(const std::string& subject) {
  std::ifstream in(std::string(QOB_SOURCE_DIR) + "/tools/sample-titles.txt");
  std::set<std::string> items;
  std::string line, item;
  bool match = false, cdrom = false;
  auto finish = [&] {
    if (match && !cdrom && !item.empty()) items.insert(item);
    match = cdrom = false;
    item.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty()) finish();
    if (line.rfind("subject: " + subject, 0) == 0) match = true;
    if (line.rfind("platform:", 0) == 0) cdrom = true;
    if (line.rfind("item: ", 0) == 0) {
      item = line.substr(6, 6);
      if (item[5] == '-') item[5] = ' ';
    }
  }
  finish();
  return items;
}

class SeriesSelection : public SampleInstallTest {
 protected:
  fs::path saved_list() {
    fs::path list;
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().extension() == ".LST" && e.path().filename() != "0000.LST") list = e.path();
    return list;
  }
  std::string title_record(int32_t t) {
    std::string titles = slurp(qob_ / "FIXED" / "BOOKTITL.DAT");
    return titles.substr(static_cast<size_t>(t - 1) * 160, 160);
  }
};

// Keys from the catalog menu down to the series under "The human body": its
// level 4 holds one heading without text and is passed over.
const char kToHumanBody[] =
    "{ENTER}"         // book catalogs
    "{ENTER}"         // NONFICTION
    "{ENTER}"         // Science and nature
    "{ENTER}"         // Life sciences
    "{DOWN}{ENTER}";  // The human body

// Both search modes reach the same series, pass over the level without a
// heading on the way down and on the way back up, and make the same list:
// the books of the subject, each once, with their catalog data.
TEST_F(SeriesSelection, BothModesWalkTheTreeToTheSameList) {
  struct Case {
    const char* what;
    const char* mode_keys;  // at level 0
    const char* notice;
  } cases[] = {
      {"LOOK-UP", "{A-F4}{DUMP}{ENTER}", "already in LOOK-UP search mode"},
      {"POINTER", "{A-F3}{DUMP}{ENTER}", "switching to POINTER searching"},
  };
  std::set<std::string> expected = sample_items_with_subject("Human body");
  ASSERT_EQ(expected.size(), 7u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "screen.txt");
    fs::remove(qob_ / "FILES" / "QOBHEAD.DAT");
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().filename() != "0000.LST" && e.path().filename() != "0000.ODO") fs::remove(e.path());
    std::string keys = std::string("{ENTER}{DUMP}") + c.mode_keys + (kToHumanBody + 7) +
                       "{DUMP}"                   // the series level
                       "{F9}{DUMP}"               // up past the level without heading
                       "{ENTER}"                  // The human body again
                       "{ENTER}{ENTER}{DUMP}"     // Your amazing body; the Do Not Exceed notice
                       "{F10}\"HUMAN BODY\"{F10}"  // saved
                       "{DUMP}{ESC}";
    EXPECT_EQ(run("QOBSELF 3 3", keys), 99);
    std::vector<std::string> d = dumps(screens());
    ASSERT_GE(d.size(), 7u);
    EXPECT_NE(d[0].find("NONFICTION FOR CHILDREN AND YOUNG ADULTS"), std::string::npos) << d[0];
    EXPECT_NE(d[1].find(c.notice), std::string::npos) << d[1];
    // The series level: the path, its empty heading left out, the series.
    const std::string& series = d[2];
    EXPECT_EQ(row_with(series, "The human body"), "║       The human body" + std::string(78 - 21, ' ') + "║")
        << series;
    EXPECT_EQ(row_with(series, "Your amazing body"),
              series_row("Your amazing body  Elementary grades", "    7", "   96.20", true))
        << series;
    EXPECT_EQ(row_with(series, "Food and health"),
              series_row("Food and health  Intermediate grades", "    5", "   63.75", false));
    // F9 climbed to level 3, past the level passed over.
    EXPECT_EQ(row_with(d[3], "Animals").rfind("║       Animals  ", 0), 0u) << d[3];
    EXPECT_NE(row_with(d[3], "The human body"), "") << d[3];
    // The editor with the series title as caption.
    EXPECT_EQ(row_with(d[4], "Your amazing body").rfind("║ Your amazing body ", 0), 0u) << d[4];
    EXPECT_NE(d[4].find("titles 7"), std::string::npos) << d[4];
    EXPECT_NE(d[5].find("Food and health"), std::string::npos) << d[5];  // back at the series

    fs::path list = saved_list();
    ASSERT_FALSE(list.empty());
    std::string l = slurp(list);
    ASSERT_EQ(l.size(), 4096u + 32u * 7);
    EXPECT_EQ(l.substr(46, 10), "HUMAN BODY");
    EXPECT_EQ(l[466], '1');
    EXPECT_EQ(l.substr(375, 5), "    7");
    EXPECT_EQ(l.substr(380, 6), "     7");
    EXPECT_EQ(l.substr(386, 10), "     96.20");
    std::set<std::string> items;
    int32_t paperbacks = 0;
    for (size_t k = 0; k < 7; k++) {
      std::string e = l.substr(4096 + 32 * k, 32);
      int32_t t = get32(e, 0);
      std::string rec = title_record(t);
      EXPECT_EQ(e.substr(20, 6), rec.substr(0, 6));
      items.insert(e.substr(20, 6));
      EXPECT_EQ(get32(e, 4), -1);
      EXPECT_EQ(get16(e, 16), 1);
      int32_t price = (uint8_t)rec[16] | (uint8_t)rec[17] << 8 | (uint8_t)rec[18] << 16;
      EXPECT_EQ(get32(e, 28), price);
      EXPECT_EQ(get16(e, 26), rec[15] == 'P' ? 1 : 0) << rec.substr(48, 30);
      paperbacks += rec[15] == 'P';
      if (k == 0) {
        EXPECT_EQ(l.substr(301, 50), rec.substr(48, 50));
      }
    }
    EXPECT_EQ(items, expected);
    EXPECT_EQ(std::atoi(l.substr(455, 5).c_str()), paperbacks);
    EXPECT_FALSE(work_file(1));
  }
}

// F1 shows the description of a heading or a series in lines of at most 46
// characters and waits for a key; an entry without one shows nothing.
TEST_F(SeriesSelection, F1ShowsDescriptions) {
  run("QOBSELF 3 3",
      "{ENTER}{DUMP}{F1}{DUMP}{ENTER}"  // NONFICTION's description
      "{DOWN}{DOWN}{F1}{DUMP}"          // SPANISH LANGUAGE MATERIALS has none
      "{UP}{ENTER}{DOWN}{ENTER}{ENTER}{F1}{DUMP}{ESC}");  // Willow Creek mysteries
  std::vector<std::string> d = dumps(screens());
  ASSERT_GE(d.size(), 4u);
  EXPECT_NE(d[0].find("F1 views description (if available)."), std::string::npos) << d[0];
  EXPECT_NE(row_with(d[0], "NONFICTION").find("(F1)"), std::string::npos) << d[0];
  EXPECT_EQ(row_with(d[0], "SPANISH").find("(F1)"), std::string::npos) << d[0];
  // The description window over columns 31-78: lines from column 1.
  auto text_of = [](const std::string& row) {
    size_t bar = row.rfind("║ ", row.size() - 4);
    return row.substr(bar + 4, row.size() - bar - 4 - 4);  // the 46 columns after "║ "
  };
  EXPECT_EQ(text_of(row_with(d[1], "Information books")), "Information books from the primary grades     ")
      << d[1];
  EXPECT_EQ(text_of(row_with(d[1], "through high")), "through high school, grouped by subject. Each ");
  EXPECT_NE(d[1].find("║ ENTER:"), std::string::npos);
  EXPECT_EQ(d[2].find("Information books"), std::string::npos) << d[2];
  // A blank just after the 46th character still breaks there.
  EXPECT_EQ(text_of(row_with(d[3], "Eight mysteries")), "Eight mysteries solved by the young detectives")
      << d[3];
  EXPECT_EQ(text_of(row_with(d[3], "of Willow Creek")).substr(0, 9), "of Willow") << d[3];
}

// The catalog menu: ESC goes back to the menu, the audiovisual catalog to
// QOASELF with the same items (QOASELF itself, then a stand-in that shows
// its command line).
TEST_F(SeriesSelection, CatalogMenuWaysOut) {
  run("QOBSELF 3 3 NO_DNE_MSG", "{DUMP}{UP}{ENTER}{DUMP}");
  std::string s = screens();
  EXPECT_NE(s.find("(option not available for CD-ROMs)"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOASELF 3 3 NO_DNE_MSG\n"), std::string::npos) << s;
  EXPECT_NE(s.find("=== QOASELF"), std::string::npos) << s;

  fs::path args = root_ / "args.txt";
  {
    std::ofstream av(qob_ / "FIXED" / "QOASELF");
    av << "#!/bin/sh\necho \"QOASELF $*\" > " << args.string() << "\n";
  }
  fs::permissions(qob_ / "FIXED" / "QOASELF", fs::perms::owner_all);
  fs::remove(root_ / "screen.txt");
  run("QOBSELF 6 2 NO_DNE_MSG", "\"X\"{DUMP}{ENTER}{END}{ENTER}");
  EXPECT_EQ(slurp(args), "QOASELF 6 2 NO_DNE_MSG\n");
  s = screens();
  EXPECT_NE(s.find("arrows or ENTER or ESC"), std::string::npos) << s;
  EXPECT_NE(s.find("Loading audiovisual program ....."), std::string::npos) << s;

  fs::remove(root_ / "screen.txt");
  run("QOBSELF", "{ESC}");
  s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("Loading main program"), std::string::npos);
}

// The whole road as a new user takes it: main menu item 3, the book catalog,
// down to a series, the list saved, back in the main menu on item 3.
TEST_F(SeriesSelection, WholeRoadFromTheMenu) {
  int rc = run("QOBMENU",
               "{DOWN}{DOWN}{ENTER}"     // Select by series/subject
               "{ENTER}"                 // book catalogs
               "{DOWN}{ENTER}"           // FICTION
               "{DOWN}{ENTER}"           // Novels
               "{ENTER}"                 // Mystery and adventure: levels 3 and 4 passed over
               "{ENTER}"                 // Willow Creek mysteries
               "{ENTER}"                 // the Do Not Exceed notice
               "\"3\"{ENTER}"            // three copies of the first
               "{F10}\"WILLOW CREEK\"{F10}"
               "{ESC}");                 // back to the main menu
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBSELF 3 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 NO_DNE_MSG\n"), std::string::npos) << s;
  std::string last = last_screen(s);
  EXPECT_NE(last.find("=== QOBMENU"), std::string::npos) << last;
  fs::path list = saved_list();
  ASSERT_FALSE(list.empty()) << s;
  std::string l = slurp(list);
  ASSERT_EQ(l.size(), 4096u + 32u * 8);
  EXPECT_EQ(l.substr(46, 12), "WILLOW CREEK");
  EXPECT_EQ(l.substr(380, 6), "    10");
  EXPECT_EQ(get16(l, 4096 + 16), 3);
  // The series in reading order: volume 1 first.
  EXPECT_EQ(title_record(get32(l, 4096)).substr(48, 30), "The Secret of the Silver Fox  ");
  std::string head = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  EXPECT_NE(head.find("WILLOW CREEK"), std::string::npos);
  for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
}

// ---------------------------------------------------------------------------
// Hand-made set files
// ---------------------------------------------------------------------------

// A small tree: level 0 one short heading (passed over), level 1 "Alpha"
// and a heading without children, levels 2 and 3 one empty heading each,
// level 4 "Beta heading" (passed over), then three series: one of exactly
// 82 characters with a title number outside the catalog and one of a book
// (POINTER) or an item not in the catalog (LOOK-UP); one without a title
// and with a one-character description; one without titles.
struct SetFixture {
  std::string dat, idx, bkx, bookfile;
  int32_t buffer_size = 200;
  std::vector<std::string> items;  // of titles 1..3

  std::string series_line(const char* code, const char* title, int count, const char* desc) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " %-4.4s%-60.60s%-5.5s%5d%7d%s", code, title, "EL", count, 1995, desc);
    return buf;
  }
  void write(const fs::path& fixed) {
    struct Rec {
      int32_t pointer_child, lookup_child;
      std::string line;
    };
    std::vector<Rec> recs = {
        {0, 0, ""},                        // 1: the buffer size (below)
        {4, 4, " TOP"},                    // 2
        {6, 6, ""},                        // 3 closing level 0
        {7, 7, " Alpha"},                  // 4
        {8, 8, " No children"},            // 5
        {8, 8, ""},                        // 6 closing level 1
        {9, 9, " "},                       // 7
        {10, 10, ""},                      // 8
        {11, 11, ""},                      // 9
        {12, 12, ""},                      // 10
        {13, 13, " Beta heading"},         // 11
        {16, 16, ""},                      // 12
        {17, 1, series_line("S001", "Short series", 2, "")},  // 13
        {19, 3, series_line("S002", "", 2, "x")},             // 14
        {21, 5, series_line("S003", "Empty series", 0, "")},  // 15
        {21, 6, ""},                                          // 16 closing level 5
    };
    idx.clear();
    bkx.clear();
    dat = "unused\r\n";
    for (size_t i = 0; i < recs.size(); i++) {
      int32_t offset = static_cast<int32_t>(dat.size());
      if (i == 0) offset = buffer_size;
      else dat += recs[i].line + "\r\n";
      put32(idx, recs[i].pointer_child);
      put32(idx, offset);
      put32(bkx, recs[i].lookup_child);
      put32(bkx, offset);
    }
    for (int32_t t : {1, 99999, 2, 3}) put32(idx, t), put32(idx, 0);  // records 17-20
    bookfile = "S001" + items[0] + "S001ZZZZZZ" + "S002" + items[1] + "S002" + items[2] + "S999" + items[0];
    std::ofstream(fixed / "SETFILE.DAT", std::ios::binary) << dat;
    std::ofstream(fixed / "SETFILE.IDX", std::ios::binary) << idx;
    std::ofstream(fixed / "SETFILE.BKX", std::ios::binary) << bkx;
    std::ofstream(fixed / "BOOKFILE.DAT", std::ios::binary) << bookfile;
  }
};

class SetFixtureTest : public SeriesSelection {
 protected:
  SetFixture fx;
  void SetUp() override {
    SeriesSelection::SetUp();
    for (int32_t t = 1; t <= 3; t++) fx.items.push_back(title_record(t).substr(0, 6));
  }
};

// The short heading alone at level 0 and the empty and short ones at levels
// 2 to 4 are passed over both ways; a heading or a series without children
// says so and stays; the 82-character series line has no description, the
// 83-character one has; a series without a title shows the level-4 heading;
// titles the catalog does not have are left out of the list.
TEST_F(SetFixtureTest, PassedOverLevelsEmptyHeadingsAndLeftOutTitles) {
  struct Case {
    const char* what;
    bool lookup_files;  // SETFILE.BKX present
  } cases[] = {
      {"LOOK-UP", true},
      {"POINTER", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx.write(qob_ / "FIXED");
    if (!c.lookup_files) fs::remove(qob_ / "FIXED" / "SETFILE.BKX");
    fs::remove(root_ / "screen.txt");
    int rc = run("QOBSELF 3 3 NO_DNE_MSG",
                 "{ENTER}{DUMP}"                  // level 1 at once
                 "{DOWN}{ENTER}{DUMP}{ENTER}"     // No children: the notice
                 "{UP}{ENTER}{DUMP}"              // Alpha: down to the series
                 "{END}{ENTER}{DUMP}{ENTER}"      // Empty series: the notice
                 "{HOME}{ENTER}{HOME}{DUMP}{ESC}"  // Short series: the list
                 "{F9}{DUMP}"                     // back at level 1
                 "{F9}");                         // level 0 passed over: the end
    EXPECT_EQ(rc, 99);
    std::string s = screens();
    std::vector<std::string> d = dumps(s);
    ASSERT_GE(d.size(), 7u) << s;
    EXPECT_NE(d[0].find("║ TOP"), std::string::npos) << d[0];
    EXPECT_NE(d[0].find("║   Alpha"), std::string::npos) << d[0];
    EXPECT_NE(d[1].find("no entries under this heading"), std::string::npos) << d[1];
    const std::string& series = d[2];
    EXPECT_EQ(row_with(series, "Beta heading").rfind("║     Beta heading  ", 0), 0u) << series;
    EXPECT_EQ(row_with(series, "Short series"),
              series_row("Short series  Elementary grades", "    2", "   19.95", false))
        << series;
    EXPECT_EQ(row_with(series, "Beta heading  Elementary"),
              series_row("Beta heading  Elementary grades", "    2", "   19.95", true))
        << series;
    EXPECT_NE(d[3].find("no entries under this heading"), std::string::npos) << d[3];
    EXPECT_NE(d[4].find("║ Short series"), std::string::npos) << d[4];
    EXPECT_NE(d[4].find("titles 1 "), std::string::npos) << d[4];
    EXPECT_NE(d[5].find("║   Alpha"), std::string::npos) << d[5];
    EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 NO_DNE_MSG\n"), std::string::npos) << s;
    if (!c.lookup_files) {
      EXPECT_FALSE(fs::exists(qob_ / "FIXED" / "SETFILE.BKX"));
    }
  }
}

// ESC while the titles are looked up drops the list: the series are shown
// again and the list editor never runs.
TEST_F(SetFixtureTest, EscDuringTheLookUpDropsTheList) {
  fx.write(qob_ / "FIXED");
  EXPECT_EQ(run("QOBSELF 3 3", "{ENTER}{ENTER}{ENTER}{ESC-AFTER 0}{DUMP}{ESC}"), 99);
  std::string s = screens();
  std::vector<std::string> d = dumps(s);
  ASSERT_GE(d.size(), 2u) << s;
  EXPECT_NE(d[0].find("Short series  Elementary grades"), std::string::npos) << d[0];
  EXPECT_EQ(s.find("tot qty"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 \n"), std::string::npos) << s;
  EXPECT_FALSE(work_file(1));
}

// Only SETFILE.IDX, or a SETFILE.BKX one byte short: POINTER searching, and
// alt-F4 says LOOK-UP is not available; neither index usable, or a damaged
// first record: the system error, and no file is created.
TEST_F(SetFixtureTest, SearchModesAndUnusableIndexes) {
  struct Case {
    const char* what;
    int bkx_size;   // -1 removed, else cut to this size (0 keeps it whole)
    int idx_size;   // the same for SETFILE.IDX
    int32_t buffer_size;
    const char* expect;
    int rc;
    const char* env = "";
  } cases[] = {
      {"only the POINTER index", -1, 0, 200, "LOOK-UP searching not available", 99},
      {"LOOK-UP index of 111 bytes", 111, 0, 200, "LOOK-UP searching not available", 99},
      {"both modes", 0, 0, 200, "switching to POINTER searching", 99},
      {"no usable index", 111, 119, 200, "File not found or too short", 3},
      {"a line buffer of 0", 0, 0, 0x10000, "Index corrupt", 3},
      {"a line buffer shorter than a line", -1, 0, 2, "LOOK-UP searching not available", 99},
      {"no memory for the line buffer", 0, 0, 30000, "Memory allocation for set file", 3, "QOB_FAR_LIMIT=20000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx.buffer_size = c.buffer_size;
    fx.write(qob_ / "FIXED");
    auto cut = [&](const char* name, int size) {
      fs::path p = qob_ / "FIXED" / name;
      if (size < 0) fs::remove(p);
      else if (size > 0) fs::resize_file(p, static_cast<uintmax_t>(size));
    };
    cut("SETFILE.BKX", c.bkx_size);
    cut("SETFILE.IDX", c.idx_size);
    fs::remove(root_ / "screen.txt");
    std::string idx = slurp(qob_ / "FIXED" / "SETFILE.IDX");
    int rc = run("QOBSELF 3 3", "{ENTER}{A-F4}{DUMP}{ENTER}{A-F3}{DUMP}{ENTER}{UP}{ENTER}{DUMP}{ENTER}", c.env);
    EXPECT_EQ(rc, c.rc);
    std::string s = screens();
    EXPECT_NE(s.find(c.expect), std::string::npos) << s;
    EXPECT_EQ(slurp(qob_ / "FIXED" / "SETFILE.IDX"), idx);
    if (c.rc == 99) {
      EXPECT_NE(s.find("Short series"), std::string::npos) << s;
    }
    if (c.bkx_size < 0) {
      EXPECT_FALSE(fs::exists(qob_ / "FIXED" / "SETFILE.BKX"));  // never created
    }
  }
}

// Screen row r of a dump (0-24).
std::string screen_row(const std::string& dump, int r) {
  size_t at = dump.find('\n');
  for (int i = 0; i < r && at != std::string::npos; i++) at = dump.find('\n', at + 1);
  if (at == std::string::npos) return "";
  size_t end = dump.find('\n', at + 1);
  return dump.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// A top level of 25 headings without children, each with a description
// that names it: more than the 18 rows of level 0.
TEST_F(SeriesSelection, CursorKeysScrollALongLevel) {
  std::string dat, idx;
  put32(idx, 0), put32(idx, 120);
  for (int h = 1; h <= 25; h++) {
    char line[128];
    std::snprintf(line, sizeof line, " Heading %02d%71sAbout heading %02d\r\n", h, "", h);
    put32(idx, 28), put32(idx, static_cast<int32_t>(dat.size()));
    dat += line;
  }
  put32(idx, 28), put32(idx, 0);
  std::ofstream(qob_ / "FIXED" / "SETFILE.DAT", std::ios::binary) << dat;
  std::ofstream(qob_ / "FIXED" / "SETFILE.IDX", std::ios::binary) << idx;
  fs::remove(qob_ / "FIXED" / "SETFILE.BKX");
  std::string down18;
  for (int i = 0; i < 18; i++) down18 += "{DOWN}";
  run("QOBSELF 3 3",
      "{ENTER}{DUMP}" + down18 + "{DUMP}{F1}{DUMP}{ENTER}"  // 0 1 2
      "{PGUP}{F1}{DUMP}{ENTER}{PGUP}{F1}{DUMP}{ENTER}"       // 3 4
      "{END}{DUMP}{F1}{DUMP}{ENTER}"                         // 5 6
      "{PGUP}{PGUP}{F1}{DUMP}{ENTER}{PGDN}{F1}{DUMP}{ENTER}" // 7 8
      "{PGDN}{DUMP}{UP}{F1}{DUMP}{ENTER}{ENTER}{DUMP}{ESC}"); // 9 10 11
  std::vector<std::string> d = dumps(screens());
  ASSERT_GE(d.size(), 12u);
  // Window row r is screen row r + 2; the arrows stand in column 71.
  auto first = [&](int k) { return screen_row(d[k], 3).substr(4, 10); };
  auto last = [&](int k) { return screen_row(d[k], 20).substr(4, 10); };
  auto up_arrow = [&](int k) { return screen_row(d[k], 2).find("↑") != std::string::npos; };
  auto down_arrow = [&](int k) { return screen_row(d[k], 21).find("↓") != std::string::npos; };
  auto current = [&](int k) {
    size_t at = d[k].find("About heading ");
    return at == std::string::npos ? std::string() : d[k].substr(at + 14, 2);
  };
  EXPECT_EQ(first(0), "Heading 01") << d[0];
  EXPECT_EQ(last(0), "Heading 18");
  EXPECT_FALSE(up_arrow(0));
  EXPECT_TRUE(down_arrow(0)) << d[0];
  EXPECT_EQ(first(1), "Heading 02") << d[1];  // scrolled by one row
  EXPECT_EQ(last(1), "Heading 19");
  EXPECT_TRUE(up_arrow(1)) << d[1];
  EXPECT_TRUE(down_arrow(1));
  EXPECT_EQ(current(2), "19");
  EXPECT_EQ(current(3), "02");  // PgUp: to the top row
  EXPECT_EQ(current(4), "01");  // PgUp again: a window up, not past the first
  EXPECT_EQ(first(5), "Heading 08") << d[5];
  EXPECT_EQ(last(5), "Heading 25");
  EXPECT_TRUE(up_arrow(5));
  EXPECT_FALSE(down_arrow(5));
  EXPECT_EQ(current(6), "25");
  EXPECT_EQ(current(7), "01");
  EXPECT_EQ(current(8), "18");  // PgDn: to the bottom row
  EXPECT_EQ(first(9), "Heading 08") << d[9];  // PgDn again: never past the last
  EXPECT_EQ(current(10), "24");
  EXPECT_NE(d[11].find("no entries under this heading"), std::string::npos) << d[11];
}

// ---------------------------------------------------------------------------
// The reader's pieces
// ---------------------------------------------------------------------------

class SetLines : public ::testing::Test {
 protected:
  void SetUp() override {
    static const char kTable[] =
        "$$$$$$$ Set interest levels\r\n"
        "PR  PRIM   Primary grades\r\n"
        "YA  YADLT  Young adult and adult readers of all kinds\r\n";
    cat_parse_table_text(kTable, sizeof kTable - 1);
  }
  void TearDown() override { cat_free_tables(); }
};

TEST_F(SetLines, SeriesLinesSplitAndTitlesTakeTheirInterestLevel) {
  struct Case {
    const char* title;
    const char* interest;
    const char* shown;
  } cases[] = {
      {"Sharks", "PR-EL", "Sharks  Primary grades"},
      {"", "PR", "Heading above  Primary grades"},
      // Title and description together 46 or more: the abbreviation.
      {"A series title of exactly thirty-two", "PR", "A series title of exactly thirty-two  PRIM"},
      {"Sharks of the world", "YA", "Sharks of the world  YADLT"},
      // 44 characters or more: the title alone.
      {"A title of forty-four characters, no room!!!", "PR", "A title of forty-four characters, no room!!!"},
      {"Unknown level", "ZZ", "Unknown level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    char line[128];
    int len = std::snprintf(line, sizeof line, " S001%-60.60s%-5.5s%5d%7d", c.title, c.interest, 12, 123456);
    SetEntry e;
    set_split_line(line, len, SET_SERIES_LEVEL, &e);
    EXPECT_EQ(std::string(e.code, 4), "S001");
    EXPECT_EQ(e.count, 12);
    EXPECT_EQ(e.price, 123456);
    EXPECT_STREQ(e.desc, "");
    char out[48];
    set_series_title(e, "Heading above", out);
    EXPECT_EQ(std::string(out), (c.shown + std::string(47, ' ')).substr(0, 47));
  }
  // A short line leaves the later fields empty; a long one has a description.
  SetEntry e;
  set_split_line(" S002Half", 9, SET_SERIES_LEVEL, &e);
  EXPECT_STREQ(e.title, "Half");
  EXPECT_EQ(e.count, 0);
  std::string heading = " " + std::string(81, 'h') + "About it";
  set_split_line(heading.c_str(), static_cast<int>(heading.size()), 0, &e);
  EXPECT_EQ(std::string(e.heading), std::string(69, 'h'));
  EXPECT_STREQ(e.desc, "About it");
}

TEST(SetDescription, LinesBreakAfterBlanksThenPunctuation) {
  struct Case {
    std::string text;
    int shown, consumed;
  } cases[] = {
      {"short", 5, 5},
      {std::string(46, 'a'), 46, 46},
      {std::string(30, 'a') + " " + std::string(30, 'b'), 30, 31},
      {std::string(46, 'a') + " b", 46, 47},
      {std::string(47, 'a') + " b", 46, 46},
      {std::string(20, 'a') + "-" + std::string(40, 'b'), 21, 21},
      {std::string(10, 'a') + " " + std::string(20, 'b') + "/" + std::string(30, 'c'), 10, 11},
      {std::string(60, 'a'), 46, 46},
  };
  for (const Case& c : cases) {
    int consumed = -1;
    EXPECT_EQ(set_desc_piece(c.text.c_str(), static_cast<int>(c.text.size()), &consumed), c.shown) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

}  // namespace
