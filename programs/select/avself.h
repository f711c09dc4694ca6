// QOASELF: selection of audiovisual series from AVSET.IDX: the audiovisual
// catalogs, their series, and a series' items as a work list for the
// audiovisual list editor in series mode.
#pragma once

#include <cstdint>

// A record of AVSET.IDX (10 bytes, from record 1, no header).
struct __attribute__((packed)) AvSetIndexEntry {
  int32_t first_child;  // record number
  int32_t offset;       // of the entry's title record in AVAN.DAT (series and items)
  int16_t code;         // catalog: line of "audiovisual catalog"; else the item key
};
static_assert(sizeof(AvSetIndexEntry) == 10);

// The heading of a series or an item: the current title of the annotation
// module (52 characters), with "  (language)" at its end when the slot's
// language is another than the table's first; 69 characters, blank-padded.
void aself_heading(int slot, char out[70]);

int aself_main(int argc, char** argv);
