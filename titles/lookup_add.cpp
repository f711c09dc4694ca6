// Adding titles to the list being edited: a matched title at its place in
// the list's sort order (after the already-on-list test), and a title
// without match "as is" as a hand entry with an optional estimated price.
// Every change is written, the header totals with it, and the files are
// closed and reopened before the next key.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/lookup.h"

namespace {

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

ListHeader match_buf;  // record buffer of the match file while a mark is set

// The entry a matched title becomes on the list: sort keys from 160-byte
// title records, -1 otherwise. Leaves the title in ttl_title_buf; returns 0
// when its title record could not be read.
int entry_of_match(const ListEntry* match, ListEntry* e) {
  *e = ListEntry{};
  e->title_number = match->title_number;
  e->quantity = 1;
  e->author_key = e->dewey_key = e->publisher_key = -1;
  int have_title = ttl_read_title(match->title_number);
  if (have_title) {
    const TitleRecord& t = ttl_title_buf;
    if (cat_title_reclen == CAT_TITLE_LEN) {
      e->author_key = t.author_place;
      e->dewey_key = t.dewey_place;
      e->publisher_key = t.pub_place;
    }
    std::memcpy(e->item_number, t.misc.item, 6);
    if (cat_is_paperback_type(t.misc.type)) e->flags |= ENTRY_PAPERBACK;
    if (cat_is_cdrom_type(t.misc.type)) e->flags |= ENTRY_CDROM;
    e->price = cat_price_cents(t.misc);
  }
  return have_title;
}

// An entry's field for a letter of the sort order, as the sort compares it:
// unsigned, so that an unset key (-1) comes after every real one.
uint32_t sort_field(const ListEntry& e, char letter) {
  int32_t v = letter == 'A' ? e.author_key : letter == 'D' ? e.dewey_key
              : letter == 'P' ? e.publisher_key : e.title_number;
  return static_cast<uint32_t>(v);
}

}  // namespace

int32_t ttl_book_insert_position(const ListEntry* match) {
  Get(ttl.list_file, 0);
  char letters[4];
  for (int i = 0; i < 4; i++) {
    char c = ttl_list_buf.dir.sort_order[i];
    letters[i] = (c == 'A' || c == 'D' || c == 'P') ? c : 'T';
  }
  // The keys the new entry will hold, compared as the sort compares them,
  // so that the list stays in the order its header claims.
  ListEntry fresh;
  entry_of_match(match, &fresh);
  for (int32_t p = 1; p <= ttl.n; p++) {
    if (Get(ttl.list_file, p) < LST_ENTRY_SIZE) return ttl.n + 1;
    const ListEntry* e = reinterpret_cast<const ListEntry*>(&ttl_list_buf);
    int decided = 0;
    for (int i = 0; i < 4 && !decided; i++) {
      uint32_t key = sort_field(fresh, letters[i]), have = sort_field(*e, letters[i]);
      if (key > have) decided = 1;  // further down the list
      else if (key < have) return p;
    }
    if (!decided) return 0;  // on the list already
  }
  return ttl.n + 1;
}

void ttl_make_room(int32_t p) {
  if (p > ttl.n) return;
  const char* list = plain(cat_paths.work[0]);
  const char* scratch = plain(cat_paths.work[2]);
  Close(ttl.list_file);
  ttl.list_file = 0;
  Kill(scratch);
  int32_t bytes = (ttl.n - p + 1) * LST_ENTRY_SIZE;
  Copypart(list, scratch, LST_HEADER_SIZE + (p - 1) * LST_ENTRY_SIZE, 0, bytes);
  Copypart(scratch, list, 0, LST_HEADER_SIZE + p * LST_ENTRY_SIZE, bytes);
  Kill(scratch);
  ttl.list_file = Open(cat_paths.work[0], LST_ENTRY_SIZE, &ttl_list_buf);
  Fheader(ttl.list_file, LST_HEADER_SIZE);
}

int ttl_add_match(ListEntry* match, int32_t p) {
  ttl_make_room(p);
  ListEntry e;
  int have_title = entry_of_match(match, &e);
  *reinterpret_cast<ListEntry*>(&ttl_list_buf) = e;
  Put(ttl.list_file, p);
  lst_flush(ttl.list_file);

  match->mark = '*';
  // The match file is open in the browse; its record is rewritten there.
  int16_t mf = Open(cat_paths.work[1], LST_ENTRY_SIZE, &match_buf);
  Fheader(mf, LST_HEADER_SIZE);
  int32_t mcount = Fheader(mf, LST_HEADER_SIZE);
  for (int32_t k = 1; k <= mcount; k++) {
    if (Get(mf, k) < LST_ENTRY_SIZE) break;
    ListEntry* m = reinterpret_cast<ListEntry*>(&match_buf);
    if (m->title_number == match->title_number) {
      m->mark = '*';
      Put(mf, k);
      break;
    }
  }
  Close(mf);

  Get(ttl.list_file, 0);
  ListTotals t = ttl_read_totals(&ttl_list_buf);
  t.titles = static_cast<int64_t>(ttl.n) + 1 + ttl.m;
  ttl_totals_add(&t, ttl_entry_share(1, e.price, (e.flags & ENTRY_PAPERBACK) != 0), 1);
  ttl_write_totals(&ttl_list_buf, t);
  ttl_list_buf.dir.title_type = ttl_title_type;
  if (p == 1 && have_title) {
    std::memcpy(ttl_list_buf.dir.first_author, ttl_title_buf.author, 15);
    std::memcpy(ttl_list_buf.dir.first_title, ttl_title_buf.title, 50);
  }
  ttl_write_header();
  ttl_reopen_list_files();
  ttl.return_index = p;
  ttl_changes = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// "As is" entries
// ---------------------------------------------------------------------------

namespace {

constexpr int AS_IS_ADD = 0;
constexpr int AS_IS_CORRECT = 1;
constexpr int AS_IS_NEW = 2;

// Writes the hand entry after the others and adds it to the header totals.
void add_hand_entry(const HandEntry& h) {
  int32_t n = ttl.n, m = ttl.m;
  ttl_hand_buf = h;
  Put(ttl.hand_file, m + 1);
  Get(ttl.list_file, 0);
  ListTotals t = ttl_read_totals(&ttl_list_buf);
  t.titles = static_cast<int64_t>(n) + m + 1;
  ttl_totals_add(&t, ttl_entry_share(h.quantity, h.price, 0), 1);
  ttl_write_totals(&ttl_list_buf, t);
  ttl_list_buf.dir.title_type = ttl_title_type;
  if (n == 0 && m == 0) {
    std::memcpy(ttl_list_buf.dir.first_author, h.author, sizeof ttl_list_buf.dir.first_author);
    std::memcpy(ttl_list_buf.dir.first_title, h.title, sizeof ttl_list_buf.dir.first_title);
  }
  ttl_write_header();
  ttl_reopen_list_files();
  ttl.return_index = n + m + 1;
  ttl_changes = 1;
}

}  // namespace

// A new hand entry from the lookup's criteria.
void ttl_book_as_is_entry(HandEntry* h) {
  std::memset(h, 0, sizeof *h);
  h->quantity = 1;
  txt_set_fixed(h->item_number, ttl_criteria.item, sizeof h->item_number, 0);
  txt_set_fixed(h->author, ttl_criteria.author, sizeof h->author, 0);
  txt_set_fixed(h->title, ttl_criteria.title, sizeof h->title, 0);
  txt_set_fixed(h->publisher, ttl_criteria.publisher, sizeof h->publisher, 0);
  txt_set_fixed(h->isbn, ttl_criteria.isbn, sizeof h->isbn, 0);
}

int ttl_as_is_dialog(int form_at_top) {
  HandEntry h;
  ttl_edition->as_is_entry(&h);
  int text = vid_attribute(-1);
  int hi = vid_role[VID_ROLE_HIGHLIGHT];
  int ins = vid_role[VID_ROLE_INSTRUCTIONS];
  int b = form_at_top ? 12 : 7;
  int w = vid_open_window(b, b + 6, 1, 78, text);
  const char* currency = cfg_device.currency_name[0] > ' ' ? cfg_device.currency_name : "U.S. dollars";
  vid_printf_at(0, 0, " No match found.\n\n   Add to list as is.  Estimated price in %s (optional):  ",
                currency);
  int price_col = vid_cursor_col();
  vid_printf("\n   Correct or amplify title data (title, author, publisher).\n"
             "   Enter new title data (title, author, publisher).\n\n");
  int ar = vid_role[VID_ROLE_ARROWS];
  vid_printf("%c%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.", 16, ins, VID_CLEAR_EOW, 16, ar, 27, 24,
             16, ins, 16, ar, 27, 25, 16, ins);
  vid_printf_at(6, 63, "%c%cENTER%c%c selects.", 16, vid_role[VID_ROLE_FKEYS], 16, ins);
  vid_attribute(text);

  int choice = (!ttl_criteria.title[0] || (!ttl_criteria.author[0] && !ttl_criteria.publisher[0]))
                   ? AS_IS_CORRECT
                   : AS_IS_ADD;
  int result = -1;
  while (result < 0) {
    int row = 2 + choice;
    vid_paint_rect(row, row, 2, 76, hi);
    int key, enter;
    if (choice == AS_IS_ADD) {
      if (h.price > 0) {
        char money[64];
        std::snprintf(money, sizeof money, "%s", pu_money_text(h.price, 12, 2, 0));
        ent_preset("%s", txt_trim(money));
      }
      vid_attribute(hi);
      ent_field(2, price_col, 4, 1, ".##jklFETUDHNPQXCETUDHNPQ");
      vid_attribute(text);
      key = ent_exit_code;
      double amount = ent_value_double;
      h.price = ent_text[0] && amount > 0 ? pu_money_cents(amount) : 0;
      vid_locate(2, price_col);
      if (h.price > 0) vid_printf("%4.2f", amount);
      vid_clear_to_col(76);
      enter = key == EK_ENTER || key == EK_EMPTY;
    } else {
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(0, 76, 1, 0, "AcoI*XCETUDHNPQ");
      vid_attribute(text);
      key = ent_exit_code;
      enter = key == EK_EMPTY;
      if (key == EK_ENTER) key = EK_TAB;  // a character typed before ENTER
    }
    vid_paint_rect(row, row, 2, 76, text);
    if (enter) {
      if (choice != AS_IS_ADD) {
        result = choice;
      } else if (!ttl_criteria.title[0]) {
        err_notice("enter a title");
        result = AS_IS_CORRECT;
      } else if (!ttl_criteria.author[0] && !ttl_criteria.publisher[0]) {
        err_notice("enter an author and/or a publisher");
        result = AS_IS_CORRECT;
      } else {
        result = AS_IS_ADD;
      }
      continue;
    }
    if (key == EK_ESC)
      result = AS_IS_CORRECT;
    else
      ttl_choice_key(key, &choice, AS_IS_NEW);
  }
  if (w != VID_NOT_OPENED) vid_close_window();
  if (result == AS_IS_ADD) add_hand_entry(h);
  return result;
}

int ttl_choice_key(int key, int* choice, int last) {
  if (key != EK_TAB && key != EK_SHIFT_TAB && ttl_form_move(key, choice, last)) return 1;
  err_notice("arrows or ENTER or ESC");
  return 0;
}

int ttl_form_move(int key, int* focus, int last) {
  switch (key) {
    case EK_TAB:
      *focus = *focus >= last ? 0 : *focus + 1;
      return 1;
    case EK_SHIFT_TAB:
      *focus = *focus <= 0 ? last : *focus - 1;
      return 1;
    case EK_UP:
      if (*focus > 0) (*focus)--;
      return 1;
    case EK_DOWN:
      if (*focus < last) (*focus)++;
      return 1;
    case EK_HOME:
    case EK_PGUP:
      *focus = 0;
      return 1;
    case EK_END:
    case EK_PGDN:
      *focus = last;
      return 1;
    default:
      return 0;
  }
}
