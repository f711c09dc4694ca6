// Key scripts: the keyboard of a headless run.
//
//   "literal text"   each byte a key (no escapes: a '"' is written {QUOTE})
//   {ENTER} {F1} {S-F1} {C-LEFT} {C-W} ...   one key each
//   {KEY n}          the key value n (1..511)
//   {DUMP}           write the screen to the dump file at the next key wait
//   {ESC-AFTER n}    an ESC that a poll sees after n empty polls
//   # ...            comment to the end of the line
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/plat_internal.h"

namespace {

struct NamedKey {
  const char* name;
  int key;
};

constexpr NamedKey kNames[] = {
    {"ENTER", 13},     {"ESC", 27},       {"TAB", 9},        {"S-TAB", 256 + 15},
    {"BS", 8},         {"SPACE", 32},     {"QUOTE", '"'},    {"UP", 256 + 72},
    {"DOWN", 256 + 80}, {"LEFT", 256 + 75}, {"RIGHT", 256 + 77}, {"HOME", 256 + 71},
    {"END", 256 + 79}, {"PGUP", 256 + 73}, {"PGDN", 256 + 81}, {"INS", 256 + 82},
    {"DEL", 256 + 83}, {"C-LEFT", 256 + 115}, {"C-RIGHT", 256 + 116},
    {"C-HOME", 256 + 119}, {"C-END", 256 + 117}, {"C-PGUP", 256 + 132},
    {"C-PGDN", 256 + 118}, {"C-PRTSC", 256 + 114},
};

// Scan codes of F1..F10 and F11, F12 for no modifier, shift, ctrl, alt.
constexpr int kFBase[4] = {59, 84, 94, 104};
constexpr int kF11[4] = {152, 162, 172, 182};

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A decimal number filling all of s, or -1.
long number(const std::string& s) {
  if (s.empty() || s.size() > 9) return -1;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  return std::strtol(s.c_str(), nullptr, 10);
}

}  // namespace

int plat_script_key_by_name(const std::string& raw) {
  std::string name = upper(raw);
  for (const NamedKey& k : kNames)
    if (name == k.name) return k.key;
  int mod = 0;
  std::string rest = name;
  if (rest.size() > 2 && rest[1] == '-') {
    const char m = rest[0];
    mod = m == 'S' ? 1 : m == 'C' ? 2 : m == 'A' ? 3 : -1;
    if (mod < 0) return 0;
    rest = rest.substr(2);
  }
  if (rest.size() >= 2 && rest[0] == 'F') {
    long n = number(rest.substr(1));
    if (n >= 1 && n <= 10) return 256 + kFBase[mod] + static_cast<int>(n) - 1;
    if (n == 11 || n == 12) return 256 + kF11[mod] + static_cast<int>(n) - 11;
    return 0;
  }
  // Control letters: {C-A} .. {C-Z} are the bytes 1..26.
  if (mod == 2 && rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') return rest[0] - 'A' + 1;
  return 0;
}

int plat_script_read_token(int (*getbyte)(void*), void* ctx, std::vector<PlatScriptItem>* items,
                           std::string* error) {
  int c;
  for (;;) {
    c = getbyte(ctx);
    if (c < 0) return 0;
    if (c == '#') {
      while (c >= 0 && c != '\n') c = getbyte(ctx);
      if (c < 0) return 0;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    break;
  }
  if (c == '"') {
    for (;;) {
      c = getbyte(ctx);
      if (c < 0) {
        *error = "unterminated \"text\"";
        return -1;
      }
      if (c == '"') return 1;
      if (c == 0) continue;  // not a key
      items->push_back({PLAT_SCRIPT_KEY, c});
    }
  }
  if (c == '{') {
    std::string name;
    for (;;) {
      c = getbyte(ctx);
      if (c < 0 || c == '\n' || name.size() > 40) {
        *error = "unterminated {" + name;
        return -1;
      }
      if (c == '}') break;
      name.push_back(static_cast<char>(c));
    }
    std::string u = upper(name);
    if (u == "DUMP") {
      items->push_back({PLAT_SCRIPT_DUMP, 0});
      return 1;
    }
    if (u.rfind("ESC-AFTER ", 0) == 0) {
      long n = number(u.substr(10));
      if (n < 0) {
        *error = "bad count in {" + name + "}";
        return -1;
      }
      items->push_back({PLAT_SCRIPT_ESC_AFTER, static_cast<int>(n)});
      return 1;
    }
    if (u.rfind("KEY ", 0) == 0) {
      long n = number(u.substr(4));
      if (n < 1 || n > 511) {
        *error = "bad key value in {" + name + "}";
        return -1;
      }
      items->push_back({PLAT_SCRIPT_KEY, static_cast<int>(n)});
      return 1;
    }
    int key = plat_script_key_by_name(name);
    if (key == 0) {
      *error = "unknown key {" + name + "}";
      return -1;
    }
    items->push_back({PLAT_SCRIPT_KEY, key});
    return 1;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "unexpected character '%c' (text goes in double quotes)", c);
  *error = buf;
  return -1;
}

std::string plat_script_text(const std::vector<PlatScriptItem>& items) {
  std::string out;
  char buf[32];
  for (const PlatScriptItem& it : items) {
    switch (it.kind) {
      case PLAT_SCRIPT_KEY:
        std::snprintf(buf, sizeof buf, "{KEY %d}", it.value);
        break;
      case PLAT_SCRIPT_DUMP:
        std::snprintf(buf, sizeof buf, "{DUMP}");
        break;
      case PLAT_SCRIPT_ESC_AFTER:
        std::snprintf(buf, sizeof buf, "{ESC-AFTER %d}", it.value);
        break;
    }
    out += buf;
  }
  return out;
}
