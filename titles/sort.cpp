// Sort orders of the catalog entries, the duplicate search and locating an
// entry by its first characters.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/files/filesort.h"
#include "lib/screen/screen.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/lookup.h"

namespace {

int cdrom_list() { return ttl_title_type == '2'; }

// One row of the sort menu. The code is four characters, padded with blanks, and is what the list
// header stores as its sort order.
struct SortChoice {
  const char* line;  // "%s" is Author or Platform
  const char* code;
};
// The index is also the screen row in the menu. Every code ends its letters with T, so entries
// equal in the leading fields fall back to title order.
const SortChoice kChoices[16] = {
    {"Title\n", "T   "},
    {"%s/Title\n", "AT  "},
    {"%s/Dewey/Title\n", "ADT "},
    {"%s/Dewey/Publisher/Title\n", "ADPT"},
    {"%s/Publisher/Title\n", "APT "},
    {"%s/Publisher/Dewey/Title\n", "APDT"},
    {"Dewey/Title\n", "DT  "},
    {"Dewey/%s/Title\n", "DAT "},
    {"Dewey/%s/Publisher/Title\n", "DAPT"},
    {"Dewey/Publisher/Title\n", "DPT "},
    {"Dewey/Publisher/%s/Title\n", "DPAT"},
    {"Publisher/Title\n", "PT  "},
    {"Publisher/%s/Title\n", "PAT "},
    {"Publisher/%s/Dewey/Title\n", "PADT"},
    {"Publisher/Dewey/Title\n", "PDT "},
    {"Publisher/Dewey/%s/Title\n", "PDAT"},
};

const char* author_word() { return cdrom_list() ? "Platform" : "Author"; }


// The Filesort key string of an order code: one field per letter.
void sort_keys(const char* code, char* out, size_t size) {
  // Has to be an empty string before the first strncat. The longest result, from a four-letter
  // code, is 29 characters.
  out[0] = 0;
  for (int i = 0; i < 4; i++) {
    // Each field is an offset in ListEntry, a length of 4 and a type: title number at 0, author
    // key at 4, Dewey key at 8, publisher key at 12. A change to the ListEntry layout must be
    // followed here. The values compare as unsigned, so -1 sorts behind every real place.
    const char* field = code[i] == 'A'   ? ",4,4,UI"
                        : code[i] == 'D' ? ",8,4,UI"
                        : code[i] == 'P' ? ",12,4,UI"
                        : code[i] == 'T' ? ",0,4,UI"
                                         : "";
    std::strncat(out, field, size - std::strlen(out) - 1);
  }
  // Drops the leading comma: "AT  " gives ",4,4,UI,0,4,UI" and then "4,4,UI,0,4,UI". The old
  // length is just enough to carry the terminator along.
  if (out[0] == ',') std::memmove(out, out + 1, std::strlen(out));
}

// Moves the highlight to entry k: within the page only the highlight moves,
// else k is put on the middle row of a fresh page.
void go_to(int32_t k) {
  // The entries on the first and last page rows, worked out from the highlight. With entry 10
  // highlighted three rows below the first row, the page starts at entry 7.
  int32_t top = ttl.index - (ttl.row - TTL_FIRST_ROW);
  int32_t bottom = ttl.index + (TTL_LAST_ROW - ttl.row);
  if (k >= top && k <= bottom) {
    ttl.row += static_cast<int>(k - ttl.index);
    ttl.index = k;
    return;
  }
  ttl.index = k;
  ttl.row = TTL_MIDDLE_ROW;
  ttl_clear_entry_rows();
  ttl_repaint_page();
}

// Shows a one-line message and holds it with a one-character entry field until the user answers.
// The close call names no window, so it runs only if this one was opened.
void notice_window(int left, int right, const char* text) {
  int w = vid_open_window(22, 22, left, right, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(0, 0, "%s", text);
  ent_field(-1, -1, 1, 0, "AoI*XET");
  if (w != VID_NOT_OPENED) vid_close_window();
}

void trim_upper(char* s) {
  txt_trim(s);
  txt_upper(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

void ttl_prepare_sort_keys() {
  vid_printf_at(17, 1, "preparing sort\n");
  int32_t count = ttl.n;
  for (int32_t r = 1; r <= count; r++) {
    vid_printf_at(17, 18, "%7li of %li", static_cast<long>(r), static_cast<long>(count));
    // A short read ends the pass at the last complete entry.
    if (Get(ttl.list_file, r) < LST_ENTRY_SIZE) break;
    // The entry is changed in a copy and put back before Put, which writes from ttl_list_buf.
    ListEntry e = *reinterpret_cast<ListEntry*>(&ttl_list_buf);
    // An entry without a catalog title gets -1 in all four keys. A title number of 0 would sort to
    // the front, whereas -1, taken as unsigned, is 4294967295 and sorts last.
    if (e.title_number <= 0) {
      e.title_number = e.author_key = e.dewey_key = e.publisher_key = -1;
    } else if (cat_title_reclen == CAT_TITLE_LEN && ttl_read_title(e.title_number)) {
      // The places are ranks in the whole catalog, so sorting by these numbers gives the same
      // order as sorting by the text fields without reading them again.
      e.author_key = ttl_title_buf.author_place;
      e.dewey_key = ttl_title_buf.dewey_place;
      e.publisher_key = ttl_title_buf.pub_place;
    } else {
      // Without places the title number is kept, so these entries still stand in title order among
      // themselves, behind those that have places.
      e.author_key = e.dewey_key = e.publisher_key = -1;
    }
    *reinterpret_cast<ListEntry*>(&ttl_list_buf) = e;
    Put(ttl.list_file, r);
  }
  // The buffer still holds the last entry, so the header is read back before its flag is set. The
  // flag lets ttl_sort_menu skip this pass the next time.
  Get(ttl.list_file, 0);
  ttl_list_buf.dir.ranks_prepared = 'Y';
  ttl_write_header();
  ttl_reopen_list_files();
  ttl_read_header();
}

// Lets the user choose one of the 16 orders, fills in the sort keys if the list has none yet,
// sorts the work file on disk and stores the order in its header. ESC leaves before anything is
// changed.
void ttl_sort_menu() {
  ttl_read_header();
  ttl_take_sort_order();
  int w = vid_open_window(4, 23, 15, 64, vid_attribute(-1));
  int attr = vid_attribute(-1);
  int va = vid_role[VID_ROLE_OTHER_FIELDS], ka = vid_role[VID_ROLE_FKEYS],
      ar = vid_role[VID_ROLE_ARROWS];
  vid_printf_at(0, 5, "%c%cSort by:%c%c", 16, va, 16, attr);
  for (int i = 0; i < 16; i++) {
    vid_locate(i, 16);
    // Lines without "%s" leave the extra argument unused.
    vid_printf(kChoices[i].line, author_word());
  }
  vid_printf_at(19, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.  %c%cENTER%c%c selects.      "
                "%c%cESC%c%c cancels.%c%c%c",
                16, attr, 16, ar, 27, 24, 16, attr, 16, ar, 27, 25, 16, attr, 16, ka, 16, attr, 16,
                ka, 16, attr, VID_CLEAR_EOL, 16, attr);
  // The highlight starts on the stored order, or on Title if the stored order matches no row.
  int choice = 0;
  for (int i = 0; i < 16; i++)
    if (std::memcmp(kChoices[i].code, ttl.sort_order, 4) == 0) choice = i;
  // The bar runs from one column before the text to one after the longest line.
  // "Author/Dewey/Publisher/Title" has 28 characters from column 16 and ends at 43, so the bar
  // ends at 44; "Platform" is two letters longer.
  int right = cdrom_list() ? 46 : 44;
  for (;;) {
    vid_paint_rect(choice, choice, 15, right, vid_role[VID_ROLE_HIGHLIGHT]);
    ent_field(17, 48, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    // Takes the bar off before the key is looked at, so that a moved choice leaves no second bar
    // behind.
    vid_paint_rect(choice, choice, 15, right, attr);
    if (key == EK_EMPTY) break;
    if (key == EK_ESC) {
      if (w != VID_NOT_OPENED) vid_close_window();
      return;
    }
    ttl_choice_key(key, &choice, 15);
  }
  const char* code = kChoices[choice].code;
  vid_locate(19, 0);
  vid_printf("%c", VID_CLEAR_EOL);
  int prepared = 0;
  if (ttl_header.dir.ranks_prepared != 'Y') {
    ttl_prepare_sort_keys();
    prepared = 1;
  }
  // An unchanged order needs no work unless the keys were filled in just now, because entries
  // whose keys were changed may no longer stand in the right place.
  if (ttl_header.dir.in_sort_order == 'Y' && std::memcmp(ttl.sort_order, code, 4) == 0 &&
      !prepared) {
    if (w != VID_NOT_OPENED) vid_close_window();
    return;
  }
  // A list of one entry needs no sorting, but the chosen order is still stored below.
  if (ttl.n > 1) {
    vid_printf_at(18, 1, "%c%csorting%c%c\n", 16, attr | 0x80, 16, attr);
    // Filesort works on the file by its name, so the list is closed first and opened again
    // afterwards. The second parameter is empty, and the sorted list is read back under the same
    // path.
    Close(ttl.list_file);
    ttl.list_file = 0;
    char params[3 * CAT_PATH];
    std::snprintf(params, sizeof params, "%s,,%s,%i,4096", cat_paths.work[0], cfg_device.temp_dir,
                  LST_ENTRY_SIZE);
    char keys[64];
    sort_keys(code, keys, sizeof keys);
    Filesort(params, keys);
    ttl.list_file = Open(cat_paths.work[0], LST_ENTRY_SIZE, &ttl_list_buf);
    // The header length is set again for the new handle before record 0 is read as the header.
    Fheader(ttl.list_file, LST_HEADER_SIZE);
  }
  Get(ttl.list_file, 0);
  std::memcpy(ttl_list_buf.dir.sort_order, code, 4);
  ttl_list_buf.dir.in_sort_order = 'Y';
  ttl_write_header();
  ttl_reopen_list_files();
  ttl_read_header();
  ttl_take_sort_order();
  if (w != VID_NOT_OPENED) vid_close_window();
  ttl_clear_entry_rows();
  ttl_draw_headings();
  ttl_draw_key_help();
  ttl.index = 1;
  ttl.row = TTL_FIRST_ROW;
  ttl_repaint_page();
  // Marks the list as changed, so that leaving the editor asks about it.
  ttl_changes = 1;
}

// ---------------------------------------------------------------------------
// Duplicates
// ---------------------------------------------------------------------------

namespace {

// Each array has one byte more than is copied into it, which stays zero as the terminator.
struct DupKey {
  char author[20];
  char title[29];
};

DupKey dup_key(int32_t k) {
  DupKey d{};
  // An empty title stands for "no title here", and such a key equals nothing, not even another
  // empty one.
  if (Get(ttl.list_file, k) < LST_ENTRY_SIZE) return d;
  const ListEntry* e = reinterpret_cast<const ListEntry*>(&ttl_list_buf);
  if (e->title_number <= 0 || !ttl_read_title(e->title_number)) return d;
  std::memcpy(d.author, ttl_title_buf.author, 19);
  // Cuts the author to the first word of the surname: "Marsh, Eleanor" becomes "MARSH". Names that
  // differ only in the forename therefore count as equal.
  if (char* c = std::strchr(d.author, ',')) *c = 0;
  if (char* b = std::strchr(d.author, ' ')) *b = 0;
  trim_upper(d.author);
  std::memcpy(d.title, ttl_title_buf.title, 28);
  // Drops a subtitle, so "Castles: A History" and "Castles" are the same title.
  if (char* c = std::strchr(d.title, ':')) *c = 0;
  trim_upper(d.title);
  return d;
}

int same(const DupKey& a, const DupKey& b) {
  return a.title[0] && b.title[0] && std::strcmp(a.author, b.author) == 0 &&
         std::strcmp(a.title, b.title) == 0;
}

// The second entry of the first duplicate pair in from..to, or 0.
int32_t find_pair(int32_t from, int32_t to) {
  // A range needs at least two entries to hold a pair, so empty and single ranges give 0.
  if (from < 1 || to <= from) return 0;
  // Only neighbours are compared, each entry being read once and carried over as prev. Equal
  // titles that stand apart are not found, which is why the caller warns about other sort orders.
  DupKey prev = dup_key(from);
  for (int32_t k = from + 1; k <= to; k++) {
    DupKey cur = dup_key(k);
    if (same(prev, cur)) return k;
    prev = cur;
  }
  return 0;
}

}  // namespace

// Searches from the highlighted entry to the end, then wraps to the start of the list, and moves
// the highlight to the second entry of the first pair. Pressed again, it goes on from there.
void ttl_seek_duplicates() {
  if (std::memcmp(ttl.sort_order, "T   ", 4) != 0 && std::memcmp(ttl.sort_order, "AT  ", 4) != 0) {
    int w = vid_open_window(16, 19, 6, 73, vid_role[VID_ROLE_MSG_BACKGROUND]);
    int attr = vid_attribute(-1), ka = vid_role[VID_ROLE_FKEYS];
    vid_printf_at(0, 0,
                  " This feature works properly only if the list is sorted by Title or\n "
                  "%s/Title.  You should first press F6 to re-sort the list.\n\n Press "
                  "%c%cENTER%c%c to seek duplicates anyway, or %c%cESC%c%c to cancel:  ",
                  author_word(), 16, ka, 16, attr, 16, ka, 16, attr);
    int go_on = 0;
    for (;;) {
      ent_field(-1, -1, 1, 0, "AoI*XCET");
      if (ent_exit_code == EK_EMPTY) {
        go_on = 1;
        break;
      }
      if (ent_exit_code == EK_ESC) break;
      err_notice("ENTER or ESC");
    }
    if (w != VID_NOT_OPENED) vid_close_window();
    if (!go_on) return;
  }
  int32_t start = ttl.index;
  int32_t found = 0;
  // The highlight can stand behind the last entry; then the whole list is searched at once.
  if (start > ttl.n) {
    found = find_pair(1, ttl.n);
  } else {
    found = find_pair(start, ttl.n);
    // Ends at start itself, so a pair whose second half is highlighted is seen again. With titles
    // 1, 1, 2 and entry 2 highlighted, 2..3 has no pair and 1..2 gives 2, which is start: the only
    // duplicate.
    if (!found) found = find_pair(1, start);
  }
  if (!found) {
    notice_window(20, 59, " No duplicate titles found.  ENTER:  ");
    return;
  }
  if (found == start) {
    // The first entry of the pair would be just above the page, so the highlight moves to the
    // middle row to bring both into view.
    if (ttl.row == TTL_FIRST_ROW) {
      ttl.row = TTL_MIDDLE_ROW;
      ttl_clear_entry_rows();
      ttl_repaint_page();
    }
    notice_window(10, 69, " Highlighted title is the only duplicate found.  ENTER:  ");
    return;
  }
  go_to(found);
  ttl_repaint_page();
}

// ---------------------------------------------------------------------------
// Locate
// ---------------------------------------------------------------------------

namespace {

// The blank at the end makes an article match as a whole word: "AN " does not match "ANNA". The
// same words are skipped when catbuild orders the catalog, and the two lists must agree.
const char* const kArticles[] = {"A ",  "AN ", "THE ", "UN ",  "UNA ", "UNOS ",
                                 "UNAS ", "EL ", "LA ",  "LO ", "LOS ", "LAS "};

int alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The field an entry is located by, upper-cased, blank-padded to len.
void locate_field(char letter, char* out, int len) {
  char text[64];
  // Reads the shared title buffer, so the caller must have read the entry's title first. The
  // precisions below are needed because the record's fields have a fixed width and no terminator.
  const TitleRecord& t = ttl_title_buf;
  switch (letter) {
    case 'A':
      std::snprintf(text, sizeof text, "%.20s", t.author);
      break;
    case 'P':
      std::snprintf(text, sizeof text, "%.15s", t.publisher);
      break;
    case 'D':
      std::snprintf(text, sizeof text, "%.10s", t.dewey);
      break;
    default: {
      std::snprintf(text, sizeof text, "%.50s", t.title);
      txt_upper(text);
      const char* p = text;
      // Skips one article at most, then any quotes or other signs before the first letter or
      // digit.
      for (const char* a : kArticles)
        if (std::strncmp(p, a, std::strlen(a)) == 0) {
          p += std::strlen(a);
          break;
        }
      while (*p && !alnum(*p)) p++;
      std::memmove(text, p, std::strlen(p) + 1);
      break;
    }
  }
  txt_upper(text);
  int n = static_cast<int>(std::strlen(text));
  for (int i = 0; i < len; i++) out[i] = i < n ? text[i] : ' ';
}

// Compares entry k's field with the key; -2 when the entry has no title.
int compare_entry(int32_t k, char letter, const char* key, int len) {
  if (Get(ttl.list_file, k) < LST_ENTRY_SIZE) return -2;
  const ListEntry* e = reinterpret_cast<const ListEntry*>(&ttl_list_buf);
  if (e->title_number < 1 || !ttl_read_title(e->title_number)) return -2;
  char field[16];
  locate_field(letter, field, len);
  // An equal field counts as not less, which makes the search in ttl_locate stop at the first of
  // several equal entries.
  return std::memcmp(field, key, len) < 0 ? -1 : 1;
}

// Entries whose title number is 1 or more: nearest to mid from mid down to
// low, else from mid + 1 up below high; 0 when none.
int32_t probe(int32_t low, int32_t mid, int32_t high, char letter, const char* key, int len,
              int* cmp) {
  // Entries without a title cannot be compared, so the search uses the nearest one that can and
  // gets its number back along with the result.
  for (int32_t k = mid; k >= low; k--) {
    int c = compare_entry(k, letter, key, len);
    if (c != -2) {
      *cmp = c;
      return k;
    }
  }
  for (int32_t k = mid + 1; k < high; k++) {
    int c = compare_entry(k, letter, key, len);
    if (c != -2) {
      *cmp = c;
      return k;
    }
  }
  return 0;
}

}  // namespace

// Checks a typed Dewey key; returns the notice to show, or null.
const char* ttl_dewey_key_error(const char* key) {
  int points = 0, at = -1;
  for (int i = 0; key[i]; i++)
    if (key[i] == '.') {
      points++;
      at = i;
    }
  // With exactly one point, at is its index: "973.7" has it at 3 and passes, "12.5" has it at 2
  // and fails. Keys of up to three digits need no point, and an empty key passes.
  if (points > 1) return "only one decimal point allowed";
  if (points == 1 && at != 3) return "three digits required before decimal point";
  if (points == 0 && std::strlen(key) > 3) return "decimal point required after three digits";
  return nullptr;
}

// Asks for the first characters of the leading sort field and runs a binary search for the first
// entry not less than them. The entries must really stand in ttl.sort_order for the halving to
// work.
void ttl_locate() {
  char letter = ttl.sort_order[0];
  const char* prompt;
  int len;
  if (letter == 'A' && cdrom_list()) {
    prompt = " Enter desired platform:  ";
    len = 5;
  } else if (letter == 'A') {
    prompt = " Enter first few characters of desired author:  ";
    len = 10;
  } else if (letter == 'P') {
    prompt = " Enter first few characters of desired publisher:  ";
    len = 10;
  } else if (letter == 'D') {
    prompt = " Enter first few digits of desired Dewey:  ";
    len = 7;
  } else {
    // An order that is still blank is treated as title order.
    letter = 'T';
    prompt = " Enter first few characters of desired title (omit articles):  ";
    len = 10;
  }
  int width = static_cast<int>(std::strlen(prompt)) + len;
  // Centres the window on 80 columns. The Dewey prompt is 43 characters and its field 7, so the
  // width is 50 and the window runs from 14 to 65, leaving 14 columns on both sides.
  int left = (78 - width) / 2;
  int w = vid_open_window(22, 22, left, left + width + 1, vid_role[VID_ROLE_MSG_BACKGROUND]);
  char key[16];
  for (;;) {
    vid_printf_at(0, 0, "%s", prompt);
    int col = vid_cursor_col();
    ent_field(0, col, len, 0, letter == 'D' ? "#jklFET/." : "AjkFET");
    if (ent_exit_code == EK_ESC) {
      if (w != VID_NOT_OPENED) vid_close_window();
      return;
    }
    std::snprintf(key, sizeof key, "%.15s", ent_text);
    txt_trim(key);
    if (letter != 'D') break;
    const char* error = ttl_dewey_key_error(key);
    if (!error) {
      // Cut after the last digit 1-9: "500" looks for "5".
      int end = 0;
      // Zeros before the last non-zero digit stay: "005" is kept and "973.70" becomes "973.7".
      // "000" becomes empty and leads to the start of the list.
      for (int i = 0; key[i]; i++)
        if (key[i] >= '1' && key[i] <= '9') end = i + 1;
      key[end] = 0;
      break;
    }
    err_notice("%s", error);
  }
  if (w != VID_NOT_OPENED) vid_close_window();
  txt_upper(key);
  char padded[16];
  int n = static_cast<int>(std::strlen(key));
  // Both sides are padded with blanks to the same length, so memcmp can take all len characters.
  for (int i = 0; i < len; i++) padded[i] = i < n ? key[i] : ' ';

  int32_t low = 1, high = ttl.n + 1;
  // Entries before low are less than the key and those from high on are not; the range between is
  // still open. The loop ends with low on the first entry that is not less.
  while (low < high) {
    int32_t mid = (low + high) / 2;
    int cmp = 0;
    int32_t k = probe(low, mid, high, letter, padded, len, &cmp);
    // Nothing between low and high has a title, so low is as close as the search can get.
    if (k == 0) break;
    if (cmp < 0)
      low = k + 1;
    else
      high = k;
  }
  int32_t total = ttl.n + ttl.m;
  // If every entry is less than the key, low is ttl.n + 1, which is cut back where no such row
  // exists.
  ttl.index = low > total ? total : low;
  ttl.row = TTL_MIDDLE_ROW;
  ttl_clear_entry_rows();
  ttl_repaint_page();
}
