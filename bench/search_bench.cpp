// Category search benchmark, run by hand:
//   build/bin/search_bench [DIR]
// Builds (once) a 500,000-title synthetic catalog in DIR (default
// /tmp/qob_search_bench) with qob-catbuild, then times four searches from
// the criteria file to the saved result file, with the progress screen
// headless, and prints wall time, bytes read and read/write calls
// (from /proc/self/io).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_catalog.h"
#include "bench/bench_search.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_search_bench";
  if (!bench_open_catalog(dir, QOB_BIN_DIR_BENCH)) return 1;
  CritTables tables;
  crit_tables_from_catalog(&tables);
  plat_test_reset();

  for (const BenchSearchCase& c : kBenchSearches) {
    bench_write_criteria(c, tables);
    BenchIo before = bench_io_now();
    size_t found = 0;
    double seconds = bench_run_search(tables, &found);
    BenchIo after = bench_io_now();
    printf("%-28s %8zu titles  %7.3f s  %10lld bytes read  %7lld reads  %6lld writes\n", c.name,
           found, seconds, after.rchar - before.rchar, after.syscr - before.syscr,
           after.syscw - before.syscw);
  }
  crit_kill_work_files();
  return 0;
}
