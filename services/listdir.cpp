// List header record, list directory, name and notes dialog, list creation.
#include "services/listdir.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "services/startup.h"

ListHeader lst_header;
int16_t lst_head_file = 0;

namespace {

// Bytes of a ListHeader as one array, for the raw offsets of the layout.
char* bytes(ListHeader* h) { return reinterpret_cast<char*>(h); }
const char* bytes(const ListHeader* h) { return reinterpret_cast<const char*>(h); }

// A path as the host file functions want it: without the shared-open '*'.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

char format_class(char c) {
  if (c >= '0' && c <= '9') return '#';
  if (c == '.') return '.';
  if (c == ' ' || c == 0) return ' ';
  return 'X';
}

int matches_version_pattern(const char* four) {
  static const char* const patterns[] = {"#   ", "#.  ", "#.# ", "#.##"};
  char cls[4];
  for (int i = 0; i < 4; i++) cls[i] = format_class(four[i]);
  for (const char* p : patterns)
    if (std::memcmp(cls, p, 4) == 0) return 1;
  return 0;
}

int all_blank(const char* s, int n) {
  for (int i = 0; i < n; i++)
    if (s[i] != ' ' && s[i] != 0) return 0;
  return 1;
}

}  // namespace

long lst_file_size(const char* name) {
  int h = plat_open(plain(name), PLAT_O_READ);
  if (h < 0) return -1;
  int64_t size = plat_size(h);
  plat_close(h);
  return size < 0 ? -1 : static_cast<long>(size);
}

void lst_flush(int16_t file) {
  FileSlot* s = fio_slot(file);
  if (s && s->mode > 0 && s->handle >= 0) plat_fsync(s->handle);
}

int lst_digits(const char* text, int n) {
  for (int i = 0; i < n; i++)
    if (text[i] < '0' || text[i] > '9') return 0;
  return 1;
}

int32_t lst_number_of(const ListHeader* h) {
  const char* f = h->dir.list_number;
  if (!lst_digits(f, 4)) return 0;
  int32_t n = (f[0] - '0') * 1000 + (f[1] - '0') * 100 + (f[2] - '0') * 10 + (f[3] - '0');
  return n >= LST_FIRST_NUMBER ? n : 0;
}

void lst_init_header(ListHeader* h) {
  char* b = bytes(h);
  std::memset(b, ' ', LST_HEADER_SIZE);
  std::memcpy(h->dir.version, QOB_PROGRAM_VERSION, 4);
  size_t id_len = std::strlen(cat_catalog_id);
  std::memcpy(h->dir.catalog_id, cat_catalog_id, id_len < 6 ? id_len : 6);
  b[45] = '-';
  for (int off : {379, 385, 392, 402, 412, 459, 465}) b[off] = '-';
  std::memcpy(h->dir.dne, "NONE", 4);
  b[2050] = 'C';
  std::memset(b + 3074, 'A', 12);
  for (int k = 0; k < 8; k++) {
    b[510 + 512 * k] = '\r';
    b[511 + 512 * k] = '\n';
  }
}

void lst_init_header() { lst_init_header(&lst_header); }

int lst_header_format(const ListHeader* h) {
  const char* b = bytes(h);
  if (matches_version_pattern(b + 16)) return LST_FORMAT_30;
  if (!all_blank(b + 16, 4)) return LST_FORMAT_OLDEST;
  if (matches_version_pattern(b + 32)) return LST_FORMAT_CURRENT;
  return LST_FORMAT_OLDEST;
}

int lst_header_format() { return lst_header_format(&lst_header); }

void lst_require_catalog_id() {
  if (lst_digits(cat_catalog_id, 6) && std::strlen(cat_catalog_id) == 6) return;
  err_system("Read", plain(cat_paths.qobver), "Catalog version cannot be read");
}

void cnv_chain_convert(const char* catalog_id, int format_code, int partial_only) {
  char id[7] = {0};
  std::memcpy(id, catalog_id, 6);
  if (!lst_digits(id, 6)) err_system("Chain", "QOBCONV", "Invalid catalog id in list");
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBCONV %i %i %i DO_CONVERT %-6.6s%s", cat_paths.program_dir, cat_arg_int(1, 0),
        cat_arg_int(2, 0), format_code, id, partial_only ? " PARTIAL_ONLY" : "");
  plat_exit(3);  // Chain returns only through the system error dialog
}

void lst_close_head_file() {
  if (lst_head_file > 0) Close(lst_head_file);
  lst_head_file = 0;
}

int32_t lst_open_head_file() {
  lst_require_catalog_id();
  lst_close_head_file();
  const char* name = cat_paths.qobhead;
  lst_head_file = Open(name, LST_HEADER_SIZE, &lst_header);
  Fheader(lst_head_file, LST_HEADER_SIZE);
  int got = Get(lst_head_file, 0);
  if (got < LST_HEADER_SIZE) {
    if (got > 0) {
      // A master record cut short still holds the order defaults; rebuilding
      // it would lose them, so the directory is left for the user to repair.
      Close(lst_head_file);
      lst_head_file = 0;
      err_system("Get", plain(name), "List directory master record damaged");
    }
    lst_init_header(&lst_header);
    std::memcpy(lst_header.dir.list_number, "1000", 4);
    Put(lst_head_file, 0);
    lst_flush(lst_head_file);
    Close(lst_head_file);
    lst_head_file = Open(name, LST_HEADER_SIZE, &lst_header);
    Fheader(lst_head_file, LST_HEADER_SIZE);
    Get(lst_head_file, 0);
  }
  int code = lst_header_format(&lst_header);
  if (code != LST_FORMAT_CURRENT) cnv_chain_convert(cat_catalog_id, code);
  if (std::memcmp(lst_header.dir.catalog_id, cat_catalog_id, 6) != 0)
    cnv_chain_convert(lst_header.dir.catalog_id, code);
  if (std::strncmp(cfg_device.version, "6.1", 3) != 0) cfg_stamp_version();
  int32_t n = lst_number_of(&lst_header);
  return n == 0 ? LST_FIRST_NUMBER : n;
}

// ---------------------------------------------------------------------------
// Name and notes
// ---------------------------------------------------------------------------

int lst_edit_name(int16_t file, ListHeader* header) {
  vid_open_window(13, 23, 8, 78, vid_role[VID_ROLE_FIELD_NAMES]);
  Get(file, 0);
  ListBlock0 edit = header->dir;
  int changed = 0;
  vid_printf("                 List name:\n\n     List notes (optional):\n");
  vid_attribute(vid_role[VID_ROLE_OTHER_FIELDS]);
  vid_printf_at(0, 29, "%-40.40s", edit.name);
  for (int k = 0; k < 5; k++) vid_printf_at(2 + k, 29, "%-40.40s", edit.notes[k]);
  vid_attribute(vid_role[VID_ROLE_FIELD_NAMES]);
  const int ins = vid_role[VID_ROLE_INSTRUCTIONS], arr = vid_role[VID_ROLE_ARROWS],
            fk = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(10, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.            "
                "%c%cF10%c%c saves.           %c%cESC%c%c cancels.%c",
                16, ins, 16, arr, 27, 24, 16, ins, 16, arr, 27, 25, 16, ins, 16, arr, 16, ins, 16,
                arr, 16, ins, 16, fk, 16, ins, 16, fk, 16, ins, 14);

  // Bytes compare unsigned: an accented first letter is text, not blank.
  auto filled = [](const char* field) { return static_cast<unsigned char>(field[0]) > ' '; };
  int line = 0;
  if (filled(edit.name)) line = 6;
  for (int k = 0; k < 5; k++)
    if (filled(edit.notes[k])) line = 6;

  int key = 0;
  for (;;) {
    if (line == 0 || (line >= 1 && line <= 5)) {
      char* field = line == 0 ? edit.name : edit.notes[line - 1];
      int row = line == 0 ? 0 : line + 1;
      ent_preset("%-40.40s", field);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(row, 29, 40, 0, line == 0 ? "a~jkFETDNQ0" : "a~jkFETUDHNPQ0sT");
      key = ent_exit_code;
      if (key == EK_EMPTY) key = EK_ENTER;  // ENTER on an emptied line
      char typed[41];
      std::snprintf(typed, sizeof typed, "%-40.40s", ent_text);
      if (std::memcmp(typed, field, 40) != 0) {
        std::memcpy(field, typed, 40);
        changed = 1;
      }
      vid_attribute(vid_role[VID_ROLE_OTHER_FIELDS]);
      vid_printf_at(row, 29, "%-40.40s", field);
      vid_attribute(vid_role[VID_ROLE_FIELD_NAMES]);
      if (line >= 1 && key == 0) {
        int rest_blank = 1;
        for (int k = line - 1; k < 5; k++)
          if (filled(edit.notes[k])) rest_blank = 0;
        if (rest_blank) line = 5;
      }
    } else {
      vid_printf_at(8, 1, "%c%cF10%c%c save, up-arrow change:  ", 16, fk, 16, vid_role[VID_ROLE_FIELD_NAMES]);
      for (;;) {
        ent_field(-1, -1, 1, 0, "AoI*FETUHP0sT");
        key = ent_exit_code;
        if (key == EK_TAB || key == EK_ENTER || key == EK_EMPTY) {
          err_notice("up-arrow or F10 or ESC");
          continue;
        }
        break;
      }
      vid_locate(8, 1);
      vid_clear_to_col(vid_cols());
    }
    if (key == 'E' || key == '0') break;
    switch (key) {
      case 'U':
      case 184:  // shift-TAB
        line--;
        break;
      case 'D':
      case 'T':
      case 0:
        line++;
        break;
      case 'H':
        line = 0;
        break;
      case 'N':
        line = 6;
        break;
      case 'P':
        line = line >= 2 ? 1 : 0;
        break;
      case 'Q':
        line = line <= 4 ? 5 : 6;
        break;
      default:
        break;
    }
    if (line < 0) line = 0;
    if (line > 6) line = 6;
  }
  vid_close_window();
  if (key != '0') return 0;
  if (!changed) return 1;
  header->dir = edit;
  Put(file, 0);
  lst_flush(file);
  return 2;
}

// ---------------------------------------------------------------------------
// List creation
// ---------------------------------------------------------------------------

namespace {

void list_file_name(char* out, size_t size, int32_t n, const char* ext) {
  std::snprintf(out, size, "%s%4.4li.%s", cfg_device.lists_dir, static_cast<long>(n), ext);
}

int number_in_use(int32_t n, const unsigned char used[9000]) {
  if (used[n - LST_FIRST_NUMBER]) return 1;
  char name[CAT_PATH + 16];
  list_file_name(name, sizeof name, n, "LST");
  if (lst_file_size(plain(name)) >= 0) return 1;
  list_file_name(name, sizeof name, n, "ODO");
  return lst_file_size(plain(name)) >= 0;
}

// Directory records whose list number is four digits mark that number used.
void collect_used_numbers(unsigned char used[9000]) {
  std::memset(used, 0, 9000);
  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  for (int32_t r = 1; r <= count; r++) {
    if (Get(lst_head_file, r) < LST_HEADER_SIZE) break;
    int32_t n = lst_number_of(&lst_header);
    if (n) used[n - LST_FIRST_NUMBER] = 1;
  }
}

void stamp_today(char* yymmdd) {
  PlatDateTime now;
  plat_now(&now);
  char tmp[8];
  std::snprintf(tmp, sizeof tmp, "%02d%02d%02d", now.year % 100, now.month, now.day);
  std::memcpy(yymmdd, tmp, 6);
}

}  // namespace

int32_t lst_next_free_number(int32_t last, const unsigned char used[9000]) {
  int32_t n = last;
  for (int tries = 0; tries < 9000; tries++) {
    n = n + 1 > LST_LAST_NUMBER || n < LST_FIRST_NUMBER ? LST_FIRST_NUMBER : n + 1;
    if (!number_in_use(n, used)) return n;
  }
  return 0;
}

int32_t lst_create() {
  static unsigned char used[9000];
  int32_t last = lst_open_head_file();
  collect_used_numbers(used);
  lst_close_head_file();

  char lst_name[CAT_PATH + 16], odo_name[CAT_PATH + 16];
  int32_t n = last;
  for (;;) {
    n = lst_next_free_number(n, used);
    if (n == 0) {
      err_notice("No list number is free -- the list stays in the work files");
      return 0;
    }
    list_file_name(lst_name, sizeof lst_name, n, "LST");
    // Another station may take the same number at the same moment: only the
    // one that creates the file first keeps it.
    int h = plat_open(plain(lst_name), PLAT_O_WRITE | PLAT_O_CREATE | PLAT_O_EXCL);
    if (h >= 0) {
      plat_close(h);
      break;
    }
    if (plat_file_class(h) != PLAT_ERR_EXISTS)
      err_system("Open", plain(lst_name), "Cannot create list file");
    used[n - LST_FIRST_NUMBER] = 1;
  }
  list_file_name(odo_name, sizeof odo_name, n, "ODO");

  const char* work1 = plain(cat_paths.work[0]);
  const char* work6 = plain(cat_paths.work[5]);
  Copy(work1, lst_name);
  Kill(work1);
  if (lst_file_size(work6) >= LST_HAND_SIZE)
    Copy(work6, odo_name);
  else
    Kill(plain(odo_name));
  Kill(work6);

  static ListHeader list_buf;
  int16_t lf = Open(lst_name, LST_ENTRY_SIZE, &list_buf);
  Fheader(lf, LST_HEADER_SIZE);
  lst_open_head_file();
  int32_t rec = Fheader(lst_head_file, LST_HEADER_SIZE) + 1;
  if (rec < 1) rec = 1;

  Get(lf, 0);
  char num[16];
  std::snprintf(num, sizeof num, "%4.4li", static_cast<long>(n));
  std::memcpy(list_buf.dir.list_number, num, 4);
  stamp_today(list_buf.dir.created);
  Put(lf, 0);
  lst_flush(lf);
  lst_header = list_buf;
  Put(lst_head_file, rec);

  Get(lst_head_file, 0);
  std::memcpy(lst_header.dir.list_number, num, 4);
  Put(lst_head_file, 0);
  lst_flush(lst_head_file);
  lst_close_head_file();
  Close(lf);
  return rec;
}
