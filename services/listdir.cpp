// List header record, list directory, name and notes dialog, list creation.
#include "services/listdir.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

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

namespace {

// The program's own sub-item: its second argument, or 3 when that is the
// list programs' AUTO.
int own_sub_item() {
  if (cat_argc >= 2 && std::strcmp(cat_argv[1], "AUTO") == 0) return 3;
  return cat_arg_int(2, 3);
}

}  // namespace

void cnv_chain_convert(const char* catalog_id, int format_code, int partial_only, int item, int sub_item) {
  char id[7] = {0};
  std::memcpy(id, catalog_id, 6);
  if (!lst_digits(id, 6)) err_system("Chain", "QOBCONV", "Invalid catalog id in list");
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBCONV %i %i %i DO_CONVERT %-6.6s%s", cat_paths.program_dir,
        item < 0 ? cat_arg_int(1, 0) : item, sub_item < 0 ? own_sub_item() : sub_item, format_code,
        id, partial_only ? " PARTIAL_ONLY" : "");
  plat_exit(3);  // Chain returns only through the system error dialog
}

namespace {

// The directory lock: one byte far past any directory data, so that it
// refuses other writers' locks and nothing else.
constexpr int64_t LOCK_AT = 0x7FFFFFF0;
int g_lock_depth = 0;

// Opens QOBHEAD.DAT with lst_header as its record buffer, no tests.
void open_directory_file() {
  lst_head_file = Open(cat_paths.qobhead, LST_HEADER_SIZE, &lst_header);
  Fheader(lst_head_file, LST_HEADER_SIZE);
}

int16_t directory() {
  if (lst_head_file <= 0) open_directory_file();
  return lst_head_file;
}

}  // namespace

void lst_close_head_file() {
  if (lst_head_file > 0) Close(lst_head_file);  // also drops its lock
  lst_head_file = 0;
  g_lock_depth = 0;
}

void lst_lock_directory() {
  int16_t f = directory();
  if (g_lock_depth++ == 0) {
    FileSlot* s = fio_slot(f);
    FioRetry r;
    fio_retry_start(&r);
    for (;;) {
      int rc = plat_lock(s->handle, LOCK_AT, 1);
      // A file system without locks leaves the directory unlocked, as a
      // shared file there is.
      if (rc == 0 || plat_file_class(rc) != PLAT_ERR_LOCKED) break;
      plat_lock_pause();
      fio_retry_wait(&r, s->name.c_str(), "Put", "File is locked");
    }
  }
  fio_refresh_length(f);
}

void lst_unlock_directory() {
  if (g_lock_depth <= 0 || lst_head_file <= 0) return;
  if (--g_lock_depth > 0) return;
  lst_flush(lst_head_file);
  plat_unlock(fio_slot(lst_head_file)->handle, LOCK_AT, 1);
}

int32_t lst_open_head_file() {
  lst_require_catalog_id();
  lst_close_head_file();
  const char* name = cat_paths.qobhead;
  open_directory_file();
  // Two stations starting on a new installation make one master record.
  lst_lock_directory();
  int got = Get(lst_head_file, 0);
  if (got < LST_HEADER_SIZE) {
    if (got > 0) {
      // A master record cut short still holds the order defaults; rebuilding
      // it would lose them, so the directory is left for the user to repair.
      lst_close_head_file();
      err_system("Get", plain(name), "List directory master record damaged");
    }
    lst_init_header(&lst_header);
    std::memcpy(lst_header.dir.list_number, "1000", 4);
    Put(lst_head_file, 0);
  }
  lst_unlock_directory();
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
      // The entry starts from the text as the field can show it (up to a
      // byte it cannot edit, such as an accented letter of a converted
      // list); left as it started, the stored text stays whole.
      char shown[ENT_TEXT_MAX + 1];
      std::snprintf(shown, sizeof shown, "%s", ent_preset("%-40.40s", field));
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(row, 29, 40, 0, line == 0 ? "a~jkFETDNQ0" : "a~jkFETUDHNPQ0sT");
      key = ent_exit_code;
      if (key == EK_EMPTY) key = EK_ENTER;  // ENTER on an emptied line
      char typed[41];
      std::snprintf(typed, sizeof typed, "%-40.40s", ent_text);
      if (std::strcmp(ent_text, shown) != 0 && std::memcmp(typed, field, 40) != 0) {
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
      vid_printf_at(8, 1, "%c%cF10%c%c save, up-arrow change:  ", 16, fk, 16, ins);
      ent_field(-1, -1, 1, 0, "AoI*FETUHP0sT");
      key = ent_exit_code;
      if (key == EK_TAB || key == EK_ENTER || key == EK_EMPTY) err_notice("up-arrow or F10 or ESC");
      // The rest of the row from the key field on (a typed key shows '*'
      // there); TAB and ENTER then come back to this prompt.
      vid_printf("%c", 14);
      vid_attribute(vid_role[VID_ROLE_FIELD_NAMES]);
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
// List creation and the directory writers
// ---------------------------------------------------------------------------

namespace {

// Bytes of a deleted record that keep its list number until the record is
// gone (a reserved field; the record never outlives the delete).
constexpr int PENDING_NUMBER_AT = 505;

// What a save has made so far, taken back when the program ends before the
// save is complete (a full disk ends it through the file-error dialog): the
// files written and the directory's length before the new record.
struct Undo {
  std::vector<std::string> files;
  int64_t directory_length = -1;
  bool registered = false;
};
Undo g_undo;

void undo_at_exit() {
  for (const std::string& f : g_undo.files) plat_delete(f.c_str());
  g_undo.files.clear();
  if (g_undo.directory_length >= 0 && lst_head_file > 0) {
    FileSlot* s = fio_slot(lst_head_file);
    if (s != nullptr && s->mode > 0) plat_set_size(s->handle, g_undo.directory_length);
  }
  g_undo.directory_length = -1;
}

void undo_file(const char* name) {
  if (!g_undo.registered) {
    plat_atexit(undo_at_exit);
    g_undo.registered = true;
  }
  g_undo.files.push_back(plain(name));
}

void undo_done() {
  g_undo.files.clear();
  g_undo.directory_length = -1;
}

void list_file_name(char* out, size_t size, int32_t n, const char* ext) {
  int len = std::snprintf(out, size, "%s%4.4li.%s", cfg_device.lists_dir, static_cast<long>(n), ext);
  if (len < 0 || static_cast<size_t>(len) >= size) out[0] = 0;  // never a cut name
}

void four_digits(char* field, int32_t n) {
  char num[16];
  std::snprintf(num, sizeof num, "%4.4li", static_cast<long>(n));
  std::memcpy(field, num, 4);
}

// The list number a deleted record still carries at byte 505, or 0.
int32_t pending_number(const ListHeader* h) {
  const char* b = bytes(h);
  if (b[LH_LIST_NUMBER] != '~' || !lst_digits(b + PENDING_NUMBER_AT, 4)) return 0;
  ListHeader probe;
  std::memcpy(probe.dir.list_number, b + PENDING_NUMBER_AT, 4);
  return lst_number_of(&probe);
}

// A record the compaction keeps: its list number begins below '~'.
int kept_record(const ListHeader* h) {
  return static_cast<unsigned char>(h->dir.list_number[0]) < static_cast<unsigned char>('~');
}

int number_in_use(int32_t n, const unsigned char used[9000]) {
  if (used[n - LST_FIRST_NUMBER]) return 1;
  char name[CAT_PATH + 16];
  list_file_name(name, sizeof name, n, "LST");
  if (lst_file_size(plain(name)) >= 0) return 1;
  list_file_name(name, sizeof name, n, "ODO");
  return lst_file_size(plain(name)) >= 0;
}

// Directory records whose list number is four digits mark that number used,
// and so do deletes in progress.
void collect_used_numbers(unsigned char used[9000]) {
  std::memset(used, 0, 9000);
  int32_t count = fio_refresh_length(lst_head_file);
  for (int32_t r = 1; r <= count; r++) {
    if (Get(lst_head_file, r) < LST_HEADER_SIZE) break;
    int32_t n = lst_number_of(&lst_header);
    if (n == 0) n = pending_number(&lst_header);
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

// Appends a record under the lock; record 0's last number becomes `number`
// when it is larger, or when record 0 still holds `wrapped_from` (the last
// number this station read under the same lock before wrapping to 1000).
int32_t append_record(const ListHeader* header, int32_t wrapped_from) {
  static ListHeader put;
  put = *header;
  int32_t number = lst_number_of(&put);
  lst_lock_directory();
  int32_t rec = fio_refresh_length(lst_head_file) + 1;
  if (!g_undo.files.empty()) g_undo.directory_length = static_cast<int64_t>(rec) * LST_HEADER_SIZE;
  lst_header = put;
  Put(lst_head_file, rec);
  lst_flush(lst_head_file);
  Get(lst_head_file, 0);
  int32_t last = lst_number_of(&lst_header);
  if (number != 0 && (number > last || (wrapped_from != 0 && last == wrapped_from))) {
    four_digits(lst_header.dir.list_number, number);
    Put(lst_head_file, 0);
    lst_flush(lst_head_file);
  }
  lst_header = put;
  lst_unlock_directory();
  return rec;
}

// Rewrites the directory without the records `keep` refuses, in place
// (the file is shared by every station: renaming a new one over it would
// strand their open handles), and cuts it. An interruption leaves a record
// twice at most, which the repair drops. Returns the records dropped.
int32_t compact_directory(int (*keep)(const ListHeader*, void*), void* ctx) {
  lst_lock_directory();
  int32_t count = fio_refresh_length(lst_head_file);
  int32_t w = 1;
  for (int32_t r = 1; r <= count; r++) {
    Get(lst_head_file, r);
    if (!keep(&lst_header, ctx)) continue;
    if (w != r) Put(lst_head_file, w);
    w++;
  }
  int32_t dropped = count - (w - 1);
  if (dropped > 0) {
    lst_flush(lst_head_file);
    FileSlot* s = fio_slot(lst_head_file);
    int rc = plat_set_size(s->handle, static_cast<int64_t>(w) * LST_HEADER_SIZE);
    if (rc < 0) fio_fail(s->name.c_str(), "Put", "Truncation error %i", plat_file_errno(rc));
    fio_refresh_length(lst_head_file);
  }
  lst_unlock_directory();
  return dropped;
}

int keep_live(const ListHeader* h, void*) { return kept_record(h); }

}  // namespace

int32_t lst_next_free_number(int32_t last, const unsigned char used[9000]) {
  int32_t n = last;
  for (int tries = 0; tries < 9000; tries++) {
    n = n + 1 > LST_LAST_NUMBER || n < LST_FIRST_NUMBER ? LST_FIRST_NUMBER : n + 1;
    if (!number_in_use(n, used)) return n;
  }
  return 0;
}

int lst_header_whole(const ListHeader* h) {
  const char* b = bytes(h);
  for (int k = 0; k < 8; k++)
    if (b[510 + 512 * k] != '\r' || b[511 + 512 * k] != '\n') return 0;
  return lst_header_format(h) == LST_FORMAT_CURRENT;
}

int32_t lst_find_record(int32_t list_number, int32_t hint) {
  int16_t f = directory();
  int32_t count = fio_refresh_length(f);
  if (list_number == 0) return 0;
  if (hint >= 1 && hint <= count) {
    Get(f, hint);
    if (lst_number_of(&lst_header) == list_number) return hint;
  }
  for (int32_t r = 1; r <= count; r++) {
    if (r == hint) continue;
    Get(f, r);
    if (lst_number_of(&lst_header) == list_number) return r;
  }
  return 0;
}

int32_t lst_append_record(const ListHeader* header) { return append_record(header, 0); }

int32_t lst_update_record(const ListHeader* header, int32_t hint, int keep_marks) {
  static ListHeader put;
  put = *header;
  lst_lock_directory();
  int32_t rec = lst_find_record(lst_number_of(&put), hint);
  if (rec != 0) {
    if (keep_marks) {
      put.dir.copy_mark = lst_header.dir.copy_mark;
      put.dir.xmit_mark = lst_header.dir.xmit_mark;
    }
    lst_header = put;
    Put(lst_head_file, rec);
    lst_flush(lst_head_file);
  }
  lst_unlock_directory();
  return rec;
}

void lst_save_master_block(int block, const void* data, int length) {
  if (block < 1 || block > 7 || length <= 0) return;
  if (length > LST_BLOCK_SIZE) length = LST_BLOCK_SIZE;
  static char copy[LST_BLOCK_SIZE];
  std::memcpy(copy, data, static_cast<size_t>(length));  // data may lie in lst_header
  lst_lock_directory();
  Get(lst_head_file, 0);
  std::memcpy(bytes(&lst_header) + LST_BLOCK_SIZE * block, copy, static_cast<size_t>(length));
  Put(lst_head_file, 0);
  lst_flush(lst_head_file);
  lst_unlock_directory();
}

int32_t lst_enter_list(const char* list_file, const char* hand_file, int options,
                       void (*announce)(int32_t number)) {
  static unsigned char used[9000];
  int32_t last = lst_open_head_file();
  // The number is chosen, its files written and its record made under one
  // lock, so another station can neither take the same number nor find the
  // list file before its record (and take it for an orphan).
  lst_lock_directory();
  Get(lst_head_file, 0);
  last = lst_number_of(&lst_header);
  if (last == 0) last = LST_FIRST_NUMBER;
  collect_used_numbers(used);
  int32_t n = lst_next_free_number(last, used);
  if (n == 0) {
    lst_close_head_file();
    err_notice("No list number is free -- the list stays in the work files");
    return 0;
  }
  if (announce != nullptr) announce(n);

  char lst_name[CAT_PATH + 16], odo_name[CAT_PATH + 16];
  list_file_name(lst_name, sizeof lst_name, n, "LST");
  list_file_name(odo_name, sizeof odo_name, n, "ODO");

  // The number (and date) go into the source's header first, so that the
  // list file appears complete and numbered in one rename.
  static ListHeader list_buf;
  int16_t lf = Open(list_file, LST_ENTRY_SIZE, &list_buf);
  Fheader(lf, LST_HEADER_SIZE);
  Get(lf, 0);
  four_digits(list_buf.dir.list_number, n);
  if (options & LST_ENTER_STAMP_CREATED) stamp_today(list_buf.dir.created);
  Put(lf, 0);
  Close(lf);

  // Hand entries before the list file: a crash between the two leaves a
  // hand-entry file alone, which the repair deletes, never a list without
  // its hand entries.
  undo_file(odo_name);
  undo_file(lst_name);
  if (hand_file != nullptr && lst_file_size(plain(hand_file)) >= LST_HAND_SIZE)
    Copy(hand_file, plain(odo_name));
  else
    Kill(plain(odo_name));
  // Plain names even in a shared lists directory: a new file strands no
  // other station's handle, and written aside it appears whole or not at all.
  Copy(list_file, plain(lst_name));
  int32_t rec = append_record(&list_buf, last);
  undo_done();
  lst_unlock_directory();
  lst_close_head_file();
  if ((options & LST_ENTER_KEEP_SOURCES) == 0) {
    Kill(plain(list_file));
    if (hand_file != nullptr) Kill(plain(hand_file));
  }
  return rec;
}

int32_t lst_create() {
  return lst_enter_list(cat_paths.work[0], cat_paths.work[5], LST_ENTER_STAMP_CREATED);
}

// ---------------------------------------------------------------------------
// Saving an edited list back, deleting a list
// ---------------------------------------------------------------------------

namespace {

// Staging names of an edit save: the new list and hand files, and the
// commit mark (two characters: '1' when a staged hand file belongs to the
// list, '0' when the list has none; 'K' when the record keeps its marks).
void stage_names(int32_t n, char lst[], char odo[], char ls_stage[], char od_stage[],
                 char mark[], size_t size) {
  list_file_name(lst, size, n, "LST");
  list_file_name(odo, size, n, "ODO");
  list_file_name(ls_stage, size, n, "LS$");
  list_file_name(od_stage, size, n, "OD$");
  list_file_name(mark, size, n, "CM$");
}

// The second half of an edit save, once the commit mark is there: staged
// files renamed over the list's, the directory record set from the new
// header, the mark deleted. Also how the repair completes one.
void finish_replace(int32_t n, int32_t hint) {
  char lst[CAT_PATH + 16], odo[CAT_PATH + 16], ls_stage[CAT_PATH + 16],
      od_stage[CAT_PATH + 16], mark[CAT_PATH + 16];
  stage_names(n, lst, odo, ls_stage, od_stage, mark, sizeof lst);
  // The mark is written whole by a replacement; one that cannot be read
  // deletes no hand entries.
  char how[2] = {'?', '-'};
  int h = plat_open(plain(mark), PLAT_O_READ);
  if (h >= 0) {
    if (plat_read(h, how, 2) < 2) how[0] = '?';
    plat_close(h);
  }
  if (lst_file_size(plain(ls_stage)) >= 0) {
    int rc = plat_rename_over(plain(ls_stage), plain(lst));
    if (rc < 0) fio_fail(plain(lst), "Copy", "Cannot create");
  }
  if (how[0] != '0') {
    if (lst_file_size(plain(od_stage)) >= 0) {
      int rc = plat_rename_over(plain(od_stage), plain(odo));
      if (rc < 0) fio_fail(plain(odo), "Copy", "Cannot create");
    }
  } else {
    Kill(plain(od_stage));
    Kill(plain(odo));
  }
  static ListHeader buf;
  if (lst_file_size(plain(lst)) >= LST_HEADER_SIZE) {
    int16_t lf = Open(lst, LST_ENTRY_SIZE, &buf);
    Fheader(lf, LST_HEADER_SIZE);
    Get(lf, 0);
    Close(lf);
    four_digits(buf.dir.list_number, n);
    lst_update_record(&buf, hint, how[1] == 'K');
  }
  Kill(plain(mark));
}

}  // namespace

int32_t lst_replace_list(int32_t list_number, const char* list_file, const char* hand_file,
                         int32_t hint, int keep_marks) {
  if (list_number == 0) return 0;
  lst_lock_directory();
  int32_t rec = lst_find_record(list_number, hint);
  if (rec == 0) {
    lst_unlock_directory();
    return 0;
  }
  char lst[CAT_PATH + 16], odo[CAT_PATH + 16], ls_stage[CAT_PATH + 16],
      od_stage[CAT_PATH + 16], mark[CAT_PATH + 16];
  stage_names(list_number, lst, odo, ls_stage, od_stage, mark, sizeof lst);
  int with_hands = hand_file != nullptr && lst_file_size(plain(hand_file)) >= LST_HAND_SIZE;
  undo_file(ls_stage);
  undo_file(od_stage);
  Copy(list_file, plain(ls_stage));
  if (with_hands)
    Copy(hand_file, plain(od_stage));
  else
    Kill(plain(od_stage));
  // The commit mark: from here on the new list is the list.
  PlatReplace r;
  int err = plat_replace_begin(plain(mark), &r);
  char how[2] = {with_hands ? '1' : '0', keep_marks ? 'K' : '-'};
  if (err >= 0) err = static_cast<int>(plat_write(r.handle, how, 2));
  if (err >= 0) {
    err = plat_replace_commit(&r);
  } else {
    plat_replace_abort(&r);
  }
  if (err >= 0) undo_done();  // committed: the repair completes it
  if (err < 0) {
    if (plat_file_class(err) == PLAT_ERR_DISK_FULL) fio_fail(plain(mark), "Copy", "Insufficient disk space");
    fio_fail(plain(mark), "Copy", "Cannot create");
  }
  finish_replace(list_number, rec);
  rec = lst_find_record(list_number, rec);
  lst_unlock_directory();
  return rec;
}

int32_t lst_remove_record(int32_t list_number, int32_t hint) {
  lst_lock_directory();
  int32_t rec = 0;
  if (list_number != 0) {
    rec = lst_find_record(list_number, hint);
  } else if (hint >= 1 && hint <= fio_refresh_length(lst_head_file)) {
    Get(lst_head_file, hint);
    if (lst_number_of(&lst_header) == 0) rec = hint;
  }
  if (rec == 0) {
    lst_unlock_directory();
    return 0;
  }
  // Marked first, the number kept aside: an interrupted delete is finished
  // by the repair, and no new list takes the number before its files go.
  char* b = bytes(&lst_header);
  std::memcpy(b + PENDING_NUMBER_AT, b + LH_LIST_NUMBER, 4);
  std::memset(b + LH_LIST_NUMBER, '~', 4);
  if (list_number == 0) std::memset(b + PENDING_NUMBER_AT, ' ', 4);
  Put(lst_head_file, rec);
  lst_flush(lst_head_file);
  if (list_number != 0) {
    char name[CAT_PATH + 16];
    list_file_name(name, sizeof name, list_number, "LST");
    Kill(plain(name));
    list_file_name(name, sizeof name, list_number, "ODO");
    Kill(plain(name));
  }
  compact_directory(keep_live, nullptr);
  lst_unlock_directory();
  return rec;
}

// ---------------------------------------------------------------------------
// Repair at start-up
// ---------------------------------------------------------------------------

namespace {

// The list number of a list directory file name "NNNN.EXT", or 0.
int32_t number_of_name(const char* name, const char* ext) {
  if (std::strlen(name) != 8 || name[4] != '.' || strcasecmp(name + 5, ext) != 0) return 0;
  ListHeader probe;
  std::memcpy(probe.dir.list_number, name, 4);
  return lst_number_of(&probe);
}

// Names NNNN.EXT of the lists directory, as list numbers.
std::vector<int32_t> numbers_in_lists_dir(const char* ext) {
  std::vector<int32_t> out;
  char pattern[CAT_PATH + 16];
  int len = std::snprintf(pattern, sizeof pattern, "%s????.%s", plain(cfg_device.lists_dir), ext);
  if (len < 0 || static_cast<size_t>(len) >= sizeof pattern) return out;
  PlatFind f;
  for (int rc = plat_find_first(pattern, 0, &f); rc == 0; rc = plat_find_next(&f)) {
    int32_t n = number_of_name(f.name, ext);
    if (n != 0) out.push_back(n);
  }
  return out;
}

struct RepairScan {
  unsigned char live[9000];  // numbers held by a kept record
  int32_t last_kept;         // list number of the record kept last
  std::vector<ListHeader> kept;
};

// Keeps a record once: deleted records go (their files first), and so does
// a record identical to the one kept just before it (left by an
// interrupted compaction).
int keep_once(const ListHeader* h, void* ctx) {
  RepairScan* scan = static_cast<RepairScan*>(ctx);
  if (!kept_record(h)) return 0;
  if (!scan->kept.empty() && std::memcmp(&scan->kept.back(), h, sizeof *h) == 0) return 0;
  scan->kept.push_back(*h);
  return 1;
}

}  // namespace

int lst_repair_directory() {
  int repairs = 0;
  const char* dirs[] = {"", cfg_device.files_dir, cfg_device.lists_dir, cfg_device.temp_dir};
  for (const char* d : dirs) repairs += plat_replace_sweep(d);

  lst_lock_directory();
  // A record cut short at the end (a kill while it was appended) is dropped.
  {
    FileSlot* s = fio_slot(lst_head_file);
    int64_t size = plat_size(s->handle);
    if (size > LST_HEADER_SIZE && size % LST_HEADER_SIZE != 0) {
      int rc = plat_set_size(s->handle, size - size % LST_HEADER_SIZE);
      if (rc < 0) fio_fail(s->name.c_str(), "Put", "Truncation error %i", plat_file_errno(rc));
      fio_refresh_length(lst_head_file);
      repairs++;
    }
  }
  // Edit saves: a commit mark means the new list is complete beside the old.
  std::vector<int32_t> marks = numbers_in_lists_dir("CM$");
  for (int32_t n : marks) {
    finish_replace(n, 0);
    repairs++;
  }
  char name[CAT_PATH + 16];
  for (const char* ext : {"LS$", "OD$"})
    for (int32_t n : numbers_in_lists_dir(ext)) {
      list_file_name(name, sizeof name, n, ext);
      Kill(plain(name));
      repairs++;
    }

  // Deletes in progress and records left twice.
  static RepairScan scan;
  std::memset(scan.live, 0, sizeof scan.live);
  scan.kept.clear();
  int32_t count = fio_refresh_length(lst_head_file);
  for (int32_t r = 1; r <= count; r++) {
    Get(lst_head_file, r);
    int32_t gone = pending_number(&lst_header);
    if (gone == 0) continue;
    list_file_name(name, sizeof name, gone, "LST");
    Kill(plain(name));
    list_file_name(name, sizeof name, gone, "ODO");
    Kill(plain(name));
  }
  repairs += compact_directory(keep_once, &scan);
  for (const ListHeader& h : scan.kept) {
    int32_t n = lst_number_of(&h);
    if (n) scan.live[n - LST_FIRST_NUMBER] = 1;
  }

  // List files without a record: the list is entered again when its header
  // is whole; the others are reported once the lock is released.
  static ListHeader buf;
  std::vector<std::string> damaged;
  for (int32_t n : numbers_in_lists_dir("LST")) {
    if (scan.live[n - LST_FIRST_NUMBER]) continue;
    list_file_name(name, sizeof name, n, "LST");
    long size = lst_file_size(plain(name));
    int whole = 0;
    if (size >= LST_HEADER_SIZE) {
      int16_t lf = Open(name, LST_ENTRY_SIZE, &buf);
      Fheader(lf, LST_HEADER_SIZE);
      Get(lf, 0);
      whole = lst_header_whole(&buf);
      if (whole && lst_number_of(&buf) != n) {
        four_digits(buf.dir.list_number, n);
        Put(lf, 0);
        lst_flush(lf);
      }
      Close(lf);
    }
    if (!whole) {
      damaged.push_back(plain(name));
      continue;
    }
    append_record(&buf, 0);
    scan.live[n - LST_FIRST_NUMBER] = 1;
    repairs++;
  }
  // A hand-entry file that belongs to no list is what an interrupted save
  // left before its list file.
  for (int32_t n : numbers_in_lists_dir("ODO")) {
    if (scan.live[n - LST_FIRST_NUMBER]) continue;
    list_file_name(name, sizeof name, n, "LST");
    if (lst_file_size(plain(name)) >= 0) continue;
    list_file_name(name, sizeof name, n, "ODO");
    Kill(plain(name));
    repairs++;
  }

  // Records that disagree with their list file's header.
  count = fio_refresh_length(lst_head_file);
  for (int32_t r = 1; r <= count; r++) {
    Get(lst_head_file, r);
    int32_t n = lst_number_of(&lst_header);
    if (n == 0) continue;
    list_file_name(name, sizeof name, n, "LST");
    if (lst_file_size(plain(name)) < LST_HEADER_SIZE) continue;
    static ListHeader record;
    record = lst_header;
    int16_t lf = Open(name, LST_ENTRY_SIZE, &buf);
    Fheader(lf, LST_HEADER_SIZE);
    Get(lf, 0);
    Close(lf);
    if (!lst_header_whole(&buf)) continue;
    std::memcpy(buf.dir.list_number, record.dir.list_number, 4);
    buf.dir.copy_mark = record.dir.copy_mark;
    buf.dir.xmit_mark = record.dir.xmit_mark;
    if (std::memcmp(&buf, &record, sizeof buf) == 0) continue;
    lst_header = buf;
    Put(lst_head_file, r);
    lst_flush(lst_head_file);
    repairs++;
  }
  lst_unlock_directory();
  for (const std::string& file : damaged)
    err_notice("list file %s is damaged -- not in the list directory", file.c_str());
  return repairs;
}
