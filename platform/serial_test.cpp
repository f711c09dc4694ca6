/*
 * Tests the serial library against itself over a pty. SetUp opens PEER on the master end and puts
 * the other end's path in QOB_COM1, so that opening LOCAL joins the two ports. Both run in one
 * thread, and bytes move only during calls on a port, so a test has to keep serving the side that
 * still has output queued.
 */
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int LOCAL = 0, PEER = 1;

class SerialTest : public ::testing::Test {
 protected:
  std::string device;
  void SetUp() override {
    ASSERT_EQ(plat_com_test_pty(PEER, &device), 0);
    setenv("QOB_COM1", device.c_str(), 1);
  }
  void TearDown() override {
    // Some tests leave LOCAL closed; the call then only returns an error code, which is ignored.
    plat_com_close(LOCAL);
    plat_com_close(PEER);
    unsetenv("QOB_COM1");
  }
  static int open_local(long baud = 2400) {
    return plat_com_open(LOCAL, 3, PLAT_COM_BUFFER, PLAT_COM_BUFFER, baud, 0, 1, 8, 1, 1);
  }
  // The next byte on port, waiting for it without a deadline of its own.
  static int next_byte(int port) {
    for (;;) {
      int c = plat_com_getc(port);
      // An error code also ends the loop, so a broken port fails the caller's comparison instead
      // of hanging the test.
      if (c != PLAT_COM_EMPTY) return c;
      plat_com_idle(port, 50, true);
    }
  }
};

TEST_F(SerialTest, OpenRefusals) {
  struct Case {
    int port, rx;
    long baud;
    int data;
    const char* env;
    int expect;
  } cases[] = {
      {-1, 8192, 2400, 8, nullptr, PLAT_COM_INVALID_PORT},
      {PLAT_COM_PORTS, 8192, 2400, 8, nullptr, PLAT_COM_INVALID_PORT},
      {LOCAL, 0, 2400, 8, nullptr, PLAT_COM_BAD_BUFFER},
      {LOCAL, 8192, 1234, 8, nullptr, PLAT_COM_BAD_PARAMETER},
      {LOCAL, 8192, 2400, 9, nullptr, PLAT_COM_BAD_PARAMETER},
      {LOCAL, 8192, 2400, 8, "/nonexistent/tty", PLAT_COM_NOT_FOUND},
      {LOCAL, 8192, 2400, 8, "/dev/null", PLAT_COM_NOT_FOUND},
      {PEER, 8192, 2400, 8, nullptr, PLAT_COM_IN_USE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    // Set anew for each case, because an earlier one may have left a bad path.
    setenv("QOB_COM1", c.env != nullptr ? c.env : device.c_str(), 1);
    EXPECT_EQ(plat_com_open(c.port, 3, c.rx, 8192, c.baud, 0, 1, c.data, 1, 1), c.expect);
  }
  EXPECT_EQ(plat_com_putc(LOCAL, 'x'), PLAT_COM_NOT_OPEN);
  EXPECT_EQ(plat_com_getc(LOCAL), PLAT_COM_NOT_OPEN);
  EXPECT_EQ(plat_com_status(LOCAL, PLAT_COM_RX_EMPTY), PLAT_COM_NOT_OPEN);
  EXPECT_EQ(plat_com_close(LOCAL), PLAT_COM_NOT_OPEN);
}

TEST_F(SerialTest, BytesBothWaysRawAndStatus) {
  ASSERT_EQ(open_local(), 0);
  EXPECT_EQ(plat_com_status(LOCAL, PLAT_COM_RX_EMPTY), 1);
  EXPECT_EQ(plat_com_getc(LOCAL), PLAT_COM_EMPTY);
  // Every byte value passes unchanged: no echo, no CR/LF mapping, no
  // XON/XOFF.
  for (int c = 0; c < 256; c++) ASSERT_EQ(plat_com_putc(LOCAL, c), 0);
  for (int c = 0; c < 256; c++) ASSERT_EQ(next_byte(PEER), c);
  for (int c = 255; c >= 0; c--) ASSERT_EQ(plat_com_putc(PEER, c), 0);
  for (int c = 255; c >= 0; c--) ASSERT_EQ(next_byte(LOCAL), c);
  EXPECT_EQ(plat_com_getc(PEER), PLAT_COM_EMPTY);
  EXPECT_EQ(plat_com_status(LOCAL, PLAT_COM_TX_EMPTY), 1);
  plat_com_putc(PEER, 'k');
  plat_com_idle(LOCAL, 2000, true);
  EXPECT_EQ(plat_com_status(LOCAL, PLAT_COM_RX_EMPTY), 0);
  EXPECT_EQ(plat_com_getc(LOCAL), 'k');
}

TEST_F(SerialTest, FullTransmitBufferLosesNothing) {
  ASSERT_EQ(open_local(), 0);
  // The bytes repeat every 251, a prime, so losing a power-of-two block shows: 8192 missing bytes
  // shift the pattern by 8192 % 251 = 160. The limit of 4194304 ends the loop if the buffer never
  // fills.
  long sent = 0;
  while (sent < (1L << 22) && plat_com_putc(LOCAL, static_cast<int>(sent % 251)) == 0) sent++;
  ASSERT_LT(sent, 1L << 22);
  EXPECT_GE(sent, PLAT_COM_BUFFER);
  EXPECT_EQ(plat_com_putc(LOCAL, 0), PLAT_COM_FULL);
  EXPECT_EQ(plat_com_status(LOCAL, PLAT_COM_TX_EMPTY), 0);
  for (long i = 0; i < sent; i++) {
    int c = next_byte(PEER);
    if (c != static_cast<int>(i % 251)) FAIL() << "byte " << i;
    // Only calls on LOCAL empty its ring. Without this one, next_byte would wait forever once the
    // host's queue had run dry.
    if (i % 1024 == 0) plat_com_idle(LOCAL, 1, false);
  }
}

}  // namespace
