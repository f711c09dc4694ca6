// Audiovisual category search benchmark, run by hand:
//   build/bin/av_search_bench [DIR [CASE]]
// Builds (once) a synthetic catalog of 200,000 titles and as many
// audiovisual titles in DIR (default /tmp/qob_av_search_bench) with
// qob-catbuild, then times audiovisual category searches from the criteria
// file to the result list in work file 1, with the progress screen
// headless, and prints wall time, bytes read and read/write calls (from
// /proc/self/io). The goal is under 0.5 s a search. CASE runs only the
// searches whose name contains it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_catalog.h"
#include "bench/bench_search.h"
#include "platform/platform.h"
#include "programs/search/progress.h"
#include "programs/select/avsearch/avengine.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace fs = std::filesystem;

namespace {

void marks(char* m, int n, const char* which) {
  std::memset(m, 0, static_cast<size_t>(n));
  for (const char* p = which; *p; p++) m[*p - 'a'] = '*';
}

const BenchSearchCase kCases[] = {
    {"as started (English items)", [](CriteriaBlock&) {}},
    {"full scan (interest 4-6)", [](CriteriaBlock& a) {
       marks(a.languages, 50, "abcd");
       marks(a.interest, 20, "ghi");
     }},
    {"format VHS", [](CriteriaBlock& a) { marks(a.binding, 20, "a"); }},
    {"key word and years", [](CriteriaBlock& a) {
       crit_store(a.words[0], 49, 1, "VOLCANOES", true);
       crit_store(a.year_low, 4, 1, "1985", true);
       crit_store(a.year_high, 4, 1, "1990", true);
     }},
    {"rare author", [](CriteriaBlock& a) { crit_store(a.authors[0], 15, 1, "Pikeottott", true); }},
    {"reviews 2 of 3", [](CriteriaBlock& a) {
       marks(a.reviews, 100, "abc");
       a.sources_marked = 3;
       a.min_reviews = 2;
     }},
    {"Dewey 500-599 except 550s", [](CriteriaBlock& a) {
       crit_store(a.dewey[0][0], 7, 1, "500.000", false);
       crit_store(a.dewey[0][1], 7, 1, "599.999", false);
       crit_store(a.dewey[0][2], 7, 1, "550.000", false);
       crit_store(a.dewey[0][3], 7, 1, "559.999", false);
     }},
};

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_av_search_bench";
  if (!bench_open_catalog(dir, QOB_BIN_DIR_BENCH, 200000)) return 1;
  CritTables tables;
  crit_tables_from_catalog(&tables);
  plat_test_reset();
  prog_open_av(false);

  for (const BenchSearchCase& c : kCases) {
    if (argc > 2 && !std::strstr(c.name, argv[2])) continue;
    bench_write_criteria(c, tables, '4');
    BenchIo before = bench_io_now();
    auto t0 = std::chrono::steady_clock::now();
    CriteriaBlock ra, rb;
    crit_read_file(cat_paths.work[5], &ra, &rb);
    int32_t found = sel_av_run_search(ra, rb);
    auto t1 = std::chrono::steady_clock::now();
    BenchIo after = bench_io_now();
    std::printf("%-28s %8li items  %7.3f s  %11lld bytes read  %8lld reads  %7lld writes\n", c.name,
                static_cast<long>(found), std::chrono::duration<double>(t1 - t0).count(),
                after.rchar - before.rchar, after.syscr - before.syscr, after.syscw - before.syscw);
    crit_kill_work_files();
  }
  prog_close();
  return 0;
}
