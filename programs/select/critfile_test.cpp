/*
 * Checks that two blocks survive a write and read byte for byte, and that reading deletes the file
 * whether it succeeds or fails. The fixture makes a scratch directory current for each test, so
 * the relative file names stay inside it.
 */
#include "programs/select/critfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CritFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("critfile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before removing it, as some platforms refuse to delete the current one.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

TEST_F(CritFile, RoundTripDeletesTheFile) {
  CriteriaBlock a, b, ra, rb;
  crit_init(&a, '2', 1996, 5, 6, 7, 8, 9);
  crit_store(a.words[0], 49, 1, "DOG+SHOW", true);
  memset(&b, 0x41, sizeof b);
  crit_write_file("$$$$$$$$.6", a, b);
  EXPECT_EQ(fs::file_size("$$$$$$$$.6"), 3416u);
  std::ifstream in("$$$$$$$$.6", std::ios::binary);
  char bytes[3416];
  in.read(bytes, sizeof bytes);
  EXPECT_EQ(memcmp(bytes, &a, 1708), 0);
  EXPECT_EQ(memcmp(bytes + 1708, &b, 1708), 0);
  // Windows would not delete a file that this stream still held open.
  in.close();
  ASSERT_TRUE(crit_read_file("$$$$$$$$.6", &ra, &rb));
  EXPECT_EQ(memcmp(&ra, &a, sizeof a), 0);
  EXPECT_EQ(memcmp(&rb, &b, sizeof b), 0);
  EXPECT_FALSE(fs::exists("$$$$$$$$.6"));
}

TEST_F(CritFile, ShortOrMissingFileIsRefused) {
  {
    std::ofstream out("$$$$$$$$.6", std::ios::binary);
    // One byte under 3416: block A reads in full, block B gets 1707.
    std::string s(3415, 'x');
    out << s;
  }
  CriteriaBlock a, b;
  EXPECT_FALSE(crit_read_file("$$$$$$$$.6", &a, &b));
  EXPECT_FALSE(fs::exists("$$$$$$$$.6"));
  EXPECT_FALSE(crit_read_file("$$$$$$$$.6", &a, &b));
  EXPECT_FALSE(fs::exists("$$$$$$$$.6"));
}

}  // namespace
