// INSTALL run headless from the sample discs onto an empty drive C: (or one
// with an earlier installation the test lays out): the tree, QOBDEV.DAT,
// the start-up files, the dialogs and the settings form, the hand-over to
// QOBCONV; then QOBMENU starts on what was installed.
#include <gtest/gtest.h>

#include <sstream>

#include "programs/setup/install.h"
#include "programs/setup/setup_testing.h"

using namespace setup_testing;

namespace {

// QOBDEV.DAT as the installer writes it: value, blanks to column 40,
// label, CR LF; the end mark after the 21 lines.
std::string device_file(const std::vector<std::string>& values) {
  std::string f;
  for (size_t i = 0; i < 21; i++) {
    std::string line = values.at(i);
    line.resize(40, ' ');
    f += line + cfg_device_labels[i] + "\r\n";
  }
  return f + "\x1A";
}

std::vector<std::string> default_values() {
  return {"6.1 ", "21", "RRRRRR", "D:\\", "C:\\QOB\\FIXED\\", "C:\\QOB\\FILES\\", "C:\\QOB\\LISTS\\",
          "C:\\QOB\\TEMP\\", "A:\\", "LPT1", "60", "", "", "2", "", "AT&FE1Q0V1", "ATH0Z", "1-800-555-0100",
          "1024", "", ""};
}

std::string batch_file(const char* cd) {
  return std::string("@ECHO OFF\r\nREM QOB.BAT\r\nCHDIR C:\\QOB\r\nC:\r\n") +
         "IF NOT EXIST C:\\QOB\\FIXED\\QOBMENU.EXE GOTO FROM_CDROM\r\n:FROM_HARDDRIVE\r\n" +
         "C:\\QOB\\FIXED\\QOBMENU %1 %2 %3 %4 %5 %6 %7 %8 %9\r\nGOTO END\r\n:FROM_CDROM\r\n" + cd +
         "QOBMENU %1 %2 %3 %4 %5 %6 %7 %8 %9\r\n:END\r\nCHDIR C:\\\r\n\x1A";
}

// An older QOBDEV.DAT with its own labels.
std::string old_device_file(const std::vector<std::string>& lines) {
  std::string f;
  for (const std::string& l : lines) {
    std::string v = l;
    v.resize(40, ' ');
    f += v + "older label\r\n";
  }
  return f + "\x1A";
}

class Install : public InstallFixture {};

// A first installation: no dialog, the tree, QOBDEV.DAT with the defaults,
// QOB.BAT in both places with its shell form, the completion message and
// no conversion; then the shell form starts the menu on the disc.
TEST_F(Install, FirstInstallationOntoAnEmptyDrive) {
  ProgramRun r = install(old_disc(), "{DUMP}{UP}{DUMP}{F10}", "QOB_SCREEN_ATTRS=1");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.has("Read CD-ROM files from drive:  D")) << r.screens;
  // The date takes the title row's colour (the instructions role, 63).
  const size_t attrs = r.screens.find("--- attributes\n");
  ASSERT_NE(attrs, std::string::npos);
  EXPECT_EQ(r.screens.substr(attrs + 15 + 2 * 71, 2), "3F");
  // The prompt line stays on the form while another line is edited.
  const size_t second = r.screens.find("=== INSTALL cursor=6,", attrs);
  ASSERT_NE(second, std::string::npos) << r.screens;
  const std::string form = r.screens.substr(second, r.screens.find("\n===", second) - second);
  EXPECT_NE(form.find("F10 proceed, up-arrow change:"), std::string::npos) << form;
  EXPECT_TRUE(r.has("Installation complete.  To run, type QOB from the C:\\> prompt."));
  for (const std::string& e : r.events()) EXPECT_EQ(e.find("exec"), std::string::npos) << e;
  for (const char* d : {"", "FIXED", "FILES", "LISTS", "TEMP"}) EXPECT_TRUE(fs::is_directory(qob / d)) << d;
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), device_file(default_values()));
  EXPECT_EQ(test_slurp(c / "QOB.BAT"), batch_file("D:\\"));
  EXPECT_EQ(test_slurp(qob / "QOB.BAT"), batch_file("D:\\"));
  EXPECT_EQ(test_slurp(c / "QOB.SH"), test_slurp(qob / "QOB.SH"));
  EXPECT_FALSE(fs::exists(c / "QOB.000"));

  // QOB.SH starts the menu from the disc (no copy on the hard disk).
  test_spit(root / "keys.txt", "{DUMP}\n");
  std::string cmd = "cd '" + root.string() + "' && env -u QOB_DRIVE_C -u QOB_DRIVE_D QOB_CONSOLE=headless " +
                    "QOB_NOW=1996-12-15T10:00:00 QOB_SCREEN='" + (root / "menu.txt").string() + "' sh '" +
                    (c / "QOB.SH").string() + "' < keys.txt > /dev/null 2>&1";
  std::system(cmd.c_str());
  std::string menu = test_slurp(root / "menu.txt");
  EXPECT_NE(menu.find("=== QOBMENU cursor=off dump"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Published 09/01/96"), std::string::npos);
}

// The settings form: each field's check, the help, the drive letter, and
// on F10 a check of every field, also those not visited.
TEST_F(Install, SettingsForm) {
  struct Case {
    const char* name;
    const char* keys;
    const char* notice;  // shown on the way, or ""
    std::vector<std::pair<int, std::string>> lines;  // of QOBDEV.DAT
    const char* cd;
  } cases[] = {
      {"drive", "{HOME}\"1\"{ENTER}{DUMP}{ENTER}\"e\"{ENTER}{F10}", "enter a drive letter A-Z", {{3, "E:\\"}}, "E:\\"},
      {"port", "{HOME}{DOWN}\"3\"{ENTER}{DUMP}{ENTER}\"1\"{ENTER}{F10}", "port number must be 1 or 2", {{13, "1"}}, "D:\\"},
      {"baud", "{HOME}{DOWN}{DOWN}\"1000\"{ENTER}{DUMP}{ENTER}\"1200\"{ENTER}{F10}",
       "baud rate must be at least 1200 or blank", {{14, "1200"}}, "D:\\"},
      {"dialling", "{UP}\"Y\"{UP}\"Y\"{F10}", "", {{17, "9,,1170,,1-800-555-0100"}}, "D:\\"},
      {"help", "{HOME}{F1}{DUMP}{ENTER}{END}{F1}{DUMP}{ENTER}{F10}", "Key in the drive letter of your", {}, "D:\\"},
      {"prompt key", "\"x\"{DUMP}{ENTER}{F10}", "F1 or F10 or up-arrow or ESC", {}, "D:\\"},
  };
  // Drive D: is an empty drive: a disc path built before the form would
  // miss QOBVER.DAT when the form makes the drive E:.
  const fs::path empty = root / "EMPTY";
  fs::create_directories(empty);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(c);
    fs::create_directories(c);
    ProgramRun r = std::string(k.cd) == "E:\\"
                       ? run(old_disc() / "INSTALL", "", k.keys, empty, "QOB_DRIVE_E='" + old_disc().string() + "'")
                       : install(old_disc(), k.keys);
    EXPECT_EQ(r.code, 0) << r.screens;
    if (*k.notice) {
      EXPECT_TRUE(r.has(k.notice)) << r.screens;
    }
    std::vector<std::string> v = default_values();
    for (auto& [line, value] : k.lines) v[static_cast<size_t>(line)] = value;
    EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), device_file(v));
    EXPECT_EQ(test_slurp(c / "QOB.BAT"), batch_file(k.cd));
  }

  // A baud rate of 300 from an older file is refused on F10 without a
  // visit to its field; the field is offered empty and left blank.
  fs::remove_all(c);
  fs::create_directories(qob);
  std::vector<std::string> old = default_values();
  old[14] = "300";
  test_spit(qob / "QOBDEV.DAT", old_device_file(old));
  ProgramRun r = install(old_disc(), "{F10}{DUMP}{ENTER}{ENTER}{F10}");
  EXPECT_TRUE(r.has("baud rate must be at least 1200 or blank")) << r.screens;
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), device_file(default_values()));

  // ESC cancels before anything is built.
  fs::remove_all(c);
  fs::create_directories(c);
  r = install(old_disc(), "{ESC}");
  EXPECT_TRUE(r.has("Installation cancelled."));
  EXPECT_FALSE(fs::exists(qob));
  EXPECT_FALSE(fs::exists(c / "QOB.BAT"));
}

// The settings an older QOBDEV.DAT of 18, 20 or 21 parameters passes on.
TEST_F(Install, OlderDeviceFileIsKept) {
  const std::vector<std::string> common = {"5.0 ", "", "HHRRHH", "E:\\", "C:\\OLD\\FIXED\\", "C:\\OLD\\FILES\\",
                                           "C:\\OLD\\LISTS\\", "C:\\OLD\\TEMP\\", "B:\\", "LPT2:"};
  struct Case {
    const char* count;
    std::vector<std::string> rest;  // lines from line 10 of the file on
    std::vector<std::pair<int, std::string>> want;
  } cases[] = {
      // Texts are taken as they stand: the lower case of a modem string kept.
      {"21",
       {"66", "27,69", "12", "1", "9600", "at&f x4", "ATH", ",,9,1170,,555-0199", "128", "Euro", "1.25"},
       {{9, "LPT2:"}, {10, "66"}, {11, "27,69"}, {12, "12"}, {13, "1"}, {14, "9600"}, {15, "at&f x4"}, {16, "ATH"},
        {17, "9,,1170,,1-800-555-0100"}, {19, "Euro"}, {20, "1.25"}}},
      {"20",
       {"27,69", "12", "1", "", "ATZ", "ATH", "1170,555-0199", "1024", "Peso", "7.5"},
       {{9, "LPT2:"}, {11, "27,69"}, {12, "12"}, {13, "1"}, {15, "ATZ"}, {16, "ATH"},
        {17, "1170,,1-800-555-0100"}, {19, "Peso"}, {20, "7.5"}}},
      {"18",
       {"27,69", "12", "2", "2400", "ATZ", "ATH", "9,555-0199", "1024"},
       {{9, "LPT2:"}, {11, "27,69"}, {12, "12"}, {14, "2400"}, {15, "ATZ"}, {16, "ATH"},
        {17, "9,,1-800-555-0100"}}},
      {"17", {"66", "27,69"}, {}},  // another count: the defaults stand
      // A file that ends early: the lines it lacks leave the defaults.
      {"21", {"66", "27,69"}, {{9, "LPT2:"}, {10, "66"}, {11, "27,69"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    fs::remove_all(c);
    fs::create_directories(qob);
    std::vector<std::string> lines = common;
    lines[1] = k.count;
    lines.insert(lines.end(), k.rest.begin(), k.rest.end());
    test_spit(qob / "QOBDEV.DAT", old_device_file(lines));
    ProgramRun r = install(old_disc(), "{F10}");
    EXPECT_EQ(r.code, 0) << r.screens;
    std::vector<std::string> v = default_values();
    v[8] = std::string(k.count) == "17" ? "A:\\" : "B:\\";
    for (auto& [line, value] : k.want) v[static_cast<size_t>(line)] = value;
    EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), device_file(v));
  }

  // Port 3 is shown as it stands and refused on F10 until corrected.
  fs::remove_all(c);
  fs::create_directories(qob);
  std::vector<std::string> lines = default_values();
  lines[13] = "3";
  test_spit(qob / "QOBDEV.DAT", old_device_file(lines));
  ProgramRun r = install(old_disc(), "{DUMP}{F10}{DUMP}{ENTER}\"1\"{ENTER}{F10}");
  EXPECT_TRUE(r.has("Modem port number:  3")) << r.screens;
  EXPECT_TRUE(r.has("port number must be 1 or 2"));
  std::vector<std::string> v = default_values();
  v[13] = "1";
  EXPECT_EQ(test_slurp(qob / "QOBDEV.DAT"), device_file(v));
}

// An earlier QOB.BAT is saved as QOB.nnn before it is replaced, unless the
// tree was complete before the installer began.
TEST_F(Install, BackupOfAnOlderBatchFile) {
  struct Case {
    const char* name;
    std::vector<const char*> existing;  // files under C:\ before
    bool tree;
    const char* backup;  // expected new backup under C:\, or ""
  } cases[] = {
      {"other product", {"QOB.BAT"}, false, "QOB.000"},
      {"second backup", {"QOB.BAT", "QOB.000"}, false, "QOB.001"},
      {"in QOB only", {"QOB/QOB.000", "QOB/QOB.BAT"}, false, "QOB/QOB.001"},
      {"complete tree", {"QOB.BAT"}, true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(c);
    fs::create_directories(qob);
    if (k.tree)
      for (const char* d : {"FIXED", "FILES", "LISTS", "TEMP"}) fs::create_directories(qob / d);
    for (const char* f : k.existing) test_spit(c / f, std::string("older ") + f);
    ProgramRun r = install(old_disc(), "{F10}");
    EXPECT_EQ(r.code, 0);
    if (*k.backup) {
      std::string from = std::string(k.backup).rfind("QOB/", 0) == 0 ? "QOB/QOB.BAT" : "QOB.BAT";
      EXPECT_EQ(test_slurp(c / k.backup), std::string("older ") + from);
    }
    int backups = 0;
    for (const fs::path& d : {c, qob})
      for (int n = 0; n < 3; n++) {
        char name[8];
        std::snprintf(name, sizeof name, "QOB.%03d", n);
        backups += fs::exists(d / name);
      }
    int before = 0;
    for (const char* f : k.existing) before += std::string(f).find(".00") != std::string::npos;
    EXPECT_EQ(backups, before + (*k.backup ? 1 : 0));
    EXPECT_EQ(test_slurp(c / "QOB.BAT"), batch_file("D:\\"));
  }
}

// The dialog for each layout of earlier lists, and what its choices do.
TEST_F(Install, DialogsOnEarlierLists) {
  ListHeader h;
  lst_init_header(&h);
  std::memcpy(h.dir.catalog_id, "960901", 6);
  std::string v2 = bytes_of(&h);
  std::memcpy(v2.data() + 16, "V2.0", 4);

  // 2.0 lists: only erase or cancel; erasing keeps files with other names.
  fs::create_directories(qob / "FILES");
  fs::create_directories(qob / "LISTS");
  test_spit(qob / "FILES" / "QOBHEAD.DAT", v2);
  for (const char* f : {"1001.LST", "1001.ODO", "A123.LST"}) test_spit(qob / "LISTS" / f, v2);
  ProgramRun r = install(old_disc(), "{DUMP}{ENTER}{F10}");
  EXPECT_TRUE(r.has("Erase version 2.0 lists")) << r.screens;
  EXPECT_FALSE(r.has("convert"));
  EXPECT_TRUE(r.has("Installation complete."));
  EXPECT_FALSE(fs::exists(qob / "LISTS" / "1001.LST"));
  EXPECT_FALSE(fs::exists(qob / "LISTS" / "1001.ODO"));
  EXPECT_FALSE(fs::exists(qob / "FILES" / "QOBHEAD.DAT"));
  EXPECT_TRUE(fs::exists(qob / "LISTS" / "A123.LST"));

  struct Case {
    const char* name;
    std::string head;       // QOBHEAD.DAT ("" none)
    std::vector<std::pair<std::string, long>> lists;  // LST files and sizes
    std::vector<const char*> texts;
  } cases[] = {
      {"one current list", bytes_of(&h), {{"1001.LST", 4096 + 3200}},
       {"contains 1 title list from earlier", "convert this list to", "up to 2 minutes",
        "Install 6.1 and convert earlier lists to 6.1 -- up to 2 minutes"}},
      {"a million items", bytes_of(&h), {{"1001.LST", 4096 + 32L * 1000000}, {"1002.LST", 4096}},
       {"contains 2 title lists", "convert these lists", "up to 9999 minutes"}},
      {"3.0 lists", v3_header(h), {{"1001.LST", 4096 + 16 * 800}},
       {"contains 1 Version 3.0 title list.", "You will\n      need your 3.0 CD-ROM to do so.",
        "Install 6.1 and convert 3.0 lists to 6.1 -- up to 10 minutes"}},
      // Without a directory, list files of the current layout are not
      // taken for 2.0 lists.
      {"no directory", "", {{"1001.LST", 4096}}, {"title list from earlier", "Install 6.1 and erase all earlier lists"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(c);
    fs::create_directories(qob / "FILES");
    fs::create_directories(qob / "LISTS");
    if (!k.head.empty()) test_spit(qob / "FILES" / "QOBHEAD.DAT", k.head);
    for (auto& [name, size] : k.lists) {
      std::string start = k.head.empty() ? bytes_of(&h) : k.head;
      test_spit(qob / "LISTS" / name, start);
      fs::resize_file(qob / "LISTS" / name, static_cast<uintmax_t>(size));
    }
    r = install(old_disc(), "{DUMP}{ESC}");
    // The dialog's text as on the screen, its line breaks included.
    std::string text;
    size_t p = r.screens.find("=== INSTALL cursor=off dump");
    ASSERT_NE(p, std::string::npos) << r.screens;
    std::istringstream in(r.screens.substr(p));
    std::string line;
    std::getline(in, line);
    for (int row = 0; row < 25 && std::getline(in, line); row++) {
      // Strip the window's border and margin: the text between the frame.
      size_t a = line.find("║");
      size_t b = line.rfind("║");
      std::string inner = a != std::string::npos && b > a ? line.substr(a + 3, b - a - 3) : line;
      while (!inner.empty() && inner.back() == ' ') inner.pop_back();
      text += inner + "\n";
    }
    for (const char* t : k.texts) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
    EXPECT_TRUE(r.has("Installation cancelled."));
    EXPECT_FALSE(fs::exists(qob / "QOBDEV.DAT"));
  }
}

// The older copies on the hard disk go, the user's other files stay; a
// disc without QOBVER.DAT stops the installer before anything is built.
TEST_F(Install, OlderCopiesRemovedAndMissingVersionFile) {
  fs::create_directories(qob / "FIXED");
  fs::create_directories(qob / "FILES");
  const char* gone[] = {"FIXED/CDROMPTR.DAT", "FIXED/AVPTR.DAT", "FIXED/AVIX.IDX", "FIXED/BOOKMISC.DAT",
                        "FIXED/QOBEDIBC", "FIXED/QOBEDIBC.EXE", "FIXED/QOBMENU", "FIXED/QOBVER.DAT",
                        "QOBCOLOR.DAT", "FILES/QOBPO.DAT"};
  for (const char* f : gone) test_spit(qob / f, "old");
  test_spit(qob / "FIXED" / "NOTES.TXT", "mine");
  // QOBPO.DAT alone counts as lists of an earlier version: the dialog.
  ProgramRun r = install(old_disc(), "{ENTER}{F10}");
  EXPECT_EQ(r.code, 0);
  for (const char* f : gone) EXPECT_FALSE(fs::exists(qob / f)) << f;
  EXPECT_EQ(test_slurp(qob / "FIXED" / "NOTES.TXT"), "mine");

  fs::remove_all(c);
  fs::create_directories(c);
  fs::path disc = root / "DISC";
  fs::copy(old_disc(), disc);
  fs::remove(disc / "QOBVER.DAT");
  r = install(disc, "{F10}{DUMP}{ENTER}");
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.has("QOBVER.DAT")) << r.screens;
  EXPECT_TRUE(r.has("file error"));
  EXPECT_FALSE(fs::exists(disc / "QOBVER.DAT"));
  EXPECT_FALSE(fs::exists(qob));
  EXPECT_FALSE(fs::exists(c / "QOB.BAT"));
}

// A directory whose catalog id is not six digits: the command line to
// QOBCONV carries six zeros instead.
TEST_F(Install, CatalogIdOnTheCommandLineIsSixDigits) {
  fs::create_directories(qob / "FILES");
  fs::create_directories(qob / "LISTS");
  ListHeader h;
  lst_init_header(&h);
  std::memset(h.dir.catalog_id, '?', 6);
  test_spit(qob / "FILES" / "QOBHEAD.DAT", bytes_of(&h));
  test_spit(qob / "LISTS" / "1001.LST", bytes_of(&h));
  ProgramRun r = install(old_disc(), "{ENTER}{F10}\"Y\"{ENTER}");
  EXPECT_TRUE(r.has("exec D:\\QOBCONV 99 99 32 DO_CONVERT 000000 FROM_INSTALL")) << r.screens;
  EXPECT_TRUE(r.has("Installation complete."));
}

// The CD-ROM directory from the program's own path.
TEST(InstallUnit, CdromDirectoryFromProgramPath) {
  const struct {
    const char* argv0;
    const char* dir;
  } cases[] = {{"E:\\INSTALL.EXE", "E:\\"}, {"e:\\INSTALL", "E:\\"}, {"/media/cdrom/INSTALL", "D:\\"},
               {"1:\\INSTALL", "D:\\"}, {"E:", "D:\\"}, {"INSTALL", "D:\\"}};
  for (const auto& k : cases) {
    char out[CFG_TEXT];
    ins_cdrom_dir_for(k.argv0, out);
    EXPECT_STREQ(out, k.dir) << k.argv0;
  }
}

// The 3.0 header in the current layout: the shift by 16 bytes, block ends.
TEST(InstallUnit, V3HeaderShift) {
  ListHeader h;
  lst_init_header(&h);
  std::memcpy(h.dir.list_number, "1234", 4);
  std::memcpy(h.dir.name, "SHIFTED", 7);
  std::memcpy(h.customer.customer, "C-1", 3);
  std::string old = v3_header(h);
  std::memcpy(old.data() + 494, "NOT CARRIED OVER", 16);
  char out[LST_HEADER_SIZE];
  ins_shift_v3_header(old.data(), out);
  const std::string got(out, LST_HEADER_SIZE), want = bytes_of(&h);
  EXPECT_EQ(got.substr(0, 32), std::string(32, ' '));
  EXPECT_EQ(got.substr(32, 4), "3.0 ");  // the old version, where the version is now
  EXPECT_EQ(got.substr(36), want.substr(36));
  EXPECT_EQ(lst_header_format(reinterpret_cast<const ListHeader*>(out)), LST_FORMAT_CURRENT);
}

}  // namespace
