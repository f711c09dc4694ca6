// Terminal input bytes -> key values of DOS function 06h (256 + scan code
// for an extended key). Covers the sequences of xterm and its descendants,
// VT220, rxvt and the Linux console, with xterm modifier parameters.
#include <cstring>

#include "platform/plat_internal.h"

namespace {

enum Base {
  K_NONE, K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGUP, K_PGDN, K_INS, K_DEL,
  K_F1,  // K_F1 + 0..11: F1..F12
};

constexpr int SHIFT = 1, ALT = 2, CTRL = 4;

int is_fkey(int key) {
  const int s = key - 256;
  return key > 256 && ((s >= 59 && s <= 68) || (s >= 84 && s <= 113) || (s >= 152 && s <= 153) ||
                       (s >= 162 && s <= 163) || (s >= 172 && s <= 173) || (s >= 182 && s <= 183));
}

// Number 1..12 of a function key value, any modifier.
int fkey_number(int key) {
  const int s = key - 256;
  if (s >= 59 && s <= 68) return s - 58;
  if (s >= 84 && s <= 113) return (s - 84) % 10 + 1;
  return 9 + s % 10;  // 152/153, 162/163, 172/173, 182/183 -> 11/12
}

int fkey(int n, int mods) {
  // The BIOS gives alt precedence over ctrl, and ctrl over shift.
  const int row = (mods & ALT) ? 3 : (mods & CTRL) ? 2 : (mods & SHIFT) ? 1 : 0;
  static const int kBase[4] = {59, 84, 94, 104};
  static const int kF11[4] = {152, 162, 172, 182};
  if (n <= 10) return 256 + kBase[row] + n - 1;
  return 256 + kF11[row] + n - 11;
}

int key_of(int base, int mods) {
  if (base >= K_F1) return fkey(base - K_F1 + 1, mods);
  static const int kPlain[] = {0, 72, 80, 75, 77, 71, 79, 73, 81, 82, 83};
  static const int kCtrl[] = {0, 72, 80, 115, 116, 119, 117, 132, 118, 82, 83};
  if (base <= K_NONE || base > K_DEL) return 0;
  return 256 + ((mods & CTRL) ? kCtrl[base] : kPlain[base]);
}

// xterm modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
int mods_of(int param) {
  if (param < 2) return 0;
  int bits = param - 1;
  return (bits & 7) | ((bits & 8) ? ALT : 0);
}

int letter_base(unsigned char f) {
  switch (f) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'H': return K_HOME;
    case 'F': return K_END;
    case 'P': return K_F1;
    case 'Q': return K_F1 + 1;
    case 'R': return K_F1 + 2;
    case 'S': return K_F1 + 3;
    default: return K_NONE;
  }
}

// VT220 "CSI n ~" numbers, and the rxvt/Linux console shifted function keys.
int tilde_base(int n, int* extra_mods) {
  *extra_mods = 0;
  switch (n) {
    case 1: case 7: return K_HOME;
    case 2: return K_INS;
    case 3: return K_DEL;
    case 4: case 8: return K_END;
    case 5: return K_PGUP;
    case 6: return K_PGDN;
    case 11: case 12: case 13: case 14: case 15: return K_F1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return K_F1 + n - 12;
    case 23: case 24: return K_F1 + n - 13;
    case 25: case 26: *extra_mods = SHIFT; return K_F1 + n - 23;   // shift-F3, F4
    case 28: case 29: *extra_mods = SHIFT; return K_F1 + n - 24;   // shift-F5, F6
    case 31: case 32: case 33: case 34: *extra_mods = SHIFT; return K_F1 + n - 25;
    default: return K_NONE;
  }
}

int decode_one(const unsigned char* s, size_t len, bool final, size_t* used);

struct TermString {
  std::string bytes;
  int key;
};
std::vector<TermString> g_term_strings;

// A complete UTF-8 character -> CP437 byte; 0 when it has none.
int utf8_key(const unsigned char* s, size_t len, bool final, size_t* used) {
  const unsigned char c = s[0];
  size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (need == 1 || c >= 0xF8) {
    *used = 1;
    return 0;
  }
  if (len < need) {
    for (size_t i = 1; i < len; i++)
      if ((s[i] & 0xC0) != 0x80) {
        *used = i;
        return 0;
      }
    if (!final) return -1;
    *used = len;
    return 0;
  }
  uint32_t cp = c & (0x7F >> need);
  for (size_t i = 1; i < need; i++) {
    if ((s[i] & 0xC0) != 0x80) {
      *used = i;
      return 0;
    }
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  *used = need;
  int b = plat_cp437_from_codepoint(cp);
  return b > 0 ? b : 0;
}

// ESC [ ... : a control sequence. s points at the byte after '['.
int csi_key(const unsigned char* s, size_t len, bool final, size_t* used) {
  // Linux console F1-F5: ESC [ [ A .. E
  if (len >= 1 && s[0] == '[') {
    if (len < 2) {
      if (!final) return -1;
      *used = 3;
      return 0;
    }
    *used = 4;
    return s[1] >= 'A' && s[1] <= 'E' ? fkey(s[1] - 'A' + 1, 0) : 0;
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  bool digits = false, odd = false;
  size_t i = 0;
  for (; i < len; i++) {
    const unsigned char c = s[i];
    if (c >= '0' && c <= '9') {
      if (count < 4 && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      count++;
      digits = false;
    } else if (c == ':' || (c >= 0x3C && c <= 0x3F)) {
      odd = true;  // sub-parameters, private parameters: mouse reports, replies
    } else if (c == '$' && !odd) {
      break;  // rxvt ends shifted keys with '$'
    } else if (c >= 0x20 && c <= 0x2F) {
      odd = true;  // intermediates
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      // Not part of a sequence: drop what came so far, decode c afresh.
      *used = 2 + i;
      return 0;
    }
  }
  if (i == len) {
    if (!final) return -1;
    *used = 2 + len;
    return 0;
  }
  if (digits || count > 0) count++;
  *used = 2 + i + 1;
  if (odd) return 0;
  const unsigned char f = s[i];
  const int p0 = count >= 1 ? params[0] : 0;
  const int p1 = count >= 2 ? params[1] : 0;
  if (f == 'Z') return 256 + 15;  // shift-Tab
  if (letter_base(f) != K_NONE) return key_of(letter_base(f), mods_of(p1));
  if (f == 'a' || f == 'b' || f == 'c' || f == 'd') {  // rxvt shift-arrows
    static const int kArrow[] = {K_UP, K_DOWN, K_RIGHT, K_LEFT};
    return key_of(kArrow[f - 'a'], SHIFT);
  }
  if (f == '~' || f == '$' || f == '^' || f == '@') {
    int extra;
    int base = tilde_base(p0, &extra);
    if (base == K_NONE) return 0;
    int mods = extra | mods_of(p1);
    if (f == '$') mods |= SHIFT;
    if (f == '^') mods |= CTRL;
    if (f == '@') mods |= CTRL | SHIFT;
    return key_of(base, mods);
  }
  return 0;
}

// ESC O ... : single shift 3 (application cursor keys, F1-F4, keypad).
int ss3_key(const unsigned char* s, size_t len, bool final, size_t* used) {
  // Some terminals put the xterm modifier here ("ESC O 2 P", "ESC O 1 ; 5 P").
  int mod = 0;
  size_t i = 0;
  for (; i < len && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); i++)
    mod = s[i] == ';' ? 0 : mod < 100 ? mod * 10 + (s[i] - '0') : mod;
  if (i == len) {
    if (!final) return -1;
    *used = 2 + len;
    return 0;
  }
  const unsigned char f = s[i];
  if (f < 0x40 || f > 0x7E) {
    *used = 2 + i;
    return 0;
  }
  *used = 2 + i + 1;
  if (letter_base(f) != K_NONE) return key_of(letter_base(f), mods_of(mod));
  if (f == 'a' || f == 'b' || f == 'c' || f == 'd') {  // rxvt ctrl-arrows
    static const int kArrow[] = {K_UP, K_DOWN, K_RIGHT, K_LEFT};
    return key_of(kArrow[f - 'a'], CTRL);
  }
  if (f == 'M') return 13;  // keypad ENTER
  if (f >= 'j' && f <= 'y') return "*+,-./0123456789"[f - 'j'];
  if (f == 'X') return '=';
  return 0;
}

}  // namespace

void plat_key_add_terminal_string(const std::string& bytes, int key) {
  if (bytes.size() < 2 || key <= 0) return;
  for (TermString& t : g_term_strings)
    if (t.bytes == bytes) return;
  g_term_strings.push_back({bytes, key});
}

void plat_key_clear_terminal_strings() { g_term_strings.clear(); }

int plat_key_decode(const unsigned char* s, size_t len, bool final, size_t* used) {
  int k = decode_one(s, len, final, used);
  if (k < 0) *used = 0;
  return k;
}

namespace {
int decode_one(const unsigned char* s, size_t len, bool final, size_t* used) {
  *used = 0;
  if (len == 0) return final ? 0 : -1;
  const unsigned char c = s[0];
  if (c != 27) {
    *used = 1;
    if (c == 127 || c == 8) return 8;  // BACKSPACE either way
    if (c == 0) return 0;
    if (c < 0x80) return c;
    return utf8_key(s, len, final, used);
  }
  // The current terminal's own strings first (from terminfo).
  bool longer = false;
  for (const TermString& t : g_term_strings) {
    const size_t n = t.bytes.size();
    if (len >= n && std::memcmp(s, t.bytes.data(), n) == 0) {
      *used = n;
      return t.key;
    }
    if (len < n && std::memcmp(s, t.bytes.data(), len) == 0) longer = true;
  }
  if (longer && !final) return -1;
  if (len == 1) {
    if (!final) return -1;
    *used = 1;
    return 27;  // a lone ESC
  }
  if (s[1] == '[') return csi_key(s + 2, len - 2, final, used);
  if (s[1] == 'O') return ss3_key(s + 2, len - 2, final, used);
  if (s[1] == 27) {
    // ESC before a function key gives its alt- form (the terminal's Alt
    // sending ESC, or ESC typed just before the key).
    size_t inner = 0;
    int k = decode_one(s + 1, len - 1, final, &inner);
    if (k < 0) return -1;
    if (is_fkey(k)) {
      *used = inner + 1;
      return fkey(fkey_number(k), ALT);
    }
  }
  *used = 1;
  return 27;  // ESC, then the next byte on its own
}
}  // namespace
