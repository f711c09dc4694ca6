// Reader of the catalog's page indexes: read-only multi-level trees of
// fixed-size pages, walked in ascending key order. Each call that finds an
// entry returns its 32-bit value and leaves its key in the control block.
//
// Page layout (S slots of key length K, all integers little-endian):
//   slot i at i * (K + 4): K key bytes, int32 pointer (negative: unused; leaf:
//   the entry's value; inner page: byte offset of the child page)
//   S * (K + 4):     int32 offset of the parent page, negative for the root
//   S * (K + 4) + 4: uint8 this page's slot number in its parent
//   S * (K + 4) + 5: uint8 level, 0 for a leaf
// The root page is at offset 0; used slots come first, in key order.
//
// Every failure ends in the file error dialog under the operation's name.
#pragma once

#include <cstdint>

struct IndexControl {
  char marker[4];       // "OPEN" while open
  int16_t page_size;
  int16_t key_length;
  int16_t slots;
  uint8_t* page;        // page size + key length bytes: page, then current key
  uint8_t* key;         // current key (zeros when there is no current entry)
  int32_t pointer;      // value of the current entry, -1 when none
  int32_t page_offset;  // offset of the page in the buffer, -1 when none
  int16_t slot;         // slot of the current entry, -1 when none
  int handle;           // host file handle of the index (read-only)
  int64_t file_size;
  char name[128];       // for the error dialog
};

// Opens an index read-only; a missing file, or one shorter than a page, is
// "File not found".
void ix_open(const char* name, int16_t page_size, int16_t key_length, int16_t slots,
             IndexControl* ix);
int32_t ix_first(IndexControl* ix);
int32_t ix_last(IndexControl* ix);
int32_t ix_next(IndexControl* ix);
int32_t ix_prev(IndexControl* ix);
// The first entry whose key is at or above key (key length bytes, unsigned
// comparison), -1 when there is none.
int32_t ix_seek(IndexControl* ix, const void* key);
void ix_close(IndexControl* ix);
