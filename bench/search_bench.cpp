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
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "programs/search/engine.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace fs = std::filesystem;

struct Io {
  long long rchar = 0, syscr = 0, syscw = 0;
};
static Io io_now() {
  Io io;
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

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_search_bench";
  if (!fs::exists(dir / "CAT" / "BOOKMISC.DAT")) {
    fs::create_directories(dir / "CAT");
    std::string cmd = std::string(QOB_BIN_DIR_BENCH) + "/qob-catbuild --synthetic 500000 " +
                      (dir / "CAT").string();
    if (std::system(cmd.c_str()) != 0) return 1;
  }
  fs::current_path(dir);
  DeviceConfig cfg;
  cfg_device_defaults(&cfg);
  snprintf(cfg.storage, sizeof cfg.storage, "HHHHHH");
  snprintf(cfg.fixed_dir, sizeof cfg.fixed_dir, "CAT\\");
  cat_build_paths(&cfg, &cat_paths);
  cat_title_reclen = 160;
  cat_load_table_from(cat_paths.qobtable);
  cat_load_stop_from(cat_paths.qobstop);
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
    Io before = io_now();
    auto t0 = std::chrono::steady_clock::now();
    CriteriaBlock ra, rb;
    crit_read_file(cat_paths.work[5], &ra, &rb);
    std::vector<SelHit> found;
    sel_run_search(ra, rb, tables, &found);
    sel_write_result_file(found, '1');
    auto t1 = std::chrono::steady_clock::now();
    Io after = io_now();
    printf("%-28s %8zu titles  %7.3f s  %10lld bytes read  %7lld reads  %6lld writes\n", c.name,
           found.size(), std::chrono::duration<double>(t1 - t0).count(), after.rchar - before.rchar,
           after.syscr - before.syscr, after.syscw - before.syscw);
  }
  crit_kill_work_files();
  return 0;
}
