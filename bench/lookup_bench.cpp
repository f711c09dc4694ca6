// Title lookup benchmark, run by hand:
//   build/bin/lookup_bench [DIR]
// On the synthetic catalog of the search benchmark (built once in DIR,
// default /tmp/qob_search_bench) times the lookup's searches as the list
// editor's F2 runs them: two title words, a common and a rare author, an
// ISBN. Prints the best of five runs with matches, bytes read and read and
// write calls (from /proc/self/io).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_catalog.h"
#include "lib/files/files.h"
#include "platform/platform.h"
#include "titles/browse.h"
#include "titles/lookup.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_search_bench";
  if (!bench_open_catalog(dir, QOB_BIN_DIR_BENCH)) return 1;
  plat_test_reset();
  ttl_title_type = '1';
  ttl.title_file = Open(cat_paths.booktitl, cat_title_reclen, &ttl_title_buf);
  // An ISBN that the catalog has: the one of a title in its middle.
  char isbn[11] = {};
  if (ttl_read_title(250001)) std::memcpy(isbn, ttl_title_buf.isbn, 10);

  struct Case {
    const char* name;
    const char* title;
    const char* author;
    const char* isbn;
  } cases[] = {
      {"title words SILVER FOX", "silver fox", "", ""},
      {"common author MARSH", "", "marsh", ""},
      {"rare author PIKEOTTOTT", "", "pikeottott", ""},
      {"ISBN", "", "", isbn},
  };
  for (const Case& c : cases) {
    double best = 1e9;
    int32_t found = 0;
    BenchIo io_used{};
    for (int run = 0; run < 5; run++) {
      TtlCriteria t{};
      std::snprintf(t.title, sizeof t.title, "%s", c.title);
      std::snprintf(t.author, sizeof t.author, "%s", c.author);
      std::snprintf(t.isbn, sizeof t.isbn, "%s", c.isbn);
      ttl_criteria = t;
      int item_nf = 0, isbn_nf = 0;
      BenchIo before = bench_io_now();
      auto t0 = std::chrono::steady_clock::now();
      found = ttl_search_titles(&item_nf, &isbn_nf);
      auto t1 = std::chrono::steady_clock::now();
      BenchIo after = bench_io_now();
      double s = std::chrono::duration<double>(t1 - t0).count();
      if (s < best) {
        best = s;
        io_used = {after.rchar - before.rchar, after.syscr - before.syscr,
                   after.syscw - before.syscw};
      }
    }
    std::printf("%-26s %7d matches  %8.1f ms  %10lld bytes read  %7lld reads  %6lld writes\n",
                c.name, found, best * 1000, io_used.rchar, io_used.syscr, io_used.syscw);
  }
  Close(-1);
  Kill(cat_paths.work[1]);
  return 0;
}
