#include "services/listdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/files/files.h"
#include "platform/platform.h"
#include "services/startup.h"

namespace fs = std::filesystem;

namespace {

// A temporary installation: the directory for files, the lists directory
// and the work directory, with the current directory inside it.
class ListDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("listdir_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "FILES");
    fs::create_directories(root_ / "LISTS");
    fs::create_directories(root_ / "TEMP");
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    setenv("QOB_NOW", "2026-12-27T10:30:00", 1);
    plat_test_reset();
    cfg_device_defaults(&cfg_device);
    std::snprintf(cfg_device.files_dir, sizeof cfg_device.files_dir, "FILES\\");
    std::snprintf(cfg_device.lists_dir, sizeof cfg_device.lists_dir, "LISTS\\");
    std::snprintf(cfg_device.temp_dir, sizeof cfg_device.temp_dir, "TEMP\\");
    cat_build_paths(&cfg_device, &cat_paths);
    std::snprintf(cat_catalog_id, sizeof cat_catalog_id, "950315");
  }
  void TearDown() override {
    Close(-1);
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  fs::path host(const char* rel) { return root_ / rel; }

  static std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // QOBHEAD.DAT with a master record naming `last` and directory records
  // carrying the given list numbers.
  void make_directory(const char* last, const std::vector<const char*>& numbers) {
    ListHeader h;
    lst_init_header(&h);
    std::memcpy(h.dir.list_number, last, 4);
    std::memcpy(h.order_blocks[2], "SAVED DEFAULTS", 14);
    std::string bytes(reinterpret_cast<char*>(&h), sizeof h);
    for (const char* n : numbers) {
      ListHeader r;
      lst_init_header(&r);
      std::memcpy(r.dir.list_number, n, 4);
      bytes.append(reinterpret_cast<char*>(&r), sizeof r);
    }
    write_all(host("FILES/QOBHEAD.DAT"), bytes);
  }

  // Work file 1 with a named header and `entries` entries; work file 6 of
  // `hand_bytes` bytes (none when negative).
  std::string make_work_files(int entries, int hand_bytes) {
    ListHeader h;
    lst_init_header(&h);
    std::memcpy(h.dir.name, "Spring order", 12);
    std::string bytes(reinterpret_cast<char*>(&h), sizeof h);
    for (int i = 0; i < entries; i++) bytes.append(std::string(32, static_cast<char>('a' + i)));
    write_all(host("TEMP/$$$$$$$$.1"), bytes);
    if (hand_bytes >= 0) write_all(host("TEMP/$$$$$$$$.6"), std::string(hand_bytes, 'h'));
    return bytes;
  }

  fs::path root_, old_cwd_;
};

TEST(ListHeaderFormat, CodesOfVersionFields) {
  struct Case {
    const char* at16;
    const char* at32;
    int code;
  } cases[] = {
      {"3.0 ", "    ", LST_FORMAT_30},     {"    ", "6.1 ", LST_FORMAT_CURRENT},
      {"ABCD", "6.1 ", LST_FORMAT_OLDEST}, {"    ", "    ", LST_FORMAT_OLDEST},
      {"5   ", "6.1 ", LST_FORMAT_30},     {"    ", "6.12", LST_FORMAT_CURRENT},
      {"    ", "61  ", LST_FORMAT_OLDEST},
  };
  for (const Case& c : cases) {
    ListHeader h;
    std::memset(&h, ' ', sizeof h);
    std::memcpy(reinterpret_cast<char*>(&h) + 16, c.at16, 4);
    std::memcpy(reinterpret_cast<char*>(&h) + 32, c.at32, 4);
    EXPECT_EQ(lst_header_format(&h), c.code) << c.at16 << "|" << c.at32;
  }
}

TEST_F(ListDirTest, NewHeaderMarkers) {
  ListHeader h;
  lst_init_header(&h);
  const char* b = reinterpret_cast<const char*>(&h);
  EXPECT_EQ(std::string(b + 32, 4), "6.1 ");
  EXPECT_EQ(std::string(b + 36, 6), "950315");
  EXPECT_EQ(std::string(b + 42, 4), "   -");
  EXPECT_EQ(std::string(b + 375, 5), "    -");
  EXPECT_EQ(std::string(b + 380, 6), "     -");
  EXPECT_EQ(std::string(b + 386, 10), "      -   ");
  EXPECT_EQ(std::string(b + 432, 4), "NONE");
  EXPECT_EQ(b[2050], 'C');
  EXPECT_EQ(std::string(b + 3074, 12), "AAAAAAAAAAAA");
  for (int k = 0; k < 8; k++) EXPECT_EQ(std::string(b + 510 + 512 * k, 2), "\r\n");
  EXPECT_EQ(lst_header_format(&h), LST_FORMAT_CURRENT);
}

TEST_F(ListDirTest, CreateNumbersTheListAndRegistersIt) {
  struct Case {
    const char* what;
    const char* last;                   // master record's last number, null: no file
    std::vector<const char*> in_dir;    // list numbers of directory records
    std::vector<const char*> lst_files; // NNNN.LST already present
    std::vector<const char*> odo_files; // NNNN.ODO already present
    int expected;
  };
  const Case cases[] = {
      {"fresh installation", nullptr, {}, {}, {}, 1001},
      {"next after the last", "1041", {"1040", "1041"}, {}, {}, 1042},
      {"wrap after 9999", "9999", {}, {}, {}, 1000},
      {"directory record in use", "1004", {"1005"}, {}, {}, 1006},
      {"leftover list file", "1004", {}, {"1005"}, {}, 1006},
      {"leftover hand file", "1004", {}, {}, {"1005"}, 1006},
      {"wrap skips numbers in use", "9998", {"9999", "1000"}, {"1001"}, {"1002"}, 1003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(host("FILES"));
    fs::remove_all(host("LISTS"));
    fs::create_directories(host("FILES"));
    fs::create_directories(host("LISTS"));
    if (c.last) make_directory(c.last, c.in_dir);
    for (const char* n : c.lst_files) write_all(host("LISTS") / (std::string(n) + ".LST"), "old");
    for (const char* n : c.odo_files) write_all(host("LISTS") / (std::string(n) + ".ODO"), "old");
    std::string work = make_work_files(2, -1);

    int32_t rec = lst_create();
    int32_t dir_records = c.last ? static_cast<int32_t>(c.in_dir.size()) : 0;
    EXPECT_EQ(rec, dir_records + 1);

    char num[8];
    std::snprintf(num, sizeof num, "%d", c.expected);
    std::string list = read_all(host("LISTS") / (std::string(num) + ".LST"));
    ASSERT_EQ(list.size(), work.size());
    EXPECT_EQ(list.substr(42, 4), num);
    EXPECT_EQ(list.substr(351, 6), "261227");
    EXPECT_EQ(list.substr(46, 12), "Spring order");
    EXPECT_EQ(list.substr(4096), work.substr(4096));
    EXPECT_FALSE(fs::exists(host("TEMP/$$$$$$$$.1")));

    std::string dir = read_all(host("FILES/QOBHEAD.DAT"));
    ASSERT_EQ(dir.size(), static_cast<size_t>(4096 * (rec + 1)));
    EXPECT_EQ(dir.substr(4096 * rec, 4096), list.substr(0, 4096));
    EXPECT_EQ(dir.substr(42, 4), num);  // master record: the last number given
    if (c.last) {
      EXPECT_EQ(dir.substr(1024 + 2 * 512, 14), "SAVED DEFAULTS");
    }
    for (const char* n : c.lst_files)
      EXPECT_EQ(read_all(host("LISTS") / (std::string(n) + ".LST")), "old");
  }
}

TEST_F(ListDirTest, HandFileKeptFrom128Bytes) {
  struct Case {
    int bytes;
    bool odo;
  } cases[] = {{-1, false}, {0, false}, {127, false}, {128, true}, {256, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    make_work_files(1, c.bytes);
    lst_create();
    int32_t last = lst_open_head_file();
    lst_close_head_file();
    char name[16];
    std::snprintf(name, sizeof name, "%d.ODO", last);
    EXPECT_EQ(fs::exists(host("LISTS") / name), c.odo);
    if (c.odo) {
      EXPECT_EQ(read_all(host("LISTS") / name), std::string(c.bytes, 'h'));
    }
    EXPECT_FALSE(fs::exists(host("TEMP/$$$$$$$$.6")));
  }
}

TEST_F(ListDirTest, NoFreeNumberKeepsTheWorkFiles) {
  static unsigned char used[9000];
  std::memset(used, 1, sizeof used);
  EXPECT_EQ(lst_next_free_number(1500, used), 0);
  used[1499 - 1000] = 0;
  EXPECT_EQ(lst_next_free_number(1500, used), 1499);  // found after the wrap
  write_all(host("LISTS/1499.ODO"), "x");
  EXPECT_EQ(lst_next_free_number(1500, used), 0);
}

TEST_F(ListDirTest, OpeningCreatesTheMasterRecord) {
  EXPECT_EQ(lst_open_head_file(), 1000);
  lst_close_head_file();
  std::string dir = read_all(host("FILES/QOBHEAD.DAT"));
  ASSERT_EQ(dir.size(), 4096u);
  EXPECT_EQ(dir.substr(42, 4), "1000");
  EXPECT_EQ(dir.substr(36, 6), "950315");
}

TEST_F(ListDirTest, OpeningStampsTheVersionIntoTheConfiguration) {
  write_all(host("QOBDEV.DAT"), "5.0                                     Program and file version\r\n"
                                "21                                      Parameters in this file\r\n");
  std::snprintf(cfg_device.version, sizeof cfg_device.version, "5.0 ");
  lst_open_head_file();
  lst_close_head_file();
  EXPECT_EQ(read_all(host("QOBDEV.DAT")).substr(0, 4), "6.1 ");
  EXPECT_EQ(std::string(cfg_device.version), "6.1 ");
}

TEST_F(ListDirTest, DamagedMasterRecordIsReportedNotRebuilt) {
  write_all(host("FILES/QOBHEAD.DAT"), std::string(1000, 'D'));
  // The system error dialog ends the program after ENTER.
  EXPECT_EXIT((plat_test_queue_key(13), lst_open_head_file()), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(read_all(host("FILES/QOBHEAD.DAT")), std::string(1000, 'D'));
}

TEST_F(ListDirTest, EmptyCatalogIdStopsInsteadOfConverting) {
  make_directory("1200", {});
  cat_catalog_id[0] = 0;
  EXPECT_EXIT((plat_test_queue_key(13), lst_open_head_file()), ::testing::ExitedWithCode(3), "");
  // Nothing was handed to conversion and the directory is as it was.
  EXPECT_EQ(read_all(host("FILES/QOBHEAD.DAT")).size(), 4096u);
}

}  // namespace
