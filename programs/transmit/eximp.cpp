// QOBEXIMP: lists to and from a diskette.
#include "programs/transmit/eximp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps.h"
#include "services/startup.h"
#include "titles/entries.h"

namespace {

// Byte offset of the customer block in ListHeader. The kFields offsets count from the start of the
// same header, so the first form field sits at exactly 512.
constexpr int H_CUSTOMER = 512;
// 512 + 510 = 1022, which is where the last form field (offset 1002, width 20) ends. Compares and
// copies of the block therefore cover the whole form and leave the CR LF alone.
constexpr int CUSTOMER_BYTES = 510;  // the block without its CR LF
constexpr int EXIT_SAVE = '0';       // F10
constexpr int EXIT_CANCEL = 'E';

// State shared by the menu, the form, the export and the import. item, sub_item, row and record
// are not used for the transfer itself; they are handed on to the program chained to afterwards.
struct State {
  int item = 4, sub_item = 3, row = 0;
  long record = 0;
  int32_t count = 0, marked = 0;
  ListHeader source;      // gives the export customer block
  char disk[CAT_PATH];    // the diskette directory, "A:\"
} X;

char* bytes(ListHeader* h) { return reinterpret_cast<char*>(h); }
const char* bytes(const ListHeader* h) { return reinterpret_cast<const char*>(h); }
// Drops one leading '*', so "*A:\" gives "A:\". The result points into the caller's string and
// lives no longer than it does.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

int role(int r) { return vid_role[r]; }

// Closes every window, putting back the screen under each.
void close_all_windows() {
  while (vid_close_window() != 0) {
  }
}

// A one-character answer at the cursor, preset; returns the exit code and
// leaves the upper-cased answer in *answer.
int ask_char(char preset, const char* options, char* answer) {
  ent_preset("%c", preset);
  ent_field(-1, -1, 1, 0, options);
  *answer = static_cast<char>(std::toupper(static_cast<unsigned char>(ent_text[0])));
  // A field left empty counts as no answer whatever ent_text holds: ask_yes_no then reports 0, and
  // ask_drive asks again.
  if (ent_exit_code == EK_EMPTY) *answer = 0;
  return ent_exit_code;
}

// Y/N question at the cursor: 1 for Y, 0 for anything else, -1 for ESC.
int ask_yes_no(char preset, const char* options) {
  char a;
  int key = ask_char(preset, options, &a);
  // ESC is tested before the letter, because with a preset of 'Y' the answer could otherwise pass
  // for a yes.
  if (key == EK_ESC) return -1;
  return a == 'Y' ? 1 : 0;
}

// The configured diskette path after a leading '*'.
const char* configured_disk() { return plain(cfg_device.diskette); }

char configured_letter() {
  const char* p = configured_disk();
  // A letter counts as a drive only with ':' after it. Any other path presets a space, which
  // ask_drive does not accept, so the user has to type a letter.
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
    return static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  return ' ';
}

// The diskette directory: the letter typed, ':' and the rest of the
// configured path after its drive.
void build_disk_dir(char letter) {
  const char* p = configured_disk();
  // With "B:\LISTS\" configured and 'A' typed, the two characters "B:" are skipped and X.disk
  // becomes "A:\LISTS\". The precision CAT_PATH - 16 keeps the result within X.disk with its
  // letter, colon and terminator.
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p += 2;
  std::snprintf(X.disk, sizeof X.disk, "%c:%.*s", letter, CAT_PATH - 16, p);
}

// The drive letter prompt at the cursor; 0 after ESC.
char ask_drive(const char* prompt) {
  // The position is saved because the answer and the notice can move the cursor; each retry then
  // prints the prompt over the old one.
  int row = vid_cursor_row(), col = vid_cursor_col();
  for (;;) {
    vid_printf_at(row, col, "%s", prompt);
    char letter;
    int key = ask_char(configured_letter(), "AjkFET", &letter);
    if (key == EK_ESC) return 0;
    if (letter >= 'A' && letter <= 'Z') return letter;
    err_notice("specify diskette drive letter");
  }
}

// Needs build_disk_dir to have filled X.disk. No separator is added, so the directory must end in
// its own: "A:\" with "1001" and "LXX" gives "A:\1001.LXX".
void disk_name(char* out, size_t size, const char* number4, const char* ext) {
  std::snprintf(out, size, "%s%-4.4s.%s", X.disk, number4, ext);
}

// The number is padded with zeros to four digits, so list 57 becomes 0057.LST. As in disk_name,
// the directory must bring its own trailing separator.
void list_name(char* out, size_t size, long number, const char* ext) {
  std::snprintf(out, size, "%s%4.4li.%s", cfg_device.lists_dir, number, ext);
}

// Records the numbers of the diskette's list files in work file 1 (4-byte
// records, in the order the search finds them); returns how many and the
// highest in *highest.
int32_t record_disk_numbers(int32_t* highest) {
  const char* work1 = plain(cat_paths.work[0]);
  // The old work file goes first. recorded_numbers reads until a record comes up short, so records
  // left by a longer earlier run would be taken for lists on this diskette.
  Kill(work1);
  *highest = 0;
  char pattern[CAT_PATH + 8];
  std::snprintf(pattern, sizeof pattern, "%s*.LXX", plain(X.disk));
  char rec[4];
  int16_t f = Open(work1, 4, rec);
  int32_t n = 0;
  PlatFind found;
  for (int rc = plat_find_first(pattern, 0, &found); rc == 0; rc = plat_find_next(&found)) {
    int32_t number = xfr_disk_number(found.name);
    // The pattern also matches names that are not a four-digit number; those are neither recorded
    // nor counted.
    if (number == 0) continue;
    // rec is the buffer given to Open, so filling it is what sets the contents of the next Put.
    // Records start at 1.
    std::memcpy(rec, found.name, 4);
    Put(f, ++n);
    if (number > *highest) *highest = number;
  }
  Close(f);
  return n;
}

// The recorded numbers, read back from work file 1.
std::vector<std::string> recorded_numbers() {
  // Works only between record_disk_numbers and the Kill of work file 1. The numbers stay as
  // four-character strings, ready for disk_name.
  std::vector<std::string> out;
  char rec[4];
  int16_t f = Open(plain(cat_paths.work[0]), 4, rec);
  for (int32_t r = 1; Get(f, r) >= 4; r++) out.emplace_back(rec, 4);
  Close(f);
  return out;
}

// ---------------------------------------------------------------------------
// The customer form
// ---------------------------------------------------------------------------

struct Field {
  // offset counts bytes from the start of ListHeader; row and col are relative to the form window;
  // options goes unchanged to the field routine.
  int offset, width, row, col;
  const char* options;
};

// The position in this table is the field's index everywhere: in the F_ constants, in the cursor
// maps and in the results of xfr_first_missing. The two country fields (982 and 1002) are stored
// behind the others although they are shown with their address. Moving an entry means changing all
// of those too.
const Field kFields[20] = {
    {512, 12, 0, 35, "#jklFETUDHNPQ60sT/-"},  {576, 30, 3, 8, "ajkFETUDRHNPQ0sTcR"},
    {606, 30, 4, 8, "ajkFETUDRHNPQ0sTcR"},    {636, 30, 5, 8, "ajkFETUDRHNPQ0sTcR"},
    {666, 15, 6, 8, "ajkFETUDRHNPQ0sTcR"},    {681, 3, 6, 24, "AjkFETUDLRHNPQ0sTcLR"},
    {684, 10, 6, 28, "ajkFETUDLRHNPQ0sTcLR"}, {982, 20, 7, 11, "ajkFETUDRHNPQ0sTcR"},
    {704, 30, 3, 47, "ajkFETUDLHNPQ0sTcL"},   {734, 30, 4, 47, "ajkFETUDLHNPQ0sTcL"},
    {764, 30, 5, 47, "ajkFETUDLHNPQ0sTcL"},   {794, 15, 6, 47, "ajkFETUDLRHNPQ0sTcLR"},
    {809, 3, 6, 63, "AjkFETUDLRHNPQ0sTcLR"},  {812, 10, 6, 67, "ajkFETUDLHNPQ0sTcL"},
    {1002, 20, 7, 50, "ajkFETUDLHNPQ0sTcL"},  {832, 30, 9, 16, "ajkFETUDRHNPQ0sTcR"},
    {862, 20, 9, 57, "ajkFETUDLHNPQ0sTcL"},   {882, 20, 10, 57, "ajkFETUDLHNPQ0sTcL"},
    {902, 20, 11, 57, "ajkFETUDLHNPQ0sTcL"},  {922, 60, 12, 16, "ajkFETUDRHNPQ0sTcR"},
};
// F_PROMPT is one past the last field. It stands for the closing prompt and has no entry in
// kFields, so it must not reach at(), show_field or edit_field.
constexpr int F_CUSTOMER = 0, F_BILL_CITY = 4, F_BILL_STATE = 5, F_BILL_ZIP = 6, F_SHIP_CITY = 11,
              F_SHIP_STATE = 12, F_SHIP_ZIP = 13, F_PHONE = 16, F_PROMPT = 20;

// Cursor maps: the letter at index i is the next index ('A' = 0).
const char kUp[] = "AABCDDDEAIJKKKLHOQRPT";
// Each map has 21 letters, one for each field and one for the prompt. City, state and ZIP (4, 5,
// 6) share a row, so all three hold 'H' here and lead to the country, 7; from there kUp holds 'E'
// and leads back to the city, 4.
const char kDown[] = "BCDEHHHPJKLOOOQTRSTUU";
const char kLeft[] = "ABCDEEFHBCDGLMHPPPTTU";
// Right runs along the address row: 4, 5, 6, then across to the ship-to city 11, then 12 and 13,
// where it stays.
const char kRight[] = "AIJKFGLOIJKMNNOQQRSSU";
// PgUp goes to the top of the current group, such as 2 to 7 to field 1 and 9 to 14 to field 8.
// PgDn moves on to the contact name, 15, and from there to the prompt.
const char kPgUp[] = "AABBBBBBAIIIIIIBPPPPP";
const char kPgDn[] = "BPPPPPPPPPPPPPPUUUUUU";

// The form works on this copy. X.source changes only when finish_form accepts it, so a cancelled
// form leaves the source block as it was.
ListHeader g_edit;

bool blank(const char* field) { return ord_blank(field) != 0; }

// A field of g_edit.
char* at(int index) { return bytes(&g_edit) + kFields[index].offset; }

void show_field(int index) {
  const Field& f = kFields[index];
  // Width and precision are both given because the fields are blank-padded and have no terminator;
  // without the precision the print would run on into the next field.
  vid_printf_at(f.row, f.col, "%c%c%-*.*s", VID_ATTR, role(VID_ROLE_OTHER_FIELDS), f.width, f.width,
                at(index));
}

// The empty-field mark of a later field of a city, state and ZIP triple.
void show_empty_field(int index) {
  const Field& f = kFields[index];
  ent_show_empty_field(at(index), f.row, f.col, f.width);
}

// Edits one fixed-width field of g_edit with the order header's field
// routine; returns the exit code.
int edit_field(int index) {
  const Field& f = kFields[index];
  return ent_fixed_field(at(index), f.row, f.col, f.width, 0, f.options);
}

// VID_ATTR in a format is followed by an attribute byte that takes effect from there on, which is
// why the %c come in pairs. The labels are drawn first and the field contents last.
void draw_form() {
  int names = role(VID_ROLE_FIELD_NAMES), fk = role(VID_ROLE_FKEYS), ar = role(VID_ROLE_ARROWS);
  vid_attribute(names);
  vid_clear_window();
  vid_printf_at(0, 1, "Customer number (%c%cF6%c%c if UNKNOWN):", VID_ATTR, fk, VID_ATTR, names);
  for (int r : {1, 8, 13}) {
    vid_locate(r, 0);
    for (int i = 0; i < 78; i++) vid_printf("%c", 196);
  }
  vid_printf_at(2, 1, "%c%cBill to:", VID_ATTR, names);
  vid_printf_at(2, 40, "Ship to:%c%c", VID_ATTR, names);
  const char* labels[] = {"Name:", "Adr1:", "Adr2:", "City:", "Country:"};
  for (int i = 0; i < 5; i++) {
    vid_printf_at(3 + i, 1, "%s", labels[i]);
    vid_printf_at(3 + i, 40, "%s", labels[i]);
  }
  vid_printf_at(9, 1, "Contact name:");
  vid_printf_at(9, 49, "Phone:");
  vid_printf_at(10, 44, "Home phone:");
  vid_printf_at(11, 51, "Fax:");
  vid_printf_at(12, 7, "E-mail:");
  vid_printf_at(16, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.", VID_ATTR, names,
                VID_ATTR, ar, VID_LITERAL, 24, VID_ATTR, names, VID_ATTR, ar, VID_LITERAL, 25, VID_ATTR,
                names, VID_ATTR, ar, VID_ATTR, names, VID_ATTR, ar, VID_ATTR, names);
  vid_printf_at(16, 33, "%c%cF10%c%c saves and continues.", VID_ATTR, fk, VID_ATTR, names);
  vid_printf_at(16, 65, "%c%cESC%c%c cancels.", VID_ATTR, fk, VID_ATTR, names);
  for (int i = 0; i < 20; i++) show_field(i);
}

// The prompt of index 20; returns its exit code.
int closing_prompt() {
  int fk = role(VID_ROLE_FKEYS), names = role(VID_ROLE_FIELD_NAMES);
  vid_printf_at(14, 1, "%c%cF10%c%c save and continue, up-arrow change:  ", VID_ATTR, fk, VID_ATTR, names);
  ent_field(-1, -1, 1, 0, "AoI*FETUDHNPQ0sT");
  int key = ent_exit_code;
  vid_locate(14, 0);
  // The prompt line is wiped on each exit, so it is visible only while the cursor is on index 20.
  vid_clear_to_col(78);
  // ENTER alone does not save. -1 tells xfr_customer_screen to stay at the prompt and ask again.
  if (key == EK_ENTER || key == EK_EMPTY) {
    err_notice("F10 or up-arrow or ESC");
    return -1;
  }
  return key;
}

// The index must be 0 to 20, as it subscripts the maps. The result may be -1, after Shift-Tab on
// field 0, or 21; the caller's loop clamps it. An unknown key leaves the cursor where it is.
int next_index(int index, int key) {
  switch (key) {
    case EK_ENTER: case EK_EMPTY: case EK_TAB: return index + 1;
    case EK_SHIFT_TAB: return index - 1;
    case EK_HOME: return 0;
    case EK_END: return F_PROMPT;
    case EK_UP: return kUp[index] - 'A';
    case EK_DOWN: return kDown[index] - 'A';
    case EK_LEFT: case EK_CTRL + 'L': return kLeft[index] - 'A';
    case EK_RIGHT: case EK_CTRL + 'R': return kRight[index] - 'A';
    case EK_PGUP: return kPgUp[index] - 'A';
    case EK_PGDN: return kPgDn[index] - 'A';
    default: return index;
  }
}

// Writes the customer block into record 0 of the directory, the saved
// order defaults.
void save_default_customer_block() {
  lst_open_head_file();
  lst_save_master_block(1, bytes(&g_edit) + H_CUSTOMER, CUSTOMER_BYTES);
  lst_close_head_file();
  // The directory is open again on return, after the close that follows the write.
  lst_open_head_file();
}

// F10 on the form: 1 when the screen ends, 0 to go on at *index.
int finish_form(int* index) {
  int missing = xfr_first_missing(&g_edit);
  // The notice has already been shown by xfr_first_missing; the cursor is only moved to the field
  // it named.
  if (missing < F_PROMPT) {
    *index = missing;
    return 0;
  }
  // The question comes up only if a byte of the block differs from what the form started with.
  if (std::memcmp(bytes(&g_edit) + H_CUSTOMER, bytes(&X.source) + H_CUSTOMER, CUSTOMER_BYTES) != 0) {
    vid_open_window(23, 23, 1, 78, role(VID_ROLE_MSG_BACKGROUND));
    vid_printf(" Save above information for future orders/exports (Y/N)?  ");
    int yes = ask_yes_no('Y', "YjkFET");
    vid_close_window();
    // ESC here goes back to the form with nothing saved. N goes on: the block is used for this
    // export but does not become the default.
    if (yes < 0) return 0;
    if (yes == 1) save_default_customer_block();
  }
  // xfr_export takes the customer block for each diskette file from X.source, so the accepted form
  // has to be put there.
  X.source = g_edit;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Field checks and formatting
// ---------------------------------------------------------------------------

int xfr_first_missing(const ListHeader* h) {
  // The rules are tried in form order and the first failure ends the check, so one notice appears
  // at a time. F_PROMPT means nothing is missing.
  const char* b = bytes(h);
  struct Rule {
    int index;
    int offset, alternative;  // the field, and one that may stand for it
    const char* notice;
  } rules[] = {
      {0, 512, -1, "enter customer number, or F6 for UNKNOWN"},
      {1, 576, -1, "enter bill-to name"},
      {4, 666, -1, "enter bill-to city"},
      {5, 681, 982, "enter bill-to state or country"},
      {6, 684, 982, "enter bill-to zip"},
      {15, 832, -1, "enter contact name"},
      {16, 862, -1, "enter business phone"},
  };
  for (const Rule& r : rules) {
    if (!blank(b + r.offset)) continue;
    // A country at 982 stands in for both state and ZIP: with the country filled in, a blank state
    // and a blank ZIP pass.
    if (r.alternative >= 0 && !blank(b + r.alternative)) continue;
    err_notice("%s", r.notice);
    return r.index;
  }
  return F_PROMPT;
}

// Returns EXIT_SAVE with the form in X.source, or EXIT_CANCEL with X.source unchanged. The form
// window is closed in both cases.
int xfr_customer_screen() {
  g_edit = X.source;
  vid_open_window(2, 18, 1, 78, role(VID_ROLE_FIELD_NAMES));
  draw_form();
  int index = 0;
  {
    // The cursor starts at the first required field that is empty, quietly.
    const char* b = bytes(&g_edit);
    // The same fields and the same country exception as in xfr_first_missing, without the notice.
    // A change to the required fields has to be made in both places.
    int order[] = {0, 1, 4, 5, 6, 15, 16};
    int off[] = {512, 576, 666, 681, 684, 832, 862};
    index = F_PROMPT;
    for (int i = 0; i < 7; i++) {
      bool alt = (order[i] == 5 || order[i] == 6) && !blank(b + 982);
      if (blank(b + off[i]) && !alt) {
        index = order[i];
        break;
      }
    }
  }
  for (;;) {
    // Shift-Tab on the first field gives -1, which must be brought back to 0 before it is used as
    // a subscript.
    if (index < 0) index = 0;
    if (index > F_PROMPT) index = F_PROMPT;
    int key;
    if (index == F_PROMPT) {
      key = closing_prompt();
      if (key < 0) continue;
    } else {
      if (index == F_BILL_CITY || index == F_BILL_STATE) {
        show_empty_field(F_BILL_STATE);
        show_empty_field(F_BILL_ZIP);
      }
      if (index == F_SHIP_CITY || index == F_SHIP_STATE) {
        show_empty_field(F_SHIP_STATE);
        show_empty_field(F_SHIP_ZIP);
      }
      key = edit_field(index);
      if (index == F_CUSTOMER) {
        // Twelve characters, blanks included, fill the field exactly. Any shorter text would leave
        // part of the old number behind it.
        if (key == EK_F6) std::memcpy(at(F_CUSTOMER), "UNKNOWN     ", 12);
        ord_format_customer_number(at(F_CUSTOMER));
        show_field(F_CUSTOMER);
        // F6 has done its work here, so it is turned into ENTER to move the cursor on; next_index
        // would otherwise stay on the field.
        if (key == EK_F6) key = EK_ENTER;
      }
      if (index == F_BILL_ZIP || index == F_SHIP_ZIP) {
        ord_format_zip(at(index));
        show_field(index);
      }
      // ENTER on a blank phone is refused at once. Other keys may leave the field, for instance to
      // go back up the form.
      if (index == F_PHONE && (key == EK_ENTER || key == EK_EMPTY) && blank(at(F_PHONE))) {
        err_notice("enter phone number");
        continue;
      }
    }
    // F10 works from a field as well as from the prompt. If the form is not accepted, the loop
    // goes on at the index finish_form left: the missing field, or the same one after ESC.
    if (key == EK_F10) {
      if (finish_form(&index)) {
        vid_close_window();
        return EXIT_SAVE;
      }
      continue;
    }
    if (key == EK_ESC) {
      vid_open_window(23, 23, 1, 78, role(VID_ROLE_MSG_BACKGROUND));
      vid_printf(" Cancel export (Y/N)?  ");
      int yes = ask_yes_no('N', "NjkFET");
      vid_close_window();
      if (yes == 1) {
        // The question's window is already closed; this closes the form beneath it.
        vid_close_window();
        return EXIT_CANCEL;
      }
      continue;
    }
    // PgDn on the contact name (15) gives 20. If the phone is still blank, the test below pulls
    // that back to 16.
    int next = next_index(index, key);
    // The fields after the phone are reached only past a phone number.
    if (index < F_PHONE && next > F_PHONE && blank(at(F_PHONE))) next = F_PHONE;
    index = next;
  }
}

// ---------------------------------------------------------------------------
// Counting, the menu
// ---------------------------------------------------------------------------

void xfr_count_marked() {
  lst_open_head_file();
  X.count = Fheader(lst_head_file, LST_HEADER_SIZE);
  // A negative result from Fheader is treated as an empty directory, so the loop does not run and
  // the menu says there are no lists.
  if (X.count < 0) X.count = 0;
  // Record 0 holds the saved defaults. It is the source of the customer block unless a marked list
  // below replaces it.
  Get(lst_head_file, 0);
  X.source = lst_header;
  X.marked = 0;
  // A marked list with status 'o' takes precedence over one with 'f', and within a status the
  // later one wins until an 'o' is seen. Marked lists in the order f, o, f give the header of the
  // 'o' list.
  bool order_seen = false;
  for (int32_t r = 1; r <= X.count && Get(lst_head_file, r) >= LST_HEADER_SIZE; r++) {
    if (lst_header.dir.copy_mark != '*') continue;
    X.marked++;
    if (lst_header.dir.order_status == 'o') {
      X.source = lst_header;
      order_seen = true;
    } else if (lst_header.dir.order_status == 'f' && !order_seen) {
      X.source = lst_header;
    }
  }
}

// "1203.LXX" gives 1203. "0457.LXX" gives 0, as do shorter and longer names, so 0 can mean "not a
// list". A short name fails at its terminator, before anything behind it is read.
int32_t xfr_disk_number(const char* name) {
  if (name[0] < '1' || name[0] > '9') return 0;
  for (int i = 1; i < 4; i++)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  if (name[4] != '.') return 0;
  return (name[0] - '0') * 1000 + (name[1] - '0') * 100 + (name[2] - '0') * 10 + (name[3] - '0');
}

namespace {

// Row 0 is left free for the line with the number of marked lists. The choices are on rows 1 and
// 2, which is why the menu paints row 1 + choice.
void open_menu_window() {
  int attr = role(VID_ROLE_OTHER_FIELDS), fk = role(VID_ROLE_FKEYS);
  vid_open_window(20, 23, 1, 78, attr);
  vid_printf_at(1, 0, "  Export marked list(s) to diskette");
  vid_printf_at(2, 0, "  Import list(s) from diskette");
  vid_printf_at(3, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.   %c%cENTER%c%c selects.   %c%cESC%c%c cancels.",
                VID_ATTR, attr, VID_ATTR, role(VID_ROLE_ARROWS), VID_LITERAL, 24, VID_ATTR, attr, VID_ATTR,
                role(VID_ROLE_ARROWS), VID_LITERAL, 25, VID_ATTR, attr, VID_ATTR, fk, VID_ATTR, attr,
                VID_ATTR, fk, VID_ATTR, attr);
}

}  // namespace

void xfr_menu() {
  // Must come before the first choice is set, which depends on X.marked; it also fills X.source
  // for the customer form.
  xfr_count_marked();
  int attr = role(VID_ROLE_OTHER_FIELDS), hi = role(VID_ROLE_HIGHLIGHT);
  open_menu_window();
  // With nothing marked the highlight starts on Import, since Export would just bring a notice.
  int choice = X.marked > 0 ? 0 : 1;
  for (;;) {
    // The top line is cleared on each pass, so the count shows only while Export is highlighted.
    vid_locate(0, 0);
    vid_clear_to_col(78);
    if (choice == 0) {
      if (X.count == 0) vid_printf_at(0, 2, "There are no lists to export.");
      else if (X.marked == 0) vid_printf_at(0, 2, "No lists have been marked.");
      else if (X.marked == 1) vid_printf_at(0, 2, "One list has been marked.");
      else vid_printf_at(0, 2, "%li lists have been marked.", static_cast<long>(X.marked));
    }
    vid_paint_rect(1 + choice, 1 + choice, 0, 77, hi);
    ent_field(1 + choice, 77, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    vid_paint_rect(1 + choice, 1 + choice, 0, 77, attr);
    if (key == EK_ESC) break;
    if (key == EK_EMPTY || key == EK_ENTER) {
      if (choice == 1) {
        if (xfr_import()) return;
        // An import that did not start (no lists on the diskette, ESC)
        // leaves the user in this menu.
        close_all_windows();
        // xfr_import closes the menu window at its start, so it has to be built again before the
        // loop can paint its rows.
        open_menu_window();
        continue;
      }
      if (X.marked > 0) {
        // xfr_export reports no result: a cancelled export ends the menu just as a finished one
        // does.
        xfr_export();
        return;
      }
      err_notice(X.count == 0 ? "no lists to export" : "no lists have been marked");
      continue;
    }
    if (key == EK_UP || key == EK_HOME || key == EK_PGUP) choice = 0;
    else if (key == EK_DOWN || key == EK_END || key == EK_PGDN) choice = 1;
    else err_notice("arrows or ENTER or ESC");
  }
  vid_close_window();
}

// ---------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------

namespace {

// Export numbers start after this one.
int32_t g_base = 1000;

// The warning window of a diskette that holds lists: 0 add, 1 erase,
// 2 cancel.
int existing_lists_choice(int32_t n) {
  int attr = role(VID_ROLE_MSG_BACKGROUND), hi = role(VID_ROLE_HIGHLIGHT);
  vid_open_window(19, 23, 10, 68, attr);
  vid_printf_at(0, 0, " WARNING:  Export diskette already contains %li list(s).", static_cast<long>(n));
  const char* lines[] = {"  Add list(s) being exported to those already on diskette",
                         "  Erase list(s) already on diskette before exporting",
                         "  Cancel export, leave diskette as is"};
  for (int i = 0; i < 3; i++) vid_printf_at(2 + i, 0, "%s", lines[i]);
  int choice = 0;
  for (;;) {
    vid_paint_rect(2 + choice, 2 + choice, 0, 56, hi);
    ent_field(2 + choice, 57, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    vid_paint_rect(2 + choice, 2 + choice, 0, 56, attr);
    // ESC counts as the third line, so leaving the window this way keeps the diskette as it is.
    // The arrows stop at the first and last line without wrapping.
    if (key == EK_ESC) choice = 2;
    if (key == EK_ESC || key == EK_EMPTY || key == EK_ENTER) break;
    if (key == EK_UP) choice = choice > 0 ? choice - 1 : 0;
    else if (key == EK_DOWN) choice = choice < 2 ? choice + 1 : 2;
    else if (key == EK_HOME || key == EK_PGUP) choice = 0;
    else if (key == EK_END || key == EK_PGDN) choice = 2;
    else err_notice("arrows or ENTER");
  }
  vid_close_window();
  return choice;
}

void erase_disk_lists(const std::vector<std::string>& numbers) {
  char name[CAT_PATH + 16];
  // Each number can stand for two files, so OXX is killed along with LXX without first testing
  // whether it exists.
  for (const std::string& n : numbers) {
    disk_name(name, sizeof name, n.c_str(), "LXX");
    Kill(plain(name));
    disk_name(name, sizeof name, n.c_str(), "OXX");
    Kill(plain(name));
  }
}

}  // namespace

// Returns 0 when the user cancels, otherwise 1 with g_base set for xfr_export. Needs
// build_disk_dir first.
int xfr_check_export_disk() {
  int32_t highest;
  int32_t n = record_disk_numbers(&highest);
  int go_on = 1;
  // Set on each call, so an empty or erased diskette starts at 1001. With lists added to a
  // diskette whose highest number is 1007, the next one is 1008.
  g_base = 1000;
  if (n > 0) {
    int choice = existing_lists_choice(n);
    if (choice == 0) {
      g_base = highest;
    } else if (choice == 1) {
      erase_disk_lists(recorded_numbers());
    } else {
      go_on = 0;
    }
  }
  // Killed only now, because the erase choice reads its numbers back from this file.
  Kill(plain(cat_paths.work[0]));
  return go_on;
}

void xfr_export() {
  close_all_windows();
  if (xfr_customer_screen() == EXIT_CANCEL) return;
  int attr = role(VID_ROLE_MSG_BACKGROUND);
  vid_open_window(16, 23, 1, 78, attr);
  vid_locate(0, 0);
  char letter = ask_drive(" Place export diskette in drive, then enter drive letter (A or B):  ");
  if (letter == 0) return;
  build_disk_dir(letter);
  if (!xfr_check_export_disk()) return;

  long missing = 0, no_number = 0, exported = 0;
  ListHeader copy;
  // The record count is taken once. In the loop the directory is closed before a list is copied,
  // so each pass opens it again before reading record r.
  lst_open_head_file();
  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  for (int32_t r = 1; r <= count; r++) {
    lst_open_head_file();
    if (Get(lst_head_file, r) < LST_HEADER_SIZE) break;
    if (lst_header.dir.copy_mark != '*') continue;
    int32_t list_number = lst_number_of(&lst_header);
    lst_close_head_file();
    // Diskette names have four digits: a base of 9998 still gives 9999, after which the remaining
    // marked lists are only counted.
    if (g_base + 1 > 9999) {
      no_number++;
      continue;
    }
    g_base++;
    char number[16];
    std::snprintf(number, sizeof number, "%4.4i", static_cast<int>(g_base));
    char src[CAT_PATH + 16], dst[CAT_PATH + 16];
    // A list number that is not four digits names no file.
    if (list_number == 0) {
      missing++;
      continue;
    }
    list_name(src, sizeof src, list_number, "LST");
    // Catches an absent list file as well as one too short to hold a header; both are reported as
    // lists without a list file.
    if (lst_file_size(src) < LST_HEADER_SIZE) {
      missing++;  // its number is used up all the same
      continue;
    }
    disk_name(dst, sizeof dst, number, "LXX");
    vid_printf("\n exporting %4.4li.LST as %s", static_cast<long>(list_number), dst);
    Copy(plain(src), plain(dst));
    int16_t f = Open(dst, LST_ENTRY_SIZE, &copy);
    // With the header size set, record 0 is the whole list header and not an entry.
    Fheader(f, LST_HEADER_SIZE);
    Get(f, 0);
    // The customer block goes into the diskette copy alone; the user's own .LST file keeps the
    // block it has.
    std::memcpy(bytes(&copy) + H_CUSTOMER, bytes(&X.source) + H_CUSTOMER, CUSTOMER_BYTES);
    Put(f, 0);
    Close(f);
    list_name(src, sizeof src, list_number, "ODO");
    // Many-record or single, the .ODO file is copied only if it holds at least one full record. A
    // list without one still counts as exported.
    if (lst_file_size(src) >= LST_HAND_SIZE) {
      disk_name(dst, sizeof dst, number, "OXX");
      vid_printf("\n exporting %4.4li.ODO as %s", static_cast<long>(list_number), dst);
      Copy(plain(src), plain(dst));
    }
    exported++;
  }
  lst_close_head_file();
  if (missing == 0 && no_number == 0) {
    vid_printf("\n\n Export complete.  ENTER:  ");
  } else {
    // With 2 lists missing and 1 past the last number this reports 3 as not exported, then gives
    // each reason on its own line.
    vid_printf("\n\n %li list(s) exported, %li not", exported, missing + no_number);
    if (missing > 0) vid_printf("\n %li without a list file", missing);
    if (no_number > 0) vid_printf("\n %li after diskette number 9999", no_number);
    vid_printf(".  ENTER:  ");
  }
  char a;
  ask_char(' ', "AoI*FET", &a);
}

// ---------------------------------------------------------------------------
// Import
// ---------------------------------------------------------------------------

int xfr_list_file_ok(const ListHeader* h, long size, long hand_size) {
  // The file must be a header followed by whole entries; a header with no entries passes.
  if (size < LST_HEADER_SIZE || (size - LST_HEADER_SIZE) % LST_ENTRY_SIZE != 0) return 0;
  // Less than one record counts as having no such file, which is acceptable. From one record up,
  // the size must be an exact multiple.
  if (hand_size >= LST_HAND_SIZE && hand_size % LST_HAND_SIZE != 0) return 0;
  char type = h->dir.title_type;
  if (type != '1' && type != '2' && type != '4') return 0;
  return lst_digits(h->dir.catalog_id, 6);
}

int xfr_check_import_disk() {
  int32_t highest;
  int32_t n = record_disk_numbers(&highest);
  if (n == 0) {
    // Work file 1 still exists at this point; xfr_import kills it when this check fails.
    err_notice("no lists found on import diskette");
    return 0;
  }
  return 1;
}

namespace {

// The diskette file being imported, for the line that names its number.
char g_importing[CAT_PATH + 16];
// Kept by announce_import so that the later .ODO line can name the same list number.
int32_t g_imported_number = 0;

// Passed to lst_enter_list, since the new list number is not known here until that call picks it.
void announce_import(int32_t number) {
  g_imported_number = number;
  vid_printf("importing %s as %4.4li.LST\n ", g_importing, static_cast<long>(number));
}

}  // namespace

// Returns 0 if the import did not start, which keeps the user in the menu, and 1 once the diskette
// has been gone through, even if no list was taken in.
int xfr_import() {
  close_all_windows();
  int attr = role(VID_ROLE_OTHER_FIELDS);
  vid_open_window(2, 23, 1, 78, attr);
  vid_locate(1, 1);
  char letter = ask_drive("Place import diskette in drive, then enter drive letter (A or B):  ");
  if (letter == 0) return 0;
  build_disk_dir(letter);
  if (!xfr_check_import_disk()) {
    Kill(plain(cat_paths.work[0]));
    return 0;
  }
  std::vector<std::string> numbers = recorded_numbers();
  int msg = role(VID_ROLE_MSG_BACKGROUND);
  vid_open_window(16, 21, 10, 68, msg);
  vid_printf_at(0, 0, " Import diskette contains %li list(s).", static_cast<long>(numbers.size()));
  vid_printf_at(2, 1, "Proceed with import (Y/N)?  ");
  int proceed = ask_yes_no('N', "NjkFET");
  int erase = 0;
  // The erase question follows only a Y. ESC there gives -1, which calls off the whole import and
  // not just the erasing.
  if (proceed == 1) {
    vid_printf_at(3, 1, "Erase list(s) from diskette after importing (Y/N)?  ");
    erase = ask_yes_no('N', "NjkFET");
  }
  vid_close_window();
  if (proceed != 1 || erase < 0) {
    Kill(plain(cat_paths.work[0]));
    return 0;
  }

  // Six characters and a terminator. It stays empty while the imported lists match cat_catalog_id,
  // and then no conversion is started.
  char other_catalog[7] = "";
  std::vector<std::string> taken;
  ListHeader header;
  // Each line ends with "\n ", so the first one starts in the same column.
  vid_locate(5, 1);
  for (const std::string& old : numbers) {
    char lxx[CAT_PATH + 16], oxx[CAT_PATH + 16];
    disk_name(lxx, sizeof lxx, old.c_str(), "LXX");
    disk_name(oxx, sizeof oxx, old.c_str(), "OXX");
    long size = lst_file_size(lxx);
    long hand_size = lst_file_size(oxx);
    if (size < LST_HEADER_SIZE) continue;
    // The file is checked before anything of it enters the directory.
    Copy(plain(lxx), plain(cat_paths.work[1]));
    // The header is read from the work copy, while the sizes tested below were taken from the
    // diskette files.
    int16_t f = Open(cat_paths.work[1], LST_ENTRY_SIZE, &header);
    Fheader(f, LST_HEADER_SIZE);
    Get(f, 0);
    Close(f);
    if (!xfr_list_file_ok(&header, size, hand_size)) {
      Kill(plain(cat_paths.work[1]));
      err_notice("%s is damaged and was not imported", lxx);
      continue;
    }
    bool hands = hand_size >= LST_HAND_SIZE;
    if (hands) Copy(plain(oxx), plain(cat_paths.work[2]));
    f = Open(cat_paths.work[1], LST_ENTRY_SIZE, &header);
    Fheader(f, LST_HEADER_SIZE);
    Get(f, 0);
    // The mark is set in the work copy that is about to be entered, so the file on the diskette
    // does not change.
    header.dir.imported = '*';
    Put(f, 0);
    Close(f);
    // Under the directory lock: the next number no record and no list file
    // uses, the list files, the directory record and record 0.
    std::snprintf(g_importing, sizeof g_importing, "%s", lxx);
    // g_importing has to be filled before this call because announce_import prints it. A result of
    // 0 ends the loop; lists entered before it stay and can still be erased from the diskette.
    if (lst_enter_list(cat_paths.work[1], hands ? cat_paths.work[2] : nullptr, 0, announce_import) == 0) {
      Kill(plain(cat_paths.work[1]));
      Kill(plain(cat_paths.work[2]));
      break;
    }
    if (hands) vid_printf("importing %s as %4.4li.ODO\n ", oxx, static_cast<long>(g_imported_number));
    // header still holds the list just entered. Its catalog id is kept for the QOBCONV call at the
    // end if it differs from the current catalog.
    if (std::memcmp(header.dir.catalog_id, cat_catalog_id, 6) != 0)
      std::snprintf(other_catalog, sizeof other_catalog, "%.6s", header.dir.catalog_id);
    // Reached only after the list was entered, so a list that was skipped or refused is not among
    // those erased.
    taken.push_back(old);
  }
  // Only the lists taken in are erased; a refused file stays on the diskette.
  if (erase == 1) erase_disk_lists(taken);
  Kill(plain(cat_paths.work[0]));
  vid_printf("\nImport complete.  ENTER:  ");
  char a;
  ask_char(' ', "AoI*FET", &a);
  if (other_catalog[0] != 0) {
    // Files and windows are given up before Chain hands over to the other program, as at the end
    // of xfr_main.
    Close(-1);
    vid_drop_all_windows();
    Chain("%sQOBCONV %i %i %i DO_CONVERT %-6.6s PARTIAL_ONLY", cat_paths.program_dir, X.item,
          X.sub_item, LST_FORMAT_CURRENT, other_catalog);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The program
// ---------------------------------------------------------------------------

int xfr_main(int argc, char** argv) {
  cat_program_start(argc, argv);
  lst_require_catalog_id();
  X.item = cat_arg_int(1, 4);
  // The row and record given with AUTO are not used here; they go back to QOBEDIT in the last
  // Chain.
  if (cat_has_arg("AUTO")) {
    X.row = cat_arg_int(3, 0);
    X.record = cat_argc >= 4 ? std::atol(cat_argv[3]) : 0L;
  } else if (X.item == 6) {
    X.sub_item = cat_arg_int(2, 3);
  }
  PlatDateTime now;
  plat_now(&now);
  vid_current_window();
  vid_printf_at(0, 0, "%c%c%c QOBEXIMP -- EXPORT/IMPORT TO/FROM DISKETTE", VID_ATTR,
                role(VID_ROLE_INSTRUCTIONS), VID_CLEAR_EOL);
  vid_printf_at(0, 71, "%02d/%02d/%02d%c%c", now.month, now.day, now.year % 100, VID_ATTR, 7);
  lst_open_head_file();
  X.count = Fheader(lst_head_file, LST_HEADER_SIZE);
  vid_fill_rect(20, 23, 0, 79, ' ', vid_attribute(-1));

  xfr_menu();

  vid_open_window(22, 22, 25, 53, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf(" Loading edit program .....");
  Close(-1);
  vid_drop_all_windows();
  // Reached however the menu ended, with ESC, an export or an import. The flag is reduced to 0 or
  // 1 so that it can subscript the message table.
  Chain("%sQOBEDIT %i AUTO %i %li %s", cat_paths.program_dir, X.item, X.row, X.record,
        cat_no_dne_msg[cat_dne_flag ? 1 : 0]);
}
