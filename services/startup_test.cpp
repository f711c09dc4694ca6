// The start-up files read in-process: QOBDEV.DAT's version stamp,
// QOBCOLOR.DAT and QOBVER.DAT, each in a directory of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "services/colors.h"
#include "services/startup.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

class StartupFiles : public ::testing::Test {
 protected:
  fs::path dir, old_cwd;
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("qobstart-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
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
    spit("QOBDEV.DAT", device_file(k.first));
    cfg_read_device_file();
    cfg_stamp_version();
    EXPECT_STREQ(cfg_device.version, k.first.rfind("6.1", 0) == 0 ? "6.1X" : "6.1 ");
    EXPECT_EQ(slurp("QOBDEV.DAT"), device_file(k.after));
    cfg_read_device_file();
    EXPECT_EQ(cfg_device.param_count, 21);
    EXPECT_STREQ(cfg_device.storage, "RRRRRR");
  }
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

  spit("QOBVER.DAT", "03/15/95            ");
  spit("BOOKMISC.DAT", std::string(24 * 10, 'm'));
  spit("BOOKTITL.DAT", std::string(10 * 144 - 16, 't'));
  cat_read_version_file();
  EXPECT_STREQ(cat_catalog_id, "950315");
  EXPECT_EQ(cat_title_reclen, 128);

  spit("QOBVER.DAT", "03/15/9");
  spit("BOOKTITL.DAT", std::string(10 * 144, 't'));
  cat_read_version_file();
  EXPECT_STREQ(cat_catalog_id, "");
  EXPECT_EQ(cat_title_reclen, 160);
}

}  // namespace
