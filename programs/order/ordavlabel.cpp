// Bar code label positions of an audiovisual order (item 8 of the
// automation specifications): a position text and an orientation for each
// of the seven media types, and the second label.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "programs/order/ordavblock.h"
#include "programs/order/ordblock.h"
#include "programs/order/ordframe.h"
#include "programs/order/ordsteps_av.h"

namespace {

// Edits a form of rows in which at picks the row and col picks the field, 0 for the position text
// and 1 for the orientation letter. Media rows come first, then the second label's row, then a
// prompt row that edits no stored field. Positions and orientations are written straight into the
// edit bytes, while the second label's type stays in a local variable until F10 stores it as a
// letter. The row index drives both the byte offsets and the screen rows, so its order must match
// kMedia.
const char* const kMedia[AV_LABEL_MEDIA] = {"Single cassette titles",
                                            "Multiple cassette (audio books) titles",
                                            "Compact discs",
                                            "Read-alongs",
                                            "Single VHS cassette titles",
                                            "Multiple VHS cassette titles",
                                            "Laserdisc titles"};
const char* const kSecondLabels[] = {"None", "Second bar code", "Bar code carrier label, number only"};

constexpr int kSecond = AV_LABEL_MEDIA;  // the second label's row index
constexpr int kPrompt = kSecond + 1;
constexpr int kSecondRow = 13, kPromptRow = 14, kLegendRow = 15;

char* b() { return ord_edit_bytes(); }
char* position(int i) { return b() + (i == kSecond ? AV_SECOND_POSITION : AV_LABEL_POSITIONS + AV_LABEL_STRIDE * i); }
char* orientation(int i) { return b() + (i == kSecond ? AV_SECOND_ORIENTATION : AV_ORIENTATIONS + i); }
int row_of(int i) { return i == kSecond ? kSecondRow : 3 + i; }

// The orientation letter is shown as its word.
void show_orientation(int i) {
  char c = *orientation(i);
  // Padding to 10 columns, the length of "Horizontal", lets "Vertical" or a blank fully overwrite
  // the previous word.
  vid_printf_at(row_of(i), 67, "%-10s", c == 'H' ? "Horizontal" : c == 'V' ? "Vertical" : "");
}

void show_second(int type) {
  vid_printf_at(11, 1, " Second label (F2):  %-40s", kSecondLabels[type]);
  // The row is cleared before the type is tested, so a change to None leaves no old field on the
  // screen.
  vid_locate(kSecondRow, 0);
  vid_clear_to_col(78);
  if (type == 0) return;
  vid_printf_at(kSecondRow, 0, "  Second label position and orientation:");
  ord_print_field(kSecondRow, 42, position(kSecond), AV_LABEL_WIDTH);
  show_orientation(kSecond);
}

int choose_second(int type) {
  static const char* const texts[] = {"None", "Second bar code", "Bar code carrier label (number only)"};
  int k = ord_choose(12, -1, 20, 66, "", texts, 3, type);
  return k < 0 ? type : k;
}

}  // namespace

void ord_label_positions_av() {
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND], k = vid_role[VID_ROLE_FKEYS];
  vid_open_window(1, 16, 1, 78, bg);
  vid_printf(" Bar code label position:");
  vid_printf_at(2, 42, "Position:");
  vid_printf_at(2, 59, "Orientation (H/V):");
  for (int i = 0; i < AV_LABEL_MEDIA; ++i) {
    vid_printf_at(row_of(i), 1, "%38s:", kMedia[i]);
    ord_print_field(row_of(i), 42, position(i), AV_LABEL_WIDTH);
    show_orientation(i);
  }
  char stored = b()[AV_SECOND_LABEL];
  // A is not listed because it means None, as does any letter other than B and C. F10 writes the
  // reverse, 'A' + type, so type 2 is stored as C.
  int type = stored == 'B' ? 1 : stored == 'C' ? 2 : 0;
  show_second(type);
  vid_printf_at(kLegendRow, 0, "%c%c %c%cF2%c%c specifies second label type.       %c%cF10%c%c saves and exits.      "
                               "%c%cESC%c%c cancels.%c%c%c",
                VID_ATTR, bg, VID_ATTR, k, VID_ATTR, bg, VID_ATTR, k, VID_ATTR, bg, VID_ATTR, k, VID_ATTR, bg,
                VID_ATTR, bg, VID_CLEAR_EOL);
  int at = 0, col = 0;
  for (;;) {
    // With no second label its row is skipped: moving down from the last media row sets at to 7
    // and lands on the prompt at 8.
    if (at == kSecond && type == 0) at = kPrompt;
    int key;
    if (at == kPrompt) {
      vid_printf_at(kPromptRow, 1, "%c%cF10%c%c done, up-arrow change:  ", VID_ATTR, k, VID_ATTR, bg);
      ent_field(-1, -1, 1, 0, "AoI*FETUHP20sT");
      key = ent_exit_code;
      vid_locate(kPromptRow, 1);
      vid_clear_to_col(40);
      if (key == EK_ENTER || key == EK_EMPTY) {
        err_notice("up-arrow or F10 or ESC");
        continue;
      }
    } else if (col == 0) {
      key = ent_fixed_field(position(at), row_of(at), 42, AV_LABEL_WIDTH, 0, "AjkFETUDRHNPQ20sTcR");
      if (key == EK_ENTER || key == EK_RIGHT || key == EK_CTRL + EK_RIGHT || key == EK_TAB) {
        col = 1;
        continue;
      }
    } else {
      char c = *orientation(at);
      // The entry field is one character wide at the start of the word, so the word is blanked
      // first or its tail would remain beside the field.
      vid_printf_at(row_of(at), 67, "%10s", "");
      ent_preset("%c", c == 'H' || c == 'V' ? c : ' ');
      int normal = vid_attribute(-1);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(row_of(at), 67, 1, 0, "AjkFETUDLHNPQ20sTcL/ ");
      vid_attribute(normal);
      key = ent_exit_code;
      char typed = ent_text[0] ? ent_text[0] : ' ';
      // ESC leaves the stored letter as it was. Other keys store H, V or a blank, and a different
      // character keeps the cursor in the field.
      if (key != EK_ESC) {
        if (typed != ' ' && typed != 'H' && typed != 'V') {
          show_orientation(at);
          err_notice("H for horizontal or V for vertical");
          continue;
        }
        *orientation(at) = typed;
      }
      show_orientation(at);
      if (key == EK_LEFT || key == EK_CTRL + EK_LEFT || key == EK_SHIFT_TAB) {
        col = 0;
        continue;
      }
      if (key == EK_ENTER || key == EK_TAB) {
        col = 0;
        ++at;
        continue;
      }
    }
    if (key == EK_F10) {
      b()[AV_SECOND_LABEL] = static_cast<char>('A' + type);
      break;
    }
    if (key == EK_ESC) break;
    switch (key) {
      case EK_F2:
        type = choose_second(type);
        show_second(type);
        break;
      case EK_UP:
        // Without a second label this goes to the last media row, since the skip at the top of the
        // loop would send kSecond straight back to the prompt.
        if (at == kPrompt) at = type ? kSecond : kSecond - 1;
        else if (at == kSecond) at = kSecond - 1;
        else if (at > 0) --at;
        break;
      case EK_DOWN:
        if (at < kPrompt) ++at;
        break;
      case EK_SHIFT_TAB:
        if (at > 0) --at;
        col = 1;
        break;
      case EK_HOME: case EK_PGUP: at = 0; break;
      case EK_END: case EK_PGDN: at = kPrompt; break;
      default: break;
    }
    if (at == kPrompt) col = 0;
  }
  vid_close_window();
}
