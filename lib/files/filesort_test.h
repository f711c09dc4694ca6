// Helpers for the tests of the sort, select and index utilities: a scratch
// directory per test, whole-file reads and writes, and a check that an
// operation ends in the file error dialog.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sortidx_test {

using Bytes = std::vector<uint8_t>;

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qob-sortidx-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Temporary files of a sort without a temp directory land here too.
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    unsetenv("QOB_FAR_LIMIT");
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Names left in the directory, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
  std::filesystem::path old_cwd_;
};

inline void write_file(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Prints the screen rows to stderr when the process exits, so that a death
// test can match the dialog's lines.
inline void screen_to_stderr() {
  const uint8_t* v = plat_video();
  for (int r = 0; r < PLAT_ROWS; ++r) {
    std::string row;
    for (int c = 0; c < PLAT_COLS; ++c) row += static_cast<char>(v[(r * PLAT_COLS + c) * 2]);
    std::fprintf(stderr, "%s\n", row.c_str());
  }
}

inline void arm_dialog() {
  plat_test_reset();
  plat_test_queue_key(13);  // ENTER on "Program aborted."
  plat_atexit(screen_to_stderr);
}

}  // namespace sortidx_test

// The statement ends the program with exit code 3 through the file error
// dialog showing the operation and the error text (regular expressions).
#define EXPECT_FILE_ERROR(statement, operation, error)                                     \
  EXPECT_EXIT(                                                                             \
      {                                                                                    \
        ::sortidx_test::arm_dialog();                                                      \
        statement;                                                                         \
      },                                                                                   \
      ::testing::ExitedWithCode(3),                                                        \
      std::string("Operation:  ") + (operation) + "[^A-Za-z_](.|\n)*Error:  " + (error) +  \
          "[^A-Za-z_]")
