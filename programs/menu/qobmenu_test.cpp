// QOBMENU run headless on a small installation: keys from a script, screens
// from the dump file, the chained programs replaced by stand-ins that record
// their command lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "services/startup_testing.h"

namespace fs = std::filesystem;

namespace {

size_t utf8_cells_count(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

struct Dump {
  std::string header;
  std::vector<std::vector<std::string>> cells;  // 25 rows of 80 UTF-8 cells
  std::vector<std::string> attrs;               // 25 rows of 160 hex digits

  std::string text(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len && c < 80; ++c) s += cells[row][c];
    return s;
  }
  std::string row(int r) const { return text(r, 0, 80); }
  // The cells from (row, col) as long as the expected text.
  std::string at(int row, int col, const std::string& expected) const {
    return text(row, col, static_cast<int>(utf8_cells_count(expected)));
  }
  int attr(int row, int col) const {
    return std::stoi(attrs[row].substr(static_cast<size_t>(col) * 2, 2), nullptr, 16);
  }
  bool has(const std::string& s) const {
    for (int r = 0; r < 25; ++r)
      if (row(r).find(s) != std::string::npos) return true;
    return false;
  }
};

std::vector<std::string> utf8_cells(const std::string& line) {
  std::vector<std::string> out;
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<Dump> read_dumps(const fs::path& file) {
  std::vector<Dump> dumps;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      dumps.push_back(Dump{line, {}, {}});
      for (int r = 0; r < 25 && std::getline(in, line); ++r) dumps.back().cells.push_back(utf8_cells(line));
    } else if (line == "--- attributes" && !dumps.empty()) {
      for (int r = 0; r < 25 && std::getline(in, line); ++r) dumps.back().attrs.push_back(line);
    }
  }
  return dumps;
}

struct MenuRun {
  int code;
  std::vector<Dump> dumps;
  std::string log;  // command lines the stand-ins recorded

  const Dump& last() const { return dumps.back(); }
  const Dump* event(const std::string& ev) const {
    for (const Dump& d : dumps)
      if (d.header.find(ev) != std::string::npos) return &d;
    return nullptr;
  }
};

// Palette 2 (colour adapter, colour monitor), which a fresh QOBCOLOR.DAT
// selects on a colour screen.
constexpr int kInstr = 63, kFkeys = 62, kArrows = 62, kOther = 30, kNames = 26, kHigh = 112,
              kMsgBg = 110;

class Menu : public ::testing::Test {
 protected:
  fs::path root, qob, fixed, temp, cdrom;
  std::vector<std::string> dev;
  std::string extra_env;  // more VAR=value words for the run

  void SetUp() override {
    root = test_temp_dir("qobmenu-");
    qob = root / "C" / "QOB";
    fixed = qob / "FIXED";
    temp = qob / "TEMP";
    cdrom = root / "D";
    for (const fs::path& d : {fixed, qob / "FILES", qob / "LISTS", temp, cdrom}) fs::create_directories(d);
    dev = {"6.1 ", "21", "HHHHHH", "D:\\", "C:\\QOB\\FIXED\\", "C:\\QOB\\FILES\\",
           "C:\\QOB\\LISTS\\", "C:\\QOB\\TEMP\\", "A:\\", "LPT1", "60", "", "", "2", "",
           "AT&FE1Q0V1", "ATH0Z", "555-0100", "1024", "", ""};
    test_spit(fixed / "QOBVER.DAT", "03/15/95            ");
    stand_ins(fixed);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Programs the menu starts: each records its name and arguments.
  void stand_ins(const fs::path& dir) {
    for (const char* name : {"QOBSELC1", "QOBSELS", "QOBSELF", "QOBEDIT", "QOBUTIL"}) {
      fs::path p = dir / name;
      test_spit(p, std::string("#!/bin/sh\necho \"") + name + " $*\" >> '" + (root / "chain.log").string() +
                  "'\necho \"offset=$QOB_DATE_OFFSET\" >> '" + (root / "chain.log").string() + "'\n");
      fs::permissions(p, fs::perms::owner_all);
    }
  }

  void write_dev() {
    std::string file;
    for (size_t i = 0; i < dev.size(); ++i) {
      std::string line = dev[i];
      line.resize(40, ' ');
      file += line + "Label " + std::to_string(i) + "\r\n";
    }
    test_spit(qob / "QOBDEV.DAT", file + "\x1A");
  }

  MenuRun run(const std::string& keys, const std::string& args = "",
          const std::string& now = "2026-12-27T10:00:00") {
    write_dev();
    test_spit(root / "keys.txt", keys);
    fs::path dump = root / "screen.txt";
    fs::remove(dump);
    std::string cmd = "cd '" + qob.string() + "' && env -u QOB_DATE_OFFSET -u QOB_HANDOFF -u QOB_MONO" +
                      " " + extra_env + " QOB_CONSOLE=headless QOB_SCREEN='" + dump.string() +
                      "' QOB_SCREEN_ATTRS=1 QOB_NOW=" + now + " QOB_DRIVE_C='" +
                      (root / "C").string() + "' QOB_DRIVE_D='" + cdrom.string() + "' timeout 120 '" +
                      QOB_BIN_DIR + "/QOBMENU' " + args + " < '" + (root / "keys.txt").string() +
                      "' > '" + (root / "out.txt").string() + "' 2>&1; echo $? > '" +
                      (root / "rc.txt").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    MenuRun r{std::stoi(test_slurp(root / "rc.txt")), read_dumps(dump), test_slurp(root / "chain.log")};
    fs::remove(root / "chain.log");
    return r;
  }

  // Window coordinates of the menu window (interior from row 2, column 1).
  static int item_row(int item) { return 2 + 4 + item; }
  static constexpr int kItemCol = 1 + 12;  // (71 - 46) / 2 inside the window
  static constexpr int kBarRight = 1 + 65;
};

TEST_F(Menu, FirstScreenTextAndColours) {
  MenuRun r = run("{DUMP}");
  EXPECT_EQ(r.code, 99);
  ASSERT_FALSE(r.dumps.empty());
  const Dump& d = r.dumps.front();
  const std::string title = " QOBMENU -- MARLOWIND -- VARNOCK LIBRARY RESOURCES CATALOG  v6.1 ";
  EXPECT_EQ(d.at(0, 0, title), title);
  EXPECT_EQ(d.at(0, 71, "12/27/26"), "12/27/26");
  EXPECT_EQ(d.attr(0, 0), kInstr);
  EXPECT_EQ(d.attr(0, 79), kInstr);

  const char* items[] = {"Select titles by categories", "Select specific titles",
                         "Select by series/subject from book/AV catalogs", "Edit lists",
                         "Send list to Varnock Library Resources", "Utilities / Currency Conversion",
                         "Exit"};
  for (int i = 0; i < 7; ++i) {
    std::string t = items[i];
    EXPECT_EQ(d.at(item_row(i + 1), kItemCol + 4, t), t);
    int bar = i == 0 ? kHigh : kOther;
    EXPECT_EQ(d.attr(item_row(i + 1), kItemCol), bar) << i;
    EXPECT_EQ(d.attr(item_row(i + 1), kBarRight), bar) << i;
    EXPECT_EQ(d.attr(item_row(i + 1), kBarRight + 1), kOther) << i;
  }
  // The catalog date ends at window column 75; no currency lines.
  EXPECT_EQ(d.at(20, 1 + 58, "Published 03/15/95"), "Published 03/15/95");
  EXPECT_EQ(d.attr(20, 1 + 58), kNames);
  EXPECT_FALSE(d.has("All prices"));
  // Key legend: arrows, then ENTER in the F-keys colour.
  int legend = 1 + 12 + 4;
  EXPECT_EQ(d.at(22, legend, "↑ ↓ highlight."), "↑ ↓ highlight.");
  EXPECT_EQ(d.attr(22, legend), kArrows);
  EXPECT_EQ(d.attr(22, legend + 2), kArrows);
  EXPECT_EQ(d.attr(22, legend + 4), kInstr);
  EXPECT_EQ(d.attr(22, 1), kInstr);
  EXPECT_EQ(d.attr(22, 78), kInstr);
  EXPECT_EQ(d.at(23, legend, "ENTER selects."), "ENTER selects.");
  EXPECT_EQ(d.attr(23, legend), kFkeys);
  EXPECT_EQ(d.attr(23, legend + 6), kInstr);
  // The window border and the colour file written with palette 2.
  EXPECT_EQ(d.at(1, 0, "╔"), "╔");
  std::string colors = test_slurp(qob / "QOBCOLOR.DAT");
  ASSERT_EQ(colors.size(), 288u);
  EXPECT_EQ(colors[0], 2);
}

TEST_F(Menu, MonochromeScreenSelectsTheMonochromePalette) {
  extra_env = "QOB_MONO=1";
  MenuRun r = run("{DUMP}");
  ASSERT_FALSE(r.dumps.empty());
  EXPECT_EQ(test_slurp(qob / "QOBCOLOR.DAT")[0], 1);
  const Dump& d = r.dumps.front();
  EXPECT_EQ(d.attr(0, 0), 7);                  // instructions
  EXPECT_EQ(d.attr(item_row(1), kItemCol), 112);  // highlit option
  EXPECT_EQ(d.attr(item_row(2), kItemCol), 7);    // other fields
}

TEST_F(Menu, DateWindowWhenTheClockWasNeverSet) {
  // An invalid date, the notice, then a valid one: the session's date
  // becomes it and travels to the next program.
  MenuRun r = run("{DUMP}\"0229\"{ENTER}{DUMP}{ENTER}\"061526\"{ENTER}{DUMP}{ENTER}",
              "", "1990-03-04T09:00:00");
  ASSERT_GE(r.dumps.size(), 4u);
  const Dump& ask = r.dumps[0];
  EXPECT_EQ(ask.at(11, 22 + 3, "Enter today's date:"), "Enter today's date:");
  EXPECT_EQ(ask.attr(11, 22), kMsgBg);
  EXPECT_EQ(ask.at(0, 71, "        "), "        ");  // no date before it is entered
  EXPECT_TRUE(r.dumps[1].has("invalid date"));
  const Dump& menu = r.dumps[2];
  EXPECT_EQ(menu.at(0, 71, "06/15/26"), "06/15/26");
  EXPECT_FALSE(menu.has("Enter today's date:"));
  EXPECT_NE(r.log.find("QOBSELC1 1 3"), std::string::npos) << r.log;
  using namespace std::chrono;
  long days = (sys_days{year{2026} / June / 15} - sys_days{year{1990} / March / 4}).count();
  EXPECT_NE(r.log.find("offset=" + std::to_string(days)), std::string::npos) << r.log;

  // A date after 1995 asks nothing; ESC in the date window leaves.
  EXPECT_EQ(run("{DUMP}", "", "1996-01-01T00:00:00").dumps[0].text(0, 71, 8), "01/01/96");
  MenuRun esc = run("{ESC}", "", "1985-05-05T00:00:00");
  EXPECT_EQ(esc.code, 0);
  EXPECT_TRUE(esc.log.empty());
}

TEST_F(Menu, EachItemStartsItsProgram) {
  struct Case { std::string keys, args, line; };
  const Case cases[] = {
      {"{ENTER}", "", "QOBSELC1 1 3"},
      {"{DOWN}{ENTER}", "", "QOBSELS 2 3"},
      {"{DOWN}{DOWN}{ENTER}", "", "QOBSELF 3 3"},
      {"{DOWN}{DOWN}{DOWN}{ENTER}", "no_dne_msg", "QOBEDIT 4 3 NO_DNE_MSG"},
      {"{ENTER}", "5 2", "QOBEDIT 5 3"},                    // the sub-item only with item 6
      {"{END}{UP}{ENTER}{HOME}{ENTER}", "", "QOBUTIL 6 1"},
      {"{ENTER}{UP}{ENTER}", "6 2 NO_DNE_MSG", "QOBUTIL 6 1 NO_DNE_MSG"},
      {"{UP}{ENTER}{UP}{ENTER}\"MAINTAIN\"{ENTER}", "9", "QOBUTIL 6 2"},  // 9 highlights Exit
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys + " / " + k.args);
    MenuRun r = run(k.keys, k.args);
    EXPECT_EQ(r.log.substr(0, r.log.find('\n')), k.line);
    const Dump* ex = r.event("exec");
    ASSERT_NE(ex, nullptr);
    EXPECT_NE(ex->header.find("C:\\QOB\\FIXED\\" + k.line.substr(0, k.line.find(' '))), std::string::npos)
        << ex->header;
  }
}

TEST_F(Menu, LoadingMessageRowFollowsTheCurrencyLines) {
  MenuRun plain = run("{ENTER}");
  const Dump* ex = plain.event("exec");
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->at(2 + 18, 1 + 2, "Loading category selection program ....."), "Loading category selection program .....");

  dev[19] = "Pesos";
  dev[20] = "1500";
  MenuRun local = run("{DUMP}{DOWN}{ENTER}");
  const Dump& d = local.dumps[0];
  EXPECT_EQ(d.at(2 + 16, 1 + 2, "All prices Pesos (1500 per U.S. dollar)."), "All prices Pesos (1500 per U.S. dollar).");
  EXPECT_EQ(d.at(2 + 17, 1 + 2, "Change currency name or rate in Utilities,"), "Change currency name or rate in Utilities,");
  EXPECT_EQ(d.at(2 + 18, 1 + 2, "Maintain System Configuration."), "Maintain System Configuration.");
  ex = local.event("exec");
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->at(2 + 14, 1 + 2, "Loading title selection program ....."), "Loading title selection program .....");

  // A rate that is no number: prices stay in dollars, no currency lines.
  dev[20] = "abc";
  EXPECT_FALSE(run("{DUMP}").dumps[0].has("All prices"));
}

TEST_F(Menu, UtilitiesSubMenuAndTheColourConfirmation) {
  // Item 6 with sub-item 2 remembered: the sub-menu opens on "Maintain
  // video colors"; a wrong word is refused, ESC returns to the sub-menu,
  // ESC there to the menu, where ESC moves to Exit.
  MenuRun r = run("{DUMP}{ENTER}{DUMP}{ENTER}{DUMP}\"colors\"{ENTER}{DUMP}{ENTER}{ESC}{DUMP}{ESC}{DUMP}{ESC}{DUMP}",
              "6 2");
  ASSERT_GE(r.dumps.size(), 7u);
  EXPECT_EQ(r.dumps[0].attr(item_row(6), kItemCol), kHigh);
  EXPECT_FALSE(r.dumps[0].has("Maintain video colors"));

  const Dump& sub = r.dumps[1];
  EXPECT_EQ(sub.at(14, 43, "  Maintain system configuration"), "  Maintain system configuration");
  EXPECT_EQ(sub.at(15, 43, "  Maintain video colors"), "  Maintain video colors");
  EXPECT_EQ(sub.at(16, 43, "  Return to main menu"), "  Return to main menu");
  EXPECT_EQ(sub.attr(15, 43), kHigh);
  EXPECT_EQ(sub.attr(15, 75), kHigh);
  EXPECT_EQ(sub.attr(14, 43), kOther);

  const Dump& confirm = r.dumps[2];
  EXPECT_EQ(confirm.at(2, 1, " If you can read your screen clearly, you"), " If you can read your screen clearly, you");
  EXPECT_EQ(confirm.at(7, 1, " press ESC:  "), " press ESC:  ");
  EXPECT_EQ(confirm.attr(2, 1), kMsgBg);
  EXPECT_TRUE(r.dumps[3].has("type MAINTAIN or press ESC"));
  EXPECT_FALSE(r.dumps[4].has("If you can read"));  // ESC closed the confirmation
  EXPECT_EQ(r.dumps[4].attr(15, 43), kHigh);
  EXPECT_FALSE(r.dumps[5].has("Maintain video colors"));  // sub-menu closed
  EXPECT_EQ(r.dumps[5].attr(item_row(6), kItemCol), kHigh);
  EXPECT_EQ(r.dumps[6].attr(item_row(7), kItemCol), kHigh);  // ESC: bar on Exit
  EXPECT_EQ(r.dumps[6].attr(item_row(6), kItemCol), kOther);
  EXPECT_EQ(r.code, 99);
  EXPECT_TRUE(r.log.empty());

  // Lower case is accepted: the field upper-cases letters.
  EXPECT_EQ(run("{ENTER}{ENTER}\"maintain\"{ENTER}", "6 2").log.substr(0, 11), "QOBUTIL 6 2");
}

TEST_F(Menu, EscapeMovesToExitAndEnterLeaves) {
  MenuRun r = run("{HOME}{ESC}{DUMP}{ENTER}");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.log.empty());
  ASSERT_GE(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0].attr(item_row(7), kItemCol), kHigh);
  EXPECT_EQ(r.dumps[0].attr(item_row(1), kItemCol), kOther);
  const Dump* ex = r.event("exit 0");
  ASSERT_NE(ex, nullptr);
  for (int row : {0, 7, 24}) EXPECT_EQ(ex->row(row), std::string(80, ' '));
  EXPECT_EQ(ex->attr(0, 0), 7);

  // Keys that are not menu keys get the notice.
  EXPECT_TRUE(run("\"x\"{DUMP}").last().has("arrows or ENTER"));
}

TEST_F(Menu, VersionWarningAndItsRestart) {
  // Programs read from the disc, a different copy on the hard disk.
  dev[2] = "RRRRRR";
  test_spit(cdrom / "QOBVER.DAT", "03/15/95            ");
  fs::copy_file(fs::path(QOB_BIN_DIR) / "QOBMENU", cdrom / "QOBMENU");
  test_spit(fixed / "QOBMENU.EXE", "an older copy");
  stand_ins(cdrom);

  MenuRun r = run("{DUMP}{ENTER}{DUMP}", "NO_DNE_MSG");
  ASSERT_GE(r.dumps.size(), 3u);
  const Dump& warn = r.dumps[0];
  EXPECT_EQ(warn.at(3, 3, " WARNING:"), " WARNING:");
  EXPECT_EQ(warn.attr(3, 4), kMsgBg | 0x80);
  EXPECT_EQ(warn.attr(3, 3), kMsgBg);
  EXPECT_TRUE(warn.has("      4.  Change the storage location for PROGRAMS to H (hard drive)."));
  EXPECT_EQ(warn.at(22, 3, " ENTER:  "), " ENTER:  ");
  const Dump* ex = r.event("exec");
  ASSERT_NE(ex, nullptr);
  EXPECT_NE(ex->header.find("D:\\QOBMENU 5 1 AGAIN"), std::string::npos) << ex->header;
  EXPECT_TRUE(ex->has("Re-loading main program ....."));
  // The restarted menu skips the check and opens on item 5.
  const Dump& again = r.last();
  EXPECT_FALSE(again.has("WARNING"));
  EXPECT_EQ(again.attr(item_row(5), kItemCol), kHigh);

  // ESC at the warning leaves the system.
  EXPECT_EQ(run("{ESC}").code, 0);
  // The same copy in both places: no warning.
  fs::copy_file(cdrom / "QOBMENU", fixed / "QOBMENU.EXE", fs::copy_options::overwrite_existing);
  fs::last_write_time(fixed / "QOBMENU.EXE", fs::last_write_time(cdrom / "QOBMENU"));
  EXPECT_FALSE(run("{DUMP}").dumps[0].has("WARNING"));
  // One copy missing: no warning.
  fs::remove(fixed / "QOBMENU.EXE");
  EXPECT_FALSE(run("{DUMP}").dumps[0].has("WARNING"));
}

TEST_F(Menu, CleanupDeletesTwentyTransmissionFilesAndTheWorkFiles) {
  for (int i = 1; i <= 25; ++i) {
    char name[32];
    snprintf(name, sizeof name, "$QOBXMIT.%03d", i);
    test_spit(temp / name, "x");
  }
  for (int i = 1; i <= 6; ++i) test_spit(temp / ("$$$$$$$$." + std::to_string(i)), "w");
  test_spit(temp / "KEEP.DAT", "k");
  MenuRun r = run("{ENTER}");
  EXPECT_EQ(r.log.substr(0, 12), "QOBSELC1 1 3");
  int xmit = 0, work = 0;
  for (const auto& e : fs::directory_iterator(temp)) {
    std::string n = e.path().filename().string();
    if (n.rfind("$QOBXMIT.", 0) == 0) ++xmit;
    if (n.rfind("$$$$$$$$.", 0) == 0) ++work;
  }
  EXPECT_EQ(xmit, 5);
  EXPECT_EQ(work, 0);
  EXPECT_TRUE(fs::exists(temp / "KEEP.DAT"));
}

TEST_F(Menu, DeviceFileTooShortOrOfAnotherVersion) {
  dev.resize(18);  // count 21, 18 lines
  MenuRun r = run("{DUMP}{ENTER}");
  EXPECT_EQ(r.code, 0);
  ASSERT_FALSE(r.dumps.empty());
  EXPECT_EQ(r.dumps[0].at(20, 0, "Device file QOBDEV.DAT too short."), "Device file QOBDEV.DAT too short.");
  EXPECT_TRUE(r.dumps[0].has("returning to system"));

  dev.resize(21, "");
  dev[0] = "3.0";
  r = run("{DUMP}{ENTER}");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.dumps[0].at(18, 0, "Program/file version mismatch:"), "Program/file version mismatch:");
  EXPECT_EQ(r.dumps[0].at(19, 0, "     Program version 6.1 "), "     Program version 6.1 ");
  EXPECT_EQ(r.dumps[0].at(20, 0, "     Device file version 3.0"), "     Device file version 3.0");
  EXPECT_TRUE(r.log.empty());
}

// Started outside an installation: the message names the QOBDEV.DAT looked
// for by its full name, and nothing is left in that directory.
TEST_F(Menu, NoDeviceFileNamesItAndCreatesNothing) {
  fs::path away = root / "elsewhere";
  fs::create_directories(away);
  fs::path dump = root / "screen.txt";
  test_spit(root / "keys.txt", "{DUMP}{ENTER}");
  std::string cmd = "cd '" + away.string() + "' && env -u QOB_DRIVE_C -u QOB_DRIVE_D QOB_CONSOLE=headless" +
                    " QOB_SCREEN='" + dump.string() + "' '" + QOB_BIN_DIR + "/QOBMENU' < '" +
                    (root / "keys.txt").string() + "' >/dev/null 2>&1; echo $? > '" +
                    (root / "rc.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(std::stoi(test_slurp(root / "rc.txt")), 3);
  std::vector<Dump> dumps = read_dumps(dump);
  ASSERT_FALSE(dumps.empty());
  const std::string want = "Device file " + fs::canonical(away).string() + "/QOBDEV.DAT not found.";
  std::string text;  // a long name wraps onto the next row
  for (int r = 0; r < 25; ++r) text += dumps[0].row(r);
  EXPECT_NE(text.find(want), std::string::npos) << text;
  EXPECT_TRUE(dumps[0].has("returning to system"));
  EXPECT_TRUE(fs::is_empty(away));
}

TEST_F(Menu, DeviceFaultPromptRetriesOrAborts) {
  // The work files on a drive that is not there: the cleanup meets "not
  // ready". ENTER retries (and meets it again), ESC ends the program.
  dev[7] = "E:\\TEMP\\";
  MenuRun r = run("{ENTER}{DUMP}{ENTER}{DUMP}{ESC}");
  EXPECT_EQ(r.code, 3);
  ASSERT_GE(r.dumps.size(), 2u);
  const Dump& d = r.dumps[0];
  EXPECT_EQ(d.at(24, 0, " device fault on drive E -- drive not ready"), " device fault on drive E -- drive not ready");
  EXPECT_EQ(d.at(24, 53, " ENTER retry     ESC abort"), " ENTER retry     ESC abort");
  EXPECT_EQ(d.attr(24, 0), 0x5B);
  EXPECT_EQ(d.attr(24, 53), 0xDB);
  EXPECT_TRUE(r.dumps[1].has("device fault on drive E"));
  EXPECT_TRUE(r.log.empty());
}

}  // namespace
