// Electronic data and bar codes: the book edition (book step 5, CD-ROM
// step 4), which honours the item flags, requires the items that apply and
// offers to save the block as a default, and the audiovisual edition
// (step 5), whose items all apply and which has its own label positions.
#include <algorithm>
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordavblock.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordcost.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordinput.h"
#include "programs/order/ordsteps.h"
#include "programs/order/ordsteps_av.h"
#include "programs/order/ordtext.h"

namespace {

// The step's fields lie in the block at this offset, apart from the 14 bytes at OB_FIRST_BARCODE.
// Both ranges are compared, committed and restored together.
constexpr int kBlock5 = 5 * LST_BLOCK_SIZE;
// One past the item indexes 0 to 8. It is the cursor position of the closing prompt and also the
// "no such item" result of first_missing and next_applying.
constexpr int kPrompt = 9;
// The order matters: a character's index here selects its text in row 8 of the short table, so a
// new position needs its text at the same place.
const char kPositions[] = "1368STWXYZ";

char* b() { return ord_edit_bytes(); }
int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
bool av() { return ord.ed && ord.ed->audiovisual; }
const char* edata_key() { return av() ? "audiovisual electronic specifications" : "book electronic specifications"; }
// For book and CD-ROM orders the flags must be derived before the screen opens;
// ord_step_edata_specs does this. The audiovisual edition never reads them.
bool applies(int i) { return av() || ord_edata_items[i] != 0; }
bool pockets() { return !av() && ord_package_items[PI_PERSONAL_POCKETS] != 0; }
bool in(char c, char first, char last) { return c >= first && c <= last; }
// strchr also finds the terminator, so a zero byte has to be ruled out first.
bool position_ok(char c) { return c != 0 && std::strchr(kPositions, c) != nullptr; }

// Rows of the short table and last letters of the choice items.
const int kRow[9] = {0, 1, 2, 3, -1, 5, 6, -1, 8};
// A 0 marks an item without a choice list here: location code, personalized bar codes and label
// position. The letter also limits the number of choices offered: 'E' allows five disk sizes, 'B'
// two.
const char kBookLast[9] = {'D', 'E', 'B', 'B', 0, 'C', 'D', 0, 0};
const char kAvLast[9] = {'C', 'B', 'B', 'B', 0, 'B', 'D', 0, 0};
char last(int i) { return av() ? kAvLast[i] : kBookLast[i]; }

// The label orientations of the media types and of the second label, each
// H, V or -.
std::string orientations() {
  // The loop runs through AV_LABEL_MEDIA itself, since the second label's byte follows those of
  // the media types. An unset byte shows as '-', so the columns keep their places, as in "H - V".
  std::string s;
  for (int k = 0; k <= AV_LABEL_MEDIA; ++k) {
    char c = b()[AV_ORIENTATIONS + k];
    if (k) s += ' ';
    s += c == 'H' || c == 'V' ? c : '-';
  }
  return s;
}

// An item that does not apply shows the on-file or not-applicable text whatever its bytes hold.
// For a choice item the stored letter picks the text, and a letter outside the list gives an empty
// summary.
std::string summary(int i) {
  if (!applies(i)) return ord_on_file() ? ORD_ON_FILE : ORD_NOT_APPLICABLE;
  char c = b()[OB_EDATA_CHOICES + i];
  switch (i) {
    case EI_AUTOMATION: return ord_automation_system_text(&ord_edit, 'B');
    case EI_LOCATION_CODE: return ord_field_text(&ord_edit, OB_LOCATION_CODE, 8);
    case EI_BARCODE_START: return ord_barcode_start_text(&ord_edit, last(i));
    case EI_SYMBOLOGY: return ord_symbology_text(&ord_edit, 'D');
    case EI_PERSONAL_BARCODES:
      // With pockets on the order the first pocket message line takes the place of the bar code
      // message, as personalized_barcodes tells the user.
      return pockets() ? ord_field_text(&ord_edit, OB_POCKET_MSG1, 30) : ord_field_text(&ord_edit, OB_BARCODE_MSG, 30);
    case EI_LABEL_POSITION: {
      if (av()) return orientations();
      const char* p = position_ok(c) ? std::strchr(kPositions, c) : nullptr;
      // Turns the position into a row letter by its index: 'T' is at index 5 of kPositions, which
      // gives 'F', the sixth text.
      return p ? ord_option_text(8, static_cast<char>('A' + (p - kPositions)), 'J') : "";
    }
    default: return ord_option_text(kRow[i], c, last(i));
  }
}

bool shown(int i) { return i != EI_LABEL_POSITION || !ord_cd_list(); }

void show_summaries() {
  // The text is padded and cut to 35 columns, so a shorter summary wipes out the longer one it
  // replaces.
  for (int i = 0; i < ORD_EDATA_ITEMS; ++i)
    if (shown(i)) vid_printf_at(3 + i, 42, "%-35.35s", summary(i).c_str());
}

// The first item that applies and still lacks its value, with its notice;
// kPrompt when none.
int first_missing(const char** notice) {
  // The rules stand in item order, because the index of a failing rule is returned as the cursor
  // position. Location code may stay blank and so never counts as missing; the bar code message is
  // not required when pockets supply it.
  struct Rule {
    bool missing;
    const char* text;
  } rules[ORD_EDATA_ITEMS] = {
      {!in(b()[OB_COMPUTER], 'A', 'D'), "specify computer type"},
      {!in(b()[OB_DISK_SIZE], 'A', 'E'), "specify diskette size"},
      {!in(b()[OB_AUTOMATION], 'A', 'B'), "specify automation system"},
      {!in(b()[OB_FORMAT], 'A', 'B'), "specify format"},
      {false, ""},
      {!in(b()[OB_BARCODE_CHOICE], 'A', 'C'), "specify starting bar code"},
      {!in(b()[OB_SYMBOLOGY_CHOICE], 'A', 'D'), "specify bar code symbology"},
      {!pockets() && ord_blank(b() + OB_BARCODE_MSG), "specify bar code message"},
      {!ord_cd_list() && !position_ok(b()[OB_LABEL_POSITION]), "specify bar code label position"},
  };
  for (int i = 0; i < ORD_EDATA_ITEMS; ++i)
    if (applies(i) && rules[i].missing) {
      // A caller that needs just the position passes null. When nothing is missing, *notice is
      // left as it was.
      if (notice) *notice = rules[i].text;
      return i;
    }
  return kPrompt;
}

// Moves the cursor on after a dialog, passing over items that do not apply and the hidden label
// row, until the closing prompt is reached.
int next_applying(int i) {
  for (int j = i + 1; j < ORD_EDATA_ITEMS; ++j)
    if (applies(j) && shown(j)) return j;
  return kPrompt;
}

// A choice item's list under its row; -1 when left or empty.
int choose(int i, const char* caption) {
  int n = ord_row_choices(ord_short_texts[kRow[i]], last(i) - 'A' + 1);
  // If the row has no texts, the user is told which one is missing and -1 makes item_dialog leave
  // the stored values alone.
  if (ord_no_choices(n, edata_key(), kRow[i])) return -1;
  char c = b()[OB_EDATA_CHOICES + i];
  // Under the item's row, at the right, as wide as its texts (from column
  // 7), its caption and its key legend need.
  int width = 47;
  // A long text of 45 characters asks for 45 + 8 = 53 columns, which puts the left edge at 79 - 53
  // = 26 with the right edge fixed at 78. The cap of 78 below keeps the left edge at column 1 or
  // more.
  for (int k = 0; k < n; ++k) width = std::max(width, static_cast<int>(std::strlen(ord_long_texts[kRow[i]][k])) + 8);
  width = std::max(width, static_cast<int>(std::strlen(caption)) + 1);
  if (width > 78) width = 78;
  // Item i stands on screen row 7 + 3 + i, the window's top plus the row inside it, so disk size
  // (i = 1) opens its list at row 12. The list starts on the stored choice, or on the first one if
  // none is stored.
  return ord_choose(7 + 3 + i + 2, -1, 79 - width, 78, caption, ord_long_texts[kRow[i]], n,
                    in(c, 'A', 'L') ? c - 'A' : 0);
}

// The number of '_' in a choice's text tells how many values the user must type for it, so the
// text file decides which follow-up questions item_dialog asks.
int underscores(int row, int k) {
  int n = 0;
  for (const char* p = ord_short_texts[row][k]; *p; ++p) n += *p == '_';
  return n;
}

// The automation system name and version in one window.
int ask_automation_system() {
  // The user edits copies, so ESC leaves the block untouched. Name and version are stored
  // together, and the result 1 tells the caller that it may store the choice letter. Neither array
  // has a terminator.
  char name[20], version[7];
  std::memcpy(name, b() + OB_AUTOMATION_NAME, 20);
  std::memcpy(version, b() + OB_AUTOMATION_VERSION, 7);
  vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  vid_open_window(20, 21, 20, 60, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Automation system:\n           Version:");
  ord_print_field(0, 21, name, 20);
  ord_print_field(1, 21, version, 7);
  int at = 0, stored = 0;
  for (;;) {
    int key = at == 0 ? ent_fixed_field(name, 0, 21, 20, 0, "ajkFETDNQ")
                      : ent_fixed_field(version, 1, 21, 7, 0, "ajkFETUHPsT");
    if (key == EK_ESC) break;
    if (at == 0 && (key == EK_DOWN || key == EK_END || key == EK_PGDN || key == EK_TAB || key == EK_ENTER)) {
      at = 1;
      continue;
    }
    if (at == 1 && (key == EK_UP || key == EK_HOME || key == EK_PGUP || key == EK_SHIFT_TAB)) {
      at = 0;
      continue;
    }
    if (at == 1 && key == EK_ENTER) {
      // Leaving the name field is not checked, so a blank name is caught here, at the final ENTER,
      // and sends the cursor back.
      if (ord_blank(name)) {
        err_notice("enter automation system or ESC");
        at = 0;
        continue;
      }
      if (ord_blank(version)) {
        err_notice("enter version number or ESC");
        continue;
      }
      std::memcpy(b() + OB_AUTOMATION_NAME, name, 20);
      std::memcpy(b() + OB_AUTOMATION_VERSION, version, 7);
      stored = 1;
      break;
    }
  }
  vid_close_window();
  return stored;
}

void personalized_barcodes() {
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND], k = vid_role[VID_ROLE_FKEYS];
  // When pockets are ordered this window just shows the pocket message and waits for a key;
  // nothing is stored.
  if (pockets()) {
    vid_open_window(14, 20, 1, 78, bg);
    vid_printf(" We will print the name of your library or another message on your bar codes.\n Since you are ordering pockets, this bar code message will be the same as\n the first line of your pocket message:\n\n       ");
    ord_print_field(4, 7, b() + OB_POCKET_MSG1, 30);
    vid_printf_at(6, 0, " ENTER:  ");
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
    return;
  }
  char message[30];
  std::memcpy(message, b() + OB_BARCODE_MSG, 30);
  vid_open_window(14, 19, 1, 78, bg);
  vid_printf(" We will print the name of your library or another message on your bar codes.\n Fill in the following as you would like the bar code message to appear:\n");
  ord_print_field(3, 7, message, 30);
  // State 0 edits the message and state 1 asks for confirmation. A message that is already filled
  // in starts at the confirmation, so one ENTER accepts it.
  int at = ord_blank(message) ? 0 : 1;
  for (;;) {
    int key;
    if (at == 0) {
      key = ent_fixed_field(message, 3, 7, 30, 0, "ajkFETDNQ");
      if (key == EK_ESC) break;
      if (key == EK_ENTER || key == EK_DOWN || key == EK_TAB || key == EK_END || key == EK_PGDN) at = 1;
      continue;
    }
    vid_printf_at(5, 1, "%c%cENTER%c%c ok, up-arrow change:  ", VID_ATTR, k, VID_ATTR, bg);
    ent_field(-1, -1, 1, 0, "AoI*XCETUHPsT");
    key = ent_exit_code;
    vid_locate(5, 1);
    vid_clear_to_col(40);
    if (key == EK_ESC) break;
    // EK_EMPTY is ENTER with nothing typed, which accepts the message; EK_ENTER means that
    // something was typed at the prompt and gets the notice. A blank message is accepted here too,
    // but first_missing stops F10 while one is required.
    if (key == EK_EMPTY) {
      std::memcpy(b() + OB_BARCODE_MSG, message, 30);
      break;
    }
    if (key == EK_ENTER) err_notice("up-arrow or ENTER or ESC");
    else if (key == EK_UP || key == EK_HOME || key == EK_PGUP || key == EK_SHIFT_TAB) at = 0;
  }
  vid_close_window();
}

void label_position() {
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND], k = vid_role[VID_ROLE_FKEYS];
  vid_open_window(2, 19, 1, 78, bg);
  static const char* const drawing[] = {
      "      +--------+--+--------+           +--------+--+--------+",
      "      | 6      |  |      1 |           |        |  |        |",
      "      |        |  |        |           |  Y     |  |     Z  |",
      "      |        |  |        |           |        |  |        |",
      "      |        |  |        |           |  S     |  |     T  |",
      "      |        |  |        |           |        |  |        |",
      "      | 8      |  |      3 |           |  W     |  |     X  |",
      "      +--------+--+--------+           +--------+--+--------+",
      "         back     front                   back     front",
  };
  for (int r = 0; r < 9; ++r) vid_printf_at(r, 4, "%s", drawing[r]);
  vid_printf_at(10, 1, "Please Note:  Position %c%cY%c%c is an excellent location for scanning and will", VID_ATTR, k,
                VID_ATTR, bg);
  vid_printf_at(11, 1, "not cover title information.");
  // A stored byte that is no valid position is offered as a blank, and anything but 'Y' for the
  // second answer as 'N'.
  char position = position_ok(b()[OB_LABEL_POSITION]) ? b()[OB_LABEL_POSITION] : ' ';
  char readable = b()[OB_READABLE] == 'Y' ? 'Y' : 'N';
  // The answers stand right after their questions.
  static const char kPositionText[] = "Bar code label position (1,3,6,8 or S,T,W,X,Y,Z):  ";
  static const char kReadableText[] = "Must cover information remain readable (Y/N)?  ";
  // sizeof counts the terminator, hence the - 1; the leading 1 is the column where the question
  // starts. Changing a question's wording moves its answer along.
  const int pos_col = 1 + static_cast<int>(sizeof kPositionText - 1);
  const int readable_col = 1 + static_cast<int>(sizeof kReadableText - 1);
  int at = 0;
  for (;;) {
    vid_printf_at(13, 1, "%s", kPositionText);
    // These are the positions on the front cover in the drawing. The question about readable cover
    // information is asked for them and not for the back positions 6, 8, S, W and Y.
    bool cover = position != ' ' && std::strchr("13TXZ", position);
    if (at == 0) {
      ent_preset("%c", position);
      ent_field(13, pos_col, 1, 0, "AjkFETDNQ");
      int key = ent_exit_code;
      if (key == EK_ESC) break;
      char c = ent_text[0];
      if (key == EK_ENTER || key == EK_DOWN || key == EK_END || key == EK_PGDN || key == EK_TAB) {
        if (!position_ok(c)) {
          err_notice("1,3,6,8 or S,T,W,X,Y,Z");
          continue;
        }
        position = c;
        vid_printf_at(13, pos_col, "%c", position);
        if (std::strchr("13TXZ", position)) {
          at = 1;
          continue;
        }
        // An earlier front position may have left the second question on row 14, so it is wiped
        // for a back position. ENTER then stores the position with 'N', while the other keys stay
        // on this field.
        vid_locate(14, 0);
        vid_clear_to_col(78);
        if (key != EK_ENTER) continue;
        b()[OB_LABEL_POSITION] = position;
        b()[OB_READABLE] = 'N';
        break;
      }
      continue;
    }
    if (!cover) {
      at = 0;
      continue;
    }
    vid_printf_at(14, 1, "%s", kReadableText);
    ent_preset("%c", readable);
    ent_field(14, readable_col, 1, 0, "NjkFETUHPsT");
    int key = ent_exit_code;
    if (key == EK_ESC) break;
    if (key == EK_UP || key == EK_HOME || key == EK_PGUP || key == EK_SHIFT_TAB) {
      at = 0;
      continue;
    }
    if (key == EK_ENTER || key == EK_EMPTY) {
      // The position and this answer are stored together, so ESC at either question keeps the old
      // pair.
      readable = ent_text[0] == 'Y' || ent_text[0] == 'y' ? 'Y' : 'N';
      b()[OB_LABEL_POSITION] = position;
      b()[OB_READABLE] = readable;
      break;
    }
  }
  vid_close_window();
}

void item_dialog(int i) {
  // Choice items store their letter last, after any typed values have been accepted. Leaving a
  // follow-up window therefore keeps the previous choice.
  if (!applies(i)) {
    err_notice("%s", ORD_NOT_APPLICABLE);
    return;
  }
  static const char* const captions[9] = {" Computer:", " Disk size:", " Automation system:", " Format:", "",
                                          " Starting bar code number for this order:", " Bar code symbology:", "", ""};
  int k;
  switch (i) {
    case EI_COMPUTER: case EI_DISK_SIZE: case EI_FORMAT:
      k = choose(i, captions[i]);
      if (k >= 0) b()[OB_EDATA_CHOICES + i] = static_cast<char>('A' + k);
      return;
    case EI_AUTOMATION: {
      k = choose(i, captions[i]);
      if (k < 0) return;
      // No '_' needs no input, one asks for the version alone, and two ask for the system name and
      // the version in one window.
      int u = underscores(kRow[i], k);
      if (u == 1 && !ord_ask_value(21, " Version:  ", b() + OB_AUTOMATION_VERSION, 7, "ajkFET", ORD_NOT_BLANK,
                                   "enter version number or ESC"))
        return;
      if (u >= 2 && !ask_automation_system()) return;
      b()[OB_AUTOMATION] = static_cast<char>('A' + k);
      return;
    }
    case EI_LOCATION_CODE:
      ord_ask_value(21, " Enter location code:  ", b() + OB_LOCATION_CODE, 8, "ajkFET", ORD_MAY_BE_BLANK, "");
      return;
    case EI_BARCODE_START: {
      k = choose(i, captions[i]);
      if (k < 0) return;
      int u = underscores(kRow[i], k);
      // A text with two '_', such as "Set aside _ thru _", asks for a last number as well as a
      // first.
      if (u > 0 && !ord_ask_barcode_numbers(u >= 2, 21)) return;
      b()[OB_BARCODE_CHOICE] = static_cast<char>('A' + k);
      return;
    }
    case EI_SYMBOLOGY:
      k = choose(i, captions[i]);
      if (k < 0) return;
      if (underscores(kRow[i], k) > 0 && !ord_ask_value(21, " Symbology:  ", b() + OB_SYMBOLOGY, 30, "ajkFET",
                                                        ORD_NOT_BLANK, "enter symbology or ESC"))
        return;
      b()[OB_SYMBOLOGY_CHOICE] = static_cast<char>('A' + k);
      return;
    case EI_PERSONAL_BARCODES:
      personalized_barcodes();
      return;
    default:
      if (av()) ord_label_positions_av();
      else label_position();
      return;
  }
}

bool changed() {
  // The two ranges must match those committed on F10 and restored on ESC; otherwise an edit could
  // be dropped without the question.
  return ord_differs(&ord_edit, &ord_committed, kBlock5, ORD_BLOCK_BYTES) ||
         ord_differs(&ord_edit, &ord_committed, OB_FIRST_BARCODE, 14);
}

}  // namespace

namespace {

// Runs the screen for all the editions. Dialogs write into the edit bytes at once; F10 commits
// them and ESC puts the committed bytes back. The option texts are held from the load until the
// loop ends.
int edata_screen() {
  vid_open_window(7, 22, 1, 78, text_attr());
  vid_printf_at(1, 1, "Specifications for electronic data and bar codes:");
  static const char* const labels[9] = {
      " Computer ............................", " Disk size ...........................",
      " Automation system ...................", " Format ..............................",
      " Location code .......................", " Starting bar code # for this order ..",
      " Bar code symbology ..................", " Personalized bar codes ..............",
      " Bar code label position ............."};
  for (int i = 0; i < ORD_EDATA_ITEMS; ++i)
    if (shown(i)) vid_printf_at(3 + i, 0, "%s", labels[i]);
  vid_printf_at(15, 64, "Reading .....");
  // The summaries and the choice lists read these tables, so the load has to come before
  // show_summaries. The blanks printed afterwards cover the 13 characters of the reading notice.
  ord_load_option_texts(edata_key());
  vid_printf_at(15, 64, "%13s", "");
  show_summaries();
  ord_legend(15, 0);
  // The cursor starts on the first item that still needs a value, so repeated ENTERs lead through
  // the open items. The audiovisual edition requires none and starts at the closing prompt.
  int at = av() ? kPrompt : first_missing(nullptr), result;
  for (;;) {
    // The arrow keys may step one past either end; the position is brought back into 0 to kPrompt
    // here, before it is used.
    if (at < 0) at = 0;
    if (at > kPrompt) at = kPrompt;
    if (!shown(at)) at = kPrompt;
    int key;
    if (at < kPrompt) {
      key = ord_item_key(3 + at, 15, 3 + at);
      if (key == EK_EMPTY) {
        item_dialog(at);
        show_summaries();
        // The cursor moves on even when the dialog was left with ESC; F10 finds whatever is still
        // missing.
        at = next_applying(at);
        continue;
      }
    } else {
      key = ord_closing_prompt(13, "AoI*FETUHP0");
    }
    if (key == EK_F10) {
      const char* notice = nullptr;
      int missing = av() ? kPrompt : first_missing(&notice);
      if (missing < kPrompt) {
        err_notice("%s", notice);
        at = missing;
        continue;
      }
      // A zero result returns to the screen with nothing committed. The audiovisual edition is not
      // offered a default.
      if (!av() && !ord_offer_default(5, ORD_SAVE_QUESTION)) continue;
      ord_commit(kBlock5, ORD_BLOCK_BYTES);
      ord_commit(OB_FIRST_BARCODE, 14);
      // This is step 4 of a CD-ROM order and step 5 of the others, so the next step is 5 or 6.
      ord_raise_next_step(ord_cd_list() ? 5 : 6);
      result = ORD_STEP_F10;
      break;
    }
    if (key == EK_ESC) {
      if (changed() && !ord_ask_cancel_changes()) continue;
      // Goes back to the committed bytes, not to the state before the order was opened, so bar
      // code choices committed by an earlier step survive.
      ord_restore(kBlock5, ORD_BLOCK_BYTES);
      ord_restore(OB_FIRST_BARCODE, 14);
      result = ORD_STEP_ESC;
      break;
    }
    switch (key) {
      case EK_UP:
        --at;
        // On a CD-ROM order the label row 8 is hidden: up from the prompt goes 9, 8, 7, and down
        // from item 7 goes 8, 9.
        if (!shown(at)) --at;
        break;
      case EK_DOWN:
        ++at;
        if (!shown(at)) ++at;
        break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = kPrompt; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
  ord_release_texts();
  vid_close_window();
  return result;
}

}  // namespace

int ord_step_edata_specs() {
  // The flags are derived again on each entry from the committed header, so options changed in an
  // earlier step take effect here.
  if (ord_cd_list()) {
    ord_derive_items_cd(&ord_committed);
  } else {
    ord_derive_package_items(&ord_committed);
    ord_derive_edata_items(&ord_committed);
  }
  return edata_screen();
}

// Nothing is derived here, because applies() and pockets() answer for the audiovisual edition
// without reading the flags.
int ord_step_edata_specs_av() { return edata_screen(); }
