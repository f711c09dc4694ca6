// The criteria program and the search engine run as programs, headless, on
// a sample installation: key scripts in, screen dumps and files out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sample_install_testing.h"
#include <vector>

namespace fs = std::filesystem;

namespace {

class Programs : public SampleInstallTest {};

TEST_F(Programs, EscDuringTheScanGoesBackToTheCriteria) {
  // Books, no criteria: F10 starts a full scan, which ESC cancels.
  int rc = run("QOBSELC1 1 3", "{ENTER}{DOWN}{F10}{ESC-AFTER 40}");
  EXPECT_EQ(rc, 99);  // the criteria program waits for keys again
  std::string s = screens();
  size_t engine = s.find("exec");
  ASSERT_NE(engine, std::string::npos) << s;
  EXPECT_NE(s.find("QOBSELC2 1 3", engine), std::string::npos) << s;
  size_t back = s.find("AGAIN", engine);
  ASSERT_NE(back, std::string::npos) << s;
  EXPECT_NE(s.find("Loading selection program", engine), std::string::npos);
  // Back in the criteria program, on the row last highlighted, the file read and gone.
  size_t last = s.rfind("script end");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(s.find("QOBSELC1", last), std::string::npos);
  EXPECT_NE(s.find("Interest levels:", last), std::string::npos);
  for (int n = 1; n <= 6; n++) EXPECT_FALSE(work_file(n)) << n;
}

// A {DUMP} right after the keys that start a scan is taken where the engine
// next waits for a key, on its final count, not while the scan polls.
TEST_F(Programs, DumpAfterF10ShowsTheFinishedSearch) {
  run("QOBSELC1 1 3", "{ENTER}{DOWN}{F10}{DUMP}");
  std::string s = screens();
  size_t dump = s.find(" dump\n");
  ASSERT_NE(dump, std::string::npos) << s;
  std::string first = s.substr(dump, s.find("===", dump) - dump);
  EXPECT_NE(first.find("Search complete."), std::string::npos) << first;
  EXPECT_NE(first.find("ENTER continues."), std::string::npos) << first;
}

// The title line of the selection programs is in the title colour (the
// instructions role: 3Fh in the sample palette) across the whole row, the
// date included, as in the menu and the list programs.
TEST_F(Programs, TitleLinesAreInTheTitleColour) {
  struct Case {
    const char* program;
    const char* keys;
    const char* program_in_dump;
  } cases[] = {
      {"QOBSELC1 1 3", "{DUMP}", "QOBSELC1"},
      {"QOBSELS 2 3", "{DUMP}", "QOBSELS"},
      {"QOBSELC1 1 3", "{ENTER}{DOWN}{F10}{DUMP}", "QOBSELC2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_in_dump);
    fs::remove(root_ / "screen.txt");
    run(c.program, c.keys, "QOB_SCREEN_ATTRS=1");
    std::string s = screens();
    size_t head = s.find(std::string("=== ") + c.program_in_dump + " ");
    ASSERT_NE(head, std::string::npos) << s;
    size_t attrs = s.find("--- attributes\n", head);
    ASSERT_NE(attrs, std::string::npos);
    std::string want;
    for (int col = 0; col < 80; col++) want += "3F";
    EXPECT_EQ(s.substr(attrs + 15, 160), want);
  }
}

TEST_F(Programs, NoMatchReturnsWithTheCriteriaAsEntered) {
  // Key word that no title has: "No match." and any key goes back.
  int rc = run("QOBSELC1 1 3",
               "{ENTER}{END}{ENTER}\"ZZQXW\"{ENTER}{ENTER}{F10}{DUMP}{TAB}{DUMP}");
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  EXPECT_NE(s.find("No match."), std::string::npos) << s;
  size_t last = s.rfind("script end");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(s.find("ZZQXW", last), std::string::npos) << s.substr(last);
}

// The entry screens as a user meets them: refused values with their
// notices, completed values, cancelled screens; then the current selections.
TEST_F(Programs, EntryScreensCheckAndCompleteWhatIsTyped) {
  run("QOBSELC1 1 3",
      "{ENTER}"                                  // books
      "{ENTER}{F5}{F5}{ENTER}"                   // interest: the first two marked
      "{DOWN}{DOWN}{ENTER}\"1850\"{ENTER}{DUMP}{ENTER}\"90\"{ENTER}{ENTER}"  // years
      "{DOWN}{DOWN}{ENTER}{TAB}\"0\"{ENTER}{DUMP}{ENTER}\"0200\"{ENTER}"     // pages
      "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}\"THE\"{ENTER}{DUMP}{ENTER}{ESC}"  // publishers
      "{DOWN}{DOWN}{ENTER}\"1234\"{ENTER}{DUMP}{ENTER}\"5\"{ENTER}\"5\"{ENTER}"   // Dewey include
      "{ENTER}{ENTER}\"510\"{ENTER}\"51\"{ENTER}{ENTER}{ENTER}");          // exclude, leave
  std::string s = screens();
  for (const char* notice : {"1899 or later", "enter number of pages", "cannot search on THE",
                             "000.000 thru 999.999"})
    EXPECT_NE(s.find(notice), std::string::npos) << notice;
  size_t last = s.rfind("script end");
  ASSERT_NE(last, std::string::npos) << s;
  std::string end = s.substr(last);
  for (const char* shown : {"Interest levels: PRE  PRI ", "Publication years: 1990 and later",
                            "Number of pages: thru 200", "Publishers: all",
                            "Dewey ranges: 500.000-599.999  x510.000-519.999",
                            "Classifications: all except Fiction and Easy"})
    EXPECT_NE(end.find(shown), std::string::npos) << shown << "\n" << end;
}

// Mark lists: ESC forgets the changes, ENTER keeps them; shift-F5 marks all.
// A CD-ROM search refuses the rows that do not apply to it.
TEST_F(Programs, MarkListsAndTitleTypes) {
  run("QOBSELC1 1 3",
      "{ENTER}"
      "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{F5}{F5}{ESC}"  // reviews, cancelled
      "{ENTER}{F5}{ENTER}"                                        // reviews: the first source
      "{DOWN}{ENTER}{S-F5}{ENTER}"                                // languages: all and other
      "{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{DOWN}{F5}{ENTER}");        // classifications: Nonfiction
  std::string s = screens();
  size_t last = s.rfind("script end");
  ASSERT_NE(last, std::string::npos) << s;
  std::string end = s.substr(last);
  for (const char* shown : {"Number of reviews: 1 required, as follows", "Reviews and awards: LBR ",
                            "Languages: all", "Classifications: Nonfiction "})
    EXPECT_NE(end.find(shown), std::string::npos) << shown << "\n" << end;

  fs::remove(root_ / "screen.txt");
  run("QOBSELC1 1 3", "{DOWN}{ENTER}{DOWN}{ENTER}{DUMP}{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{DUMP}{ENTER}");
  s = screens();
  EXPECT_NE(s.find("reading levels not available for CD-ROMs"), std::string::npos) << s;
  EXPECT_NE(s.find("languages not available for CD-ROMs"), std::string::npos) << s;
  end = s.substr(s.rfind("script end"));
  for (const char* shown : {"Platforms: all", "Reading levels: not available for CD-ROMs",
                            "Number of pages: not applicable to CD-ROMs", "Languages: not available for CD-ROMs"})
    EXPECT_NE(end.find(shown), std::string::npos) << shown << "\n" << end;
}

// The key lines of the title type menu, the criteria screen and a mark list
// (the core choice included), and the column of the name and word fields.
TEST_F(Programs, KeyLinesAndFieldColumns) {
  run("QOBSELC1 1 3", "{DUMP}{DOWN}{DOWN}{ENTER}{DUMP}{END}{ENTER}{DUMP}{ESC}{UP}{ENTER}{DUMP}{ESC}");
  std::string s = screens();
  std::vector<std::string> dumps;
  for (size_t at = s.find("==="); at != std::string::npos;) {
    size_t next = s.find("\n===", at + 1);
    dumps.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? next : next + 1;
  }
  ASSERT_GE(dumps.size(), 4u) << s;
  EXPECT_NE(dumps[0].find("║ ↑ ↓ highlight.       ENTER selects. ║"), std::string::npos) << dumps[0];
  EXPECT_NE(dumps[1].find("║ ↑ ↓ highlight - ENTER selects.     F10 searches.        ESC returns to menu. ║"),
            std::string::npos)
      << dumps[1];
  EXPECT_NE(dumps[2].find("║ ↑ ↓ highlight - F5 marks or unmarks."), std::string::npos) << dumps[2];
  // Key words: the first field on window row 3, from column 3 of the window.
  std::vector<std::string> rows;
  for (size_t at = 0, nl; (nl = dumps[3].find('\n', at)) != std::string::npos; at = nl + 1)
    rows.push_back(dumps[3].substr(at, nl - at));
  ASSERT_GT(rows.size(), 6u) << dumps[3];
  EXPECT_NE(rows[6].find("║   ∙∙∙"), std::string::npos) << dumps[3];
  EXPECT_EQ(rows[6].find("║  ∙"), std::string::npos) << dumps[3];
}

// alt-F10 runs the same search with the timed log of its steps.
TEST_F(Programs, AltF10ShowsTheProgressLog) {
  int rc = run("QOBSELC1 1 3",
               "{ENTER}{END}{ENTER}\"FRIENDSHIP\"{ENTER}{ENTER}{A-F10}\"x\"{DUMP}{ENTER}{ESC}");
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  size_t notice = s.find("ENTER or ESC");
  ASSERT_NE(notice, std::string::npos) << s;
  size_t top = s.rfind("===", notice);
  std::string log = s.substr(top, notice - top);
  for (const char* line : {"10:00:00  key:  FRIENDSHIP", "10:00:00  searching", "10:00:00  trimming",
                           "matches.", "ENTER:"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_NE(s.find("AGAIN"), std::string::npos);  // ESC at the end counts as cancelled
}

// The log names every set operation of the search in its order; a running
// count after one stands alone, clear of the step's name.
TEST_F(Programs, ProgressLogNamesTheSetOperations) {
  run("QOBSELC1 1 3",
      "{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}\"REDFERN\"{ENTER}\"WINSLOW\"{ENTER}"
      "{ENTER}{END}{ENTER}\"FRIENDSHIP\"{ENTER}{ENTER}{A-F10}\"x\"{DUMP}{ENTER}{ESC}");
  std::string s = screens();
  size_t notice = s.find("ENTER or ESC");
  ASSERT_NE(notice, std::string::npos) << s;
  size_t top = s.rfind("===", notice);
  std::string log = s.substr(top, notice - top);
  size_t at = 0;
  for (const char* line :
       {"key:  REDFERN", "searching", "copying", "key:  WINSLOW", "searching", "combining ", "sorting",
        "copying ", "key:  FRIENDSHIP", "searching", "intersecting        1", "trimming", "1 match."}) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + 1;
  }
}

// A scan's log line ends with its final counts: FINCH has 16 postings, the
// last of them a publisher word, and one key-word posting.
TEST_F(Programs, ProgressLogShowsTheFinalCounts) {
  run("QOBSELC1 1 3", "{ENTER}{END}{ENTER}\"FINCH\"{ENTER}{ENTER}{A-F10}\"x\"{DUMP}{ENTER}{ESC}");
  std::string s = screens();
  size_t notice = s.find("ENTER or ESC");
  ASSERT_NE(notice, std::string::npos) << s;
  size_t top = s.rfind("===", notice);
  std::string log = s.substr(top, notice - top);
  EXPECT_NE(log.find("10:00:00  searching      1 of 16 "), std::string::npos) << log;
}

TEST_F(Programs, ShortCriteriaFileGoesToTheMenu) {
  {
    std::ofstream f(qob_ / "TEMP" / "$$$$$$$$.6", std::ios::binary);
    f << std::string(3415, '\0');
  }
  run("QOBSELC1 1 3 AGAIN", "");
  std::string s = screens();
  EXPECT_NE(s.find("QOBMENU 1 3"), std::string::npos) << s;
  EXPECT_FALSE(work_file(6));
}

TEST_F(Programs, MissingCatalogFileIsNotFound) {
  fs::remove(qob_ / "FIXED" / "BOOKMISC.DAT");
  run("QOBSELC1 1 3", "{ENTER}{F10}{ENTER}{ENTER}");
  std::string s = screens();
  EXPECT_NE(s.find("File not found"), std::string::npos) << s;
  EXPECT_FALSE(fs::exists(qob_ / "FIXED" / "BOOKMISC.DAT"));  // never created
}

// The whole road as a new user takes it: main menu, item 1, book criteria
// with a subject word and a reading level, search, browse, a changed
// quantity and a mark, save under a name; then back in the main menu.
TEST_F(Programs, WholeRoadFromTheMenuToASavedList) {
  int rc = run("QOBMENU",
               "{ENTER}"                         // main menu item 1
               "{ENTER}"                         // book titles
               "{DOWN}{ENTER}\"3\"{ENTER}{ENTER}"  // reading levels 3.0 and higher
               "{END}{ENTER}\"FRIENDSHIP\"{ENTER}{ENTER}" // a subject word
               "{F10}"                           // search
               "{ENTER}"                         // at the final count
               "{ENTER}"                         // the Do Not Exceed notice
               "\"5\"{ENTER}"                      // quantity 5 for the first title
               "{F5}"                            // mark the second
               "{F10}\"FRIENDSHIP READING\"{F10}"); // save with a name
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  size_t last = s.rfind("script end");
  ASSERT_NE(last, std::string::npos) << s;
  EXPECT_NE(s.find("QOBMENU", last), std::string::npos) << s.substr(last);
  // The new list and its directory record.
  fs::path list;
  for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
    if (e.path().extension() == ".LST" && e.path().filename() != "0000.LST") list = e.path();
  ASSERT_FALSE(list.empty()) << s;
  std::string l = slurp(list);
  ASSERT_GT(l.size(), 4096u + 64u);
  EXPECT_EQ((l.size() - 4096) % 32, 0u);
  EXPECT_EQ(l.substr(46, 18), "FRIENDSHIP READING");
  EXPECT_EQ(l[466], '1');
  int16_t q1, q2;
  memcpy(&q1, l.data() + 4096 + 16, 2);
  memcpy(&q2, l.data() + 4096 + 32 + 16, 2);
  EXPECT_EQ(q1, 5);
  EXPECT_EQ(q2, 1);
  EXPECT_EQ(l[4096 + 32 + 19], '*');
  long n = (long)(l.size() - 4096) / 32;
  EXPECT_EQ(std::atol(l.substr(375, 5).c_str()), n);
  EXPECT_EQ(std::atol(l.substr(380, 6).c_str()), n + 4);
  std::string head = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  EXPECT_NE(head.find("FRIENDSHIP READING"), std::string::npos);
  EXPECT_NE(head.find(list.stem().string()), std::string::npos);
  for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
}

}  // namespace
