#include "programs/transmit/xmodem.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/files/fio_testkit.h"
#include "lib/screen/screen_testing.h"
#include "platform/serial.h"
#include "programs/transmit/comline.h"

namespace {

constexpr int SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;
constexpr int PEER = 1;

TEST(Crc16, PublishedCheckValues) {
  struct Case {
    std::string data;
    uint16_t crc;
  } cases[] = {
      {"123456789", 0x31C3}, {"", 0x0000}, {"A", 0x58E5}, {std::string(128, '\0'), 0x0000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(com_crc16(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.crc)
        << c.data;
}

struct Packet {
  int head = 0, number = 0, complement = 0;
  std::vector<uint8_t> data;
  bool crc_ok = false;
};

// Answer of the scripted receiver: the block was taken but the
// acknowledgement was lost on the line.
constexpr int LOST_ACK = -2;

// A receiver on the other end of the line, scripted by the test: its
// first bytes, and its answer to each packet and to each EOT (-1: none).
// Like a real receiver it keeps a block once, and takes a block under the
// number it took last as a duplicate.
struct Receiver {
  std::string start = "C";
  std::function<int(size_t index, const Packet&)> answer = [](size_t, const Packet&) { return ACK; };
  std::function<int(int index)> eot_answer = [](int) { return ACK; };
  std::vector<Packet> packets;
  std::vector<uint8_t> accepted;
  int eots = 0, cans = 0, duplicates = 0, last_taken = 0;

  static int next(int idle_ms) {
    for (int waited = 0; waited < idle_ms; waited += 10) {
      int c = plat_com_getc(PEER);
      if (c >= 0) return c;
      plat_com_idle(PEER, 10, true);
    }
    return -1;
  }
  void run() {
    for (char c : start) plat_com_putc(PEER, static_cast<unsigned char>(c));
    for (;;) {
      int c = next(1500);
      if (c < 0) return;
      if (c == SOH || c == STX) {
        Packet p;
        p.head = c;
        p.number = next(1500);
        p.complement = next(1500);
        size_t size = c == STX ? 1024 : 128;
        for (size_t i = 0; i < size; i++) p.data.push_back(static_cast<uint8_t>(next(1500)));
        int hi = next(1500), lo = next(1500);
        p.crc_ok = com_crc16(p.data.data(), size) == ((hi << 8) | lo);
        packets.push_back(p);
        int a = answer(packets.size() - 1, p);
        if (a == ACK || a == LOST_ACK) {
          if (p.number == last_taken) {
            duplicates++;
          } else {
            accepted.insert(accepted.end(), p.data.begin(), p.data.end());
            last_taken = p.number;
          }
        }
        if (a >= 0) plat_com_putc(PEER, a);
      } else if (c == EOT) {
        int a = eot_answer(eots++);
        if (a >= 0) plat_com_putc(PEER, a);
        if (a != NAK && a != -1) return;
      } else if (c == CAN) {
        cans++;
      }
    }
  }
};

long fast_ticks() { return plat_ticks() * 10; }

class XmodemTest : public FioTest {
 protected:
  std::string device;
  void SetUp() override {
    FioTest::SetUp();
    screen_test_reset();
    ASSERT_EQ(plat_com_test_pty(PEER, &device), 0);
    setenv("QOB_COM1", device.c_str(), 1);
    com_port = 0;
    ASSERT_EQ(plat_com_open(0, 3, PLAT_COM_BUFFER, PLAT_COM_BUFFER, 2400, 0, 1, 8, 1, 1), 0);
    com_tick_hook = fast_ticks;  // waits ten times shorter than on the line
  }
  void TearDown() override {
    plat_com_close(0);
    plat_com_close(PEER);
    com_tick_hook = nullptr;
    unsetenv("QOB_COM1");
    FioTest::TearDown();
  }
  static std::string make_file(const char* name, size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; i++) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    spit(name, data);
    return data;
  }
  static std::string send(const char* name, Receiver* rx) {
    std::thread peer([rx] { rx->run(); });
    std::string result = com_transmit_file(name);
    peer.join();
    return result;
  }
  static std::vector<int> sizes(const Receiver& rx) {
    std::vector<int> out;
    for (const Packet& p : rx.packets) out.push_back(static_cast<int>(p.data.size()));
    return out;
  }
  static std::vector<int> repeat(int n, int v, std::vector<int> tail = {}) {
    std::vector<int> out(static_cast<size_t>(n), v);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }
};

TEST_F(XmodemTest, BlockSizesNumbersAndPadding) {
  struct Case {
    size_t size;
    std::vector<int> blocks;
  } cases[] = {
      {1000, {1024}},
      {896, repeat(7, 128)},
      {900, {1024}},
      {1100, {1024, 128}},
      {16384, repeat(16, 1024)},
      {20000, repeat(19, 1024, repeat(5, 128))},
      {257 * 1024, repeat(257, 1024)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string data = make_file("XMIT.001", c.size);
    Receiver rx;
    EXPECT_EQ(send("XMIT.001", &rx), "");
    EXPECT_EQ(sizes(rx), c.blocks);
    for (size_t i = 0; i < rx.packets.size(); i++) {
      const Packet& p = rx.packets[i];
      ASSERT_EQ(p.number, static_cast<int>((i + 1) & 0xFF)) << i;
      ASSERT_EQ(p.complement, 255 - p.number);
      ASSERT_EQ(p.head, p.data.size() == 1024 ? STX : SOH);
      ASSERT_TRUE(p.crc_ok) << i;
    }
    std::string expect = data;
    expect.resize(rx.accepted.size(), '\0');  // the last block is padded with zeros
    EXPECT_EQ(std::string(rx.accepted.begin(), rx.accepted.end()), expect);
    EXPECT_LT(rx.accepted.size() - data.size(), 1024u);
    EXPECT_EQ(rx.eots, 1);
  }
}

TEST_F(XmodemTest, LineErrorsShrinkBlocksUntilTheLineIsGoodAgain) {
  // Three errors for block 5: its retries carry the same 1024 bytes, the
  // blocks after it 128 until 24 in a row were acknowledged on a 1K
  // boundary. Refused and lost acknowledgements alike: a receiver that
  // already took the block sees the same block again, never a piece of it.
  struct Case {
    const char* name;
    int answer;
  } cases[] = {{"refused", NAK}, {"acknowledgements lost", LOST_ACK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = make_file("XMIT.002", 40 * 1024);
    Receiver rx;
    int bad = c.answer;
    rx.answer = [bad](size_t i, const Packet&) { return i >= 4 && i <= 6 ? bad : ACK; };
    EXPECT_EQ(send("XMIT.002", &rx), "");
    std::vector<int> got = sizes(rx);
    ASSERT_GE(got.size(), 33u);
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 8), repeat(8, 1024));
    EXPECT_EQ(std::vector<int>(got.begin() + 8, got.begin() + 32), repeat(24, 128));
    EXPECT_EQ(got[32], 1024);
    for (int i = 4; i <= 7; i++) {
      EXPECT_EQ(rx.packets[static_cast<size_t>(i)].number, 5);
      EXPECT_EQ(rx.packets[static_cast<size_t>(i)].data, rx.packets[4].data);
    }
    EXPECT_EQ(rx.duplicates, c.answer == LOST_ACK ? 3 : 0);
    EXPECT_EQ(std::string(rx.accepted.begin(), rx.accepted.end()), data);
  }
}

TEST_F(XmodemTest, ErrorLimits) {
  struct Case {
    const char* name;
    std::function<int(size_t, const Packet&)> answer;
    const char* result;
  } cases[] = {
      // Ten in a row stop any transfer.
      {"ten in a row", [](size_t i, const Packet&) { return i >= 2 ? NAK : ACK; }, "too many errors"},
      // Every block's first try refused: the tenth error comes after nine
      // acknowledged blocks.
      {"early spread", [](size_t i, const Packet&) { return i % 2 == 0 ? NAK : ACK; },
       "too many errors"},
      // The same ten errors after ten good blocks do not stop it; a wrong
      // byte or silence counts as an error too.
      {"late spread",
       [](size_t i, const Packet&) { return i < 10 || i % 2 == 1 ? ACK : i % 4 == 0 ? NAK : -1; },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = make_file("XMIT.003", 20 * 1024);
    Receiver rx;
    rx.answer = c.answer;
    EXPECT_EQ(send("XMIT.003", &rx), c.result);
    if (*c.result != 0) {
      EXPECT_EQ(rx.cans, 32);
      EXPECT_EQ(rx.eots, 0);
    } else {
      EXPECT_EQ(std::string(rx.accepted.begin(), rx.accepted.end()), data);
    }
  }
}

TEST_F(XmodemTest, StartCancelAndEndOfFile) {
  make_file("XMIT.004", 3000);
  spit("EMPTY.001", "");
  struct Case {
    const char* name;
    const char* file;
    std::string start;
    std::function<int(size_t, const Packet&)> answer;
    std::function<int(int)> eot_answer;
    const char* result;
    int eots;
    int left;  // the byte left for the reply reader, -1 none
  } cases[] = {
      {"checksum receiver", "XMIT.004", "\x15", nullptr, nullptr, "packet timeout", 0, -1},
      {"end of the READY line first", "XMIT.004", "\r\nC", nullptr, nullptr, "", 1, -1},
      {"a stray byte first", "XMIT.004", "\r\nxC", nullptr, nullptr, "packet timeout", 0, 'C'},
      {"empty file", "EMPTY.001", "C", nullptr, nullptr, "cannot open file", 0, 'C'},
      {"cancelled", "XMIT.004", "C", [](size_t i, const Packet&) { return i == 1 ? CAN : ACK; },
       nullptr, "aborted at other end", 0, -1},
      // A receiver that wants the EOT twice gets it twice; one that never
      // answers gets it ten times.
      {"EOT refused once", "XMIT.004", "C", nullptr, [](int i) { return i == 0 ? NAK : ACK; }, "", 2, -1},
      {"EOT unanswered", "XMIT.004", "C", nullptr, [](int) { return -1; }, "cannot send EOT", 10, -1},
      // Its acknowledgement garbled: the next line has begun, and its first
      // byte stays for the reply reader.
      {"EOT answered by the next line", "XMIT.004", "C", nullptr, [](int) { return 'R'; }, "", 1, 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiver rx;
    rx.start = c.start;
    if (c.answer) rx.answer = c.answer;
    if (c.eot_answer) rx.eot_answer = c.eot_answer;
    EXPECT_EQ(send(c.file, &rx), c.result);
    EXPECT_EQ(rx.eots, c.eots);
    EXPECT_EQ(rx.cans, 0);
    EXPECT_EQ(com_get_char_timed(0.2), c.left);
    com_forget_unread();
  }
}

}  // namespace

namespace {

// The same upload against an existing XMODEM receiver, when one is installed.
TEST_F(XmodemTest, ExistingReceiverGetsTheFile) {
  if (std::system("command -v rx >/dev/null 2>&1 && command -v socat >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no rx or socat";
  plat_com_close(0);
  plat_com_close(PEER);
  std::string tty;
  ASSERT_EQ(plat_com_test_pty(0, &tty), 0);
  com_tick_hook = nullptr;
  for (size_t size : {20000u, 1100u}) {
    SCOPED_TRACE(size);
    std::string data = make_file("XMIT.005", size);
    std::string out = dir + "/received.bin";
    std::remove(out.c_str());
    // rx talks to the line through socat over a pipe pair: on a tty, rx
    // flushes the line when it exits and, on a busy machine, drops its own
    // last acknowledgement with it.
    const char* argv[] = {"socat", "-", "EXEC:rx -c -q received.bin", nullptr};
    int pid = plat_com_test_spawn(tty.c_str(), argv);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(std::string(com_transmit_file("XMIT.005")), "");
    EXPECT_EQ(plat_com_test_reap(pid), 0);
    std::string got = slurp(out);
    std::string expect = data;
    expect.resize(got.size(), '\0');
    EXPECT_EQ(got, expect);
    EXPECT_GE(got.size(), data.size());
    EXPECT_LT(got.size() - data.size(), 128u);
  }
}

}  // namespace

namespace {

// A sender without the memory for its buffer stops at once.
TEST_F(XmodemTest, NoMemoryForTheBuffer) {
  make_file("XMIT.006", 4096);
  setenv("QOB_FAR_LIMIT", "1000", 1);
  std::string result = com_transmit_file("XMIT.006");
  unsetenv("QOB_FAR_LIMIT");
  EXPECT_EQ(result, "cannot allocate memory");
}

// Status lines go down the status window and scroll at its foot.
TEST_F(XmodemTest, StatusLinesAndProgress) {
  setenv("QOB_NOW", "2026-03-04T05:06:07", 1);
  vid_open_window(2, 23, 1, 78, 7);
  for (int i = 0; i < 25; i++) com_status("line %d", i);
  unsetenv("QOB_NOW");
  EXPECT_EQ(screen_test_row(23, 1, 40), " 03/04/26 05:06:07  line 24             ");
  EXPECT_EQ(screen_test_row(22, 1, 40), " 03/04/26 05:06:07  line 23             ");
  EXPECT_EQ(screen_test_row(2, 1, 40), " 03/04/26 05:06:07  line 3              ");
}

}  // namespace

namespace {

// ESC typed during the transfer: 32 CAN and no EOT.
TEST_F(XmodemTest, EscapeCancelsTheTransfer) {
  make_file("XMIT.007", 8 * 1024);
  plat_test_queue_script("{ESC-AFTER 3}");
  Receiver rx;
  EXPECT_EQ(send("XMIT.007", &rx), "ESC pressed");
  EXPECT_EQ(rx.packets.size(), 3u);
  EXPECT_EQ(rx.cans, 32);
  EXPECT_EQ(rx.eots, 0);
}

}  // namespace
