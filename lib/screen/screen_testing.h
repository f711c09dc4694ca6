// Helpers for the in-process tests of the screen layer (headless backend).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/screen/screen.h"
#include "platform/platform.h"

// A fresh headless screen and a screen layer that initialises again.
inline void screen_test_reset() {
  plat_test_reset();
  vid_test_forget();
  ent_insert_mode('I');
  ent_preset("%s", "");
}

inline char screen_test_glyph(uint8_t c) {
  switch (c) {
    case 201: case 187: case 200: case 188: return '+';
    case 205: return '=';
    case 186: return '|';
    case 249: return '.';
    case 0: return ' ';
    default: return c < 32 || c > 126 ? '?' : (char)c;
  }
}

// Row r of the screen as text (frame glyphs as + = |, the filler as '.').
inline std::string screen_test_row(int r, int from = 0, int to = PLAT_COLS - 1) {
  std::string s;
  for (int c = from; c <= to; c++) s += screen_test_glyph(plat_video()[(r * PLAT_COLS + c) * 2]);
  return s;
}

inline int screen_test_attr(int r, int c) { return plat_video()[(r * PLAT_COLS + c) * 2 + 1]; }
inline int screen_test_char(int r, int c) { return plat_video()[(r * PLAT_COLS + c) * 2]; }

// The hardware cursor as "row,col" or "off".
inline std::string screen_test_cursor() {
  int r = 0, c = 0;
  plat_cursor_get(&r, &c);
  if (r >= PLAT_ROWS) return "off";
  return std::to_string(r) + "," + std::to_string(c);
}

// One screen of a QOB_SCREEN file: header, 25 rows of UTF-8 text and, when
// written with QOB_SCREEN_ATTRS=1, 25 rows of attributes in hex.
struct ScreenDump {
  std::string head;
  std::vector<std::string> rows;
  std::vector<std::string> attrs;
  int attr(int r, int c) const { return std::stoi(attrs.at(r).substr(2 * c, 2), nullptr, 16); }
};

inline std::vector<ScreenDump> screen_test_read_dumps(const std::string& path) {
  std::vector<ScreenDump> out;
  std::ifstream in(path);
  std::string line;
  bool attrs = false;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      out.push_back({line, {}, {}});
      attrs = false;
    } else if (line == "--- attributes") {
      attrs = true;
    } else if (!out.empty()) {
      (attrs ? out.back().attrs : out.back().rows).push_back(line);
    }
  }
  return out;
}

// Screens written by {DUMP} in a key script of an in-process test.
struct ScreenDumps {
  std::string path;
  ScreenDumps() {
    std::random_device rd;
    path = (std::filesystem::temp_directory_path() /
            ("qob_screen_test_" + std::to_string(rd()) + ".txt")).string();
    setenv("QOB_SCREEN", path.c_str(), 1);
    setenv("QOB_SCREEN_ATTRS", "1", 1);
  }
  ~ScreenDumps() {
    unsetenv("QOB_SCREEN");
    unsetenv("QOB_SCREEN_ATTRS");
    std::filesystem::remove(path);
  }
  std::vector<ScreenDump> read() const { return screen_test_read_dumps(path); }
  // The notices on row 23 of the dumps, joined with '|'.
  std::string notices() const {
    std::string all;
    for (const auto& d : read()) {
      if (d.rows.size() < 24) continue;
      const std::string& row = d.rows[23];
      size_t end = row.rfind("<ENTER>");
      size_t start = row.find("\u2551");  // the window's left border
      if (end == std::string::npos || start != 0) continue;
      std::string t = row.substr(3, end - 3);
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      if (!all.empty()) all += '|';
      all += t;
    }
    return all;
  }
};
