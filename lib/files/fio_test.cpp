// Slots, Open, Close and Kill.
#include "lib/files/fio.h"

#include "lib/files/fio_testkit.h"
#include "platform/dosfile.h"

namespace {

using std::string;

// Drives the slot layer with real files in a scratch directory and compares the slot's fields
// while a file is open, the bytes on disk after Close and the text of reported failures. fails
// runs a lambda and returns the message it ended with, while fio_test_dialogs keeps the reports in
// order, so a test can also check the operation. Locks of a second station and read-only media are
// imitated by plat_test functions. Names are mostly relative, so the scratch directory has to be
// the current one.
TEST(FioLptPort, PrinterNamesEndInLptDigitColon) {
  // The zeros cover the different ways out: no colon at all (LPT1, PRN), a colon before index 4
  // (C:LPT1, PT1:, LPT:) and a digit outside 1..9 (LPT0:).
  struct {
    const char* name;
    int port;
  } cases[] = {
      {"LPT1:", 1},   {"lpt2:", 2},   {"C:\\X\\LPT2:", 2}, {"LPT3:junk", 3},
      {"LPT0:", 0},   {"LPT:", 0},    {"LPT1", 0},        {"PRN", 0},
      {"C:LPT1", 0},  {"XLPT9:", 9},  {"PT1:", 0},        {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fio_lpt_port(c.name), c.port) << c.name;
  EXPECT_EQ(fio_lpt_port(nullptr), 0);
}

class FioOpen : public FioTest {};

TEST_F(FioOpen, ModesSetPositionAndCutTheFile) {
  // Each row is checked twice, while open and after Close. The first append row shrinks from 5
  // bytes to 2 and ends with 3 because of the new mark. The second holds nothing but marks and
  // padding, drops to 0 and still survives, since its mark makes it one byte long.
  struct {
    int16_t mode;
    const char* before;  // nullptr: no file
    size_t before_len;
    int32_t position;
    int32_t length;
    const char* after_close;  // nullptr: deleted
    size_t after_len;
  } cases[] = {
      {FIO_INPUT, "ABC", 3, 0, 3, "ABC", 3},
      {FIO_INPUT, "", 0, 0, 0, nullptr, 0},  // an empty file does not survive
      {FIO_OUTPUT, "OLD", 3, 0, 0, "\x1a", 1},
      {FIO_OUTPUT, nullptr, 0, 0, 0, "\x1a", 1},
      {FIO_APPEND, "AB\x1a\0\x1a", 5, 2, 2, "AB\x1a", 3},
      {FIO_APPEND, "\x1a\x1a\0", 3, 0, 0, "\x1a", 1},
      {FIO_APPEND, nullptr, 0, 0, 0, "\x1a", 1},
      {FIO_OUTPUT_NOMARK, "OLD", 3, 0, 0, nullptr, 0},
      {FIO_BINARY, "XYZ", 3, 0, 3, "XYZ", 3},
      {10, "0123456789ABCDEFGHIJKLMNO", 25, 0, 25, "0123456789ABCDEFGHIJKLMNO", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " before " << (c.before ? c.before : "-"));
    std::filesystem::remove("F.DAT");
    // The length is passed along because some rows contain NUL bytes, which would end a plain C
    // string early.
    if (c.before) spit("F.DAT", string(c.before, c.before_len));
    // Starts with 'x' so that the clearing of the record buffer shows in random mode; the negative
    // modes ignore the buffer.
    char rec[16] = {'x'};
    int16_t n = Open("F.DAT", c.mode, rec);
    FileSlot* s = fio_slot(n);
    EXPECT_EQ(s->position, c.position);
    EXPECT_EQ(s->length, c.length);
    if (c.mode == FIO_OUTPUT || c.mode == FIO_OUTPUT_NOMARK) {
      // Written aside: the named file is untouched until Close.
      EXPECT_EQ(exists("F.DAT") ? slurp("F.DAT") : "-",
                c.before ? string(c.before, c.before_len) : "-");
    } else {
      EXPECT_EQ(slurp("F.DAT").size(), static_cast<size_t>(c.length));
    }
    if (c.mode > 0) {
      // 25 bytes hold two records of 10; the last 5 bytes are not counted.
      EXPECT_EQ(s->record_count, 2);
      EXPECT_EQ(rec[0], 0);
    }
    Close(n);
    EXPECT_EQ(exists("F.DAT"), c.after_close != nullptr);
    if (c.after_close) {
      EXPECT_EQ(slurp("F.DAT"), string(c.after_close, c.after_len));
    }
  }
  EXPECT_TRUE(fio_test_dialogs.empty());
}

TEST_F(FioOpen, OutputReplacesTheNamedFileAtCloseUnlessShared) {
  spit("LIST.TXT", "old");
  int16_t n = Open("LIST.TXT", FIO_OUTPUT);
  ASSERT_EQ(plat_write(fio_slot(n)->handle, "new", 3), 3);
  // plat_write goes past the slot, so the position is moved by hand; left at 0, the end mark would
  // overwrite the first letter at Close.
  fio_slot(n)->position = 3;
  EXPECT_EQ(slurp("LIST.TXT"), "old");
  Close(n);
  EXPECT_EQ(slurp("LIST.TXT"), "new\x1a");
  // Exactly one file may remain, which shows that the temporary one became LIST.TXT and was not
  // left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);

  // A shared file is rewritten in place: other stations keep their handles.
  n = Open("*LIST.TXT", FIO_OUTPUT);
  // Already empty while open: the cut happened in the file itself.
  EXPECT_EQ(slurp("LIST.TXT"), "");
  Close(n);
  EXPECT_EQ(slurp("LIST.TXT"), "\x1a");
}

// The program may change directory while files are open: Close finishes
// the files it opened, not whatever the names mean now.
TEST_F(FioOpen, CloseAfterAChangeOfDirectoryFinishesTheOpenedFiles) {
  std::filesystem::create_directory("SUB");
  spit("OUT.TXT", "old");
  spit("EMPTY.DAT", "");
  spit("SUB/OUT.TXT", "sub");
  spit("SUB/EMPTY.DAT", "keep me");
  Open("OUT.TXT", FIO_OUTPUT);
  Open("EMPTY.DAT", FIO_INPUT);
  // SUB holds other files under the same two names. Resolving the names again at Close would
  // overwrite one and leave the empty file outside undeleted.
  ASSERT_EQ(plat_chdir("SUB"), 0);
  Close(-1);
  ASSERT_EQ(plat_chdir(".."), 0);
  EXPECT_EQ(slurp("OUT.TXT"), "\x1a");
  EXPECT_FALSE(exists("EMPTY.DAT"));
  EXPECT_EQ(slurp("SUB/OUT.TXT"), "sub");
  EXPECT_EQ(slurp("SUB/EMPTY.DAT"), "keep me");
}

TEST_F(FioOpen, SlotsAreReusedByNameThenNeverUsedThenAny) {
  int16_t a = Open("A.TXT", FIO_OUTPUT);
  int16_t b = Open("B.TXT", FIO_OUTPUT);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  Close(a);
  EXPECT_EQ(Open("C.TXT", FIO_OUTPUT), 3);  // a never-used slot before A's
  EXPECT_EQ(Open("a.txt", FIO_OUTPUT), 1);  // A's own slot, any case
  Close(-1);
  EXPECT_EQ(Open("b.TXT", FIO_OUTPUT), 2);
  EXPECT_EQ(Open("*c.txt", FIO_OUTPUT), 3);  // '*' is not part of the name
  Close(-1);
  // Never-used slots 4..32 first, then the free named ones 1..3.
  for (int i = 1; i <= 32; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    EXPECT_EQ(Open(name, FIO_OUTPUT), i <= 29 ? i + 3 : i - 29);
  }
  // All 32 slots are busy now, so there is neither a fresh nor a named free one to pick.
  EXPECT_EQ(fails([] { Open("F33.TXT", FIO_OUTPUT); }), "More than 32 files open already");
  Close(-1);
  EXPECT_EQ(Open("NEW.TXT", FIO_OUTPUT), 1);  // all named now: the first free
}

TEST_F(FioOpen, RefusedOpensNameTheirCause) {
  spit("HERE.DAT", "x");
  std::filesystem::create_directory("DIR");
  struct {
    const char* name;
    int16_t mode;
    const char* message;
  } cases[] = {
      {"", FIO_INPUT, "File name not specified"},
      {"*", FIO_INPUT, "File name not specified"},
      {"HERE.DAT", 0, "Invalid record length:  0"},
      {"HERE.DAT", -6, "Invalid record length:  -6"},
      {"MISSING.DAT", FIO_INPUT, "File not found"},
      {"C:\\NODIR\\X.DAT", FIO_OUTPUT, "File not found"},
      {"DIR", FIO_INPUT, "File is write-protected"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fails([&] { Open(c.name, c.mode); }), c.message) << c.name;
  EXPECT_EQ(fails([] { Open(nullptr, FIO_INPUT); }), "File name not specified");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Open");
  // Input mode carries no create flag, so the refused open must not leave a file behind.
  EXPECT_FALSE(exists("MISSING.DAT"));
}

TEST_F(FioOpen, PrinterSlotsTouchNoFile) {
  for (const char* name : {"LPT1:", "C:\\X\\LPT2:"}) {
    int16_t n = Open(name, FIO_OUTPUT);
    FileSlot* s = fio_slot(n);
    EXPECT_EQ(s->printer_port, name[0] == 'L' ? 1 : 2);
    // 0 and not -1: the slot is in use although no host file stands behind it.
    EXPECT_EQ(s->handle, 0);
    Close(n);
    EXPECT_EQ(s->mode, 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(FioOpen, CloseDeletesOnlyFilesThatAreReallyEmpty) {
  // Another slot writes to the file: this slot's own count says 0, the
  // file does not, and it stays.
  spit("SHARED.DAT", "");
  char rec[4];
  int16_t r = Open("SHARED.DAT", 4, rec);
  // The first slot is still open, so reuse by name cannot pick it and the same file gets a second
  // slot with its own length.
  int16_t b = Open("SHARED.DAT", FIO_BINARY);
  Write(b, 0, 3, "abc");
  Close(b);
  // The length was taken at Open and is not updated by the other slot's write, which is why Close
  // has to ask for the real size.
  EXPECT_EQ(fio_slot(r)->length, 0);
  Close(r);
  EXPECT_EQ(slurp("SHARED.DAT"), "abc");

  // Devices are never deleted, whatever their length.
  Close(Open("NUL", FIO_INPUT));
  Close(Open("C:\\X\\NUL.DAT", FIO_OUTPUT_NOMARK));

  EXPECT_EQ(fails([] { Close(0); }), "Invalid file number 0");
  EXPECT_EQ(fails([] { Close(33); }), "Invalid file number 33");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Close");
  EXPECT_EQ(Close(-1), 32);
  EXPECT_EQ(Close(5), 5);  // a free slot: nothing happens
}

TEST_F(FioOpen, KillDeletesFilesAndIgnoresMissingOnes) {
  spit("GONE.DAT", "x");
  // Lower case on purpose: the file on disk is GONE.DAT and has to be found whatever the case.
  Kill("gone.dat");
  EXPECT_FALSE(exists("GONE.DAT"));
  Kill("NEVER.DAT");
  Kill("NUL");
  std::filesystem::create_directory("DIR");
  // A directory is refused as an access error, the one kind of failure Kill reports.
  EXPECT_EQ(fails([] { Kill("DIR"); }), "File is write-protected");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Kill");
  EXPECT_TRUE(exists("DIR"));
}

TEST_F(FioOpen, ReadOnlyMediaOpensRandomAndBinaryForReading) {
  std::filesystem::create_directory("CD");
  spit("CD/BOOKTITL.DAT", string(20, 'r'));
  string cd = dir + "/CD";
  if (plat_test_readonly_dir(cd.c_str()) != 0) GTEST_SKIP() << "no read-only medium here";
  char rec[24];
  // Random mode asks for reading and writing; the fallback flag turns the refusal into a read-only
  // handle. Get of record 2 therefore works on the 20 bytes, while Put is refused.
  int16_t r = Open("C:\\CD\\BOOKTITL.DAT", 10, rec);
  EXPECT_EQ(Get(r, 2), 10);
  EXPECT_EQ(fails([&] { Put(r, 1); }), "File is write-protected");
  int16_t b = Open("C:\\CD\\BOOKTITL.DAT", FIO_BINARY);
  char buf[4];
  EXPECT_EQ(Read(b, 0, 4, buf), 4);
  EXPECT_EQ(fails([&] { Write(b, 0, 1, "w"); }), "File is write-protected");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Write");
  // Opening a catalog file that is not there never creates it.
  EXPECT_EQ(fails([&] { Open("C:\\CD\\BOOKMISC.DAT", 24, rec); }), "File not found");
  EXPECT_EQ(fails([&] { Open("C:\\CD\\BOOKMISC.DAT", FIO_BINARY); }), "File not found");
  // Writing there: one device-fault prompt at most, then the message.
  static int prompts;
  // Static because the handler captures nothing; set to 0 here so that a repeated run of the test
  // starts afresh.
  prompts = 0;
  plat_set_critical_handler([](int, int code) {
    prompts++;
    EXPECT_EQ(code, PLAT_CRIT_WRITE_PROTECT);
    return PLAT_CRIT_ABORT;
  });
  EXPECT_EQ(fails([&] { Open("C:\\CD\\OUT.TXT", FIO_OUTPUT); }), "File is write-protected");
  EXPECT_LE(prompts, 1);
  plat_set_critical_handler(nullptr);
  Close(-1);
  plat_test_restore_dir(cd.c_str());
  EXPECT_EQ(slurp("CD/BOOKTITL.DAT"), string(20, 'r'));
  EXPECT_FALSE(exists("CD/BOOKMISC.DAT"));
}

// Catalog files are opened for reading only: a missing one is not created,
// an empty one is not deleted at Close, and nothing can be written to them.
TEST_F(FioOpen, OpenReadNeverCreatesWritesOrDeletes) {
  char rec[8];
  // With Open, random and binary mode would create the missing file. Open_read drops that flag, so
  // all three modes must fail alike.
  for (int16_t mode : {int16_t{8}, FIO_BINARY, FIO_INPUT}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(fails([&] { Open_read("SETFILE.IDX", mode, rec); }), "File not found");
    EXPECT_FALSE(exists("SETFILE.IDX"));
  }
  // The file is still missing here, yet the message is about writing: the mode is refused before
  // the disk is asked.
  EXPECT_EQ(fails([&] { Open_read("SETFILE.IDX", FIO_OUTPUT); }), "File is write-protected");
  EXPECT_FALSE(exists("SETFILE.IDX"));
  spit("SETFILE.IDX", string(16, 'i'));
  int16_t r = Open_read("SETFILE.IDX", 8, rec);
  // 16 bytes make two records of 8, so record 2 is the last one.
  EXPECT_EQ(Get(r, 2), 8);
  EXPECT_EQ(string(rec, 8), string(8, 'i'));
  EXPECT_EQ(fails([&] { Put(r, 1); }), "File is write-protected");
  int16_t b = Open_read("SETFILE.IDX", FIO_BINARY);
  EXPECT_EQ(fails([&] { Write(b, 0, 1, "w"); }), "File is write-protected");
  Close(-1);
  EXPECT_EQ(slurp("SETFILE.IDX"), string(16, 'i'));
  spit("EMPTY.DAT", "");
  // The same empty file opened with Open would be deleted at Close; keep_empty prevents that here.
  Close(Open_read("EMPTY.DAT", FIO_BINARY));
  EXPECT_TRUE(exists("EMPTY.DAT"));
}

// A second station holds a lock: the open retries under the lock rule, and
// a shared writer takes its lock before it cuts the file.
TEST_F(FioOpen, SharedWriterWaitsForTheLockBeforeCutting) {
  spit("QUEUE.TXT", "KEEP");
  ASSERT_EQ(plat_test_hold_lock("QUEUE.TXT", 0, 100), 0);
  string seen;
  // Runs at each retry dialog and notes what the file holds at that moment. The lock is let go at
  // the second one, so exactly two dialogs appear and both must still see KEEP.
  fio_test_on_retry = [&](const FioDialog& d) {
    seen += slurp("QUEUE.TXT") + "|";
    if (fio_test_dialogs.size() == 2) plat_test_release_lock();
    EXPECT_EQ(d.operation, "Open");
  };
  int16_t n = Open("*QUEUE.TXT", FIO_OUTPUT);
  EXPECT_EQ(seen, "KEEP|KEEP|");
  ASSERT_EQ(fio_test_dialogs.size(), 2u);
  EXPECT_EQ(fio_test_dialogs[0].message, "File is locked");
  EXPECT_EQ(fio_test_dialogs[0].name, "QUEUE.TXT");
  EXPECT_EQ(fio_test_dialogs[0].retry, 1);
  FileSlot* s = fio_slot(n);
  EXPECT_EQ(s->lock_start, 0);
  // The lock starts at 0, so it covers the full range: 0x7FFFFFFF - 0.
  EXPECT_EQ(s->lock_length, 0x7FFFFFFF);
  EXPECT_EQ(s->flags, FIO_FLAG_SHARED);
  // The old contents go only now, after the lock was granted.
  EXPECT_EQ(slurp("QUEUE.TXT"), "");
  Close(n);
  EXPECT_EQ(slurp("QUEUE.TXT"), "\x1a");
}

TEST_F(FioOpen, EscapeAtTheLockDialogEndsTheProgram) {
  spit("QUEUE.TXT", "AB");
  ASSERT_EQ(plat_test_hold_lock("QUEUE.TXT", 0, 100), 0);
  // The throw stands for ESC: it leaves Open from inside the retry, and fails hands back its text.
  fio_test_on_retry = [](const FioDialog&) { throw FioAbort{"escape"}; };
  EXPECT_EQ(fails([] { Open("*QUEUE.TXT", FIO_APPEND); }), "escape");
  plat_test_release_lock();
  EXPECT_EQ(slurp("QUEUE.TXT"), "AB");
  // The dialog came only after more than 9 seconds of refusals.
  EXPECT_GE(fio_test_clock_now, 11);
}

}  // namespace

TEST_F(FioOpen, ReadOnlyOpenNeverCreatesOrWrites) {
  // 42 bytes are two records of 21, so Get of record 2 reads up to the last byte.
  spit("AVIX.IDX", string(42, 'k'));
  char rec[21];
  int16_t r = Open_read("AVIX.IDX", 21, rec);
  EXPECT_EQ(Get(r, 2), 21);
  EXPECT_EQ(string(rec, 21), string(21, 'k'));
  EXPECT_EQ(fails([&] { Put(r, 1); }), "File is write-protected");
  // Shared and read-only together: binary is not a writing mode, so no region lock is taken while
  // the other slot has the file open.
  int16_t b = Open_read("*AVIX.IDX", FIO_BINARY);
  char buf[4];
  // Offset 40 of 42 leaves two bytes; a short read returns their number and is no failure.
  EXPECT_EQ(Read(b, 40, 4, buf), 2);
  EXPECT_EQ(fails([&] { Write(b, 0, 1, "w"); }), "File is write-protected");
  Close(-1);
  EXPECT_EQ(slurp("AVIX.IDX"), string(42, 'k'));
  EXPECT_EQ(fails([&] { Open_read("AVAN.DAT", FIO_BINARY); }), "File not found");
  EXPECT_EQ(fio_test_dialogs.back().operation, "Open");
  EXPECT_FALSE(exists("AVAN.DAT"));
  // A failed read-only open leaves later opens as they were.
  int16_t w = Open("NEW.DAT", 21, rec);
  // The new file was created and takes a record, so neither the read-only state nor the refusal
  // has carried over from the opens before.
  EXPECT_EQ(Put(w, 1), 21);
  Close(w);
  EXPECT_EQ(slurp("NEW.DAT").size(), 21u);
}
