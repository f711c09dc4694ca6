// Test tool for exec: "first PROGRAM" writes a line, reads a key and execs
// PROGRAM with the arguments "second 42  x"; "second ..." writes its
// arguments below the screen it inherited and reads keys until the script
// ends. "fail PROGRAM ARGS" shows the number plat_exec returns.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

int g_row = 0;

void line(const std::string& text) {
  uint8_t* v = plat_video();
  for (size_t i = 0; i < text.size() && i < PLAT_COLS; i++) {
    v[(g_row * PLAT_COLS + static_cast<int>(i)) * 2] = static_cast<uint8_t>(text[i]);
    v[(g_row * PLAT_COLS + static_cast<int>(i)) * 2 + 1] = 0x1F;
  }
  g_row++;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "first" && argc > 2) {
    line("first screen");
    line("first got " + std::to_string(plat_kbd_wait()));
    plat_cursor_set(10, 4);
    int err = plat_exec(argv[2], "second 42  x");
    line("exec failed " + std::to_string(err));
    plat_exit(1);
  }
  if (mode == "second") {
    int row, col;
    plat_cursor_get(&row, &col);
    g_row = 2;
    std::string args = "second as " + std::string(plat_program_name()) + ":";
    for (int i = 1; i < argc; i++) args += " [" + std::string(argv[i]) + "]";
    line(args);
    line("cursor " + std::to_string(row) + "," + std::to_string(col));
    for (;;) line("second got " + std::to_string(plat_kbd_wait()));
  }
  if (mode == "fail" && argc > 2) {
    line("exec returned " + std::to_string(plat_exec(argv[2], argc > 3 ? argv[3] : "")));
    plat_exit(0);
  }
  std::fprintf(stderr, "usage: plat_chain first PROGRAM | second ... | fail PROGRAM [ARGS]\n");
  return 2;
}
