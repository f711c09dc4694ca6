// The start-up files read in-process: QOBDEV.DAT's version stamp,
// QOBCOLOR.DAT and QOBVER.DAT, each in a directory of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "services/colors.h"
#include "services/startup.h"
#include "services/startup_testing.h"

namespace fs = std::filesystem;

namespace {

class StartupFiles : public ::testing::Test {
 protected:
  fs::path dir, old_cwd;
  void SetUp() override {
    dir = test_temp_dir("qobstart-");
    old_cwd = fs::current_path();
    fs::current_path(dir);
    plat_test_reset();
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// A QOBDEV.DAT whose first line is given as it stands in the file.
std::string device_file(const std::string& first_line) {
  std::string f = first_line;
  for (int i = 1; i < 21; ++i) {
    std::string v = i == 1 ? "21" : i == 2 ? "RRRRRR" : "";
    v.resize(40, ' ');
    f += v + "Label\r\n";
  }
  return f + "\x1A";
}

TEST_F(StartupFiles, VersionStampKeepsTheLineEnds) {
  struct Case { std::string first, after; };
  const Case cases[] = {
      // Four or more characters before the line end: written in place.
      {"5.0                                     Program and file version\r\n",
       "6.1                                     Program and file version\r\n"},
      {"4.25\r\n", "6.1 \r\n"},
      // Shorter: the first line is replaced, the others kept.
      {"5.\r\n", "6.1 \r\n"},
      {"5.0\n", "6.1 \n"},
      // Already 6.1: nothing is written.
      {"6.1x\r\n", "6.1x\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.first);
    test_spit("QOBDEV.DAT", device_file(k.first));
    cfg_read_device_file();
    cfg_stamp_version();
    EXPECT_STREQ(cfg_device.version, k.first.rfind("6.1", 0) == 0 ? "6.1X" : "6.1 ");
    EXPECT_EQ(test_slurp("QOBDEV.DAT"), device_file(k.after));
    cfg_read_device_file();
    EXPECT_EQ(cfg_device.param_count, 21);
    EXPECT_STREQ(cfg_device.storage, "RRRRRR");
  }
}

TEST_F(StartupFiles, ColourFileLoadedOrRebuilt) {
  uint8_t built[CFG_COLOR_FILE_SIZE];
  cfg_color_file_build(built, 1);
  const std::string fresh(reinterpret_cast<char*>(built), sizeof built);

  // Missing: created with palette 2 on a colour screen.
  cfg_load_colors();
  EXPECT_EQ(test_slurp(CFG_COLOR_FILE), fresh);
  EXPECT_EQ(vid_role[VID_ROLE_INSTRUCTIONS], 63);
  EXPECT_EQ(vid_role[VID_ROLE_SPARE18], 110);

  struct Case { int offset; uint8_t value; int selected; bool rebuilt; int instr, fkeys; };
  const Case cases[] = {
      {0, 3, 0, false, 7, 39},          // palette 3 selected
      {6 * 32 + 1, 0, 6, true, 63, 62},  // custom palette never created
      {4 * 32 + 1, 5, 0, true, 63, 62},  // a kind byte of 5
      {0, 0, 0, true, 63, 62},          // nothing selected
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    std::string f = fresh;
    f[static_cast<size_t>(k.offset)] = static_cast<char>(k.value);
    if (k.selected) f[0] = static_cast<char>(k.selected);
    test_spit(CFG_COLOR_FILE, f);
    cfg_load_colors();
    EXPECT_EQ(test_slurp(CFG_COLOR_FILE), k.rebuilt ? fresh : f);
    EXPECT_EQ(vid_role[VID_ROLE_INSTRUCTIONS], k.instr);
    EXPECT_EQ(vid_role[VID_ROLE_FKEYS], k.fkeys);
  }
  // A short file counts as empty.
  test_spit(CFG_COLOR_FILE, fresh.substr(0, 100));
  cfg_load_colors();
  EXPECT_EQ(test_slurp(CFG_COLOR_FILE), fresh);
}

TEST_F(StartupFiles, VersionFileAndTitleLayout) {
  DeviceConfig c;
  cfg_device_defaults(&c);
  strcpy(c.storage, "HHHHHH");
  cat_build_paths(&c, &cat_paths);

  cat_read_version_file();  // nothing there
  EXPECT_STREQ(cat_catalog_id, "");
  EXPECT_EQ(cat_title_reclen, 160);
  EXPECT_FALSE(fs::exists("QOBVER.DAT"));  // not created by looking

  test_spit("QOBVER.DAT", "03/15/95            ");
  test_spit("BOOKMISC.DAT", std::string(24 * 10, 'm'));
  test_spit("BOOKTITL.DAT", std::string(10 * 144 - 16, 't'));
  cat_read_version_file();
  EXPECT_STREQ(cat_catalog_id, "950315");
  EXPECT_EQ(cat_title_reclen, 128);

  test_spit("QOBVER.DAT", "03/15/9");
  test_spit("BOOKTITL.DAT", std::string(10 * 144, 't'));
  cat_read_version_file();
  EXPECT_STREQ(cat_catalog_id, "");
  EXPECT_EQ(cat_title_reclen, 160);
}

}  // namespace
