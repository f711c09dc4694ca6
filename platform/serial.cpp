// Serial ports on host ttys: termios for the line, user-space rings for the
// buffers the library promises (the host's own queues sit behind them).
#include "platform/serial.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// A byte queue in a fixed array: head is the oldest byte, and the next one goes to (head + len) %
// size. With size 4, head 3 and len 2, the bytes lie at 3 and 0 and the next goes to 1. Keeping
// len tells a full ring from an empty one. push and pop check nothing, so callers must first test
// full() or len.
struct Ring {
  std::vector<uint8_t> data;
  size_t head = 0, len = 0;
  bool full() const { return len == data.size(); }
  void push(uint8_t b) {
    data[(head + len) % data.size()] = b;
    len++;
  }
  uint8_t pop() {
    uint8_t b = data[head];
    head = (head + 1) % data.size();
    len--;
    return b;
  }
};

struct Port {
  // A negative fd marks the port as closed; the open, in-use and lookup tests all rest on it.
  int fd = -1;
  int test_slave = -1;  // a test pty's slave side, held open by the port
  Ring rx, tx;
};

Port g_ports[PLAT_COM_PORTS];

Port* open_port(int port) {
  if (port < 0 || port >= PLAT_COM_PORTS) return nullptr;
  return g_ports[port].fd >= 0 ? &g_ports[port] : nullptr;
}

// Meant for use after open_port gave nullptr: an index in range can then only mean a closed port.
int port_error(int port) {
  return port < 0 || port >= PLAT_COM_PORTS ? PLAT_COM_INVALID_PORT : PLAT_COM_NOT_OPEN;
}

// Moves waiting bytes from the host into the ring without blocking. Each read asks for no more
// than the free room, so push cannot overwrite unread bytes, and what does not fit stays in the
// host's queue.
void pump_rx(Port* p) {
  uint8_t buf[512];
  while (!p->rx.full()) {
    size_t room = p->rx.data.size() - p->rx.len;
    ssize_t got = read(p->fd, buf, room < sizeof buf ? room : sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; i++) p->rx.push(buf[i]);
  }
}

// Writes the ring out in contiguous stretches. With size 8, head 6 and len 5, the first write
// offers 2 bytes and, if all are taken, the second offers 3 from index 0. A short write advances
// by what was taken; a refusal leaves the rest for a later call.
void flush_tx(Port* p) {
  while (p->tx.len > 0) {
    size_t run = p->tx.data.size() - p->tx.head;
    if (run > p->tx.len) run = p->tx.len;
    ssize_t put = write(p->fd, p->tx.data.data() + p->tx.head, run);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    p->tx.head = (p->tx.head + static_cast<size_t>(put)) % p->tx.data.size();
    p->tx.len -= static_cast<size_t>(put);
  }
}

// B0 serves as the mark for an unsupported rate: plat_com_open refuses it, and set_raw then leaves
// the speed alone.
speed_t speed_of(long baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

void set_raw(int fd, speed_t speed, int parity, int stop_bits, int data_bits) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return;
  // cfmakeraw also sets the character size and parity, so the asked format has to be applied after
  // it. CSIZE is a field of several bits and must be cleared before a new size is put in.
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | PARENB | PARODD | CSTOPB);
  t.c_cflag |= data_bits == 5 ? CS5 : data_bits == 6 ? CS6 : data_bits == 7 ? CS7 : CS8;
  if (parity != 0) t.c_cflag |= PARENB | (parity == 1 ? PARODD : 0);
  if (stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0, a read that finds nothing returns at once instead of waiting for a byte.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (speed != B0) {
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
  }
  tcsetattr(fd, TCSANOW, &t);
}

// Makes the port count as open, so it comes after the steps that can fail. From here on
// plat_com_close owns the descriptor.
void attach(Port* p, int fd, int rx_size, int tx_size) {
  p->fd = fd;
  p->rx.data.assign(static_cast<size_t>(rx_size), 0);
  p->tx.data.assign(static_cast<size_t>(tx_size), 0);
  p->rx.head = p->rx.len = p->tx.head = p->tx.len = 0;
}

}  // namespace

int plat_com_open(int port, int mode, int rx_size, int tx_size, long baud, int parity,
                  int stop_bits, int data_bits, int dtr, int rts) {
  if (port < 0 || port >= PLAT_COM_PORTS) return PLAT_COM_INVALID_PORT;
  if (g_ports[port].fd >= 0) return PLAT_COM_IN_USE;
  if (rx_size < 1 || tx_size < 1 || rx_size > 65536 || tx_size > 65536) return PLAT_COM_BAD_BUFFER;
  speed_t speed = speed_of(baud);
  if (mode < 1 || mode > 3 || speed == B0 || parity < 0 || parity > 2 || stop_bits < 1 ||
      stop_bits > 2 || data_bits < 5 || data_bits > 8)
    return PLAT_COM_BAD_PARAMETER;
  char var[16];
  std::snprintf(var, sizeof var, "QOB_COM%d", port + 1);
  const char* dev = std::getenv(var);
  if (dev == nullptr || *dev == 0) return PLAT_COM_NOT_FOUND;
  // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from stalling
  // the program. O_CLOEXEC keeps the line out of programs started from here.
  int fd = open(dev, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EBUSY ? PLAT_COM_IN_USE : PLAT_COM_NOT_FOUND;
  // A path such as /dev/null opens well but is no terminal.
  if (!isatty(fd)) {
    close(fd);
    return PLAT_COM_NOT_FOUND;
  }
  set_raw(fd, speed, parity, stop_bits, data_bits);
  int lines = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  if (lines != 0) ioctl(fd, TIOCMBIS, &lines);  // a pty has no such lines
  attach(&g_ports[port], fd, rx_size, tx_size);
  return 0;
}

int plat_com_close(int port) {
  Port* p = open_port(port);
  if (p == nullptr) return port_error(port);
  // At most 300 rounds of up to 10 ms each, about 3 seconds; bytes the host has not accepted by
  // then are dropped with the ring.
  for (int i = 0; i < 300 && p->tx.len > 0; i++) {
    flush_tx(p);
    if (p->tx.len > 0) {
      pollfd pf{p->fd, POLLOUT, 0};
      poll(&pf, 1, 10);
    }
  }
  close(p->fd);
  p->fd = -1;
  if (p->test_slave >= 0) close(p->test_slave);
  p->test_slave = -1;
  p->rx.data.clear();
  p->tx.data.clear();
  return 0;
}

int plat_com_putc(int port, int ch) {
  Port* p = open_port(port);
  if (p == nullptr) return port_error(port);
  // The first flush makes room, so a full ring here means the host takes nothing more. The refused
  // byte is not queued and the caller can offer it again. The second flush sends the new byte
  // without waiting for another call.
  flush_tx(p);
  if (p->tx.full()) return PLAT_COM_FULL;
  p->tx.push(static_cast<uint8_t>(ch));
  flush_tx(p);
  return 0;
}

int plat_com_getc(int port) {
  Port* p = open_port(port);
  if (p == nullptr) return port_error(port);
  // Receiving also pushes output on, since no background thread empties the transmit ring.
  flush_tx(p);
  if (p->rx.len == 0) pump_rx(p);
  if (p->rx.len == 0) return PLAT_COM_EMPTY;
  return p->rx.pop();
}

int plat_com_status(int port, int query) {
  Port* p = open_port(port);
  if (p == nullptr) return port_error(port);
  flush_tx(p);
  if (query == PLAT_COM_RX_EMPTY) {
    pump_rx(p);
    return p->rx.len == 0 ? 1 : 0;
  }
  if (query == PLAT_COM_TX_EMPTY) {
    if (p->tx.len > 0) return 0;
    int queued = 0;
    // An empty ring is not enough, as the host may still hold bytes. If the host cannot tell, the
    // ring alone decides.
    if (ioctl(p->fd, TIOCOUTQ, &queued) == 0 && queued > 0) return 0;
    return 1;
  }
  return PLAT_COM_BAD_PARAMETER;
}

void plat_com_idle(int port, int ms, bool wake_on_receive) {
  Port* p = open_port(port);
  if (ms <= 0) return;
  if (p == nullptr) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
    return;
  }
  // poll sees only the host's queue, so bytes already moved into the ring must be looked for
  // first.
  if (wake_on_receive && p->rx.len > 0) return;
  // POLLOUT is asked for only with output queued; otherwise a writable port would end the wait at
  // once.
  short events = static_cast<short>((wake_on_receive ? POLLIN : 0) | (p->tx.len > 0 ? POLLOUT : 0));
  pollfd pf{p->fd, events, 0};
  // poll reports a hang-up even when no events are asked for, so a plain sleep is used to last the
  // full time.
  if (events == 0) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  } else if (poll(&pf, 1, ms) > 0 && (pf.revents & (POLLERR | POLLHUP)) != 0 && wake_on_receive) {
    // A pty whose other end is closed reports a hang-up at once; do not
    // spin on it.
    timespec ts{0, 1000000L};
    nanosleep(&ts, nullptr);
  }
  flush_tx(p);
}

int plat_com_test_pty(int port, std::string* device) {
  if (port < 0 || port >= PLAT_COM_PORTS || g_ports[port].fd >= 0) return -1;
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  char name[128];
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
    close(fd);
    return -1;
  }
  set_raw(fd, B0, 0, 1, 8);
  // Holding the slave open keeps the pair alive between peers: when the last
  // slave closes, Linux hangs the pair up and may drop what the peer wrote
  // just before it exited (the acknowledgement of an EOT, say).
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    close(fd);
    return -1;
  }
  // A new pty echoes and maps line ends, so it is made raw before a peer can use it.
  set_raw(slave, B0, 0, 1, 8);
  attach(&g_ports[port], fd, PLAT_COM_BUFFER, PLAT_COM_BUFFER);
  // The port now owns both descriptors, and plat_com_close closes them together.
  g_ports[port].test_slave = slave;
  *device = name;
  return 0;
}

int plat_com_test_spawn(const char* device, const char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // A new session without a controlling terminal: were the peer to take the
    // pty as its terminal, its exit would hang the line up and drop the last
    // bytes it wrote.
    setsid();
    int fd = open(device, O_RDWR | O_NOCTTY);
    int null = open("/dev/null", O_WRONLY);
    if (fd < 0 || null < 0) _exit(127);
    // The copies made by dup2 do not carry O_CLOEXEC, so they survive execvp, while the pty
    // descriptors held by the port are closed in the peer.
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(null, 2);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  return pid;
}

int plat_com_test_reap(int pid) {
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}
