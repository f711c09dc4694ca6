// Step 1: the order header form (book, CD-ROM and audiovisual editions).
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/order/ordavblock.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps.h"

namespace {

// One entry field of the form. offset is its byte position in the edit copy, row and col its place
// in the form window, and options goes unchanged to ent_fixed_field.
struct Field {
  int offset, width, row, col;
  const char* options;
};

// The customer block's fields, the same in every edition (indexes 0-19).
enum {
  // These numbers index kCustomerFields and the positions in the cursor maps. A field added or
  // moved here must move in the table and in the map strings of both forms too, and the indexes in
  // Form must be renumbered.
  F_CUSTOMER, F_BILL_NAME, F_BILL_ADDR1, F_BILL_ADDR2, F_BILL_CITY, F_BILL_STATE, F_BILL_ZIP, F_BILL_COUNTRY,
  F_SHIP_NAME, F_SHIP_ADDR1, F_SHIP_ADDR2, F_SHIP_CITY, F_SHIP_STATE, F_SHIP_ZIP, F_SHIP_COUNTRY, F_CONTACT,
  F_PHONE, F_HOME_PHONE, F_FAX, F_EMAIL, F_CUSTOMER_FIELDS
};

const Field kCustomerFields[F_CUSTOMER_FIELDS] = {
    {512, 12, 0, 35, "#jklFETUDHNPQ60sT/-"},
    {576, 30, 3, 8, "ajkFETUDRHNPQ0sTcR"},
    {606, 30, 4, 8, "ajkFETUDRHNPQ0sTcR"},
    {636, 30, 5, 8, "ajkFETUDRHNPQ0sTcR"},
    {666, 15, 6, 8, "ajkFETUDRHNPQ0sTcR"},
    {681, 3, 6, 24, "AjkFETUDLRHNPQ0sTcLR"},
    {684, 10, 6, 28, "ajkFETUDLRHNPQ0sTcLR"},
    {982, 20, 7, 11, "ajkFETUDRHNPQ0sTcR"},
    {704, 30, 3, 47, "ajkFETUDLHNPQ0sTcL"},
    {734, 30, 4, 47, "ajkFETUDLHNPQ0sTcL"},
    {764, 30, 5, 47, "ajkFETUDLHNPQ0sTcL"},
    {794, 15, 6, 47, "ajkFETUDLRHNPQ0sTcLR"},
    {809, 3, 6, 63, "AjkFETUDLRHNPQ0sTcLR"},
    {812, 10, 6, 67, "ajkFETUDLHNPQ0sTcL"},
    {1002, 20, 7, 50, "ajkFETUDLHNPQ0sTcL"},
    {832, 30, 9, 16, "ajkFETUDRHNPQ0sTcR"},
    {862, 20, 9, 57, "ajkFETUDLHNPQ0sTcL"},
    {882, 20, 10, 57, "ajkFETUDLHNPQ0sTcL"},
    {902, 20, 11, 57, "ajkFETUDLHNPQ0sTcL"},
    {922, 60, 12, 16, "ajkFETUDRHNPQ0sTcR"},
};

// The order fields after the customer block and the cursor maps (the
// letter at position i is the next index from index i, A = 0) of an
// edition's form.
struct Form {
  // Also the number of fields. The prompt has a place in the maps but no Field, so fld() and at()
  // must not be called with it.
  int prompt;           // index of the closing prompt
  const Field* order;   // fields F_CUSTOMER_FIELDS .. prompt - 1
  int po, audio_po;     // indexes of the PO numbers (audio -1: none)
  int dne, copies;      // dollar limit, invoice copies (-1: none)
  // Each map holds prompt + 1 letters. In kBookForm down[5] is 'H', index 7, so down from the
  // bill-to state lands on the country.
  const char *up, *down, *left, *right, *pgup, *pgdn;
};

const Field kBookOrderFields[] = {
    {416, 16, 14, 44, "AjkFETUDHNPQ0sT"},
    {432, 13, 15, 44, "#jklFETUDHNPQ60sT/$,."},
};
const Form kBookForm = {22, kBookOrderFields, 20, -1, 21, -1,
                        "AABCDDDEAIJKKKLHOQRPTUV", "BCDEHHHPJKLOOOQTRSTUVWW", "ABCDEEFHBCDGLMHPPPTTUVW",
                        "AIJKFGLOIJKMNNOQQRSSUVW", "AABBBBBBAIIIIIIBPPPPPUU", "BPPPPPPPPPPPPPPUUUUUWWW"};

const Field kAvOrderFields[] = {
    {416, 16, 14, 21, "AjkFETUDRHNPQ0sTcR"},
    {468, 16, 14, 60, "AjkFETUDLHNPQ0sTcL"},
    {432, 13, 15, 60, "#jklFETUDHNPQ60sT/$,."},
    {524, 1, 16, 60, "#jklFETUDHNPQ0sT"},
};
// The two PO numbers share a row, so left and right change between indexes 20 and 21, and down
// from either reads 'W', index 22, the dollar limit.
const Form kAvForm = {24, kAvOrderFields, 20, 21, 22, 23,
                      "AABCDDDEAIJKKKLHOQRPTTVWX", "BCDEHHHPJKLOOOQTRSTUWWXYY", "ABCDEEFHBCDGLMHPPPTTUUWXY",
                      "AIJKFGLOIJKMNNOQQRSSVVWXY", "AABBBBBBAIIIIIIBPPPPPPUUU", "BPPPPPPPPPPPPPPUUUUUYYYYY"};

// The form in use, shared by the functions that take a field index. The step functions set it
// before header_screen runs.
const Form* F = &kBookForm;
// Audiovisual lists: which of the two PO numbers the list needs.
bool has_video = true, has_audio = false;

const Field& fld(int i) { return i < F_CUSTOMER_FIELDS ? kCustomerFields[i] : F->order[i - F_CUSTOMER_FIELDS]; }
char* at(int i) { return ord_edit_bytes() + fld(i).offset; }

// A PO field that the order does not use: none on a quote request, and on
// an audiovisual order the number of a kind of title the list lacks.
bool skipped(int i) {
  if (i == F->po) return ord_quote() || !has_video;
  if (i == F->audio_po) return ord_quote() || !has_audio;
  return false;
}

// Thirteen characters, the full width of the limit field, because it is copied and compared with
// that length.
const char kNone[] = "NONE         ";
// The bounds of the valid dollar amounts, each pair blank-padded to 13.
const char* const kDollarBounds[][2] = {
    {"             ", "             "}, {"$0.00", "$9.99"},         {"$10.00", "$99.99"},
    {"$100.00", "$999.99"},             {"$1,000.00", "$9,999.99"}, {"$10,000.00", "$99,999.99"},
    {"$100,000.00", "$999,999.99"},     {"$1,000,000.00", "$9,999,999.99"},
};

void draw_form() {
  int t = vid_role[VID_ROLE_OTHER_FIELDS], n = vid_role[VID_ROLE_FIELD_NAMES], k = vid_role[VID_ROLE_FKEYS];
  vid_clear_window();
  vid_printf_at(0, 1, "%c%cCustomer number (%c%cF6%c%c if UNKNOWN):", VID_ATTR, n, VID_ATTR, k, VID_ATTR, n);
  for (int r : {1, 8, 13}) {
    vid_locate(r, 0);
    for (int i = 0; i < 78; ++i) vid_printf("%c", 196);
  }
  vid_printf_at(2, 1, "%c%cBill to:", VID_ATTR, n);
  vid_printf_at(2, 40, "Ship to:%c%c", VID_ATTR, t);
  const char* labels[] = {"Name:", "Adr1:", "Adr2:", "City:", "Country:"};
  vid_printf("%c%c", VID_ATTR, n);
  for (int i = 0; i < 5; ++i) {
    vid_printf_at(3 + i, 1, "%s", labels[i]);
    vid_printf_at(3 + i, 40, "%s", labels[i]);
  }
  vid_printf_at(9, 1, "Contact name:");
  vid_printf_at(9, 49, "Phone:");
  vid_printf_at(10, 44, "Home phone:");
  vid_printf_at(11, 51, "Fax:");
  vid_printf_at(12, 7, "E-mail:");
  // audio_po below zero tells the book form from the audiovisual one, here and in first_missing
  // and header_screen.
  if (F->audio_po < 0) {
    if (!ord_quote()) vid_printf_at(14, 20, "Purchase order number:");
    vid_printf_at(15, 1, "Do not exceed (dollar limit, %c%cF6%c%c if NONE):", VID_ATTR, k, VID_ATTR, n);
  } else {
    if (!ord_quote()) {
      vid_printf_at(14, 1, "PO number (video):");
      vid_printf_at(14, 40, "PO number (audio):");
    }
    vid_printf_at(15, 17, "Do not exceed (dollar limit, %c%cF6%c%c if NONE):", VID_ATTR, k, VID_ATTR, n);
    vid_printf_at(16, 33, "Number of invoice copies:");
  }
  vid_printf("%c%c", VID_ATTR, t);
  for (int i = 0; i < F->prompt; ++i) {
    // Only a quote request hides the PO fields. On an audiovisual order the number of a kind the
    // list lacks is still shown, though the cursor passes over it.
    if ((i == F->po || i == F->audio_po) && ord_quote()) continue;
    ord_print_field(fld(i).row, fld(i).col, at(i), fld(i).width);
  }
  int a = vid_role[VID_ROLE_ARROWS];
  vid_printf_at(17, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.", VID_ATTR, t, VID_ATTR, a,
                VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25, VID_ATTR, t, VID_ATTR, a, VID_ATTR, t,
                VID_ATTR, a, VID_ATTR, t);
  vid_printf_at(17, 33, "%c%cF10%c%c saves and continues.", VID_ATTR, k, VID_ATTR, t);
  vid_printf_at(17, 65, "%c%cESC%c%c cancels.", VID_ATTR, k, VID_ATTR, t);
}

// A form without this field counts as valid. Otherwise the digit must be 1 to 9, so a blank and 0
// both fail.
bool copies_valid() { return F->copies < 0 || (*at(F->copies) >= '1' && *at(F->copies) <= '9'); }

// The first required field that is blank (and its notice); the prompt's
// index when every one is there.
int first_missing(const char** notice) {
  auto blank = [](int i) -> bool { return ord_blank(at(i)) != 0; };
  bool av = F->audio_po >= 0;
  // A filled bill-to country excuses a blank state and a blank zip.
  struct Rule {
    int field;
    bool missing;
    const char* text;
  } rules[] = {
      {F_CUSTOMER, blank(F_CUSTOMER), "enter customer number, or F6 for UNKNOWN"},
      {F_BILL_NAME, blank(F_BILL_NAME), "enter bill-to name"},
      {F_BILL_CITY, blank(F_BILL_CITY), "enter bill-to city"},
      {F_BILL_STATE, blank(F_BILL_STATE) && blank(F_BILL_COUNTRY), "enter bill-to state or country"},
      {F_BILL_ZIP, blank(F_BILL_ZIP) && blank(F_BILL_COUNTRY), "enter bill-to zip"},
      {F_CONTACT, blank(F_CONTACT), "enter contact name"},
      {F_PHONE, blank(F_PHONE), "enter business phone"},
      {F->po, !skipped(F->po) && blank(F->po), av ? "enter video PO number" : "enter PO number"},
      {F->audio_po, av && !skipped(F->audio_po) && blank(F->audio_po), "enter audio PO number"},
      {F->dne, !ord_quote() && blank(F->dne), "enter DNE dollar limit, or F6 for NONE"},
      {F->copies, !copies_valid(), "enter number of invoice copies"},
  };
  for (const Rule& r : rules)
    if (r.missing) {
      // header_screen passes null when it only wants the starting position.
      if (notice) *notice = r.text;
      return r.field;
    }
  return F->prompt;
}

// The order numbers and the dollar limit beside block 1 (the audio number
// is never edited in a book order).
int changed() {
  return ord_differs(&ord_edit, &ord_committed, ord_block(1), ORD_BLOCK_BYTES) ||
         ord_differs(&ord_edit, &ord_committed, OB_PO_NUMBER, 16) ||
         ord_differs(&ord_edit, &ord_committed, OB_DNE, 13) ||
         ord_differs(&ord_edit, &ord_committed, AV_AUDIO_PO, AV_PO_WIDTH);
}
// copy is ord_commit or ord_restore, so F10 and a cancelled screen move the same bytes in opposite
// directions.
void commit_or_restore(void (*copy)(int, int)) {
  copy(OB_PO_NUMBER, 16);
  copy(AV_AUDIO_PO, AV_PO_WIDTH);
  copy(OB_DNE, 13);
  copy(ord_block(1), ORD_BLOCK_BYTES);
}

// Shows the empty later fields of a city/state/ZIP triple.
void show_triple(int i) {
  int first = i >= F_BILL_CITY && i <= F_BILL_ZIP ? F_BILL_CITY : i >= F_SHIP_CITY && i <= F_SHIP_ZIP ? F_SHIP_CITY : -1;
  if (first < 0) return;
  // From the city (4) this marks state and zip (5 and 6); from the zip there is nothing left to
  // do.
  for (int j = i + 1; j <= first + 2; ++j) ent_show_empty_field(at(j), fld(j).row, fld(j).col, fld(j).width);
}

// The result may lie outside the form, below 0 on Shift-Tab at the customer number or prompt + 1
// on Tab at the prompt; header_screen brings it back into range.
int move(int i, int key) {
  auto map = [&](const char* m) { return m[i] - 'A'; };
  int n;
  switch (key) {
    case EK_ENTER: case EK_TAB: n = i + 1; break;
    case EK_SHIFT_TAB: n = i - 1; break;
    case EK_HOME: return F_CUSTOMER;
    case EK_END: return F->prompt;
    case EK_UP: n = map(F->up); break;
    case EK_DOWN: n = map(F->down); break;
    case EK_LEFT: case EK_CTRL + EK_LEFT: n = map(F->left); break;
    case EK_RIGHT: case EK_CTRL + EK_RIGHT: n = map(F->right); break;
    case EK_PGUP: n = map(F->pgup); break;
    case EK_PGDN: n = map(F->pgdn); break;
    default: return i;
  }
  // A PO field the order does not use is passed over in the direction of
  // the move; PgUp onto it goes to the contact instead.
  if (skipped(n) && key == EK_PGUP) return F_CONTACT;
  // On a book quote request, down from the e-mail (19) gives 20, which is skipped, so 21 follows;
  // up from 21 also gives 20 and ends on 19.
  int step = n > i ? 1 : -1;
  while (skipped(n)) n += step;
  return n;
}

// The other records of the directory, one by one, until match(record)
// returns nonzero (which is returned); the list's own record is read back
// into the I/O record afterwards.
template <class Match>
int scan_other_records(Match match) {
  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  int found = 0;
  for (int32_t r = 1; r <= count && !found; ++r) {
    // Without this the list's own number would count as already used.
    if (r == ord.record) continue;
    Get(lst_head_file, r);
    // match sees the shared I/O record, which the next Get overwrites, so it must use what it
    // needs, such as the list number for the notice, before it returns.
    found = match(lst_header);
  }
  Get(lst_head_file, static_cast<int32_t>(ord.record));
  return found;
}

// " This ... PO number has already been used" naming the other list, in a
// window at the given place; waits for ENTER.
void po_used_notice(const ListHeader& other, const char* kind, int top, int left, int right) {
  char number[5];
  for (int i = 0; i < 4; ++i) {
    char c = other.dir.list_number[i];
    // The unsigned cast keeps bytes from 128 up; as negative chars they would compare below a
    // blank and be replaced.
    number[i] = static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  }
  number[4] = 0;
  vid_open_window(top, top + 4, left, right, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" This %sPO number has already been\n used (list %-4.4s).  Please use a\n different number.\n\n ENTER:  ",
             kind, number);
  ent_field(-1, -1, 1, 0, "AoI*FET");
  vid_close_window();
}

int32_t count_field(const char* p, int width) {
  int32_t v = pu_text_to_long(p, static_cast<int16_t>(width));
  return v < 0 ? 0 : v;
}

}  // namespace

// Digits are collected and the hyphens put in anew, so 1234567890 and 12-34567-890 both give
// 12-34567-890. Other characters are dropped. Without any digit the field becomes blank, which
// first_missing then reports.
void ord_format_customer_number(char field[12]) {
  if (std::strncmp(field, "UNKNOWN", 7) == 0) {
    std::memcpy(field, "UNKNOWN     ", 12);
    return;
  }
  char out[13];
  int n = 0, digits = 0;
  // Ten digits and two hyphens fill the twelve bytes exactly, so further digits are ignored.
  for (int i = 0; i < 12 && digits < 10; ++i) {
    if (field[i] < '0' || field[i] > '9') continue;
    // A hyphen goes in only when another digit follows: 12 stays 12, and 123 becomes 12-3.
    if (digits == 2 || digits == 7) out[n++] = '-';
    out[n++] = field[i];
    ++digits;
  }
  std::memset(field, ' ', 12);
  std::memcpy(field, out, static_cast<size_t>(n));
}

// Only nine digits followed by a blank are changed: 123456789 becomes 12345-6789. A five-digit
// zip, or one that already has its hyphen, stays as typed.
void ord_format_zip(char field[10]) {
  for (int i = 0; i < 9; ++i)
    if (field[i] < '0' || field[i] > '9') return;
  if (field[9] != ' ') return;
  // Built apart because the last four digits move one place to the right, over their own bytes.
  char out[10];
  std::memcpy(out, field, 5);
  out[5] = '-';
  std::memcpy(out + 6, field + 5, 4);
  std::memcpy(field, out, 10);
}

// Rewrites a typed amount with dollar sign, grouping commas and two cents: 1234.5 becomes
// $1,234.50 and .5 becomes $0.50. Other characters are ignored, so a formatted amount comes out
// unchanged. Input that gives no amount is left as typed for ord_dollar_limit_valid to judge.
void ord_format_dollar_limit(char field[13]) {
  if (std::strncmp(field, "NONE", 4) == 0) {
    std::memcpy(field, kNone, 13);
    return;
  }
  char whole[14], cents[3] = {'0', '0', 0};
  int nwhole = 0, ncents = 0, digits = 0;
  bool point = false;
  for (int i = 0; i < 13; ++i) {
    char c = field[i];
    if (c == '.') {
      if (point) return;  // a second point: no amount
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point) {
        // Further decimals are cut, not rounded: 9.999 gives $9.99.
        if (ncents < 2) cents[ncents++] = c;
      } else if (nwhole > 0 || c != '0') {  // leading zeros go
        whole[nwhole++] = c;
      }
    }
  }
  // Seven whole digits are the most that fit, as $9,999,999.99 takes all thirteen bytes. A blank
  // field has no digits and stays blank.
  if (digits == 0 || nwhole > 7) return;
  if (nwhole == 0) whole[nwhole++] = '0';
  char text[14];
  int n = 0;
  text[n++] = '$';
  for (int i = 0; i < nwhole; ++i) {
    // With seven digits the commas fall before i = 1 and i = 4, where six and three digits remain.
    if (i > 0 && (nwhole - i) % 3 == 0) text[n++] = ',';
    text[n++] = whole[i];
  }
  text[n++] = '.';
  text[n++] = cents[0];
  text[n++] = cents[1];
  std::memset(field, ' ', 13);
  std::memcpy(field, text, static_cast<size_t>(n));
}

// Compares place by place, so it needs the layout that ord_format_dollar_limit gives. Dollar sign,
// commas and point are equal in both bounds and must match: $1,250.00 lies between $1,000.00 and
// $9,999.99, while 1250 fails every pair. The first pair accepts a blank field, which
// first_missing refuses on a purchase order.
int ord_dollar_limit_valid(const char field[13]) {
  if (std::memcmp(field, kNone, 13) == 0) return 1;
  for (const auto& pair : kDollarBounds) {
    char lo[14], hi[14];
    std::snprintf(lo, sizeof lo, "%-13s", pair[0]);
    std::snprintf(hi, sizeof hi, "%-13s", pair[1]);
    int i = 0;
    while (i < 13 && field[i] >= lo[i] && field[i] <= hi[i]) ++i;
    if (i == 13) return 1;
  }
  return 0;
}

int ord_check_dollar_limit(const char field[13]) {
  if (ord_dollar_limit_valid(field)) return 1;
  err_notice("make do-not-exceed blank or enter a dollar amount");
  return 0;
}

// Returns 1 when the number is free, the opposite sense of ord_check_po_unique_av. All sixteen
// bytes count, so a blank number would match another list's blank one; header_screen therefore
// looks for missing fields first.
int ord_check_po_unique(const char po[16]) {
  if (ord_quote()) return 1;
  char number[16];
  // Copied because the scan reads other records into the I/O record, which would change a po that
  // points there.
  std::memcpy(number, po, 16);
  return !scan_other_records([&](const ListHeader& h) {
    if (std::memcmp(h.dir.po_number, number, 16) != 0) return 0;
    po_used_notice(h, "", 14, 22, 57);
    return 1;
  });
}

// Returns 0 when the numbers are free, 1 for a used video number and 2 for a used audio number.
// Each is compared only with the same kind on the other lists, and the scan stops at the first
// clash.
int ord_check_po_unique_av(const char video[16], const char audio[16], int with_video, int with_audio) {
  if (ord_quote()) return 0;
  char v[16], a[16];
  std::memcpy(v, video, 16);
  std::memcpy(a, audio, 16);
  return scan_other_records([&](const ListHeader& h) {
    if (with_video && std::memcmp(ord_bytes(&h) + AV_VIDEO_PO, v, 16) == 0) {
      // This notice opens on the right and the audio one on the left, so the number in question
      // stays visible beside it.
      po_used_notice(h, "video ", 18, 39, 77);
      return 1;
    }
    if (with_audio && std::memcmp(ord_bytes(&h) + AV_AUDIO_PO, a, 16) == 0) {
      po_used_notice(h, "audio ", 18, 2, 40);
      return 2;
    }
    return 0;
  });
}

namespace {

// The header form of the edition: customer block, PO numbers, dollar
// limit (and the invoice copies of an audiovisual order).
int header_screen() {
  vid_open_window(6, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
  draw_form();
  // A form with nothing missing opens on the closing prompt.
  int i = first_missing(nullptr);
  int result;
  for (;;) {
    if (i < 0) i = 0;
    if (i > F->prompt) i = F->prompt;
    while (skipped(i)) ++i;
    // The fields after the phone are reached only past a business phone.
    if (i > F_PHONE && i <= F->prompt && ord_blank(at(F_PHONE))) i = F_PHONE;
    int key;
    if (i < F->prompt) {
      const Field& f = fld(i);
      show_triple(i);
      key = ent_fixed_field(at(i), f.row, f.col, f.width, 0, f.options);
      if (i == F_CUSTOMER) {
        if (key == EK_F6) txt_set_fixed(at(i), "UNKNOWN", 12, 0);
        // Runs on whatever key ended the field, so leaving with an arrow formats the number too.
        ord_format_customer_number(at(i));
        ord_print_field(f.row, f.col, at(i), f.width);
      } else if (i == F_BILL_ZIP || i == F_SHIP_ZIP) {
        ord_format_zip(at(i));
        ord_print_field(f.row, f.col, at(i), f.width);
      } else if (i == F_PHONE && key == EK_ENTER && ord_blank(at(i))) {
        // Only ENTER is stopped here. Other keys go through, but the test at the top of the loop
        // brings a move past the blank phone back.
        err_notice("enter phone number");
        continue;
      } else if (i == F->dne) {
        if (key == EK_F6) txt_set_fixed(at(i), "NONE", 13, 0);
        ord_format_dollar_limit(at(i));
        ord_print_field(f.row, f.col, at(i), f.width);
        // An arrow may leave an invalid amount behind; F10 checks it again before the commit.
        if ((key == EK_ENTER || key == EK_F6) && !ord_check_dollar_limit(at(i))) continue;
        if (key == EK_F6) key = EK_ENTER;
      } else if (i == F->copies && key == EK_ENTER && !copies_valid()) {
        err_notice("enter number of invoice copies 1 to 9");
        continue;
      }
      if (key == EK_F6) key = EK_ENTER;
    } else {
      int k = vid_role[VID_ROLE_FKEYS], t = vid_role[VID_ROLE_MSG_BACKGROUND];
      vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
      vid_open_window(23, 23, 1, 78, t);
      vid_printf("%c%cF10%c%c save and continue, up-arrow change:  ", VID_ATTR, k, VID_ATTR, t);
      ent_field(-1, -1, 1, 0, "AoI*FETUDHNPQ0sT");
      key = ent_exit_code;
      vid_close_window();
      if (key == EK_ENTER) {
        err_notice("F10 or up-arrow or ESC");
        continue;
      }
    }
    // Reached from a field as well as from the prompt. Missing fields come first, because the PO
    // check relies on the numbers being filled in.
    if (key == EK_F10) {
      const char* notice = nullptr;
      int missing = first_missing(&notice);
      if (missing != F->prompt) {
        err_notice("%s", notice);
        i = missing;
        continue;
      }
      if (!ord_check_dollar_limit(at(F->dne))) {
        i = F->dne;
        continue;
      }
      if (F->audio_po < 0) {
        if (!ord_check_po_unique(at(F->po))) {
          i = F->po;
          continue;
        }
      } else if (int used = ord_check_po_unique_av(at(F->po), at(F->audio_po), has_video, has_audio)) {
        i = used == 1 ? F->po : F->audio_po;
        continue;
      }
      // Asked before the commit, so ESC returns to the form with the committed copy unchanged.
      // Only block 1 is offered as a default; the PO numbers and the dollar limit are not.
      if (!ord_offer_default(1, ORD_SAVE_QUESTION)) continue;
      commit_or_restore(ord_commit);
      ord_raise_next_step(2);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (!changed()) {
        result = ORD_STEP_ESC;
        break;
      }
      // Any answer but Y goes back to the same field with the changes kept.
      if (ord_ask_cancel_changes()) {
        commit_or_restore(ord_restore);
        result = ORD_STEP_ESC;
        break;
      }
      continue;
    }
    i = move(i, key);
  }
  vid_close_window();
  return result;
}

}  // namespace

int ord_step_header() {
  F = &kBookForm;
  // Must be true here, or skipped() would pass over the book form's only PO number.
  has_video = true;
  has_audio = false;
  return header_screen();
}

int ord_step_header_av() {
  // Which PO numbers the list needs: from the titles and audio titles of
  // its directory record.
  Get(lst_head_file, static_cast<int32_t>(ord.record));
  // titles includes the audio titles: 12 with 5 audio need both numbers, 5 with 5 only the audio
  // number, and 0 with 0 neither.
  int32_t titles = count_field(lst_header.dir.titles, 5), audio = count_field(lst_header.dir.flag_titles, 5);
  has_video = titles > audio;
  has_audio = audio > 0;
  F = &kAvForm;
  int key = header_screen();
  F = &kBookForm;
  return key;
}
