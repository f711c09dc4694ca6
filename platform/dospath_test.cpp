/*
 * Checks how DOS names turn into host paths or devices, against a real directory tree. The fixture
 * builds that tree afresh for each test and maps drives onto it through environment variables,
 * which plat_drive_root reads on each call. Most tests then run a table of names through
 * plat_dos_name and compare the results with paths below the temporary base. The environment and
 * the current directory belong to the whole process, so tests sharing it must not run at the same
 * time.
 */
#include "platform/dospath.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DosNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qob-dosname-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::create_directories(base_ + "/c/Qob/Lists");
    fs::create_directories(base_ + "/d");
    std::ofstream(base_ + "/c/Qob/QobDev.dat") << "x";
    std::ofstream(base_ + "/c/Qob/Lists/0001.LST") << "x";
    // The trailing slash is stripped by plat_drive_root, so expected paths begin with base_ + "/c"
    // and a single separator.
    setenv("QOB_DRIVE_C", (base_ + "/c/").c_str(), 1);
    setenv("QOB_DRIVE_D", (base_ + "/d").c_str(), 1);
    unsetenv("QOB_DRIVE_E");
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    // Leaves the tree before deleting it; otherwise the process would stand in a removed directory
    // and the next SetUp could not read its current path.
    fs::current_path(old_cwd_);
    unsetenv("QOB_DRIVE_C");
    unsetenv("QOB_DRIVE_D");
    fs::remove_all(base_);
  }
  std::string host(const char* dos) {
    PlatDosName n;
    EXPECT_EQ(plat_dos_name(dos, &n), PLAT_NAME_OK) << dos;
    EXPECT_EQ(n.device, PLAT_DEV_NONE) << dos;
    return n.host;
  }
  std::string base_;
  fs::path old_cwd_;
};

// Once a component is missing, the ones below it are not looked up, so Lists under NEWDIR stays as
// typed. A ".." at the root has nothing left to remove and changes nothing.
TEST_F(DosNameTest, DriveMapCaseAndSeparators) {
  struct Case {
    const char* dos;
    const char* host;  // below base_
  } cases[] = {
      {"C:\\QOB\\QOBDEV.DAT", "/c/Qob/QobDev.dat"},
      {"c:/qob/lists/0001.lst", "/c/Qob/Lists/0001.LST"},
      {"C:\\QOB\\LISTS\\", "/c/Qob/Lists"},
      {"C:\\QOB\\$$$$$$$$.1", "/c/Qob/$$$$$$$$.1"},          // new file: as written
      {"C:\\QOB\\NEWDIR\\Lists\\x", "/c/Qob/NEWDIR/Lists/x"},  // below a missing dir
      {"C:\\\\QOB\\\\.\\QOBDEV.DAT", "/c/Qob/QobDev.dat"},
      {"C:\\..\\..\\QOB\\QOBDEV.DAT", "/c/Qob/QobDev.dat"},   // '..' stops at the root
      {"C:\\QOB\\LISTS\\..\\..\\..\\X", "/c/X"},
      {"C:", "/c"},
      {"D:\\A.TXT", "/d/A.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(host(c.dos), base_ + c.host) << c.dos;
}

// Names with few letters and names with many are found the same way: an
// existing spelling in any case (the lowest in byte order when several
// exist), else the name as written.
TEST_F(DosNameTest, EveryCaseSpellingIsFoundWhateverTheNameLength) {
  // Needs a case-sensitive file system, as some names differ only in case. AB.1 has two letters
  // and is found by trying spellings; Ab.1 beats aB.1 because 'A' sorts before 'a'. RUN$F.000 has
  // four, the most that are tried this way, and LONGERNAME.DAT goes through the directory scan.
  fs::create_directories(base_ + "/c/Many");
  for (const char* f : {"aB.1", "Ab.1", "run$F.000", "LongerName.dat", "longername.DAT"})
    std::ofstream(base_ + "/c/Many/" + f) << "x";
  struct Case {
    const char* dos;
    const char* host;  // below base_
  } cases[] = {
      {"C:\\MANY\\AB.1", "/c/Many/Ab.1"},
      {"C:\\MANY\\ab.1", "/c/Many/Ab.1"},
      {"C:\\MANY\\aB.1", "/c/Many/aB.1"},  // the exact spelling first
      {"C:\\MANY\\RUN$F.000", "/c/Many/run$F.000"},
      {"C:\\MANY\\LONGERNAME.DAT", "/c/Many/LongerName.dat"},
      {"C:\\MANY\\$$$F0001.000", "/c/Many/$$$F0001.000"},
      {"C:\\MANY\\NewLongName.Txt", "/c/Many/NewLongName.Txt"},
      {"C:\\NOSUCH\\AB.1", "/c/NOSUCH/AB.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(host(c.dos), base_ + c.host) << c.dos;
}

TEST_F(DosNameTest, NamesWithoutDriveAreRelativeToTheCurrentDirectory) {
  fs::current_path(base_ + "/c/Qob");
  EXPECT_EQ(host("qobdev.dat"), "QobDev.dat");
  EXPECT_EQ(host("LISTS\\0001.LST"), "Lists/0001.LST");
  // Climbing and rooted names stay inside the drive that holds the directory.
  std::string real_c = fs::canonical(base_ + "/c").string();
  // From Qob the first ".." reaches the root and the other two have no effect. Climbing makes the
  // result absolute through realpath, hence the comparison with the canonical base.
  EXPECT_EQ(host("..\\..\\..\\QOB\\QOBDEV.DAT"), real_c + "/Qob/QobDev.dat");
  EXPECT_EQ(host("\\QOB\\LISTS"), real_c + "/Qob/Lists");
  EXPECT_EQ(host("..\\X.DAT"), real_c + "/X.DAT");
}

// Devices are recognised before the drive is looked up, so E:\NUL works although E: is unmapped.
// Only the last component counts: C:\NUL\X is an ordinary file.
TEST_F(DosNameTest, DevicesInAnyDirectoryWithAnyExtension) {
  struct Case {
    const char* dos;
    PlatDevice dev;
    int unit;
  } cases[] = {
      {"NUL", PLAT_DEV_NUL, 0},        {"c:\\qob\\nul.txt", PLAT_DEV_NUL, 0},
      {"E:\\NUL", PLAT_DEV_NUL, 0},    {"PRN", PLAT_DEV_PRN, 1},
      {"LPT1:", PLAT_DEV_PRN, 1},      {"lpt3.prn", PLAT_DEV_PRN, 3},
      {"COM2", PLAT_DEV_COM, 2},       {"AUX", PLAT_DEV_COM, 1},
      {"C:\\QOB\\CON", PLAT_DEV_CON, 0}, {"LPT10", PLAT_DEV_NONE, 0},
      {"COM5", PLAT_DEV_NONE, 0},      {"NULL", PLAT_DEV_NONE, 0},
      {"C:\\NUL\\X", PLAT_DEV_NONE, 0},
  };
  for (const Case& c : cases) {
    PlatDosName n;
    ASSERT_EQ(plat_dos_name(c.dos, &n), PLAT_NAME_OK) << c.dos;
    EXPECT_EQ(n.device, c.dev) << c.dos;
    EXPECT_EQ(n.unit, c.unit) << c.dos;
    if (c.dev != PLAT_DEV_NONE) {
      EXPECT_TRUE(n.host.empty()) << c.dos;
    }
  }
}

TEST_F(DosNameTest, UnmappedDriveAndMalformedNames) {
  PlatDosName n;
  EXPECT_EQ(plat_dos_name("E:\\X.DAT", &n), PLAT_NAME_NOT_READY);
  // The letter is filled in even when the name fails, so a caller can tell which drive is missing.
  EXPECT_EQ(n.drive, 'E');
  EXPECT_EQ(plat_dos_name("", &n), PLAT_NAME_INVALID);
  EXPECT_EQ(plat_dos_name(nullptr, &n), PLAT_NAME_INVALID);
  // A colon is accepted only after the drive letter or at the end of a device name such as LPT1:.
  EXPECT_EQ(plat_dos_name("C:\\A:B", &n), PLAT_NAME_INVALID);
  EXPECT_EQ(plat_drive_root('c'), base_ + "/c");
  EXPECT_EQ(plat_drive_root('E'), "");
}

}  // namespace
