// The synthetic catalog the benchmarks run on: built once with qob-catbuild
// in DIR/CAT (500,000 titles unless told), then the device configuration and
// the catalog path table pointed at it, with DIR as the current directory
// (work files go there).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/codetab.h"
#include "services/startup.h"

struct BenchIo {
  long long rchar = 0, syscr = 0, syscw = 0;
};

// The process's read bytes and read/write calls so far (/proc/self/io).
inline BenchIo bench_io_now() {
  BenchIo io;
  std::ifstream in("/proc/self/io");
  std::string k;
  long long v;
  while (in >> k >> v) {
    if (k == "rchar:") io.rchar = v;
    if (k == "syscr:") io.syscr = v;
    if (k == "syscw:") io.syscw = v;
  }
  return io;
}

// Builds the catalog when DIR/CAT has none; touches nothing of the host
// layer (a parent that forks the runs calls only this).
inline bool bench_build_catalog(const std::filesystem::path& dir, const char* bin_dir,
                                long titles = 500000) {
  namespace fs = std::filesystem;
  if (fs::exists(dir / "CAT" / "BOOKMISC.DAT")) return true;
  fs::create_directories(dir / "CAT");
  std::string cmd = std::string(bin_dir) + "/qob-catbuild --synthetic " + std::to_string(titles) +
                    " " + (dir / "CAT").string() + " >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

inline bool bench_open_catalog(const std::filesystem::path& dir, const char* bin_dir,
                               long titles = 500000) {
  if (!bench_build_catalog(dir, bin_dir, titles)) return false;
  std::filesystem::current_path(dir);
  cfg_device_defaults(&cfg_device);
  std::snprintf(cfg_device.storage, sizeof cfg_device.storage, "HHHHHH");
  std::snprintf(cfg_device.fixed_dir, sizeof cfg_device.fixed_dir, "CAT\\");
  cat_build_paths(&cfg_device, &cat_paths);
  cat_title_reclen = 160;
  cat_load_table_from(cat_paths.qobtable);
  cat_load_stop_from(cat_paths.qobstop);
  return true;
}
