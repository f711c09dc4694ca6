// Category search benchmark, run by hand:
//   build/bench/search_bench [DIR]
// Builds (once) a 500,000-title synthetic catalog in DIR (default
// /tmp/qob_search_bench) with qob-catbuild, then times four searches from
// the criteria file to the saved result file, with the progress screen
// headless, and prints wall time, bytes read and read/write calls
// (from /proc/self/io).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_catalog.h"
#include "platform/platform.h"
#include "programs/search/engine.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_search_bench";
  if (!bench_open_catalog(dir, QOB_BIN_DIR_BENCH)) return 1;
  CritTables tables;
  crit_tables_from_catalog(&tables);
  plat_test_reset();

  struct Case {
    const char* name;
    void (*enter)(CriteriaBlock&);
  } cases[] = {
      {"full scan (interest PR/EL)", [](CriteriaBlock& a) { a.interest[1] = a.interest[2] = '*'; }},
      {"frequent key word", [](CriteriaBlock& a) { crit_store(a.words[0], 49, 1, "FICTION", true); }},
      {"rare author", [](CriteriaBlock& a) { crit_store(a.authors[0], 15, 1, "Pikeottott", true); }},
      {"Dewey range 500-599", [](CriteriaBlock& a) {
         crit_store(a.dewey[0][0], 7, 1, "500.000", false);
         crit_store(a.dewey[0][1], 7, 1, "599.999", false);
       }},
  };
  for (const Case& c : cases) {
    CriteriaBlock a, b;
    crit_init(&a, '1', 1996, 6, 1, 10, 0, 0);
    c.enter(a);
    crit_normalize(a, '1', crit_table_counts(tables, '1'),
                   [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
    crit_write_file(cat_paths.work[5], a, b);
    BenchIo before = bench_io_now();
    auto t0 = std::chrono::steady_clock::now();
    CriteriaBlock ra, rb;
    crit_read_file(cat_paths.work[5], &ra, &rb);
    std::vector<SelHit> found;
    sel_run_search(ra, rb, tables, &found);
    sel_write_result_file(found, '1');
    auto t1 = std::chrono::steady_clock::now();
    BenchIo after = bench_io_now();
    printf("%-28s %8zu titles  %7.3f s  %10lld bytes read  %7lld reads  %6lld writes\n", c.name,
           found.size(), std::chrono::duration<double>(t1 - t0).count(), after.rchar - before.rchar,
           after.syscr - before.syscr, after.syscw - before.syscw);
  }
  crit_kill_work_files();
  return 0;
}
