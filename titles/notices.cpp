// The editor's own screens over the list: the Do Not Exceed notice, the
// legend of the CD-ROM platform codes and the short card of a title.
#include <cstring>

#include "lib/files/chk.h"
#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/card.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/lookup.h"

// Shown until cat_dne_flag is set, which happens at the end of this function, so a second call
// returns at once. Title type '2' never gets the notice and leaves the flag unchanged.
void ttl_dne_notice() {
  if (cat_dne_flag || ttl_title_type == '2') return;
  int w = vid_open_window(7, 23, 5, 73, vid_role[VID_ROLE_OTHER_FIELDS]);
  // Room for 22 rule characters and the closing zero. Two rules around the 25-character heading
  // make 69 columns, the width of the window from column 5 to 73.
  char line[23];
  std::memset(line, static_cast<char>(196), 22);
  line[22] = 0;
  vid_printf_at(1, 0, "%s  DO NOT EXCEED service  %s", line, line);
  vid_printf_at(3, 0,
                " Because publishers frequently change the availability of titles, we\n may not "
                "be able to ship 100%% of your list.  As you edit your lists,\n therefore, we "
                "encourage you to use our Do Not Exceed service:");
  vid_printf_at(7, 0,
                " 1.  Enter a Do Not Exceed dollar amount when you send your order.\n\n 2.  "
                "Over-order by 25%% by listing additional needed titles.\n\n 3.  Indicate any "
                "top priority titles using the F9 key.\n");
  vid_printf_at(13, 0,
                " Varnock's Do Not Exceed service ensures that your budget funds will\n be fully "
                "and timely utilized.\n\n ENTER continues.");
  ent_field(16, 67, 1, 0, "AcoI*FET");
  if (w != VID_NOT_OPENED) vid_close_window();
  cat_dne_flag = 1;  // later command lines carry NO_DNE_MSG
}

// The two tables are paired by index, and the index is also the screen row, so a new code needs
// its name at the same place in the other table.
void ttl_platform_legend() {
  static const char* const codes[] = {"MAC", "DOS", "WIN", "W95", "MD", "MW", "DW", "W95W",
                                      "MDW", "MW95W", "", "S/E", "LAB", "NET"};
  static const char* const names[] = {"Macintosh",
                                      "DOS (IBM or compatible)",
                                      "Windows (IBM or compatible)",
                                      "Windows 95 (IBM or compatible)",
                                      "Macintosh and DOS",
                                      "Macintosh and Windows",
                                      "DOS and Windows",
                                      "Windows and Windows 95",
                                      "Macintosh, DOS, and Windows",
                                      "Macintosh, Windows, and Windows 95",
                                      "",
                                      "School Edition",
                                      "Lab Pack",
                                      "Network Version"};
  int w = vid_open_window(8, 23, 36, 78, vid_attribute(-1));
  int attr = vid_attribute(-1), va = vid_role[VID_ROLE_OTHER_FIELDS];
  for (int i = 0; i < 14; i++) {
    // The empty pair at index 10 leaves a blank row between the platforms and the edition codes.
    if (!codes[i][0]) continue;
    vid_printf_at(i, 0, "%c%c %s%c%c", 16, va, codes[i], 16, attr);
    // The longest codes have five characters and start in column 1, so names in column 8 stay
    // clear of them.
    vid_printf_at(i, 8, "%s", names[i]);
  }
  vid_printf_at(15, 0, " %c%cENTER%c%c:  ", 16, vid_role[VID_ROLE_FKEYS], 16, attr);
  ent_field(-1, -1, 1, 0, "AoI*FET");
  if (w != VID_NOT_OPENED) vid_close_window();
}

// Returns how many bytes of text go on the next line, at most 54. Longer text is cut after the
// last blank, hyphen, comma or slash among bytes 25 to 54, and that character stays on the line.
// For 60 bytes with the last such break at byte 50 it returns 50; with no break in that range it
// cuts at 54.
int ttl_short_card_piece(const char* text, int len) {
  if (len <= 54) return len;
  for (int p = 54; p >= 25; p--) {
    char c = text[p - 1];
    if (c == ' ' || c == '-' || c == ',' || c == '/') return p;
  }
  return 54;
}

// Hand entries and titles that cannot be read have no card, so it returns before opening a window.
// ttl_read_title has to succeed first because kit_offset is then taken from ttl_title_buf.
void ttl_short_card() {
  if (ttl.copy_is_hand || ttl.copy.title_number < 1 || !ttl_read_title(ttl.copy.title_number))
    return;
  static char record[4097];
  int16_t kit = Open(cat_paths.bookkit, FIO_BINARY);
  int len = ttl_read_kit_text(kit, ttl_title_buf.kit_offset, record);
  Close(kit);
  int w = vid_open_window(1, 23, 19, 78, vid_attribute(-1));
  int attr = vid_attribute(-1), va = vid_role[VID_ROLE_OTHER_FIELDS];
  // A record longer than 33 bytes is taken to begin with 34 bytes of fixed data: item number at 0,
  // ISBN at 6, Dewey at 16 and LC number at 26. The card text follows.
  int leader = len > 33;
  const char* p = record + (leader ? 34 : 0);
  const char* end = record + len;
  // Fields end with 0x1E if that byte occurs in the text, otherwise with 0xCC. memchr compares as
  // unsigned char, so a negative char value still matches.
  char field_end = std::memchr(p, 0x1E, end - p) ? 0x1E : static_cast<char>(0xCC);
  vid_locate(0, 0);
  while (p < end) {
    const char* stop = static_cast<const char*>(std::memchr(p, field_end, end - p));
    // The last field may lack its end byte and then runs to the end of the record.
    if (!stop) stop = end;
    int flen = static_cast<int>(stop - p);
    const char* text = p;
    // The first three bytes of a field are its label. Fields of one or two bytes are printed whole
    // without one.
    if (flen > 2) {
      vid_printf(" %-3.3s ", p);
      text += 3;
    }
    while (text < stop && static_cast<unsigned char>(*text) <= ' ') text++;
    int rest = static_cast<int>(stop - text);
    // The body runs once even when no text is left after the label, since it also ends the line.
    // Continuation lines start with five blanks, the width of the printed label.
    do {
      int piece = ttl_short_card_piece(text, rest);
      int last = piece >= rest;
      vid_printf(last ? "%c%c%-*.*s%c%c\n" : "%c%c%-*.*s%c%c\n     ", 16, va, piece, piece, text,
                 16, attr);
      text += piece;
      rest -= piece;
    } while (rest > 0);
    p = stop + 1;
  }
  if (leader) {
    char item_in[7], item[8], isbn10[11], isbn13[14], lc8[9], lc9[10];
    // The item number runs straight into the ISBN in the record, so it is copied out to get a
    // closing zero.
    std::memcpy(item_in, record, 6);
    item_in[6] = 0;
    chk_item_number(item_in, item);
    item[7] = 0;
    chk_isbn(record + 6, isbn10, isbn13, 10);
    isbn13[13] = 0;
    chk_lccn(record + 26, lc8, lc9, 8);
    lc9[9] = 0;
    // The row is kept before the four lines are printed, so that the ENTER prompt can go beside
    // the first of them at column 50.
    int row = vid_cursor_row();
    // The Dewey number is printed straight from the record; the precision of 10 stops it before
    // the LC number, as no zero lies between them.
    vid_printf(" QOB   %c%c%-7.7s%c%c\n ISBN  %c%c%-13.13s%c%c\n DEWEY %c%c%-10.10s%c%c\n LC    "
               "%c%c%-9.9s%c%c",
               16, va, item, 16, attr, 16, va, isbn13, 16, attr, 16, va, record + 16, 16, attr, 16,
               va, lc9, 16, attr);
    vid_locate(row, 50);
  } else {
    vid_locate(-1, 50);
  }
  vid_printf("ENTER:  ");
  ent_field(-1, -1, 1, 0, "AoI*FET");
  if (w != VID_NOT_OPENED) vid_close_window();
}
