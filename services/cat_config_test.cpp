/*
 * Runs the configuration code on values held in memory, with no file or screen. feed() plays the
 * part of the reading loop: it resets a DeviceConfig and passes padded lines to
 * cfg_take_device_line until the logical number reaches 21. full_file() supplies a complete set of
 * lines that the tests shorten or alter. The path tests fill a DeviceConfig by hand instead, and
 * the currency and command line tests check the globals that their calls leave behind, so those
 * calls and checks must stay in order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/startup.h"

namespace {

// Feeds file lines (value, blanks to column 40, label) as the reading loop
// does: while the logical line number is below 21. Returns the logical
// number after the last line.
int feed(DeviceConfig* cfg, const std::vector<std::string>& values) {
  // Each run starts from the defaults, so a DeviceConfig used again carries nothing over from the
  // last file.
  cfg_device_defaults(cfg);
  int logical = 0;
  for (size_t i = 0; i < values.size() && logical < 21; ++i) {
    std::string line = values[i];
    // Pads to column 40, where the reader stops, so the label is never part of the value. Longer
    // values are not shortened here.
    if (line.size() < 40) line.resize(40, ' ');
    line += "Some label";
    cfg_take_device_line(cfg, &logical, line.c_str());
  }
  return logical;
}

// The index in this list is also the logical line number as long as the count is 21. Lower case,
// leading blanks, a tab and directories with and without a final backslash give the cleaning steps
// something to do.
std::vector<std::string> full_file() {
  return {"6.1", "21", "hhrrhh", "d:\\qob", "c:\\qob\\fixed\\", " c:\\qob\\files ",
          "c:\\qob\\lists\\", "\tc:\\qob\\temp\\", "a:", "lpt1:", "58", "27,69",
          "27,64", "2", "2400", "at&fe1q0v1", "ath0z", "9,,555-1234", "128",
          "Pesos", "1500"};
}

TEST(DeviceFile, CountsOfTwentyOneTwentyAndEighteen) {
  DeviceConfig c;
  // Count 21: every line in its place.
  EXPECT_EQ(feed(&c, full_file()), 21);
  EXPECT_STREQ(c.version, "6.1");
  EXPECT_EQ(c.param_count, 21);
  EXPECT_STREQ(c.storage, "HHRRHH");
  EXPECT_STREQ(c.cdrom_dir, "D:\\QOB\\");
  EXPECT_STREQ(c.files_dir, "C:\\QOB\\FILES\\");
  EXPECT_STREQ(c.temp_dir, "C:\\QOB\\TEMP\\");
  EXPECT_STREQ(c.diskette, "A:");
  EXPECT_STREQ(c.printer, "LPT1:");
  EXPECT_EQ(c.lines_per_page, 58);
  EXPECT_STREQ(c.printer_init, "27,69");
  EXPECT_STREQ(c.printer_exit, "27,64");
  EXPECT_EQ(c.modem_port, 1);
  EXPECT_EQ(c.baud, 2400);
  EXPECT_STREQ(c.modem_init, "AT&FE1Q0V1");
  EXPECT_STREQ(c.phone, "9,,555-1234");
  EXPECT_EQ(c.block_size, 128);
  EXPECT_STREQ(c.currency_name, "Pesos");  // case kept
  EXPECT_STREQ(c.currency_rate, "1500");

  // Count 20: no lines-per-page line; file line 10 is the printer string,
  // the currency comes from the last two lines.
  std::vector<std::string> f20 = full_file();
  f20[1] = "20";
  // Takes out "58", the lines-per-page value, so that the printer string moves to index 10.
  f20.erase(f20.begin() + 10);
  // Only 20 lines go in, but the number 10 is skipped, so the logical number still ends at 21.
  EXPECT_EQ(feed(&c, f20), 21);
  // 60 is the default; the 58 of the full file must not have come from the run before.
  EXPECT_EQ(c.lines_per_page, 60);
  EXPECT_STREQ(c.printer_init, "27,69");
  EXPECT_STREQ(c.phone, "9,,555-1234");
  EXPECT_STREQ(c.currency_name, "Pesos");
  EXPECT_STREQ(c.currency_rate, "1500");

  // Count 18: neither lines per page nor currency lines.
  std::vector<std::string> f18 = f20;
  f18[1] = "18";
  f18.resize(18);
  // The 18 lines take the numbers 0-9 and 11-18, so the next one is 19. The last line read is the
  // block size.
  EXPECT_EQ(feed(&c, f18), 19);
  EXPECT_EQ(c.lines_per_page, 60);
  EXPECT_EQ(c.block_size, 128);
  EXPECT_STREQ(c.currency_name, "");

  // Count 21 but only 18 lines: too short (fewer than 19 logical lines).
  std::vector<std::string> short21 = full_file();
  short21.resize(18);
  // With count 21 nothing is skipped, so 18 lines end at 18. The same number of lines is therefore
  // enough for count 18 but too few here.
  EXPECT_LT(feed(&c, short21), 19);

  // Lines past the count are not read.
  std::vector<std::string> longer = f20;
  longer.push_back("extra");
  // The loop ends once the number is 21, so "extra" is never handed over.
  EXPECT_EQ(feed(&c, longer), 21);
}

TEST(DeviceFile, ValuesAreCutAndCheckedWhereRead) {
  struct Case { int line; const char* value; const char* field; int16_t number; };
  const Case cases[] = {
      {3, "c:\\qob", "C:\\QOB\\", 0},     // a letter at the end gets '\'
      {3, "e:", "E:", 0},                 // a bare drive does not
      {3, "", "", 0},                     // an empty line stays empty
      {8, "b:\\", "B:\\", 0},             // already ends in '\'
      {9, "lpt1", "LPT1", 0},             // not a directory line: no '\'
      {13, "1", nullptr, 0},              // COM1
      {13, "2", nullptr, 1},              // COM2
      {13, "3", nullptr, 0},              // out of range: COM1
      {13, "-7", nullptr, 0},
      {13, "99999999999", nullptr, 0},
      {18, "1024", nullptr, 1024},
      {18, "512", nullptr, 1024},         // only 128 changes the size
      {19, "Deutsche Mark", "Deutsche M", 0},  // 10 characters
      {20, "1.234567890", "1.23456", 0},       // 7 characters
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(k.line) + " '" + k.value + "'");
    // One line of a full file is replaced. The count line stays 21, so k.line is both the index
    // and the logical number.
    std::vector<std::string> f = full_file();
    f[k.line] = k.value;
    DeviceConfig c;
    feed(&c, f);
    if (k.line == 3) { EXPECT_STREQ(c.cdrom_dir, k.field); }
    if (k.line == 8) { EXPECT_STREQ(c.diskette, k.field); }
    if (k.line == 9) { EXPECT_STREQ(c.printer, k.field); }
    if (k.line == 13) { EXPECT_EQ(c.modem_port, k.number); }
    if (k.line == 18) { EXPECT_EQ(c.block_size, k.number); }
    if (k.line == 19) { EXPECT_STREQ(c.currency_name, k.field); }
    if (k.line == 20) { EXPECT_STREQ(c.currency_rate, k.field); }
  }
  // Only the first 40 characters of a line count.
  DeviceConfig c;
  cfg_device_defaults(&c);
  // Starts at the printer line directly, without a file. Of "QRS" only the Q is within the first
  // 40 characters, and the value is long enough to show that the text field holds all 40.
  int logical = 9;
  std::string printer(39, 'p');
  printer += "QRS";
  cfg_take_device_line(&c, &logical, printer.c_str());
  EXPECT_EQ(std::string(c.printer), std::string(39, 'P') + "Q");
}

// "5." passes and "6." does not, because version 6 is compared on three characters and the others
// on two.
TEST(DeviceFile, VersionRule) {
  struct Case { const char* version; int accepted; };
  const Case cases[] = {
      {"6.1 ", 1}, {"6.1", 1}, {"6.0", 1}, {"5.", 1}, {"5.0", 1}, {"4.2", 1},
      {"3.0", 0},  {"7.0", 0}, {"6.2", 0}, {"6.", 0}, {"", 0},    {"4", 0},
  };
  for (const Case& k : cases) EXPECT_EQ(cfg_version_accepted(k.version), k.accepted) << k.version;
}

TEST(PathTable, DirectoriesFollowTheStorageLetters) {
  DeviceConfig c;
  cfg_device_defaults(&c);
  // The directories are written in their finished form, with the final backslash, because building
  // the paths only joins the two parts. The '*' of the fixed directory shows which paths keep it.
  strcpy(c.cdrom_dir, "D:\\");
  strcpy(c.fixed_dir, "*C:\\QOB\\FIXED\\");
  strcpy(c.files_dir, "C:\\QOB\\FILES\\");
  strcpy(c.lists_dir, "C:\\QOB\\LISTS\\");
  strcpy(c.temp_dir, "C:\\QOB\\TEMP\\");
  CatalogPaths p;

  // Groups 1, 3 and 6 are on the fixed drive and 2, 4 and 5 on the CD-ROM. Group 2 alone is enough
  // to leave the version file on the CD-ROM.
  strcpy(c.storage, "HRHRRH");
  cat_build_paths(&c, &p);
  EXPECT_STREQ(p.bookmisc, "*C:\\QOB\\FIXED\\BOOKMISC.DAT");
  EXPECT_STREQ(p.keyword_idx, "D:\\KEYWORD.IDX");
  EXPECT_STREQ(p.lc_idx, "*C:\\QOB\\FIXED\\LC.IDX");
  EXPECT_STREQ(p.avset, "D:\\AVSET.IDX");
  EXPECT_STREQ(p.bookkit, "D:\\BOOKKIT.DAT");
  EXPECT_STREQ(p.qobtable, "*C:\\QOB\\FIXED\\QOBTABLE.DAT");
  EXPECT_STREQ(p.program_dir, "C:\\QOB\\FIXED\\");  // '*' removed
  EXPECT_STREQ(p.qobver, "D:\\QOBVER.DAT");
  EXPECT_STREQ(p.qobhead, "C:\\QOB\\FILES\\QOBHEAD.DAT");
  EXPECT_STREQ(p.list0000_odo, "C:\\QOB\\LISTS\\0000.ODO");
  EXPECT_STREQ(p.work[0], "C:\\QOB\\TEMP\\$$$$$$$$.1");
  EXPECT_STREQ(p.work[5], "C:\\QOB\\TEMP\\$$$$$$$$.6");

  // The version file moves to the fixed data only with groups 1-4 and 6 there.
  strcpy(c.storage, "HHHHRH");
  cat_build_paths(&c, &p);
  // The fifth letter is R, which moves the kit file but not the version file.
  EXPECT_STREQ(p.qobver, "*C:\\QOB\\FIXED\\QOBVER.DAT");
  EXPECT_STREQ(p.bookkit, "D:\\BOOKKIT.DAT");
  strcpy(c.storage, "HHHHHR");
  cat_build_paths(&c, &p);
  EXPECT_STREQ(p.qobver, "D:\\QOBVER.DAT");
  // The sixth letter also places the program directory, so both change together.
  EXPECT_STREQ(p.program_dir, "D:\\");
}

TEST(Currency, RateChoosesUnitSuffixAndCaption) {
  // used_rate is the rate in force after the call, which is 1 in every U.S. dollar case even if
  // the text says 1500. As a traced example, 0.002 is below 0.03 and 0.003 but not below 0.0003,
  // so the unit is 0.001.
  struct Case { const char* name; const char* rate; double unit; const char* suffix;
                const char* caption; int local; double used_rate; };
  const Case cases[] = {
      {"Pesos", "1.34", 1, "", "all prices Pesos", 1, 1.34},
      {"Lire", "1500", 1000, "(000)", "all prices Lire(000)", 1, 1500},
      {"Yen", "40", 100, "(00)", "all prices Yen(00)", 1, 40},
      {"Zloty", "40000", 100000, "(00000)", "all prices Zloty(00000)", 1, 40000},
      {"X", "3000000", 1000000, "(000000)", "all prices X(000000)", 1, 3000000},
      {"Pounds", "0.002", 0.001, "(.000)", "all prices Pounds(.000)", 1, 0.002},
      {"Gold", "0.02", 0.01, "(.00)", "all prices Gold(.00)", 1, 0.02},
      {"Gold", ".0000001", 0.000001, "(.000000)", "all prices Gold(.000000)", 1, 0.0000001},
      {"Pesos", "", 1, "", "all prices Pesos", 1, 1},  // no rate: 1 unit per dollar
      // No name: U.S. dollars whatever the rate says.
      {"", "1500", 1, "", "all prices U.S. dollars", 0, 1},
      {" ", "2", 1, "", "all prices U.S. dollars", 0, 1},
      // A rate that is no number, zero or negative: no local currency.
      {"Pesos", "abc", 1, "", "all prices U.S. dollars", 0, 1},
      {"Pesos", "0", 1, "", "all prices U.S. dollars", 0, 1},
      {"Pesos", "-5", 1, "", "all prices U.S. dollars", 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + k.rate);
    cat_set_currency(k.name, k.rate);
    EXPECT_DOUBLE_EQ(cat_price_unit, k.unit);
    EXPECT_DOUBLE_EQ(cat_currency_rate, k.used_rate);
    EXPECT_STREQ(cat_currency_suffix, k.suffix);
    EXPECT_STREQ(cat_currency_caption, k.caption);
    EXPECT_EQ(cat_local_currency(), k.local);
  }
  // The currency lives in globals; this puts U.S. dollars back for whatever runs next.
  cat_set_currency("", "");
}

TEST(VersionFile, CatalogIdAndTitleRecordLength) {
  char id[7];
  cat_catalog_id_from("03/15/95            ", 20, id);
  EXPECT_STREQ(id, "950315");
  // Exactly 8 characters are enough, and the separators may differ because they are not looked at.
  cat_catalog_id_from("03-15-95", 8, id);
  EXPECT_STREQ(id, "950315");
  // One character short: the last digit of the year is missing, so the id is empty and not partly
  // filled.
  cat_catalog_id_from("03/15/9", 7, id);
  EXPECT_STREQ(id, "");

  // misc is divided by 24 to give n, so 240 bytes mean 10 records and a limit of 1440 for the
  // title file. 23 bytes make no whole record, and then the limit is not applied.
  struct Case { long misc, titl; int16_t len; };
  const Case cases[] = {
      {24 * 10, 10 * 144 - 1, 128},  // below n x 144: the older layout
      {24 * 10, 10 * 144, 160},      // exactly n x 144 keeps 160
      {24 * 10, 127, 160},           // too small a title file
      {23, 128, 160},                // n = 0
      {-1, 128, 160},                // BOOKMISC.DAT missing
      {24 * 10, -1, 160},            // BOOKTITL.DAT missing
  };
  for (const Case& k : cases)
    EXPECT_EQ(cat_title_reclen_for(k.misc, k.titl), k.len) << k.misc << " " << k.titl;
}

TEST(CriticalError, PromptText) {
  // The low byte of dev is the drive and 0x8000 marks a device that is no disk. 0x1A is 26, one
  // past Z, so the text names no drive.
  struct Case { int dev, code; const char* text; };
  const Case cases[] = {
      {0x0002, 2, " device fault on drive C -- drive not ready"},
      {0x0000, 0, " device fault on drive A -- write-protected"},
      {0x8000, 9, " device fault -- printer error"},
      {0x8000, 2, " device fault -- device not ready"},
      {0x001A, 12, " device fault -- general failure"},  // no letter past Z
      {0x0003, 0x2F, " device fault on drive D -- unknown error 2FH"},
  };
  for (const Case& k : cases) {
    char out[81];
    cat_critical_text(k.dev, k.code, out);
    std::string s(out);
    ASSERT_EQ(s.size(), 80u);
    // Pads the expected text to 53 columns, which checks that the key help starts at column 53
    // however short the message is.
    EXPECT_EQ(s.substr(0, 53), (std::string(k.text) + std::string(53, ' ')).substr(0, 53));
    EXPECT_EQ(s.substr(53), " ENTER retry     ESC abort ");
  }
}

TEST(CommandLine, UpperCasedWithTheDoNotExceedFlag) {
  // Writable arrays, since argv holds plain char pointers. The third argument is in lower case to
  // show that the flag is compared after upper-casing.
  char prog[] = "QOBMENU", a1[] = "6", a2[] = "2", a3[] = "no_dne_msg", a4[] = "again";
  char* argv[] = {prog, a1, a2, a3, a4};
  cat_read_command_line(5, argv);
  // Five entries less the program name.
  EXPECT_EQ(cat_argc, 4);
  EXPECT_EQ(cat_dne_flag, 1);
  EXPECT_EQ(cat_arg_int(1, 1), 6);
  EXPECT_EQ(cat_arg_int(2, 3), 2);
  // There are four arguments, so number 5 gives the default.
  EXPECT_EQ(cat_arg_int(5, 3), 3);
  EXPECT_TRUE(cat_has_arg("AGAIN"));
  EXPECT_FALSE(cat_has_arg("again"));
  EXPECT_STREQ(cat_no_dne_msg[cat_dne_flag], "NO_DNE_MSG");
  // With the program name alone the flag must fall back to 0; it was 1 after the first call.
  cat_read_command_line(1, argv);
  EXPECT_EQ(cat_dne_flag, 0);
  EXPECT_STREQ(cat_no_dne_msg[cat_dne_flag], "");
}

}  // namespace
