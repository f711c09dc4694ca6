// Pieces the list programs share.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/lists/lists.h"
#include "services/startup.h"

int lm_list_path(const ListHeader* h, const char* ext, char* out, size_t size) {
  int32_t n = lst_number_of(h);
  if (n == 0) {
    std::snprintf(out, size, "%s????.%s", cfg_device.lists_dir, ext);
    return 0;
  }
  std::snprintf(out, size, "%s%4.4li.%s", cfg_device.lists_dir, static_cast<long>(n), ext);
  return 1;
}

// The caller's number replaces the one stored in the file header.
void lm_take_header(const ListHeader* file_header, const char number[4]) {
  char keep[4];
  std::memcpy(keep, number, 4);  // number may point into lst_header itself
  lst_header = *file_header;
  std::memcpy(lst_header.dir.list_number, keep, 4);
}

// Points into name, no copy; just one leading star is skipped.
const char* lm_plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// Any other value, a blank included, counts as '1'.
char lm_title_type(const ListHeader* h) {
  char t = h->dir.title_type;
  return t == '1' || t == '2' || t == '4' ? t : '1';
}

// Type '4' matches only LM_AUDIOVISUAL; other types match only other editions.
int lm_edition_takes(LmEdition edition, char title_type) {
  return (title_type == '4') == (edition == LM_AUDIOVISUAL);
}

void lm_today(char out[9]) {
  PlatDateTime now;
  plat_now(&now);
  // The remainders hold each part to two digits (1996 gives 96), filling out exactly with the
  // terminator.
  std::snprintf(out, 9, "%02u/%02u/%02u", static_cast<unsigned>(now.month) % 100u,
                static_cast<unsigned>(now.day) % 100u, static_cast<unsigned>(now.year) % 100u);
}

void lm_item(int* item, int* sub_item) {
  *item = cat_arg_int(1, 4);
  *sub_item = *item == 6 ? cat_arg_int(2, 3) : 3;
}

void lm_back_to_manager(int item, int row, long record) {
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBEDIT %i AUTO %i %li %s", cat_paths.program_dir, item, row, record,
        cat_no_dne_msg[cat_dne_flag]);
}

void lm_chain_convert(const char* catalog_id, int item, int sub_item) {
  char id[7] = {0};
  // Six bytes are copied because id's seventh stays zero as terminator.
  std::memcpy(id, catalog_id, 6);
  if (!lst_digits(id, 6)) err_system("Chain", "QOBCONV", "Invalid catalog id in list");
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBCONV %i %i %i DO_CONVERT %-6.6s PARTIAL_ONLY", cat_paths.program_dir, item, sub_item,
        LST_FORMAT_CURRENT, id);
}
