// The audiovisual title card.
#include "programs/select/avcard.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/select/avcat.h"
#include "services/codetab.h"

// Lays out the current title as labelled lines of up to 45 characters, draws them under a two-row
// header and runs the key loop that scrolls them and edits a quantity. card_av_build_lines comes
// before any drawing of text: it fills cat_av_card and sets the line count that painting, key
// hints and scrolling rely on. The wrapping functions share one write position, cur_line and
// cur_col, so each text goes on where the last one stopped. card_av_show edits a copy of the list
// entry and writes its quantity back unless the card is left with ESC.
int card_av_line_count = 0;

namespace {

// Runs from 0 to AV_CARD_LINES; the upper value means the card is full and is never used as an
// index.
int cur_line = 0;  // the line being filled
int cur_col = 0;
int top = 0;       // line shown on the first text row

// Set at the start of card_av_show; the drawing functions take it from here and would use 0 before
// that.
int normal_attr = 0;
int value_attr() { return vid_role[VID_ROLE_HIGHLIGHT]; }

bool line_ok() { return cat_av_card && cur_line < AV_CARD_LINES; }

void new_line() {
  if (cur_line < AV_CARD_LINES) cur_line++;
  cur_col = 0;
}

// A line that holds text counts; the next text goes on a new line.
void end_line() {
  if (cur_col > 0) new_line();
}

// Cuts at the right edge without wrapping, so callers must work out the break first.
void put(const char* s, int n) {
  if (!line_ok()) return;
  for (int i = 0; i < n && cur_col < AV_CARD_WIDTH; i++) cat_av_card->line[cur_line][cur_col++] = s[i];
}

bool breaks_after(char c) { return c == '-' || c == ',' || c == '/'; }

// Where a piece of rest characters that must fit into room breaks: at the
// last blank, or just after a '-', ',' or '/', scanning back from room;
// 0 when there is no break.
int find_break(const char* s, int room) {
  // Starting at room lets a line fill up when a blank follows it, but reads s[room], so the text
  // must be longer than room. For 39 letters, a blank and "bbbb-cccccccc", room 45 gives 45: the
  // hyphen is at index 44.
  for (int b = room; b >= 1; b--)
    if (s[b] == ' ' || breaks_after(s[b - 1])) return b;
  return 0;
}

// Places text from the current column, as the review items are: a piece
// that does not fit breaks within the room left, or goes on a new line.
void place(const char* s, int len) {
  int pos = 0;
  while (pos < len && line_ok()) {
    int room = AV_CARD_WIDTH - cur_col;
    int rest = len - pos;
    if (rest <= room) {
      put(s + pos, rest);
      return;
    }
    int b = find_break(s + pos, room);
    if (b > 0) {
      put(s + pos, b);
      pos += b;
      while (pos < len && s[pos] == ' ') pos++;
      new_line();
    } else if (cur_col > 0) {
      // Nothing breaks in the room left, so the same text is tried again on an empty line; only
      // there is it cut by force.
      new_line();
    } else {
      put(s + pos, AV_CARD_WIDTH);
      pos += AV_CARD_WIDTH;
      new_line();
    }
  }
}

// The kind is written before the text is known to be there. An empty section does not move
// cur_line, so the next section overwrites its mark.
void section(int kind, const char* text) {
  if (!line_ok()) return;
  end_line();
  // end_line may have stepped past the last line, so this is tested again before kind is indexed.
  if (!line_ok()) return;
  cat_av_card->kind[cur_line] = static_cast<uint8_t>(kind);
  if (kind == AV_CARD_REVIEWS)
    card_av_wrap_reviews();
  else
    card_av_wrap_text(text);
  end_line();
}

void paint_area() {
  vid_scroll_window(AV_CARD_TOP, AV_CARD_TOP + AV_CARD_ROWS - 1, 0, 255, 0);
  for (int r = AV_CARD_TOP; r < AV_CARD_TOP + AV_CARD_ROWS; r++) card_av_show_line(r);
}

}  // namespace

const char* card_av_label(int kind) {
  static const char* const kLabels[] = {"", "AUTHOR", "TITLE", "PUBLISHER", "SUP'MENTARY", "REVIEWS", "NOTES"};
  return kind >= 1 && kind <= 6 ? kLabels[kind] : "";
}

// Ends every piece with new_line, unlike place, so it must start at column 0, as section ensures.
// Null or blank text adds no line.
void card_av_wrap_text(const char* text) {
  if (!text) return;
  const char* s = text;
  while (*s && static_cast<unsigned char>(*s) < '!') s++;
  int len = static_cast<int>(std::strlen(s));
  int pos = 0;
  while (pos < len && line_ok()) {
    int n = len - pos;
    if (n > AV_CARD_WIDTH) {
      n = find_break(s + pos, AV_CARD_WIDTH);
      if (n == 0) n = AV_CARD_WIDTH;
    }
    put(s + pos, n);
    pos += n;
    while (pos < len && s[pos] == ' ') pos++;
    new_line();
  }
}

// An item is replaced by a table description only if its whole length matches an abbreviation, in
// upper or lower case; others stay as written. " VRQ ; XYZ;;" gives two items, since empty ones
// are skipped.
void card_av_wrap_reviews() {
  const char* p = cat_av_title.reviews;
  const CodeTable& t = cat_tables[CT_AV_REVIEW];
  int first = 1;
  while (p && *p && line_ok()) {
    const char* semi = std::strchr(p, ';');
    int n = semi ? static_cast<int>(semi - p) : static_cast<int>(std::strlen(p));
    const char* item = p;
    // Moved on before the test for an empty item, so that continue cannot loop on the same place.
    p = semi ? semi + 1 : p + n;
    while (n > 0 && *item == ' ') item++, n--;
    while (n > 0 && item[n - 1] == ' ') n--;
    if (n == 0) continue;
    for (int i = 0; i < t.count; i++)
      if (static_cast<int>(std::strlen(t.entries[i].abbrev)) == n && strncasecmp(t.entries[i].abbrev, item, n) == 0) {
        item = t.entries[i].desc;
        n = static_cast<int>(std::strlen(item));
        break;
      }
    if (!first) {
      if (cur_col > 44) new_line();
      put(&AV_CARD_SEPARATOR, 1);
      if (cur_col > 44) new_line();
      put(" ", 1);
    }
    first = 0;
    place(item, n);
    put(" ", 1);
    // Leaves at least one free column, so put cannot drop the next item's separator.
    if (cur_col > 44) new_line();
  }
}

void card_av_build_lines() {
  card_av_line_count = 0;
  if (!cat_av_card) return;
  // Continuation lines keep kind 0 and so get no label.
  std::memset(cat_av_card->kind, 0, sizeof cat_av_card->kind);
  for (auto& line : cat_av_card->line) {
    std::memset(line, ' ', AV_CARD_WIDTH);
    line[AV_CARD_WIDTH] = 0;
  }
  cur_line = cur_col = 0;
  const AvTitle& t = cat_av_title;
  section(AV_CARD_AUTHOR, t.author);
  section(AV_CARD_TITLE, t.title);
  section(AV_CARD_PUBLISHER, t.publisher);
  section(AV_CARD_SUPPLEMENT, t.supplement);
  section(AV_CARD_REVIEWS, nullptr);
  section(AV_CARD_NOTES, t.notes);
  // Every section ends at column 0, so cur_line is now the number of lines used.
  card_av_line_count = cur_line;
  // An empty last section left its mark on the line after the text.
  if (cur_line < AV_CARD_LINES) cat_av_card->kind[cur_line] = 0;
}

void card_av_show_header(int slot) {
  const AvTitle& t = cat_av_title;
  int n = normal_attr, v = value_attr();
  slot &= 3;
  char price[24];
  std::snprintf(price, sizeof price, "%s", pu_money_text(t.price[slot], 0, 2, 0));
  // Null when no entry after the table's first one has the code; blanks are printed then.
  const char* language = cat_av_language_name(t.language[slot]);
  vid_printf_at(0, 0, "format %c%c%-3.3s%c%c", 16, v, cat_av_format_abbrev(t.format[slot]), 16, n);
  vid_printf_at(1, 1, " price %c%c%s%c%c %c%c%s%c%c", 16, v, price, 16, n, 16, v, t.price_note[slot], 16, n);
  vid_printf_at(0, 19, "il %c%c%-8.8s%c%c", 16, v, t.interest, 16, n);
  vid_printf_at(1, 20, "%c%c%-9.9s%c%c", 16, v, language ? language : "", 16, n);
  vid_printf_at(0, 31, " pieces %c%c%i%c%c", 16, v, t.pieces, 16, n);
  vid_printf_at(1, 31, "pubdate %c%c%-4.4s%c%c", 16, v, t.year, 16, n);
  vid_printf_at(0, 44, "Dewey %c%c%-9.9s%c%c", 16, v, t.dewey, 16, n);
}

void card_av_show_line(int row) {
  int idx = top + row - AV_CARD_TOP;
  if (!cat_av_card || idx < 0 || idx >= card_av_line_count) return;
  int n = normal_attr, v = value_attr();
  int kind = cat_av_card->kind[idx];
  if (kind >= 1 && kind <= 6) vid_printf_at(row, 1, "%c%c%11.11s", 16, n, card_av_label(kind));
  vid_locate(row, 14);
  const char* p = cat_av_card->line[idx];
  for (;;) {
    // A separator is printed as ';' in the normal attribute, and w limits each highlighted piece
    // to the text before it.
    const char* sep = std::strchr(p, AV_CARD_SEPARATOR);
    if (!sep) break;
    int w = static_cast<int>(sep - p);
    vid_printf("%c%c%-*.*s%c%c;", 16, v, w, w, p, 16, n);
    p = sep + 1;
  }
  vid_printf("%c%c%s%c%c", 16, v, p, 16, n);
}

// Depends on card_av_line_count, so the lines must be built first.
void card_av_show_keys(const AvListEntry* entry, int series) {
  int n = normal_attr, fk = vid_role[VID_ROLE_FKEYS], ar = vid_role[VID_ROLE_ARROWS];
  vid_locate(20, 0);
  vid_clear_to_col(vid_cols());
  if (card_av_line_count > AV_CARD_ROWS)
    vid_printf_at(20, 0, " %c%c%c%c%c%c %c%c%c%c%c%c see more.", 16, ar, 27, 24, 16, n, 16, ar, 27, 25, 16, n);
  if (!series) {
    vid_printf_at(20, 21, "%c%cPgUp%c%c prev card.", 16, fk, 16, n);
    vid_printf_at(21, 21, "%c%cPgDn%c%c next card.", 16, fk, 16, n);
  }
  if (entry) vid_printf_at(20, 44, "%c%cF5%c%c marks.", 16, fk, 16, n);
  vid_printf_at(21, 44, "%c%cESC%c%c exits card.", 16, fk, 16, n);
}

// The label fills columns 50 to 54, which puts the number at column 55, where card_av_show opens
// its field. Three blanks replace a quantity of 0 or less, so old digits do not stay.
void card_av_draw_qty(const AvListEntry* e) {
  int n = normal_attr, v = value_attr();
  vid_printf_at(19, 50, "%c%cqty  %c%c", 16, n, 16, v);
  char mark = e->mark == '*' ? '*' : ' ';
  if (e->quantity > 0)
    vid_printf("%3i%c%c%c", e->quantity, 16, n, mark);
  else
    vid_printf("   %c%c%c", 16, n, mark);
}

void card_av_show_slots(int slot) {
  const AvTitle& t = cat_av_title;
  int n = normal_attr, v = value_attr();
  vid_locate(0, 0);
  for (int i = 0; i < AV_SLOTS; i++) vid_printf("%c%c  %c%c%-11.11s", 16, n, 16, v, t.item[i]);
  // Going through uint16_t keeps a negative key at four hex digits.
  vid_printf("%c%c   %4.4X%c\n", 16, n, static_cast<unsigned>(static_cast<uint16_t>(t.title_key)),
             VID_CLEAR_EOL);
  vid_locate(1, 0);
  vid_clear_to_col(2);
  for (int i = 0; i < AV_SLOTS; i++) {
    char codes[3] = {t.format[i], t.language[i], 0};
    // Each item number takes 13 columns on row 0, two blanks and 11 characters, so slot 1 starts
    // at column 15 on both rows.
    vid_locate(1, 2 + 13 * i);
    vid_printf("%c%c%-1.1s%-1.1s%c%c %c%c%s%c%c", 16, v, codes, codes + 1, 16, n, 16, v,
               pu_money_text(t.price[i], 0, 2, 0), 16, n);
  }
  vid_printf_at(1, 56, "%3i%c\n", slot & 3, VID_CLEAR_EOL);
}

int card_av_show(int slot, AvListEntry* entry, int series) {
  normal_attr = vid_attribute(-1);
  AvListEntry copy{};
  if (entry) copy = *entry;
  card_av_show_header(slot);
  card_av_build_lines();
  top = 0;
  paint_area();
  card_av_show_keys(entry, series);
  const int blink = normal_attr | 0x80;
  const int last_row = AV_CARD_TOP + AV_CARD_ROWS - 1;
  int key;
  for (;;) {
    // With 40 lines the last top is 24, as 24 + 16 is not below 40.
    bool above = top > 0, below = top + AV_CARD_ROWS < card_av_line_count;
    if (above)
      vid_printf_at(AV_CARD_TOP - 1, 14, "%c%c%c%c%c%c", 16, blink, 27, 30, 16, normal_attr);
    else
      vid_printf_at(AV_CARD_TOP - 1, 14, " ");
    if (below)
      vid_printf_at(last_row + 1, 14, "%c%c%c%c%c%c", 16, blink, 27, 31, 16, normal_attr);
    else
      vid_printf_at(last_row + 1, 14, " ");
    if (!entry) {
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(19, 61, 1, 0, "AcoI*XCETUDPQ14a7");
      vid_attribute(normal_attr);
    } else {
      card_av_draw_qty(&copy);
      int mode = ent_insert_mode(0);
      ent_insert_mode('O');
      if (copy.quantity > 0) ent_preset("%i", copy.quantity);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(19, 55, 3, 1, "#jkFETUDPQ145a7XCETUDPQ145a7");
      vid_attribute(normal_attr);
      // Input that is not a number above 0 leaves the quantity alone; the next line then raises 0
      // to 1.
      if (ent_numeric && ent_value16 > 0) copy.quantity = ent_value16;
      if (copy.quantity < 1) copy.quantity = 1;
      ent_insert_mode(mode);
      card_av_draw_qty(&copy);
    }
    key = ent_exit_code;
    if (key == EK_UP) {
      if (above) {
        vid_scroll_window(AV_CARD_TOP, last_row, 0, 255, -1);
        top--;
        card_av_show_line(AV_CARD_TOP);
      }
    } else if (key == EK_DOWN) {
      if (below) {
        vid_scroll_window(AV_CARD_TOP, last_row, 0, 255, 1);
        top++;
        card_av_show_line(last_row);
      }
    } else if (key == EK_ALT + EK_F7) {
      // The loop does not redraw the header, so this panel stays over it until the card is shown
      // again.
      card_av_show_slots(slot);
    } else {
      break;
    }
  }
  if (key == EK_ESC) return ent_exit_code = key;
  if (entry) entry->quantity = copy.quantity;
  // Translated only after the loop, because inside it Up and Down scroll the text.
  if (key == EK_PGUP) key = EK_UP;
  else if (key == EK_PGDN) key = EK_DOWN;
  return ent_exit_code = key;
}
