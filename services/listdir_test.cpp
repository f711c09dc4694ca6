/*
 * Drives the list directory functions against real files in a throwaway installation and checks
 * the bytes they leave on disk. The fixture sets the global configuration, clock and catalog id;
 * helpers then write QOBHEAD.DAT, list files and work files directly, the functions run, and the
 * results are read back through plain streams, independent of the code under test. Byte offsets in
 * the checks are those of ListHeader, and directory record r starts at byte 4096 * r. The last
 * test forks two processes that save lists concurrently, so the directory lock is exercised too.
 */
#include "services/listdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <set>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "lib/files/files.h"
#include "platform/platform.h"
#include "services/startup.h"

namespace fs = std::filesystem;

namespace {

// A temporary installation: the directory for files, the lists directory
// and the work directory, with the current directory inside it.
class ListDirTest : public ::testing::Test {
 protected:
  // Order matters here: the directories must exist before the current directory moves into the
  // root, and the catalog id must be set before a test builds a header, because lst_init_header
  // copies the current id into it.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("listdir_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left files under the same name, and old lists would
    // change the numbers the tests expect.
    fs::remove_all(root_);
    fs::create_directories(root_ / "FILES");
    fs::create_directories(root_ / "LISTS");
    fs::create_directories(root_ / "TEMP");
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    // Pins the clock, so that a creation date stamped as today can be checked as the fixed text
    // 261227.
    setenv("QOB_NOW", "2026-12-27T10:30:00", 1);
    plat_test_reset();
    cfg_device_defaults(&cfg_device);
    // These paths are relative, so they lead into the root only while it is the current directory.
    std::snprintf(cfg_device.files_dir, sizeof cfg_device.files_dir, "FILES\\");
    std::snprintf(cfg_device.lists_dir, sizeof cfg_device.lists_dir, "LISTS\\");
    std::snprintf(cfg_device.temp_dir, sizeof cfg_device.temp_dir, "TEMP\\");
    // Derives cat_paths from the directories just set; a test that changes one of them later has
    // to call this again, as the two-station test does.
    cat_build_paths(&cfg_device, &cat_paths);
    std::snprintf(cat_catalog_id, sizeof cat_catalog_id, "950315");
  }
  // The old current directory is restored before the root is deleted; otherwise the process would
  // stand in a removed directory and the next SetUp would fail when it asks for its current path.
  void TearDown() override {
    Close(-1);
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  fs::path host(const char* rel) { return root_ / rel; }

  // A file that is missing reads as an empty string, so checks on contents should be preceded by a
  // size check where substr could run past the end. Binary mode keeps CR LF as stored.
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
    // Writes records without list files, which is enough for numbering tests. Start-up repair and
    // deletion tests use make_lists instead, where both exist.
    ListHeader h;
    lst_init_header(&h);
    std::memcpy(h.dir.list_number, last, 4);
    // order_blocks[2] is block 4, at byte 1024 + 2 * 512 = 2048. The text lets a test see whether
    // the order defaults survive when the master record is rewritten with a new last number.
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
    // The header keeps the unsaved number "   -", since assigning a number is the task of
    // lst_create. The returned bytes are those of work file 1, for comparison with the finished
    // list.
    ListHeader h;
    lst_init_header(&h);
    std::memcpy(h.dir.name, "Spring order", 12);
    std::string bytes(reinterpret_cast<char*>(&h), sizeof h);
    // Each entry is filled with its own letter, so a lost or swapped entry changes the bytes
    // compared.
    for (int i = 0; i < entries; i++) bytes.append(std::string(32, static_cast<char>('a' + i)));
    write_all(host("TEMP/$$$$$$$$.1"), bytes);
    if (hand_bytes >= 0) write_all(host("TEMP/$$$$$$$$.6"), std::string(hand_bytes, 'h'));
    return bytes;
  }

  // A directory record / list file header of list `n` named `name`.
  static ListHeader header_of(int n, const char* name) {
    // The name is copied without its NUL over blanks, so it must not exceed the 40 bytes of the
    // field. n is expected to have at most four digits: 1 becomes "0001".
    ListHeader h;
    lst_init_header(&h);
    char num[8];
    std::snprintf(num, sizeof num, "%04d", n);
    std::memcpy(h.dir.list_number, num, 4);
    std::memcpy(h.dir.name, name, std::strlen(name));
    return h;
  }
  static std::string raw(const ListHeader& h) { return std::string(reinterpret_cast<const char*>(&h), sizeof h); }
  // QOBHEAD.DAT holding these records (master record naming `last`), and
  // each list's file with the same header and `entries` bytes after it.
  void make_lists(int last, const std::vector<ListHeader>& records, const std::string& entries = "") {
    // `last` is independent of the records given, so a test can set a master number above them. A
    // header listed twice gives two directory records but one list file, which is how a
    // half-finished compaction is imitated.
    ListHeader master = header_of(last, "");
    std::string dir = raw(master);
    for (const ListHeader& h : records) {
      dir += raw(h);
      write_all(host("LISTS") / (std::string(h.dir.list_number, 4) + ".LST"), raw(h) + entries);
    }
    write_all(host("FILES/QOBHEAD.DAT"), dir);
  }
  // The list numbers of the directory's records, in order.
  std::vector<std::string> directory_numbers() {
    std::string dir = read_all(host("FILES/QOBHEAD.DAT"));
    std::vector<std::string> out;
    // Starts behind the master record and stops before a tail shorter than 4096 bytes, so a cut
    // record is not listed.
    for (size_t at = 4096; at + 4096 <= dir.size(); at += 4096) out.push_back(dir.substr(at + 42, 4));
    return out;
  }
  // substr throws when r lies beyond the end of the file, and returns an empty string when the
  // file ends exactly where the record would begin.
  std::string record(int r) { return read_all(host("FILES/QOBHEAD.DAT")).substr(4096u * r, 4096); }
  std::vector<std::string> lists_dir() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(host("LISTS"))) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to allow comparison with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, old_cwd_;
};

// The text at byte 16 counts before the one at byte 32: "5   " gives 16 and "ABCD" gives 8,
// although both headers carry "6.1 " at byte 32. With byte 16 blank, "6.12" still counts as
// current while "61  " falls back to the oldest format.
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

// Checks absolute offsets, so a shifted field shows even if the code and the struct agree with
// each other. The price marker stands at byte 392, the units digit of a number with two decimals.
// Byte 2050 lies in block 4 and byte 3074 in block 6; the CR LF pairs fall at 510, 1022 and so on
// up to 4094.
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
  // The last case walks through all sources of a used number: after 9998 come 9999 and 1000, both
  // in the directory, then 1001 with a list file and 1002 with a hand file, so 1003 is given. A
  // fresh installation starts at 1001 because its new master record already names 1000.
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
    // Numbers depend on whatever is in both directories, so each case starts with empty ones.
    fs::remove_all(host("FILES"));
    fs::remove_all(host("LISTS"));
    fs::create_directories(host("FILES"));
    fs::create_directories(host("LISTS"));
    if (c.last) make_directory(c.last, c.in_dir);
    for (const char* n : c.lst_files) write_all(host("LISTS") / (std::string(n) + ".LST"), "old");
    for (const char* n : c.odo_files) write_all(host("LISTS") / (std::string(n) + ".ODO"), "old");
    std::string work = make_work_files(2, -1);

    int32_t rec = lst_create();
    // The new record goes behind the existing ones whatever its number is, so the expected record
    // depends on the count of records and not on the list number.
    int32_t dir_records = c.last ? static_cast<int32_t>(c.in_dir.size()) : 0;
    EXPECT_EQ(rec, dir_records + 1);

    char num[8];
    std::snprintf(num, sizeof num, "%d", c.expected);
    std::string list = read_all(host("LISTS") / (std::string(num) + ".LST"));
    // Must stop the test on a mismatch: a missing list reads as empty, and the substr calls below
    // would throw.
    ASSERT_EQ(list.size(), work.size());
    EXPECT_EQ(list.substr(42, 4), num);
    EXPECT_EQ(list.substr(351, 6), "261227");
    EXPECT_EQ(list.substr(46, 12), "Spring order");
    EXPECT_EQ(list.substr(4096), work.substr(4096));
    EXPECT_FALSE(fs::exists(host("TEMP/$$$$$$$$.1")));

    std::string dir = read_all(host("FILES/QOBHEAD.DAT"));
    ASSERT_EQ(dir.size(), static_cast<size_t>(4096 * (rec + 1)));
    // The directory record and record 0 of the list file have to be identical, including the
    // number and creation date filled in during saving.
    EXPECT_EQ(dir.substr(4096 * rec, 4096), list.substr(0, 4096));
    EXPECT_EQ(dir.substr(42, 4), num);  // master record: the last number given
    if (c.last) {
      EXPECT_EQ(dir.substr(1024 + 2 * 512, 14), "SAVED DEFAULTS");
    }
    // A skipped number's list file must also keep its contents, not merely its name.
    for (const char* n : c.lst_files)
      EXPECT_EQ(read_all(host("LISTS") / (std::string(n) + ".LST")), "old");
  }
}

// One hand entry is 128 bytes, so 127 bytes count as none and 128 as one. The cases share one
// directory and their lists pile up as 1001 to 1005. Work file 6 has to disappear even when it was
// too short to be kept.
TEST_F(ListDirTest, HandFileKeptFrom128Bytes) {
  struct Case {
    int bytes;
    bool odo;
  } cases[] = {{-1, false}, {0, false}, {127, false}, {128, true}, {256, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    make_work_files(1, c.bytes);
    lst_create();
    // Opening returns the last number given, which is that of the list just created.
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

// Index 499 of the table stands for number 1499. Starting after 1500, the search runs up to 9999,
// wraps to 1000 and reaches 1499 last. Once 1499.ODO exists the number is refused although the
// table calls it free, since the disk is consulted as well.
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

// The old version is placed both in the file and in cfg_device, and both must end up as "6.1 ".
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
  // 1000 bytes are less than one 4096-byte header, so there is no complete master record to read.
  write_all(host("FILES/QOBHEAD.DAT"), std::string(1000, 'D'));
  // The system error dialog ends the program after ENTER.
  EXPECT_EXIT((plat_test_queue_key(13), lst_open_head_file()), ::testing::ExitedWithCode(3), "");
  // EXPECT_EXIT runs its statement in a child process, so the queued key does not remain in this
  // one, while changes to the files would be visible here.
  EXPECT_EQ(read_all(host("FILES/QOBHEAD.DAT")), std::string(1000, 'D'));
}

// The directory itself is sound; only the current catalog id is empty, and its comparison with the
// stored 950315 must not be taken for a change of catalog.
TEST_F(ListDirTest, EmptyCatalogIdStopsInsteadOfConverting) {
  make_directory("1200", {});
  cat_catalog_id[0] = 0;
  EXPECT_EXIT((plat_test_queue_key(13), lst_open_head_file()), ::testing::ExitedWithCode(3), "");
  // Nothing was handed to conversion and the directory is as it was.
  EXPECT_EQ(read_all(host("FILES/QOBHEAD.DAT")).size(), 4096u);
}

TEST_F(ListDirTest, WritersFindTheirListAfterAnotherStationCompacted) {
  ListHeader a = header_of(1001, "First"), b = header_of(1002, "Second"), c = header_of(1003, "Third");
  c.dir.copy_mark = '*';
  make_lists(1003, {a, b, c});
  write_all(host("LISTS/1002.ODO"), std::string(128, 'h'));

  lst_open_head_file();
  // The first hint is wrong and the search still finds record 3; the second is right; the third
  // number exists nowhere and gives 0.
  EXPECT_EQ(lst_find_record(1003, 1), 3);
  EXPECT_EQ(lst_find_record(1003, 3), 3);
  EXPECT_EQ(lst_find_record(1999, 2), 0);
  EXPECT_EQ(lst_remove_record(1002, 1), 2);
  // Record 2 now holds list 1003. The hint must be checked against the list number, or this
  // repeated delete would remove the wrong list.
  EXPECT_EQ(lst_remove_record(1002, 2), 0);
  EXPECT_FALSE(fs::exists(host("LISTS/1002.LST")));
  EXPECT_FALSE(fs::exists(host("LISTS/1002.ODO")));
  EXPECT_EQ(directory_numbers(), (std::vector<std::string>{"1001", "1003"}));

  // A writer that still thinks list 1003 is record 3 finds it as record 2;
  // the marks on disk stay when it asks.
  ListHeader changed = c;
  changed.dir.copy_mark = ' ';
  std::memcpy(changed.dir.name, "Renamed", 7);
  // The hint now points past the last record. The header has a blank copy mark, but keep_marks is
  // 1, so the '*' on disk stays; the second call passes 0 and the blank is written.
  EXPECT_EQ(lst_update_record(&changed, 3, 1), 2);
  EXPECT_EQ(record(2).substr(46, 7), "Renamed");
  EXPECT_EQ(record(2)[371], '*');
  EXPECT_EQ(lst_update_record(&changed, 2, 0), 2);
  EXPECT_EQ(record(2)[371], ' ');
  // A list that is gone is not written anywhere.
  ListHeader gone = header_of(1002, "Gone");
  // The hinted record exists but belongs to 1003, so writing there would overwrite another list.
  EXPECT_EQ(lst_update_record(&gone, 2, 0), 0);
  EXPECT_EQ(directory_numbers(), (std::vector<std::string>{"1001", "1003"}));
  lst_close_head_file();
}

TEST_F(ListDirTest, MasterRecordKeepsItsLastNumber) {
  make_lists(1041, {header_of(1041, "Last")});
  lst_open_head_file();
  char block[LST_BLOCK_SIZE];
  std::memset(block, 'C', sizeof block);
  // 510 bytes leave the last two of the block alone, which is why the CR LF at byte 1022 is
  // checked afterwards.
  lst_save_master_block(1, block, 510);
  // Records appended elsewhere raise the number; a smaller one does not
  // set it back.
  ListHeader newer = header_of(1050, "New");
  // 1050 exceeds 1041 and raises the master number; 1020 is appended as record 3 but leaves the
  // master at 1050.
  EXPECT_EQ(lst_append_record(&newer), 2);
  ListHeader older = header_of(1020, "Older");
  EXPECT_EQ(lst_append_record(&older), 3);
  // Saved after the appends on purpose: writing back a master record read earlier would return the
  // number to 1041.
  lst_save_master_block(4, block);
  lst_close_head_file();
  std::string master = record(0);
  EXPECT_EQ(master.substr(42, 4), "1050");
  EXPECT_EQ(master.substr(512, 510), std::string(510, 'C'));
  EXPECT_EQ(master.substr(1022, 2), "\r\n");
  EXPECT_EQ(master.substr(2048, 512), std::string(512, 'C'));
  EXPECT_EQ(master.substr(2560, 4), raw(header_of(1, "")).substr(2560, 4));  // block 5 untouched
  EXPECT_EQ(directory_numbers(), (std::vector<std::string>{"1041", "1050", "1020"}));
}

TEST_F(ListDirTest, EnterListTakesAnotherProgramsFiles) {
  make_lists(1007, {header_of(1007, "Old")});
  // The number 1234 in the source header has no influence: the list becomes 1008, one after the
  // master's 1007.
  ListHeader imported = header_of(1234, "From diskette");
  std::memcpy(imported.dir.created, "950101", 6);
  imported.dir.imported = '*';
  write_all(host("TEMP/IMPORT.2"), raw(imported) + std::string(64, 'e'));
  write_all(host("TEMP/IMPORT.3"), std::string(256, 'h'));
  // Static because a lambda passed as a plain function pointer cannot capture a local variable.
  static int32_t announced;
  announced = 0;
  int32_t rec = lst_enter_list("TEMP\\IMPORT.2", "TEMP\\IMPORT.3", LST_ENTER_KEEP_SOURCES,
                               [](int32_t n) { announced = n; });
  EXPECT_EQ(rec, 2);
  EXPECT_EQ(announced, 1008);
  std::string list = read_all(host("LISTS/1008.LST"));
  EXPECT_EQ(list.substr(42, 4), "1008");
  EXPECT_EQ(list.substr(351, 6), "950101");  // not stamped
  EXPECT_EQ(list[467], '*');
  EXPECT_EQ(list.substr(4096), std::string(64, 'e'));
  EXPECT_EQ(read_all(host("LISTS/1008.ODO")), std::string(256, 'h'));
  EXPECT_EQ(record(2), list.substr(0, 4096));
  EXPECT_EQ(record(0).substr(42, 4), "1008");
  EXPECT_TRUE(fs::exists(host("TEMP/IMPORT.2")));
  EXPECT_TRUE(fs::exists(host("TEMP/IMPORT.3")));
}

TEST_F(ListDirTest, ReplaceListSwapsBothFilesAndTheRecord) {
  ListHeader h = header_of(1001, "Edited");
  h.dir.copy_mark = '*';
  make_lists(1001, {h}, std::string(64, 'o'));
  write_all(host("LISTS/1001.ODO"), std::string(128, 'o'));
  // The cases build on one another. The first keeps the '*' of the record, the second clears it
  // and drops the hand file, and the third keeps what is then a blank, so reordering them changes
  // the expected marks. Its 100 hand bytes are less than one entry and leave no NNNN.ODO.
  struct Case {
    int hands;      // bytes of the new hand file, -1 none
    int keep_marks;
    char mark;      // copy mark of the record after the save
  } cases[] = {{256, 1, '*'}, {-1, 0, ' '}, {100, 1, ' '}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hands);
    ListHeader edited = header_of(1001, "Edited again");
    edited.dir.copy_mark = ' ';
    write_all(host("TEMP/$$$$$$$$.1"), raw(edited) + std::string(96, 'n'));
    fs::remove(host("TEMP/$$$$$$$$.6"));
    if (c.hands >= 0) write_all(host("TEMP/$$$$$$$$.6"), std::string(c.hands, 'n'));
    lst_open_head_file();
    EXPECT_EQ(lst_replace_list(1001, cat_paths.work[0], cat_paths.work[5], 1, c.keep_marks), 1);
    lst_close_head_file();
    // The list file takes the edited header as it is, with a blank mark, even when the directory
    // record keeps its '*'.
    EXPECT_EQ(read_all(host("LISTS/1001.LST")), raw(edited) + std::string(96, 'n'));
    EXPECT_EQ(fs::exists(host("LISTS/1001.ODO")), c.hands >= 128);
    EXPECT_EQ(record(1).substr(46, 12), "Edited again");
    EXPECT_EQ(record(1)[371], c.mark);
    std::vector<std::string> want = {"1001.LST"};
    if (c.hands >= 128) want.push_back("1001.ODO");
    // An exact listing also shows that no staging file or commit mark remains.
    EXPECT_EQ(lists_dir(), want);
  }
  lst_open_head_file();
  // Without a directory record for 1005 nothing may be written, not even the list file.
  EXPECT_EQ(lst_replace_list(1005, cat_paths.work[0], cat_paths.work[5], 1, 0), 0);
  lst_close_head_file();
  EXPECT_FALSE(fs::exists(host("LISTS/1005.LST")));
}

// What a crash can leave, and what the next start makes of it.
TEST_F(ListDirTest, RepairFinishesWhatACrashInterrupted) {
  ListHeader a = header_of(1001, "Kept"), b = header_of(1002, "Deleting"), c = header_of(1003, "Twice");
  ListHeader d = header_of(1004, "Stale record");
  // Record 1 is 1001, record 2 is 1002, records 3 and 4 are both 1003, and record 5 is 1004; the
  // offsets below address record 2.
  make_lists(1006, {a, b, c, c, d});
  // 1002: marked deleted, its number aside, files still there.
  std::string dir = read_all(host("FILES/QOBHEAD.DAT"));
  dir.replace(2 * 4096 + 505, 4, "1002");
  dir.replace(2 * 4096 + 42, 4, "~~~~");
  write_all(host("FILES/QOBHEAD.DAT"), dir);
  write_all(host("LISTS/1002.ODO"), std::string(128, 'h'));
  // 1004: the list file was renamed, the record not yet written.
  ListHeader d_new = header_of(1004, "New name");
  write_all(host("LISTS/1004.LST"), raw(d_new));
  // 1005: a saved list whose record was never appended; 1006: a hand file
  // whose list file never came; 1007: a list file without a whole header.
  ListHeader e = header_of(1005, "Orphan");
  write_all(host("LISTS/1005.LST"), raw(e) + std::string(32, 'e'));
  write_all(host("LISTS/1006.ODO"), std::string(128, 'h'));
  write_all(host("LISTS/1007.LST"), std::string(100, 'x'));
  // 1001: an edit save past its commit mark; 1003: one that was not.
  ListHeader a_new = header_of(1001, "Kept and edited");
  write_all(host("LISTS/1001.LS$"), raw(a_new) + std::string(32, 'n'));
  write_all(host("LISTS/1001.OD$"), std::string(128, 'n'));
  write_all(host("LISTS/1001.CM$"), "1-");
  // There is no 1003.CM$ beside it, so this staged file must be discarded and the old list kept.
  write_all(host("LISTS/1003.LS$"), raw(c));
  // Temporary files of replacements.
  write_all(host("LISTS/.qobtmp-abcdef"), "half");
  write_all(host("TEMP/.qobtmp-ghijkl"), "half");
  write_all(host(".qobtmp-mnopqr"), "half");

  lst_open_head_file();
  // The key is queued before the call because the notice appears while the repair is running.
  plat_test_queue_key(13);  // the notice about 1007
  EXPECT_GT(lst_repair_directory(), 0);
  lst_close_head_file();

  // Dropping record 2 and the second 1003 moves 1004 to record 3; the orphan 1005 is then entered
  // as record 4. 1006 and 1007 get no record.
  EXPECT_EQ(directory_numbers(), (std::vector<std::string>{"1001", "1003", "1004", "1005"}));
  EXPECT_EQ(record(1).substr(46, 15), "Kept and edited");
  EXPECT_EQ(record(3).substr(46, 8), "New name");
  EXPECT_EQ(record(4), raw(e));
  EXPECT_EQ(read_all(host("LISTS/1001.ODO")), std::string(128, 'n'));
  EXPECT_EQ(lists_dir(), (std::vector<std::string>{"1001.LST", "1001.ODO", "1003.LST", "1004.LST",
                                                   "1005.LST", "1007.LST"}));
  EXPECT_FALSE(fs::exists(host("TEMP/.qobtmp-ghijkl")));
  EXPECT_FALSE(fs::exists(host(".qobtmp-mnopqr")));

  // A second start finds nothing to do but the damaged file.
  lst_open_head_file();
  // The damaged 1007.LST is left in place, so its notice appears again and needs another key, but
  // it does not count as a repair.
  plat_test_queue_key(13);
  EXPECT_EQ(lst_repair_directory(), 0);
  lst_close_head_file();
}

// Two stations on one shared files and lists directory, each with its own
// work directory, saving new lists at the same time.
TEST_F(ListDirTest, TwoStationsSavingAtOnceKeepEveryList) {
  constexpr int kRounds = 60;
  fs::create_directories(host("TEMP2"));
  std::snprintf(cfg_device.files_dir, sizeof cfg_device.files_dir, "*FILES\\");
  cat_build_paths(&cfg_device, &cat_paths);
  // Creates the master record before the fork, so both stations start from number 1000, and closes
  // it so that they do not inherit a shared open file.
  lst_open_head_file();
  lst_close_head_file();
  pid_t pids[2];
  for (int station = 0; station < 2; station++) {
    pids[station] = fork();
    ASSERT_GE(pids[station], 0);
    if (pids[station] == 0) {
      if (station == 1) {
        // The child changes its own copy of the configuration: the work files must be separate,
        // while the lists and the directory stay common.
        std::snprintf(cfg_device.temp_dir, sizeof cfg_device.temp_dir, "TEMP2\\");
        cat_build_paths(&cfg_device, &cat_paths);
      }
      std::string work = station == 0 ? "TEMP" : "TEMP2";
      for (int i = 0; i < kRounds; i++) {
        ListHeader h;
        lst_init_header(&h);
        char name[41];
        std::snprintf(name, sizeof name, "station %d round %d", station, i);
        std::memcpy(h.dir.name, name, std::strlen(name));
        write_all(host(work.c_str()) / "$$$$$$$$.1", raw(h) + std::string(32, 'e'));
        if (i % 3 == 0) write_all(host(work.c_str()) / "$$$$$$$$.6", std::string(128, 'h'));
        // The child reports failure through its exit status, and leaves by _exit so that it does
        // not go on into the parent's checks or TearDown, which would delete the shared root.
        if (lst_create() == 0) _exit(2);
      }
      _exit(0);
    }
  }
  // Both children must have ended before the directory is read, or the counts could be taken
  // halfway.
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> numbers = directory_numbers();
  EXPECT_EQ(numbers.size(), 2u * kRounds);
  std::vector<std::string> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  // Sorting puts equal numbers side by side, so unique returns the end exactly when there are no
  // duplicates.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a number twice";
  std::set<std::string> names;
  for (size_t r = 1; r <= numbers.size(); r++) {
    std::string rec = record(static_cast<int>(r));
    // Compares every record with its own list file, which would reveal a header written to the
    // wrong record or a file overwritten by the other station.
    EXPECT_TRUE(read_all(host("LISTS") / (numbers[r - 1] + ".LST")).substr(0, 4096) == rec)
        << "record " << r << " is not the header of list " << numbers[r - 1];
    names.insert(rec.substr(46, 40));
  }
  EXPECT_EQ(names.size(), 2u * kRounds) << "a list saved over another";
  // Hand files are written in rounds 0, 3, up to 57, which is (60 + 2) / 3 = 20 per station. That
  // makes 120 list files plus 40 hand files, 160 in all, with nothing temporary left.
  EXPECT_EQ(lists_dir().size(), 2u * kRounds + 2u * ((kRounds + 2) / 3));
  // Comparing as text is sound because the numbers all have four digits; 120 lists after 1000 end
  // at 1120, far from the wrap.
  EXPECT_EQ(record(0).substr(42, 4), *std::max_element(numbers.begin(), numbers.end()));
}

}  // namespace
