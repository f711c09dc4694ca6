// The extended-key tables shared by the keyboard layer and the field editor.
#pragma once

#include <cstdint>

constexpr int KBD_TABLES = 4;  // plain, shift, ctrl, alt (exit code + 100 x index)

struct KeyTable {
  uint8_t scan[24];     // scan codes
  const char* letters;  // exit letters in the same order
  int count;
};

// Fills the four tables, F11 and F12 taken from kbd_f11_f12_codes().
void kbd_build_tables(KeyTable tables[KBD_TABLES]);

// The exit letter of an extended key value (0 when in no table); *table
// receives the table index.
int kbd_lookup(const KeyTable tables[KBD_TABLES], int key, int* table);
