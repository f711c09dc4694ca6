// The set files of the sample catalog: both indexes describe the same tree
// of five heading levels over the series, and each series' titles are the
// same books whether they are reached by title number or by item number.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records are 8 bytes and numbered from 1, with field 0 the first child and field 1 the line
// offset, so `rec(ix, 2, 1)` reads bytes 12 to 15. The value is taken in the host's byte order,
// and `r` must lie inside the file.
int32_t rec(const std::string& ix, int32_t r, int field) {
  int32_t v;
  std::memcpy(&v, ix.data() + (r - 1) * 8 + field * 4, 4);
  return v;
}

struct Sets {
  std::string dat, idx, bkx, bookfile, titles;
  size_t longest = 0;
  int series = 0;
  std::set<std::string> series_titles;

  std::string line(int32_t r) {
    size_t at = static_cast<size_t>(rec(idx, r, 1));
    std::string l = dat.substr(at, dat.find('\r', at) - at);
    // `longest` grows only through this method, so the header check at the end of the test holds
    // only once `walk` has visited every line.
    longest = std::max(longest, l.size() + 1);
    return l;
  }

  // Recurses through the headings and checks titles at level 5. An ASSERT leaves only the current
  // call, so the callers above carry on with their next record.
  void walk(int32_t first, int32_t count, int level) {
    ASSERT_GE(count, 1) << "level " << level << " record " << first;
    for (int32_t r = first; r < first + count; r++) {
      SCOPED_TRACE(testing::Message() << "record " << r << " level " << level);
      std::string l = line(r);
      EXPECT_EQ(rec(bkx, r, 1), rec(idx, r, 1));
      // The number of children is the distance to the next record's first child: 7 followed by 9
      // means records 7 and 8. For the last entry of a level, `r + 1` is the closing record.
      int32_t children = rec(idx, r + 1, 0) - rec(idx, r, 0);
      if (level < 5) {
        EXPECT_EQ(rec(bkx, r, 0), rec(idx, r, 0));
        EXPECT_EQ(rec(bkx, r + 1, 0), rec(idx, r + 1, 0));
        walk(rec(idx, r, 0), children, level + 1);
        continue;
      }
      series++;
      // The fixed columns are 1 + 4 + 60 + 5 + 5 + 7 = 82 characters. The price is right-aligned,
      // so trimming trailing blanks cannot shorten a series line below that.
      ASSERT_GE(l.size(), 82u);
      std::string code = l.substr(1, 4);
      EXPECT_EQ(std::atoi(l.substr(70, 5).c_str()), children);
      long price = 0;
      int32_t link = rec(bkx, r, 0);
      for (int32_t k = 0; k < children; k++) {
        // Two steps: the series' first child is an index record, and field 0 of that record is the
        // title number.
        int32_t t = rec(idx, rec(idx, r, 0) + k, 0);
        std::string title = titles.substr(static_cast<size_t>(t - 1) * 160, 160);
        std::string b = bookfile.substr(static_cast<size_t>(link - 1 + k) * 10, 10);
        EXPECT_EQ(b, code + title.substr(0, 6));
        price += (uint8_t)title[16] | (uint8_t)title[17] << 8 | (uint8_t)title[18] << 16;
        series_titles.insert(title.substr(48, 50));
      }
      EXPECT_EQ(std::atol(l.substr(75, 7).c_str()), price);
      // The LOOK-UP run ends where the next series begins.
      if (static_cast<size_t>(link - 1 + children) * 10 < bookfile.size()) {
        EXPECT_NE(bookfile.substr(static_cast<size_t>(link - 1 + children) * 10, 4), code);
      }
    }
  }
};

TEST(SampleSetFiles, BothIndexesDescribeOneTreeOfSeries) {
  fs::path dir = fs::temp_directory_path() / ("qob-catbuild-sets-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild " + dir.string() + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Sets s;
  s.dat = slurp(dir / "SETFILE.DAT");
  s.idx = slurp(dir / "SETFILE.IDX");
  s.bkx = slurp(dir / "SETFILE.BKX");
  s.bookfile = slurp(dir / "BOOKFILE.DAT");
  s.titles = slurp(dir / "BOOKTITL.DAT");
  ASSERT_GE(s.idx.size(), 120u);
  ASSERT_GE(s.bkx.size(), 112u);
  ASSERT_EQ(s.bookfile.size() % 10, 0u);
  // The first child of record 2 is the first level 1 record, just past the closing record of level
  // 0. With four top headings in records 2 to 5 and the closing record 6, it is 7, and 7 - 3 = 4.
  s.walk(2, rec(s.idx, 2, 0) - 3, 0);
  EXPECT_GE(s.series, 30);
  EXPECT_EQ(rec(s.idx, 1, 1), static_cast<int32_t>(s.longest + 1));
  // Every book of a numbered series of the titles file is in a series.
  for (const char* t : {"The Secret of the Silver Fox", "Journey to Jupiter", "Home Run!", "The Great White Shark"})
    EXPECT_EQ(s.series_titles.count((t + std::string(50, ' ')).substr(0, 50)), 1u) << t;
  fs::remove_all(dir);
}

}  // namespace
