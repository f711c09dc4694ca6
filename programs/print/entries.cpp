// Entry lines of the book and CD-ROM printouts: the descriptive text of a
// catalog title (from its kit record and title record) or of a hand entry,
// wrapped, under an item line with binding, quantity and prices.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/print/print.h"
#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/lookup.h"

namespace {

constexpr int KIT_TEXT = 4096;

using Text = PrtAppender;

// Copies n bytes of a fixed field (stopping at a NUL), trimmed.
void fixed_text(const char* p, size_t n, char* out, size_t size) {
  size_t k = 0;
  while (k < n && k + 1 < size && p[k] != 0) {
    out[k] = p[k];
    k++;
  }
  out[k] = 0;
  txt_trim(out);
}

// Cuts a text at the first of the characters, then trims it.
void cut_at(char* s, const char* chars) {
  s[std::strcspn(s, chars)] = 0;
  txt_trim(s);
}

int kit_pos = 0;          // field search position in prt_work->kit
int kit_len = 0;          // length of the kit text (at least 35)
char field_buf[KIT_TEXT + 1];

// Wrapped lines: offsets into prt_text->lines.
constexpr int MAX_LINES = PRT_AREA / 2 + 1;
int line_at[MAX_LINES];
int line_count = 0;

const char* annotation() { return prt_text->entry + std::strlen(prt_text->entry) + 1; }

}  // namespace

// ---------------------------------------------------------------------------
// Kit text and field search
// ---------------------------------------------------------------------------

void prt_kit_rewind() { kit_pos = 34; }

void prt_set_kit_length(int len) { kit_len = len < 35 ? 35 : len; }

const char* prt_find_marc_field(const char* tag) {
  const char* t = prt_work->kit;
  field_buf[0] = 0;
  for (;;) {
    if (kit_pos >= kit_len) return field_buf;
    const char* start = t + kit_pos;
    int rest = kit_len - kit_pos;
    const void* e = std::memchr(start, 0x1E, static_cast<size_t>(rest));
    if (e == nullptr) e = std::memchr(start, 0xCC, static_cast<size_t>(rest));
    int flen = e != nullptr ? static_cast<int>(static_cast<const char*>(e) - start) : rest;
    // A NUL ends the text the card and the builder see.
    const void* z = std::memchr(start, 0, static_cast<size_t>(flen));
    if (z != nullptr) flen = static_cast<int>(static_cast<const char*>(z) - start);
    if (flen < 3) return field_buf;
    int cmp = std::memcmp(start, tag, 3);
    if (cmp < 0) {
      if (e == nullptr) return field_buf;
      kit_pos += flen + 1;
      continue;
    }
    if (cmp > 0) return field_buf;
    std::memcpy(field_buf, start + 3, static_cast<size_t>(flen - 3));
    field_buf[flen - 3] = 0;
    txt_trim(field_buf);
    return field_buf;
  }
}

// ---------------------------------------------------------------------------
// Entry texts
// ---------------------------------------------------------------------------

namespace {

// Review sources in brackets: "[SLJ~BKL] ".
void add_reviews(Text* t, const MiscRecord& m) {
  CodeTableId table = cat_is_cdrom_type(m.type) ? CT_ROM_REVIEW : CT_BOOK_REVIEW;
  const CodeTable& tab = cat_tables[table];
  int any = 0;
  for (char code : m.reviews) {
    if (static_cast<unsigned char>(code) <= ' ') continue;
    for (int i = 0; i < tab.count; i++) {
      if (tab.entries[i].code[0] != code) continue;
      if (!any) t->add("[");
      any = 1;
      t->addf("%s~", tab.entries[i].abbrev);
      break;
    }
  }
  if (any && t->len > 0 && t->buf[t->len - 1] == '~') {
    t->buf[--t->len] = 0;
    t->add("] ");
  }
}

// The year of a publication field: scanning its last word backwards, every
// run of two or more digits sets the year to the run's last two digits.
int field_year(const char* f, char year[3]) {
  int found = 0;
  int i = static_cast<int>(std::strlen(f)) - 1;
  while (i >= 0 && static_cast<unsigned char>(f[i]) >= '!') {
    if (f[i] >= '0' && f[i] <= '9') {
      int end = i;
      while (i >= 0 && f[i] >= '0' && f[i] <= '9') i--;
      if (end - i >= 2) {
        year[0] = f[end - 1];
        year[1] = f[end];
        year[2] = 0;
        found = 1;
      }
      continue;
    }
    i--;
  }
  return found;
}

}  // namespace

void prt_build_annotated_entry(const void* record, int record_length, char title_type) {
  const TitleRecord& r = *static_cast<const TitleRecord*>(record);
  const MiscRecord& m = r.misc;
  Text t{prt_text->entry, sizeof prt_text->entry, 0};
  t.buf[0] = 0;
  char tmp[KIT_TEXT + 1];

  prt_kit_rewind();
  // 100: author
  std::snprintf(tmp, sizeof tmp, "%s", prt_find_marc_field("100"));
  if (tmp[0] == 0 && title_type != '2') fixed_text(r.author, sizeof r.author, tmp, sizeof tmp);
  cut_at(tmp, ",");
  if (tmp[0] != 0) t.addf("%s: ", tmp);
  // 245: title
  std::snprintf(tmp, sizeof tmp, "%s", prt_find_marc_field("245"));
  if (tmp[0] == 0) fixed_text(r.title, sizeof r.title, tmp, sizeof tmp);
  cut_at(tmp, "/");
  if (tmp[0] != 0) t.addf("%s ", tmp);

  add_reviews(&t, m);

  // Interest level and Dewey number of the kit leader.
  char interest[16] = "";
  int il = cat_find_code2(CT_BOOK_INTEREST, m.interest);
  if (il >= 0) fixed_text(cat_tables[CT_BOOK_INTEREST].entries[il].abbrev, sizeof interest, interest, sizeof interest);
  char dewey[11];
  fixed_text(prt_work->kit + 16, 10, dewey, sizeof dewey);
  if (interest[0] != 0 || dewey[0] != 0) {
    t.add("{");
    t.addf("IL~%s", interest);
    if (interest[0] != 0 && dewey[0] != 0) t.add(",");
    if (dewey[0] != 0) t.add(dewey);
    t.add("} ");
  }

  // 260: publisher and year.
  const char* f = prt_find_marc_field("260");
  char year[3] = "";
  if (!field_year(f, year) && m.year >= 0 && m.year <= 99) {
    year[0] = static_cast<char>('0' + m.year / 10);
    year[1] = static_cast<char>('0' + m.year % 10);
    year[2] = 0;
  }
  const char* colon = std::strchr(f, ':');
  std::snprintf(tmp, sizeof tmp, "%s", colon != nullptr ? colon + 1 : f);
  txt_trim(tmp);
  cut_at(tmp, ":;,");
  if (tmp[0] == 0) fixed_text(r.publisher, sizeof r.publisher, tmp, sizeof tmp);
  if (tmp[0] != 0 || year[0] != 0) t.add("--~");
  if (tmp[0] != 0) t.addf("%s ", tmp);
  if (year[0] != 0) t.addf("'%-2.2s ", year);

  if (m.reading >= 10 && m.reading <= 99) {
    t.rtrim();
    t.addf(", RL~%d.%d ", m.reading / 10, m.reading % 10);
  }
  // The page count exists only in the 160-byte title records.
  if (title_type != '2' && record_length >= CAT_TITLE_LEN && r.pages > 0) {
    t.rtrim();
    t.addf(", %up", static_cast<unsigned>(r.pages));
  }

  // The annotation follows the entry's NUL.
  Text a{t.buf + t.len + 1, t.cap - t.len - 1, 0};
  a.buf[0] = 0;
  if (prt.annotated) a.add(prt_find_marc_field("520"));
}

void prt_build_odo_entry(const char* author, const char* title, const char* publisher, const char* isbn13) {
  Text t{prt_text->entry, sizeof prt_text->entry, 0};
  t.buf[0] = 0;
  char tmp[64];
  fixed_text(author, 20, tmp, sizeof tmp);
  if (tmp[0] != 0) t.addf("%s: ", tmp);
  fixed_text(title, 50, tmp, sizeof tmp);
  if (tmp[0] != 0) t.addf("%s ", tmp);
  fixed_text(publisher, 15, tmp, sizeof tmp);
  if (tmp[0] != 0) t.addf("--~%s ", tmp);
  fixed_text(isbn13, 13, tmp, sizeof tmp);
  if (tmp[0] != 0) {
    t.rtrim();
    t.addf(", ISBN~%-13.13s ", isbn13);
  }
  t.buf[t.len + 1] = 0;  // no annotation
}

// ---------------------------------------------------------------------------
// Wrapping
// ---------------------------------------------------------------------------

namespace {

void wrap_into(Text* out, const char* rest, int first_width, int next_width) {
  for (;;) {
    while (*rest == ' ') rest++;
    if (*rest == 0) return;
    if (line_count >= MAX_LINES || out->len + 2 > out->cap) return;
    int width = line_count == 0 ? first_width : next_width;
    int len = static_cast<int>(std::strlen(rest));
    int w = len < width ? len : width;
    if (rest[w] != ' ' && rest[w] != 0) {
      int b = w - 1;
      while (b > 0 && rest[b] != ' ') b--;
      if (b > 0) w = b;
    }
    char piece[PRT_AREA];
    std::memcpy(piece, rest, static_cast<size_t>(w));
    piece[w] = 0;
    for (int i = 0; i < w; i++)
      if (piece[i] == '~') piece[i] = ' ';
    txt_trim(piece);
    line_at[line_count++] = static_cast<int>(out->len);
    out->add(piece);
    out->len++;  // keep the NUL
    rest += w;
  }
}

}  // namespace

int prt_wrap_text(int first_width, int next_width, int annotation_width) {
  line_count = 0;
  Text out{prt_text->lines, sizeof prt_text->lines, 0};
  wrap_into(&out, prt_text->entry, first_width, next_width);
  // Only a title without any entry text puts an annotation line on the
  // item line; it is then cut to that line's width.
  wrap_into(&out, annotation(), first_width, annotation_width);
  if (line_count == 0) {
    line_at[0] = 0;
    prt_text->lines[0] = 0;
    line_count = 1;
  }
  return line_count;
}

int prt_wrap_entry() { return prt_wrap_text(44, 55, 76); }

const char* prt_wrapped_line(int i) {
  if (i < 0 || i >= line_count) return "";
  return prt_text->lines + line_at[i];
}

// ---------------------------------------------------------------------------
// Item lines
// ---------------------------------------------------------------------------

TitleRecord prt_title;

void prt_item_text(const char* item6, char out[8]) {
  char in[8];
  std::memcpy(in, item6, 6);
  in[6] = '_';
  in[7] = 0;
  chk_item_number(in, out);
  out[7] = 0;
}

void prt_item_line(const char* item, int item_width, int first_width, const char* first_line,
                   const char* binding, int quantity, char priority, int32_t price) {
  prt_page_printf("%-*.*s  %-*.*s  %-3.3s%4i%c%s", item_width, item_width, item, first_width, first_width,
                  first_line, binding, quantity, priority, pu_money_text(price, 7, 2, 0));
  prt_page_printf("%s\n", prt_money(static_cast<int64_t>(quantity) * price, 9));
}

void prt_print_wrapped(int count, const char* item, int item_width, int first_width, const char* binding,
                       int quantity, char priority, int32_t price) {
  int lpp = prt_lines_per_page();
  if (prt.lines > lpp - count - 1) prt_new_page();
  prt_page_printf("\n");
  prt.lines++;
  prt_item_line(item, item_width, first_width, prt_wrapped_line(0), binding, quantity, priority, price);
  prt.lines++;
  for (int i = 1; i < count; i++) {
    if (prt.lines > lpp - 1) prt_new_page();
    prt_page_printf("   %s\n", prt_wrapped_line(i));
    prt.lines++;
  }
}

void prt_catalog_item(int16_t title_file, int16_t kit_file, char title_type) {
  std::memset(&prt_title, 0, sizeof prt_title);
  // A title number past the catalog's end reads nothing: its zeroed record
  // would print the kit text at offset 0, another title's.
  if (Get(title_file, prt_entry.title_number) < cat_title_reclen) {
    prt_missing_item();
    return;
  }
  // Every title starts from an empty kit text, so a title without one never
  // shows the previous title's.
  std::memset(prt_work->kit, 0, sizeof prt_work->kit);
  int len = 0;
  if (prt_title.kit_offset >= 0) len = ttl_read_kit_text(kit_file, prt_title.kit_offset, prt_work->kit);
  prt_set_kit_length(len);
  const char* binding = ttl_binding_abbrev(prt_title.misc.type);
  prt_build_annotated_entry(&prt_title, cat_title_reclen, title_type);
  int n = prt_wrap_entry();
  char item[8];
  prt_item_text(prt_entry.item_number, item);
  prt_print_wrapped(n, item, 7, 44, binding, prt_entry.quantity, prt_entry.priority == 'p' ? 'p' : ' ',
                    prt_entry.price);
}

void prt_missing_item() {
  const char* binding = "";
  if (prt_entry.flags & ENTRY_PAPERBACK) binding = "PAP";
  if (prt_entry.flags & ENTRY_CDROM) binding = "CDR";
  char item[8];
  prt_item_text(prt_entry.item_number, item);
  prt_missing_line(item, 7, 44, binding, prt_entry.quantity, prt_entry.priority == 'p' ? 'p' : ' ',
                   prt_entry.price);
}

void prt_missing_line(const char* item, int item_width, int first_width, const char* binding, int quantity,
                      char priority, int32_t price) {
  if (prt.lines > prt_lines_per_page() - 2) prt_new_page();
  prt_page_printf("\n");
  prt_item_line(item, item_width, first_width, "----- not in current catalog -----", binding, quantity, priority,
                price);
  prt.lines += 2;
}

void prt_odo_item() {
  char item[8];
  prt_item_text(prt_hand.item_number, item);
  if (std::strspn(item, " ") == 7) std::memcpy(item, ".......", 7);
  char isbn10[10], isbn13[14];
  chk_isbn(prt_hand.isbn, isbn10, isbn13, 10);
  isbn13[13] = 0;
  prt_build_odo_entry(prt_hand.author, prt_hand.title, prt_hand.publisher, isbn13);
  int n = prt_wrap_entry();
  prt_print_wrapped(n, item, 7, 44, "", prt_hand.quantity, prt_hand.priority == 'p' ? 'p' : ' ', prt_hand.price);
}
