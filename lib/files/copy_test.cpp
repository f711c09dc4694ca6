// Copy and Copypart.
#include <filesystem>

#include "lib/files/fio.h"
#include "lib/files/fio_testkit.h"

namespace {

using std::string;
namespace fs = std::filesystem;

class FioCopy : public FioTest {};

TEST_F(FioCopy, CopyReplacesTheWholeFileAndKeepsTheSourceTime) {
  string src(100, 's');
  spit("SRC.DAT", src);
  spit("DST.DAT", string(5000, 'd'));
  // 400 days back, so the copy's time can match only by being carried over, not by having just
  // been written.
  auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time("SRC.DAT", when);
  EXPECT_EQ(Copy("src.dat", "dst.dat"), 100);
  EXPECT_EQ(slurp("DST.DAT"), src);
  EXPECT_EQ(fs::last_write_time("DST.DAT"), when);
  int files = 0;
  // Counting the regular files shows that the replacement's temporary file was renamed or removed:
  // the source and destination alone remain.
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);  // no temporary file left

  // Larger than one work area, to a new name, shared.
  string big(200000, 0);
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
  spit("BIG.DAT", big);
  // With the full 65024-byte work area this takes four pieces, three full ones and a last one of
  // 4928 bytes.
  EXPECT_EQ(Copy("*BIG.DAT", "*NEW.DAT"), 200000);
  EXPECT_EQ(slurp("NEW.DAT"), big);
  spit("SHORT.DAT", "xy");
  // The shared destination is rewritten in place, so this checks that the 199998 surplus bytes are
  // cut off.
  EXPECT_EQ(Copy("SHORT.DAT", "*NEW.DAT"), 2);
  EXPECT_EQ(slurp("NEW.DAT"), "xy");
}

TEST_F(FioCopy, CopyOfAnEmptyFileLeavesNoDestination) {
  spit("EMPTY.DAT", "");
  spit("DST.DAT", "old");
  EXPECT_EQ(Copy("EMPTY.DAT", "DST.DAT"), 0);
  EXPECT_FALSE(exists("DST.DAT"));
  EXPECT_EQ(fails([] { Copy("MISSING.DAT", "DST.DAT"); }), "Cannot open");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Copy");
  EXPECT_EQ(fio_test_dialogs.back().name, "MISSING.DAT");
  // The destination is created before the source is read, so the bad directory is reported
  // although the source is empty.
  EXPECT_EQ(fails([] { Copy("EMPTY.DAT", "C:\\NODIR\\X.DAT"); }), "Cannot create");
  map_device_drive();
  spit("ONE.DAT", "1");
  EXPECT_EQ(fails([] { Copy("ONE.DAT", "D:\\FULL"); }), "Insufficient disk space");
}

TEST_F(FioCopy, CopypartCopiesARangeToAnOffset) {
  spit("SRC.DAT", "0123456789");
  struct {
    const char* what;
    const char* dest_before;  // nullptr: no file
    int32_t soff, doff, count;
    int32_t result;
    const char* dest_after;  // nullptr: no file
  } cases[] = {
      {"rest of source", "", 6, 0, 100, 4, "6789"},
      {"append at end", "abc", 0, 3, 2, 2, "abc01"},
      {"overwrite keeps tail", "abcdefgh", 2, 1, 3, 3, "a234efgh"},
      {"past the end grows", "ab", 0, 4, 1, 1, "ab\0\0" "0"},
      {"count 0", nullptr, 0, 0, 0, 0, nullptr},
      {"negative source offset", nullptr, -1, 0, 5, 0, nullptr},
      {"negative dest offset", nullptr, 0, -1, 5, 0, nullptr},
      {"new destination", nullptr, 8, 0, 5, 2, "89"},
  };
  // DST.DAT is removed first, so a null dest_before really means that no file exists and rejected
  // ranges can be seen not to create one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("DST.DAT");
    if (c.dest_before) spit("DST.DAT", c.dest_before);
    EXPECT_EQ(Copypart("SRC.DAT", "*DST.DAT", c.soff, c.doff, c.count), c.result);
    EXPECT_EQ(exists("DST.DAT"), c.dest_after != nullptr);
    if (c.dest_after) {
      // This result holds NUL bytes, and a string built from the plain pointer would end at "ab".
      // The explicit length of 5 keeps the two-byte gap and the final '0'.
      string want = string(c.what) == "past the end grows" ? string("ab\0\0" "0", 5) : c.dest_after;
      EXPECT_EQ(slurp("DST.DAT"), want);
    }
  }
  EXPECT_EQ(fails([] { Copypart("NONE.DAT", "DST.DAT", 0, 0, 5); }), "Cannot open");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Copypart");
}

}  // namespace
