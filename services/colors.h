// Colour palettes: QOBCOLOR.DAT holds eight palettes of the 17 colour roles
// and the number of the one in use.
#pragma once

#include <cstdint>

inline constexpr char CFG_COLOR_FILE[] = "QOBCOLOR.DAT";

constexpr int CFG_COLOR_FILE_SIZE = 288;  // nine blocks of 32 bytes
constexpr int CFG_PALETTES = 8;
constexpr int CFG_ROLES = 17;

// One 32-byte block of QOBCOLOR.DAT.
struct ColorPalette {
  uint8_t reserved;          // 0
  uint8_t kind;              // 0 not created, 1 mono, 2 colour, 3 shades, 4 no shades
  uint8_t attr[CFG_ROLES];   // the colour roles in palette byte order 2..18
  uint8_t unused[13];
};
static_assert(sizeof(ColorPalette) == 32);

// Kinds and attributes of the four built-in palettes (palettes 1 to 4).
extern const uint8_t cfg_builtin_kinds[4];
extern const uint8_t cfg_builtin_palettes[4][CFG_ROLES];

// The on-screen names of palettes 1 to 8.
extern const char* const cfg_palette_names[CFG_PALETTES];

// 1 when the 288 bytes are a valid colour file: selected palette 1..8, every
// block's kind byte 0..4, and a selected custom palette (5..8) created.
int cfg_color_file_valid(const uint8_t file[CFG_COLOR_FILE_SIZE]);

// A fresh file: all zeros, the four built-in palettes, palette 2 selected
// when colour is nonzero, else palette 1.
void cfg_color_file_build(uint8_t file[CFG_COLOR_FILE_SIZE], int colour);

// Loads QOBCOLOR.DAT (rebuilt when missing, short or damaged) and sets the
// 17 colour roles from the selected palette.
void cfg_load_colors();
