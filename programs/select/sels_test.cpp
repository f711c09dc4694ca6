// QOBSELS as a program, headless, on a sample installation: started with the
// main menu's command line, a title looked up and saved as a new list, and
// the ways back to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;

namespace {

class SpecificTitles : public SampleInstallTest {};

// The first title found (by title words or ISBN) or added "as is" opens the
// list editor, whose lookup comes back at once; the list saved under a name
// is a new numbered list and the menu starts again on the same item.
TEST_F(SpecificTitles, FirstTitleOpensTheEditorAndTheListIsSaved) {
  struct Case {
    const char* what;
    const char* lookup;   // keys from the type menu's ENTER to the first title added
    size_t entries;       // catalog entries of the saved list
    size_t hand_entries;  // entries added as is (NNNN.ODO)
  } cases[] = {
      {"title words", "\"moonlight\"{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{ENTER}", 1, 0},
      {"ISBN", "{DOWN}{DOWN}{DOWN}\"0-399-60254-2\"{ENTER}{ENTER}", 1, 0},
      {"as is", "\"ZZQX\"{ENTER}\"NOBODY\"{ENTER}{ENTER}{ENTER}{ENTER}", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().filename() != "0000.LST" && e.path().filename() != "0000.ODO") fs::remove(e.path());
    fs::remove(qob_ / "FILES" / "QOBHEAD.DAT");
    fs::remove(root_ / "screen.txt");
    int rc = run("QOBSELS 2 3", std::string("{DUMP}{ENTER}") + c.lookup +
                                    "{ENTER}"                // the Do Not Exceed notice
                                    "{ESC}"                  // the editor's lookup: done
                                    "{F10}\"MOONLIGHT\"{F10}");  // save with a name
    EXPECT_EQ(rc, 99);
    std::string s = screens();
    EXPECT_NE(s.find("QOBSELS -- SELECT SPECIFIC TITLES"), std::string::npos) << s;
    EXPECT_NE(s.find("Select specific audiovisual titles"), std::string::npos) << s;
    // The Do Not Exceed notice was seen in the editor: the menu is told so.
    size_t chain = s.find("exec C:\\QOB\\FIXED\\QOBMENU 2 3 NO_DNE_MSG\n");
    ASSERT_NE(chain, std::string::npos) << s;
    EXPECT_NE(s.find("Loading main program", chain), std::string::npos);
    fs::path list;
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().extension() == ".LST" && e.path().filename() != "0000.LST") list = e.path();
    ASSERT_FALSE(list.empty()) << s;
    std::string l = slurp(list);
    ASSERT_EQ(l.size(), 4096u + 32u * c.entries);
    EXPECT_EQ(l.substr(46, 9), "MOONLIGHT");
    EXPECT_EQ(l[466], '1');
    EXPECT_EQ(l.substr(301, 4), c.entries ? "Mais" : "ZZQX");
    if (c.entries) {
      int16_t quantity;
      memcpy(&quantity, l.data() + 4096 + 16, 2);
      EXPECT_EQ(quantity, 1);
    }
    fs::path odo = list;
    odo.replace_extension(".ODO");
    EXPECT_EQ(fs::exists(odo) ? (size_t)fs::file_size(odo) : 0u, 128u * c.hand_entries);
    std::string head = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    EXPECT_NE(head.find("MOONLIGHT"), std::string::npos);
    EXPECT_NE(head.find(list.stem().string()), std::string::npos);
    for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
  }
}

// Every way back to the menu without a list keeps the menu item and the Do
// Not Exceed word (the sub-item counts only under item 6); the editor never
// runs, and an empty work list left by the lookup is the menu's to delete.
// Audiovisual titles go on to their own program (a stand-in here).
TEST_F(SpecificTitles, WaysBackWithoutAList) {
  fs::path args = root_ / "args.txt";
  {
    std::ofstream av(qob_ / "FIXED" / "QOASELS");
    av << "#!/bin/sh\necho \"QOASELS $*\" > " << args.string() << "\n";
  }
  fs::permissions(qob_ / "FIXED" / "QOASELS", fs::perms::owner_all);
  struct Case {
    const char* what;
    const char* command;
    const char* keys;
    const char* loading;
    const char* chained;
    long work_list;  // size of the work list left behind, -1 none
  } cases[] = {
      {"ESC in the type menu", "QOBSELS 2 3", "{ESC}", "Loading main program", "QOBMENU 2 3 ", -1},
      {"ESC in the lookup", "QOBSELS 2 3 NO_DNE_MSG", "{DOWN}{ENTER}{ESC}", "Loading main program",
       "QOBMENU 2 3 NO_DNE_MSG", 4096},
      {"sub-item only for item 6", "QOBSELS 6 4", "{ESC}", "Loading main program", "QOBMENU 6 4 ", -1},
      {"sub-item ignored elsewhere", "QOBSELS 2 4 no_dne_msg", "{ESC}", "Loading main program",
       "QOBMENU 2 3 NO_DNE_MSG", -1},
      {"audiovisual", "QOBSELS 2 3", "{END}{ENTER}", "Loading audiovisual program", "QOASELS 2 3 ", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "screen.txt");
    fs::remove(qob_ / "TEMP" / "$$$$$$$$.1");
    run(c.command, c.keys);
    std::string s = screens();
    size_t chain = s.find(std::string("exec C:\\QOB\\FIXED\\") + c.chained + "\n");
    ASSERT_NE(chain, std::string::npos) << s;
    EXPECT_NE(s.find(c.loading, chain), std::string::npos) << s;
    EXPECT_EQ(s.find("list #"), std::string::npos);
    fs::path work = qob_ / "TEMP" / "$$$$$$$$.1";
    EXPECT_EQ(fs::exists(work) ? (long)fs::file_size(work) : -1L, c.work_list);
    EXPECT_EQ(fs::exists(qob_ / "LISTS" / "1001.LST"), false);
  }
  EXPECT_EQ(slurp(args), "QOASELS 2 3\n");
}

// The type chosen is the work list's title type, and the lookup offers only
// titles of that type.
TEST_F(SpecificTitles, TitleTypeReachesTheLookup) {
  struct Case {
    const char* what;
    const char* keys;
    char type;
    const char* heading;
    bool atlas;  // the CD-ROM title among the matches
  } cases[] = {
      {"books", "{HOME}{ENTER}", '1', " author     title", false},
      {"CD-ROM titles", "{DOWN}{ENTER}", '2', " platform   title", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "screen.txt");
    run("QOBSELS 2 3", std::string(c.keys) + "\"living\"{ENTER}{ENTER}{ENTER}{ENTER}");
    std::string s = screens();
    size_t end = s.rfind("script end");
    ASSERT_NE(end, std::string::npos) << s;
    std::string browse = s.substr(end);  // the match browse waits for a key
    EXPECT_NE(browse.find(c.heading), std::string::npos) << browse;
    EXPECT_EQ(browse.find("Atlas of the Living World") != std::string::npos, c.atlas) << browse;
    std::string work = slurp(qob_ / "TEMP" / "$$$$$$$$.1");
    ASSERT_EQ(work.size(), 4096u);
    EXPECT_EQ(work[466], c.type);
  }
}

}  // namespace
