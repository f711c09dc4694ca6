// The title card viewer.
#include "services/card.h"

#include <cstdio>
#include <cstring>

#include "lib/files/chk.h"
#include "lib/files/fio.h"
#include "lib/files/pu.h"
#include "lib/screen/ent.h"
#include "lib/screen/err.h"
#include "lib/screen/kbd.h"
#include "lib/screen/txt.h"
#include "lib/screen/vid.h"
#include "services/codetab.h"
#include "services/startup.h"

// Holds one card at a time: card_read_kit fills the text, card_build_lines turns it into lines and
// line classes. It exists from card_open_kit until card_close_kit.
CardBuffer* card_buf = nullptr;
int card_lines_used = 0;
int card_review_listing = 0;
int16_t card_kit_file = 0;

namespace {

// Layout position.
int cur_line = 0;
// Column for the next text; 0 means the current line is still empty, which card_end_line relies
// on.
int cur_col = 0;
// Index of the card line drawn at CARD_AREA_TOP; card_view moves it by one for each scroll step.
int first_shown = 0;

// Header texts.
char hdr_binding[4];
char hdr_interest[4];
char hdr_reading[4];
char hdr_lc[10];
char hdr_isbn[14];
char hdr_dewey[11];
int32_t hdr_price = 0;

// Goes into the print formats directly in front of a vid_role value.
constexpr char kAttr = 16;

bool line_ok() { return cur_line < CARD_LINES; }

// cur_line stops at CARD_LINES, one past the last line. line_ok() is then false and put_char and
// set_class write nothing, so an overlong card is cut off.
void next_line() {
  if (cur_line < CARD_LINES) ++cur_line;
  cur_col = 0;
}

void put_char(int col, char c) {
  if (line_ok() && col >= 0 && col < CARD_WIDTH) card_buf->lines[cur_line][col] = c;
}

void copy_text(const char* s, int n) {
  for (int i = 0; i < n; ++i) put_char(cur_col + i, s[i]);
  cur_col += n;
}

// Does nothing on an empty line, so calling it twice, or after a wrap that just ended a line,
// leaves no blank line.
void card_end_line() {
  if (cur_col > 0) next_line();
}

void set_class(int cls) {
  if (line_ok()) card_buf->line_class[cur_line] = static_cast<uint8_t>(cls);
}

// Puts a separator between two items of the same class and leaves the cursor where the next item
// starts. At column 10 it goes to 11 and the text resumes at 13; at 42 or 43 it still fits but the
// text moves to the next line; from 44 on the separator itself opens the next line.
void card_item_separator() {
  const char sep = static_cast<char>(CARD_SEPARATOR);
  if (cur_col > 43) {
    next_line();
    put_char(0, sep);
    cur_col = 2;
  } else if (cur_col >= 42) {
    put_char(cur_col + 1, sep);
    next_line();
  } else {
    put_char(cur_col + 1, sep);
    cur_col += 3;
  }
}

// Word wrap of a text of len bytes into the 45-character lines.
void card_wrap_field(const char* s, int len) {
  int pos = 0;
  while (line_ok()) {
    while (pos < len && static_cast<unsigned char>(s[pos]) < '!') ++pos;
    int rest = len - pos;
    if (rest <= 0) return;
    int room = CARD_WIDTH - cur_col;
    if (rest <= room) {
      copy_text(s + pos, rest);
      return;
    }
    int brk = 0;
    // Searches backward for the longest piece that ends before a blank or after '-', ',' or '/'.
    // Starting at b = room keeps a word that exactly fills the line, and s[pos + room] lies inside
    // the text because rest > room.
    for (int b = room; b >= 1; --b) {
      char c = s[pos + b], before = s[pos + b - 1];
      if (c == ' ' || before == '-' || before == ',' || before == '/') {
        brk = b;
        break;
      }
    }
    if (brk > 0) {
      copy_text(s + pos, brk);
      pos += brk;
      next_line();
    } else if (cur_col == 0) {
      // No break point in a full line's width: the word is cut hard, as waiting for a wider line
      // would never end.
      copy_text(s + pos, CARD_WIDTH);
      pos += CARD_WIDTH;
      next_line();
    } else {
      // Nothing fits behind the text already on this line, so pos stays put and the same text is
      // tried again with the full width.
      next_line();
    }
  }
}

void wrap_string(const char* s) { card_wrap_field(s, static_cast<int>(std::strlen(s))); }

// A title whose type code is in the CD-ROM binding table takes its review sources from the CD-ROM
// table, since the two kinds of title have separate source codes.
CodeTableId review_table(const MiscRecord& m) {
  return cat_find_in_set(CT_CDROM_BINDING, m.type) >= 0 ? CT_ROM_REVIEW : CT_BOOK_REVIEW;
}

// The description of a review source, or the code itself.
void append_source(CodeTableId table, char code) {
  int e = cat_find_code1(table, code);
  if (e >= 0) {
    wrap_string(cat_tables[table].entries[e].desc);
  } else {
    char one[2] = {code, '\0'};
    wrap_string(one);
  }
}

// Review field: groups of a source code and the date YYMMDD.
void card_add_citations(const MiscRecord& m, const char* s, int len) {
  const CodeTableId table = review_table(m);
  int pos = 0;
  bool first = true;
  while (line_ok()) {
    while (pos < len && s[pos] == ' ') ++pos;
    // A group is 7 characters, one for the source and six for the date; a shorter remainder is
    // dropped.
    if (len - pos < 7) return;
    const char* g = s + pos;
    pos += 7;
    if (first) {
      card_end_line();
      set_class(CARD_CLASS_REVIEWS);
      first = false;
    } else {
      card_item_separator();
    }
    append_source(table, g[0]);
    // The source is shown without a date when the year does not start with a digit or higher, when
    // the date is exactly 950101, or when month or day is "00".
    bool dated = g[1] >= '0' && std::memcmp(g + 1, "950101", 6) != 0 && std::memcmp(g + 3, "00", 2) > 0 &&
                 std::memcmp(g + 5, "00", 2) > 0;
    if (!dated) continue;
    // The date needs a blank and 8 characters; one that would pass the last
    // column starts a new line.
    if (cur_col + 1 + 8 > CARD_WIDTH) next_line();
    else ++cur_col;
    // Reorders YYMMDD to MM/DD/YY: a group ending in 940315 prints 03/15/94. The array has no NUL,
    // so the length is passed on.
    const char date[8] = {g[3], g[4], '/', g[5], g[6], '/', g[1], g[2]};
    copy_text(date, 8);
  }
}

// Lists the source codes from the title's own record, without dates. The heading is set at the
// first nonblank code, so a title with no codes adds no line.
void card_add_title_reviews(const MiscRecord& m) {
  if (!card_review_listing) return;
  const CodeTableId table = review_table(m);
  bool first = true;
  for (char code : m.reviews) {
    if (static_cast<unsigned char>(code) <= ' ') continue;
    if (first) {
      card_end_line();
      set_class(CARD_CLASS_ORIGINAL);
      first = false;
    } else {
      card_item_separator();
    }
    append_source(table, code);
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Maps a three-digit field tag to the class that selects its heading. The 1xx and 4xx to 8xx tags
// go by their first digit, with 510 set apart as reviews; in 2xx and 3xx just the listed tags
// count. 0 means the field is not shown.
int card_field_class(const char* tag) {
  if (!is_digit(tag[0]) || !is_digit(tag[1]) || !is_digit(tag[2])) return 0;
  int t = (tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0');
  switch (t / 100) {
    case 1: return 1;
    case 4: return 8;
    case 5: return t == 510 ? CARD_CLASS_REVIEWS : 9;
    case 6: return 10;
    case 7: return 11;
    case 8: return 12;
    default: break;
  }
  switch (t) {
    case 240: return 2;
    case 242: return 3;
    case 245: return 4;
    case 260: return 5;
    case 300: return 6;
    default: return 0;
  }
}

const char* card_heading(int cls) {
  static const char* const kHeadings[] = {"",         "AUTHOR",   "UNIF TITLE", "TRANSLATION", "TITLE",
                                          "PUBLISHER", "DESCRIPTION", "REVIEWS", "SERIES",   "NOTES",
                                          "SUBJECTS", "TRACINGS", "OTHER",      "** orig **"};
  return cls >= 1 && cls <= 13 ? kHeadings[cls] : "";
}

// Loads the kit record at this offset into card_buf->text and clears everything from its end
// marker on, so that strlen gives the record's length. A bad offset, a closed file or a failed
// read leaves an empty text.
void card_read_kit(int32_t offset) {
  char* text = card_buf->text;
  std::memset(text, 0, sizeof card_buf->text);
  int n = 0;
  // A negative offset (a damaged title record) gives an empty text.
  if (offset >= 0 && card_kit_file > 0) n = Read(card_kit_file, offset, CARD_TEXT_MAX, text);
  if (n < 0) n = 0;
  void* end = std::memchr(text, CARD_RECORD_END, static_cast<size_t>(n));
  // The alternative end marker counts only if the first is absent from the bytes read.
  if (!end) end = std::memchr(text, CARD_RECORD_END_ALT, static_cast<size_t>(n));
  if (end) n = static_cast<int>(static_cast<char*>(end) - text);
  std::memset(text + n, 0, sizeof card_buf->text - static_cast<size_t>(n));
}

// Lays out the fields of card_buf->text as card lines. Neighboring fields of one class share a
// heading and are joined by separators; a new class starts a new line. Needs card_read_kit to have
// run for the same title.
void card_build_lines(const MiscRecord& misc) {
  std::memset(card_buf->line_class, 0, sizeof card_buf->line_class);
  for (auto& line : card_buf->lines) {
    std::memset(line, ' ', CARD_WIDTH);
    line[CARD_WIDTH] = '\0';
  }
  cur_line = 0;
  cur_col = 0;
  const char* text = card_buf->text;
  const int len = static_cast<int>(std::strlen(text));  // the record was cut at its end
  // One terminator serves the whole record: the alternative is used only when the normal one
  // occurs nowhere in it.
  const char fend = std::memchr(text, CARD_FIELD_END, static_cast<size_t>(len)) ? static_cast<char>(CARD_FIELD_END)
                                                                                 : static_cast<char>(CARD_FIELD_END_ALT);
  int prev_class = 0;
  bool reviews_placed = false;
  int pos = CARD_LEADER;
  while (pos < len && line_ok()) {
    const char* f = text + pos;
    const char* e = static_cast<const char*>(std::memchr(f, fend, static_cast<size_t>(len - pos)));
    int flen = e ? static_cast<int>(e - f) : len - pos;
    pos += flen + 1;
    // A field without a three-digit tag ends the card, while a numeric tag of class 0 is just
    // skipped and does not interrupt a run of equal classes.
    if (flen < 3 || !is_digit(f[0]) || !is_digit(f[1]) || !is_digit(f[2])) break;
    int cls = card_field_class(f);
    if (cls == 0) continue;
    if (cls == prev_class) {
      card_item_separator();
    } else {
      // The title's own review codes go in once, ahead of the first field with a class above 6, or
      // at the end of the card if no such field comes.
      if (cls > 6 && !reviews_placed) {
        card_add_title_reviews(misc);
        reviews_placed = true;
      }
      card_end_line();
      set_class(cls);
    }
    prev_class = cls;
    if (cls == CARD_CLASS_REVIEWS)
      card_add_citations(misc, f + 3, flen - 3);
    else
      card_wrap_field(f + 3, flen - 3);
  }
  if (!reviews_placed) card_add_title_reviews(misc);
  // Closes a partly filled last line so that cur_line counts it too.
  card_end_line();
  card_lines_used = cur_line;
}

// Must run before card_view, which writes into the buffer without checking for it. A buffer that
// already exists is kept, and the review listing starts switched off.
int16_t card_open_kit() {
  if (!card_buf) {
    card_buf = static_cast<CardBuffer*>(mem_alloc_far(sizeof(CardBuffer)));
    if (!card_buf) err_system("Memory allocation for kit file", "12322", "Out of memory");
  }
  card_kit_file = Open(cat_paths.bookkit, FIO_BINARY);
  card_review_listing = 0;
  return card_kit_file;
}

void card_close_kit() {
  if (card_kit_file > 0) Close(card_kit_file);
  card_kit_file = 0;
  mem_free_far(card_buf);
  card_buf = nullptr;
}

// ---------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------

namespace {

int role(int r) { return vid_role[r]; }

void card_load(int32_t title_number, TitleRecord* t) {
  // A 128-byte record fills only the front of the struct; the blanks stay in the later fields.
  // kit_offset needs its own -1, because four blanks would read as a large positive offset.
  std::memset(t, ' ', sizeof *t);
  t->kit_offset = -1;
  // A number beyond the catalog (a damaged list) shows an empty card.
  int64_t at = (static_cast<int64_t>(title_number) - 1) * cat_title_reclen;
  // The position is computed in 64 bits and limited so that the whole record ends within the int32
  // range Read is given.
  if (title_number >= 1 && at <= 0x7FFFFFFF - cat_title_reclen) {
    int16_t f = Open(cat_paths.booktitl, FIO_BINARY);
    int16_t got = Read(f, static_cast<int32_t>(at), static_cast<uint16_t>(cat_title_reclen), t);
    Close(f);
    // Fewer than 28 bytes means kit_offset was not fully read, so no kit text is loaded from it.
    if (got < CAT_MISC_LEN + 4) t->kit_offset = -1;
  }
  card_read_kit(t->kit_offset);
  const MiscRecord& m = t->misc;

  std::snprintf(hdr_binding, sizeof hdr_binding, "%s", "");
  for (CodeTableId id : {CT_BOOK_BINDING, CT_CDROM_BINDING}) {
    const CodeTable& tab = cat_tables[id];
    for (int i = 0; i < tab.count; ++i)
      if (cat_code_in_set(m.type, tab.entries[i].code))
        std::snprintf(hdr_binding, sizeof hdr_binding, "%s", tab.entries[i].abbrev);
  }
  hdr_price = cat_price_cents(m);
  int il = cat_find_code2(CT_BOOK_INTEREST, m.interest);
  std::snprintf(hdr_interest, sizeof hdr_interest, "%s", il >= 0 ? cat_tables[CT_BOOK_INTEREST].entries[il].abbrev : "");
  cat_reading_level_text(m.reading, hdr_reading);
  const char* leader = card_buf->text;
  char lc8[8], isbn10[10];
  std::memset(hdr_lc, 0, sizeof hdr_lc);
  std::memset(hdr_isbn, 0, sizeof hdr_isbn);
  chk_lccn(leader + 26, lc8, hdr_lc, 8);
  chk_isbn(leader + 6, isbn10, hdr_isbn, 10);
  std::memcpy(hdr_dewey, leader + 16, 10);
  hdr_dewey[10] = '\0';
  for (char& c : hdr_dewey)
    if (c == '\0') c = ' ';
}

void card_draw_header() {
  const int n = role(VID_ROLE_FIELD_NAMES), v = role(VID_ROLE_OTHER_FIELDS);
  vid_printf_at(0, 1, "%c%c  bnd %c%c%-3.3s%c%c", kAttr, n, kAttr, v, hdr_binding, kAttr, n);
  vid_printf_at(1, 1, "%c%cprice %c%c%s%c%c", kAttr, n, kAttr, v, pu_money_text(hdr_price, 7, 2, 0), kAttr, n);
  vid_printf_at(0, 15, "%c%cil %c%c%-3.3s%c%c", kAttr, n, kAttr, v, hdr_interest, kAttr, n);
  vid_printf_at(1, 15, "%c%crl %c%c%-3.3s%c%c", kAttr, n, kAttr, v, hdr_reading, kAttr, n);
  vid_printf_at(0, 24, "%c%c  LC %c%c%-9.9s%c%c", kAttr, n, kAttr, v, hdr_lc, kAttr, n);
  vid_printf_at(1, 24, "%c%cISBN %c%c%-13.13s%c%c", kAttr, n, kAttr, v, hdr_isbn, kAttr, n);
  vid_printf_at(0, 43, "%c%cDewey %c%c%-10.10s%c%c", kAttr, n, kAttr, v, hdr_dewey, kAttr, n);
}

// Draws the card line that belongs to a screen row, or nothing for a row past the end.
// Continuation lines have class 0 and so get no heading.
void card_draw_line(int row) {
  const int idx = first_shown + (row - CARD_AREA_TOP);
  if (idx < 0 || idx >= card_lines_used) return;
  const int n = role(VID_ROLE_FIELD_NAMES), v = role(VID_ROLE_OTHER_FIELDS);
  int cls = card_buf->line_class[idx];
  if (cls >= 1 && cls <= 13) vid_printf_at(row, 1, "%c%c%11.11s", kAttr, n, card_heading(cls));
  vid_locate(row, 14);
  const char* p = card_buf->lines[idx];
  for (;;) {
    // Each stored separator splits the line: the piece before it is printed in the text color and
    // a ';' in the field name color takes its place.
    const char* sep = std::strchr(p, static_cast<char>(CARD_SEPARATOR));
    if (!sep) break;
    vid_printf("%c%c%-*.*s%c%c;", kAttr, v, static_cast<int>(sep - p), static_cast<int>(sep - p), p, kAttr, n);
    p = sep + 1;
  }
  vid_printf("%c%c%s%c%c", kAttr, v, p, kAttr, n);
}

void card_draw_keys(bool with_entry) {
  const int ins = role(VID_ROLE_INSTRUCTIONS), fk = role(VID_ROLE_FKEYS), ar = role(VID_ROLE_ARROWS);
  vid_printf_at(20, 0, "%c%c%c", kAttr, ins, VID_CLEAR_EOW);
  if (card_lines_used > CARD_AREA_ROWS)
    vid_printf_at(20, 0, " %c%c%c%c%c%c %c%c%c%c%c%c see more.", kAttr, ar, VID_LITERAL, 24, kAttr, ins, kAttr, ar,
                  VID_LITERAL, 25, kAttr, ins);
  vid_printf_at(21, 1, "%c%cESC%c%c exits card.", kAttr, fk, kAttr, ins);
  vid_printf_at(20, 21, "%c%cPgUp%c%c prev card.", kAttr, fk, kAttr, ins);
  vid_printf_at(21, 21, "%c%cPgDn%c%c next card.", kAttr, fk, kAttr, ins);
  if (with_entry) {
    vid_printf_at(20, 42, "%c%cF5%c%c marks.", kAttr, fk, kAttr, ins);
    vid_printf_at(21, 42, "%c%cF9%c%c sets priority.", kAttr, fk, kAttr, ins);
  }
}

// Working copy of bytes 16 to 19 of the caller's list entry; only the quantity is ever written
// back.
struct EntryCopy {
  int16_t quantity;
  char priority;
  char mark;
};

void card_draw_qty(const EntryCopy& e) {
  const int n = role(VID_ROLE_FIELD_NAMES), v = role(VID_ROLE_OTHER_FIELDS);
  vid_printf_at(19, 50, "%c%cqty  %c%c", kAttr, n, kAttr, v);
  if (e.quantity > 0)
    vid_printf("%3i%c%c%c", e.quantity, kAttr, n, e.priority == 'p' ? 'p' : (e.mark == '*' ? '*' : ' '));
  else
    vid_printf("   %c%c%c", kAttr, n, e.mark == '*' ? '*' : ' ');
}

void card_draw_area() {
  vid_scroll_window(CARD_AREA_TOP, CARD_AREA_TOP + CARD_AREA_ROWS - 1, 0, 255, 0);
  for (int r = CARD_AREA_TOP; r < CARD_AREA_TOP + CARD_AREA_ROWS; ++r) card_draw_line(r);
}

}  // namespace

// Shows one card and handles keys until one other than Up or Down is pressed, then returns it and
// leaves the same value in ent_exit_code. A null list_entry gives a card without quantity entry.
int card_view(int32_t title_number, void* list_entry) {
  TitleRecord t;
  card_load(title_number, &t);
  card_draw_header();
  card_build_lines(t.misc);
  first_shown = 0;
  card_draw_area();
  card_draw_keys(list_entry != nullptr);

  EntryCopy e{};
  if (list_entry) {
    std::memcpy(&e.quantity, static_cast<char*>(list_entry) + 16, 2);
    e.priority = static_cast<char*>(list_entry)[18];
    e.mark = static_cast<char*>(list_entry)[19];
  }
  const int blink = role(VID_ROLE_FIELD_NAMES) | 0x80;
  const int last_row = CARD_AREA_TOP + CARD_AREA_ROWS - 1;
  int key;
  for (;;) {
    bool above = first_shown > 0, below = first_shown + CARD_AREA_ROWS < card_lines_used;
    if (above) vid_printf_at(CARD_AREA_TOP - 1, 14, "%c%c%c%c", kAttr, blink, VID_LITERAL, 30);
    else vid_printf_at(CARD_AREA_TOP - 1, 14, " ");
    if (below) vid_printf_at(last_row + 1, 14, "%c%c%c%c", kAttr, blink, VID_LITERAL, 31);
    else vid_printf_at(last_row + 1, 14, " ");
    if (!list_entry) {
      ent_field(19, 61, 1, 1, "AcoI*XCETUDPQ1a78");
    } else {
      card_draw_qty(e);
      // The current insert mode is kept and put back after the field, so the 'O' mode applies to
      // the quantity alone.
      int mode = ent_insert_mode(0);
      ent_insert_mode('O');
      if (e.quantity > 0) ent_preset("%i", e.quantity);
      ent_field(19, 55, 3, 1, "#jkFETUDPQ159a78XCETUDPQ159a78");
      if (ent_numeric && ent_value16 > 0) e.quantity = ent_value16;
      // Leaving the field without a positive number on an entry that has no quantity makes it 1;
      // an existing quantity stays as it was.
      if (e.quantity <= 0) e.quantity = 1;
      card_draw_qty(e);
      ent_insert_mode(mode);
    }
    key = ent_exit_code;
    if (key == EK_UP) {
      if (above) {
        vid_scroll_window(CARD_AREA_TOP, last_row, 0, 255, -1);
        // first_shown has to change before the redraw, since card_draw_line uses it to pick the
        // text for the one row the scroll uncovered.
        --first_shown;
        card_draw_line(CARD_AREA_TOP);
      }
    } else if (key == EK_DOWN) {
      if (below) {
        vid_scroll_window(CARD_AREA_TOP, last_row, 0, 255, 1);
        ++first_shown;
        card_draw_line(last_row);
      }
    } else {
      break;
    }
  }
  // ESC returns ahead of the copy below, so a changed quantity, including the automatic 1, is
  // dropped.
  if (key == EK_ESC) return ent_exit_code = key;
  if (list_entry) std::memcpy(static_cast<char*>(list_entry) + 16, &e.quantity, 2);
  if (key == EK_PGUP) key = 'U';
  else if (key == EK_PGDN) key = 'D';
  else if (key == EK_ALT + EK_F7 || key == EK_ALT + EK_F8) {
    // Alt-F7 turns the title's review codes on and Alt-F8 off. The lines already built stay
    // unchanged; the flag takes effect when card_build_lines next runs.
    card_review_listing = key == EK_ALT + EK_F7;
    key = 'T';
  }
  return ent_exit_code = key;
}
