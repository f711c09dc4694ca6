// Audiovisual entries of the list conversion: matched again by their item
// number through the item-number keys of the audiovisual index.
#include <cstring>

#include "programs/select/avcat.h"
#include "programs/setup/convert.h"

void cnv_open_av_catalog(CnvCatalog* c) {
  cat_av_index_open();
  cat_av_annotation_open();
  c->av_open = 1;
}

void cnv_close_av_catalog(CnvCatalog* c) {
  cat_av_index_close();
  cat_av_annotation_close();
  c->av_open = 0;
}

void cnv_convert_av_entry(CnvCatalog*, AvListEntry* e, ListTotals* t) {
  e->item_key = -1;
  e->slot = 0;
  e->reserved = -1;
  e->title_offset = -1;
  char item[13];
  std::memcpy(item, e->item_number, 12);
  item[12] = 0;
  for (int found = cat_av_index_find(AV_KEY_ITEM, item, item, 12); found; found = cat_av_index_next()) {
    if (cat_av_annotation_read(cat_av_posting.title_offset) == 0) break;
    for (int slot = 0; slot < AV_SLOTS; slot++) {
      const char* number = cat_av_title.item[slot];
      if (number[0] == 0) continue;
      char padded[13];
      std::memset(padded, ' ', 12);
      std::memcpy(padded, number, strnlen(number, 12));
      if (std::memcmp(padded, e->item_number, 12) != 0) continue;
      // A later match replaces an earlier one.
      e->item_key = cat_av_item_key(cat_av_title.title_key, slot);
      e->slot = static_cast<char>(slot);
      e->title_offset = cat_av_title.offset;
      e->price = cat_av_title.price[slot];
    }
  }
  cnv_count_av_entry(e, t);
}
