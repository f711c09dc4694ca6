/*
 * Exercises the modem line routines over a pseudo-terminal pair: port 0 is the side under test and
 * PEER plays the modem. The fixture puts hooks in place of the clock and of the chain back to the
 * list manager, so time-outs are counted in clock reads and a fatal path surfaces as a ChainedBack
 * exception. Tests queue bytes from the peer, call one routine, then check the reply buffer, the
 * screen rows or what the peer received. Port, hooks and reply buffers are globals, so the fixture
 * sets them up before each test that uses the line.
 */
#include "programs/transmit/comline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <functional>

#include "lib/screen/screen_testing.h"
#include "platform/serial.h"
#include "services/startup.h"

namespace {

constexpr int PEER = 1;

struct ChainedBack {
  std::string command;
};

long g_now = 0;
// Every read moves time on by one tick, so a wait ends after a fixed number of polls instead of
// real seconds.
long fake_ticks() { return g_now++; }
// Throwing leaves the fatal routine without ending the test process, and keeps the command for
// checking.
void chain_throws(const char* command) { throw ChainedBack{command}; }

class ComLineTest : public ::testing::Test {
 protected:
  std::string device;
  void SetUp() override {
    screen_test_reset();
    // The pair must exist first: its device name goes into QOB_COM1, which has to be set before
    // port 0 is opened.
    ASSERT_EQ(plat_com_test_pty(PEER, &device), 0);
    setenv("QOB_COM1", device.c_str(), 1);
    com_port = 0;
    ASSERT_EQ(plat_com_open(0, 3, PLAT_COM_BUFFER, PLAT_COM_BUFFER, 2400, 0, 1, 8, 1, 1), 0);
    g_now = 1000;
    com_tick_hook = fake_ticks;
    com_chain_hook = chain_throws;
    com_quiet = 0;
    std::snprintf(com_reset_string, sizeof com_reset_string, "ATZ");
  }
  void TearDown() override {
    plat_com_close(0);
    plat_com_close(PEER);
    com_tick_hook = nullptr;
    com_chain_hook = nullptr;
    unsetenv("QOB_COM1");
  }
  // The peer sends bytes; returns once they can be read here.
  static void peer_sends(const std::string& bytes) {
    // With nothing sent, the loop below would use up all its 100 rounds waiting for input.
    if (bytes.empty()) return;
    for (unsigned char c : bytes) plat_com_putc(PEER, c);
    for (int i = 0; i < 100 && plat_com_status(0, PLAT_COM_RX_EMPTY) == 1; i++)
      plat_com_idle(0, 20, true);
    plat_com_idle(PEER, 20, false);
  }
  static std::string peer_received() {
    plat_com_idle(PEER, 20, true);
    std::string got;
    for (int c; (c = plat_com_getc(PEER)) >= 0;) got += static_cast<char>(c);
    return got;
  }
  // Runs a fatal path; returns the command line it chains back with.
  static std::string ends_run(const std::function<void()>& f) {
    // The error window waits for a key; the queued ENTER dismisses it so that the chain back is
    // reached.
    plat_test_queue_script("{ENTER}");
    try {
      f();
    } catch (const ChainedBack& c) {
      return c.command;
    }
    // No chained command looks like this, so a path that wrongly returns fails the caller's
    // comparison.
    return "(returned)";
  }
  static bool screen_has(const std::string& text) {
    for (int r = 0; r < PLAT_ROWS; r++)
      if (screen_test_row(r).find(text) != std::string::npos) return true;
    return false;
  }
};

// The expected counts fit the PC timer's rate of about 18.2065 ticks a second, rounded up: 5
// seconds is 91.03 ticks, so 92. Zero seconds stays zero.
TEST(ComDeadline, SecondsToTicks) {
  struct Case {
    double seconds;
    int32_t ticks;
  } cases[] = {{1, 19}, {2, 37}, {5, 92}, {15, 274}, {30, 547}, {45, 820}, {0, 0}};
  for (const Case& c : cases) {
    int32_t start = 0, end = 0;
    com_deadline(c.seconds, 500, &start, &end);
    EXPECT_EQ(start, 500);
    EXPECT_EQ(end - start, c.ticks) << c.seconds;
  }
}

// Line ends before the text are skipped, 600 characters are cut to 512, and bytes such as 0x01,
// 0xff and 0x7f are dropped. Text without a line end is still returned at the time-out. The split
// literals keep a hex escape from taking in the letter after it.
TEST_F(ComLineTest, ReplyLineRules) {
  struct Case {
    std::string bytes;
    int seconds;
    std::string reply;
  } cases[] = {
      {"\r\nOK\r\n", 5, "OK"},
      {"\n\n\rCONNECT 2400\rNEXT", 5, "CONNECT 2400"},
      {std::string(600, 'A') + "\r", 5, std::string(512, 'A')},
      {std::string("A\x01" "B\xff" "C\x7f" "D\r", 9), 5, "ABCD"},
      {"NO END", 3, "NO END"},
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    peer_sends(c.bytes);
    com_read_line(c.seconds);
    EXPECT_EQ(std::string(com_reply), c.reply);
    EXPECT_EQ(com_reply_length, static_cast<int16_t>(c.reply.size()));
    // Otherwise the NEXT left over from the second case would begin the third reply.
    com_wait(1);  // drop what is left
  }
}

TEST_F(ComLineTest, ReadLineBoundsTotalIdleTime) {
  // A character every 17 ticks and never a line end: the empty seconds
  // are counted across the characters, so the wait still ends.
  static int sent;
  sent = 0;
  com_tick_hook = [] {
    // 17 ticks is less than the 19 of a one-second wait, so a time-out restarted by each character
    // would never expire.
    if (g_now % 17 == 0) {
      plat_com_putc(PEER, 'x');
      sent++;
      plat_com_idle(0, 200, true);
    }
    return g_now++;
  };
  long before = g_now;
  com_read_line(5);
  EXPECT_GE(g_now - before, 5 * 19);
  EXPECT_GE(com_reply_length, 4);
  EXPECT_LE(com_reply_length, sent);
}

TEST_F(ComLineTest, TimedInputAndSilence) {
  long before = g_now;
  EXPECT_EQ(com_get_char_timed(1), -1);
  EXPECT_GE(g_now - before, 19);
  peer_sends("\xfe");
  // A high byte must come back as 254, not sign-extended, to stay distinct from the negative
  // "nothing received" result.
  EXPECT_EQ(com_get_char_timed(1), 0xfe);
  EXPECT_EQ(com_poll_char(), -1);

  // Silence wait: what arrives is dropped.
  peer_sends("noise");
  com_wait(1);
  EXPECT_EQ(plat_com_status(0, PLAT_COM_RX_EMPTY), 1);

  // A tick count that goes back (midnight) restarts the wait instead of
  // ending it early.
  g_now = 5000;
  com_tick_hook = [] {
    long t = g_now++;
    if (t == 5005) g_now = 3;
    return t;
  };
  com_pause(1);
  // The clock reads 5005 and then 3, so a full second of 19 ticks must still pass from there.
  EXPECT_GE(g_now, 3 + 19);
}

TEST_F(ComLineTest, ExpectedReplies) {
  peer_sends("ATDT 555\r\n");
  EXPECT_EQ(com_expect("ATDT", 5), 1);
  // Quiet mode makes a mismatch return 0; with it off, the BUSY reply below ends the run.
  com_quiet = 1;
  peer_sends("ERROR\r");
  EXPECT_EQ(com_expect("OK", 5), 0);
  // Numeric result codes: the modem is switched to words and asked again.
  // The modem answers from the clock hook, between two ticks, so the reply
  // comes in the same counted time however busy the machine is.
  static std::string modem_heard;
  static bool modem_answered;
  modem_heard.clear();
  modem_answered = false;
  // Each tick also gives the line real time to carry the bytes, which a
  // busy machine may take a while to do.
  com_tick_hook = [] {
    if (!modem_answered) {
      plat_com_idle(PEER, 50, true);
      for (int c; (c = plat_com_getc(PEER)) >= 0;) modem_heard += static_cast<char>(c);
      // The command may arrive in pieces, so the answer waits for its closing CR and is given
      // once.
      if (modem_heard.find("ATV1\r") != std::string::npos) {
        for (unsigned char c : std::string("ATV1\r\nOK\r\n")) plat_com_putc(PEER, c);
        modem_answered = true;
        for (int i = 0; i < 250 && plat_com_status(0, PLAT_COM_RX_EMPTY) == 1; i++) plat_com_idle(0, 20, true);
      }
    }
    return g_now++;
  };
  peer_sends("0\r");
  EXPECT_EQ(com_expect_ok(5), 1);
  EXPECT_EQ(modem_heard, "ATV1\r");
  com_tick_hook = fake_ticks;
  com_quiet = 0;

  peer_sends("BUSY\r");
  EXPECT_EQ(ends_run([] { com_expect("CONNECT", 5); }), "QOBEDIT 5 AUTO 0 0 ");
  EXPECT_TRUE(screen_has("Communication error"));
  EXPECT_TRUE(screen_has(" Waiting for:  CONNECT"));
  EXPECT_TRUE(screen_has(" Received:  BUSY"));
  EXPECT_EQ(peer_received(), "+++ATH0\rATZ\r");
}

TEST_F(ComLineTest, NoResponseAndModemErrorWindow) {
  // The defaults stand in the command because no arguments were read. The trailing space precedes
  // an optional last argument, such as NO_DNE_MSG in the escape test.
  EXPECT_EQ(ends_run([] { com_expect_ok(2); }), "QOBEDIT 5 AUTO 0 0 ");
  EXPECT_TRUE(screen_has(" Waiting for:  OK"));
  EXPECT_TRUE(screen_has(" No response received"));

  // A control character is shown by number only, a printable one with its code, and 0xC4 as a
  // signed char: 196 - 256 = -60.
  struct Case {
    int ch;
    const char* operation;
  } cases[] = {{13, "Operation:  writing character 13"},
               {'A', "Operation:  writing character 'A' (65)"},
               {0xC4, "Operation:  writing character -60"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    screen_test_reset();
    plat_com_close(0);  // every put now fails
    EXPECT_EQ(ends_run([&] { com_put_char(c.ch); }), "QOBEDIT 5 AUTO 0 0 ");
    EXPECT_TRUE(screen_has("Modem error"));
    EXPECT_TRUE(screen_has(c.operation));
    EXPECT_TRUE(screen_has("Error:  -6 -- COM1 not initialized"));
    EXPECT_TRUE(screen_has("ADVICE:  Return to DOS, then power down"));
  }
  EXPECT_STREQ(com_error_text(-23), " -- no Hayes response");
  EXPECT_STREQ(com_error_text(-24), "");
  EXPECT_STREQ(com_error_text(1), "");
}

TEST_F(ComLineTest, EscapeAbortsWherePolled) {
  const char* argv[] = {"QOBCOMM", "7", "AUTO", "12", "345", "NO_DNE_MSG"};
  cat_read_command_line(6, const_cast<char**>(argv));
  std::string dump = ::testing::TempDir() + "comline_dump.txt";
  // A dump left by an earlier run could otherwise satisfy the text check.
  std::remove(dump.c_str());
  setenv("QOB_SCREEN", dump.c_str(), 1);
  // This test needs its own key script, so it catches the exception itself instead of using
  // ends_run.
  plat_test_queue_script("{ESC-AFTER 3}{DUMP}{ENTER}");
  std::string cmd;
  try {
    com_wait(30);
  } catch (const ChainedBack& c) {
    cmd = c.command;
  }
  EXPECT_EQ(cmd, "QOBEDIT 7 AUTO 12 345 NO_DNE_MSG");
  unsetenv("QOB_SCREEN");
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("communication aborted"), std::string::npos);
  std::remove(dump.c_str());
  EXPECT_EQ(peer_received(), "+++ATH0\rATZ\r");
  // Reading a bare program name keeps the arguments 7, 12 and 345 from reaching later tests.
  const char* none[] = {"QOBCOMM"};
  cat_read_command_line(1, const_cast<char**>(none));
}

// A positive width pads on the right and a negative one on the left; a missing or empty field
// gives blanks. Text that is too long keeps its first characters, so 123456789 at width -4 gives
// 1234.
TEST(ComFields, TildeSeparatedFields) {
  struct Case {
    const char* record;
    int index, width;
    const char* out;
  } cases[] = {
      {"RECEIVED~12345", 1, -8, "   12345"}, {"RECEIVED", 1, -8, "        "},
      {"RECEIVED~12345", 0, 4, "RECE"},      {"A~B~C", 2, 3, "C  "},
      {"A~~C", 1, 2, "  "},                  {"A~123456789", 1, -4, "1234"},
  };
  for (const Case& c : cases) {
    std::snprintf(com_record, sizeof com_record, "%s", c.record);
    char out[16];
    // The filler shows whether a write goes past the field's width.
    std::memset(out, '#', sizeof out);
    com_get_field(c.index, out, c.width);
    size_t w = static_cast<size_t>(c.width < 0 ? -c.width : c.width);
    EXPECT_EQ(std::string(out, w), c.out) << c.record;
    EXPECT_EQ(out[w], '#');  // no NUL written
  }
  EXPECT_STREQ(txt_file_name_part("C:\\QOB\\WORK\\$QOBXMIT.001"), "$QOBXMIT.001");
  EXPECT_STREQ(txt_file_name_part("*D:X.DAT"), "X.DAT");
  EXPECT_STREQ(txt_file_name_part("PLAIN"), "PLAIN");
}

}  // namespace
