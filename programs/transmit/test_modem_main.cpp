// qob-test-modem: a scripted Hayes modem with the supplier's order receiver
// behind it, for the whole-program tests of QOBCOMM. Test tool only.
//
//   qob-test-modem LINE OUTDIR [options]
//
// LINE is the tty of the modem end (one end of a socat pty pair, QOBCOMM
// has the other); OUTDIR gets modem.log (every command and line the modem
// heard, "< ", and every reply it gave, "> ") and the files the receiver
// took, recv.001, recv.002, ... The XMODEM-1K upload itself is received by
// lrzsz's rx, behind a relay that can damage blocks on their way.
//
// Options:
//   --dial R1,R2,..   result of each ATDT in turn (default CONNECT 2400);
//                     the last one repeats
//   --numeric         answer commands with "0" until ATV1 is sent
//   --login MODE      ok (default); silent (no word after CONNECT);
//                     chatter (four lines, never USERID?); refuse (USERID?
//                     again after every answer); refuse-silent (USERID?
//                     again after three answers, then nothing)
//   --refs R1,R2,..   the reference of each RECEIVED (default A1001, ...)
//   --no-received     no RECEIVED after a transfer
//   --corrupt P1,..   damage a data byte of these packets of every upload
//                     (1 = the first packet on the line)
//   --refuse-after N  after N packets of the first upload, refuse every
//                     packet (NAK) until the line escapes with +++
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int SOH = 0x01, STX = 0x02, EOT = 0x04, CAN = 0x18;

int g_line = -1;
FILE* g_log = nullptr;
std::string g_out;
std::vector<std::string> g_dial = {"CONNECT 2400"};
size_t g_dials = 0;
bool g_numeric = false;
std::string g_login = "ok";
std::vector<std::string> g_refs;
bool g_received = true;
std::set<int> g_corrupt;
int g_refuse_after = -1;
int g_uploads = 0;

std::vector<std::string> split(const char* s) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = s; *p != 0; p++) {
    if (*p == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  out.push_back(cur);
  return out;
}

void log_line(const char* dir, const std::string& text) {
  std::fprintf(g_log, "%s%s\n", dir, text.c_str());
  std::fflush(g_log);
}

long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void raw(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

void put_bytes(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
      usleep(1000);
      continue;
    }
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void send(const std::string& s) { put_bytes(g_line, s.data(), s.size()); }

void reply(const std::string& text) {
  log_line("> ", text);
  send("\r\n" + text + "\r\n");
}

// The next byte from the line, -1 after ms milliseconds of silence.
int next_byte(int ms) {
  pollfd pf{g_line, POLLIN, 0};
  if (poll(&pf, 1, ms) <= 0) return -1;
  unsigned char c;
  ssize_t r = read(g_line, &c, 1);
  return r == 1 ? c : -1;
}

// One line up to CR; the escape "+++" ends it at once. Bytes are echoed
// in command mode.
enum class Got { Line, Escape, Silence };
Got read_line(std::string* line, bool echo, int idle_ms) {
  line->clear();
  for (;;) {
    int c = next_byte(idle_ms);
    if (c < 0) return Got::Silence;
    if (echo) {
      char b = static_cast<char>(c);
      put_bytes(g_line, &b, 1);
    }
    if (c == '\r') return Got::Line;
    if (c == '\n' && line->empty()) continue;
    line->push_back(static_cast<char>(c));
    // The escape is known by the pause around it, not by its place.
    if (line->size() >= 3 && line->compare(line->size() - 3, 3, "+++") == 0) return Got::Escape;
  }
}

// Relays one XMODEM upload between the line and rx; returns rx's exit
// status.
int upload(int number) {
  // rx gets a socket pair, not a tty: on a tty rx flushes the line when it
  // answers and when it exits, which on a busy machine drops a block that
  // came early or its own last acknowledgement.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  int master = pair[0];
  int keep = -1;
  char file[32];
  std::snprintf(file, sizeof file, "recv.%03d", number);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = pair[1];
    if (chdir(g_out.c_str()) != 0) _exit(127);
    int err = open("rx.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 0);
    dup2(fd, 1);
    if (err >= 0) dup2(err, 2);
    execlp("rx", "rx", "-c", file, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pair[1]);
  int packet = 0;       // packets seen on the line
  long left = 0;        // bytes of the current packet still to come
  long at = 0;          // position within it
  bool damage = false;
  bool refusing = false;
  int plus_run = 0;
  long rx_spoke_ms = 0;
  int status = -1;
  bool done = false;
  while (!done) {
    pollfd pf[2] = {{g_line, POLLIN, 0}, {master, POLLIN, 0}};
    poll(pf, refusing ? 1 : 2, 20);
    unsigned char buf[2048];
    if (pf[0].revents & POLLIN) {
      ssize_t n = read(g_line, buf, sizeof buf);
      std::string pass;
      for (ssize_t i = 0; i < n; i++) {
        unsigned char c = buf[i];
        if (left == 0 && (c == STX || c == SOH)) {
          packet++;
          left = (c == STX ? 1024 : 128) + 4;
          at = 0;
          damage = g_corrupt.count(packet) > 0;
          if (damage) log_line("* ", "damaged packet " + std::to_string(packet));
          if (g_refuse_after >= 0 && g_uploads == 1 && packet > g_refuse_after && !refusing) {
            refusing = true;
            log_line("* ", "refusing");
            kill(pid, SIGTERM);
          }
        } else if (left > 0) {
          left--;
          at++;
          if (damage && at == 10) c ^= 0xFF;
          if (left == 0 && refusing) {
            char nak = 0x15;
            put_bytes(g_line, &nak, 1);
          }
        } else if (c == '+' || refusing) {
          // The sender gave up and escapes to command mode.
          plus_run = c == '+' ? plus_run + 1 : 0;
          if (plus_run == 3) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            close(master);
            if (keep >= 0) close(keep);
            log_line("* ", "escape during the upload");
            return -2;
          }
          if (refusing) continue;
        }
        if (c != '+') plus_run = 0;
        pass += static_cast<char>(c);
      }
      if (!refusing) {
        // rx flushes its input right after it answers a block; on a real
        // line the next block is still on its way then. A little latency
        // keeps a fast sender's block from being flushed.
        long since = now_ms() - rx_spoke_ms;
        if (since < 50) usleep(static_cast<useconds_t>((50 - since) * 1000));
        put_bytes(master, pass.data(), pass.size());
      }
    }
    if (!refusing && (pf[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        put_bytes(g_line, reinterpret_cast<char*>(buf), static_cast<size_t>(n));
        rx_spoke_ms = now_ms();
      }
    }
    if (!refusing && waitpid(pid, &status, WNOHANG) == pid) {
      // What rx wrote last (the acknowledgement of EOT) goes on first.
      for (;;) {
        pollfd q{master, POLLIN, 0};
        if (poll(&q, 1, 50) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        put_bytes(g_line, reinterpret_cast<char*>(buf), static_cast<size_t>(n));
      }
      done = true;
    }
  }
  close(master);
  if (keep >= 0) close(keep);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  log_line("* ", "rx " + std::string(file) + " exit " + std::to_string(code));
  return code;
}

// The order receiver, from CONNECT until the line escapes to command mode.
void session() {
  std::string line;
  if (g_login == "silent") {
    while (read_line(&line, false, 60000) == Got::Line) log_line("< ", line);
    return;
  }
  if (g_login == "chatter") {
    for (const char* l : {"WELCOME", "ORDER SERVICE", "PLEASE WAIT", "GOODBYE"}) reply(l);
    while (read_line(&line, false, 60000) == Got::Line) log_line("< ", line);
    return;
  }
  reply("USERID?");
  int files = 0, answers = 0;
  for (;;) {
    Got g = read_line(&line, false, 60000);
    if (g != Got::Line) return;
    log_line("< ", line);
    if (line.rfind("$$", 0) == 0) {
      answers++;
      if (g_login == "refuse-silent" && answers > 3) continue;
      reply(g_login == "refuse" || g_login == "refuse-silent" ? "USERID?" : "TASK?");
    } else if (line.rfind("SEND~", 0) == 0) {
      reply("READY");
      files++;
      g_uploads++;
      int rc = upload(files);
      if (rc == -2) return;  // escaped: back in command mode
      if (g_received) {
        std::string ref = files <= static_cast<int>(g_refs.size()) ? g_refs[static_cast<size_t>(files - 1)]
                                                                  : "A" + std::to_string(1000 + files);
        reply("RECEIVED~" + ref);
      }
    } else if (line == "DONE") {
      // The caller hangs up.
    }
  }
}

bool starts_with_nocase(const std::string& s, const char* p) {
  return strncasecmp(s.c_str(), p, std::strlen(p)) == 0;
}

void answer_ok() {
  if (g_numeric) {
    log_line("> ", "0");
    send("0\r");
  } else {
    reply("OK");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qob-test-modem LINE OUTDIR [options]\n");
    return 2;
  }
  g_out = argv[2];
  for (int i = 3; i < argc; i++) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--dial") g_dial = split(v), i++;
    else if (a == "--numeric") g_numeric = true;
    else if (a == "--login") g_login = v, i++;
    else if (a == "--refs") g_refs = split(v), i++;
    else if (a == "--no-received") g_received = false;
    else if (a == "--corrupt") {
      for (const std::string& p : split(v)) g_corrupt.insert(std::atoi(p.c_str()));
      i++;
    } else if (a == "--refuse-after") g_refuse_after = std::atoi(v), i++;
  }
  signal(SIGPIPE, SIG_IGN);
  g_log = std::fopen((g_out + "/modem.log").c_str(), "a");
  g_line = open(argv[1], O_RDWR | O_NOCTTY);
  if (g_log == nullptr || g_line < 0) return 1;
  raw(g_line);
  std::string line;
  for (;;) {
    Got g = read_line(&line, true, 120000);
    if (g == Got::Silence) return 0;
    if (g == Got::Escape) continue;  // already in command mode
    log_line("< ", line);
    if (!starts_with_nocase(line, "AT")) continue;
    if (starts_with_nocase(line, "ATV1")) g_numeric = false;
    if (starts_with_nocase(line, "ATDT")) {
      const std::string& r = g_dial[g_dials < g_dial.size() ? g_dials : g_dial.size() - 1];
      g_dials++;
      reply(r);
      if (r.rfind("CONNECT", 0) == 0) {
        session();
        answer_ok();  // the escape to command mode
      }
      continue;
    }
    answer_ok();
  }
}
