// Keyboard poll, key tables and the program-wide insert mode.
#include "lib/screen/kbd.h"

#include <cstring>

#include "lib/screen/keytables.h"
#include "platform/platform.h"

namespace {
// Delivers keys one at a time, translates extended keys to exit key codes, and keeps the insert
// mode. Poll and wait share a single held key, which either one takes and clears before asking the
// platform. An exit code comes from building the four key tables and searching them in turn.
int g_insert_mode = 'I';
}

namespace {
int held_key = 0;  // a key handed back by kbd_unget, read before the keyboard
}

int kbd_poll() {
  if (held_key > 0) {
    int key = held_key;
    held_key = 0;
    return key;
  }
  return plat_kbd_poll();
}

int kbd_wait() {
  if (held_key > 0) {
    int key = held_key;
    held_key = 0;
    return key;
  }
  return plat_kbd_wait();
}

void kbd_unget(int key) {
  // There is one slot, so a second key handed back before the next read replaces the first. The 0
  // of an empty poll is ignored and leaves a held key in place.
  if (key > 0) held_key = key;
}

void kbd_discard() {
  // Polling through kbd_poll drops a held key too.
  while (kbd_poll() > 0) {
  }
}

const uint8_t* kbd_f11_f12_codes() {
  static const uint8_t codes[8] = {152, 153, 162, 163, 172, 173, 182, 183};
  return codes;
}

void kbd_build_tables(KeyTable tables[KBD_TABLES]) {
  static const uint8_t plain[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 0, 0,
                                  72, 80, 75, 77, 71, 79, 73, 81, 82, 83};
  static const uint8_t shift[] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 0, 0, 15};
  static const uint8_t ctrl[] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 0, 0,
                                 115, 116, 119, 117, 132, 118, 114};
  static const uint8_t alt[] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 0, 0};
  static const char* const letters[KBD_TABLES] = {"1234567890!@UDLRHNPQI~", "1234567890!@T",
                                                  "1234567890!@LRHNPQS", "1234567890!@"};
  static const uint8_t* const codes[KBD_TABLES] = {plain, shift, ctrl, alt};
  const uint8_t* f11 = kbd_f11_f12_codes();
  for (int t = 0; t < KBD_TABLES; t++) {
    tables[t].letters = letters[t];
    tables[t].count = (int)strlen(letters[t]);
    // Letters and codes pair up by index, so each code list needs an entry for every letter. The
    // copy brings zeros into slots 10 and 11, so the F11 and F12 codes must be stored after it.
    memcpy(tables[t].scan, codes[t], tables[t].count);
    tables[t].scan[10] = f11[2 * t];
    tables[t].scan[11] = f11[2 * t + 1];
  }
}

int kbd_lookup(const KeyTable tables[KBD_TABLES], int key, int* table) {
  if (key < KBD_EXTENDED || key > KBD_EXTENDED + 255) return 0;
  int scan = key - KBD_EXTENDED;
  for (int t = 0; t < KBD_TABLES; t++) {
    for (int i = 0; i < tables[t].count; i++) {
      if (tables[t].scan[i] == scan) {
        if (table) *table = t;
        // No table letter is 0, which leaves 0 free to mean not found.
        return (unsigned char)tables[t].letters[i];
      }
    }
  }
  return 0;
}

int kbd_exit_code(int key) {
  KeyTable tables[KBD_TABLES];
  kbd_build_tables(tables);
  int t = 0;
  int letter = kbd_lookup(tables, key, &t);
  // Ctrl-Left is 371, scan code 115: it matches 'L' (76) in table 2 and gives 276. Plain
  // characters such as ENTER give -1.
  return letter ? letter + 100 * t : -1;
}

int ent_insert_mode(int mode) {
  if (mode == 'I' || mode == 'i') g_insert_mode = 'I';
  else if (mode == 'O' || mode == 'o') g_insert_mode = 'O';
  else if (mode == 'T' || mode == 't') g_insert_mode = g_insert_mode == 'I' ? 'O' : 'I';
  return g_insert_mode;
}
