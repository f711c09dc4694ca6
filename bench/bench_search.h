// The category searches the search benchmarks time: criteria written to the
// criteria file, then the engine from reading it to the saved result file.
#pragma once

#include <chrono>
#include <vector>

#include "programs/search/engine.h"
#include "programs/select/critfile.h"
#include "services/codetab.h"
#include "services/startup.h"

struct BenchSearchCase {
  const char* name;
  void (*enter)(CriteriaBlock&);
};

inline const BenchSearchCase kBenchSearches[] = {
    {"full scan (interest PR/EL)", [](CriteriaBlock& a) { a.interest[1] = a.interest[2] = '*'; }},
    {"frequent key word", [](CriteriaBlock& a) { crit_store(a.words[0], 49, 1, "FICTION", true); }},
    {"rare author", [](CriteriaBlock& a) { crit_store(a.authors[0], 15, 1, "Pikeottott", true); }},
    {"Dewey range 500-599", [](CriteriaBlock& a) {
       crit_store(a.dewey[0][0], 7, 1, "500.000", false);
       crit_store(a.dewey[0][1], 7, 1, "599.999", false);
     }},
};

inline void bench_write_criteria(const BenchSearchCase& c, const CritTables& tables, char type = '1') {
  CriteriaBlock a, b;
  crit_init(&a, type, 1996, 6, 1, 10, 0, 0);
  c.enter(a);
  crit_normalize(a, type, crit_table_counts(tables, type),
                 [](char* k, const char* s, bool d) { cat_normalize_keys(k, s, d ? 1 : 0); }, &b);
  crit_write_file(cat_paths.work[5], a, b);
}

// Seconds from reading the criteria file to the saved result file.
inline double bench_run_search(const CritTables& tables, size_t* found_count) {
  auto t0 = std::chrono::steady_clock::now();
  CriteriaBlock ra, rb;
  crit_read_file(cat_paths.work[5], &ra, &rb);
  std::vector<SelHit> found;
  sel_run_search(ra, rb, tables, &found);
  sel_write_result_file(found, '1');
  auto t1 = std::chrono::steady_clock::now();
  *found_count = found.size();
  return std::chrono::duration<double>(t1 - t0).count();
}
