// QOBCOMM, the modem program: builds the transmission files of the marked
// prepared lists, initialises a Hayes modem, dials the supplier, logs in,
// sends every file (announce line, XMODEM-1K, the receiver's reference
// number), marks each list as transmitted, hangs up, clears the copy and
// transmit marks and returns to the list manager.
#pragma once

#include <cstdint>

// The baud rate of the run after clamping (1200..2400, else 2400).
extern int32_t com_baud;

int com_main(int argc, char** argv);

// Opens the port, initialises the modem and dials until connected; a dial
// failure asks whether to try again (N or ESC ends the run).
void com_init_modem_and_dial();
// USERID? / TASK?; a failure ends the run.
void com_login();
// +++, ATH0 and the reset string; closes the port.
void com_disconnect();

// The login answer: "$$", the customer number, "QOBCDROM", the baud rate,
// the program version, CR.
void com_login_answer(char* out, int size);

// Marks the list of transmission file `number` (its directory record hint,
// its list number) as sent with the receiver's 8-character reference:
// transmit mark blank, 'x', the reference; in the list file (when it exists)
// and in the directory record that carries that list number. 0 when the
// directory no longer holds the list.
int com_mark_sent(int32_t record, int32_t list_number, const char reference[8]);
