// The colour palette editor of the utilities program.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/setup/setup.h"
#include "services/colors.h"

namespace {

// The whole colour file in memory, in blocks of 32 bytes. Byte 0 of the file is the number of the
// palette in use; blocks 1 to 4 are the supplied palettes and 5 to 8 the custom ones, so block 8
// ends at byte 288. The functions below edit this copy, and it reaches the disk through
// write_palette_file.
uint8_t palette_file[CFG_COLOR_FILE_SIZE];
const char kKeys[] = "AcoI*XCEUDHNPQ";

// Slot lines of the editor and the palette byte each one sets.
const char* const slot_lines[11] = {
    " %3i     instructions\n",  " %3i     F-keys\n",          " %3i     arrows\n",
    " %3i     window border\n", " %3i     current field\n",   " %3i     other fields\n",
    " %3i     field names\n",   " %3i     highlit option\n",  " %3i     message <ENTER>\n",
    " %3i     message background\n", " %3i     message text\n"};
// Runs parallel to slot_lines and is indexed by slot - 1. The order is that of the screen, not of
// the file: the window border is slot 4 but byte 12.
const int slot_byte[11] = {2, 3, 4, 12, 5, 6, 7, 8, 9, 10, 11};

uint8_t* block(int palette) { return palette_file + 32 * palette; }

// Byte 1 of a custom block holds the number of the palette it was copied from, 1 to 4, and so
// doubles as the mark that it exists.
int created(int palette) { return block(palette)[1] >= 1 && block(palette)[1] <= 4; }

// Gives the editor's own screens fixed attributes, whatever the palettes hold: 7 is normal, 112
// reverse and 135 normal with the blink bit.
void cfg_plain_attributes() {
  uint8_t a[CFG_ROLES] = {7, 7, 7, 7, 7, 7, 112, 135, 7, 112, 7, 112, 112, 7, 7, 112, 112};
  vid_set_roles(a);
}

void read_palette_file() {
  // Bytes that the read does not fill stay 0, which later code takes as no palette chosen and no
  // custom palette created.
  memset(palette_file, 0, sizeof palette_file);
  // The file is opened with its full size as the record length, so record 1 is all of it.
  const int16_t n = Open(CFG_COLOR_FILE, CFG_COLOR_FILE_SIZE, palette_file);
  Get(n, 1);
  Close(n);
}

// The file is replaced whole, so a crash leaves the old palettes or the new.
void write_palette_file() {
  PlatReplace r;
  int h = plat_replace_begin(CFG_COLOR_FILE, &r);
  if (h < 0) fio_fail_open(CFG_COLOR_FILE, h);
  // A short write counts as a failure just like an error result.
  if (plat_write(h, palette_file, sizeof palette_file) != static_cast<long>(sizeof palette_file)) {
    plat_replace_abort(&r);
    fio_fail(CFG_COLOR_FILE, "Put", "Disk full");
  }
  if (plat_replace_commit(&r) != 0) fio_fail(CFG_COLOR_FILE, "Close", "Cannot replace file");
}

void cfg_draw_chart() {
  // Eight attributes to a row, each number shown in its own colours: 100 stands at row 14, column
  // 60. The chart stops at 127 because bit 0x80 is the blink bit.
  for (int a = 0; a < 128; ++a) vid_printf_at(2 + a / 8, 40 + 5 * (a % 8), "%c%c %3i ", 16, a, a);
  vid_attribute(7);
}

// A list of choices drawn at rows first_row.., columns 1..right; number
// runs lo..hi, row = number + offset. Returns the number or 0 on ESC.
int choose(int number, int lo, int hi, int offset, int right, int key_row, int home, int end_) {
  for (;;) {
    vid_paint_rect(number + offset, number + offset, 1, right, 112);
    ent_field(key_row, 0, 1, 1, kKeys);
    const int k = ent_exit_code;
    if (k == EK_ENTER || k == EK_EMPTY) return number;
    // The bar is taken off while number still gives its row.
    vid_paint_rect(number + offset, number + offset, 1, right, 7);
    switch (k) {
      // ESC needs a negative result because 0 can be a real choice, as in the source list of
      // cfg_create_palette.
      case EK_ESC: return -1;
      case EK_UP: if (number > lo) number--; break;
      case EK_DOWN: if (number < hi) number++; break;
      case EK_HOME:
      case EK_PGUP: number = home; break;
      case EK_END:
      case EK_PGDN: number = end_; break;
      default: err_notice("arrows, ENTER, or ESC"); break;
    }
  }
}

// The rows must match the offset later given to choose: a list from row 7 with numbers from 1
// needs offset 6.
void print_list(int top, int bottom, int right, const char* text) {
  vid_open_window(top, bottom, 1, right, 7);
  vid_put_text(text);
  vid_drop_window();
}

// Redraws one chart cell, at the position cfg_draw_chart gave it, in the attribute shown. Passing
// v with 0x80 added makes the cell blink.
void cell(int v, int shown) { vid_printf_at(2 + v / 8, 40 + 5 * (v % 8), "%c%c %3i %c%c", 16, shown, v, 16, 7); }

// Sample pieces: text in one attribute; every line ends in attribute 7,
// blank to the sample width.
void put(int attr, const char* text) { vid_printf("%c%c%s", 16, attr, text); }
void end_line() {
  vid_printf("%c%c", 16, 7);
  vid_clear_to_col(40);
}
// width counts the characters between the corners; with two corners and the NUL, buf has room for
// a width of up to 45.
void frame(int row, int width, int left, int right, int attr) {
  char buf[48];
  buf[0] = static_cast<char>(left);
  memset(buf + 1, 0xCD, static_cast<size_t>(width));
  buf[width + 1] = static_cast<char>(right);
  buf[width + 2] = 0;
  vid_locate(row, 0);
  put(attr, buf);
  end_line();
}
void side(int attr) { put(attr, "\xBA"); }
void plain_line(int row, const char* text) {
  vid_locate(row, 0);
  put(7, text);
  end_line();
}

// The part of a small screen that the current slot colours, drawn in the
// palette's own attributes from row 4.
void cfg_draw_sample(const uint8_t* b, int slot) {
  const int border = b[12];
  // Blanks the old sample first, since the samples differ in width and in their captions.
  vid_fill_rect(4, 12, 0, 39, ' ', 7);
  // The slots share four samples: 1 to 3 a key help line, 4 to 7 an entry form, 8 a menu and 9 to
  // 11 a message.
  if (slot <= 3) {
    frame(4, 28, 0xC9, 0xBB, border);
    vid_locate(5, 0);
    side(border);
    put(b[2], " ");
    vid_printf("%c%c%c%c", 16, b[4], 27, 24);
    put(b[2], " next  ");
    vid_printf("%c%c%c%c", 16, b[4], 27, 25);
    put(b[2], " prev  ");
    put(b[3], "ESC");
    put(b[2], " cancel ");
    side(border);
    end_line();
    frame(6, 28, 0xC8, 0xBC, border);
    plain_line(7, "  \xB3                \xB3    \xC0\xC4 instructions");
    plain_line(8, "  \xB3                \xC0\xC4 F-keys");
    plain_line(9, "  \xC0\xC4 arrows");
  } else if (slot <= 7) {
    frame(4, 19, 0xC9, 0xBB, border);
    const char* captions[3] = {" Name:  ", " Addr:  ", " City:  "};
    const char* entries[3] = {"Pat Grey   ", "12 Elm St  ", "Elmsford   "};
    const char* pointers[3] = {"", " \xC4\xC4 current field", " \xC4\xC4 other fields"};
    for (int i = 0; i < 3; ++i) {
      vid_locate(5 + i, 0);
      side(border);
      put(b[7], captions[i]);
      // The middle line plays the current field, the other two the remaining fields.
      put(i == 1 ? b[5] : b[6], entries[i]);
      side(border);
      put(7, pointers[i]);
      end_line();
    }
    frame(8, 19, 0xC8, 0xBC, border);
    plain_line(9, "   \xC0\xC4 field names");
  } else if (slot == 8) {
    frame(4, 10, 0xC9, 0xBB, border);
    for (int i = 0; i < 3; ++i) {
      char text[12];
      snprintf(text, sizeof text, " option %i ", i + 1);
      vid_locate(5 + i, 0);
      side(border);
      put(i == 1 ? b[8] : b[7], text);
      side(border);
      put(7, i == 1 ? " \xC4\xC4 highlit option" : "");
      end_line();
    }
    frame(8, 10, 0xC8, 0xBC, border);
    plain_line(9, "");
  } else {
    // The pieces between the sides must add up to the frame's width, here 1 + 9 + 7 + 7 + 1 = 25,
    // or the right side falls out of line.
    frame(4, 25, 0xC9, 0xBB, border);
    vid_locate(5, 0);
    side(border);
    put(b[10], " ");
    put(b[11], " warning ");
    put(b[10], "       ");
    put(b[9], "<ENTER>");
    put(b[10], " ");
    side(border);
    end_line();
    frame(6, 25, 0xC8, 0xBC, border);
    plain_line(7, "      \xB3       \xB3      \xC0\xC4 message <ENTER>");
    plain_line(8, "      \xB3       \xC0\xC4 message background");
    plain_line(9, "      \xC0\xC4 message text");
  }
}

// Edits the palette in memory, slot by slot, and writes the file on F10. On ESC the file keeps
// what cfg_create_palette wrote before calling this.
void cfg_edit_palette(int p) {
  uint8_t* b = block(p);
  vid_fill_rect(2, 24, 0, 39, ' ', 7);
  vid_printf_at(13, 0, "color:     usage:\n");
  // The blink bit is masked off, so the numbers shown are those of the chart. Slot s ends up on
  // row s + 13, which the code below counts on.
  for (int s = 0; s < 11; ++s) vid_printf(slot_lines[s], b[slot_byte[s]] & 0x7F);
  vid_printf_at(20, 41, "%c%c %c%c PgUp PgDn highlight.", 27, 24, 27, 25);
  vid_printf_at(22, 41, "F10 exits and saves changes.");
  vid_printf_at(23, 41, "ESC cancels changes.");
  int slot = 1;
  int key;
  for (;;) {
    const int v = b[slot_byte[slot - 1]] & 0x7F;
    cfg_draw_sample(b, slot);
    vid_paint_rect(slot + 13, slot + 13, 0, 27, 112);
    // The chart cell of the current colour blinks while its slot is being edited; it is put back
    // once a value is accepted.
    cell(v, v | 0x80);
    int entered;
    for (;;) {
      // Set again on each try, so a refused number is replaced by the stored one.
      ent_preset("%i", v);
      vid_attribute(112);
      ent_field(slot + 13, 1, 3, 1, "#jkFE0UDHNPQXE");
      vid_attribute(7);
      key = ent_exit_code;
      entered = ent_value16;
      // ESC passes whatever the field holds, or a bad number would keep the user from leaving.
      if (key == EK_ESC || (entered >= 0 && entered <= 127)) break;
      err_notice("must be 0 to 127");
    }
    cell(v, v);
    vid_paint_rect(slot + 13, slot + 13, 0, 27, 7);
    // Comes before the store, so the number in the field at ESC is dropped.
    if (key == EK_ESC) break;
    // Any other exit key stores the value, the arrows included. Slot 9 also gets the blink bit:
    // 112 is stored as 240 and still shown as 112.
    b[slot_byte[slot - 1]] = static_cast<uint8_t>(slot == 9 ? entered | 0x80 : entered);
    vid_printf_at(slot + 13, 0, slot_lines[slot - 1], entered);
    if (key == EK_F10) break;
    // The slot stops at 1 and 11 and does not wrap round.
    if (key == EK_UP) slot = slot > 1 ? slot - 1 : 1;
    else if (key == EK_DOWN || key == EK_ENTER) slot = slot < 11 ? slot + 1 : 11;
    else if (key == EK_HOME || key == EK_PGUP) slot = 1;
    else if (key == EK_END || key == EK_PGDN) slot = 11;
  }
  vid_fill_rect(20, 24, 41, 79, ' ', 7);
  if (key == EK_F10) {
    // F10 left the loop before the sample was redrawn, so it is drawn once more with the last
    // value.
    cfg_draw_sample(b, slot);
    write_palette_file();
  }
}

void cfg_select_palette() {
  print_list(7, 14, 38,
             " Monochrome adapter\n Color adapter, color monitor\n Color adapter, BW monitor, shades\n Color "
             "adapter, BW monitor, no shades\n Custom palette 1\n Custom palette 2\n Custom palette 3\n Custom "
             "palette 4");
  vid_printf_at(16, 0,
                "Note:  A monochrome adapter will show\nunderlining in the second column (1, 9,\n17, 25, etc).  A "
                "monitor with shades\nwill show gradually changing shades of\ngray from the top rows (0-15) to "
                "the\nbottom rows (112-127).  If the shades\nare unpleasant to you, choose the\nno-shades option.");
  int number = palette_file[0];
  // A number outside 1 to 8, such as the 0 of an empty buffer, starts the bar on a palette that
  // suits the adapter.
  if (number < 1 || number > 8) number = vid_adapter_colour ? 2 : 1;
  for (;;) {
    number = choose(number, 1, 8, 6, 38, 24, 1, 8);
    if (number < 0) return;
    // Palettes 1 to 4 can be taken as they are, a custom one only once it has been created. After
    // a refusal the bar stays on the number chosen.
    if (number <= 4 || created(number)) break;
    err_notice("custom palette %i has not been created", number - 4);
  }
  palette_file[0] = static_cast<uint8_t>(number);
  write_palette_file();
}

void cfg_create_palette() {
  print_list(7, 10, 18, " Custom palette 1\n Custom palette 2\n Custom palette 3\n Custom palette 4");
  int p = palette_file[0];
  // The bar starts on the custom palette in use; with a supplied one, say 2, it starts on 5.
  if (p < 5) p = 5;
  if (p > 8) p = 8;
  p = choose(p, 5, 8, 2, 18, 12, 5, 8);
  if (p < 0) return;
  print_list(13, 19, 38,
             " Customize from:\n\n As is\n Monochrome adapter\n Color adapter, color monitor\n Color adapter, BW "
             "monitor, shades\n Color adapter, BW monitor, no shades");
  // "As is" is offered first when the palette exists, otherwise the supplied palette that suits
  // the adapter.
  int source = created(p) ? 0 : (vid_adapter_colour ? 2 : 1);
  for (;;) {
    // Offset 15 puts choice 0 on row 15, below the list's title and a blank line.
    source = choose(source, 0, 4, 15, 38, 21, 0, 4);
    if (source < 0) return;
    if (source > 0 || created(p)) break;
    err_notice("custom palette %i has not been created", p - 4);
  }
  if (source > 0) {
    memcpy(block(p), block(source), 32);
    // Must follow the copy, which overwrites byte 1. From here on created(p) is true.
    block(p)[1] = static_cast<uint8_t>(source);
  }
  // The palette is selected and saved before editing, so it exists and stays in use even if the
  // editor is left with ESC.
  palette_file[0] = static_cast<uint8_t>(p);
  write_palette_file();
  cfg_edit_palette(p);
}

}  // namespace

void cfg_video_colors() {
  // The steps below work on the buffer this fills, so it comes before the menu.
  read_palette_file();
  cfg_plain_attributes();
  vid_attribute(7);
  vid_clear_window();
  vid_printf_at(0, 0, "QOBCOLOR -- MAINTAIN VIDEO COLORS");
  PlatDateTime now;
  plat_now(&now);
  vid_printf_at(0, 71, "%02u/%02u/%02u\n\n", static_cast<unsigned>(now.month) % 100u,
                static_cast<unsigned>(now.day) % 100u, static_cast<unsigned>(now.year) % 100u);
  cfg_draw_chart();
  print_list(3, 4, 24, " Select a color palette\n Create a color palette");
  int choice = choose(1, 1, 2, 2, 24, 6, 1, 2);
  if (choice == 1) cfg_select_palette();
  else if (choice == 2) cfg_create_palette();
  vid_printf_at(24, 53, "Loading main program .....");
  // Runs after ESC too, because cfg_plain_attributes has replaced the roles.
  cfg_load_colors();
}
