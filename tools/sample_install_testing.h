// Whole-program tests on a sample installation laid out in a temporary
// directory by tools/sample-install.sh: run a program of the installation
// headless with a key script, then read its screens and the files it wrote.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class SampleInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("qob_") + info->test_suite_name() + "_" + info->name() + "_" +
             std::to_string(getpid()));  // several checkouts may test at once
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    std::string cmd = "QOB_SAMPLE_NO_START=1 " + std::string(QOB_SOURCE_DIR) + "/tools/sample-install.sh " +
                      std::string(QOB_BIN_DIR) + "/.. " + root_.string() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    qob_ = root_ / "C" / "QOB";
  }
  void TearDown() override {
    if (!HasFailure() && !std::getenv("QOB_KEEP")) std::filesystem::remove_all(root_);
  }

  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs "PROGRAM ARGS" from the program directory with the key script on
  // standard input and the clock pinned; returns its exit code. extra_env is
  // put before the program ("QOB_SCREEN_ATTRS=1"). Screens are appended to
  // screen.txt.
  int run(const std::string& program, const std::string& keys, const std::string& extra_env = "") {
    {
      std::ofstream k(root_ / "keys.txt");
      k << keys << "\n";
    }
    std::string cmd = "cd " + qob_.string() + " && QOB_DRIVE_C=" + (root_ / "C").string() +
                      " QOB_DRIVE_D=" + (root_ / "D").string() +
                      " QOB_CONSOLE=headless QOB_NOW=1996-06-01T10:00:00 QOB_SCREEN=" +
                      (root_ / "screen.txt").string() + " " + extra_env + " ./FIXED/" + program + " < " +
                      (root_ / "keys.txt").string() + " >/dev/null 2>&1; echo $? > " +
                      (root_ / "rc.txt").string();
    std::system(cmd.c_str());
    return std::atoi(slurp(root_ / "rc.txt").c_str());
  }
  std::string screens() { return slurp(root_ / "screen.txt"); }
  bool work_file(int n) { return std::filesystem::exists(qob_ / "TEMP" / ("$$$$$$$$." + std::to_string(n))); }

  std::filesystem::path root_, qob_;
};
