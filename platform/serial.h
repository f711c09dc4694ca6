// The serial-port library: a port by index (0 = COM1) on the host tty that
// QOB_COM1, QOB_COM2, ... name (/dev/ttyS0, /dev/ttyUSB0, a pty), raw, no
// flow control, with receive and transmit buffers of the asked size.
// Results: 0 or a character on success, else one of the codes below.
#pragma once

#include <string>

constexpr int PLAT_COM_PORTS = 8;
constexpr int PLAT_COM_BUFFER = 8192;

constexpr int PLAT_COM_GENERAL = -1;
constexpr int PLAT_COM_INVALID_PORT = -2;
constexpr int PLAT_COM_IN_USE = -3;
constexpr int PLAT_COM_BAD_BUFFER = -4;
constexpr int PLAT_COM_NOT_OPEN = -6;
constexpr int PLAT_COM_BAD_PARAMETER = -7;
constexpr int PLAT_COM_EMPTY = -8;
constexpr int PLAT_COM_FULL = -9;
constexpr int PLAT_COM_NOT_FOUND = -14;

// Queries of plat_com_status.
constexpr int PLAT_COM_RX_EMPTY = 2;
constexpr int PLAT_COM_TX_EMPTY = 5;

// mode: 1 receive, 2 transmit, 3 both. parity 0 none, 1 odd, 2 even; stop
// bits 1 or 2; data bits 5..8; dtr and rts 1 raise the line.
int plat_com_open(int port, int mode, int rx_size, int tx_size, long baud, int parity,
                  int stop_bits, int data_bits, int dtr, int rts);
// Sends what is still queued (for a few seconds at most), then closes.
int plat_com_close(int port);
// Queues one byte: 0, or PLAT_COM_FULL when the transmit buffer is full.
int plat_com_putc(int port, int ch);
// The next received byte 0..255, or PLAT_COM_EMPTY.
int plat_com_getc(int port);
// 1 when the condition (PLAT_COM_RX_EMPTY or PLAT_COM_TX_EMPTY: also sent
// out of the host's own queue) holds, 0 when not, negative on error.
int plat_com_status(int port, int query);
// Sleeps up to ms milliseconds; with wake_on_receive it returns as soon as
// a received byte is waiting. Queued output goes on meanwhile.
void plat_com_idle(int port, int ms, bool wake_on_receive);

// Test support: a pty pair whose master end is opened as `port` (raw, as
// if by plat_com_open); *device gets the other end's path, for QOB_COMn or
// for plat_com_test_spawn. Returns 0, or -1 when no pty can be had.
int plat_com_test_pty(int port, std::string* device);
// Starts argv[0] (searched in PATH) with standard input and output on the
// device and standard error to /dev/null; returns its process id or -1.
int plat_com_test_spawn(const char* device, const char* const argv[]);
// Waits for that process; returns its exit status (128 + signal when it
// was killed).
int plat_com_test_reap(int pid);
