// The audiovisual edition of the list editor.
#include "programs/select/avedit.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "programs/select/avcard.h"
#include "programs/select/avcat.h"
#include "services/codetab.h"
#include "services/startup.h"

// Supplies the audiovisual behaviour of the shared list browser as a table of hooks: drawing,
// cards, keys, catalog access and saving. ttl_av_browse_list() installs the table and hands
// control to the browser, which works through the hooks. The hooks share one current title,
// cat_av_title, and a successful catalog read replaces it, so code must use that title before the
// next read. In series mode they also rely on ttl_av_series, which has to be filled before the
// editor starts. Saving runs in two steps: save() asks how to save, and before_create() acts on
// the answer by reducing the work list to one combined entry.
AvSeries ttl_av_series = {"", "", -1, 0, 0, 0};

namespace {

constexpr int CARD_TITLE = 1;   // card modes of the editor
constexpr int CARD_SERIES = 4;

// Carries the answer from save() to before_create(), which takes no arguments. A positive value is
// the quantity of the combined item; a negative one leaves the entries alone.
int series_quantity = AV_SERIES_INDIVIDUAL;  // chosen by the series save

int value_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
int text_attr() { return vid_attribute(-1); }

// The bytes are copied rather than the pointer cast, so the result can be read as an AvListEntry
// without alignment or aliasing trouble. The source must hold at least sizeof(AvListEntry) bytes.
AvListEntry av_of(const ListEntry* e) {
  AvListEntry a;
  std::memcpy(&a, e, sizeof a);
  return a;
}

// Skips a single leading '*', so "*X" gives "X". The result points into the argument and lives as
// long as it does.
const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

// A count field without its leading blanks.
const char* count_text(const char* field, int width, int* len) {
  // The field has no terminator, so the caller must print exactly len characters. With width 5, "
  // 12" gives a pointer to the '1' and len 2; an all-blank field gives len 0.
  int i = 0;
  while (i < width && field[i] == ' ') i++;
  *len = width - i;
  return field + i;
}

// The title of an entry as the current title; 0 when it is not there.
int read_entry_title(const AvListEntry& e) {
  // The sign test comes first because -1 marks an entry without a title record and must not be
  // used as a file position. On success cat_av_title holds the entry's title, which callers then
  // read directly.
  return e.title_offset >= 0 && cat_av_annotation_read(e.title_offset) > 0;
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

void entry_line(const ListEntry* le, int row) {
  AvListEntry e = av_of(le);
  vid_locate(row, 0);
  if (!read_entry_title(e)) {
    vid_printf(" %-9.9s        ----- not in current catalog -----", e.item_number);
    vid_clear_to_col(73);
    return;
  }
  // This is a reference to the shared current title, not a copy, so no other title may be read
  // before the line has been printed.
  const AvTitle& t = cat_av_title;
  // The mask keeps the slot within 0 to 3, the range of the per-slot item, format and price
  // arrays, whatever the stored byte holds.
  int slot = e.slot & 3;
  size_t ylen = std::strlen(t.year);
  // Shows the last two characters of the year, so "1987" prints as "87"; a text shorter than two
  // characters is used whole.
  const char* yy = ylen >= 2 ? t.year + ylen - 2 : t.year;
  char price[24];
  std::snprintf(price, sizeof price, "%s", pu_money_text(t.price[slot], 7, 2, 0));
  vid_printf(" %-9.9s %-3.3s  %-37.37s %-7.7s %-2.2s%s", t.item[slot], cat_av_format_abbrev(t.format[slot]),
             t.title, t.publisher, yy, price);
  vid_clear_to_col(73);
}

// A hand entry carries its own title, publisher and price, so this line needs no catalog read. Its
// blanks replace the format and year columns, which keeps the title at column 16 and the price at
// column 64 as in entry_line().
void hand_line(const HandEntry* he, int row) {
  AvHandEntry h;
  std::memcpy(&h, he, sizeof h);
  vid_locate(row, 0);
  char price[24];
  std::snprintf(price, sizeof price, "%s", pu_money_text(h.price, 7, 2, '-'));
  vid_printf(" %-9.9s      %-37.37s %-7.7s   %s", h.item_number, h.title, h.publisher, price);
  vid_clear_to_col(73);
}

void entry_cell(const ListEntry* e, int row) {
  vid_locate(row, 73);
  // Any mark other than '*' is shown as a blank. The quantity takes three columns even when it is
  // zero or negative and left blank, so the mark stays in its column.
  char mark = e->mark == '*' ? '*' : ' ';
  if (e->quantity > 0)
    vid_printf("%3i%c%c", e->quantity, mark, VID_CLEAR_EOL);
  else
    vid_printf("   %c%c", mark, VID_CLEAR_EOL);
}

// The working copy of a hand entry: item key and offsets -1, its item
// number, quantity, mark and price.
void hand_view(const HandEntry* he, ListEntry* copy) {
  // The title offset of -1 makes in_catalog() answer 0 for this copy, so no title record is looked
  // up for it.
  AvHandEntry h;
  std::memcpy(&h, he, sizeof h);
  AvListEntry a{};
  a.item_key = -1;
  std::memcpy(a.item_number, h.item_number, sizeof a.item_number);
  a.quantity = h.quantity;
  a.mark = h.mark;
  a.reserved = -1;
  a.title_offset = -1;
  a.price = h.price;
  std::memcpy(copy, &a, sizeof a);
}

// ---------------------------------------------------------------------------
// Header rows and frame
// ---------------------------------------------------------------------------

void show_totals() {
  const ListBlock0& d = ttl_header.dir;
  int va = value_attr(), wa = text_attr();
  int len;
  const char* t;
  int series = ttl_av_series_mode();
  for (int r = 0; r < 3; r++) {
    vid_locate(r, 0);
    vid_clear_to_col(vid_cols());
  }
  // In series mode the caption takes the place of the list number and status, and row 1 shows
  // pieces and price instead of the list name.
  if (series)
    vid_printf_at(0, 0, " %c%c%-52.52s%c%c", 16, va, ttl_av_series.caption, 16, wa);
  else
    vid_printf_at(0, 0, "    list #  %c%c%-4.4s  %-1.1s%-1.1s%c%c", 16, va, d.list_number, &d.order_status,
                  &d.transmitted, 16, wa);
  t = count_text(d.titles, 5, &len);
  vid_printf_at(0, 60, "titles %c%c%-*.*s%c%c%c", 16, va, len, len, t, 16, wa, VID_CLEAR_EOL);
  if (series) {
    vid_printf_at(1, 0, " series titles %c%c%i%c%c     ", 16, va, ttl_av_series.pieces, 16, wa);
    // save() uses the same limit: a series without a positive price is not offered as one combined
    // item.
    if (ttl_av_series.price <= 0) {
      vid_printf("items sold separately");
    } else {
      char price[24];
      std::snprintf(price, sizeof price, "%s", pu_money_text(ttl_av_series.price, 0, 2, 0));
      vid_printf("series price %c%c%s%c%c", 16, va, price, 16, wa);
    }
  } else {
    vid_printf_at(1, 0, " list name  %c%c%-40.40s%c%c", 16, va, d.name, 16, wa);
  }
  t = count_text(d.total_qty, 6, &len);
  vid_printf_at(1, 59, "tot qty %c%c%-*.*s%c%c%c", 16, va, len, len, t, 16, wa, VID_CLEAR_EOL);
  vid_locate(2, 0);
  if (series) vid_printf(" %c%c%-9.9s%c%c", 16, va, ttl_av_series.item_number, 16, wa);
  vid_printf(" %s", cat_currency_caption);
  // The stored total is fixed-width text. It is turned into cents and formatted again, and the
  // leading blanks are then skipped so the amount follows its caption directly.
  int32_t cents = pu_text_to_scaled(d.total_price, 10, 2);
  const char* price = pu_money_text(cents, 14, 2, '-');
  while (*price == ' ') price++;
  vid_printf_at(2, 57, "tot price %c%c%s%c%c%c", 16, va, price, 16, wa, VID_CLEAR_EOL);
}

void headings() {
  int wa = text_attr();
  vid_locate(3, 0);
  vid_clear_to_col(vid_cols());
  vid_printf_at(3, 0, "%c%c item no   fmt  title", 16, wa);
  vid_printf_at(3, 54, "pub     yr  price  qty%c", VID_CLEAR_EOL);
}

void key_help() {
  int ka = vid_role[VID_ROLE_FKEYS], aa = vid_role[VID_ROLE_ARROWS], wa = text_attr();
  for (int r = 19; r <= 21; r++) {
    vid_locate(r, 0);
    vid_clear_to_col(vid_cols());
  }
  // While specific titles are being selected the key list does not apply, so one note replaces all
  // three help rows.
  if (ttl_specific_mode) {
    vid_printf_at(19, 25, "(selecting specific titles)%c\n%c%c%c", VID_CLEAR_EOL, VID_CLEAR_EOL, '\n',
                  VID_CLEAR_EOL);
    return;
  }
  vid_printf_at(19, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.%c\n", 16, wa, 16, aa,
                27, 24, 16, wa, 16, aa, 27, 25, 16, wa, 16, aa, 16, wa, 16, aa, 16, wa, VID_CLEAR_EOL);
  vid_printf_at(20, 0, " %c%cF1%c%c displays card.", 16, ka, 16, wa);
  vid_printf_at(20, 32, "%c%cF2%c%c adds title.", 16, ka, 16, wa);
  vid_printf_at(20, 65, "%c%cF10%c%c saves.%c\n", 16, ka, 16, wa, VID_CLEAR_EOL);
  if (ttl_av_series_mode()) vid_printf_at(21, 0, " %c%cF4%c%c displays series card.", 16, ka, 16, wa);
  vid_printf_at(21, 32, "%c%cF5%c%c marks - %c%cF3%c%c drops/keeps.", 16, ka, 16, wa, 16, ka, 16, wa);
  vid_printf_at(21, 65, "%c%cESC%c%c cancels.%c%c%c", 16, ka, 16, wa, VID_CLEAR_EOL, 16, wa);
}

// ---------------------------------------------------------------------------
// Catalog, card and keys
// ---------------------------------------------------------------------------

void open_catalog() { cat_av_annotation_open(); }
void close_catalog() { cat_av_annotation_close(); }

int in_catalog(const ListEntry* e) { return read_entry_title(av_of(e)); }

int flagged(const ListEntry* e) { return cat_av_is_audio(av_of(e).item_number); }

// Besides answering, a successful check makes the series title the current one, so the title of
// the list entry must be read again before it is used.
int series_card_there() {
  return ttl_av_series_mode() && ttl_av_series.offset >= 0 && cat_av_annotation_read(ttl_av_series.offset) > 0;
}

// A card mode whose card this entry lacks (an item no longer in the catalog,
// a series without its title record) falls back to the list lines: the
// next entries show their lines too until F1 or F4 asks for a card again.
int has_card(const ListEntry* e) {
  int there = ttl.card_mode == CARD_SERIES ? series_card_there() : in_catalog(e);
  if (!there) ttl.card_mode = 0;
  return there;
}

int view_card(ListEntry* copy) {
  int key;
  if (ttl.card_mode == CARD_SERIES) {
    int w = vid_open_window(2, 23, 19, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
    // The card is drawn from the current title, so the series record is read again here; the entry
    // branch below does the same with its own title.
    cat_av_annotation_read(ttl_av_series.offset);
    key = card_av_show(ttl_av_series.slot, nullptr, 1);
    // Closing is tied to a successful open; otherwise the call could close a window that belongs
    // to the caller.
    if (w != VID_NOT_OPENED) vid_close_window();
    return key;
  }
  AvListEntry a = av_of(copy);
  int w = vid_open_window(2, 23, 13, 72, vid_role[VID_ROLE_OTHER_FIELDS]);
  read_entry_title(a);
  key = card_av_show(a.slot & 3, &a);
  if (w != VID_NOT_OPENED) vid_close_window();
  // The card works on the local record, so its contents are copied back to let changes made there
  // reach the browser's working copy.
  std::memcpy(copy, &a, sizeof a);
  return key;
}

// Must match the line layouts: in entry_line() the fields before the price take
// 1+9+1+3+2+37+1+7+1+2 = 64 columns, and hand_line() pads to the same place. Changing either
// format means changing this number.
int price_column() { return 64; }

// Returns 1 when the key was dealt with here, even if the outcome was just a notice, and 0 for
// keys other than F4.
int step_key(int key) {
  if (key != EK_F4) return 0;
  if (!ttl_av_series_mode()) {
    ttl.card_mode = 0;
  } else if (ttl.copy_is_hand) {
    err_notice("title added by hand -- no card to display");
  } else if (!series_card_there()) {
    err_notice("no series card to display");
  } else {
    // F4 switches the series card on and off; from another card mode it goes straight to the
    // series card.
    ttl.card_mode = ttl.card_mode == CARD_SERIES ? 0 : CARD_SERIES;
  }
  return 1;
}

// -1 for an item no longer in the catalog: the list is then named after
// its first hand entry, when it has one.
int first_names(const ListEntry* e, char author[15], char title[50]) {
  if (av_of(e).title_offset < 0) return -1;
  // 0 means the entry has an offset but its title could not be read; author and title are then
  // left untouched.
  if (!read_entry_title(av_of(e))) return 0;
  txt_set_fixed(author, cat_av_title.author, 15, 0);
  txt_set_fixed(title, cat_av_title.title, 50, 0);
  return 1;
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

int save() {
  // Reset on each save, so a quantity chosen in an earlier attempt cannot turn a later individual
  // save into a combined one.
  series_quantity = AV_SERIES_INDIVIDUAL;
  if (ttl_av_series_mode() && ttl_av_series.price > 0) {
    int q = ttl_av_save_series(ttl_av_series.pieces, ttl_av_series.price);
    // Leaves before ttl_save_list() is called, so cancelling the dialog returns to the list with
    // the work entries unchanged.
    if (q == AV_SERIES_CANCEL) return TTL_STAY;
    series_quantity = q;
  }
  return ttl_save_list();
}

void before_create() {
  // AV_SERIES_INDIVIDUAL is -1 and fails this test, so the work list is rewritten just for a real
  // quantity.
  if (series_quantity > 0) ttl_av_write_series_item(series_quantity);
}

}  // namespace

// Declared by the lookup (avlookup.cpp).
void ttl_av_match_line(const ListEntry* match, int row);
int ttl_av_match_card(const ListEntry* match);
int32_t ttl_av_insert_position(const ListEntry* match);
void ttl_av_draw_browse(int last, int32_t count);
int ttl_av_add_item(ListEntry* match, int32_t position);
void ttl_av_as_is_entry(HandEntry* h);

// Designated initializers must follow the order in which TtlEdition declares its members, so a new
// hook has to be inserted at its matching place.
const TtlEdition ttl_av_edition = {
    .entry_line = entry_line,
    .hand_line = hand_line,
    .entry_cell = entry_cell,
    .match_line = ttl_av_match_line,
    .match_card = ttl_av_match_card,
    .insert_position = ttl_av_insert_position,
    .hand_view = hand_view,
    .open_catalog = open_catalog,
    .close_catalog = close_catalog,
    .header_rows = show_totals,
    .headings = headings,
    .key_help = key_help,
    .in_catalog = in_catalog,
    .flagged = flagged,
    .has_card = has_card,
    .card = view_card,
    // F9 ends the entry too: on an audiovisual list it only moves on.
    .qty_options = "#jkFETUDLHNPQ1234590sT5cLXCETUDLHNPQ1234590sT5cL",
    .price_options = ".##jkFETUDRHNPQ1234590sT5cRXCETUDRHNPQ1234590sT5cR",
    .price_column = price_column,
    .priorities = 0,
    .step_key = step_key,
    .empty_keys = "AoI*FET12450",
    .dne_notice = 0,
    .find_titles = ttl_av_find_titles,
    .drop_keep = ttl_drop_keep_marked,
    .save = save,
    .before_create = before_create,
    .first_names = first_names,
    .match_reclen = 6,
    .match_header = 0,
    .match_frame = ttl_av_draw_browse,
    .add_match = ttl_av_add_item,
    .as_is_entry = ttl_av_as_is_entry,
};

int ttl_av_series_mode() { return cat_arg_int(1, 0) == 3; }

int16_t ttl_av_browse_list() {
  // The edition and the title type are globals read by the shared browser, so both are set before
  // it starts.
  ttl_edition = &ttl_av_edition;
  ttl_title_type = '4';
  return ttl_browse_list();
}

// The caller must have read the wanted title first, since everything except the slot comes from
// cat_av_title.
void ttl_av_make_entry(AvListEntry* e, int slot) {
  const AvTitle& t = cat_av_title;
  slot &= 3;
  // Clearing the whole record gives the mark and any bytes not assigned below a defined value. It
  // also wipes whatever the caller had set, so changes to the quantity or price belong after this
  // call.
  std::memset(e, 0, sizeof *e);
  e->item_key = cat_av_item_key(t.title_key, slot);
  txt_set_fixed(e->item_number, t.item[slot], sizeof e->item_number, 0);
  e->quantity = 1;
  e->slot = static_cast<char>(slot);
  e->reserved = -1;
  e->title_offset = t.offset;
  e->price = t.price[slot];
}

void ttl_av_take_series(int slot) {
  const AvTitle& t = cat_av_title;
  slot &= 3;
  // One byte of the caption is held back for its terminator, while the item number below fills its
  // whole field.
  txt_set_fixed(ttl_av_series.caption, t.title, sizeof ttl_av_series.caption - 1, 1);
  txt_set_fixed(ttl_av_series.item_number, t.item[slot], sizeof ttl_av_series.item_number, 0);
  // The offset is kept so the series record can be read again after list entries have replaced the
  // current title.
  ttl_av_series.offset = t.offset;
  ttl_av_series.slot = slot;
  ttl_av_series.price = t.price[slot];
  ttl_av_series.pieces = t.pieces;
}

// ---------------------------------------------------------------------------
// The series save
// ---------------------------------------------------------------------------

int ttl_av_save_series(int pieces, int32_t price) {
  int w = vid_open_window(15, 22, 10, 76, vid_role[VID_ROLE_MSG_BACKGROUND]);
  int wa = text_attr(), hi = vid_role[VID_ROLE_HIGHLIGHT];
  int ka = vid_role[VID_ROLE_FKEYS], aa = vid_role[VID_ROLE_ARROWS];
  char money[24];
  std::snprintf(money, sizeof money, "%s", pu_money_text(price, 0, 2, 0));
  vid_printf_at(1, 4, "Save as series%s", ttl_changes ? ", cancel individual changes" : "");
  vid_printf_at(1, 55, "qty  1");
  vid_printf_at(2, 4, "(one combined item, %i pieces, price %s)", pieces, money);
  vid_printf_at(4, 4, "Save as individual items");
  vid_printf_at(5, 4, "(prices and quantities as above)");
  vid_printf_at(7, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.            %c%cENTER%c%c selects.             "
                "%c%cESC%c%c cancels.%c",
                16, wa, 16, aa, 27, 24, 16, wa, 16, aa, 27, 25, 16, wa, 16, ka, 16, wa, 16, ka, 16, wa,
                VID_CLEAR_EOL);
  // Static, so the dialog opens with the last accepted quantity: after 12 was entered, the next
  // call offers 12.
  static int last_quantity = 1;
  // With individual changes pending the highlight starts on the individual choice, because saving
  // as a series would cancel them.
  int on_series = !ttl_changes;
  int result = 0;
  for (;;) {
    // Each choice covers two rows, 1-2 or 4-5, and is highlighted just while its field is waiting
    // for a key.
    int r0 = on_series ? 1 : 4;
    vid_paint_rect(r0, r0 + 1, 2, 65, hi);
    int key;
    if (on_series) {
      // A typed quantity replaces the one shown.
      int was_insert = ent_insert_mode(0) == 'I';
      ent_insert_mode('O');
      ent_preset("%i", last_quantity);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(1, 60, 3, 0, "#jklFETDNQ");
      vid_attribute(wa);
      if (was_insert) ent_insert_mode('I');
      key = ent_exit_code;
      // Zero, negative or non-numeric input leaves the earlier quantity standing, and the print
      // below puts it back over what was typed.
      if (ent_numeric && ent_value16 > 0) last_quantity = ent_value16;
      vid_printf_at(1, 60, "%3i", last_quantity);
    } else {
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(6, 65, 1, 0, "AcoI*XCETUHP");
      vid_attribute(wa);
      key = ent_exit_code;
    }
    vid_paint_rect(r0, r0 + 1, 2, 65, wa);
    if (key == EK_ESC) {
      result = AV_SERIES_CANCEL;
      break;
    }
    // Needs a positive number as well as ENTER. Typing 0 falls through to the notice and the
    // dialog stays open.
    if (on_series && key == EK_ENTER && ent_numeric && ent_value16 > 0) {
      result = last_quantity;
      break;
    }
    // Accepting this row is reported as EK_EMPTY, not EK_ENTER, because its field takes no value.
    if (!on_series && key == EK_EMPTY) {
      result = AV_SERIES_INDIVIDUAL;
      break;
    }
    if (key == EK_UP || key == EK_HOME || key == EK_PGUP) {
      on_series = 1;
    } else if (key == EK_DOWN || key == EK_END || key == EK_PGDN) {
      on_series = 0;
    } else {
      err_notice(on_series ? "arrows or ESC or enter quantity" : "arrows or ENTER or ESC");
    }
  }
  if (w != VID_NOT_OPENED) vid_close_window();
  return result;
}

void ttl_av_write_series_item(int quantity) {
  cat_av_annotation_open();
  // When the series record cannot be read, the entry is built from the number and caption kept in
  // ttl_av_series, with key and offset -1.
  int have = ttl_av_series.offset >= 0 && cat_av_annotation_read(ttl_av_series.offset) > 0;
  AvListEntry e{};
  e.item_key = -1;
  e.reserved = -1;
  e.title_offset = -1;
  if (have) ttl_av_make_entry(&e, ttl_av_series.slot);
  else txt_set_fixed(e.item_number, ttl_av_series.item_number, sizeof e.item_number, 0);
  // Set after ttl_av_make_entry(), which writes quantity 1 and the slot's own price.
  e.quantity = static_cast<int16_t>(quantity);
  e.price = ttl_av_series.price;
  char author[15], title[50];
  // Author and title are copied out while the series is still the current title, before the
  // annotation file is closed.
  txt_set_fixed(author, have ? cat_av_title.author : "", 15, 0);
  txt_set_fixed(title, have ? cat_av_title.title : ttl_av_series.caption, 50, 0);
  cat_av_annotation_close();

  // One buffer serves both record kinds of the work file: the header as record 0 and the entry as
  // record 1. The header is therefore edited in the separate copy h.
  ListHeader buf;
  int16_t f = Open(cat_paths.work[0], LST_ENTRY_SIZE, &buf);
  Fheader(f, LST_HEADER_SIZE);
  Get(f, 0);
  ListHeader h = buf;
  // The hand entries stay: they count in the titles and the totals.
  ListTotals t = ttl_entry_share(e.quantity, e.price, cat_av_is_audio(e.item_number));
  // The combined item counts as one title and each hand entry adds one, so two hand entries give
  // 3.
  t.titles = 1;
  AvHandEntry hand;
  int16_t hf = Open(cat_paths.work[5], LST_HAND_SIZE, &hand);
  int32_t m = Fheader(hf, 0);
  for (int32_t k = 1; k <= m; k++) {
    // A short read ends the count, so an incomplete record adds nothing to the totals.
    if (Get(hf, k) < LST_HAND_SIZE) break;
    t.titles++;
    ttl_totals_add(&t, ttl_entry_share(hand.quantity, hand.price, 0), 1);
  }
  Close(hf);
  std::memcpy(h.dir.first_author, author, 15);
  std::memcpy(h.dir.first_title, title, 50);
  // Exactly four characters are copied because list_number is a fixed field without a terminator.
  std::memcpy(h.dir.list_number, "   -", 4);
  ttl_write_totals(&h, t);
  h.dir.title_type = '4';
  buf = h;
  Put(f, 0);
  // The header has already been written, so its buffer can now be reused for the entry.
  std::memcpy(&buf, &e, sizeof e);
  Put(f, 1);
  lst_flush(f);
  Close(f);
  // Put() replaced the first entry but the old ones after it are still in the file. Once it is
  // closed, it is cut to the header and one entry, so a list of five keeps just the new record.
  // The name goes through plain() because this call takes it without the '*' prefix.
  int hnd = plat_open(plain(cat_paths.work[0]), PLAT_O_RDWR);
  if (hnd >= 0) {
    plat_set_size(hnd, LST_HEADER_SIZE + LST_ENTRY_SIZE);
    plat_close(hnd);
  }
}
