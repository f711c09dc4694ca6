/*
 * Runs key scripts through the token reader alone, then through the headless backend's polls and
 * waits, and compares the screen dumps written on the way. Queue, screen and environment are
 * global to the process, so the backend tests reset before they queue keys or draw. Cases that end
 * the program or replace standard input run in a child process, and the parent judges them by exit
 * code and by the dump file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/plat_internal.h"
#include "platform/platform.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Writes character and attribute pairs straight into video memory: row 1, column 78 starts at byte
// (80 + 78) * 2 = 316. Nothing is clipped, so the text must fit, and a zero byte ends it.
void put_text(int row, int col, const char* text, uint8_t attr) {
  uint8_t* v = plat_video();
  for (int i = 0; text[i]; i++) {
    v[(row * PLAT_COLS + col + i) * 2] = static_cast<uint8_t>(text[i]);
    v[(row * PLAT_COLS + col + i) * 2 + 1] = attr;
  }
}

// Parses a whole script; returns the last result of the token reader.
int parse(const char* script, std::vector<PlatScriptItem>* items, std::string* error) {
  // The reader takes a plain callback and a context pointer, so the read position lives here and
  // the lambda captures nothing.
  struct Src {
    const char* p;
  } src{script};
  auto get = [](void* ctx) -> int {
    Src* s = static_cast<Src*>(ctx);
    // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
    return *s->p ? static_cast<unsigned char>(*s->p++) : -1;
  };
  int r;
  // A positive result means more may follow, 0 the end of the script, a negative one an error;
  // items pile up across the calls.
  while ((r = plat_script_read_token(get, &src, items, error)) > 0) {
  }
  return r;
}

// Extended keys are 256 plus the scan code, so F1 is 256 + 59 = 315 and F11 is 256 + 152 = 408.
// Blanks between tokens yield no item, names ignore case, and # starts a comment only outside
// quotes.
TEST(KeyScript, ParsesTextNamesAndCommands) {
  struct Case {
    const char* script;
    std::vector<PlatScriptItem> items;
  } cases[] = {
      {"\"Ab 1\"", {{PLAT_SCRIPT_KEY, 'A'}, {PLAT_SCRIPT_KEY, 'b'}, {PLAT_SCRIPT_KEY, ' '},
                    {PLAT_SCRIPT_KEY, '1'}}},
      {"{ENTER}{esc} {TAB}\n{S-TAB} {BS}", {{PLAT_SCRIPT_KEY, 13}, {PLAT_SCRIPT_KEY, 27},
                                            {PLAT_SCRIPT_KEY, 9}, {PLAT_SCRIPT_KEY, 271},
                                            {PLAT_SCRIPT_KEY, 8}}},
      {"{F1}{F10}{F11}{F12}", {{PLAT_SCRIPT_KEY, 315}, {PLAT_SCRIPT_KEY, 324},
                               {PLAT_SCRIPT_KEY, 408}, {PLAT_SCRIPT_KEY, 409}}},
      {"{S-F1}{S-F12}{C-F10}{C-F11}{A-F1}{A-F12}",
       {{PLAT_SCRIPT_KEY, 340}, {PLAT_SCRIPT_KEY, 419}, {PLAT_SCRIPT_KEY, 359},
        {PLAT_SCRIPT_KEY, 428}, {PLAT_SCRIPT_KEY, 360}, {PLAT_SCRIPT_KEY, 439}}},
      {"{UP}{DOWN}{LEFT}{RIGHT}{HOME}{END}{PGUP}{PGDN}{INS}{DEL}",
       {{PLAT_SCRIPT_KEY, 328}, {PLAT_SCRIPT_KEY, 336}, {PLAT_SCRIPT_KEY, 331},
        {PLAT_SCRIPT_KEY, 333}, {PLAT_SCRIPT_KEY, 327}, {PLAT_SCRIPT_KEY, 335},
        {PLAT_SCRIPT_KEY, 329}, {PLAT_SCRIPT_KEY, 337}, {PLAT_SCRIPT_KEY, 338},
        {PLAT_SCRIPT_KEY, 339}}},
      {"{C-LEFT}{C-RIGHT}{C-HOME}{C-END}{C-PGUP}{C-PGDN}{C-PRTSC}{C-W}",
       {{PLAT_SCRIPT_KEY, 371}, {PLAT_SCRIPT_KEY, 372}, {PLAT_SCRIPT_KEY, 375},
        {PLAT_SCRIPT_KEY, 373}, {PLAT_SCRIPT_KEY, 388}, {PLAT_SCRIPT_KEY, 374},
        {PLAT_SCRIPT_KEY, 370}, {PLAT_SCRIPT_KEY, 23}}},
      {"# a comment {F1}\n\"#x\" {DUMP} {ESC-AFTER 12} {KEY 300} {QUOTE}",
       {{PLAT_SCRIPT_KEY, '#'}, {PLAT_SCRIPT_KEY, 'x'}, {PLAT_SCRIPT_DUMP, 0},
        {PLAT_SCRIPT_ESC_AFTER, 12}, {PLAT_SCRIPT_KEY, 300}, {PLAT_SCRIPT_KEY, '"'}}},
  };
  for (const Case& c : cases) {
    std::vector<PlatScriptItem> items;
    std::string error;
    ASSERT_EQ(parse(c.script, &items, &error), 0) << c.script << ": " << error;
    // Must stop the test on a mismatch, because the loop below indexes both vectors with one
    // counter.
    ASSERT_EQ(items.size(), c.items.size()) << c.script;
    for (size_t i = 0; i < items.size(); i++) {
      EXPECT_EQ(items[i].kind, c.items[i].kind) << c.script << " item " << i;
      EXPECT_EQ(items[i].value, c.items[i].value) << c.script << " item " << i;
    }
  }
}

TEST(KeyScript, RejectsMalformedScripts) {
  for (const char* bad : {"{NOSUCH}", "\"open", "{F13}", "{ENTER", "plain", "{KEY 0}",
                          "{ESC-AFTER x}", "{X-F1}"}) {
    std::vector<PlatScriptItem> items;
    std::string error;
    EXPECT_EQ(parse(bad, &items, &error), -1) << bad;
    // The backend prints this text before it exits, so a failure has to come with a message.
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Headless, KeysGoToWaitsAndEscAfterToPolls) {
  plat_test_reset();
  plat_test_queue_script("\"a\" {F1} {ESC-AFTER 3} {ENTER}");
  EXPECT_EQ(plat_kbd_poll(), 0);  // type-ahead flushing cannot eat the script
  EXPECT_EQ(plat_kbd_wait(), 'a');
  EXPECT_EQ(plat_kbd_wait(), 315);
  // The count starts only now that {ESC-AFTER 3} is at the front: three polls raise it from 0 to
  // 3, and the fourth finds 3 >= 3 and returns the ESC.
  EXPECT_EQ(plat_kbd_poll(), 0);
  EXPECT_EQ(plat_kbd_poll(), 0);
  EXPECT_EQ(plat_kbd_poll(), 0);
  EXPECT_EQ(plat_kbd_poll(), 27);
  // {ENTER} is at the front now, and a poll leaves keys for the next wait.
  EXPECT_EQ(plat_kbd_poll(), 0);
  EXPECT_EQ(plat_kbd_wait(), 13);
  plat_test_queue_key(400);
  plat_test_queue_script("{ESC-AFTER 50}");
  EXPECT_EQ(plat_kbd_wait(), 400);
  EXPECT_EQ(plat_kbd_wait(), 27);  // a wait takes a pending ESC at once
}

// A script on a pipe that feeds keys step by step: a poll takes only what
// has arrived (never waits for the rest of a token), and {DUMP} is taken at
// the next key wait, not at a poll.
TEST(Headless, PollsNeverBlockAndDumpsWaitForAKeyWait) {
  // mkstemp only reserves an empty file; the dump code opens it again by name and appends.
  char path[] = "/tmp/qob-dump-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The block runs in a child process, so the new descriptor 0, the alarm and QOB_SCREEN do not
  // reach the other tests. Each check leaves with its own code, which names the failed step in the
  // report.
  EXPECT_EXIT(
      {
        alarm(10);  // a poll that blocks ends the test here
        int p[2];
        if (pipe(p) != 0 || dup2(p[0], 0) < 0) _exit(1);
        setenv("QOB_SCREEN", path, 1);
        plat_test_reset();
        plat_headless_start(true);
        auto feed = [&](const char* text) {
          if (write(p[1], text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text)))
            _exit(2);
        };
        auto check = [](bool ok, int code) {
          if (!ok) _exit(code);
        };
        check(plat_kbd_poll() == 0, 10);  // nothing there yet
        feed("{ESC-AF");
        check(plat_kbd_poll() == 0, 11);  // half a token
        check(plat_headless_pending_text() == "{ESC-AF", 12);  // goes on to the next program
        feed("TER 2}");
        check(plat_kbd_poll() == 0 && plat_kbd_poll() == 0 && plat_kbd_poll() == 27, 13);
        feed("\"a\"{DUMP}{ESC-AFTER 0}\"b\"");
        check(plat_kbd_poll() == 0, 14);
        check(read_all(path).empty(), 15);  // a poll does not dump
        check(plat_kbd_wait() == 'a', 16);
        check(plat_kbd_poll() == 0 && plat_kbd_poll() == 0, 17);  // the dump hides the ESC
        check(read_all(path).empty(), 18);
        check(plat_kbd_wait() == 27, 19);  // dump first, then the ESC at once
        check(read_all(path).find(" dump\n") != std::string::npos, 20);
        check(plat_kbd_wait() == 'b', 21);
        close(p[1]);
        plat_kbd_poll();
        plat_kbd_wait();  // the script has ended: exit 99
        _exit(3);
      },
      ::testing::ExitedWithCode(99), "");
  unlink(path);
}

// With no key left, the wait writes a last dump and exits instead of returning, hence the child
// process.
TEST(Headless, ScriptEndDumpsAndExits99) {
  char path[] = "/tmp/qob-dump-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EXIT(
      {
        setenv("QOB_SCREEN", path, 1);
        plat_test_reset();
        put_text(0, 0, "Hello", 0x1F);
        plat_kbd_wait();
      },
      ::testing::ExitedWithCode(99), "");
  std::string dump = read_all(path);
  unlink(path);
  // The event name ends the heading line and row 0 follows directly, so "Hello" must come right
  // after the newline.
  EXPECT_NE(dump.find(" script end\nHello"), std::string::npos) << dump;
}

// Two dumps go to one file: the first with attributes and a visible cursor, the second without
// either. The file is compared byte for byte up to the second heading, and by length after it.
TEST(Headless, DumpGolden) {
  char path[] = "/tmp/qob-dump-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("QOB_SCREEN", path, 1);
  setenv("QOB_SCREEN_ATTRS", "1", 1);
  plat_test_reset();
  // CP437 codes of a double-line box top; the 0 ends the string for put_text.
  const uint8_t box[] = {201, 205, 187, 0};
  put_text(0, 0, reinterpret_cast<const char*>(box), 0x0A);
  // Fills columns 78 and 79, the last two of the row, to show that the dump keeps the right edge.
  put_text(1, 78, "\x01\xff", 0x8F);
  plat_cursor_set(2, 5);
  plat_dump_screen("dump");
  // A row at or past PLAT_ROWS means a hidden cursor, which the heading shows as cursor=off.
  plat_cursor_set(PLAT_ROWS, 0);
  unsetenv("QOB_SCREEN_ATTRS");
  // The wait carries out {DUMP} on its way to {ENTER}, so one call does both.
  plat_test_queue_script("{DUMP}{ENTER}");
  EXPECT_EQ(plat_kbd_wait(), 13);
  unsetenv("QOB_SCREEN");
  std::string dump = read_all(path);
  unlink(path);

  std::string blank(80, ' ');
  std::string want = "=== " + std::string(plat_program_name()) + " cursor=2,5 dump\n";
  want += "\u2554\u2550\u2557" + std::string(77, ' ') + "\n";
  want += std::string(78, ' ') + "\u263a\u00a0\n";
  for (int r = 2; r < 25; r++) want += blank + "\n";
  want += "--- attributes\n";
  std::string sevens;
  for (int i = 0; i < 80; i++) sevens += "07";
  // Each cell takes two hex digits, so the three coloured cells replace the first 6 of 160 digits;
  // in the next row two cells replace the last 4.
  want += "0A0A0A" + sevens.substr(6) + "\n";
  want += sevens.substr(4) + "8F8F\n";
  for (int r = 2; r < 25; r++) want += sevens + "\n";
  want += "=== " + std::string(plat_program_name()) + " cursor=off dump\n";
  EXPECT_EQ(dump.substr(0, want.size()), want);
  // The second screen is 25 rows of 80 cells and a newline. The three box glyphs and the face take
  // 3 bytes each, the no-break space 2, so 4 * 2 + 1 = 9 are extra.
  EXPECT_EQ(dump.size(), want.size() + 25 * 81 + 9);  // 9: the extra UTF-8 bytes of the glyphs
}

TEST(Headless, BiosBytesFollowTheVideoMode) {
  // Set before the reset, which is where the video mode is expected to be chosen anew.
  setenv("QOB_MONO", "1", 1);
  plat_test_reset();
  EXPECT_EQ(plat_video_mode(), 7);
  EXPECT_EQ(plat_bios_byte(0x87), 0);
  EXPECT_EQ(plat_bios_byte(0x10) & 0x30, 0x30);
  unsetenv("QOB_MONO");
  plat_test_reset();
  EXPECT_EQ(plat_video_mode(), 3);
  EXPECT_NE(plat_bios_byte(0x87), 0);
  EXPECT_NE(plat_bios_byte(0x10) & 0x30, 0x30);
  plat_cursor_shape_set(6, 7);
  // The start line is in the high byte and the end line in the low one: 6 and 7 give 0x0607.
  EXPECT_EQ(plat_bios_word(0x60), 0x0607);
  plat_cursor_set(PLAT_ROWS + 3, 10);
  int r, c;
  plat_cursor_get(&r, &c);
  // Only the hidden state is promised, not the exact row that was set.
  EXPECT_GE(r, PLAT_ROWS);
}

}  // namespace
