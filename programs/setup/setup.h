// The utilities program: the configuration editor for QOBDEV.DAT and the
// colour palette editor for QOBCOLOR.DAT.
#pragma once

#include <cstdint>

// Screen numbers, named after the alt key that opens them.
constexpr int CFG_SCREEN_BASIC = 6;
constexpr int CFG_SCREEN_STORAGE = 7;
constexpr int CFG_SCREEN_DIRECTORIES = 8;
constexpr int CFG_SCREEN_PRINTER_MODEM = 9;

int cfg_main(int argc, char** argv);

// The configuration editor: the screens, then QOBDEV.DAT written on F10
// when anything changed, and the configuration read again.
void cfg_system_configuration();

// Writes QOBDEV.DAT (or the file named) from cfg_device: 21 lines of
// value, blanks to column 40 and label, then the end mark. The old file is
// replaced whole.
void cfg_write_device_file(const char* name = "QOBDEV.DAT");

// 1 when the drive or directory exists (a leading '*' and one trailing '\'
// are ignored), else 0.
int cfg_dir_exists(const char* path);

// Appends '\' to text (room for 47 bytes) unless it is empty or ends in ':'
// or '\'.
void cfg_add_backslash(char* text, int size);

// The colour palette editor.
void cfg_video_colors();
