// Record, byte and line transfer.
#include <cstring>

#include "lib/files/fio.h"
#include "lib/files/fio_testkit.h"
#include "platform/dosfile.h"

namespace {

using std::string;

class FioXfer : public FioTest {};

struct Rec {
  char data[8];
};

// Follows the slot's counters through writes that leave a gap, then walks a file whose last record
// is incomplete.
TEST_F(FioXfer, RecordsLieAfterTheHeader) {
  char buf[16];
  int16_t n = Open("REC.DAT", 8, buf);
  // The empty file gives (0 - 16) / 8 = -2, so the test accepts any count that is not positive.
  EXPECT_LE(Fheader(n, 16), 0);
  EXPECT_EQ(Getn(n), 0);  // nothing yet: the header reads short
  std::memcpy(buf, "third!!!", 8);
  // Record 3 starts at 16 + 2 x 8 = 32, so the header and two records before it are skipped over.
  EXPECT_EQ(Put(n, 3), 8);
  FileSlot* s = fio_slot(n);
  EXPECT_EQ(s->record_count, 3);
  EXPECT_EQ(s->current_record, 3);
  EXPECT_EQ(s->length, 16 + 3 * 8);
  std::memcpy(buf, "HEADER..........", 16);
  EXPECT_EQ(Put(n, 0), 16);
  // Writing the header moves the current record back to 0; the count of 3 stays, as the file has
  // not shrunk.
  EXPECT_EQ(s->current_record, 0);
  Close(n);
  string file = slurp("REC.DAT");
  ASSERT_EQ(file.size(), 40u);
  EXPECT_EQ(file.substr(0, 16), "HEADER..........");
  // Records 1 and 2 were never written and read back as NUL bytes.
  EXPECT_EQ(file.substr(16, 16), string(16, '\0'));
  EXPECT_EQ(file.substr(32), "third!!!");

  // Walk: the header, then the records, then 0 with a zeroed buffer.
  spit("WALK.DAT", "HHHHaaaabbbbcc");
  char w[8];
  n = Open("WALK.DAT", 4, w);
  // Of 14 bytes, 4 are the header and 8 make two whole records; the last 2 are not counted.
  EXPECT_EQ(Fheader(n, 4), 2);
  EXPECT_EQ(fio_slot(n)->current_record, -1);
  string walk;
  for (int16_t got; (got = Getn(n)) > 0;) walk += string(w, 4) + "/" + std::to_string(got) + " ";
  // The explicit length of 28 keeps the NULs that pad the short record, where a plain literal
  // would end at the first.
  EXPECT_EQ(walk, string("HHHH/4 aaaa/4 bbbb/4 cc\0\0/2 ", 28));
  EXPECT_EQ(string(w, 4), string(4, '\0'));
  // Get beyond the end: 0 and zeros; then Getn goes on after Get.
  std::memset(w, 'x', 4);
  EXPECT_EQ(Get(n, 9), 0);
  EXPECT_EQ(string(w, 4), string(4, '\0'));
  // This leaves the position at 8, so the following Getn returns record 2 without being given a
  // number.
  EXPECT_EQ(Get(n, 1), 4);
  EXPECT_EQ(Getn(n), 4);
  EXPECT_EQ(string(w, 4), "bbbb");
  Close(n);
}

TEST_F(FioXfer, FheaderZeroesTheBufferBeyondTheRecord) {
  spit("H.DAT", string(30, 'z'));
  char buf[12];
  std::memset(buf, 'q', sizeof buf);
  int16_t n = Open("H.DAT", 4, buf);
  // Open has cleared the 4 record bytes and left the rest of the buffer alone.
  EXPECT_EQ(string(buf, 12), string(4, '\0') + string(8, 'q'));
  std::memset(buf, 'q', sizeof buf);
  // A header shorter than the record adds nothing to the buffer, so nothing is cleared.
  Fheader(n, 3);
  EXPECT_EQ(string(buf, 12), string(12, 'q'));
  // (30 - 10) / 4 = 5 records. Bytes 0 to 3 keep their 'q', bytes 4 to 9 are zeroed, and the last
  // two lie beyond the header.
  EXPECT_EQ(Fheader(n, 10), 5);
  EXPECT_EQ(string(buf, 12), string(4, 'q') + string(6, '\0') + "qq");
  Close(n);
}

// Each misuse must stop with its own message and operation name, before the file or a buffer is
// touched.
TEST_F(FioXfer, MisuseIsReportedNeverOverrun) {
  spit("R.DAT", string(100, 'r'));
  spit("T.TXT", "line\r\n");
  Rec small;
  char big[64];
  int16_t r = Open("R.DAT", 8, &small);
  int16_t nobuf = Open("R2.DAT", 8);
  int16_t t = Open("T.TXT", FIO_INPUT);
  int16_t b = Open("B.DAT", FIO_BINARY);
  int16_t o = Open("O.TXT", FIO_OUTPUT);
  // The calls are stored as lambdas so that one loop can run them all against the files opened
  // above.
  struct {
    const char* what;
    std::function<void()> op;
    const char* message;
    const char* operation;
  } cases[] = {
      {"open small", [&] { Open("R3.DAT", 16, &small); }, "File buffer is too small", "Open"},
      {"header past buffer", [&] { Fheader(r, 9); }, "File buffer is too small", "Fheader"},
      {"negative header", [&] { Fheader(r, -1); }, "Invalid header length -1", "Fheader"},
      {"negative record", [&] { Get(r, -1); }, "Invalid record number -1", "Get"},
      {"record past 31 bits", [&] { Put(r, 0x7FFFFFFF); }, "Invalid record number 2147483647", "Put"},
      {"no buffer", [&] { Get(nobuf, 1); }, "File buffer is NULL", "Get"},
      {"no buffer getn", [&] { Getn(nobuf); }, "File buffer is NULL", "Getn"},
      {"get on text", [&] { Get(t, 1); }, "Not a random file", "Get"},
      {"put on binary", [&] { Put(b, 1); }, "Not a random file", "Put"},
      {"fheader on text", [&] { Fheader(t, 0); }, "Not a random file", "Fheader"},
      {"read on random", [&] { Read(r, 0, 1, big); }, "Not a BINARY file", "Read"},
      {"write on output", [&] { Write(o, 0, 1, big); }, "Not a BINARY file", "Write"},
      {"negative byte", [&] { Read(b, -1, 1, big); }, "Invalid byte number -1", "Read"},
      {"null read buffer", [&] { Read(b, 0, 1, nullptr); }, "File buffer is NULL", "Read"},
      {"line on random", [&] { Lineinput(r, big); }, "File open for random access only", "Lineinput"},
      {"line on binary", [&] { Lineinput(b, big); }, "File open for output only", "Lineinput"},
      {"line on output", [&] { Lineinput(o, big); }, "File open for output only", "Lineinput"},
      {"line to null", [&] { Lineinput(t, nullptr); }, "Attempting to input to NULL string", "Lineinput"},
      {"number 0", [&] { Get(0, 1); }, "Invalid file number 0", "Get"},
      {"number 33", [&] { Lineinput(33, big); }, "Invalid file number 33", "Lineinput"},
      {"free slot", [&] { Getn(20); }, "File not open", "Getn"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fails(c.op), c.message) << c.what;
    EXPECT_EQ(fio_test_dialogs.back().operation, c.operation) << c.what;
    // A retry value of 0 shows that the error was reported as final and not as a lock to wait for.
    EXPECT_EQ(fio_test_dialogs.back().retry, 0) << c.what;
  }
  Close(-1);
  // The file is compared after closing, which proves that the refused Put left it unchanged.
  EXPECT_EQ(slurp("R.DAT"), string(100, 'r'));
}

TEST_F(FioXfer, BinaryReadAndWriteAtByteOffsets) {
  int16_t n = Open("BIN.DAT", FIO_BINARY);
  // Writing 3 bytes at offset 4 of a new file makes it 7 long. Length, count and current record
  // agree, as a binary file counts in bytes.
  EXPECT_EQ(Write(n, 4, 3, "xyz"), 3);
  FileSlot* s = fio_slot(n);
  EXPECT_EQ(s->length, 7);
  EXPECT_EQ(s->record_count, 7);
  EXPECT_EQ(s->current_record, 7);
  Write(n, 0, 2, "ab");
  // Rewriting the start does not shorten the file.
  EXPECT_EQ(s->length, 7);
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // Just 4 of the 8 bytes asked for exist from offset 3: one NUL from the gap and "xyz". The '#'
  // behind them shows that Read does not clear the rest.
  EXPECT_EQ(Read(n, 3, 8, buf), 4);
  EXPECT_EQ(string(buf, 8), string("\0xyz####", 8));
  EXPECT_EQ(s->position, 7);
  std::memset(buf, '#', sizeof buf);
  // Starting past the end is no error: it returns 0 and leaves the buffer as it was, where Get
  // would zero it.
  EXPECT_EQ(Read(n, 50, 4, buf), 0);
  EXPECT_EQ(string(buf, 8), string(8, '#'));
  Close(n);
  EXPECT_EQ(slurp("BIN.DAT"), string("ab\0\0xyz", 7));
}

TEST_F(FioXfer, WritesThatCannotLandAreReported) {
  map_device_drive();
  int16_t n = Open("D:\\FULL", FIO_BINARY);
  EXPECT_EQ(fails([&] { Write(n, 0, 4, "full"); }), "Insufficient disk space");
  Close(n);
  char rec[4] = {};
  n = Open("D:\\FULL", 4, rec);
  // The record path must report the same message as the byte path, since both write through one
  // helper.
  EXPECT_EQ(fails([&] { Put(n, 1); }), "Insufficient disk space");
  EXPECT_EQ(fio_test_dialogs.back().retry, 0);
  Close(n);
  // Shared: a full disk is no lock conflict and is not retried.
  n = Open("*D:\\FULL", FIO_BINARY);
  EXPECT_EQ(fails([&] { Write(n, 0, 4, "full"); }), "Insufficient disk space");
  // One dialog for each of the three failures; a retry of the shared write would have added more.
  EXPECT_EQ(fio_test_dialogs.size(), 3u);
  Close(n);
}

// Each row lists the bytes consumed and the text for successive calls. The long rows sit around
// the 512-character limit: 513 characters and CR LF come back as 512 with no line end taken, then
// "b" with 3 bytes used.
TEST_F(FioXfer, LineinputSplitsEveryKindOfLineEnd) {
  const string a512(512, 'a');
  struct {
    const char* what;
    string text;
    std::vector<std::pair<int, string>> lines;  // consumed, line; then 0
  } cases[] = {
      {"crlf lfcr lone", "AB\r\nC\n\rD", {{4, "AB"}, {3, "C"}, {1, "D"}}},
      {"cr cr", "\r\r", {{1, ""}, {1, ""}}},
      {"lf lf", "\n\nE", {{1, ""}, {1, ""}, {1, "E"}}},
      {"crlf crlf", "\r\n\r\n", {{2, ""}, {2, ""}}},
      {"form feed", "\f\r\nX", {{3, "\f"}, {1, "X"}}},
      {"form feed inside", "P\fQ\n", {{2, "P\f"}, {2, "Q"}}},
      {"end mark", "A\x1a" "B", {{1, "A"}}},
      {"nul", string("A\0B", 3), {{1, "A"}}},
      {"end mark first", "\x1a" "ABC", {}},
      {"empty file", "", {}},
      {"512 and crlf", a512 + "\r\n", {{514, a512}}},
      {"511 and crlf", a512.substr(1) + "\r\nz", {{513, a512.substr(1)}, {1, "z"}}},
      {"513 and crlf", a512 + "b\r\n", {{512, a512}, {3, "b"}}},
      {"514", a512 + "bc", {{512, a512}, {2, "bc"}}},
      {"512 and lf cr", a512 + "\n\r", {{514, a512}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    spit("LINES.TXT", c.text);
    int16_t n = Open("LINES.TXT", FIO_INPUT);
    char dest[FIO_LINE_MAX + 1];
    for (const auto& [used, line] : c.lines) {
      EXPECT_EQ(Lineinput(n, dest), used);
      EXPECT_EQ(string(dest), line);
    }
    // After the listed lines the call must give 0 and an empty string. For the end mark row this
    // also shows that the "B" behind the mark is not reached.
    EXPECT_EQ(Lineinput(n, dest), 0);
    EXPECT_STREQ(dest, "");
    // Asking again must give the same answer, as the position stays at the end or on the mark.
    EXPECT_EQ(Lineinput(n, dest), 0);
    Close(n);
  }
}

// Another station holds a lock: shared reads retry it as "File is locked";
// a line before the locked region is gathered without waiting.
TEST_F(FioXfer, SharedTransfersRetryOnlyLockConflicts) {
  spit("SHARED.DAT", "AB\r\nCDEFGHIJKLMNOP");
  // The file has 18 bytes and the lock covers offsets 6 to 15. The first line, offsets 0 to 3,
  // lies before it.
  ASSERT_EQ(plat_test_hold_lock("SHARED.DAT", 6, 10), 0);
  int16_t t = Open("*SHARED.DAT", FIO_INPUT);
  char line[FIO_LINE_MAX + 1];
  // The block read meets the lock, but the four bytes of the line can be gathered singly, so no
  // dialog appears.
  EXPECT_EQ(Lineinput(t, line), 4);
  EXPECT_STREQ(line, "AB");
  EXPECT_TRUE(fio_test_dialogs.empty());

  // The lock is released from within the retry dialog, so the next attempt can succeed.
  fio_test_on_retry = [](const FioDialog& d) {
    EXPECT_EQ(d.message, "File is locked");
    EXPECT_EQ(d.operation, "Lineinput");
    plat_test_release_lock();
  };
  // Gathering starts at offset 4 and is refused at 6. The bytes already taken must be read again
  // from 4, or the line would lose its "CD".
  EXPECT_EQ(Lineinput(t, line), 14);
  EXPECT_STREQ(line, "CDEFGHIJKLMNOP");
  EXPECT_EQ(fio_test_dialogs.size(), 1u);
  Close(t);

  // With no header and records of 4 bytes, offsets 4 to 7 are exactly record 2.
  ASSERT_EQ(plat_test_hold_lock("SHARED.DAT", 4, 4), 0);
  char rec[4];
  int16_t r = Open("*SHARED.DAT", 4, rec);
  EXPECT_EQ(Get(r, 1), 4);  // bytes 0-3 are free
  std::vector<string> ops;
  fio_test_on_retry = [&](const FioDialog& d) {
    ops.push_back(d.operation);
    // Holding the lock through the first dialog proves that the read keeps retrying and does not
    // give up after one wait.
    if (ops.size() == 2) plat_test_release_lock();
  };
  EXPECT_EQ(Get(r, 2), 4);
  EXPECT_EQ(string(rec, 4), "CDEF");
  // Two waits, both named after the operation that was blocked.
  EXPECT_EQ(ops, std::vector<string>({"Get", "Get"}));
  Close(r);
}

}  // namespace
