// The field-entry editor.
#include "lib/screen/ent.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/screen/err.h"
#include "lib/screen/kbd.h"
#include "lib/screen/keytables.h"
#include "lib/screen/txt.h"
#include "lib/screen/vid.h"
#include "platform/platform.h"

char ent_text[ENT_TEXT_MAX + 1];
int ent_numeric;
uint8_t ent_value8;
int16_t ent_value16;
int32_t ent_value32;
double ent_value_double;
int ent_exit_code;
int ent_empty_exit;

namespace {

constexpr int kPartMax = 132;  // characters of each part
constexpr uint8_t kFillerGlyph = 249;

// Survives the individual loads: load_preset works on a copy, so ctrl-U can start again from the
// same text. ent_field empties it once the entry has ended.
char g_preset[ENT_TEXT_MAX + 1];

const char* const kTooShort = "too short";
const char* const kTooLong = "too long";
const char* const kPointRequired = "decimal point or <ENTER> required";

// Cuts a preset at its first byte outside 32..126, to 132 characters, and
// trims its trailing blanks.
void normalise_preset(char* p) {
  int i = 0;
  while (i < kPartMax && (unsigned char)p[i] >= 32 && (unsigned char)p[i] <= 126) i++;
  // The scan stops at index 132 at the latest, so the NUL fits a buffer of ENT_TEXT_MAX + 1 bytes.
  p[i] = 0;
  while (i > 0 && p[i - 1] == ' ') p[--i] = 0;
}

// Exit letters of one F or X section, split by table (plain, shift, ctrl, alt).
struct KeySection {
  char part[KBD_TABLES][ENT_TEXT_MAX + 1];
  bool has(int table, int letter) const {
    // strchr also finds the terminating NUL, so without the test a letter of 0 would count as
    // listed.
    return letter != 0 && strchr(part[table], letter) != nullptr;
  }
};

// Cuts text at the first c: text keeps what precedes it, the rest goes to
// out (empty when there is no c). Returns whether c was found.
bool cut(char* text, int c, char* out) {
  char* p = strchr(text, c);
  if (!p) {
    out[0] = 0;
    return false;
  }
  *p = 0;
  // out must be as large as text, since everything after c moves there.
  strcpy(out, p + 1);
  return true;
}

// Cuts from the last marker back to the first, so the letters must stand in the order plain, s, c,
// a. "1@s0c!a2" gives alt "2", then ctrl "!", then shift "0", and leaves "1@" for the plain table.
void parse_section(char* text, KeySection* s) {
  cut(text, 'a', s->part[3]);
  cut(text, 'c', s->part[2]);
  cut(text, 's', s->part[1]);
  strcpy(s->part[0], text);
}

// State of the one running field. ent_field clears it with memset, so its members must stay plain
// data.
struct Editor {
  // options
  char flags[ENT_TEXT_MAX + 1];
  char extra[ENT_TEXT_MAX + 1];  // the '/' section
  KeySection fsec, xsec;
  bool has(int c) const { return strchr(flags, c) != nullptr; }
  bool opt_edit, opt_homeend, opt_kfull, opt_atend, opt_autoexit, opt_nocursor, opt_blankclear,
      opt_tilde, opt_restore, opt_yesno, opt_numeric;
  bool right_just;
  // geometry (relative to the window)
  int row, col, maxlen, minlen, decimal, decimals, width;
  // contents
  char ipart[kPartMax + 2], dpart[kPartMax + 2];
  // Characters in use and insertion point of each part. clamp_state keeps 0 <= position <= length,
  // with maxlen and decimals as the capacities.
  int ilen, dlen, ipos, dpos;
  char active;  // 'L' integer part, 'R' decimal part
  uint8_t ifill, dfill, mask;
  bool insert;
  int shape_start, shape_end;
  uint8_t saved[2 * 256];
  // Set by the key handlers and shown after the redraw, so the field already has its new contents
  // when the notice appears.
  const char* message;
  // result
  bool done;
  int code;
  bool empty_exit;
};

Editor g;

bool empty_field() { return g.ilen == 0 && g.dlen == 0; }

// In the integer part the cursor counts as being at the end only while no decimals follow.
bool at_end() {
  return g.active == 'R' ? g.dpos == g.dlen : (g.ipos == g.ilen && g.dlen == 0);
}

// Runs after a preset load and after each key. Lengths are cut before positions, because the
// positions are checked against them. It also writes the terminators, which the key handlers leave
// out.
void clamp_state() {
  if (g.ilen > g.maxlen) g.ilen = g.maxlen;
  if (g.ilen < 0) g.ilen = 0;
  if (g.dlen > g.decimals) g.dlen = g.decimals;
  if (g.dlen < 0) g.dlen = 0;
  if (g.ipos > g.ilen) g.ipos = g.ilen;
  if (g.ipos < 0) g.ipos = 0;
  if (g.dpos > g.dlen) g.dpos = g.dlen;
  if (g.dpos < 0) g.dpos = 0;
  g.ipart[g.ilen] = 0;
  g.dpart[g.dlen] = 0;
  if (!g.decimal) g.active = 'L';
}

// Cells left free before the digits of a right-justified field. With maxlen 5 and two digits it is
// 3; with minlen 4 it is 1, because the minimum reserves its cells before they are filled.
int int_offset() {
  if (!g.right_just) return 0;
  int used = g.ilen > g.minlen ? g.ilen : g.minlen;
  int off = g.maxlen - used;
  return off < 0 ? 0 : off;
}

void draw(uint8_t ifill, uint8_t dfill) {
  // The width is at most 132 + 1 + 132 = 265, so these 270 bytes also hold the NUL.
  char image[ENT_TEXT_MAX * 2 + 4];
  int w = g.width;
  memset(image, ifill, w);
  int off = int_offset();
  for (int i = 0; i < g.ilen && off + i < w; i++) image[off + i] = g.mask ? (char)g.mask : g.ipart[i];
  if (g.decimal) {
    // Right-justified, the point stays in cell maxlen and the digits move towards it.
    // Left-justified, it follows the digits, but never stands before cell minlen.
    int point = g.right_just ? g.maxlen : (g.ilen > g.minlen ? g.ilen : g.minlen);
    int p = point;
    if (p < w) image[p++] = '.';
    for (int i = 0; i < g.decimals && p < w; i++, p++)
      image[p] = i < g.dlen ? (g.mask ? (char)g.mask : g.dpart[i]) : (char)dfill;
    for (; p < w; p++) image[p] = ' ';
  }
  image[w] = 0;
  vid_printf_at(g.row, g.col, "%-*.*s", w, w, image);
}

void place_cursor() {
  int c = g.col + int_offset();
  // The decimal part is entered only with the integer minimum reached, so the point stands
  // directly behind ilen and the + 1 steps over it.
  c += g.active == 'R' ? g.ilen + 1 + g.dpos : g.ipos;
  const WindowEntry& e = vid_window_table[vid_current_window()];
  int last = e.right - e.left;
  vid_locate(g.row, c > last ? last : c);  // a field that ends at the window's edge
}

void show_message() {
  if (g.message) {
    const char* m = g.message;
    g.message = nullptr;
    err_notice("%s", m);
  }
}

void set_shape() {
  if (g.opt_edit && !g.insert) vid_cursor_shape(0, g.shape_end);
  else vid_cursor_shape(g.shape_start, g.shape_end);
}

void load_preset() {
  g.ifill = g.dfill = kFillerGlyph;
  if (g.has('o')) g.ifill = g.dfill = ' ';
  // Tested after 'o', so with both options the integer part is filled with blanks and the decimals
  // with zeros.
  if (g.has('0')) g.dfill = '0';
  g.mask = g.has('*') ? '*' : 0;
  g.ilen = g.dlen = g.ipos = g.dpos = 0;
  g.active = 'L';
  char p[ENT_TEXT_MAX + 1];
  snprintf(p, sizeof p, "%s", g_preset);
  normalise_preset(p);
  int len = (int)strlen(p);
  bool start_at_front = g.opt_edit && !g.opt_atend;
  const char* point = g.decimal ? strchr(p, '.') : nullptr;
  // Decimals are loaded only if the integer part fits and reaches its minimum. "1.234" with two
  // decimals gives at = 1 and after = 3, so "1" and "23" stay and the cut is reported as too long.
  if (point) {
    int at = (int)(point - p);
    int after = len - at - 1;
    if (at > g.maxlen) {
      memcpy(g.ipart, p, g.maxlen);
      g.ilen = g.ipos = g.maxlen;
      g.message = kPointRequired;
    } else if (at < g.minlen) {
      memcpy(g.ipart, p, at);
      g.ilen = g.ipos = at;
      g.message = kTooShort;
    } else if (after > g.decimals) {
      memcpy(g.ipart, p, at);
      g.ilen = g.ipos = at;
      memcpy(g.dpart, point + 1, g.decimals);
      g.dlen = g.dpos = g.decimals;
      g.active = 'R';
      g.message = kTooLong;
    } else {
      memcpy(g.ipart, p, at);
      g.ilen = g.ipos = at;
      memcpy(g.dpart, point + 1, after);
      g.dlen = g.dpos = after;
      g.active = 'R';
      // Only a preset that fitted puts the cursor at the front; after a cut it stays behind the
      // text that was kept.
      if (start_at_front) {
        g.active = 'L';
        g.ipos = 0;
      }
    }
  } else if (len > g.maxlen) {
    memcpy(g.ipart, p, g.maxlen);
    g.ilen = g.ipos = g.maxlen;
    g.message = g.decimal ? kPointRequired : kTooLong;
  } else {
    memcpy(g.ipart, p, len);
    g.ilen = g.ipos = len;
    // A preset below the minimum keeps the cursor behind its text, ready for the missing
    // characters.
    if (len >= g.minlen && start_at_front) g.ipos = 0;
  }
  clamp_state();
  draw(g.ifill, g.dfill);
  show_message();
}

// Only records the outcome; the loop in ent_field stops once the current key has been handled.
// Code 0 stands for ENTER and for the automatic exit.
void finish(int code, bool empty) {
  g.done = true;
  g.code = code;
  g.empty_exit = empty;
}

// In the integer part: leading blanks go unless the '/' section allows
// blanks; below the minimum the decimal part is emptied.
void after_integer_delete() {
  if (!strchr(g.extra, ' ')) {
    int lead = 0;
    while (lead < g.ilen && g.ipart[lead] == ' ') lead++;
    if (lead > 0) {
      // Deleting the a of "a bc" leaves " bc", and the blank then goes too, giving "bc". The
      // cursor moves back with the text.
      memmove(g.ipart, g.ipart + lead, g.ilen - lead);
      g.ilen -= lead;
      g.ipos = g.ipos > lead ? g.ipos - lead : 0;
    }
  }
  if (g.ilen < g.minlen) g.dlen = g.dpos = 0;
}

// Needs 0 <= at < *len. For the last character nothing moves and only the length shrinks.
void delete_at(char* part, int* len, int at) {
  memmove(part + at, part + at + 1, *len - at - 1);
  (*len)--;
}

// ENTER, TAB and ESC: X letter on an empty field, F letter, or message.
void ending_key(int letter, const char* not_allowed) {
  // The X section is asked first, so a key listed in both sections ends an empty field whatever
  // the minimum is, and a filled one only from the minimum on.
  if (empty_field() && g.xsec.has(0, letter)) finish(letter, true);
  else if (g.fsec.has(0, letter)) {
    if (g.ilen < g.minlen) g.message = kTooShort;
    else finish(letter, false);
  } else {
    g.message = not_allowed;
  }
}

void control_key(int key) {
  switch (key) {
    case KBD_BACKSPACE:
      if (g.active == 'L') {
        // At the front, 'B' in the X section ends the entry even when the field holds text, and
        // the empty exit then drops that text.
        if (g.ipos == 0) {
          if (g.xsec.has(0, 'B')) finish('B', true);
          else if (g.fsec.has(0, 'B')) {
            if (g.ilen < g.minlen) g.message = kTooShort;
            else finish('B', false);
          }
        } else {
          delete_at(g.ipart, &g.ilen, g.ipos - 1);
          g.ipos--;
          after_integer_delete();
        }
      } else if (g.dpos == 0) {
        // At the start of the decimals BACKSPACE only crosses the point; the decimals stay.
        g.active = 'L';
        g.ipos = g.ilen;
      } else {
        delete_at(g.dpart, &g.dlen, g.dpos - 1);
        g.dpos--;
      }
      break;
    case KBD_ENTER:
      // ENTER needs no letter in the F section. A 'C' in the X section gives an empty field the
      // code 'C' instead of 0.
      if (empty_field() && g.xsec.has(0, 'C')) finish('C', true);
      else if (g.ilen < g.minlen) g.message = kTooShort;
      else finish(0, false);
      break;
    case KBD_TAB:
      ending_key('T', "TAB not allowed");
      break;
    case KBD_ESC:
      ending_key('E', "ESC not allowed");
      break;
    case KBD_CTRL_U:
      load_preset();
      return;
    case KBD_CTRL_W:
      // Does not ask whether the field is empty, so typed text is dropped. Without 'W' the key
      // does nothing.
      if (g.xsec.has(0, 'W')) {
        err_notice("entry aborted");
        finish('W', true);
      }
      break;
    default:
      return;
  }
}

// Answers through *ch as well: a letter may come back in upper case, and 0 means that the key is
// ignored without a beep. The '/' section is asked first and so overrides the other options.
bool accepted(int* ch) {
  int c = *ch;
  bool first = g.active == 'L' && g.ipos == 0;
  const char* msg = nullptr;
  if (strchr(g.extra, c)) return true;
  if (c == ' ' && first) {
    *ch = 0;  // ignored without a sound
    return false;
  }
  if (c == '~') {
    if (g.opt_tilde) return true;
    *ch = 0;
    return false;
  }
  if (g.has('a')) return true;
  if (c >= 'a' && c <= 'z') {
    // Without 'a' letters are folded before the yes/no test, so "y" is stored as "Y". The second
    // look lets a lower-case key match an upper-case letter of the '/' section.
    c -= 32;
    *ch = c;
    if (strchr(g.extra, c)) return true;
  }
  if (g.has('A')) return true;
  if (g.opt_yesno) {
    if (c == 'Y' || c == 'N') return true;
    msg = "key Y or N";
  }
  // Yes/no and numeric add up: with both, Y, N and digits pass, and a refusal reads "not numeric".
  if (g.opt_numeric) {
    if (c >= '0' && c <= '9') return true;
    msg = "not numeric";
  }
  if (c == '-' && first && g.has('-')) return true;
  g.message = msg;
  return false;
}

// Needs *pos < limit, which printable_key checks. Inserting x at the front of "abc" with limit 3
// gives n = 2: "ab" moves up, the c is lost and the part becomes "xab". Overwriting lengthens the
// part only at its end.
void insert_char(char* part, int* len, int* pos, int limit, char c) {
  if (g.insert) {
    int n = *len < limit ? *len : limit - 1;  // a full part drops its last character
    memmove(part + *pos + 1, part + *pos, n - *pos);
    part[*pos] = c;
    *len = n + 1;
  } else {
    part[*pos] = c;
    if (*pos == *len) (*len)++;
  }
  (*pos)++;
}

void printable_key(int key) {
  int c = key;
  // Clears the field and goes on with the blank, which accepted then ignores unless the '/'
  // section lists it.
  if (c == ' ' && g.active == 'L' && g.ipos == 0 && g.opt_blankclear) {
    g.ilen = g.dlen = g.ipos = g.dpos = 0;
    draw(g.ifill, g.dfill);
  }
  // Handled before the room test, so the point is still taken when the integer part is full.
  if (c == '.' && g.decimal && g.active == 'L') {
    if (g.ipos < g.minlen) {
      g.message = kTooShort;
      return;
    }
    // The cursor decides where the integer part ends: a point typed after the 12 of "1234" drops
    // the 34 and the old decimals.
    g.ilen = g.ipos;
    g.dlen = g.dpos = 0;
    g.active = 'R';
    if (g.opt_autoexit && g.decimals == 0) finish(0, false);
    return;
  }
  // At the capacity of a part there is no room in either mode. In insert mode a full part also
  // refuses characters unless 'k' permits losing the last one.
  bool room = g.active == 'L'
                  ? !(g.ipos >= g.maxlen || (g.insert && !g.opt_kfull && g.ilen >= g.maxlen))
                  : !(g.dpos >= g.decimals || (g.insert && !g.opt_kfull && g.dlen >= g.decimals));
  if (!room) {
    g.message = (g.active == 'L' && g.decimal) ? kPointRequired : kTooLong;
    return;
  }
  if (!accepted(&c)) {
    if (c != 0 && !g.message) vid_beep();
    return;
  }
  if (g.active == 'L') insert_char(g.ipart, &g.ilen, &g.ipos, g.maxlen, (char)c);
  else insert_char(g.dpart, &g.dlen, &g.dpos, g.decimals, (char)c);
  if (g.opt_autoexit) {
    // Without decimals the cursor counts and not the length, so overwriting a full preset ends
    // only after its last cell.
    if (g.decimal ? g.dlen >= g.decimals && g.decimals > 0 : g.ipos >= g.maxlen) finish(0, false);
  }
}

// Editing keys under 'i' or 'j'; false when the key cannot act here.
bool editing_key(int letter) {
  // A movement or delete key with nothing to do returns false, and extended_key then looks it up
  // as an exit key.
  switch (letter) {
    case 'L':
      if (g.active == 'R') {
        if (g.dpos > 0) g.dpos--;
        else {
          g.active = 'L';
          g.ipos = g.ilen;
        }
        return true;
      }
      if (g.ipos == 0) return false;
      g.ipos--;
      return true;
    case 'R':
      if (g.active == 'R') {
        if (g.dpos >= g.dlen) return false;
        g.dpos++;
        return true;
      }
      if (g.ipos < g.ilen) {
        g.ipos++;
        return true;
      }
      // Stepping over the point needs the integer minimum, as typing the point does.
      if (g.decimal && g.ilen >= g.minlen) {
        g.active = 'R';
        g.dpos = 0;
        return true;
      }
      return false;
    case 'H':
      // Already at the start Home has nothing to do and ends the entry, so
      // that a Home key of the F section works on a field with text.
      if (!g.opt_homeend || at_end() || (g.active == 'L' && g.ipos == 0)) return false;
      g.active = 'L';
      g.ipos = 0;
      return true;
    case 'N':
      if (!g.opt_homeend || at_end()) return false;
      if (g.decimal && g.ilen >= g.minlen) {
        g.active = 'R';
        g.dpos = g.dlen;
      } else {
        g.active = 'L';
        g.ipos = g.ilen;
      }
      return true;
    case '~':
      if (g.active == 'R') {
        if (g.dpos >= g.dlen) return false;
        delete_at(g.dpart, &g.dlen, g.dpos);
        return true;
      }
      if (g.ipos >= g.ilen) return false;
      delete_at(g.ipart, &g.ilen, g.ipos);
      after_integer_delete();
      return true;
    case 'I':
      // With 'I' listed as an exit key, Ins is passed on at the end of the text and still toggles
      // the mode elsewhere.
      if ((g.fsec.has(0, 'I') || g.xsec.has(0, 'I')) && at_end()) return false;
      g.insert = ent_insert_mode('T') == 'I';
      set_shape();
      return true;
  }
  return false;
}

void extended_key(const KeyTable tables[KBD_TABLES], int key) {
  // Pairs with edit_letters by index: 75 and 77 step left and right, 71 and 79 go to the start and
  // the end, 82 toggles insert mode and 83 deletes.
  static const uint8_t edit_scan[] = {75, 77, 71, 79, 82, 83};
  static const char edit_letters[] = "LRHNI~";
  if (g.opt_edit) {
    for (int i = 0; i < 6; i++) {
      if (key - KBD_EXTENDED == edit_scan[i]) {
        if (editing_key(edit_letters[i])) return;
        break;
      }
    }
  }
  int table = 0;
  int letter = kbd_lookup(tables, key, &table);
  if (!letter) return;
  // Hundreds tell the tables apart: '0' is 48 and gives 148 under shift, '2' is 50 and gives 350
  // under alt.
  int code = letter + 100 * table;
  if (g.xsec.has(table, letter) && g.active == 'L' && empty_field()) finish(code, true);
  else if (g.fsec.has(table, letter)) {
    if (g.ilen < g.minlen) g.message = kTooShort;
    else finish(code, false);
  }
}

// Decimal conversion that stops at the type's limits instead of wrapping.
long long saturated(const char* text, long long lo, long long hi) {
  const char* p = text;
  bool negative = *p == '-';
  if (negative) p++;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Capping at each step keeps v small however long the text is. For 99999 and hi = 32767 it
    // ends at 32768, returned as 32767; the extra 1 lets a negative value reach lo.
    if (v > hi + 1) v = hi + 1;  // enough to saturate either sign
  }
  if (negative) v = -v;
  return v < lo ? lo : (v > hi ? hi : v);
}

// An empty text and a lone '-' pass and so count as numbers with the value 0. Only integer digits
// from the first nonzero one on count towards the 38.
bool is_number(const char* t) {
  int points = 0, significant = 0;
  bool leading = true, in_int = true;
  for (int i = 0; t[i]; i++) {
    char c = t[i];
    if (c == '-' && i == 0) continue;
    if (c == '.') {
      if (++points > 1) return false;
      in_int = false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (in_int) {
      if (c != '0') leading = false;
      if (!leading) significant++;
    }
  }
  return significant <= 38;
}

void build_results() {
  ent_text[0] = 0;
  ent_numeric = 0;
  ent_value8 = 0;
  ent_value16 = 0;
  ent_value32 = 0;
  ent_value_double = 0;
  ent_exit_code = g.code;
  ent_empty_exit = g.empty_exit ? 1 : 0;
  if (g.empty_exit) return;
  memcpy(ent_text, g.ipart, g.ilen);
  int n = g.ilen;
  // The point is returned even when no decimals were typed: 7 in a "#.##" field gives "7.".
  if (g.decimal && n + 1 + g.dlen <= ENT_TEXT_MAX) {
    ent_text[n++] = '.';
    memcpy(ent_text + n, g.dpart, g.dlen);
    n += g.dlen;
  }
  ent_text[n] = 0;
  if (is_number(ent_text)) {
    ent_numeric = 1;
    ent_value16 = (int16_t)saturated(ent_text, INT16_MIN, INT16_MAX);
    ent_value32 = (int32_t)saturated(ent_text, INT32_MIN, INT32_MAX);
    ent_value8 = (uint8_t)(ent_value16 & 0xFF);
    ent_value_double = strtod(ent_text, nullptr);
  }
}

}  // namespace

char* ent_preset(const char* fmt, ...) {
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(g_preset, sizeof g_preset, fmt, args);
    va_end(args);
    if (n < 0) g_preset[0] = 0;
    normalise_preset(g_preset);
  }
  return g_preset;
}

// Works in a fixed order: the options decide justification and decimals, these shape the geometry,
// and only then are the cells saved, the preset drawn and keys read. The results are built last,
// from what is left in g.
int ent_field(int row, int col, int maxlen, int minlen, const char* options) {
  int win = vid_current_window();
  memset(&g, 0, sizeof g);
  // Options: cut at '/', then 'X', then 'F'.
  char opts[ENT_TEXT_MAX + 1];
  snprintf(opts, sizeof opts, "%.132s", options ? options : "");
  char xtext[ENT_TEXT_MAX + 1], ftext[ENT_TEXT_MAX + 1];
  // The '/' section is cut first, so it may itself contain X or F; the F section must stand before
  // the X section. "#lFEXE/-/" gives extra "-/", X keys "E", F keys "E" and flags "#l".
  cut(opts, '/', g.extra);
  cut(opts, 'X', xtext);
  cut(opts, 'F', ftext);
  strcpy(g.flags, opts);
  parse_section(ftext, &g.fsec);
  parse_section(xtext, &g.xsec);

  g.opt_homeend = g.has('j');
  g.opt_edit = g.has('i') || g.opt_homeend;
  g.opt_kfull = g.has('k');
  g.opt_atend = g.has('e');
  g.opt_autoexit = g.has('I');
  g.opt_nocursor = g.has('c');
  g.opt_blankclear = g.has('_');
  g.opt_tilde = g.has('~') || strchr(g.extra, '~');
  g.opt_restore = g.has('R');
  g.opt_yesno = g.has('Y') || g.has('N');
  g.opt_numeric = g.has('#') || g.has('0');
  const char* point = strchr(g.flags, '.');
  g.decimal = point ? 1 : 0;
  if (point) {
    for (const char* p = point + 1; *p; p++) g.decimals += (*p == '#' || *p == '0');
  }
  const char* l = strrchr(g.flags, 'l');
  const char* r = strrchr(g.flags, 'r');
  // The later of 'l' and 'r' decides; with neither, numeric fields are right-justified.
  g.right_just = (l || r) ? (r > l) : g.opt_numeric;

  // Geometry.
  const WindowEntry& e = vid_window_table[win];
  int h = e.bottom - e.top + 1, w = e.right - e.left + 1;
  if (row < 0 || row >= h) row = vid_cursor_row();
  if (col < 0 || col >= w) col = vid_cursor_col();
  if (row >= h) {
    // The pending-scroll row: scroll now so that the field lies in the window.
    vid_scroll_window(0, h - 1, 0, w - 1, 1);
    row = h - 1;
  }
  if (col > w) col = w;
  g.row = row;
  g.col = col;
  if (maxlen < 0) maxlen = 0;
  int asked = maxlen;
  if (maxlen > kPartMax) maxlen = kPartMax;
  if (col + maxlen > w) maxlen = w - col;
  if (minlen < 0) minlen = 0;
  if (g.decimals > kPartMax) g.decimals = kPartMax;
  g.width = maxlen + g.decimal + g.decimals;
  // Point and decimals are dropped together: 20 characters and two decimals at column 60 need 60 +
  // 23 = 83 of 80 columns, so only the 20 remain.
  if (col + g.width > w) {
    g.decimal = g.decimals = 0;
    g.width = maxlen;
  }
  g.maxlen = maxlen;
  // A left-justified text field keeps a minimum above its maximum, unless
  // the maximum was cut here.
  if (minlen > maxlen && (g.right_just || g.decimal || asked >= minlen)) minlen = maxlen;
  g.minlen = minlen;

  g.shape_start = vid_cursor_start();
  g.shape_end = vid_cursor_end();
  g.insert = g.opt_edit && ent_insert_mode(0) == 'I';
  set_shape();

  // Must come before load_preset draws over these cells. At least one column is saved, even for a
  // field of width 0.
  vid_save_rect(g.saved, e.top + g.row, e.top + g.row, e.left + g.col,
                e.left + g.col + (g.width > 0 ? g.width : 1) - 1);
  load_preset();
  if (g.has('t')) kbd_discard();

  KeyTable tables[KBD_TABLES];
  kbd_build_tables(tables);
  while (!g.done) {
    place_cursor();
    if (!g.opt_nocursor) vid_cursor_visible(1);
    int key = kbd_wait();
    if (!g.opt_nocursor) vid_cursor_visible(0);
    if (key >= 1 && key <= 31) control_key(key);
    else if (key >= 32 && key <= 126) printable_key(key);
    else if (key >= 256 && key <= 511) extended_key(tables, key);
    else if (key >= 512) vid_beep();
    clamp_state();
    if (!g.done) {
      draw(g.ifill, g.dfill);
      show_message();
    }
  }

  vid_cursor_shape(g.shape_start, g.shape_end);
  g_preset[0] = 0;
  if (g.empty_exit) {
    g.ilen = g.dlen = 0;
    if (g.opt_restore && g.width > 0) {
      vid_restore_rect(e.top + g.row, e.top + g.row, e.left + g.col, e.left + g.col + g.width - 1,
                       g.saved);
    } else {
      vid_printf_at(g.row, g.col, "%*s", g.width, "");
    }
  } else {
    // An empty yes/no field gets its default after the loop, so it is drawn and returned like a
    // typed answer. With both letters given, Y wins.
    if (g.opt_yesno && empty_field()) {
      g.ipart[0] = g.has('Y') ? 'Y' : 'N';
      g.ilen = 1;
      clamp_state();
    }
    // The last drawing replaces the fillers: missing decimals show as zeros, while ent_text keeps
    // what was typed.
    draw(' ', '0');
  }
  vid_locate(g.row, g.col);
  vid_cursor_visible(0);  // also under 'c', which never touched it
  build_results();
  return ent_empty_exit;
}
