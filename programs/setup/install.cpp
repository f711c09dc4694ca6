// INSTALL: the program, its dialogs on the lists of earlier versions, the
// settings form and the discontinued-items note.
#include "programs/setup/install.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/setup/setup_common.h"
#include "services/listdir.h"

// Runs the installation from the first screen to the last, with its answers and findings gathered
// in the one shared state ins. ins_main looks at what is already on the hard disk, and the list
// format found there picks the dialog whose letter goes into ins.choice. The settings form then
// fixes the CD-ROM drive, and only after the disc's version file has been read are lists erased or
// converted and the new version built. The order matters: ins_old_format must run before
// ins_survey_lists, and the disc's paths are built after the form. Cancelling ends in ins_exit,
// while a conversion hands over to another program.
InstallState ins;

namespace {

// The version as the installer's texts show it: "6.1".
const char* version() { return "6.1"; }

// Reads vid_role at call time, so ins_set_attributes must have filled the table before any text is
// drawn with a role.
int role(int r) { return vid_role[r]; }

long file_size(const char* name) { return lst_file_size(name); }

// Each VID_ATTR is followed by the attribute it sets, and VID_LITERAL makes the next value print
// as a character: 24 and 25 are the up and down arrows of the PC character set. Arguments must
// stay in step with the eighteen %c of the format.
void key_help(int row) {
  vid_printf_at(row, 43, "%c%c%c%c%c%c %c%c%c%c%c%c highlight.     %c%cENTER%c%c selects.%c%c", VID_ATTR,
                role(VID_ROLE_ARROWS), VID_LITERAL, 24, VID_ATTR, vid_attribute(-1), VID_ATTR,
                role(VID_ROLE_ARROWS), VID_LITERAL, 25, VID_ATTR, vid_attribute(-1), VID_ATTR,
                role(VID_ROLE_FKEYS), VID_ATTR, vid_attribute(-1), VID_ATTR, vid_attribute(-1));
}

void banner() {
  vid_printf("\n                                MARLOWIND %-3.3s\n\n", version());
}

}  // namespace

// Takes the CD-ROM drive from the path the program was started by. "e:\INSTALL.EXE" gives "E:\"; a
// null, a bare name or a path without drive, colon and backslash leaves the default "D:\".
void ins_cdrom_dir_for(const char* argv0, char out[CFG_TEXT]) {
  std::snprintf(out, CFG_TEXT, "D:\\");
  if (argv0 && std::strlen(argv0) > 2 && argv0[1] == ':' && argv0[2] == '\\') {
    char c = argv0[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Only the letter is replaced, since the colon and backslash are already in place from the
    // default. A first character that is no letter leaves D.
    if (c >= 'A' && c <= 'Z') out[0] = c;
  }
}

// Fills eleven consecutive roles, starting at VID_ROLE_INSTRUCTIONS, from the table for the
// adapter in use. Both tables follow the order of the role numbers, so a role inserted among them
// needs an entry at the same place in each.
void ins_set_attributes() {
  static const uint8_t colour[11] = {63, 62, 62, 112, 30, 26, 112, 238, 110, 112, 10};
  static const uint8_t mono[11] = {7, 9, 15, 112, 7, 7, 112, 143, 7, 112, 7};
  vid_current_window();
  const uint8_t* a = vid_adapter_colour ? colour : mono;
  for (int i = 0; i < 11; i++) vid_role[VID_ROLE_INSTRUCTIONS + i] = a[i];
}

// The three paths are copies of ins.cdrom_dir as it is now. A later change of drive does not reach
// them until this runs again.
void ins_cdrom_paths() {
  std::snprintf(ins.bookmisc, sizeof ins.bookmisc, "%sBOOKMISC.DAT", ins.cdrom_dir);
  std::snprintf(ins.qobtable, sizeof ins.qobtable, "%sQOBTABLE.DAT", ins.cdrom_dir);
  std::snprintf(ins.qobver, sizeof ins.qobver, "%sQOBVER.DAT", ins.cdrom_dir);
}

// An empty id is how the caller learns of failure, so it is set before anything else is tried. The
// buffer holds six characters and the terminator.
void ins_read_catalog_id(char id[7]) {
  id[0] = 0;
  // A missing file is not created by looking at it.
  if (file_size(ins.qobver) < 0) return;
  char rec[8];
  int16_t n = Open(ins.qobver, 8, rec);
  // The count actually read goes along with the record, so that a short record can be told from a
  // whole one.
  int got = Get(n, 1);
  Close(n);
  cat_catalog_id_from(rec, got, id);
}

// ---------------------------------------------------------------------------
// The lists of the earlier version
// ---------------------------------------------------------------------------

namespace {

// The format code of a list file's header, 0 when it has no whole header.
int list_file_format(const char* name) {
  // A file that cannot be opened and one shorter than a header both give 0, which ranks below the
  // known codes when ins_old_format takes the highest.
  static ListHeader h;
  int fd = plat_open(name, PLAT_O_READ);
  if (fd < 0) return 0;
  long got = plat_read(fd, &h, sizeof h);
  plat_close(fd);
  return got == LST_HEADER_SIZE ? lst_header_format(&h) : 0;
}

// The source is a field inside a header and need not end in a null, so exactly six bytes are
// copied and the terminator is added. One character that is not a digit turns the whole id into
// "000000".
void six_digits_or_zero(const char* src, char id[7]) {
  std::memcpy(id, src, 6);
  id[6] = 0;
  if (!lst_digits(id, 6)) std::memcpy(id, "000000", 7);
}

}  // namespace

// Sets ins.format and ins.lists_id, which the survey, the choice of dialog and the final hand-over
// depend on. The oldest format and "000000" stand unless a file on the disk says otherwise.
void ins_old_format() {
  static ListHeader h;
  std::memcpy(ins.lists_id, "000000", 7);
  ins.format = LST_FORMAT_OLDEST;
  int fd = plat_open(ins.head, PLAT_O_READ);
  long got = 0;
  if (fd >= 0) {
    got = plat_read(fd, &h, sizeof h);
    plat_close(fd);
  }
  // A missing directory file leaves got at 0, and a truncated one gives a short count; both fall
  // through to the list files below.
  if (got == LST_HEADER_SIZE) {
    ins.format = lst_header_format(&h);
    const char* b = reinterpret_cast<const char*>(&h);
    // The id sits at byte 20 of a 3.0 header and at byte 36 of the others, so the format must be
    // known before it is picked out.
    six_digits_or_zero(b + (ins.format == LST_FORMAT_30 ? 20 : 36), ins.lists_id);
    return;
  }
  // Without a directory the list files tell their own layout: the 3.0 one
  // when any list has it, the current one when any has that.
  char pattern[INS_PATH];
  std::snprintf(pattern, sizeof pattern, "%sLISTS\\*.LST", ins.install_dir);
  PlatFind f;
  int seen = 0;
  for (int rc = plat_find_first(pattern, 0, &f); rc == 0; rc = plat_find_next(&f)) {
    char name[INS_PATH];
    // Twelve characters hold a full DOS name: eight, the dot and three.
    std::snprintf(name, sizeof name, "%sLISTS\\%.12s", ins.install_dir, f.name);
    int code = list_file_format(name);
    // The highest code found wins, whatever order the directory returns the files in. One newer
    // list among older ones therefore decides for all.
    if (code > seen) seen = code;
  }
  // Any other code leaves the oldest format in place. The id stays "000000" on this path, as only
  // the directory file supplies one.
  if (seen == LST_FORMAT_30 || seen == LST_FORMAT_CURRENT) ins.format = seen;
}

// Counts lists and items to estimate the conversion time, and decides whether the user is asked
// about old lists at all. It reads sizes only and opens no list, so ins.format must already be
// right for the item size.
void ins_survey_lists() {
  ins.list_files = ins.items = 0;
  ins.lists_exist = 0;
  // Items of a 3.0 list are 16 bytes, of later ones 32.
  const long item_size = ins.format == LST_FORMAT_30 ? 16 : LST_ENTRY_SIZE;
  char pattern[INS_PATH];
  PlatFind f;
  std::snprintf(pattern, sizeof pattern, "%sLISTS\\*.LST", ins.install_dir);
  for (int rc = plat_find_first(pattern, 0, &f); rc == 0; rc = plat_find_next(&f)) {
    ins.list_files++;
    ins.lists_exist = 1;
    // A file of 4095 bytes or less still counts as a list but adds no items. The header is taken
    // off before the division, and a partial item at the end is dropped.
    if (f.size > 4095) ins.items += static_cast<long>((f.size - LST_HEADER_SIZE) / item_size);
  }
  std::snprintf(pattern, sizeof pattern, "%sLISTS\\*.ODO", ins.install_dir);
  for (int rc = plat_find_first(pattern, 0, &f); rc == 0; rc = plat_find_next(&f)) {
    ins.lists_exist = 1;
    // These files have no header to subtract. They add items and make lists_exist true, but stay
    // out of list_files, the number the dialogs quote.
    if (f.size >= LST_HAND_SIZE) ins.items += static_cast<long>(f.size / LST_HAND_SIZE);
  }
  // Eighty items are reckoned to the minute, rounded down and held between 2 and 9999. So 1000
  // items give 12 minutes, while 100 items give 1, which is raised to 2.
  ins.minutes = ins.items / 80;
  if (ins.minutes < 2) ins.minutes = 2;
  if (ins.minutes > 9999) ins.minutes = 9999;
  char name[INS_PATH];
  std::snprintf(name, sizeof name, "%sFILES\\QOBPO.DAT", ins.install_dir);
  // The directory or the QOBPO.DAT file is enough on its own, so the user is asked even when no
  // list file is left.
  if (file_size(ins.head) >= 0 || file_size(name) >= 0) ins.lists_exist = 1;
}

// Offers no conversion, so the choice comes out as B or C and the A branch of ins_main is not
// reached from here.
void ins_choose_v2_lists() {
  const char* v = version();
  vid_open_window(2, 17, 1, 77, role(VID_ROLE_FIELD_NAMES));
  banner();
  vid_printf("     %-3.3s is an improved, enhanced, expanded MARLOWIND.  You are about to\n"
             "     begin the installation procedure for %-3.3s.\n\n", v, v);
  vid_printf("     Please note:  Installing %-3.3s will replace 2.0 and erase previously\n"
             "     saved lists.  Lists saved under %-3.3s can be carried forward to\n"
             "     future versions of MARLOWIND.\n\n", v, v);
  vid_printf("     Please choose an option:\n\n%c%c", VID_ATTR, role(VID_ROLE_OTHER_FIELDS));
  vid_printf_at(12, 12, "Erase version 2.0 lists");
  vid_printf_at(13, 12, "Cancel the installation");
  vid_attribute(role(VID_ROLE_FIELD_NAMES));
  key_help(15);
  int c = setup_run_options(12, 2, 10, 36, 10, 75);
  // Only the first option erases; any other result counts as a cancel.
  ins.choice = c == 0 ? 'B' : 'C';
  vid_close_window();
}

namespace {

// The dialogs of codes 16 and 32.
void choose_lists(int v3) {
  const char* v = version();
  // The window is shorter when there are no list files, because the paragraph on conversion is
  // then left out. The key help hangs two rows above this bottom.
  const int bottom = ins.list_files > 0 ? 22 : 15;
  vid_open_window(2, bottom, 1, 77, role(VID_ROLE_FIELD_NAMES));
  banner();
  vid_printf("      %-3.3s is an improved, enhanced, expanded MARLOWIND.  You are about\n"
             "      to begin the installation process for MARLOWIND %-3.3s.\n\n", v, v);
  if (ins.list_files > 0) {
    const int one = ins.list_files == 1;
    const char* word = one ? "list" : "lists";
    const char* these = one ? "this list" : "these lists";
    if (v3) {
      vid_printf("      Important:  Your computer contains %li Version 3.0 title %s.\n"
                 "      If desired, you can convert %s to Version %-3.3s.  You will\n"
                 "      need your 3.0 CD-ROM to do so.  A complete conversion could\n"
                 "      take up to %li minutes, depending on your computer hardware.\n",
                 ins.list_files, word, these, v, ins.minutes);
      vid_printf("      To shorten conversion time, cancel this installation and delete\n"
                 "      any unnecessary version 3.0 lists, then proceed with installation\n"
                 "      of Version %-3.3s.\n", v);
    } else {
      vid_printf("      Important:  Your computer contains %li title %s from earlier\n"
                 "      MARLOWIND versions.  If desired, you can convert %s to\n"
                 "      Version %-3.3s.  A complete conversion could take up to %li minutes,\n"
                 "      depending on your computer hardware.  To shorten conversion time,\n",
                 ins.list_files, word, these, v, ins.minutes);
      vid_printf("      cancel this installation, delete any unnecessary lists using the\n"
                 "      CD-ROM from your earlier MARLOWIND version, then proceed with\n"
                 "      installation of Version %-3.3s.\n", v);
    }
  }
  vid_printf("\n      Please choose an option:\n\n");
  // The row is taken from the cursor after the text has been written, because the length of that
  // text varies. The option bar has to start on exactly this row.
  const int first = vid_cursor_row();
  vid_attribute(role(VID_ROLE_OTHER_FIELDS));
  if (v3)
    vid_printf("      Install %-3.3s and convert 3.0 lists to %-3.3s -- up to %li minutes\n"
               "      Install %-3.3s and erase all 3.0 lists\n      Cancel this installation",
               v, v, ins.minutes, v);
  else
    vid_printf("      Install %-3.3s and convert earlier lists to %-3.3s -- up to %li minutes\n"
               "      Install %-3.3s and erase all earlier lists\n      Cancel this installation",
               v, v, ins.minutes, v);
  vid_attribute(role(VID_ROLE_FIELD_NAMES));
  key_help(bottom - 2);
  int c = setup_run_options(first, 3, 5, v3 ? 68 : 71, first - 2, 75);
  // Option 0 converts, 1 erases, and any other result cancels. ins_main tests these letters, so a
  // reordering of the printed options must be matched here.
  ins.choice = c == 0 ? 'A' : c == 1 ? 'B' : 'C';
  vid_close_window();
}

}  // namespace

void ins_choose_v3_lists() { choose_lists(1); }
void ins_choose_old_lists() { choose_lists(0); }

// ---------------------------------------------------------------------------
// Settings form
// ---------------------------------------------------------------------------

namespace {

// Entry options by form line. The first five belong to the fields and the sixth to the proceed
// prompt, which has no width in the table below.
const char* const line_options[6] = {"A~jkFETDNQ10", "#jklFETUDHNPQ10sT", "#jklFETUDHNPQ10sT",
                                     "NjkFETUDHNPQ10sT", "NjkFETUDHNPQ10sT", "AoI*FETUHP10sT"};
const int line_width[5] = {1, 1, 6, 1, 1};

// Redraws one value from ins, clearing the columns first so that a shorter value leaves no remains
// of a longer one. The field-name attribute is set again at the end for whatever is written next.
void show_value(int line) {
  vid_attribute(role(VID_ROLE_OTHER_FIELDS));
  vid_locate(line, 32);
  vid_clear_to_col(40);
  switch (line) {
    case 0: vid_printf_at(0, 32, "%-1.1s", ins.cdrom_dir); break;
    // The port is stored from 0 and shown from 1, so a stored 0 appears as 1. ins_check_setting
    // does the reverse.
    case 1: vid_printf_at(1, 32, "%i", ins.cfg.modem_port + 1); break;
    case 2:
      if (ins.cfg.baud >= 1200) vid_printf_at(2, 32, "%li", static_cast<long>(ins.cfg.baud));
      break;
    case 3: vid_printf_at(3, 32, "%c", ins.dial9); break;
    case 4: vid_printf_at(4, 32, "%c", ins.call_waiting); break;
    default: break;
  }
  vid_attribute(role(VID_ROLE_FIELD_NAMES));
}

// Offers for editing the same text that show_value displays; a change of format in one belongs in
// the other too.
void preset(int line) {
  switch (line) {
    case 0: ent_preset("%-1.1s", ins.cdrom_dir); break;
    case 1: ent_preset("%i", ins.cfg.modem_port + 1); break;
    case 2:
      if (ins.cfg.baud >= 1200) ent_preset("%li", static_cast<long>(ins.cfg.baud));
      break;
    case 3: ent_preset("%c", ins.dial9); break;
    case 4: ent_preset("%c", ins.call_waiting); break;
    default: break;
  }
}

// The text a line shows now, as the check reads it.
void current_text(int line, char* out, size_t size) {
  out[0] = 0;
  switch (line) {
    case 0: std::snprintf(out, size, "%-1.1s", ins.cdrom_dir); break;
    case 1: std::snprintf(out, size, "%i", ins.cfg.modem_port + 1); break;
    case 2:
      // Only zero gives empty text here. A stored 300 is passed on as "300" and refused by the
      // check, though show_value leaves it blank.
      if (ins.cfg.baud != 0) std::snprintf(out, size, "%li", static_cast<long>(ins.cfg.baud));
      break;
    default: break;
  }
}

}  // namespace

// Checks a line's text and stores it in one step. It returns 1 when the value was taken, and 0
// after a notice with the old setting untouched.
int ins_check_setting(int line, const char* text) {
  char t[16];
  std::snprintf(t, sizeof t, "%s", text);
  txt_trim(t);
  switch (line) {
    case 0: {
      char c = t[0];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      // Empty text fails as well, since its null lies below 'A'. The test of the second character
      // refuses entries such as "E:".
      if (c < 'A' || c > 'Z' || t[1] != 0) {
        err_notice("enter a drive letter A-Z");
        return 0;
      }
      std::snprintf(ins.cdrom_dir, sizeof ins.cdrom_dir, "%c:\\", c);
      return 1;
    }
    case 1:
      if (std::strcmp(t, "1") != 0 && std::strcmp(t, "2") != 0) {
        err_notice("port number must be 1 or 2");
        return 0;
      }
      ins.cfg.modem_port = static_cast<int16_t>(t[0] - '1');
      return 1;
    case 2: {
      long baud = 0;
      for (const char* p = t; *p; p++) {
        if (*p < '0' || *p > '9') {
          baud = -1;
          break;
        }
        // Digits stop being added once the value reaches 10000000, so the largest result is
        // 99999999, which fits the 32-bit field. A character that is not a digit gives -1 instead,
        // which the minimum below refuses.
        if (baud < 10000000) baud = baud * 10 + (*p - '0');
      }
      if (t[0] && baud < 1200) {
        err_notice("baud rate must be at least 1200 or blank");
        return 0;
      }
      // A blank entry is stored as 0, meaning no limit was given, and show_value draws it as
      // blank.
      ins.cfg.baud = static_cast<int32_t>(t[0] ? baud : 0);
      return 1;
    }
    case 3:
      // Anything but Y or y, blank included, becomes N, so this line and the next cannot fail.
      ins.dial9 = (t[0] == 'Y' || t[0] == 'y') ? 'Y' : 'N';
      return 1;
    case 4:
      ins.call_waiting = (t[0] == 'Y' || t[0] == 'y') ? 'Y' : 'N';
      return 1;
    default:
      return 1;
  }
}

// Shows the help for one form line, with 5 standing for the proceed prompt, and waits for an entry
// before removing it. That entry overwrites ent_text and ent_exit_code, so the form must have
// taken what it needs from them first.
void ins_setting_help(int line) {
  static const struct {
    int top, bottom, left, right;
    const char* text;
  } help[6] = {
      {4, 7, 32, 64, " Key in the drive letter of your\n CD-ROM device, probably D or E.\n\n ENTER:  "},
      {5, 13, 32, 72,
       " Key in 1 or 2 depending on whether your\n modem is connected to COM1 or COM2.\n\n"
       " The communications port number can also\n be changed in the main program using\n"
       " the Utilities option, \"Maintain system\n configuration\".\n\n ENTER:  "},
      {6, 15, 32, 67,
       " For newer modems, leave the baud\n rate blank.  Older modems may need\n to be limited to 1200 baud.\n\n"
       " The baud rate can also be changed\n in the main program using the\n Utilities option, \"Maintain system\n"
       " configuration\".\n\n ENTER:  "},
      {7, 16, 32, 75,
       " Key in Y if, on the phone line you plan to\n use for your modem, you need to dial 9 for\n an outside line.\n\n"
       " The phone number dialing sequence can also\n be changed in the main program using the\n"
       " Utilities option, \"Maintain system\n configuration\".\n\n ENTER:  "},
      {8, 18, 32, 78,
       " Key in Y if the phone line you plan to use\n for your modem is equipped with Call Waiting.\n"
       " Call Waiting must be suppressed whenever the\n modem is in use.\n\n"
       " The phone number dialing sequence can also\n be changed in the main program using the\n"
       " Utilities option, \"Maintain system\n configuration\".\n\n ENTER:  "},
      {9, 17, 12, 67,
       " Use the up-arrow key to move to the parameter you wish\n to change.  For help with any parameter, move to that\n"
       " parameter and press F1.\n\n When you are done, press F10 to save your changes and\n"
       " proceed with the installation, or ESC to cancel the\n installation.\n\n ENTER:  "},
  };
  if (line < 0 || line > 5) return;
  const auto& h = help[line];
  int w = vid_open_window(h.top, h.bottom, h.left, h.right, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf("%s", h.text);
  ent_field(-1, -1, 1, 0, "AoI*FET");
  // Closing is tied to this window having opened; otherwise the form underneath would be the one
  // to go.
  if (w != VID_NOT_OPENED) vid_close_window();
}

// Returns only through F10 with acceptable settings; ESC leaves the program. Each entry is stored
// in ins as the user leaves its line, so there is no separate saving step.
void ins_settings_form() {
  vid_open_window(2, 10, 1, 78, role(VID_ROLE_FIELD_NAMES));
  vid_printf(" Read CD-ROM files from drive:\n            Modem port number:\n              Modem baud rate:\n"
             "      Dial 9 for outside line:\n        Suppress call waiting:\n");
  for (int l = 0; l < 5; l++) show_value(l);
  const int ins_attr = role(VID_ROLE_INSTRUCTIONS), arr = role(VID_ROLE_ARROWS), fk = role(VID_ROLE_FKEYS);
  vid_printf_at(8, 0, "%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.", VID_CLEAR_EOL, VID_ATTR, arr, VID_LITERAL,
                24, VID_ATTR, ins_attr, VID_ATTR, arr, VID_LITERAL, 25, VID_ATTR, ins_attr);
  vid_printf_at(8, 22, "%c%cF1%c%c displays help.", VID_ATTR, fk, VID_ATTR, ins_attr);
  vid_printf_at(8, 46, "%c%cF10%c%c proceeds.", VID_ATTR, fk, VID_ATTR, ins_attr);
  vid_printf_at(8, 65, "%c%cESC%c%c cancels.", VID_ATTR, fk, VID_ATTR, ins_attr);
  vid_attribute(role(VID_ROLE_FIELD_NAMES));

  // Starts on the proceed prompt, below the five fields, so that a user content with the defaults
  // needs only F10.
  int line = 5;
  for (;;) {
    int key;
    if (line < 5) {
      preset(line);
      vid_attribute(role(VID_ROLE_CURRENT_FIELD));
      ent_field(line, 32, line_width[line], 0, line_options[line]);
      key = ent_exit_code;
      vid_attribute(role(VID_ROLE_FIELD_NAMES));
      // ESC skips the check, so a half-typed value cannot keep the user from cancelling. With any
      // other key, F1 included, a refused value is replaced by the stored one and the same line is
      // asked again.
      if (key != EK_ESC && !ins_check_setting(line, ent_text)) {
        show_value(line);
        continue;
      }
      show_value(line);
    } else {
      vid_printf_at(6, 1, "%c%cF10%c%c proceed, up-arrow change:  ", VID_ATTR, fk, VID_ATTR,
                    role(VID_ROLE_FIELD_NAMES));
      ent_field(-1, -1, 1, 0, line_options[5]);
      key = ent_exit_code;
      // ENTER moves down from a field, but on the prompt it neither moves nor proceeds, so
      // pressing it once too often does not start the installation.
      if (key == EK_ENTER) {
        err_notice("F1 or F10 or up-arrow or ESC");
        continue;
      }
    }
    switch (key) {
      case EK_F1:
        ins_setting_help(line);
        break;
      case EK_ESC:
        // No break is needed because ins_exit ends the program.
        ins_exit(0);
      case EK_UP:
      case EK_SHIFT_TAB:
        if (line > 0) line--;
        break;
      case EK_DOWN:
      case EK_TAB:
      case EK_ENTER:
        if (line < 5) line++;
        break;
      case EK_HOME:
      case EK_PGUP:
        line = 0;
        break;
      case EK_END:
      case EK_PGDN:
        line = 5;
        break;
      case EK_F10: {
        // Every field is checked, not only those visited.
        int bad = -1;
        for (int l = 0; l < 3 && bad < 0; l++) {
          char text[16];
          current_text(l, text, sizeof text);
          if (!ins_check_setting(l, text)) bad = l;
        }
        if (bad < 0) {
          vid_close_window();
          return;
        }
        line = bad;
        break;
      }
      default:
        break;
    }
  }
}

// Asks for consent before old lists are carried over. N is preset, and only a Y not ended by ESC
// goes on; everything else cancels while the old lists are still untouched.
void ins_note_discontinued() {
  vid_open_window(9, 18, 2, 77, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf(" NOTE:  Some items from the previous MARLOWIND version may no longer be\n"
             " available.  Titles, authors, and publishers will disappear from such items\n"
             " when the new version is installed.  Only the book numbers and the phrase\n"
             " \"not in current catalog\" will remain.\n\n");
  vid_printf(" So that you can identify these discontinued items, you should make printed\n"
             " copies of all lists, using the CD-ROM from your earlier MARLOWIND version,\n"
             " before installing the new version.\n\n");
  vid_printf(" Install new version (Y/N)?  ");
  ent_preset("N");
  ent_field(-1, -1, 1, 1, "NjkFET");
  int yes = ent_exit_code != EK_ESC && (ent_text[0] == 'Y' || ent_text[0] == 'y');
  vid_close_window();
  if (!yes) ins_exit(0);
}

// ---------------------------------------------------------------------------
// The program
// ---------------------------------------------------------------------------

void ins_exit(int completed) {
  // Both endings come through here and exit with code 0; completed changes only the message. Files
  // and windows are dropped before the screen is painted, so the text lands on a plain full
  // screen.
  Close(-1);
  vid_drop_all_windows();
  vid_paint_rect(0, vid_rows() - 1, 0, vid_cols() - 1, 7);
  vid_attribute(7);
  if (completed)
    vid_printf_at(21, 0, "Installation complete.  To run, type QOB from the %-3.3s> prompt.\n",
                  ins.batch_dirs[0]);
  else
    vid_printf_at(21, 0, "Installation cancelled.\n");
  vid_locate(23, 0);
  vid_cursor_visible(1);
  plat_exit(0);
}

// The steps up to the disc check only look and ask, so a cancel or an unusable disc before that
// point leaves the installed lists as they were.
int ins_main(int, char** argv) {
  std::memset(&ins, 0, sizeof ins);
  ins_cdrom_dir_for(argv[0], ins.cdrom_dir);
  // Installed before the first look at a drive, so that a DOS critical error there reaches this
  // handler.
  plat_set_critical_handler(err_critical_handler);
  setup_date_text(ins.date);
  ins_set_attributes();
  vid_attribute(7);
  vid_clear_window();
  vid_printf_at(0, 0, "%c%c%c Varnock Library Resources MARLOWIND Installation  version %s", VID_ATTR,
                role(VID_ROLE_INSTRUCTIONS), VID_CLEAR_EOL, QOB_PROGRAM_VERSION);
  // The date takes the title's colour, as the rest of the row does; what
  // the installer later writes on the screen itself is plain.
  vid_printf_at(0, 71, "%s\n\n", ins.date);
  vid_attribute(7);

  std::snprintf(ins.install_dir, sizeof ins.install_dir, "C:\\QOB\\");
  std::snprintf(ins.batch_dirs[0], sizeof ins.batch_dirs[0], "C:\\");
  std::snprintf(ins.batch_dirs[1], sizeof ins.batch_dirs[1], "C:\\QOB\\");
  // Taken from the drive as it is, before anything is created on it.
  ins.backup_number = ins_batch_exists() && !ins_tree_exists() ? ins_find_backup_number() : -1;
  ins_settings_defaults();
  std::snprintf(ins.head, sizeof ins.head, "%sFILES\\QOBHEAD.DAT", ins.install_dir);
  std::snprintf(ins.work, sizeof ins.work, "%sTEMP\\$$$$$$$$.1", ins.install_dir);
  // Needs ins.head and ins.install_dir from above, and gives the survey the format it counts by.
  ins_old_format();

  ins_survey_lists();
  // X means there was nothing to ask about. It matches neither A nor B below, so the build runs
  // with no conversion and no erasing.
  ins.choice = 'X';
  if (ins.lists_exist) {
    if (ins.format == LST_FORMAT_30)
      ins_choose_v3_lists();
    else if (ins.format == LST_FORMAT_CURRENT)
      ins_choose_old_lists();
    else
      ins_choose_v2_lists();
    if (ins.choice == 'C') ins_exit(0);
  }
  ins_settings_form();

  // The form may have changed the drive: the disc's paths are built now,
  // and a disc without its version file stops here, before any change.
  ins_cdrom_paths();
  ins_read_catalog_id(ins.new_id);
  // An empty id covers a missing file and one too short to hold an id; the size tells which of the
  // two is reported.
  if (ins.new_id[0] == 0) {
    // Reported as the record-file layer reports a file it cannot open or
    // read, without creating the missing file.
    if (file_size(ins.qobver) < 0) fio_fail(ins.qobver, "Open", "File not found");
    fio_fail(ins.qobver, "Get", "File too short");
  }

  if (ins.choice == 'A') {
    if (ins.lists_exist) ins_note_discontinued();
    // 3.0 lists go through a first phase with the old disc before the new version is built. Lists
    // in the current format skip it and go straight to the build.
    if (ins.format == LST_FORMAT_30) {
      ins_ask_old_cdrom();
      ins_make_tree();
      ins_convert_phase1();
    }
  } else if (ins.choice == 'B') {
    // Erasing comes before the build and after the disc check, so the lists are not lost to a disc
    // without a readable version file.
    ins_erase_lists();
  }
  ins_build();
  // Only a conversion goes on from here; for B and X the installation is complete.
  if (ins.choice != 'A') ins_exit(1);

  // The first phase had the old disc asked for, and the converter started below is read from the
  // same drive.
  if (ins.format == LST_FORMAT_30) ins_ask_new_cdrom();
  Close(-1);
  vid_drop_all_windows();
  char dir[16];
  std::snprintf(dir, sizeof dir, "%s", ins.install_dir);
  size_t n = std::strlen(dir);
  // DOS does not take a directory with a trailing backslash, so "C:\QOB\" becomes "C:\QOB". A root
  // such as "C:\" is three characters long and keeps its backslash, without which it would name
  // only the drive.
  if (n > 3) dir[n - 1] = 0;
  plat_chdir(dir);
  // The converter runs from the CD-ROM and learns the id of the old lists from the command line,
  // "000000" when none was found.
  Chain("%sQOBCONV %i %i %i DO_CONVERT %-6.6s FROM_INSTALL", ins.cdrom_dir, 99, 99, LST_FORMAT_CURRENT,
        ins.lists_id);
}
