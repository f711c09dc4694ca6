// The audiovisual title lookup: the form, the searches through the key
// index, the hooks of the shared match browse, adding an item at its place
// in item-key order, and the "as is" entry of a title without match.
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "programs/select/avcard.h"
#include "programs/select/avcat.h"
#include "programs/select/avedit.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/lookup.h"

namespace {

// The form: item number 9, author 50, title 50, publisher 30 characters.
struct Form {
  // The search and the form work with at most 9 characters here, because field() copies the item
  // number with a bound of 10 bytes.
  char item[13];
  char author[51];
  char title[51];
  char publisher[31];
};
// Shared by the form, the searches and the hook ttl_av_as_is_entry, which reads it after the
// search has ended, so it must keep its values until the lookup is over.
Form form;

int form_top;     // the form's window at rows 2-9 (else 16-23)
int form_attr;
int current_row;  // the editor has a current row (the list is on screen)

// Item keys added in this lookup: their match lines get the '+'.
std::vector<int32_t> added_keys;

// Open and Filesort get the work file names as configured; the calls that delete, measure or
// resize a file need the name without its leading '*'.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }
const char* match_file() { return cat_paths.work[1]; }  // $$$$$$$$.2
const char* word_file() { return cat_paths.work[2]; }   // $$$$$$$$.3

int va() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
int ka() { return vid_role[VID_ROLE_FKEYS]; }

// A match record: title offset and item key.
struct Match {
  int32_t offset;
  // The low two bits select the format slot in the title record: key 4098 & 3 gives slot 2.
  int16_t key;
};

// Reads the 6 packed bytes field by field, since the struct may be padded and the record
// unaligned. The browse hooks pass their ListEntry pointer here too; just its first 6 bytes count.
Match match_of(const void* rec) {
  Match m;
  std::memcpy(&m.offset, rec, 4);
  std::memcpy(&m.key, static_cast<const char*>(rec) + 4, 2);
  return m;
}

void put_match(unsigned char rec[6], const Match& m) {
  std::memcpy(rec, &m.offset, 4);
  std::memcpy(rec + 4, &m.key, 2);
}

void cut_file(const char* name, int64_t size) {
  int h = plat_open(plain(name), PLAT_O_RDWR);
  if (h >= 0) {
    plat_set_size(h, size);
    plat_close(h);
  }
}

// A missing or empty file counts as 0 records, and a partial record at the end is not counted.
int32_t records_of(const char* name) {
  long size = lst_file_size(plain(name));
  return size > 0 ? static_cast<int32_t>(size / AV_POSTING_LEN) : 0;
}

// Puts the records in ascending item-key order, the key being the 2 bytes at offset 4. intersect()
// depends on this order for both of its inputs.
void sort_matches(const char* name) {
  if (records_of(name) < 2) return;
  char params[640];  // a name and a directory
  std::snprintf(params, sizeof params, "%s,,%s,6", name, plain(cfg_device.temp_dir));
  Filesort(params, "4,2,SI");
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------

// Writes the postings of one index search into the file; -1 on ESC, else
// the count.
int32_t postings_to(const char* name, const char* type, const char* key, int len, int col) {
  // Starts from an empty file, so records of an earlier word cannot mix with this one's.
  Kill(plain(name));
  unsigned char rec[6];
  int16_t f = Open(name, 6, rec);
  Fheader(f, 0);
  int32_t n = 0;
  int cancelled = 0;
  if (cat_av_index_find(type, key, key, len)) {
    do {
      // The keyboard is polled once per posting, so a long search can be stopped. The file then
      // holds a partial, unsorted result, and the -1 tells callers not to use it.
      if (kbd_poll() == KBD_ESC) {
        cancelled = 1;
        break;
      }
      put_match(rec, {cat_av_posting.title_offset, cat_av_posting.item_key});
      Put(f, ++n);
      vid_printf_at(7, col, "%c%c%10li", 16, form_attr, static_cast<long>(n));
    } while (cat_av_index_next());
  }
  Close(f);
  // The file is closed on both paths, and sorted only after closing, because Filesort works on it
  // by name.
  if (cancelled) return -1;
  sort_matches(name);
  return n;
}

// match file := its records whose item key is also in the word file (with
// first set: the word file's records, each item once). Returns the count.
int32_t intersect(int first) {
  // Merges two files sorted by item key. With match keys 12, 12, 40 and word keys 12, 40, 57, the
  // first 12 is kept, the second is skipped as equal to last, and 40 is kept: the result is 2. On
  // equal keys only i moves on, so repeats in the match file meet the same word record again.
  unsigned char ra[6], rb[6], out[6];
  int16_t b = Open(word_file(), 6, rb);
  int32_t nb = Fheader(b, 0);
  int32_t n = 0;
  if (first) {
    Kill(plain(match_file()));
    int16_t w = Open(match_file(), 6, out);
    Fheader(w, 0);
    // Outside the range of a 16-bit key, so the first record cannot be taken for a repeat.
    int32_t last = 0x10000;
    for (int32_t k = 1; k <= nb && Get(b, k) == 6; k++) {
      Match m = match_of(rb);
      if (m.key == last) continue;
      last = m.key;
      std::memcpy(out, rb, 6);
      Put(w, ++n);
    }
    Close(w);
    Close(b);
  } else {
    int16_t a = Open(match_file(), 6, ra);
    int32_t na = Fheader(a, 0);
    int32_t i = 1, j = 1;
    int32_t last = 0x10000;
    // The kept records are written in place, behind the reader.
    while (i <= na && j <= nb) {
      Get(a, i);
      Get(b, j);
      Match x = match_of(ra), y = match_of(rb);
      if (x.key < y.key) {
        i++;
      } else if (x.key > y.key) {
        j++;
      } else {
        // ra still holds record i, and n + 1 is at most i, so the write cannot overwrite a record
        // that is yet to be read.
        if (x.key != last) Put(a, ++n);
        last = x.key;
        i++;
      }
    }
    Close(a);
    Close(b);
    // Cuts off the old records behind the n kept ones; otherwise the next word would be matched
    // against them as well.
    cut_file(match_file(), static_cast<int64_t>(n) * 6);
  }
  Kill(plain(word_file()));
  vid_printf_at(7, 20, "%c%c%10li", 16, form_attr, static_cast<long>(n));
  return n;
}

// Leaves the text as words separated by commas, which find_words() splits; the result is empty
// when nothing searchable remains.
void squeezed(const char* text, int drop, char* out, size_t size) {
  std::snprintf(out, size, "%s", text);
  cat_normalize_keys(out, ", .-+*", drop);
}

// The AND of every word of the filled fields. -1 on ESC.
int32_t find_words() {
  struct Field {
    const char* text;
    const char* type;
    // With prefix set, the comparison covers just the letters typed, so an author can be found by
    // the beginning of the name; title and publisher words are compared over the full key length.
    int prefix;
    int drop;
  } fields[] = {{form.author, AV_KEY_AUTHOR, 1, 0},
                {form.title, AV_KEY_TITLE, 0, 1},
                {form.publisher, AV_KEY_PUBLISHER, 0, 1}};
  int first = 1;
  int32_t count = 0;
  for (const Field& f : fields) {
    if (!f.text[0]) continue;
    char words[64];
    squeezed(f.text, f.drop, words, sizeof words);
    char* w = words;
    while (*w) {
      char* comma = std::strchr(w, ',');
      if (comma) *comma = 0;
      char word[16];
      std::snprintf(word, sizeof word, "%.15s", w);
      int len = f.prefix ? static_cast<int>(std::strlen(word)) : AV_KEY_LEN;
      int32_t n = postings_to(word_file(), f.type, word, len, 10);
      if (n < 0) return -1;
      // One word without postings settles the AND, so the remaining words are not searched. The
      // match file may still hold the result of earlier words; callers go by the count of 0.
      if (n == 0) {
        Kill(plain(word_file()));
        return 0;
      }
      // The first word fills the match file, and each later word, of whatever field, narrows it.
      count = intersect(first);
      first = 0;
      if (count == 0) return 0;
      if (!comma) break;
      w = comma + 1;
    }
  }
  return count;
}

// Drops the matches whose title record cannot be read.
int32_t keep_readable() {
  // Compacts the file in place: kept cannot run ahead of k, so unread records stay intact. A match
  // is also dropped when its format slot has no item number. The annotation file must be open
  // already.
  unsigned char rec[6];
  int16_t f = Open(match_file(), 6, rec);
  int32_t n = Fheader(f, 0), kept = 0;
  for (int32_t k = 1; k <= n && Get(f, k) == 6; k++) {
    Match m = match_of(rec);
    if (cat_av_annotation_read(m.offset) <= 0) continue;
    if (cat_av_title.item[m.key & 3][0] == 0) continue;
    Put(f, ++kept);
  }
  Close(f);
  cut_file(match_file(), static_cast<int64_t>(kept) * 6);
  return kept;
}

int32_t search() {
  Kill(plain(match_file()));
  cat_av_index_open();
  int32_t count;
  // An item number takes precedence: the other fields are then not searched. Its postings go
  // straight into the match file, compared over the typed length, so the beginning of a number is
  // enough.
  if (form.item[0]) {
    count = postings_to(match_file(), AV_KEY_ITEM, form.item, static_cast<int>(std::strlen(form.item)), 10);
  } else {
    count = find_words();
  }
  cat_av_index_close();
  if (count > 0) count = keep_readable();
  return count;
}

// ---------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------

void copy_bounded(char* dst, size_t size, const char* src) {
  // Cuts text that is too long and terminates the result; size must be at least 1.
  size_t n = std::strlen(src);
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

void draw_form_values() {
  vid_printf_at(2, 15, "%c%c%-50.50s%c%c", 16, va(), form.title, 16, form_attr);
  vid_printf_at(3, 15, "%c%c%-50.50s%c%c", 16, va(), form.author, 16, form_attr);
  vid_printf_at(4, 15, "%c%c%-30.30s%c%c", 16, va(), form.publisher, 16, form_attr);
  vid_printf_at(5, 15, "%c%c%-9.9s%c%c", 16, va(), form.item, 16, form_attr);
  int w = form_attr, a = vid_role[VID_ROLE_ARROWS];
  vid_printf_at(7, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.%c", 16, w, 16, a, 27,
                24, 16, w, 16, a, 27, 25, 16, w, 16, a, 16, w, 16, a, 16, w, VID_CLEAR_EOL);
  if (current_row && ttl_specific_mode)
    vid_printf_at(7, 62, "%c%cESC%c%c views list.%c%c%c", 16, ka(), 16, w, VID_CLEAR_EOL, 16, w);
  else
    vid_printf_at(7, 65, "%c%cESC%c%c cancels.%c%c%c", 16, ka(), 16, w, VID_CLEAR_EOL, 16, w);
}

int first_filled_field() {
  // Fields are numbered in the order title, author, publisher, item number, as in kFields and
  // values; the numbers must stay in step.
  if (form.title[0]) return 0;
  if (form.author[0]) return 1;
  if (form.publisher[0]) return 2;
  if (form.item[0]) return 3;
  return 0;
}

// Used when the user goes back to add to the criteria: with title and author filled it gives 2,
// the publisher. When all four are filled it gives 0.
int first_blank_field() {
  if (!form.title[0]) return 0;
  if (!form.author[0]) return 1;
  if (!form.publisher[0]) return 2;
  if (!form.item[0]) return 3;
  return 0;
}

// One field; the exit key, or -1 when it must be entered again.
int field(int focus) {
  static const struct {
    int row, len;
    int drop;  // stop words dropped when squeezed
  } kFields[] = {{2, 50, 1}, {3, 50, 0}, {4, 30, 1}, {5, 9, -1}};
  // Same order as kFields, since focus indexes both, and sizes too.
  char* values[] = {form.title, form.author, form.publisher, form.item};
  size_t sizes[] = {sizeof form.title, sizeof form.author, sizeof form.publisher, 10};
  const auto& f = kFields[focus];
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  ent_preset("%s", values[focus]);
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(f.row, 15, f.len, 0, "AjkFETUDHNPQsT");
  vid_attribute(form_attr);
  // Taken at once, before any other call, such as the notice below, can change it.
  int key = ent_exit_code;
  char typed[ENT_TEXT_MAX + 1];
  copy_bounded(typed, sizeof typed, ent_text);
  txt_trim(typed);
  if (f.drop < 0) txt_upper(typed);
  vid_printf_at(f.row, 15, "%c%c%-*.*s%c%c", 16, va(), f.len, f.len, typed, 16, form_attr);
  // Text that squeezes to nothing would give find_words() no word to look for. It is refused
  // before it is stored, so the field comes up again with its former value.
  if (typed[0] && f.drop >= 0) {
    char sq[ENT_TEXT_MAX + 1];
    squeezed(typed, f.drop, sq, sizeof sq);
    if (!sq[0]) {
      err_notice("cannot search on %s", typed);
      return -1;
    }
  }
  copy_bounded(values[focus], sizes[focus], typed);
  return key;
}

// Returns 1 to search, 0 when left with ESC.
int run_form(int* focus) {
  // ENTER steps from field to field, and the search starts from the last one, provided something
  // is filled in; with an empty form the focus returns to the title. A refused field leaves the
  // focus where it was.
  for (;;) {
    draw_form_values();
    if (*focus < 0) *focus = first_filled_field();
    int key = field(*focus);
    if (key < 0) continue;
    switch (key) {
      case EK_ESC:
        return 0;
      case EK_ENTER:
      case EK_EMPTY:
        if (*focus == 3) {
          if (form.title[0] || form.author[0] || form.publisher[0] || form.item[0]) return 1;
          *focus = 0;
        } else {
          (*focus)++;
        }
        break;
      default:
        ttl_form_move(key, focus, 3);
        break;
    }
  }
}

// Only an item number was typed and nothing was found.
void item_not_found() {
  // Rows 12-15 below a form at rows 2-9, or rows 10-13 above one at rows 16-23, so the message
  // does not cover the form.
  int a = form_top ? 12 : 10;
  int w = vid_open_window(a, a + 3, 7, 72, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(0, 0,
                " Item not found.  If you want to add this entry for QOB research,\n please enter an author and "
                "a title, or a title and a publisher.\n\n ENTER:  ");
  vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
  ent_field(-1, -1, 1, 0, "AoI*FET/ ");
  if (w != VID_NOT_OPENED) vid_close_window();
}

}  // namespace

// ---------------------------------------------------------------------------
// Hooks of the match browse
// ---------------------------------------------------------------------------

void ttl_av_draw_browse(int last, int32_t count) {
  int attr = vid_attribute(-1);
  vid_printf_at(0, 0, " item no   author     title");
  vid_printf_at(0, 65, "pub      fmt");
  vid_printf_at(last + 1, 0, "%c%c%c", 16, attr, VID_CLEAR_EOL);
  int ar = vid_role[VID_ROLE_ARROWS];
  // The arrow keys are offered only when there is more than one line to move between.
  if (count > 1)
    vid_printf_at(last + 2, 0, " %c%c%c%c%c%c %c%c%c%c%c%c highlight.", 16, ar, 27, 24, 16, attr, 16, ar, 27,
                  25, 16, attr);
  vid_printf_at(last + 2, 18,
                "%c%cF1%c%c views card.    %c%cENTER%c%c adds item.   %c%cESC%c%c returns to search.", 16,
                ka(), 16, attr, 16, ka(), 16, attr, 16, ka(), 16, attr);
}

// The column widths must agree with the headings of ttl_av_draw_browse: author at column 11, title
// at 22, publisher at 65, format at 74.
void ttl_av_match_line(const ListEntry* match, int row) {
  Match m = match_of(match);
  vid_locate(row, 0);
  if (cat_av_annotation_read(m.offset) <= 0) {
    vid_printf("%c", VID_CLEAR_EOL);
    return;
  }
  const AvTitle& t = cat_av_title;
  int slot = m.key & 3;
  int added = 0;
  for (int32_t k : added_keys)
    if (k == m.key) added = 1;
  const char* fmt = cat_av_format_abbrev(t.format[slot]);
  vid_printf(" %-9.9s %-9.9s  %-42.42s %-7.7s %c%-3.3s%c", t.item[slot], t.author, t.title, t.publisher,
             added ? '+' : ' ', fmt[0] ? fmt : "   ", VID_CLEAR_EOL);
}

int ttl_av_match_card(const ListEntry* match) {
  Match m = match_of(match);
  // Loads the title record into cat_av_title before the card is shown.
  cat_av_annotation_read(m.offset);
  return card_av_show(m.key & 3, nullptr);
}

// Gives the 1-based place of the first entry with a greater key, or the place after the last; 0
// means the item is already listed. With keys 10, 20, 40, key 30 gives 3, key 50 gives 4 and key
// 20 gives 0.
int32_t ttl_av_insert_position(const ListEntry* match) {
  int32_t key = match_of(match).key;  // sign-extended
  int32_t position = ttl.n + 1;
  // Every entry is looked at, so that an item is never listed twice even
  // in a list that is not in order.
  for (int32_t p = 1; p <= ttl.n; p++) {
    if (Get(ttl.list_file, p) < LST_ENTRY_SIZE) break;
    AvListEntry e;
    std::memcpy(&e, &ttl_list_buf, sizeof e);
    if (e.item_key == key) return 0;
    if (e.item_key > key && position > p) position = p;
  }
  return position;
}

// Expects the nonzero place found by ttl_av_insert_position. An unreadable title returns 0 before
// anything in the list has changed.
int ttl_av_add_item(ListEntry* match, int32_t p) {
  Match m = match_of(match);
  if (cat_av_annotation_read(m.offset) <= 0) return 0;
  int slot = m.key & 3;
  AvListEntry e;
  ttl_av_make_entry(&e, slot);
  e.item_key = m.key;
  ttl_make_room(p);
  // The entry is built in e and copied only now, because ttl_list_buf is the shared buffer for
  // entries and header alike; Get of record 0 below replaces it with the header.
  std::memcpy(&ttl_list_buf, &e, sizeof e);
  Put(ttl.list_file, p);
  lst_flush(ttl.list_file);
  Get(ttl.list_file, 0);
  ListTotals t = ttl_read_totals(&ttl_list_buf);
  // The title count is set outright, for example 3 + 1 + 1 = 5 for ttl.n 3 and ttl.m 1, while the
  // new item's quantity and price are added to the stored totals.
  t.titles = static_cast<int64_t>(ttl.n) + 1 + ttl.m;
  ttl_totals_add(&t, ttl_entry_share(1, e.price, cat_av_is_audio(e.item_number)), 1);
  ttl_write_totals(&ttl_list_buf, t);
  ttl_list_buf.dir.title_type = '4';
  // The header carries the author and title of the first entry, so they change only when the new
  // item goes to the front.
  if (p == 1) {
    txt_set_fixed(ttl_list_buf.dir.first_author, cat_av_title.author, 15, 0);
    txt_set_fixed(ttl_list_buf.dir.first_title, cat_av_title.title, 50, 0);
  }
  ttl_write_header();
  ttl_reopen_list_files();
  ttl.return_index = p;
  ttl_changes = 1;
  added_keys.push_back(m.key);
  return 1;
}

// Everything not given in the form stays zero, the price included. An item number is present when
// it was typed along with other fields and the search found nothing.
void ttl_av_as_is_entry(HandEntry* he) {
  AvHandEntry h;
  std::memset(&h, 0, sizeof h);
  h.quantity = 1;
  txt_set_fixed(h.item_number, form.item, sizeof h.item_number, 0);
  txt_set_fixed(h.author, form.author, sizeof h.author, 0);
  txt_set_fixed(h.title, form.title, sizeof h.title, 0);
  txt_set_fixed(h.publisher, form.publisher, sizeof h.publisher, 0);
  std::memcpy(he, &h, sizeof h);
}

// ---------------------------------------------------------------------------
// The lookup
// ---------------------------------------------------------------------------

void ttl_av_find_titles() {
  // Remembers whether the list files were opened here, so that the end closes them only in that
  // case and leaves the editor's files open.
  int own_files = ttl.list_file <= 0;
  if (own_files) {  // run before the editor (specific-title selection)
    ttl_edition = &ttl_av_edition;
    ttl_title_type = '4';
    ttl_open_list_files();
    cat_av_annotation_open();
  }
  added_keys.clear();
  current_row = ttl.row != 0;
  // An editor row from 1 to 12 puts the form at the bottom; row 0 or a row above 12 puts it at the
  // top.
  form_top = ttl.row < 1 || ttl.row > 12;
  int32_t saved_index = ttl.index;
  form_attr = vid_role[VID_ROLE_MSG_BACKGROUND];
  int w = vid_open_window(form_top ? 2 : 16, form_top ? 9 : 23, 1, 78, form_attr);
  vid_printf_at(0, 0,
                " Enter one or more of the following:\n\n       Title:\n      Author:\n   Publisher:\n Item "
                "number:\n");
  std::memset(&form, 0, sizeof form);
  int focus = -1;
  for (;;) {
    if (!run_form(&focus)) {
      if (!current_row) {
        vid_locate(7, 0);
        vid_printf("%c", VID_CLEAR_EOL);
        if (w != VID_NOT_OPENED) vid_drop_window();
      } else if (w != VID_NOT_OPENED) {
        vid_close_window();
      }
      Kill(plain(match_file()));
      ttl_specific_mode = 0;
      break;
    }
    vid_printf_at(7, 0, "%c%c searching%c", 16, form_attr | 0x80, VID_CLEAR_EOL);
    vid_printf_at(7, 65, "%c%cESC%c%c cancels.%c%c%c", 16, ka(), 16, form_attr, VID_CLEAR_EOL, 16, form_attr);
    int32_t count = search();
    // The focus is still on the item number, from which the search was started, and the typed
    // texts are kept.
    if (count < 0) continue;  // ESC: back to the form
    vid_printf_at(7, 0, "%c%c Search complete.%c%c%c", 16, form_attr, VID_CLEAR_EOL, 16, form_attr);
    if (count > 0) {
      if (ttl_match_browse(count, form_top) > 0) {
        if (w != VID_NOT_OPENED) vid_close_window();
        ttl_specific_mode = 1;
        break;
      }
      // The browse ended without a positive result: the editor's index is put back and the form
      // starts at its first filled field.
      ttl.index = saved_index;
      focus = -1;
      continue;
    }
    Kill(plain(match_file()));
    // An item number alone is not enough for an "as is" entry, so the user is asked for more and
    // the focus goes to the author.
    if (!form.title[0] && !form.author[0] && !form.publisher[0]) {
      item_not_found();
      focus = 1;
      continue;
    }
    // The dialog reads the lookup's criteria to see which texts were given.
    std::memset(&ttl_criteria, 0, sizeof ttl_criteria);
    copy_bounded(ttl_criteria.title, sizeof ttl_criteria.title, form.title);
    copy_bounded(ttl_criteria.author, sizeof ttl_criteria.author, form.author);
    copy_bounded(ttl_criteria.publisher, sizeof ttl_criteria.publisher, form.publisher);
    int choice = ttl_as_is_dialog(form_top);
    // Choice 0 ends the lookup, 1 returns to the first blank field and 2 clears the form; any
    // other choice returns to the first filled field with the texts kept.
    if (choice == 0) {
      if (w != VID_NOT_OPENED) vid_close_window();
      ttl_specific_mode = 1;
      break;
    }
    if (choice == 2) std::memset(&form, 0, sizeof form);
    focus = choice == 1 ? first_blank_field() : -1;
  }
  if (own_files) {
    cat_av_annotation_close();
    ttl_close_list_files();
  }
}
