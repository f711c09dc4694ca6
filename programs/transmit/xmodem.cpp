// XMODEM-1K/CRC sender over the open port.
#include "programs/transmit/xmodem.h"

#include <cstring>

#include "lib/files/fio.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "programs/transmit/comline.h"

namespace {

constexpr int SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;
constexpr int KEY_ESC = 27;
// Longest a queued block may take to leave the port (1029 bytes take 35
// seconds at 300 baud); a line that never drains is a write failure.
constexpr double DRAIN_SECONDS = 60;
constexpr int EOT_TRIES = 10;

struct Sender {
  uint8_t* buffer;
  int16_t file;
  int16_t chunk_length;
  int16_t offset;
  int block_size;
  uint8_t block_number;
  int32_t blocks_acked, bytes_acked, errors, good_in_row, errors_in_row;
  int32_t file_size;
} g;

bool put(int ch) { return plat_com_putc(com_port, ch) == 0; }

void cancel() {
  for (int i = 0; i < 32; i++) plat_com_putc(com_port, CAN);
}

// Waits until the transmit buffer is empty; false when it does not drain.
bool drain() {
  int32_t start, end;
  com_deadline(DRAIN_SECONDS, com_ticks(), &start, &end);
  for (;;) {
    int st = plat_com_status(com_port, PLAT_COM_TX_EMPTY);
    if (st != 0) return st > 0;
    int32_t t = com_ticks();
    if (t < start) com_deadline(DRAIN_SECONDS, t, &start, &end);
    else if (t >= end) return false;
    com_idle(false);
  }
}

void choose_block_size() {
  if (g.good_in_row > 23) g.block_size = 1024;
  if (g.errors_in_row > 2) g.block_size = 128;
  if (g.offset % 1024 != 0) g.block_size = 128;
  if (g.chunk_length - g.offset < 897) g.block_size = 128;
}

bool send_block() {
  const uint8_t* data = g.buffer + g.offset;
  uint16_t crc = com_crc16(data, static_cast<size_t>(g.block_size));
  if (!put(g.block_size == 1024 ? STX : SOH)) return false;
  if (!put(g.block_number)) return false;
  if (!put(255 - g.block_number)) return false;
  for (int i = 0; i < g.block_size; i++)
    if (!put(data[i])) return false;
  return put(crc >> 8) && put(crc & 0xFF);
}

int16_t read_chunk() {
  int16_t got = Getn(g.file);
  g.chunk_length = got;
  return got;
}

// EOT until the receiver acknowledges it: a receiver may refuse the first
// one to be sure it was no line noise, and a lost EOT leaves the file
// unfinished at the other end. Only a NAK or silence asks for it again; any
// other byte (the start of the receiver's next line when its acknowledgement
// was lost) ends the wait and is left for the reply reader.
const char* finish() {
  for (int i = 0; i < EOT_TRIES; i++) {
    if (!put(EOT)) return "cannot send EOT";
    drain();
    int reply = com_get_char_timed(5);
    if (reply == ACK) return "";
    if (reply == CAN) {
      com_wait(1);
      return "aborted at other end";
    }
    if (reply >= 0 && reply != NAK) {
      com_unread(reply);
      return "";
    }
  }
  return "cannot send EOT";
}

// The receiver's request for the CRC variant. The CR and LF that end the
// line before it (the READY reply, read only up to its CR) are passed over.
bool receiver_wants_crc() {
  for (int skipped = 0; skipped < 8; skipped++) {
    int c = com_get_char_timed(15);
    if (c == 'C') return true;
    if (c != '\r' && c != '\n') return false;
  }
  return false;
}

}  // namespace

uint16_t com_crc16(const uint8_t* data, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; i++) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int b = 0; b < 8; b++)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

void com_progress() {
  long shown = g.file_size > 0 && g.bytes_acked > g.file_size ? g.file_size : g.bytes_acked;
  vid_printf_at(-1, 38, "%10li", shown);
  if (g.file_size > 0) vid_printf(" of %li", static_cast<long>(g.file_size));
  if (g.errors > 0) vid_printf_at(-1, 63, "errors:  %li", static_cast<long>(g.errors));
}

const char* com_xmodem_send() {
  if (read_chunk() < 1) return "cannot open file";
  if (!receiver_wants_crc()) return "packet timeout";
  com_status("transmitting file");
  for (;;) {
    g.offset = 0;
    bool new_block = true;
    while (g.offset < g.chunk_length) {
      if (kbd_poll() == KEY_ESC) {
        cancel();
        return "ESC pressed";
      }
      // A retry sends exactly the bytes of the first try: the receiver may
      // already hold the block (its acknowledgement was lost) and takes the
      // retry as a duplicate, so a shorter resend would lose or repeat data.
      if (new_block) choose_block_size();
      new_block = false;
      if (!send_block()) return "cannot write to port";
      if (!drain()) return "cannot write to port";
      int reply = com_get_char_timed(5);
      if (reply == ACK) {
        g.blocks_acked++;
        g.bytes_acked += g.block_size;
        g.good_in_row++;
        g.block_number++;
        com_progress();
        g.offset = static_cast<int16_t>(g.offset + g.block_size);
        // A block that needed more than three tries makes the next blocks
        // small, as the size rule asks for after three errors in a row.
        if (g.errors_in_row > 2) g.block_size = 128;
        g.errors_in_row = 0;
        new_block = true;
        continue;
      }
      if (reply == CAN) {
        com_wait(1);
        return "aborted at other end";
      }
      g.errors++;
      g.good_in_row = 0;
      g.errors_in_row++;
      com_progress();
      drain();
      com_wait(2);
      if ((g.errors > 9 && g.errors > g.blocks_acked) || g.errors_in_row > 9) {
        cancel();
        com_wait(3);
        return "too many errors";
      }
    }
    if (g.chunk_length < COM_CHUNK || read_chunk() < 1) break;
  }
  return finish();
}

const char* com_transmit_file(const char* name) {
  com_status("preparing to transmit %s", txt_file_name_part(name));
  std::memset(&g, 0, sizeof g);
  g.block_size = 1024;
  g.block_number = 1;
  g.buffer = static_cast<uint8_t*>(plat_far_alloc(COM_CHUNK_BUFFER));
  if (g.buffer == nullptr) return "cannot allocate memory";
  std::memset(g.buffer, 0, COM_CHUNK_BUFFER);
  g.file = Open(name, COM_CHUNK, g.buffer, COM_CHUNK_BUFFER);
  g.file_size = fio_slot(g.file)->length;
  const char* result = com_xmodem_send();
  Close(g.file);
  plat_far_free(g.buffer);
  g.buffer = nullptr;
  return result;
}
