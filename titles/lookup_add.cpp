// Adding a matched title to the list being edited (the already-on-list test
// and insertion in sort order) and the "as is" dialog for a title without
// match. The lookup calls only these three routines, so the adding can be
// built and changed here without touching the searches or the browse.
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/lookup.h"

namespace {

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

ListHeader match_buf;  // record buffer of the match file while a mark is set

}  // namespace

int32_t ttl_book_insert_position(const ListEntry* match) {
  Get(ttl.list_file, 0);
  char letters[4];
  for (int i = 0; i < 4; i++) {
    char c = ttl_list_buf.dir.sort_order[i];
    letters[i] = (c == 'A' || c == 'D' || c == 'P') ? c : 'T';
  }
  int32_t key[4];
  int full = cat_title_reclen == CAT_TITLE_LEN && ttl_read_title(match->title_number);
  for (int i = 0; i < 4; i++) {
    key[i] = match->title_number;
    if (full && letters[i] == 'A') key[i] = ttl_title_buf.author_place;
    if (full && letters[i] == 'D') key[i] = ttl_title_buf.dewey_place;
    if (full && letters[i] == 'P') key[i] = ttl_title_buf.pub_place;
  }
  for (int32_t p = 1; p <= ttl.n; p++) {
    if (Get(ttl.list_file, p) < LST_ENTRY_SIZE) return ttl.n + 1;
    const ListEntry* e = reinterpret_cast<const ListEntry*>(&ttl_list_buf);
    int decided = 0;
    for (int i = 0; i < 4 && !decided; i++) {
      int32_t have = letters[i] == 'A'   ? e->author_key
                     : letters[i] == 'D' ? e->dewey_key
                     : letters[i] == 'P' ? e->publisher_key
                                         : e->title_number;
      if (key[i] > have) decided = 1;  // further down the list
      else if (key[i] < have) return p;
    }
    if (!decided) return 0;  // on the list already
  }
  return ttl.n + 1;
}

int ttl_add_match(ListEntry* match, int32_t p) {
  const char* list = plain(cat_paths.work[0]);
  const char* scratch = plain(cat_paths.work[2]);
  if (p <= ttl.n) {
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
  ListEntry e{};
  e.title_number = match->title_number;
  e.quantity = 1;
  e.author_key = e.dewey_key = e.publisher_key = -1;
  int have_title = ttl_read_title(match->title_number);
  if (have_title) {
    const TitleRecord& t = ttl_title_buf;
    if (cat_title_reclen == CAT_TITLE_LEN) {
      e.author_key = t.author_place;
      e.dewey_key = t.dewey_place;
      e.publisher_key = t.pub_place;
    }
    std::memcpy(e.item_number, t.misc.item, 6);
    if (cat_is_paperback_type(t.misc.type)) e.flags |= ENTRY_PAPERBACK;
    if (cat_is_cdrom_type(t.misc.type)) e.flags |= ENTRY_CDROM;
    e.price = cat_price_cents(t.misc);
  }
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

// The "as is" dialog is built with the hand-entry writer; until then a title
// without match can only be corrected.
int ttl_as_is_dialog(int form_at_top) {
  (void)form_at_top;
  err_notice("No match found.");
  return 1;
}
