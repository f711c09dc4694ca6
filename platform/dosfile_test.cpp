#include "platform/dosfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a comparison with non-empty
// text also proves that the file exists.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates the file or replaces its contents. The stream closes on return, so the data is visible
// to the next call on the layer.
void spit(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// The recording handler's last arguments, its call count and the answer it is to give. SetUp
// resets only the count and the answer, so the two arguments mean something only after a call in
// the same test.
int g_crit_calls, g_crit_deverror, g_crit_code, g_crit_answer;
int record_critical(int deverror, int errcode) {
  g_crit_calls++;
  g_crit_deverror = deverror;
  g_crit_code = errcode;
  return g_crit_answer;
}

class DosFile : public ::testing::Test {
 protected:
  std::string dir, old_cwd;
  void SetUp() override {
    char tmpl[] = "/tmp/qob-dosfile-XXXXXX";
    dir = mkdtemp(tmpl);
    // Saved before the move, because TearDown has to leave the directory before it deletes it.
    old_cwd = fs::current_path();
    fs::current_path(dir);
    setenv("QOB_DRIVE_C", dir.c_str(), 1);
    // Q: must start unmapped for the device fault test, and LPT2 must fall back to its default
    // target, whatever the caller's environment holds.
    unsetenv("QOB_DRIVE_Q");
    unsetenv("QOB_LPT2");
    unsetenv("QOB_LPT3");
    plat_set_critical_handler(nullptr);
    g_crit_calls = 0;
    g_crit_answer = PLAT_CRIT_ABORT;
  }
  // Drive D: holds links to the host's /dev/full and /dev/null, so device
  // writes are exercised without mapping a drive onto /dev itself (a fault in
  // the layer must never be able to replace a real device node).
  void map_device_drive() {
    std::string devs = dir + "/devs";
    // The links lie inside the test directory, so TearDown removes them with it; remove_all
    // deletes a link and not what it points to.
    fs::create_directory(devs);
    fs::create_symlink("/dev/full", devs + "/FULL");
    fs::create_symlink("/dev/null", devs + "/NULL");
    setenv("QOB_DRIVE_D", devs.c_str(), 1);
  }
  void TearDown() override {
    plat_set_critical_handler(nullptr);
    fs::current_path(old_cwd);
    fs::remove_all(dir);
  }
};

TEST(DosFileClass, HostErrorsSortIntoTheMessageClasses) {
  struct {
    int err;
    PlatErrClass cls;
  } cases[] = {
      {EACCES, PLAT_ERR_ACCESS},     {EPERM, PLAT_ERR_ACCESS},     {EROFS, PLAT_ERR_ACCESS},
      {EEXIST, PLAT_ERR_EXISTS},     {EMFILE, PLAT_ERR_TOO_MANY},  {ENFILE, PLAT_ERR_TOO_MANY},
      {ENOENT, PLAT_ERR_NOT_FOUND},  {ENOSPC, PLAT_ERR_DISK_FULL}, {EDQUOT, PLAT_ERR_DISK_FULL},
      {EAGAIN, PLAT_ERR_LOCKED},     {EBADF, PLAT_ERR_BAD_HANDLE}, {ENOMEDIUM, PLAT_ERR_NOT_READY},
      {EIO, PLAT_ERR_OTHER},         {0, PLAT_ERR_NONE},
  };
  // The class must not depend on the sign: layer calls return -ENOENT, while host code leaves
  // ENOENT in errno, and both sort as not found.
  for (const auto& c : cases) {
    EXPECT_EQ(plat_file_class(-c.err), c.cls) << c.err;
    EXPECT_EQ(plat_file_class(c.err), c.cls) << c.err;
  }
  EXPECT_EQ(plat_file_errno(-EIO), EIO);
}

TEST_F(DosFile, RealFailuresComeBackInTheirClass) {
  spit("THERE.DAT", "x");
  map_device_drive();
  EXPECT_EQ(plat_file_class(plat_open("MISSING.DAT", PLAT_O_READ)), PLAT_ERR_NOT_FOUND);
  EXPECT_EQ(plat_file_class(plat_open("C:\\NODIR\\X.DAT", PLAT_O_RDWR | PLAT_O_CREATE)),
            PLAT_ERR_NOT_FOUND);
  // The lower-case name has to find THERE.DAT; on a case-sensitive host a plain exclusive create
  // would succeed and leave a second file.
  EXPECT_EQ(plat_file_class(plat_open("there.dat", PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_EXCL)),
            PLAT_ERR_EXISTS);

  int full = plat_open("D:\\FULL", PLAT_O_WRITE);
  ASSERT_GE(full, 0);
  // The host's full device accepts the open and fails each write with ENOSPC, so disk full is
  // reached without filling a disk.
  EXPECT_EQ(plat_file_class(static_cast<int>(plat_write(full, "abc", 3))), PLAT_ERR_DISK_FULL);
  plat_close(full);

  int ro = plat_open("THERE.DAT", PLAT_O_READ);
  ASSERT_GE(ro, 0);
  EXPECT_EQ(plat_handle_readonly(ro), 1);
  EXPECT_EQ(plat_file_class(static_cast<int>(plat_write(ro, "y", 1))), PLAT_ERR_ACCESS);
  EXPECT_EQ(plat_file_class(plat_set_size(ro, 0)), PLAT_ERR_ACCESS);
  plat_close(ro);
  char c;
  // The handle is already closed. No other open may come before this read, since the host could
  // give the same number out again.
  EXPECT_EQ(plat_file_class(static_cast<int>(plat_read(ro, &c, 1))), PLAT_ERR_BAD_HANDLE);
  EXPECT_EQ(slurp("THERE.DAT"), "x");

  struct rlimit old;
  getrlimit(RLIMIT_NOFILE, &old);
  struct rlimit low = old;
  // Only the soft limit drops, so it can be raised again without privilege. With 64 descriptors
  // the loop soon fails and h keeps the error; the cap of 100 ends the loop should the limit not
  // take effect.
  low.rlim_cur = 64;
  setrlimit(RLIMIT_NOFILE, &low);
  std::vector<int> hs;
  int h;
  while ((h = plat_open("THERE.DAT", PLAT_O_READ)) >= 0 && hs.size() < 100) hs.push_back(h);
  EXPECT_EQ(plat_file_class(h), PLAT_ERR_TOO_MANY);
  for (int x : hs) plat_close(x);
  setrlimit(RLIMIT_NOFILE, &old);
}

TEST_F(DosFile, ReadOnlyMediaFallsBackToReadingAndNeverCreates) {
  fs::create_directory("CD");
  spit("CD/CATALOG.DAT", "catalog");
  std::string cd = dir + "/CD";
  // A nonzero result means the host cannot present the directory as read-only; skipping ends the
  // body, and TearDown still runs.
  if (plat_test_readonly_dir(cd.c_str()) != 0) GTEST_SKIP() << "no read-only medium here";
  plat_set_critical_handler(record_critical);

  int h = plat_open("C:\\CD\\CATALOG.DAT", PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_RO_FALLBACK);
  ASSERT_GE(h, 0);
  EXPECT_EQ(plat_handle_readonly(h), 1);
  // Seven bytes are read into eight zeroed ones, so the last zero ends the string for the
  // comparison.
  char buf[8] = {};
  EXPECT_EQ(plat_read(h, buf, 7), 7);
  EXPECT_STREQ(buf, "catalog");
  EXPECT_EQ(plat_file_class(static_cast<int>(plat_write(h, "x", 1))), PLAT_ERR_ACCESS);
  plat_close(h);

  // A missing file on the medium is not found, and nothing is created.
  EXPECT_EQ(plat_file_class(plat_open("C:\\CD\\NEW.DAT",
                                      PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_RO_FALLBACK)),
            PLAT_ERR_NOT_FOUND);
  // Without the fallback, writing there is refused as access denied.
  EXPECT_EQ(plat_file_class(plat_open("C:\\CD\\NEW.DAT", PLAT_O_WRITE | PLAT_O_CREATE)),
            PLAT_ERR_ACCESS);
  EXPECT_EQ(plat_file_class(plat_delete("C:\\CD\\CATALOG.DAT")), PLAT_ERR_ACCESS);
  // Writing has to be possible again before TearDown removes the tree.
  plat_test_restore_dir(cd.c_str());
  EXPECT_FALSE(fs::exists("CD/NEW.DAT"));
  EXPECT_TRUE(fs::exists("CD/CATALOG.DAT"));
}

TEST_F(DosFile, DeviceNamesAreDevicesAndAreNeverUnlinked) {
  fs::create_directory("SUB");
  // Directory and extension do not stop NUL from being a device. Taken as an ordinary name, these
  // flags would create SUB/NUL.TXT, which is checked below.
  int nul = plat_open("C:\\SUB\\NUL.TXT", PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_TRUNC);
  ASSERT_GE(nul, 0);
  EXPECT_EQ(plat_write(nul, "gone", 4), 4);
  char c;
  EXPECT_EQ(plat_read(nul, &c, 1), 0);
  EXPECT_EQ(plat_handle_regular(nul), 0);
  plat_close(nul);
  EXPECT_FALSE(fs::exists("SUB/NUL.TXT"));

  // Printer names in any directory and with any extension append to the
  // printer's target, LPTn.PRN in the current directory by default.
  for (const char* name : {"lpt2", "C:\\SUB\\LPT2.TXT"}) {
    // Truncation is asked for on both passes but must not apply to a printer: the second pass adds
    // its "ab" to the first, giving "abab".
    int p = plat_open(name, PLAT_O_WRITE | PLAT_O_CREATE | PLAT_O_TRUNC);
    ASSERT_GE(p, 0) << name;
    EXPECT_EQ(plat_handle_regular(p), 0);
    EXPECT_EQ(plat_write(p, "ab", 2), 2);
    plat_close(p);
  }
  EXPECT_EQ(slurp("LPT2.PRN"), "abab");

  for (const char* name : {"NUL", "C:\\SUB\\PRN.DAT", "CON"})
    EXPECT_EQ(plat_file_class(plat_delete(name)), PLAT_ERR_NOT_FOUND) << name;
  // Delete refuses a directory as access denied, unlike the device names above, which count as not
  // found.
  EXPECT_EQ(plat_file_class(plat_delete("SUB")), PLAT_ERR_ACCESS);
  EXPECT_TRUE(fs::is_directory("SUB"));
  EXPECT_TRUE(fs::exists("LPT2.PRN"));
}

TEST_F(DosFile, PrinterStatusFollowsItsTarget) {
  setenv("QOB_LPT3", (dir + "/nodir/out.prn").c_str(), 1);
  EXPECT_EQ(plat_lpt_status(3), PLAT_LPT_NOT_READY);
  EXPECT_EQ(plat_lpt_putc(3, 'x'), PLAT_LPT_NOT_READY);
  EXPECT_EQ(plat_lpt_status(1) & 0x80, 0x80);  // LPT1.PRN here
  // The same printer becomes ready once its variable names a usable path, so neither the old
  // target nor the earlier failure may be remembered.
  setenv("QOB_LPT3", (dir + "/out.prn").c_str(), 1);
  EXPECT_EQ(plat_lpt_status(3), PLAT_LPT_READY);
  EXPECT_EQ(plat_lpt_putc(3, 'o'), PLAT_LPT_READY);
  EXPECT_EQ(plat_lpt_putc(3, 'k'), PLAT_LPT_READY);
  // Read with no close or flush call in between: each character must have reached the file by the
  // time plat_lpt_putc returns.
  EXPECT_EQ(slurp("out.prn"), "ok");
  EXPECT_EQ(plat_lpt_target(4), "LPT4.PRN");
  EXPECT_EQ(plat_lpt_status(0), PLAT_LPT_NOT_READY);
}

TEST_F(DosFile, DeviceFaultsAskTheCriticalHandler) {
  plat_set_critical_handler(record_critical);
  g_crit_answer = PLAT_CRIT_ABORT;
  int h = plat_open("Q:\\X.DAT", PLAT_O_READ);
  EXPECT_EQ(plat_file_class(h), PLAT_ERR_NOT_READY);
  EXPECT_EQ(g_crit_calls, 1);
  // Drives count from 0 for A:, so Q: is reported as 16.
  EXPECT_EQ(g_crit_deverror, 'Q' - 'A');
  EXPECT_EQ(g_crit_code, PLAT_CRIT_NOT_READY);

  // Retry after the drive has come up.
  spit("X.DAT", "1");
  // The handler itself maps Q: to the directory of C:, where X.DAT was just written, so the
  // repeated step finds the file.
  plat_set_critical_handler([](int, int) {
    g_crit_calls++;
    setenv("QOB_DRIVE_Q", getenv("QOB_DRIVE_C"), 1);
    return PLAT_CRIT_RETRY;
  });
  h = plat_open("Q:\\X.DAT", PLAT_O_READ);
  EXPECT_GE(h, 0);
  // One call from the aborted open and one from this open: the retry succeeded without asking
  // again.
  EXPECT_EQ(g_crit_calls, 2);
  plat_close(h);

  // Without a handler a fault fails at once.
  plat_set_critical_handler(nullptr);
  // The retry handler left Q: mapped, so it is unmapped again to bring the fault back.
  unsetenv("QOB_DRIVE_Q");
  PlatFind pf;
  EXPECT_EQ(plat_file_class(plat_find_first("Q:\\*.*", 0, &pf)), PLAT_ERR_NOT_READY);
}

TEST_F(DosFile, ReplaceKeepsTheOldFileUntilTheNewOneIsComplete) {
  spit("LIST.LST", "old contents");
  // A mode that differs from the usual 0644 for new files, so the check after the commit shows
  // that the replacement takes over the old file's permissions.
  chmod("LIST.LST", 0640);
  PlatReplace r;
  int h = plat_replace_begin("C:\\list.lst", &r);
  ASSERT_GE(h, 0);
  EXPECT_EQ(plat_write(h, "new", 3), 3);
  // The written bytes are in a temporary file until the commit, so a reader still sees the whole
  // old list.
  EXPECT_EQ(slurp("LIST.LST"), "old contents");
  // The test does not close h; commit and abort are given only the record and finish the
  // replacement from it.
  ASSERT_EQ(plat_replace_commit(&r), 0);
  EXPECT_EQ(slurp("LIST.LST"), "new");
  EXPECT_EQ(fs::status("LIST.LST").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  h = plat_replace_begin("LIST.LST", &r);
  ASSERT_GE(h, 0);
  plat_write(h, "half", 4);
  plat_replace_abort(&r);
  EXPECT_EQ(slurp("LIST.LST"), "new");
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);  // no temporary file left behind

  // A link is replaced at the file it names and stays a link.
  fs::create_symlink("LIST.LST", "LINK.LST");
  h = plat_replace_begin("LINK.LST", &r);
  ASSERT_GE(h, 0);
  plat_write(h, "via", 3);
  ASSERT_EQ(plat_replace_commit(&r), 0);
  // Renaming onto the link's own name would turn LINK.LST into a regular file and leave LIST.LST
  // with its old text.
  EXPECT_TRUE(fs::is_symlink("LINK.LST"));
  EXPECT_EQ(slurp("LIST.LST"), "via");
  fs::remove("LINK.LST");
  // Puts "new" back, so the last check of this test can tell whether the refused replacement
  // changed anything.
  h = plat_replace_begin("LIST.LST", &r);
  plat_write(h, "new", 3);
  ASSERT_EQ(plat_replace_commit(&r), 0);

  // A host device is written through, never renamed over.
  map_device_drive();
  h = plat_replace_begin("D:\\NULL", &r);
  ASSERT_GE(h, 0);
  EXPECT_EQ(plat_write(h, "x", 1), 1);
  EXPECT_EQ(plat_replace_commit(&r), 0);
  // The check follows the link, so it would fail if a regular file had taken the link's place.
  EXPECT_TRUE(fs::is_character_file(dir + "/devs/NULL"));  // still the link to the device
  EXPECT_EQ(plat_file_class(plat_replace_begin("C:\\", &r)), PLAT_ERR_ACCESS);
  // A host rename needs write permission only on the directory, not on the file replaced, so
  // plat_replace_begin must refuse a read-only file itself.
  chmod("LIST.LST", 0444);
  EXPECT_EQ(plat_file_class(plat_replace_begin("LIST.LST", &r)), PLAT_ERR_ACCESS);
  EXPECT_EQ(slurp("LIST.LST"), "new");
}

TEST_F(DosFile, FindFirstMatchesDosPatternsAndAttributes) {
  spit("A.LST", "12345");
  spit("b.lst", "");
  spit("C.ODO", "x");
  spit("LONGNAME12.LST", "");
  spit("NOEXT", "");
  fs::create_directory("SUB.LST");
  // The directory attribute adds directories to the ordinary files instead of selecting them
  // alone. LONGNAME12.LST is expected nowhere, as its ten-character base does not fit a DOS name.
  // A pattern without a dot matches only names without an extension, so "*" gives NOEXT. Results
  // come in name order regardless of case, b.lst before C.ODO, and keep their host spelling.
  struct {
    const char* pattern;
    int attrib;
    const char* expect;
  } cases[] = {
      {"*.LST", 0, "A.LST b.lst"},
      {"C:\\*.lst", PLAT_ATTR_DIRECTORY, "A.LST b.lst SUB.LST"},
      {"?.*", 0, "A.LST b.lst C.ODO"},
      {"*", 0, "NOEXT"},
      {"C:\\SUB.LST", PLAT_ATTR_DIRECTORY, "SUB.LST"},
      {"C:\\SUB.LST", 0, ""},
      {"*.XYZ", 0, ""},
  };
  for (const auto& c : cases) {
    PlatFind f;
    std::string got;
    // A nonzero result ends the listing; when the first search already fails, the list stays
    // empty, as the last two cases expect.
    for (int rc = plat_find_first(c.pattern, c.attrib, &f); rc == 0; rc = plat_find_next(&f))
      got += (got.empty() ? "" : " ") + std::string(f.name);
    EXPECT_EQ(got, c.expect) << c.pattern;
  }
  PlatFind f;
  ASSERT_EQ(plat_find_first("a.lst", 0, &f), 0);
  EXPECT_EQ(f.size, 5);
  EXPECT_EQ(f.attrib & PLAT_ATTR_DIRECTORY, 0);
  EXPECT_NE(f.dos_date, 0);
}

TEST_F(DosFile, RegionLocksRefuseOtherHandles) {
  spit("SHARED.DAT", std::string(40, 'x'));
  // Two opens in one process must still conflict, so a lock belongs to the open file. Ordinary
  // POSIX record locks belong to the process and would let b through.
  int a = plat_open("SHARED.DAT", PLAT_O_RDWR | PLAT_O_SHARED);
  int b = plat_open("SHARED.DAT", PLAT_O_RDWR | PLAT_O_SHARED);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_EQ(plat_lock(a, 10, 10), 0);
  // The lock covers bytes 10 to 19 and this request 15 to 24, so a partial overlap is enough to
  // refuse it.
  EXPECT_EQ(plat_file_class(plat_lock(b, 15, 10)), PLAT_ERR_LOCKED);
  char buf[8];
  plat_seek(b, 12, PLAT_SEEK_SET);
  EXPECT_EQ(plat_file_class(static_cast<int>(plat_read(b, buf, 4))), PLAT_ERR_LOCKED);
  EXPECT_EQ(plat_file_class(static_cast<int>(plat_write(b, "zz", 2))), PLAT_ERR_LOCKED);
  // Cutting the file to 5 bytes would remove the locked bytes 10 to 19, so a size change is
  // checked like a write.
  EXPECT_EQ(plat_file_class(plat_set_size(b, 5)), PLAT_ERR_LOCKED);
  plat_seek(b, 0, PLAT_SEEK_SET);
  // Bytes 0 to 7 end short of the region at 10; a lock on part of a file leaves the rest usable.
  EXPECT_EQ(plat_read(b, buf, 8), 8);  // before the region
  plat_seek(a, 12, PLAT_SEEK_SET);
  EXPECT_EQ(plat_read(a, buf, 4), 4);  // the holder itself
  ASSERT_EQ(plat_unlock(a, 10, 10), 0);
  plat_seek(b, 12, PLAT_SEEK_SET);
  EXPECT_EQ(plat_read(b, buf, 4), 4);

  // A lock held by another process refuses too.
  ASSERT_EQ(plat_test_hold_lock("SHARED.DAT", 0, 5), 0);
  // The other process holds bytes 0 to 4. The handle's own lock is already gone, so only that
  // process can cause the refusal.
  EXPECT_EQ(plat_file_class(plat_lock(a, 0, 1)), PLAT_ERR_LOCKED);
  plat_test_release_lock();
  EXPECT_EQ(plat_lock(a, 0, 1), 0);
  plat_close(a);
  plat_close(b);
}

TEST_F(DosFile, NamesDirectoriesAndTimes) {
  // DOS stamps hold local time, so the zone is fixed to make the expected hour the same on every
  // host; tzset makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  spit("ONE.DAT", "1");
  spit("TWO.DAT", "2");
  // Unlike plat_rename_over, a plain rename does not replace an existing file, even when the
  // target is spelled in another case.
  EXPECT_EQ(plat_file_class(plat_rename("ONE.DAT", "two.dat")), PLAT_ERR_EXISTS);
  EXPECT_EQ(plat_rename("one.dat", "THREE.DAT"), 0);
  EXPECT_EQ(slurp("THREE.DAT"), "1");
  EXPECT_EQ(plat_delete("three.dat"), 0);
  EXPECT_EQ(plat_file_class(plat_delete("THREE.DAT")), PLAT_ERR_NOT_FOUND);

  ASSERT_EQ(plat_mkdir("C:\\QOB"), 0);
  ASSERT_EQ(plat_mkdir("C:\\QOB\\LISTS"), 0);
  EXPECT_EQ(plat_file_class(plat_mkdir("C:\\QOB")), PLAT_ERR_EXISTS);
  ASSERT_EQ(plat_chdir("c:\\qob\\lists"), 0);
  char cwd[64];
  ASSERT_EQ(plat_getcwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "C:\\QOB\\LISTS");
  // The path needs 12 characters and a terminator; a buffer of 4 gives an error and not a
  // shortened path.
  EXPECT_EQ(plat_getcwd(cwd, 4), -ERANGE);
  // A bare drive name goes to the root here. This also leaves LISTS, which is removed below.
  ASSERT_EQ(plat_chdir("C:"), 0);
  ASSERT_EQ(plat_getcwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "C:\\");
  EXPECT_EQ(plat_rmdir("C:\\QOB\\LISTS"), 0);
  EXPECT_FALSE(fs::exists("QOB/LISTS"));

  int h = plat_open("TWO.DAT", PLAT_O_RDWR);
  ASSERT_GE(h, 0);
  // 794534400 less one day is midnight on 6 March 1995, and the rest adds 47251 seconds for
  // 13:07:31.
  PlatFileTime t = {794534400 - 86400 + 13 * 3600 + 7 * 60 + 31, 0};  // 1995-03-06 13:07:31
  ASSERT_EQ(plat_set_ftime(h, &t), 0);
  PlatFileTime back;
  ASSERT_EQ(plat_get_ftime(h, &back), 0);
  EXPECT_EQ(back.sec, t.sec);
  uint16_t date, time;
  plat_dos_datetime(&back, &date, &time);
  // The year is stored as an offset from 1980, so 1995 becomes 15, above four bits of month and
  // five of day.
  EXPECT_EQ(date, (15 << 9) | (3 << 5) | 6);
  // Seconds are stored in units of two: 31 becomes 15, which reads back as 30.
  EXPECT_EQ(time, (13 << 11) | (7 << 5) | 15);
  EXPECT_EQ(plat_size(h), 1);
  EXPECT_EQ(plat_set_size(h, 100), 0);
  EXPECT_EQ(plat_size(h), 100);
  EXPECT_EQ(plat_fsync(h), 0);
  plat_close(h);
}

// New files honour the umask (an installation is shared by several staff
// accounts): plain opens, replacements of a new name and printer files.
TEST_F(DosFile, NewFilesHonourTheUmask) {
  // 0666 less 022 gives the 0644 expected below. FRESH.LST has no older file whose mode could be
  // kept, so the umask must decide there too.
  mode_t old = umask(022);
  int h = plat_open("NEW.DAT", PLAT_O_WRITE | PLAT_O_CREATE);
  ASSERT_GE(h, 0);
  plat_close(h);
  PlatReplace r;
  h = plat_replace_begin("FRESH.LST", &r);
  ASSERT_GE(h, 0);
  plat_write(h, "x", 1);
  ASSERT_EQ(plat_replace_commit(&r), 0);
  setenv("QOB_LPT3", (dir + "/PRINTED.PRN").c_str(), 1);
  EXPECT_EQ(plat_lpt_putc(3, 'A'), PLAT_LPT_READY);
  // Modes are fixed when the files are made, so the umask can be restored before the checks.
  umask(old);
  for (const char* f : {"NEW.DAT", "FRESH.LST", "PRINTED.PRN"}) {
    struct stat st;
    ASSERT_EQ(stat(f, &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0644u) << f;
  }
}

// Temporary files of replacements: those a crash left go, one that another
// program is writing stays; those of this program that were never
// committed go at its end; a rename over an existing file replaces it.
TEST_F(DosFile, TemporaryFilesOfReplacementsAreSwept) {
  spit(".qobtmp-crash1", "left by a crash");
  PlatReplace busy;
  int h = plat_replace_begin("C:\\BUSY.LST", &busy);
  ASSERT_GE(h, 0);
  plat_write(h, "being written", 13);
  // The result counts the files removed: only .qobtmp-crash1, since the temporary file of the open
  // replacement has the same prefix but is in use.
  EXPECT_EQ(plat_replace_sweep("C:\\"), 1);  // the one being written is locked
  EXPECT_FALSE(fs::exists(".qobtmp-crash1"));
  EXPECT_TRUE(fs::exists(busy.temp_host));
  ASSERT_EQ(plat_replace_commit(&busy), 0);
  EXPECT_EQ(slurp("BUSY.LST"), "being written");

  // Locked by a second process: not taken for a crash's leftover.
  spit(".qobtmp-other1", "another station's");
  ASSERT_EQ(plat_test_hold_lock(".qobtmp-other1", 0, 1), 0);
  // An empty name means the current directory. The count is 0 because the earlier temporary file
  // was renamed by its commit and the remaining one is locked.
  EXPECT_EQ(plat_replace_sweep(""), 0);
  plat_test_release_lock();
  EXPECT_EQ(plat_replace_sweep(""), 1);

  PlatReplace a, b;
  ASSERT_GE(plat_replace_begin("A.LST", &a), 0);
  ASSERT_GE(plat_replace_begin("B.LST", &b), 0);
  // The paths are copied first, so the checks do not rely on what the records hold after the
  // abort.
  std::string ta = a.temp_host, tb = b.temp_host;
  // Takes no records, so the layer must itself keep track of the replacements still open. A.LST
  // does not appear, because a new name comes into being only at the commit.
  plat_replace_abort_all();
  EXPECT_FALSE(fs::exists(ta));
  EXPECT_FALSE(fs::exists(tb));
  EXPECT_FALSE(fs::exists("A.LST"));

  spit("1001.LS$", "new list");
  spit("1001.LST", "old list");
  EXPECT_EQ(plat_rename_over("1001.LS$", "1001.LST"), 0);
  EXPECT_EQ(slurp("1001.LST"), "new list");
  EXPECT_FALSE(fs::exists("1001.LS$"));
  // The first rename consumed the source, so repeating it reports not found.
  EXPECT_EQ(plat_file_class(plat_rename_over("1001.LS$", "1001.LST")), PLAT_ERR_NOT_FOUND);
}

}  // namespace
