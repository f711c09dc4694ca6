#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"

namespace {

using std::string;
namespace fs = std::filesystem;

using Dump = ScreenDump;

struct ProbeRun {
  int code = -1;
  std::vector<Dump> dumps;
  // The first screen written by {DUMP}.
  const Dump* keyed() const {
    for (const Dump& d : dumps)
      if (d.head.size() >= 5 && d.head.compare(d.head.size() - 5, 5, " dump") == 0) return &d;
    return nullptr;
  }
  const Dump* last(const string& event) const {
    for (auto it = dumps.rbegin(); it != dumps.rend(); ++it)
      if (it->head.find(event) != string::npos) return &*it;
    return nullptr;
  }
};

// Runs the probe headless in a fresh directory, with the key script on its
// standard input and drive C: mapped to the probe's own directory.
ProbeRun run_probe(const string& args, const string& script) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("qob_probe_" + std::to_string(rd()));
  fs::create_directories(dir);
  std::ofstream(dir / "keys.txt") << script << "\n";
  fs::path probe = SCREEN_PROBE;
  string cmd = "cd '" + dir.string() + "' && QOB_CONSOLE=headless QOB_SCREEN=screen.txt QOB_DRIVE_C='" +
               probe.parent_path().string() + "' '" + probe.string() + "' " + args +
               " < keys.txt > out.txt 2>&1; echo $? > rc.txt";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  ProbeRun run;
  std::ifstream(dir / "rc.txt") >> run.code;
  run.dumps = screen_test_read_dumps((dir / "screen.txt").string());
  fs::remove_all(dir);
  return run;
}

string pad(const string& s, size_t width) {
  // Width in characters of UTF-8 text.
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return s + string(n < width ? width - n : 0, ' ');
}

string repeat(const string& s, int n) {
  string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

const string H = "\u2550", V = "\u2551";

// Rows 3..18 of a fatal dialog whose interior spans columns left..right.
std::vector<string> dialog_rows(int left, int right, const std::vector<std::pair<int, string>>& lines) {
  int w = right - left + 1;
  std::vector<string> rows;
  rows.push_back(string(left - 1, ' ') + "\u2554" + repeat(H, w) + "\u2557");
  for (int r = 0; r < 14; r++) {
    string text;
    for (const auto& l : lines)
      if (l.first == r) text = l.second;
    rows.push_back(string(left - 1, ' ') + V + pad(text, w) + V);
  }
  rows.push_back(string(left - 1, ' ') + "\u255a" + repeat(H, w) + "\u255d");
  return rows;
}

void expect_rows(const Dump& d, int first, const std::vector<string>& want) {
  ASSERT_GE(d.rows.size(), 25u);
  for (size_t i = 0; i < want.size(); i++)
    EXPECT_EQ(d.rows[first + i], pad(want[i], 80)) << "row " << first + i;
}

// After an abort: the two bottom rows cleared under a frame line, the
// cursor shown at row 23, exit code 3.
void expect_aborted(const ProbeRun& run) {
  EXPECT_EQ(run.code, 3);
  const Dump* d = run.last("exit");
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->head.find("cursor=23,0"), string::npos) << d->head;
  EXPECT_EQ(d->rows[22], repeat(H, 80));
  EXPECT_EQ(d->rows[23], string(80, ' '));
  EXPECT_EQ(d->rows[24], string(80, ' '));
}

TEST(FileDialog, AbortGolden) {
  ProbeRun run = run_probe("file-abort", "{DUMP}{ESC}");
  expect_aborted(run);
  ASSERT_EQ(run.dumps.size(), 2u);
  // The name shows with its last 40 characters; the colons line up.
  expect_rows(run.dumps[0], 3,
              dialog_rows(13, 66, {{1, string(22, ' ') + "file error"},
                                   {3, "      File:  LONG-DIRECTORY-NAME-FOR-TESTING\\0001.LST"},
                                   {5, " Operation:  Open"},
                                   {7, "     Error:  File not found"},
                                   {12, " Program aborted.  <ENTER>:"}}));
  EXPECT_EQ(run.dumps[0].rows[21], pad("screen under the dialog", 80));
}

TEST(SystemDialog, GoldenAndChainFailures) {
  struct {
    const char* args;
    const char* operation;
    const char* arguments;
    const char* error;
  } cases[] = {
      {"system", "Chain", "C:\\QOB\\QOBSELC1 1 2 NO_DNE_MSG", "File not found"},
      // Only the program path, before the first blank, is shown.
      {"chain-missing", "Chain", "C:\\QOB\\QOBNONE", "File not found"},
      // A line too long for the command buffer is refused, not cut.
      {"chain-long", "Chain", "C:\\SCREEN_PROBE", "Argument list too long"},
  };
  for (const auto& c : cases) {
    ProbeRun run = run_probe(c.args, "{DUMP}{ENTER}");
    expect_aborted(run);
    const Dump* d = run.keyed();
    ASSERT_NE(d, nullptr) << c.args;
    expect_rows(*d, 3,
                dialog_rows(12, 67, {{1, string(22, ' ') + "system error"},
                                     {3, "   Operation:  " + pad(c.operation, 40)},
                                     {5, " Argument(s):  " + pad(c.arguments, 40)},
                                     {7, "       Error:  " + string(c.error)},
                                     {12, " Program aborted.  <ENTER>:"}}));
  }
}

TEST(FileDialog, RetryReturnsEscAborts) {
  // ENTER retries (the program goes on), ESC in the second dialog aborts;
  // other keys are refused and the dialog stays.
  ProbeRun run = run_probe("file-retry", "{ENTER}{DUMP}{ESC}");
  expect_aborted(run);
  const Dump& d = run.dumps[0];
  EXPECT_EQ(d.rows[0].substr(0, 7), "retried");
  expect_rows(d, 3,
              dialog_rows(13, 66, {{1, string(22, ' ') + "file error"},
                                   {3, "      File:  C:\\QOB\\FILES\\QOBHEAD.DAT"},
                                   {5, " Operation:  Get"},
                                   {7, "     Error:  File is locked"},
                                   {12, " <ENTER> to retry, <ESC> to abort:"}}));
}

TEST(FileDialog, ExitHandlerReachingTheDialogRunsOnce) {
  ProbeRun run = run_probe("handler-fatal", "{ENTER}");
  expect_aborted(run);
  const Dump* d = run.last("exit");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rows[0].substr(0, 13), "handler run 1");
}

// One chain across a real exec: the second program starts on the first
// one's screen, gets the argument text, reads on in the same key script and
// ends with exit code 3 after ESC in the file error dialog.
TEST(Chain, HandsOverScreenArgumentsAndKeys) {
  ProbeRun run = run_probe("first", "\"hello\"{ENTER}{DUMP}\"world\"{ENTER}{DUMP}{ESC}");
  expect_aborted(run);
  ASSERT_EQ(run.dumps.size(), 4u);
  EXPECT_NE(run.dumps[0].head.find("exec C:\\SCREEN_PROBE second 1 2  3"), string::npos)
      << run.dumps[0].head;
  const Dump& start = run.dumps[1];  // the second program, waiting for its key
  EXPECT_EQ(start.rows[2].substr(0, 14), "first was here");
  EXPECT_EQ(start.rows[3].substr(0, 16), "first read hello");
  EXPECT_EQ(start.rows[5].substr(0, 16), "second got 1|2|3");
  const Dump& dialog = run.dumps[2];
  EXPECT_EQ(dialog.rows[20].substr(0, 17), "second read world");
  EXPECT_NE(dialog.rows[9].find("Operation:  Open"), string::npos);
}

// In-process: the notice and the retry form return.
TEST(Notice, IgnoresKeysUntilEnter) {
  screen_test_reset();
  vid_printf_at(23, 0, "under");
  std::vector<uint8_t> before(plat_video(), plat_video() + 4000);
  plat_test_queue_script("{ESC}\"x\"{F1}{ENTER}{ENTER}");
  err_notice("too %s", "short");
  // ESC, x and F1 were ignored; the first ENTER closed the notice.
  EXPECT_TRUE(std::vector<uint8_t>(plat_video(), plat_video() + 4000) == before);
  EXPECT_EQ(plat_kbd_wait(), 13);
}

TEST(Notice, Golden) {
  screen_test_reset();
  ScreenDumps dumps;
  plat_test_queue_script("{DUMP}{ENTER}");
  err_notice("too %s", "short");
  auto d = dumps.read();
  ASSERT_EQ(d.size(), 1u);
  expect_rows(d[0], 22,
              {"\u2554" + repeat(H, 78) + "\u2557",
               V + "  too short" + string(59, ' ') + "<ENTER> " + V,
               "\u255a" + repeat(H, 78) + "\u255d"});
  const struct {
    int from, to, attr;
  } spans[] = {{1, 1, 0x07}, {2, 12, 0x70}, {13, 70, 0x07}, {71, 77, 0xEF}, {78, 78, 0x07}};
  for (const auto& s : spans)
    for (int c = s.from; c <= s.to; c++) EXPECT_EQ(d[0].attr(23, c), s.attr) << "column " << c;
  EXPECT_EQ(d[0].attr(22, 0), 0x0A);  // the window border role
}

TEST(FileDialog, RetryColoursAndCloses) {
  screen_test_reset();
  ScreenDumps dumps;
  vid_printf_at(10, 20, "underneath");
  std::vector<uint8_t> before(plat_video(), plat_video() + 4000);
  plat_test_queue_script("\"x\"{DUMP}{ENTER}{DUMP}{ENTER}");
  err_file("A.DAT", "Put", "File is locked", 1);
  EXPECT_TRUE(std::vector<uint8_t>(plat_video(), plat_video() + 4000) == before);
  EXPECT_EQ(vid_current_window(), 0);
  auto d = dumps.read();
  ASSERT_EQ(d.size(), 2u);
  // A typed key is refused with a notice; the dialog stays.
  EXPECT_EQ(dumps.notices(), "too long");
  const struct {
    int row, from, to, attr;
  } spans[] = {{5, 33, 33, 0x07}, {5, 34, 45, 0x70}, {5, 46, 46, 0x07}, {16, 14, 20, 0x1F},
               {16, 21, 31, 0x07}, {16, 32, 36, 0x1F}, {16, 37, 37, 0x07}};
  for (const auto& s : spans)
    for (int c = s.from; c <= s.to; c++) EXPECT_EQ(d[1].attr(s.row, c), s.attr) << s.row << "," << c;
}

// With the table full no window opens, and none is closed.
TEST(Dialogs, FullTableOpensAndClosesNothing) {
  screen_test_reset();
  for (int i = 1; i <= 15; i++) ASSERT_EQ(vid_open_window(i, i + 5, i, i + 60, 0x07), i);
  plat_test_queue_script("{ENTER}{ENTER}");
  err_notice("full");
  EXPECT_EQ(vid_current_window(), 15);
  err_file("B.DAT", "Get", "File is locked", 1);
  EXPECT_EQ(vid_current_window(), 15);
  EXPECT_EQ(screen_test_row(15, 17, 20), "full");  // in window 15 itself
}

TEST(Dialogs, ChainErrorTexts) {
  char buf[16];
  const struct {
    int error;
    const char* text;
  } cases[] = {{7, "Argument list too long"}, {13, "Access denied"}, {24, "Too many files open"},
               {2, "File not found"}, {8, "File not in .EXE format"}, {12, "Out of memory"},
               {15, "15"}};
  for (const auto& c : cases) EXPECT_STREQ(err_chain_text(c.error, buf, sizeof buf), c.text);
}

}  // namespace
