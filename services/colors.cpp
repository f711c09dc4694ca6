// Colour palettes and QOBCOLOR.DAT.
#include "services/colors.h"

#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"

const uint8_t cfg_builtin_kinds[4] = {1, 2, 3, 4};

// Rows follow the order of the first four palette names; row 0 is palette 1.
const uint8_t cfg_builtin_palettes[4][CFG_ROLES] = {
    {7, 9, 15, 112, 7, 7, 112, 143, 7, 112, 7, 112, 1, 7, 1, 7, 1},
    {63, 62, 62, 112, 30, 26, 112, 238, 110, 112, 10, 47, 110, 78, 78, 110, 110},
    {7, 39, 7, 39, 7, 7, 39, 135, 7, 39, 7, 112, 39, 7, 7, 39, 39},
    {7, 112, 7, 112, 7, 7, 112, 135, 7, 112, 7, 112, 112, 7, 7, 112, 112},
};

const char* const cfg_palette_names[CFG_PALETTES] = {
    "Monochrome adapter",
    "Color adapter, color monitor",
    "Color adapter, BW monitor, shades",
    "Color adapter, BW monitor, no shades",
    "Custom palette 1",
    "Custom palette 2",
    "Custom palette 3",
    "Custom palette 4",
};

// The file is a row of 32-byte blocks: byte 0 holds the selected palette, and palette n starts at
// n * 32 with its kind in byte 1. The range check comes first because the selection is later used
// as an index.
int cfg_color_file_valid(const uint8_t file[CFG_COLOR_FILE_SIZE]) {
  int selected = file[0];
  if (selected < 1 || selected > CFG_PALETTES) return 0;
  for (int block = 0; block <= CFG_PALETTES; ++block)
    if (file[block * 32 + 1] > 4) return 0;
  // A custom palette that was never created cannot be the one in use.
  if (selected >= 5 && file[selected * 32 + 1] < 1) return 0;
  return 1;
}

// Custom blocks stay zero, so their kind 0 keeps them from being selected.
void cfg_color_file_build(uint8_t file[CFG_COLOR_FILE_SIZE], int colour) {
  memset(file, 0, CFG_COLOR_FILE_SIZE);
  file[0] = colour ? 2 : 1;
  for (int i = 0; i < 4; ++i) {
    uint8_t* block = file + (i + 1) * 32;
    block[1] = cfg_builtin_kinds[i];
    memcpy(block + 2, cfg_builtin_palettes[i], CFG_ROLES);
  }
}

void cfg_load_colors() {
  int colour = vid_detect_adapter(0);  // initialises the screen layer first
  uint8_t file[CFG_COLOR_FILE_SIZE];
  int16_t fn = Open(CFG_COLOR_FILE, CFG_COLOR_FILE_SIZE, file);
  // A short read is zeroed; selection 0 then fails validation, which leads to the rebuild below.
  if (Get(fn, 1) < CFG_COLOR_FILE_SIZE) memset(file, 0, sizeof file);
  if (!cfg_color_file_valid(file)) {
    cfg_color_file_build(file, colour);
    Put(fn, 1);
  }
  // Roles start at byte 2 of the selected block, so palette 2 begins at offset 66.
  vid_set_roles(file + file[0] * 32 + 2);
  Close(fn);
}
