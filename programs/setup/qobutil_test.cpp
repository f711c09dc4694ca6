// QOBUTIL run headless on a small installation: keys from a script, the
// screen from the dump file, QOBMENU replaced by a stand-in that records its
// command line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/colors.h"
#include "services/startup.h"
#include "services/startup_testing.h"

namespace fs = std::filesystem;

namespace {

struct UtilRun {
  int code;
  std::string screens;  // every dump, as text
  std::string log;      // the stand-in's command line
};

class Util : public ::testing::Test {
 protected:
  fs::path root, qob, fixed;
  std::vector<std::string> dev;

  void SetUp() override {
    root = test_temp_dir("qobutil-");
    qob = root / "C" / "QOB";
    fixed = qob / "FIXED";
    for (const fs::path& d : {fixed, qob / "FILES", qob / "LISTS", qob / "TEMP", root / "D"})
      fs::create_directories(d);
    dev = {"6.1 ",
           "21",
           "HHHHHH",
           "D:\\",
           "C:\\QOB\\FIXED\\",
           "C:\\QOB\\FILES\\",
           "C:\\QOB\\LISTS\\",
           "C:\\QOB\\TEMP\\",
           "A:\\",
           "LPT1",
           "60",
           "",
           "",
           "2",
           "",
           "AT&FE1Q0V1",
           "ATH0Z",
           "555-0100",
           "1024",
           "",
           ""};
    fs::path menu = fixed / "QOBMENU";
    test_spit(menu, "#!/bin/sh\necho \"QOBMENU $*\" >> '" + (root / "chain.log").string() + "'\n");
    fs::permissions(menu, fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The file as an older editor wrote it: own labels, value to column 40.
  std::string dev_file() const {
    std::string file;
    for (size_t i = 0; i < dev.size(); ++i) {
      std::string line = dev[i];
      line.resize(40, ' ');
      file += line + "Old label " + std::to_string(i) + "\r\n";
    }
    return file + "\x1A";
  }

  UtilRun run(const std::string& keys, const std::string& args) {
    test_spit(root / "keys.txt", keys);
    fs::path dump = root / "screen.txt";
    fs::remove(dump);
    std::string cmd = "cd '" + qob.string() + "' && env -u QOB_DATE_OFFSET -u QOB_HANDOFF -u QOB_MONO" +
                      " QOB_CONSOLE=headless QOB_SCREEN_ATTRS=1 QOB_SCREEN='" + dump.string() +
                      "' QOB_NOW=2026-12-27T10:00:00 QOB_DRIVE_C='" + (root / "C").string() +
                      "' QOB_DRIVE_D='" + (root / "D").string() + "' timeout 120 '" + QOB_BIN_DIR +
                      "/QOBUTIL' " + args + " < '" + (root / "keys.txt").string() + "' > '" +
                      (root / "out.txt").string() + "' 2>&1; echo $? > '" + (root / "rc.txt").string() + "'";
    fs::remove(root / "chain.log");
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    UtilRun r{std::stoi(test_slurp(root / "rc.txt")), fs::exists(dump) ? test_slurp(dump) : "",
              fs::exists(root / "chain.log") ? test_slurp(root / "chain.log") : ""};
    return r;
  }
};

// The file the editor writes for the values in dev (version and count
// rewritten, the labels of the system).
std::string expected_file(std::vector<std::string> v) {
  std::string file;
  for (size_t i = 0; i < 21; ++i) {
    std::string line = i < v.size() ? v[i] : "";
    line.resize(40, ' ');
    file += line + cfg_device_labels[i] + "\r\n";
  }
  return file + "\x1A";
}

TEST_F(Util, SavedChangesRewriteTheWholeFileAndReturnToTheMenu) {
  struct Case {
    const char* name;
    const char* keys;
    std::vector<std::pair<int, std::string>> changes;  // line, new value
  };
  const Case cases[] = {
      // From the prompt: Home to the printer, Down to lines per page.
      {"lines and port", "{HOME}{DOWN}\"45\"{ENTER}\"1\"{F10}", {{10, "45"}, {13, "1"}}},
      // A rejected value is asked again; ESC later keeps what was stored.
      {"rejected then fixed", "{HOME}{DOWN}\"26\"{ENTER}{ENTER}\"99\"{F10}", {{10, "99"}}},
      // A currency name opens the rate field.
      {"currency", "{UP}\"Euro\"{DOWN}\"1.2.3\"{ENTER}{ENTER}\"1.25\"{F10}", {{19, "Euro"}, {20, "1.25"}}},
      // Baud rate: blank or at least 1200.
      {"baud", "{HOME}{DOWN}{DOWN}{DOWN}\"300\"{ENTER}{ENTER}\"2400\"{F10}", {{14, "2400"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_spit(qob / "QOBDEV.DAT", dev_file());
    UtilRun r = run(c.keys, "6 1");
    EXPECT_EQ(r.log, "QOBMENU 6 1\n");
    std::vector<std::string> want = dev;
    for (auto& [line, value] : c.changes) want[static_cast<size_t>(line)] = value;
    EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), expected_file(want));
  }
}

TEST_F(Util, NoticesForValuesOutOfRange) {
  test_spit(qob / "QOBDEV.DAT", dev_file());
  UtilRun r =
      run("{HOME}{DOWN}\"26\"{ENTER}{DUMP}{ENTER}{DOWN}{DOWN}\"300\"{ENTER}{DUMP}{ENTER}{DOWN}{DOWN}"
          "\"Euro\"{DOWN}\"1.2.3\"{ENTER}{DUMP}",
          "6 1");
  for (const char* notice : {"27 to 99", "at least 1200 or blank", "only one decimal point allowed"})
    EXPECT_NE(r.screens.find(notice), std::string::npos) << notice;
}

TEST_F(Util, LeavingWithoutSavingKeepsTheFile) {
  struct Case {
    const char* name;
    const char* keys;
    int param_count;
  };
  const Case cases[] = {
      {"ESC, cancel confirmed", "{HOME}{DOWN}\"45\"{ENTER}{ESC}\"Y\"{ENTER}", 21},
      {"ESC with no change", "{ESC}", 21},
      // F10 without a change does not rewrite a count-20 file.
      {"F10 with no change", "{F10}", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.param_count == 20) {
      dev[1] = "20";
      dev.erase(dev.begin() + 10);
    }
    const std::string before = dev_file();
    test_spit(qob / "QOBDEV.DAT", before);
    UtilRun r = run(c.keys, "6 1 NO_DNE_MSG");
    EXPECT_EQ(r.log, "QOBMENU 6 1 NO_DNE_MSG\n");
    EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), before);
  }
}

// Field entry inserts before the preset text: clear it first.
std::string dels(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{DEL}";
  return s;
}

TEST_F(Util, DirectoryScreenChecksAndAddsBackslash) {
  test_spit(qob / "QOBDEV.DAT", dev_file());
  fs::create_directories(qob / "NEWLISTS");
  // alt-F8; lists directory: a missing one is refused, an existing one
  // stored with its backslash.
  UtilRun r = run("{A-F8}{ENTER}{HOME}{DOWN}{DOWN}{DOWN}" + dels(13) +
                      "\"C:\\QOB\\NOSUCH\"{ENTER}{DUMP}{ENTER}" + dels(13) + "\"C:\\QOB\\NEWLISTS\"{F10}",
                  "6 1");
  EXPECT_NE(r.screens.find("directory not found"), std::string::npos);
  std::vector<std::string> want = dev;
  want[6] = "C:\\QOB\\NEWLISTS\\";
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), expected_file(want));
}

TEST_F(Util, CdromDirectoryNeedsBothPrograms) {
  test_spit(qob / "QOBDEV.DAT", dev_file());
  fs::create_directories(root / "D" / "CAT");
  test_spit(root / "D" / "CAT" / "QOBMENU", "");
  // D:\CAT holds only the menu: refused; D: holds neither; D:\CAT
  // accepted once the utilities program is there too.
  UtilRun r = run("{A-F8}{ENTER}{HOME}" + dels(3) + "\"D:\\CAT\"{ENTER}{DUMP}{ESC}{ESC}", "6 1");
  EXPECT_NE(r.screens.find("programs not found"), std::string::npos);
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), dev_file());
  test_spit(root / "D" / "CAT" / "QOBUTIL.EXE", "");
  r = run("{A-F8}{ENTER}{HOME}" + dels(3) + "\"D:\\CAT\"{F10}", "6 1");
  std::vector<std::string> want = dev;
  want[3] = "D:\\CAT\\";
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), expected_file(want));
}

// Drive roots ("D:", "C:\\") are directories that exist when the drive is
// there; an unmapped drive is not. A 39-character directory with its
// backslash (40 characters) is shown and written whole.
TEST_F(Util, DriveRootsAndAFortyCharacterDirectory) {
  test_spit(qob / "QOBDEV.DAT", dev_file());
  test_spit(root / "D" / "QOBMENU", "");
  test_spit(root / "D" / "QOBUTIL", "");
  const std::string deep = "C:\\QOB\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDD";  // 39 characters
  fs::create_directories(qob / "AAAAAAAA" / "BBBBBBBB" / "CCCCCCCC" / "DDDDD");
  UtilRun r = run("{A-F8}{ENTER}{HOME}" + dels(3) + "\"D:\"{ENTER}" +  // CD-ROM: drive D: alone
                      dels(13) + "\"C:\\\"{ENTER}" +                   // fixed data: the root of C:
                      dels(13) + "\"Q:\"{ENTER}{DUMP}{ENTER}" +           // files: drive Q: is not there
                      dels(13) + "\"" + deep + "\"{ENTER}{DUMP}{F10}",
                  "6 1");
  EXPECT_NE(r.screens.find("directory not found"), std::string::npos) << r.screens;
  EXPECT_NE(r.screens.find(deep + "\\"), std::string::npos) << r.screens;
  std::vector<std::string> want = dev;
  want[3] = "D:";
  want[4] = "C:\\";
  want[5] = deep + "\\";
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), expected_file(want));
}

TEST_F(Util, PrinterAndModemDefaults) {
  // Block size 128, then shift-F3 restores 1024: the values equal the
  // file's again, but the file is rewritten with the system's labels.
  test_spit(qob / "QOBDEV.DAT", dev_file());
  UtilRun r = run("{A-F9}{ENTER}{UP}" + dels(4) + "\"128\"{ENTER}{S-F3}{DUMP}\"Y\"{ENTER}{F10}", "6 1");
  EXPECT_NE(r.screens.find("Restore default"), std::string::npos);
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), expected_file(dev));
  // Already the defaults: only the notice, nothing written.
  test_spit(qob / "QOBDEV.DAT", dev_file());
  r = run("{A-F9}{ENTER}{S-F3}{DUMP}{ENTER}{F10}", "6 1");
  EXPECT_NE(r.screens.find("already in effect."), std::string::npos);
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), dev_file());
  // A block size other than 1024 or 128 is refused.
  r = run("{A-F9}{ENTER}{UP}" + dels(4) + "\"512\"{ENTER}{DUMP}", "6 1");
  EXPECT_NE(r.screens.find("1024 or 128"), std::string::npos);
}

// The attribute at (row, col) of the first dump.
int first_dump_attr(const std::string& screens, int row, int col) {
  size_t at = screens.find("--- attributes\n");
  if (at == std::string::npos) return -1;
  at += 15;
  for (int r = 0; r < row; ++r) at = screens.find('\n', at) + 1;
  return std::stoi(screens.substr(at + static_cast<size_t>(col) * 2, 2), nullptr, 16);
}

TEST_F(Util, ChartAndSampleShowTheirOwnColours) {
  test_spit(qob / "QOBDEV.DAT", dev_file());
  // Custom palette 1 from the colour palette; slot 5 (current field) shows
  // the form with its address entry in the current field colour, 112.
  UtilRun r = run("{DOWN}{ENTER}{ENTER}{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{DUMP}", "6 2");
  const struct {
    int row, col, attr;
  } cells[] = {
      {2, 41, 0},     // attribute 0 in its own colours
      {17, 76, 127},  // attribute 127, the last cell
      {4, 0, 10},     // sample frame: the window border role
      {6, 1, 26},     // " Addr:  ": field names
      {6, 9, 112},    // the address: current field
      {7, 9, 30},     // the town: other fields
      {18, 2, 112},   // the slot's list row is the selection bar
  };
  for (const auto& c : cells)
    EXPECT_EQ(first_dump_attr(r.screens, c.row, c.col), c.attr) << c.row << "," << c.col;
}

TEST_F(Util, StorageLocationsMoveOnlyMatchingFiles) {
  // BOOKKIT.DAT alike in both places; BOOKMISC.DAT only on the CD-ROM.
  dev[2] = "RRRRRR";
  for (const fs::path& dir : {root / "D", fixed}) {
    test_spit(dir / "BOOKKIT.DAT", "kit");
    fs::last_write_time(dir / "BOOKKIT.DAT", fs::file_time_type::clock::now() - std::chrono::hours(48));
  }
  fs::last_write_time(fixed / "BOOKKIT.DAT", fs::last_write_time(root / "D" / "BOOKKIT.DAT"));
  test_spit(root / "D" / "BOOKMISC.DAT", "misc");
  test_spit(root / "D" / "QOBVER.DAT", "03/15/95            ");
  struct Case {
    const char* name;
    std::string keys;
    const char* storage;  // "" when the file stays as it was
    const char* listed;   // a name the refusal lists, or ""
  };
  const Case cases[] = {
      {"card-view data to the hard disk", "{A-F7}{ENTER}{UP}{UP}\"H\"{F10}", "RRRRHR", ""},
      {"missing on the hard disk: refused", "{A-F7}{ENTER}{HOME}\"H\"{ENTER}{DUMP}{ENTER}{ESC}", "",
       "BOOKMISC.DAT"},
      {"alt-F2 overrides", "{A-F7}{ENTER}{HOME}\"H\"{ENTER}{A-F2}{F10}", "HRRRRR", ""},
      {"wrong letter", "{A-F7}{ENTER}{HOME}\"X\"{ENTER}{DUMP}{ENTER}{ESC}", "", "enter R or H"},
      {"help on a letter", "{A-F7}{ENTER}{DOWN}{HOME}{F1}{DUMP}{ENTER}{ESC}", "",
       "R: the programs read this group of files from the CD-ROM."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = dev_file();
    test_spit(qob / "QOBDEV.DAT", before);
    UtilRun r = run(c.keys, "6 1");
    if (*c.listed) {
      EXPECT_NE(r.screens.find(c.listed), std::string::npos);
    }
    if (*c.storage) {
      std::vector<std::string> want = dev;
      want[2] = c.storage;
      EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), expected_file(want));
    } else {
      EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), before);
    }
    EXPECT_FALSE(fs::exists(qob / "TEMP" / "$$$$$$$$.1"));
  }
}

// The CD-ROM title pointers belong to the first group and are compared with
// the book specifications.
TEST_F(Util, StorageCheckComparesTheCdromPointers) {
  dev[2] = "RRRRRR";
  for (const fs::path& dir : {root / "D", fixed}) test_spit(dir / "BOOKMISC.DAT", "misc");
  fs::last_write_time(fixed / "BOOKMISC.DAT", fs::last_write_time(root / "D" / "BOOKMISC.DAT"));
  test_spit(root / "D" / "CDROMPTR.DAT", "ptr");
  test_spit(root / "D" / "QOBVER.DAT", "03/15/95            ");
  for (const fs::path& dir : {root / "D", fixed}) test_spit(dir / "QOBVER.DAT", "03/15/95            ");
  fs::last_write_time(fixed / "QOBVER.DAT", fs::last_write_time(root / "D" / "QOBVER.DAT"));
  const std::string before = dev_file();
  test_spit(qob / "QOBDEV.DAT", before);
  UtilRun r = run("{A-F7}{ENTER}{HOME}\"H\"{ENTER}{DUMP}{ENTER}{ESC}", "6 1");
  EXPECT_NE(r.screens.find("CDROMPTR.DAT"), std::string::npos) << r.screens;
  EXPECT_EQ(r.screens.find("BOOKMISC.DAT"), std::string::npos);
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), before);
}

std::string fresh_colors(int selected) {
  uint8_t f[CFG_COLOR_FILE_SIZE];
  cfg_color_file_build(f, 1);
  f[0] = static_cast<uint8_t>(selected);
  return std::string(reinterpret_cast<char*>(f), sizeof f);
}

TEST_F(Util, PaletteChoicesAreSaved) {
  struct Case {
    const char* name;
    const char* keys;
    int selected;
    int custom;          // palette copied (0 none) into 6
    int instr, message;  // its instructions and message <ENTER> bytes
  };
  const Case cases[] = {
      {"select palette 3", "{ENTER}{DOWN}{ENTER}", 3, 0, 0, 0},
      {"custom not created", "{ENTER}{END}{UP}{UP}{ENTER}{DUMP}{ENTER}{ESC}", 2, 0, 0, 0},
      {"create custom 2 from colour, edit",
       "{DOWN}{ENTER}{DOWN}{ENTER}{ENTER}{DEL}{DEL}\"15\"{END}{UP}{UP}{DEL}{DEL}{DEL}\"15\"{F10}", 6, 2, 15,
       0x8F},
      {"create, then ESC in the editor", "{DOWN}{ENTER}{DOWN}{ENTER}{ENTER}{DEL}{DEL}\"15\"{ENTER}{ESC}", 6,
       2, 63, 238},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_spit(qob / "QOBDEV.DAT", dev_file());
    fs::remove(qob / "QOBCOLOR.DAT");
    UtilRun r = run(c.keys, "6 2");
    EXPECT_EQ(r.log, "QOBMENU 6 2\n");
    std::string want = fresh_colors(c.selected);
    if (c.custom) {
      want.replace(6 * 32, 32, want.substr(static_cast<size_t>(c.custom) * 32, 32));
      want[6 * 32 + 1] = static_cast<char>(c.custom);
      want[6 * 32 + 2] = static_cast<char>(c.instr);
      want[6 * 32 + 9] = static_cast<char>(c.message);
    }
    EXPECT_EQ(test_slurp(qob / "QOBCOLOR.DAT"), want);
    if (std::string(c.name) == "custom not created") {
      EXPECT_NE(r.screens.find("custom palette 2 has not been created"), std::string::npos);
    }
  }
}

}  // namespace
