/*
 * Turns each eligible list in the directory into a numbered text file and appends the list's
 * directory record number to a control file. The builder first clears the results of earlier runs,
 * then walks the directory and hands over each list that passes the checks. Header fields, catalog
 * entries and hand-typed entries come from the list's own .LST and .ODO files, not from the
 * directory record. The steps share file-level buffers, so the customer number, the do-not-exceed
 * text and the cleaned header must be ready before the header lines are written.
 */
#include "programs/transmit/xmitfile.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/print/lprint.h"
#include "programs/transmit/comline.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"

int16_t com_file_count = 0;
int16_t com_skipped_count = 0;
char com_customer[13] = "";

namespace {

// Configured paths may begin with '*', which Open accepts but a search, a delete or a size query
// must not see as part of the name.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// Header byte offsets of the fields the file carries.
constexpr int H_CATALOG_ID = 36;
constexpr int H_MARK = 372;
constexpr int H_STATUS = 373;
constexpr int H_SENT = 374;

char g_line[COM_TEXT_MAX];
char g_dne[14];
ListHeader g_header;  // the list file's own header, made plain text
ListHeader g_lstbuf;  // record buffer of the list file (header or entry)
ListEntry g_entry;
HandEntry g_hand;

// The plain letters of code page 437's accented letters 0x80-0xA7 (a blank
// where the character is no letter).
const char kPlain[] = "CueaaaaceeeiiiAAEaAooouuyOU    faiounNao";

// Cleans g_line in place, so the buffer must be formatted anew before every call.
void write_clean(int16_t file) {
  com_compress_record(g_line);
  prt_lprintf(file, "%s\n", g_line);
}

// The 6-character item number with its check character, as 7 characters.
void item_with_check(const char* item6, char out[8]) {
  char text[8];
  std::memcpy(text, item6, 6);
  // The '_' holds the place of the check character: "12345-" goes in as "12345-_" and comes out as
  // "12345-1".
  text[6] = '_';
  text[7] = 0;
  chk_item_number(text, out);
  out[7] = 0;
}

// Narrows the 12 bytes at offset 512 from both ends: "  C-77 \t    " gives b = 2 and e = 6, so
// four bytes are copied. An all-blank field ends with b == e and leaves the number empty. The
// clearing beforehand supplies the terminating NUL.
void strip_customer(const char* h) {
  std::memset(com_customer, 0, sizeof com_customer);
  int b = 0, e = 12;
  while (b < e && (h[512 + b] == ' ' || h[512 + b] == '\t' )) b++;
  while (e > b && (h[512 + e - 1] == ' ' || h[512 + e - 1] == '\t')) e--;
  std::memcpy(com_customer, h + 512 + b, static_cast<size_t>(e - b));
}

void write_header_lines(int16_t f, const char* h) {
  PlatDateTime now;
  plat_now(&now);
  const char* id = cat_catalog_id;
  // Header fields have fixed widths and no terminator, so each needs its precision to keep the
  // read inside the field. The catalog ID starts with the year: "251130" is sent as 11/30/25.
  std::snprintf(g_line, sizeof g_line,
                "$$QOBCDROM~%s~%-2.2s/%-2.2s/%-2.2s~%s~%-4.4s~%-16.16s~%s~%02d/%02d/%02d~%-1.1s~%-1.1s",
                "6.1 ", id + 2, id + 4, id, com_customer, h + 42, h + 416, g_dne, now.month, now.day,
                now.year % 100, h + H_STATUS, h + 466);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line,
                "BILL~%-30.30s~%-30.30s~%-30.30s~%-15.15s~%-3.3s~%-10.10s~%-20.20s", h + 576,
                h + 606, h + 636, h + 666, h + 681, h + 684, h + 982);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line,
                "SHIP~%-30.30s~%-30.30s~%-30.30s~%-15.15s~%-3.3s~%-10.10s~%-20.20s", h + 704,
                h + 734, h + 764, h + 794, h + 809, h + 812, h + 1002);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line, "CONTACT~%-30.30s~%-20.20s~%-20.20s~%-20.20s~%-60.60s",
                h + 832, h + 862, h + 882, h + 902, h + 922);
  write_clean(f);
  // The leading digit counts as text for com_compress_record, so blanks right after it survive and
  // the characters keep their columns, as in "1 K  K".
  std::snprintf(g_line, sizeof g_line, "1%-16.16s", h + 1025);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line, "2%-2.2s", h + 1536);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line,
                "3%-6.6s~%-30.30s~%-30.30s~%-30.30s~%-7.7s~%-80.80s~%-80.80s~%-2.2s", h + 2048,
                h + 2112, h + 2142, h + 2172, h + 484, h + 2232, h + 2312, h + 2392);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line,
                "4%-9.9s~%-20.20s~%-7.7s~%-8.8s~%-7.7s~%-7.7s~%-30.30s~%-30.30s~%-1.1s", h + 2560,
                h + 2624, h + 2654, h + 2684, h + 491, h + 498, h + 2744, h + 2774, h + 2804);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line, "5%-14.14s", h + 3072);
  write_clean(f);
  std::snprintf(g_line, sizeof g_line, "6%-80.80s~%-80.80s~%-80.80s~%-80.80s~%-80.80s", h + 3648,
                h + 3728, h + 3808, h + 3888, h + 3968);
  write_clean(f);
}

void remove_leftovers() {
  const char* dir = plain(cfg_device.temp_dir);
  char pattern[1024];
  std::snprintf(pattern, sizeof pattern, "%s$QOBXMIT.*", dir);
  // Every pass searches afresh because the file just found has been deleted; the bound ends the
  // loop even when a delete fails.
  for (int i = 0; i < 20; i++) {
    PlatFind found;
    if (plat_find_first(pattern, 0, &found) != 0) break;
    char name[1024];
    std::snprintf(name, sizeof name, "%s%s", dir, found.name);
    Kill(name);
  }
  // build_one appends to the control file, so an old one would put stale record numbers ahead of
  // the new ones.
  Kill(plain(cat_paths.work[0]));
}

// One list: its transmission file number seq and the control file line.
// The list file must hold at least its header (the caller checked).
void build_one(int32_t record, int32_t list_number, int seq) {
  com_status("creating transmission file for list number %4.4li", static_cast<long>(list_number));
  char name[1024];
  std::snprintf(name, sizeof name, "%s%4.4li.LST", cfg_device.lists_dir,
                static_cast<long>(list_number));
  int16_t lst = Open(name, LST_ENTRY_SIZE, &g_lstbuf);
  // With the header length set, record 0 is the header and the entries count from 1.
  Fheader(lst, LST_HEADER_SIZE);
  std::snprintf(name, sizeof name, "%s%4.4li.ODO", cfg_device.lists_dir,
                static_cast<long>(list_number));
  // For a list without hand entries this open makes an empty file, the loop over it ends at once,
  // and the file is gone again after the build.
  int16_t odo = Open(name, LST_HAND_SIZE, &g_hand);
  Get(lst, 0);
  // The copy is needed because reading entries overwrites g_lstbuf.
  g_header = g_lstbuf;
  const char* id = reinterpret_cast<const char*>(&g_header) + H_CATALOG_ID;
  if (std::memcmp(id, cat_catalog_id, 6) != 0)
    cnv_chain_convert(id, LST_FORMAT_CURRENT, 1, com_item(), com_sub_item());
  // Field values are sent as plain text (see com_plain_text).
  com_plain_text(reinterpret_cast<char*>(&g_header), LST_HEADER_SIZE);
  const char* h = reinterpret_cast<const char*>(&g_header);
  strip_customer(h);
  com_digits_only(h + 432, g_dne);

  std::snprintf(name, sizeof name, "%s$QOBXMIT.%3.3i", cfg_device.temp_dir, seq);
  int16_t out = Open(name, -2);
  write_header_lines(out, h);
  prt_lprintf(out, "$$TITLES\n");
  long lines = 0, quantity = 0;
  char item[8];
  // A short read ends the loop, so an incomplete record at the end of the file is not sent.
  for (int32_t r = 1; Get(lst, r) >= LST_ENTRY_SIZE; r++) {
    std::memcpy(&g_entry, &g_lstbuf, sizeof g_entry);
    item_with_check(g_entry.item_number, item);
    // Written without write_clean, so a blank item number keeps its seven columns: "       ~1".
    prt_lprintf(out, "%-7.7s~%i%s\n", item, g_entry.quantity, g_entry.priority == 'p' ? "~P" : "");
    lines++;
    quantity += g_entry.quantity;
  }
  for (int32_t r = 1; Get(odo, r) >= LST_HAND_SIZE; r++) {
    item_with_check(g_hand.item_number, item);
    com_plain_text(g_hand.author, sizeof g_hand.author);
    com_plain_text(g_hand.title, sizeof g_hand.title);
    com_plain_text(g_hand.publisher, sizeof g_hand.publisher);
    com_plain_text(g_hand.isbn, sizeof g_hand.isbn);
    // The priority field stays in place even when empty, because more fields follow it:
    // "~5~~ODO~Smith".
    std::snprintf(g_line, sizeof g_line, "%-7.7s~%i~%s~ODO~%-20.20s~%-50.50s~%-15.15s~%-10.10s",
                  item, g_hand.quantity, g_hand.priority == 'p' ? "P" : "", g_hand.author,
                  g_hand.title, g_hand.publisher, g_hand.isbn);
    write_clean(out);
    lines++;
    quantity += g_hand.quantity;
  }
  prt_lprintf(out, "$$TOTALS~%li~%li\n", lines, quantity);
  prt_lprintf(out, "$$QOBEND\n");
  Close(out);
  Close(odo);
  Close(lst);
  // The control line is written only once the file itself is complete.
  int16_t ctl = Open(cat_paths.work[0], -3);
  prt_lprintf(ctl, "%li\n", static_cast<long>(record));
  Close(ctl);
}

}  // namespace

// Blanks after text are written at w, but e stays behind the last nonblank character; the next '~'
// is stored at e and so overwrites them. "A  ~ B ~ " becomes "A~B~", and the final loop then
// removes the last separator. Writing never overtakes reading, so one buffer is enough.
void com_compress_record(char* text) {
  int r = 0, w = 0, e = 0;
  bool has_text = false;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(text[r++]);
    if (c == ' ') {
      if (has_text) text[w++] = ' ';
    } else if (c >= '!' && c <= '}') {
      text[w++] = static_cast<char>(c);
      e = w;
      has_text = true;
    } else if (c == '~') {
      text[e++] = '~';
      w = e;
      has_text = false;
    } else {
      text[e] = 0;
      while (e > 0 && text[e - 1] == '~') text[--e] = 0;
      return;
    }
  }
}

// Replaces byte for byte, so field offsets stay valid: 0x82 is index 2 of kPlain and becomes 'e'.
// NUL bytes turn into blanks too, so the result is not terminated and must be printed with a
// precision.
void com_plain_text(char* text, int length) {
  for (int i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '~') text[i] = ' ';
    else if (c >= 0x80 && c < 0x80 + sizeof kPlain - 1) text[i] = kPlain[c - 0x80];
    else if (c == 0xE1) text[i] = 's';  // sharp s
    else if (c < 0x20 || c > 0x7D) text[i] = ' ';
  }
}

void com_digits_only(const char* source, char out[14]) {
  // At most 13 characters are kept, so the last byte stays NUL.
  std::memset(out, 0, 14);
  int k = 0;
  for (int i = 0; i < 13; i++)
    if ((source[i] >= '0' && source[i] <= '9') || source[i] == '.') out[k++] = source[i];
}

int com_list_eligible(const char* h) {
  return h[H_MARK] == '*' && (h[H_STATUS] == 'o' || h[H_STATUS] == 'f') && h[H_SENT] != 'x';
}

int16_t com_build_transmission_files() {
  remove_leftovers();
  com_skipped_count = 0;
  std::memset(com_customer, 0, sizeof com_customer);
  std::memset(g_dne, 0, sizeof g_dne);
  com_file_count = 0;
  lst_open_head_file();
  int32_t n = fio_slot(lst_head_file)->record_count;
  // Starts at 1 because record 0 is the directory's own master record.
  for (int32_t r = 1; r <= n && com_file_count < COM_MAX_FILES; r++) {
    Get(lst_head_file, r);
    const char* h = reinterpret_cast<const char*>(&lst_header);
    if (!com_list_eligible(h)) continue;
    // The list number names files: a damaged one is skipped, never a path.
    int32_t number = lst_number_of(&lst_header);
    if (number == 0) continue;
    // A list without its list file is not sent: the directory's copy of
    // the header alone would send an order without its titles.
    char name[1024];
    std::snprintf(name, sizeof name, "%s%4.4li.LST", plain(cfg_device.lists_dir),
                  static_cast<long>(number));
    // Checked before build_one, whose Open would create a missing list file.
    if (lst_file_size(name) < LST_HEADER_SIZE) {
      com_status("list number %4.4li not sent: its list file is missing", static_cast<long>(number));
      com_skipped_count++;
      continue;
    }
    com_file_count++;
    build_one(r, number, com_file_count);
  }
  lst_close_head_file();
  return com_file_count;
}
