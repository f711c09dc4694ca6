// QOBCOMM: the modem dialogue, the login, the per-list exchange and the
// receiver's reference numbers written back into the lists.
#include "programs/transmit/comm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "programs/transmit/comline.h"
#include "programs/transmit/xmitfile.h"
#include "programs/transmit/xmodem.h"
#include "services/listdir.h"
#include "services/startup.h"

int32_t com_baud = 2400;

namespace {

constexpr int H_COPY_MARK = 371;
constexpr int H_XMIT_MARK = 372;
constexpr int H_SENT = 374;
constexpr int H_REFERENCE = 445;

char* bytes(ListHeader* h) { return reinterpret_cast<char*>(h); }

int msg_attr() { return vid_role[VID_ROLE_MSG_BACKGROUND]; }

bool reply_has(const char* text) { return std::strstr(com_reply, text) != nullptr; }
bool reply_empty() { return static_cast<unsigned char>(com_reply[0]) < 32; }

// Ends the run with a notice, after hanging up.
[[noreturn]] void give_up(const char* notice) {
  com_hangup();
  plat_com_close(com_port);
  err_notice("%s", notice);
  com_chain_back();
}

// The dial result of one line: nullptr to read on, "" for CONNECT, else
// the failure text of the Try again window.
const char* dial_result() {
  if (reply_has("CONNECT")) return "";
  if (reply_has("NO ANSWER") || reply_empty()) return " No answer.";
  if (reply_has("BUSY")) return " Busy.";
  if (reply_has("NO DIALTONE")) return " No dial tone.";
  if (reply_has("NO CARRIER")) return " No carrier.";
  return nullptr;
}

// Up to three tries of the initialisation string, each answered by its
// echo and OK.
bool initialise_modem() {
  com_quiet = 1;
  bool ok = false;
  for (int t = 0; t < 3 && !ok; t++) {
    com_send("%s\r", cfg_device.modem_init);
    if (com_expect(cfg_device.modem_init, 5)) ok = com_expect_ok(5) != 0;
    if (!ok && t < 2) {
      com_wait(2);
      com_send("+++");
      com_wait(2);
      com_send("%s\r", com_reset_string);
      com_wait(5);
    }
  }
  com_quiet = 0;
  return ok;
}

// Asks whether to dial again after a failure; returns only on Y.
void try_again(const char* failure) {
  com_wait(1);
  com_send("%s\r", com_reset_string);
  com_expect(com_reset_string, 5);
  com_expect_ok(5);
  int attr = msg_attr();
  vid_open_window(21, 21, 21, 57, attr);
  vid_printf("%s  Try again (Y/N)?  ", failure);
  ent_preset("N");
  ent_field(-1, -1, 1, 0, "NjkFE");
  if (ent_exit_code != EK_ESC && (ent_text[0] == 'Y' || ent_text[0] == 'y')) {
    vid_close_window();
    return;
  }
  vid_clear_window();
  vid_printf_at(0, 13, "%c%cterminating%c%c", VID_ATTR, attr | 0x80, VID_ATTR, attr);
  com_hangup();
  plat_com_close(com_port);
  com_chain_back();
}

// A disconnect try succeeded when the modem answered its hang-up.
bool hung_up() {
  return reply_has("NO CARRIER") || reply_has("OK") || com_reply[0] == '3' || com_reply[0] == '0';
}

// The list number of a transmission file, from field 4 of its first line;
// 0 when it cannot be read.
int32_t file_list_number(const char* name) {
  char line[FIO_LINE_MAX + 1];
  int16_t f = Open(name, FIO_INPUT);
  int16_t got = Lineinput(f, line);
  Close(f);
  if (got <= 0) return 0;
  std::snprintf(com_record, sizeof com_record, "%s", line);
  ListHeader probe;
  std::memset(&probe, ' ', sizeof probe);
  char number[4];
  com_get_field(4, number, 4);
  std::memcpy(probe.dir.list_number, number, 4);
  return lst_number_of(&probe);
}

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// Sends one transmission file and marks its list.
void send_one(int k, int32_t record) {
  char name[CAT_PATH + 16];
  std::snprintf(name, sizeof name, "%s$QOBXMIT.%3.3i", cfg_device.temp_dir, k);
  long size = lst_file_size(name);
  int32_t number = file_list_number(name);

  lst_open_head_file();
  int32_t found = number != 0 ? lst_find_record(number, record) : 0;
  if (found == 0) {
    // The list was deleted since its file was built: nothing to send it for.
    lst_close_head_file();
    com_status("list number %4.4li not sent: no longer in the directory", static_cast<long>(number));
    return;
  }
  ListHeader h = lst_header;
  lst_close_head_file();
  com_plain_text(h.dir.po_number, sizeof h.dir.po_number);

  std::snprintf(com_record, sizeof com_record, "SEND~%li~%-16.16s~%-1.1s", size, h.dir.po_number,
                &h.dir.order_status);
  com_compress_record(com_record);
  com_wait(1);
  com_send("%s\r", com_record);
  com_expect("READY", 30);

  const char* result = com_transmit_file(name);
  // A transfer the sender did not finish ends the run now: the receiver
  // cannot confirm it, and the list stays marked for the next run.
  if (std::strcmp(result, "ESC pressed") == 0) com_abort();
  if (*result != 0)
    com_comm_error(" Sending list number %4.4li\n\n Transfer failed:  %s", static_cast<long>(number),
                   result);

  com_expect("RECEIVED", 30);
  std::memset(com_record, 0, sizeof com_record);
  std::memcpy(com_record, com_reply, sizeof com_reply);
  char reference[8];
  com_get_field(1, reference, -8);
  if (com_mark_sent(found, number, reference))
    com_status("list number %4.4li transmitted successfully", static_cast<long>(number));
  else
    com_status("list number %4.4li transmitted; no longer in the directory", static_cast<long>(number));
}

// After a complete run no list keeps a copy or transmit mark.
void clear_marks() {
  lst_open_head_file();
  lst_lock_directory();
  for (int32_t r = 1; Get(lst_head_file, r) > LST_HEADER_SIZE - 1; r++) {
    char* b = bytes(&lst_header);
    if (b[H_COPY_MARK] == ' ' && b[H_XMIT_MARK] == ' ') continue;
    b[H_COPY_MARK] = ' ';
    b[H_XMIT_MARK] = ' ';
    lst_update_record(&lst_header, r, 0);
  }
  lst_unlock_directory();
  lst_close_head_file();
}

// Test runs: QOB_COM_TICK_SCALE=n (2 to 100) makes the dialogue's waits
// n times shorter.
void take_tick_scale() {
  const char* s = std::getenv("QOB_COM_TICK_SCALE");
  if (s == nullptr) return;
  int n = std::atoi(s);
  if (n >= 2 && n <= 100) com_tick_scale = n;
}

}  // namespace

void com_login_answer(char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), "$$%sQOBCDROM %li %s\r", com_customer,
                static_cast<long>(com_baud), QOB_PROGRAM_VERSION);
}

void com_init_modem_and_dial() {
  com_status("initializing port and modem");
  com_baud = cfg_device.baud < 1200 || cfg_device.baud > 2400 ? 2400 : cfg_device.baud;
  int rc = plat_com_open(com_port, 3, PLAT_COM_BUFFER, PLAT_COM_BUFFER, com_baud, 0, 1, 8, 1, 1);
  if (rc != 0) com_modem_error(rc, "COM%i initialization", com_port + 1);
  for (;;) {
    com_wait(1);
    if (!initialise_modem()) com_comm_error(" Cannot initialize modem");
    com_status("dialing");
    com_wait(1);
    com_send("ATDT %s\r", cfg_device.phone);
    com_expect("ATDT", 5);
    const char* failure;
    do {
      com_read_line(45);
      failure = dial_result();
    } while (failure == nullptr);
    if (*failure == 0) return;
    try_again(failure);
  }
}

void com_login() {
  com_read_line(45);
  // At most four lines are looked at, also when the receiver keeps asking
  // for the login ID.
  for (int i = 0; i <= 3; i++) {
    if (reply_empty()) give_up("login ID not requested");
    if (!reply_has("USERID?")) {
      if (i < 3) com_read_line(30);
      continue;
    }
    com_wait(1);
    char answer[64];
    com_login_answer(answer, sizeof answer);
    com_send("%s", answer);
    com_read_line(30);
    if (reply_has("TASK?")) return;
  }
  // Silence after the last answer is a login ID that was never asked for.
  if (reply_empty()) give_up("login ID not requested");
  give_up("login not recognized");
}

void com_disconnect() {
  for (int t = 0; t < 3; t++) {
    com_status("disconnecting");
    com_wait(2);
    com_send("+++");
    com_wait(2);
    com_send("ATH0\r");
    com_read_line(5);
    bool ok = hung_up();
    if (!ok && reply_has("ATH0")) {
      com_read_line(5);
      ok = hung_up();
    }
    if (!ok) continue;
    com_wait(1);
    com_send("%s\r", com_reset_string);
    com_read_line(5);
    if (reply_has(com_reset_string)) com_read_line(5);
    if (plat_com_close(com_port) == 0) return;
    break;
  }
  int attr = vid_attribute(-1);
  com_status("%c%cno modem response%c%c", VID_ATTR, attr | 0x80, VID_ATTR, attr);
  com_status("ADVICE:  Modem may not have disconnected.  Wait until");
  com_status("         the main menu re-appears, then exit to DOS");
  com_status("         and power off the modem.  If the modem is");
  com_status("         internal, power off the computer.");
  com_hangup();
  plat_com_close(com_port);
}

int com_mark_sent(int32_t record, int32_t list_number, const char reference[8]) {
  char name[CAT_PATH + 16];
  std::snprintf(name, sizeof name, "%s%4.4li.LST", cfg_device.lists_dir, static_cast<long>(list_number));
  bool have_file = lst_file_size(name) >= LST_HEADER_SIZE;
  ListHeader h;
  int16_t lst = 0;
  if (have_file) {
    lst = Open(name, LST_ENTRY_SIZE, &h);
    Fheader(lst, LST_HEADER_SIZE);
    have_file = Get(lst, 0) >= LST_HEADER_SIZE;
  }
  // The directory record is found by the list number under the lock:
  // another station may have compacted the directory since the build.
  lst_open_head_file();
  lst_lock_directory();
  int32_t r = lst_find_record(list_number, record);
  if (r != 0) {
    char copy_mark = lst_header.dir.copy_mark;
    if (!have_file) h = lst_header;
    char* b = bytes(&h);
    b[H_XMIT_MARK] = ' ';
    b[H_SENT] = 'x';
    std::memcpy(b + H_REFERENCE, reference, 8);
    h.dir.copy_mark = copy_mark;
    // The list file first, then its directory record.
    if (have_file) {
      Put(lst, 0);
      lst_flush(lst);
    }
    r = lst_update_record(&h, r, 0);
  }
  lst_unlock_directory();
  lst_close_head_file();
  if (lst != 0) Close(lst);
  return r != 0;
}

int com_main(int argc, char** argv) {
  cat_program_start(argc, argv);
  lst_require_catalog_id();
  take_tick_scale();
  com_port = cfg_device.modem_port;
  std::snprintf(com_reset_string, sizeof com_reset_string, "%s", cfg_device.modem_reset);

  PlatDateTime now;
  plat_now(&now);
  vid_current_window();
  vid_attribute(vid_role[VID_ROLE_OTHER_FIELDS]);
  vid_clear_window();
  vid_printf_at(0, 0, "%c%c%c QOBCOMM -- MODEM COMMUNICATIONS", VID_ATTR,
                vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL);
  vid_printf_at(0, 71, "%02d/%02d/%02d\n\n", now.month, now.day, now.year % 100);
  vid_open_window(2, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);

  com_build_transmission_files();
  if (com_file_count == 0) {
    // Lists skipped for a missing list file: the user sees why nothing goes.
    if (com_skipped_count > 0) err_notice("no list to transmit: list file missing");
    com_chain_back();
  }
  int16_t count = com_file_count;

  com_init_modem_and_dial();
  com_status("connection made");
  com_login();

  int16_t control = Open(cat_paths.work[0], FIO_INPUT);
  char line[FIO_LINE_MAX + 1];
  for (int k = 1; k <= count; k++) {
    if (Lineinput(control, line) <= 0) break;
    send_one(k, std::atol(line));
  }
  Close(control);
  Kill(plain(cat_paths.work[0]));
  com_wait(1);
  com_send("DONE\r");
  com_disconnect();
  clear_marks();
  com_chain_back();
}
