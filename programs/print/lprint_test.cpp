/*
 * Checks the printer output primitives against real slots, comparing both the bytes that arrive
 * and the counters left in the slot. Most tests write through a fresh file and read it back after
 * Close. Others provoke failures and look at the recorded dialogs. The last one drives a printer
 * slot whose target is switched through an environment variable while a retry dialog is open.
 */
#include "programs/print/lprint.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "lib/files/fio_testkit.h"

namespace {

class LprintTest : public FioTest {
 protected:
  // Writes text through a fresh output file and returns the bytes written
  // (the end mark of Close left off).
  std::string through_file(const std::function<void(int16_t)>& write_it, FileSlot* after = nullptr) {
    int16_t n = Open("OUT.TXT", FIO_OUTPUT_NOMARK);
    write_it(n);
    // The slot is copied before Close, while its counters still describe the open file.
    if (after != nullptr) *after = *fio_slot(n);
    Close(n);
    return exists(dir + "/OUT.TXT") ? slurp(dir + "/OUT.TXT") : "";
  }
};

// Each row gives the text, the line width and the bytes and counters expected. Rows with mixed
// line ends show that an unlike pair counts once and a like pair twice; the row of width 5 shows
// that a full line followed by a line end is not broken twice.
TEST_F(LprintTest, LineEndsFormFeedsAndLineWidth) {
  struct Case {
    const char* text;
    int16_t width;
    const char* bytes;
    int16_t column, line, page;
  } cases[] = {
      {"AB\r\nCD\n", 32767, "AB\r\nCD\r\n", 0, 2, 0},
      {"AB\n\rCD", 32767, "AB\r\nCD", 2, 1, 0},
      {"AB\r\rCD", 32767, "AB\r\n\r\nCD", 2, 2, 0},
      {"AB\n\nCD", 32767, "AB\r\n\r\nCD", 2, 2, 0},
      {"1234567890123456789012345", 10, "1234567890\r\n1234567890\r\n12345", 5, 2, 0},
      {"12345\n67", 5, "12345\r\n67", 2, 1, 0},
      {"A\fB", 32767, "A\fB", 1, 0, 1},
      {"", 32767, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FileSlot s;
    int16_t written = 0;
    std::string got = through_file(
        [&](int16_t n) {
          // The width belongs to the slot, so it is set after Open and before the first text.
          fio_slot(n)->line_width = c.width;
          written = Lprint(n, c.text);
        },
        &s);
    EXPECT_EQ(got, c.bytes);
    // The result counts line-end strings as written: "AB\r\r" followed by "CD" returns 8, not 6.
    EXPECT_EQ(written, static_cast<int16_t>(got.size()));
    EXPECT_EQ(s.column, c.column);
    EXPECT_EQ(s.line_on_page, c.line);
    EXPECT_EQ(s.page, c.page);
    EXPECT_EQ(s.position, static_cast<int32_t>(got.size()));
  }
}

TEST_F(LprintTest, PageCounterAndSlotLineEnd) {
  FileSlot s;
  std::string got = through_file(
      [](int16_t n) {
        std::string lines(67, '\n');
        Lprint(n, lines.c_str());
      },
      &s);
  EXPECT_EQ(got.size(), 134u);
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(s.line_on_page, 1);

  // The slot's own line-end string, and a width of 0 that must not hang.
  got = through_file([](int16_t n) {
    // With a line end of one byte, the pair in "A\r\nB" comes out as a single "\n". The formatted
    // text then carries on behind the B, as no line end was sent after it.
    std::snprintf(fio_slot(n)->line_end, sizeof fio_slot(n)->line_end, "\n");
    fio_slot(n)->line_width = 0;
    Lprint(n, "A\r\nB");
    prt_lprintf(n, "%s=%03d\n", "X", 7);
  });
  EXPECT_EQ(got, "A\nBX=007\n");
}

// The row with width 30 stops at 20 blanks although column 40 was asked for. The row for column
// 200 needs two runs, since one run holds 132 blanks. Columns at or behind the present one add
// nothing.
TEST_F(LprintTest, LtabPadsForwardOnly) {
  struct Case {
    int16_t before, column, width;
    int blanks;
  } cases[] = {
      {12, 40, 32767, 28}, {0, 200, 32767, 200}, {12, 5, 32767, 0},
      {12, 0, 32767, 0},   {10, 40, 30, 20},    {12, 12, 32767, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    FileSlot s;
    int16_t res = -1;
    std::string got = through_file(
        [&](int16_t n) {
          fio_slot(n)->line_width = c.width;
          Lprint(n, std::string(static_cast<size_t>(c.before), 'x').c_str());
          res = Ltab(n, c.column);
        },
        &s);
    EXPECT_EQ(res, c.blanks);
    EXPECT_EQ(got, std::string(static_cast<size_t>(c.before), 'x') +
                       std::string(static_cast<size_t>(c.blanks), ' '));
    EXPECT_EQ(s.column, c.before + c.blanks);
  }
}

// The column of 2 comes from "AB" alone. The three raw bytes leave column, line and page as they
// were but do count in the file position, hence 5.
TEST_F(LprintTest, LpchrSendsRawBytesWithoutCounting) {
  FileSlot s;
  std::string got = through_file(
      [](int16_t n) {
        Lprint(n, "AB");
        Lpchr(n, '\n');
        // Only the low byte of 0x11B is sent, which is 0x1B.
        Lpchr(n, 0x11B);
        Lpchr(n, '\f');
      },
      &s);
  EXPECT_EQ(got, std::string("AB\n\x1b\f"));
  EXPECT_EQ(s.column, 2);
  EXPECT_EQ(s.line_on_page, 0);
  EXPECT_EQ(s.page, 0);
  EXPECT_EQ(s.position, 5);
}

// Covers each slot check once. Number 20 is a valid slot that is not open, unlike 0, 33 and -1.
// The last row expects "Lprint" for a call of Ltab, because Ltab leaves the mode check to it.
TEST_F(LprintTest, SlotChecksEndTheProgram) {
  // The file must exist before it can be opened for input.
  spit(dir + "/IN.TXT", "data");
  int16_t in = Open("IN.TXT", FIO_INPUT);
  int16_t rnd = Open("R.DAT", 10);
  int16_t bin = Open("B.DAT", FIO_BINARY);
  int16_t out = Open("O.TXT", FIO_OUTPUT);
  struct Case {
    std::function<void()> call;
    const char* name;
    const char* op;
    const char* message;
  } cases[] = {
      {[] { Lprint(0, "x"); }, "", "Lprint", "Invalid file number 0"},
      {[] { Lpchr(33, 'x'); }, "", "Lpchr", "Invalid file number 33"},
      {[] { Ltab(-1, 5); }, "", "Ltab", "Invalid file number -1"},
      {[] { Lprint(20, "x"); }, "", "Lprint", "File not open"},
      {[&] { Lpchr(in, 'x'); }, "IN.TXT", "Lpchr", "File open for input only"},
      {[&] { Lprint(rnd, "x"); }, "R.DAT", "Lprint", "File open for random access only"},
      {[&] { Lprint(bin, "x"); }, "B.DAT", "Lprint", "Invalid record length -5"},
      {[&] { Lprint(out, nullptr); }, "O.TXT", "Lprint", "Attempting to write NULL string"},
      {[&] { Ltab(in, 5); }, "IN.TXT", "Lprint", "File open for input only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared for each row, so that the size of 1 below proves that this call raised exactly one
    // dialog.
    fio_test_dialogs.clear();
    EXPECT_EQ(fails(c.call), c.message);
    ASSERT_EQ(fio_test_dialogs.size(), 1u);
    EXPECT_EQ(fio_test_dialogs[0].operation, c.op);
    // These failures offer no retry, since trying again could not change the slot.
    EXPECT_EQ(fio_test_dialogs[0].retry, 0);
    EXPECT_EQ(fio_test_dialogs[0].name, c.name);
  }
}

// Lprint and Lpchr share the same path to the file, so both must report the full disk in the same
// words.
TEST_F(LprintTest, DiskFullEndsTheProgram) {
  map_device_drive();
  int16_t n = Open("D:FULL", FIO_OUTPUT_NOMARK);
  EXPECT_EQ(fails([&] { Lprint(n, "text"); }), "Insufficient disk space");
  EXPECT_EQ(fails([&] { Lpchr(n, 'x'); }), "Insufficient disk space");
}

TEST_F(LprintTest, PrinterSlotRetriesWithoutLosingOrDoublingBytes) {
  std::string target = dir + "/printer.out";
  std::string missing = dir + "/nodir/printer.out";

  // Not ready (the target cannot be opened): the dialog comes once the
  // count runs out; after ENTER the count starts again.
  setenv("QOB_LPT1", missing.c_str(), 1);
  int16_t n = Open("LPT1:", FIO_OUTPUT);
  int retries = 0;
  // The first dialog changes nothing, which proves that the count starts again. The second one
  // points the printer at a file that can be opened, and the wait ends at the next look.
  fio_test_on_retry = [&](const FioDialog& d) {
    EXPECT_EQ(d.message, "Printer not ready");
    EXPECT_EQ(d.name, "LPT1:");
    EXPECT_EQ(d.operation, "Lprint");
    if (++retries == 2) setenv("QOB_LPT1", target.c_str(), 1);
  };
  // Two waits of about 20 looks with 20 ms between them take some 400 ms, so the lower bound of
  // 200 leaves room.
  auto t0 = std::chrono::steady_clock::now();
  // Five bytes, as the line end goes out as two. None is lost or sent twice although the first
  // byte had to wait through two dialogs.
  EXPECT_EQ(Lprint(n, "AB\nC"), 5);
  EXPECT_EQ(retries, 2);
  // The wait pauses between its looks at the printer instead of spinning:
  // the test clock gives the dialogs after some 20 looks.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
  EXPECT_EQ(slurp(target), "AB\r\nC");

  // A byte the printer refuses: the dialog at once, then the same byte
  // is sent again.
  setenv("QOB_LPT1", "/dev/full", 1);
  fio_test_dialogs.clear();
  // The target is mended inside the dialog, so the resent byte finds a working printer.
  fio_test_on_retry = [&](const FioDialog& d) {
    EXPECT_EQ(d.message, "Printer I/O error");
    EXPECT_EQ(d.operation, "Lpchr");
    setenv("QOB_LPT1", target.c_str(), 1);
  };
  Lpchr(n, 'Z');
  // A single dialog shows that a refused byte is reported without waiting for the count to run
  // out.
  EXPECT_EQ(fio_test_dialogs.size(), 1u);
  EXPECT_EQ(slurp(target), "AB\r\nCZ");

  // ESC on the dialog ends the program.
  setenv("QOB_LPT1", missing.c_str(), 1);
  // Throwing is the way out of the wait here; a callback that returned would keep the retry going.
  fio_test_on_retry = [](const FioDialog& d) { throw FioAbort{d.message}; };
  EXPECT_EQ(fails([&] { Lprint(n, "Q"); }), "Printer not ready");
  // The file is unchanged, so nothing of the last text was sent before the program ended.
  EXPECT_EQ(slurp(target), "AB\r\nCZ");
  // The variable belongs to the whole process and would otherwise carry over into later tests.
  unsetenv("QOB_LPT1");
}

}  // namespace
