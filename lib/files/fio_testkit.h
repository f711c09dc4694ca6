// Test kit for code on the record-file layer: a scratch drive C: as the
// current directory, and the file-error dialog captured instead of shown
// (a fatal one throws FioAbort, a retry one is recorded and answered).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/files/fio.h"

struct FioDialog {
  std::string name, operation, message;
  int retry;
};

struct FioAbort {
  std::string message;
};

inline std::vector<FioDialog> fio_test_dialogs;
// Called at each retry dialog; throw FioAbort from it to answer ESC.
inline std::function<void(const FioDialog&)> fio_test_on_retry;
inline long fio_test_clock_now = 0;

inline void fio_test_hook(const char* name, const char* op, const char* msg, int retry) {
  fio_test_dialogs.push_back({name, op, msg, retry});
  if (!retry) throw FioAbort{msg};
  if (fio_test_on_retry) fio_test_on_retry(fio_test_dialogs.back());
}

// Each look at the clock is one second later, so the retry rule's dialog
// comes after a fixed number of refusals instead of after real time.
inline long fio_test_clock() { return fio_test_clock_now++; }

class FioTest : public ::testing::Test {
 protected:
  std::string dir, old_cwd;
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qob-files-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    dir = mkdtemp(buf.data());
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    setenv("QOB_DRIVE_C", dir.c_str(), 1);
    fio_error_hook = fio_test_hook;
    fio_clock_hook = fio_test_clock;
    fio_test_dialogs.clear();
    fio_test_on_retry = nullptr;
    fio_test_clock_now = 0;
    Close(-1);
    for (int i = 0; i < FIO_SLOTS; i++) fio_slots_init(static_cast<int16_t>(i));
  }
  // Drive D: holds links to the host's /dev/full and /dev/null, so device
  // writes are exercised without mapping a drive onto /dev itself (a fault in
  // the layer must never be able to replace a real device node).
  void map_device_drive() {
    std::string devs = dir + "/devs";
    std::filesystem::create_directory(devs);
    std::filesystem::create_symlink("/dev/full", devs + "/FULL");
    std::filesystem::create_symlink("/dev/null", devs + "/NULL");
    setenv("QOB_DRIVE_D", devs.c_str(), 1);
  }
  void TearDown() override {
    fio_test_on_retry = nullptr;
    try {
      Close(-1);
    } catch (const FioAbort&) {
    }
    fio_error_hook = nullptr;
    fio_clock_hook = nullptr;
    std::filesystem::current_path(old_cwd);
    std::filesystem::remove_all(dir);
  }


 public:
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void spit(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  // Runs f and returns the message of the fatal dialog it ends in ("" when
  // it ends normally).
  static std::string fails(const std::function<void()>& f) {
    try {
      f();
    } catch (const FioAbort& a) {
      return a.message;
    }
    return "";
  }
};
