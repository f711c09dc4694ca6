// Step 1: the order header form.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps.h"

namespace {

struct Field {
  int offset, width, row, col;
  const char* options;
};

enum {
  F_CUSTOMER, F_BILL_NAME, F_BILL_ADDR1, F_BILL_ADDR2, F_BILL_CITY, F_BILL_STATE, F_BILL_ZIP, F_BILL_COUNTRY,
  F_SHIP_NAME, F_SHIP_ADDR1, F_SHIP_ADDR2, F_SHIP_CITY, F_SHIP_STATE, F_SHIP_ZIP, F_SHIP_COUNTRY, F_CONTACT,
  F_PHONE, F_HOME_PHONE, F_FAX, F_EMAIL, F_PO, F_DNE, F_PROMPT
};

const Field kFields[F_PROMPT] = {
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
    {416, 16, 14, 44, "AjkFETUDHNPQ0sT"},
    {432, 13, 15, 44, "#jklFETUDHNPQ60sT/$,."},
};

// Next index from index i for the arrow and page keys (letter A = 0).
const char kUp[] = "AABCDDDEAIJKKKLHOQRPTUV";
const char kDown[] = "BCDEHHHPJKLOOOQTRSTUVWW";
const char kLeft[] = "ABCDEEFHBCDGLMHPPPTTUVW";
const char kRight[] = "AIJKFGLOIJKMNNOQQRSSUVW";
const char kPgUp[] = "AABBBBBBAIIIIIIBPPPPPUU";
const char kPgDn[] = "BPPPPPPPPPPPPPPUUUUUWWW";

char* at(int i) { return ord_edit_bytes() + kFields[i].offset; }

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
  if (!ord_quote()) vid_printf_at(14, 20, "Purchase order number:");
  vid_printf_at(15, 1, "Do not exceed (dollar limit, %c%cF6%c%c if NONE):", VID_ATTR, k, VID_ATTR, n);
  vid_printf("%c%c", VID_ATTR, t);
  for (int i = 0; i < F_PROMPT; ++i) {
    if (i == F_PO && ord_quote()) continue;
    ord_print_field(kFields[i].row, kFields[i].col, at(i), kFields[i].width);
  }
  int a = vid_role[VID_ROLE_ARROWS];
  vid_printf_at(17, 0, "%c%c %c%c%c%c%c%c %c%c%c%c%c%c %c%cPgUp%c%c %c%cPgDn%c%c highlight.", VID_ATTR, t, VID_ATTR, a,
                VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25, VID_ATTR, t, VID_ATTR, a, VID_ATTR, t,
                VID_ATTR, a, VID_ATTR, t);
  vid_printf_at(17, 33, "%c%cF10%c%c saves and continues.", VID_ATTR, k, VID_ATTR, t);
  vid_printf_at(17, 65, "%c%cESC%c%c cancels.", VID_ATTR, k, VID_ATTR, t);
}

// The first required field that is blank (and its notice); F_PROMPT when
// every one is there.
int first_missing(const char** notice) {
  auto blank = [](int i) -> bool { return ord_blank(at(i)) != 0; };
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
      {F_PO, !ord_quote() && blank(F_PO), "enter PO number"},
      {F_DNE, !ord_quote() && blank(F_DNE), "enter DNE dollar limit, or F6 for NONE"},
  };
  for (const Rule& r : rules)
    if (r.missing) {
      if (notice) *notice = r.text;
      return r.field;
    }
  return F_PROMPT;
}

int changed() {
  return ord_differs(&ord_edit, &ord_committed, ord_block(1), ORD_BLOCK_BYTES) ||
         ord_differs(&ord_edit, &ord_committed, OB_PO_NUMBER, 16) ||
         ord_differs(&ord_edit, &ord_committed, OB_DNE, 13);
}

// Shows the empty later fields of a city/state/ZIP triple.
void show_triple(int i) {
  int first = i >= F_BILL_CITY && i <= F_BILL_ZIP ? F_BILL_CITY : i >= F_SHIP_CITY && i <= F_SHIP_ZIP ? F_SHIP_CITY : -1;
  if (first < 0) return;
  for (int j = i + 1; j <= first + 2; ++j) ent_show_empty_field(at(j), kFields[j].row, kFields[j].col, kFields[j].width);
}

int move(int i, int key) {
  auto map = [&](const char* m) { return m[i] - 'A'; };
  switch (key) {
    case EK_ENTER: case EK_TAB: return i + 1;
    case EK_SHIFT_TAB: return ord_quote() && i == F_DNE ? F_EMAIL : i - 1;
    case EK_HOME: return F_CUSTOMER;
    case EK_END: return F_PROMPT;
    case EK_UP: { int n = map(kUp); return ord_quote() && n == F_PO ? F_EMAIL : n; }
    case EK_DOWN: return map(kDown);
    case EK_LEFT: case EK_CTRL + EK_LEFT: return map(kLeft);
    case EK_RIGHT: case EK_CTRL + EK_RIGHT: return map(kRight);
    case EK_PGUP: { int n = map(kPgUp); return ord_quote() && n == F_PO ? F_CONTACT : n; }
    case EK_PGDN: return map(kPgDn);
    default: return i;
  }
}

}  // namespace

void ord_format_customer_number(char field[12]) {
  if (std::strncmp(field, "UNKNOWN", 7) == 0) {
    std::memcpy(field, "UNKNOWN     ", 12);
    return;
  }
  char out[13];
  int n = 0, digits = 0;
  for (int i = 0; i < 12 && digits < 10; ++i) {
    if (field[i] < '0' || field[i] > '9') continue;
    if (digits == 2 || digits == 7) out[n++] = '-';
    out[n++] = field[i];
    ++digits;
  }
  std::memset(field, ' ', 12);
  std::memcpy(field, out, static_cast<size_t>(n));
}

void ord_format_zip(char field[10]) {
  for (int i = 0; i < 9; ++i)
    if (field[i] < '0' || field[i] > '9') return;
  if (field[9] != ' ') return;
  char out[10];
  std::memcpy(out, field, 5);
  out[5] = '-';
  std::memcpy(out + 6, field + 5, 4);
  std::memcpy(field, out, 10);
}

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
        if (ncents < 2) cents[ncents++] = c;
      } else if (nwhole > 0 || c != '0') {  // leading zeros go
        whole[nwhole++] = c;
      }
    }
  }
  if (digits == 0 || nwhole > 7) return;
  if (nwhole == 0) whole[nwhole++] = '0';
  char text[14];
  int n = 0;
  text[n++] = '$';
  for (int i = 0; i < nwhole; ++i) {
    if (i > 0 && (nwhole - i) % 3 == 0) text[n++] = ',';
    text[n++] = whole[i];
  }
  text[n++] = '.';
  text[n++] = cents[0];
  text[n++] = cents[1];
  std::memset(field, ' ', 13);
  std::memcpy(field, text, static_cast<size_t>(n));
}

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

int ord_check_po_unique(const char po[16]) {
  if (ord_quote()) return 1;
  char number[16];
  std::memcpy(number, po, 16);
  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  int unique = 1;
  for (int32_t r = 1; r <= count && unique; ++r) {
    if (r == ord.record) continue;
    Get(lst_head_file, r);
    if (std::memcmp(lst_header.dir.po_number, number, 16) != 0) continue;
    unique = 0;
    char other[5];
    for (int i = 0; i < 4; ++i) {
      char c = lst_header.dir.list_number[i];
      other[i] = static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    }
    other[4] = 0;
    vid_open_window(14, 18, 22, 57, vid_role[VID_ROLE_MSG_BACKGROUND]);
    vid_printf(" This PO number has already been\n used (list %-4.4s).  Please use a\n different number.\n\n ENTER:  ",
               other);
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
  }
  Get(lst_head_file, static_cast<int32_t>(ord.record));
  return unique;
}

int ord_step_header() {
  vid_open_window(6, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
  draw_form();
  int i = first_missing(nullptr);
  int result;
  for (;;) {
    if (i < 0) i = 0;
    if (i > F_PROMPT) i = F_PROMPT;
    if (ord_quote() && i == F_PO) i = F_DNE;
    // The fields after the phone are reached only past a business phone.
    if (i > F_PHONE && i <= F_PROMPT && ord_blank(at(F_PHONE))) i = F_PHONE;
    int key;
    if (i < F_PROMPT) {
      const Field& f = kFields[i];
      show_triple(i);
      key = ent_fixed_field(at(i), f.row, f.col, f.width, 0, f.options);
      if (i == F_CUSTOMER) {
        if (key == EK_F6) txt_set_fixed(at(i), "UNKNOWN", 12, 0);
        ord_format_customer_number(at(i));
        ord_print_field(f.row, f.col, at(i), f.width);
      } else if (i == F_BILL_ZIP || i == F_SHIP_ZIP) {
        ord_format_zip(at(i));
        ord_print_field(f.row, f.col, at(i), f.width);
      } else if (i == F_PHONE && key == EK_ENTER && ord_blank(at(i))) {
        err_notice("enter phone number");
        continue;
      } else if (i == F_DNE) {
        if (key == EK_F6) txt_set_fixed(at(i), "NONE", 13, 0);
        ord_format_dollar_limit(at(i));
        ord_print_field(f.row, f.col, at(i), f.width);
        if ((key == EK_ENTER || key == EK_F6) && !ord_check_dollar_limit(at(i))) continue;
        if (key == EK_F6) key = EK_ENTER;
      }
      if (key == EK_F6) key = EK_ENTER;
    } else {
      int k = vid_role[VID_ROLE_FKEYS], t = vid_role[VID_ROLE_MSG_BACKGROUND];
      vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
      vid_open_window(23, 23, 1, 78, t);
      vid_printf(" %c%cF10%c%c save and continue, up-arrow change:  ", VID_ATTR, k, VID_ATTR, t);
      ent_field(-1, -1, 1, 0, "AoI*FETUDHNPQ0sT");
      key = ent_exit_code;
      vid_close_window();
      if (key == EK_ENTER) {
        err_notice("F10 or up-arrow or ESC");
        continue;
      }
    }
    if (key == EK_F10) {
      const char* notice = nullptr;
      int missing = first_missing(&notice);
      if (missing != F_PROMPT) {
        err_notice("%s", notice);
        i = missing;
        continue;
      }
      if (!ord_check_dollar_limit(at(F_DNE))) {
        i = F_DNE;
        continue;
      }
      if (!ord_check_po_unique(at(F_PO))) {
        i = F_PO;
        continue;
      }
      if (!ord_offer_default(1, ORD_SAVE_QUESTION)) continue;
      ord_commit(OB_PO_NUMBER, 16);
      ord_commit(OB_DNE, 13);
      ord_commit(ord_block(1), ORD_BLOCK_BYTES);
      ord_raise_next_step(2);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (!changed()) {
        result = ORD_STEP_ESC;
        break;
      }
      if (ord_ask_cancel_changes()) {
        ord_restore(OB_PO_NUMBER, 16);
        ord_restore(OB_DNE, 13);
        ord_restore(ord_block(1), ORD_BLOCK_BYTES);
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
