// The configuration editor of the utilities program.
#include "programs/setup/setup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/platform.h"
#include "programs/print/lprint.h"
#include "programs/transmit/comline.h"
#include "services/colors.h"
#include "services/startup.h"

namespace {

// Holds MM/DD/YY, eight characters and the terminating zero. cfg_main fills it once, before the
// editor's heading prints it.
char date_text[9];
// Set as soon as a value in cfg_device differs from what it was. ESC asks for confirmation only
// when it is set, and F10 writes the device file only when it is set.
int changed;
// The code of the field the cursor is on. cfg_help and cfg_check_storage_group read it instead of
// taking a parameter, so run_screen must set it before either can run.
int field_code;

// Index i belongs to code 302 + i and to row 3 + i of the printer and modem screen. The last entry
// is only display text; cfg_restore_defaults sets the number 1024 on its own, so the two must be
// changed together.
const char* const defaults[5] = {"", "", "AT&FE1Q0V1", "ATH0Z", "1024"};

int role(int r) { return vid_role[r]; }

// Bounded copy, cut to fit.
void copy_text(char* dst, int size, const char* src) {
  // At most size - 1 characters are taken, which leaves room for the zero: with size 9, a
  // 12-character text is cut to 8. The size must be at least 1, or the subtraction wraps.
  size_t n = strnlen(src, static_cast<size_t>(size) - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

// The screen's fields in order; the last is the prompt field.
struct Field {
  // The code picks the case in field_value, check_field and cfg_help. Codes run in blocks by
  // screen: 0 to 7, 100 to 106, 202 to 208 and 302 to 307.
  int code;
  int row;
  int width;
  const char* options;
};

// For the first seven entries the code equals the index, and run_screen relies on that when it
// passes the loop index to field_value as a code. Reordering the rows would show values against
// the wrong labels.
const Field basic_fields[] = {
    {0, 1, 39, "AjkFETUDHNPQ10sTa789"},   {1, 2, 2, "#jklFETUDHNPQ10sTa789"},
    {2, 3, 1, "#jklFETUDHNPQ10sTa789"},   {3, 4, 6, "#jklFETUDHNPQ10sTa789"},
    {4, 5, 39, "AjkFETUDHNPQ10sTa789"},   {5, 6, 10, "ajkFETUDHNPQ10sTa789"},
    {6, 7, 7, "#jklFETUDHNPQ10sTa789/."}, {7, 9, 1, "AoI*XCETUDHNPQ10sTa789"},
};
// Each letter sits on row code - 97 and is kept in storage[code - 100]; check_field computes both
// from the code, so a row moved here must be moved there too.
const Field storage_fields[] = {
    {100, 3, 1, "AjkFETUDHNPQ10sTa689"}, {101, 4, 1, "AjkFETUDHNPQ10sTa689"},
    {102, 5, 1, "AjkFETUDHNPQ10sTa689"}, {103, 6, 1, "AjkFETUDHNPQ10sTa689"},
    {104, 7, 1, "AjkFETUDHNPQ10sTa689"}, {105, 8, 1, "AjkFETUDHNPQ10sTa689"},
    {106, 10, 1, "AoI*XCETUDHNPQ10sTa689"},
};
// In the order of the letters in cfg_device.storage: name i describes storage[i] and field 100 +
// i.
const char* const group_names[6] = {"Book specifications", "Key words and Dewey index",
                                    "Book number, ISBN, and LC indexes", "Book title data",
                                    "Book card-view data", "Programs"};
const char* const program_files[22] = {
    "QOBMENU.EXE",  "QOBSELC1.EXE", "QOBSELC2.EXE", "QOASELC2.EXE", "QOBSELS.EXE", "QOASELS.EXE",
    "QOBSELF.EXE",  "QOASELF.EXE",  "QOBEDIT.EXE",  "QOAEDIT.EXE",  "QOBEDIBC.EXE", "QOBMERGE.EXE", "QOAMERGE.EXE",
    "QOBEXIMP.EXE", "QOBORDER.EXE", "QOBORDCD.EXE", "QOAORDER.EXE", "QOBPRINT.EXE", "QOAPRINT.EXE",
    "QOBCOMM.EXE",  "QOBUTIL.EXE",  "QOBCONV.EXE"};
// The letter being tried, not yet stored. check_field sets it before the group check, because
// cfg_check_file_pair judges a missing hard drive copy by it.
char new_letter;
// Counts the names written to the report for the current group. It decides both the verdict and
// the height of the notice window.
int failures;
int16_t report_file;

// The work path can carry a leading '*', which is a mark and not part of the file name. Writing,
// reading back and deleting the report all go through here, so they agree on the name.
const char* report_name() { return cat_paths.work[0][0] == '*' ? cat_paths.work[0] + 1 : cat_paths.work[0]; }

// Looks a file up as a normal file; programs on this host carry no
// extension, so NAME.EXE is also found as NAME.
int find_file(const char* dir, const char* name, PlatFind* f) {
  // The leading '*' mark is dropped from the directory. No separator is put in, so the directory
  // must already end in a backslash or a colon, as cfg_add_backslash leaves it.
  char path[CAT_PATH + 16];
  snprintf(path, sizeof path, "%s%s", dir[0] == '*' ? dir + 1 : dir, name);
  if (plat_find_first(path, 0, f) == 0 && !(f->attrib & PLAT_ATTR_DIRECTORY)) return 1;
  size_t n = strlen(path);
  // The second try applies only to an upper-case .EXE ending: C:\QOB\QOBMENU.EXE is tried again as
  // C:\QOB\QOBMENU. A directory of that name is still refused.
  if (n > 4 && strcmp(path + n - 4, ".EXE") == 0) {
    path[n - 4] = 0;
    return plat_find_first(path, 0, f) == 0 && !(f->attrib & PLAT_ATTR_DIRECTORY);
  }
  return 0;
}

// A missing file and an empty one both give 0, so callers can test a minimum size without first
// testing that the file is there.
long cdrom_size(const char* name) {
  PlatFind f;
  return find_file(cfg_device.cdrom_dir, name, &f) ? static_cast<long>(f.size) : 0;
}

// Reduces the path to its bare name and looks for that name in the CD-ROM and the fixed-data
// directories. Result 1 means it is not on the CD-ROM, 2 not on the hard drive, 3 that time, date
// or size differ; the contents are not compared.
void cfg_check_file_pair(const char* path) {
  const char* name = txt_file_name_part(path);
  PlatFind cd, hd;
  int result = 0;
  if (!find_file(cfg_device.cdrom_dir, name, &cd)) result = 1;
  else if (!find_file(cfg_device.fixed_dir, name, &hd)) result = 2;
  else if (cd.dos_time != hd.dos_time || cd.dos_date != hd.dos_date || cd.size != hd.size) result = 3;
  // With R the programs read the CD-ROM, so a missing hard drive copy does no harm. A copy that is
  // there but differs is still reported, even for R.
  if (result == 0 || (result == 2 && new_letter == 'R')) return;
  prt_lprintf(report_file, "%s\n", name);
  failures++;
}

// Returns 1 when the letter may be changed. Needs field_code and new_letter set beforehand.
// Failing names go to the report file first, because the window's height depends on how many there
// are; the file is then read back to list them.
int cfg_check_storage_group() {
  failures = 0;
  report_file = Open(report_name(), -2);
  const CatalogPaths& p = cat_paths;
  switch (field_code) {
    case 100:
      cfg_check_file_pair(p.bookmisc);
      cfg_check_file_pair(p.cdromptr);
      break;
    case 101:
      for (const char* f : {p.keyword_ptr, p.keyword_idx, p.dewey_idx}) cfg_check_file_pair(f);
      break;
    case 102:
      for (const char* f : {p.bookno_idx, p.isbn_idx, p.lc_idx}) cfg_check_file_pair(f);
      break;
    case 103:
      cfg_check_file_pair(p.booktitl);
      cfg_check_file_pair(p.setfile_dat);
      // The set files are compared only when the CD-ROM copy reaches a minimum size. A CD-ROM
      // without SETFILE.IDX gives size 0, so the file is skipped instead of counting as a failure.
      if (cdrom_size("SETFILE.IDX") >= 120) cfg_check_file_pair(p.setfile_idx);
      // These two files are checked together or not at all: one below its minimum takes the other
      // out of the check as well.
      if (cdrom_size("SETFILE.BKX") >= 112 && cdrom_size("BOOKFILE.DAT") >= 10) {
        cfg_check_file_pair(p.setfile_bkx);
        cfg_check_file_pair(p.bookfile);
      }
      cfg_check_file_pair(p.avan);
      cfg_check_file_pair(p.avptr);
      cfg_check_file_pair(p.avix);
      cfg_check_file_pair(p.avset);
      break;
    case 104:
      cfg_check_file_pair(p.bookkit);
      break;
    // Code 105, the programs group, lands here.
    default:
      for (const char* f : {p.qobstop, p.qobtable, p.qoborder, p.qobver}) cfg_check_file_pair(f);
      for (const char* f : program_files) cfg_check_file_pair(f);
      break;
  }
  // The version file goes with the data groups except 104. Group 105 has already checked it above,
  // and a second check would list the name twice.
  if (field_code != 104 && field_code != 105) cfg_check_file_pair(p.qobver);
  Close(report_file);
  // The report stays on disk after this return; cfg_system_configuration deletes it when the
  // editor ends.
  if (failures == 0) return 1;
  // The window opens lower for each later group, from row 7 for code 100 to row 12 for code 105.
  // Six rows go to text and margins. Three failures at code 100 give height 9, rows 7 to 15; the
  // cap keeps the bottom at row 23 or above.
  const int top = field_code - 93;
  int height = failures + 6;
  if (height > 24 - top) height = 24 - top;
  vid_open_window(top, top + height - 1, 1, 78, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf(" Storage location cannot be changed, because the following file(s) either are\n missing from the "
             "CD-ROM, have not been installed on the hard drive, or do\n not match in the two locations:\n");
  const int16_t n = Open(report_name(), -1);
  char line[FIO_LINE_MAX + 1];
  int row = 4, col = 1;
  // Names run down from row 4 and then start a new column 16 to the right, at columns 1, 17, 33,
  // 49 and 65. At code 105 the capped height of 12 leaves rows 4 to 9, so five columns hold 30
  // names, enough for the 26 of that group.
  while (col < 66 && Lineinput(n, line) > 0) {
    vid_printf_at(row, col, "%s", line);
    if (++row > height - 3) {
      row = 4;
      col += 16;
    }
  }
  Close(n);
  vid_printf_at(height - 1, 1, "ENTER continues.  ");
  ent_field(-1, -1, 1, 1, "AcoI*XCETa2");
  const int key = ent_exit_code;
  vid_close_window();
  // Alt-F2 closes the notice and accepts the change in spite of the listed files; every other key
  // refuses it.
  return key == EK_ALT + EK_F2;
}

// Row is code - 199, which check_field uses to repaint a directory. The order also follows
// cfg_device_labels from index 3 on, so run_screen can number the labels without a table.
const Field dir_fields[] = {
    {202, 3, 39, "AjkFETUDHNPQ10sTa679"}, {203, 4, 39, "AjkFETUDHNPQ10sTa679"},
    {204, 5, 39, "AjkFETUDHNPQ10sTa679"}, {205, 6, 39, "AjkFETUDHNPQ10sTa679"},
    {206, 7, 39, "AjkFETUDHNPQ10sTa679"}, {207, 8, 39, "AjkFETUDHNPQ10sTa679"},
    {208, 10, 1, "AoI*XCETUDHNPQ10sTa679"},
};
const Field pm_fields[] = {
    {302, 3, 39, "#jklFETUDHNPQ10sT3a678/,"}, {303, 4, 39, "#jklFETUDHNPQ10sT3a678/,"},
    {304, 5, 39, "a~jkFETUDHNPQ10sT3a678"},   {305, 6, 39, "a~jkFETUDHNPQ10sT3a678"},
    {306, 7, 4, "#jklFETUDHNPQ10sT3a678"},    {307, 9, 1, "AoI*XCETUDHNPQ10sT3a678"},
};

// Returns the field inside cfg_device itself, so the same call serves reading and storing. Any
// code outside 202 to 206 gives the diskette text, so callers must test the range first.
char* dir_value(int code) {
  switch (code) {
    case 202: return cfg_device.cdrom_dir;
    case 203: return cfg_device.fixed_dir;
    case 204: return cfg_device.files_dir;
    case 205: return cfg_device.lists_dir;
    case 206: return cfg_device.temp_dir;
    default: return cfg_device.diskette;
  }
}

// Returns the live field, as dir_value does. Code 306 is a number and must not be passed here,
// since it would come back as the modem reset text.
char* pm_text(int code) {
  switch (code) {
    case 302: return cfg_device.printer_init;
    case 303: return cfg_device.printer_exit;
    case 304: return cfg_device.modem_init;
    default: return cfg_device.modem_reset;
  }
}

// A first character that is blank, a control code or the end of the text means no currency. The
// cast matters where char is signed: a byte such as 0x9C would otherwise be negative and count as
// none.
int has_currency() { return static_cast<unsigned char>(cfg_device.currency_name[0]) > ' '; }

// The value of a field as shown and preset ("" for none).
void field_value(int code, char* out, int size) {
  // Emptied first, so a code without a case, such as a prompt field, and a baud rate below 1200
  // both come out blank.
  out[0] = 0;
  switch (code) {
    case 0: copy_text(out, size, cfg_device.printer); break;
    case 1: snprintf(out, static_cast<size_t>(size), "%i", cfg_device.lines_per_page); break;
    // The port is kept from 0 and shown from 1, so a stored 0 reads as 1. check_field subtracts
    // again.
    case 2: snprintf(out, static_cast<size_t>(size), "%i", cfg_device.modem_port + 1); break;
    case 3:
      if (cfg_device.baud >= 1200) snprintf(out, static_cast<size_t>(size), "%li", static_cast<long>(cfg_device.baud));
      break;
    case 4: copy_text(out, size, cfg_device.phone); break;
    case 5: copy_text(out, size, cfg_device.currency_name); break;
    case 6: copy_text(out, size, cfg_device.currency_rate); break;
    case 306: snprintf(out, static_cast<size_t>(size), "%i", cfg_device.block_size); break;
    case 100: case 101: case 102: case 103: case 104: case 105:
      snprintf(out, static_cast<size_t>(size), "%c", cfg_device.storage[code - 100]);
      break;
    default:
      if (code >= 202 && code <= 207) copy_text(out, size, dir_value(code));
      if (code >= 302 && code <= 305) copy_text(out, size, pm_text(code));
      break;
  }
}

void store_text(char* dst, int size, const char* text) {
  // Leaving a field without altering it must not count as a change, or ESC would ask to cancel
  // changes that were never made.
  if (strcmp(dst, text) == 0) return;
  copy_text(dst, size, text);
  changed = 1;
}

void store_int16(int16_t* dst, int v) {
  if (*dst == v) return;
  *dst = static_cast<int16_t>(v);
  changed = 1;
}

int only_chars(const char* s, const char* allowed) {
  // An empty text passes, which is what lets optional fields be left blank.
  for (; *s; ++s)
    if (!isdigit(static_cast<unsigned char>(*s)) && !strchr(allowed, *s)) return 0;
  return 1;
}

int exists_file(const char* dir, const char* name) {
  PlatFind f;
  return find_file(dir, name, &f);
}

// Checks and stores what was typed into the field. Returns 1 when the
// field is done, 0 when it must be read again (the notice shown).
int check_field(int code, int key) {
  const bool esc = key == EK_ESC;
  char text[ENT_TEXT_MAX + 2];
  // Trimming, upper-casing and adding a backslash work on this copy, not on the entry routine's
  // own buffer.
  copy_text(text, sizeof text, ent_text);
  // Returning 1 on ESC lets run_screen go on to its ESC case instead of reading the field again.
  // Only values that fail are dropped this way; most fields store one that passes even on ESC,
  // which then brings up the cancel question.
  auto fail = [&](const char* notice) {
    if (esc) return 1;  // ESC drops the value without a notice
    err_notice("%s", notice);
    return 0;
  };
  switch (code) {
    case 0:
      txt_trim(txt_upper(text));
      store_text(cfg_device.printer, CFG_TEXT, text);
      return 1;
    case 1: {
      int v = atoi(text);
      if (text[0] == 0 || v < 27 || v > 99) return fail("27 to 99");
      store_int16(&cfg_device.lines_per_page, v);
      return 1;
    }
    case 2:
      // Only the first character counts. '2' - '1' stores 1 for the second port.
      if (text[0] != '1' && text[0] != '2') return fail("1 or 2");
      store_int16(&cfg_device.modem_port, text[0] - '1');
      return 1;
    case 3: {
      txt_trim(text);
      // Blank is stored as 0, which stands for no limit and is shown and written as blank again.
      // 1199 is refused and 1200 accepted.
      long v = text[0] ? atol(text) : 0;
      if (text[0] && v < 1200) return fail("at least 1200 or blank");
      if (cfg_device.baud != v) {
        cfg_device.baud = static_cast<int32_t>(v);
        changed = 1;
      }
      return 1;
    }
    case 4:
      txt_upper(text);
      store_text(cfg_device.phone, CFG_TEXT, text);
      return 1;
    case 5:
      if (strcmp(cfg_device.currency_name, text) == 0) return 1;
      store_text(cfg_device.currency_name, sizeof cfg_device.currency_name, text);
      vid_attribute(role(VID_ROLE_OTHER_FIELDS));
      // The rate on row 7 appears or disappears with the currency name. The format pads to the
      // field's seven columns, so an empty text erases the old rate.
      vid_printf_at(7, 37, "%-7.7s", has_currency() ? cfg_device.currency_rate : "");
      return 1;
    case 6: {
      // A second point is looked for behind the first: in 1.5.2 the search from 5.2 finds one and
      // the entry is refused. A blank rate passes.
      const char* dot = strchr(text, '.');
      if (!only_chars(text, ".") || (dot && strchr(dot + 1, '.'))) return fail("only one decimal point allowed");
      store_text(cfg_device.currency_rate, sizeof cfg_device.currency_rate, text);
      return 1;
    }
    case 302:
    case 303:
      if (!only_chars(text, ",")) return fail("digits and commas");
      store_text(pm_text(code), CFG_TEXT, text);
      return 1;
    case 304:
    case 305:
      store_text(pm_text(code), CFG_TEXT, text);
      return 1;
    case 306: {
      int v = atoi(text);
      if (v != 1024 && v != 128) return fail("1024 or 128");
      store_int16(&cfg_device.block_size, v);
      return 1;
    }
    default:
      break;
  }
  if (code >= 100 && code <= 105) {
    char* letter = &cfg_device.storage[code - 100];
    if (text[0] != 'R' && text[0] != 'H') return fail("enter R or H");
    // Typing the letter already in force skips the file check, so an untouched field costs no disk
    // access.
    if (text[0] == *letter) return 1;
    new_letter = text[0];
    // The check comes before the letter is stored, so a refusal leaves the old setting in place.
    // After ESC the field still counts as done.
    if (!cfg_check_storage_group()) return esc ? 1 : 0;
    // Both notes are 12 characters long, so either one fully covers the other.
    vid_printf_at(code - 97, 43, "%s", new_letter == 'R' ? "(CD-ROM)    " : "(hard drive)");
    *letter = new_letter;
    changed = 1;
    return 1;
  }
  if (code >= 202 && code <= 207) {
    txt_trim(text);
    cfg_add_backslash(text, sizeof text);
    // 40 characters: a 39-character directory and the backslash added.
    vid_printf_at(code - 199, 37, "%-40.40s", text);
    if (strcmp(text, dir_value(code)) == 0) return 1;
    // The diskette drive is stored without a lookup, so no diskette has to be in it.
    if (code == 207) {
      store_text(dir_value(code), CFG_TEXT, text);
      return 1;
    }
    // A changed directory is given up on ESC before any disk lookup, and the stored one stays.
    if (esc) return 1;
    if (!cfg_dir_exists(text)) return fail(code == 202 ? "drive/directory not found" : "directory not found");
    // For the CD-ROM it is not enough that the directory exists: both programs must be found in
    // it, which catches a wrong disc or directory.
    if (code == 202 && (!exists_file(text, "QOBMENU.EXE") || !exists_file(text, "QOBUTIL.EXE")))
      return fail("programs not found");
    store_text(dir_value(code), CFG_TEXT, text);
  }
  return 1;
}

// One help window: its corners and its text. The line breaks in the text are set by hand, so a
// longer text needs a larger window too.
struct HelpText {
  int code, top, bottom, left, right;
  const char* text;
};

// Only fixed texts are here. The phone, currency rate, directory and diskette helps, and the
// warnings of codes 106, 208 and 307, are built in cfg_help.
const HelpText help_texts[] = {
    {0, 5, 12, 4, 74,
     " In most cases the printer name should be LPT1: (colon optional -- the\n printer may work better with, or "
     "without, the colon).  On a few\n systems the printer may be LPT2: or LPT3: (with or without a colon).\n\n Or, "
     "you may redirect printer output to a file, by specifying a file\n name such as C:REPORT.FIL (no colon).\n\n "
     "ENTER:  "},
    {1, 6, 11, 7, 72,
     " On most printers you should print 60 lines per page.\n\n On a few laser printers, you may need to print a "
     "smaller number,\n such as 40 or 50.\n\n ENTER:  "},
    {2, 7, 10, 15, 63,
     " Modem port number must be 1 or 2 (COM1 or COM2)\n depending on your hardware configuration.\n\n ENTER:  "},
    {3, 8, 11, 14, 64,
     " For newer modems, leave the baud rate blank.\n Older modems may need to be limited to 1200 baud.\n\n ENTER:  "},
    {5, 10, 15, 13, 66,
     " All prices are displayed and printed in U.S. dollars\n unless you specify another currency name and rate.\n "
     "Leave the currency name blank if you want all prices\n to appear in U.S. dollars.\n\n ENTER:  "},
    {7, 12, 16, 5, 74,
     " Use the up-arrow key to move to the parameter you wish to change.\n For help with any parameter, move to that "
     "parameter and press F1.\n When you are done, press F10 to save your changes, or ESC to cancel.\n\n ENTER:  "},
    // The six storage letters share one help.
    {100, 12, 16, 9, 69,
     " R: the programs read this group of files from the CD-ROM.\n H: they read the copies in the fixed-data "
     "directory on the\n    hard drive (the copies must match the CD-ROM's).\n\n ENTER:  "},
    {302, 7, 23, 14, 65,
     " Printer initialization codes are optional.  For\n Epson-compatible printers, the following may\n ensure "
     "proper formatting:\n\n           27,67,66,18\n\n 27,67,66 sets the printer to 66 lines per page and\n "
     "declares top of form.  18 sets the printer to 10\n characters per inch (80 characters per line).  For\n "
     "printers which are not Epson-compatible, check the\n appendix of your printer manual.\n\n Printer codes "
     "must be entered in their numeric\n form (ASCII codes), separated by commas.  For\n example, ESC \"C\" 66 "
     "becomes 27,67,66.\n\n ENTER:  "},
    {303, 8, 22, 12, 67,
     " Printer exit codes are optional.  For Epson-compatible\n printers, the following resets the printer to 10\n "
     "characters per inch (80 characters per line):\n\n           18\n\n To reset to 17 characters per inch (132 "
     "characters per\n line), use 15 instead of 18.  For printers which are\n not Epson-compatible, check  your "
     "printer manual.\n\n Printer codes must be entered in their numeric form\n (ASCII codes), as above.  "
     "Multiple codes must be\n separated by commas.\n\n ENTER:  "},
    {304, 9, 19, 7, 72,
     " For most modems include the following commands:\n\n      AT  get the modem's ATtention\n      &F  set modem "
     "to factory defaults\n      E1  enable echo\n      Q0  enable return codes\n      V1  verbal return codes\n\n "
     "Additional commands may be suggested by your modem manufacturer.\n\n ENTER:  "},
    {305, 10, 16, 12, 67,
     " For most modems use the following disconnect sequence:\n\n      AT  attention\n      H0  hang up the phone\n   "
     "   Z   reset the modem\n\n ENTER:  "},
    {306, 11, 15, 9, 70,
     " This parameter determines whether files will be transmitted\n in blocks of 1024 or 128 bytes.  1024 is "
     "preferable unless\n the phone line is noisy, in which case 128 may be necessary.\n\n ENTER:  "},
};

void help_key(int prompt) { ent_field(-1, -1, 1, 0, prompt ? "AoI*FETUHP" : "AoI*FET"); }

// Picks the help by field_code, shows it and waits for a key. Each path closes as many windows as
// it opened, so the settings window is on top again afterwards.
void cfg_help() {
  const int bg = role(VID_ROLE_MSG_BACKGROUND);
  const int code = field_code;
  // These are the prompt fields of the screens other than the basic one. run_screen also shows
  // this warning once on entry to such a screen.
  if (code == 106 || code == 208 || code == 307) {
    vid_open_window(code == 307 ? 12 : 13, code == 307 ? 16 : 17, 2, 76, bg);
    // In printed text, 16 followed by an attribute byte changes the colour. Adding 0x80 sets the
    // blink bit of a DOS text attribute, and the second pair puts the plain colour back.
    vid_printf(" %c%cDo not change anything on this screen unless you know what you are doing.%c%c\n\n For help "
               "with any parameter, move to that parameter and press F1.\n\n ENTER:  ",
               16, bg | 0x80, 16, bg);
    help_key(1);
    vid_close_window();
    return;
  }
  if (code == 4) {
    // The help is split in two windows so that rows 6 to 8 between them stay uncovered, which
    // keeps the phone number in view while it is explained. Hence the two closes below.
    vid_open_window(4, 5, 11, 67, bg);
    vid_printf(" Enter the number of the telephone monitoring system at\n Varnock Library Resources.");
    vid_open_window(9, 21, 11, 67, bg);
    vid_printf("%s%s",
               " If you need to dial 9 for an outside line, precede the\n phone number with 9 and two commas.\n\n If "
               "you need to suppress Call Waiting, precede the phone\n number with 1170 and two commas.\n\n",
               " Each comma in the dialing sequence generates a 2-second\n pause between digits when the number is "
               "dialed.\n\n For pulse (rotary) dialing, precede the phone number\n with P.\n\n ENTER:  ");
    help_key(0);
    vid_close_window();
    vid_close_window();
    return;
  }
  if (code == 6) {
    vid_open_window(11, 13, 15, 63, bg);
    vid_printf(" Enter the number of %s per U.S. dollar.\n\n ENTER:  ", cfg_device.currency_name);
  } else if (code >= 202 && code <= 206) {
    vid_open_window(11, 23, 1, 78, bg);
    vid_printf(" You must specify drives/subdirectories which exist on your hardware.  These\n directories are used "
               "by the system as follows:\n\n");
    vid_printf("     CD-ROM directory:  The drive letter of your CD-ROM, followed by a colon.\n Fixed-data directory:  "
               "Files copied to your hard drive from the CD-ROM.\n       File directory:  Various dynamic files such "
               "as %s.\n       List directory:  The list files 1001.LST, etc.\n  Temporary directory:  Files created "
               "temporarily and later erased.\n\n",
               txt_file_name_part(cat_paths.qobhead));
    vid_printf(" The fixed-data directory, file directory, list directory, and temporary\n directory must be on your "
               "hard drive.\n\n ENTER:  ");
  } else if (code == 207) {
    // 0xAB and 0xAC are the one-half and one-quarter signs of the DOS character set, passed as
    // numbers so that the source holds no special characters.
    vid_open_window(12, 15, 15, 63, bg);
    vid_printf(" A:\\ or B:\\ depending which drive accommodates\n the diskette size (3%c\" or 5%c\") you wish to "
               "use.\n\n ENTER:  ",
               0xAB, 0xAC);
  } else {
    const HelpText* h = nullptr;
    // Codes 100 to 105 are looked up as 100, the entry they share.
    const int shared = code >= 100 && code <= 105 ? 100 : code;
    for (const HelpText& t : help_texts)
      if (t.code == shared) h = &t;
    // Leaves before a window is opened, so there is nothing to close for a code without help.
    if (!h) return;
    vid_open_window(h->top, h->bottom, h->left, h->right, bg);
    vid_put_text(h->text);
  }
  help_key(code == 7);
  vid_close_window();
}

// shift-F3: offers the printer and modem defaults.
void cfg_restore_defaults() {
  const int bg = role(VID_ROLE_MSG_BACKGROUND);
  const char* current[5] = {cfg_device.printer_init, cfg_device.printer_exit, cfg_device.modem_init,
                            cfg_device.modem_reset, nullptr};
  bool differs[5];
  bool any = false;
  // The inner assignment runs for each i, because |= does not stop at the first difference as ||
  // would. The display below needs all the flags, not just the sum.
  for (int i = 0; i < 4; ++i) any |= differs[i] = strcmp(current[i], defaults[i]) != 0;
  any |= differs[4] = cfg_device.block_size != 1024;
  if (!any) {
    vid_open_window(5, 8, 52, 73, bg);
    vid_printf(" Default settings are\n already in effect.\n\n ENTER:  ");
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
    return;
  }
  vid_open_window(3, 12, 52, 72, bg);
  vid_printf(" Default settings:\n\n");
  for (int i = 0; i < 5; ++i) {
    vid_printf("%c%c", 16, differs[i] ? bg | 0x80 : bg);
    if (i < 2) vid_printf(" (blank)%c%c\n", 16, bg);
    else vid_printf(i == 4 ? " %s%c%c\n\n" : " %s%c%c\n", defaults[i], 16, bg);
  }
  vid_printf(" Restore default\n settings (Y/N)?  ");
  ent_preset("N");
  ent_field(-1, -1, 1, 1, "NjkFET");
  // A Y left in the field does not count when the entry was ended with ESC.
  const bool yes = ent_text[0] == 'Y' && ent_exit_code != EK_ESC;
  vid_close_window();
  if (!yes) return;
  vid_attribute(role(VID_ROLE_OTHER_FIELDS));
  // Painted after the question window is closed, so that the row and column refer to the settings
  // window. Padding to 39 columns wipes out longer old values.
  for (int i = 0; i < 5; ++i) vid_printf_at(3 + i, 37, "%-39.39s", defaults[i]);
  for (int i = 0; i < 4; ++i) copy_text(pm_text(302 + i), CFG_TEXT, defaults[i]);
  cfg_device.block_size = 1024;
  changed = 1;
}

// N is preset and ESC counts as no, so a hasty key keeps the changes and the user stays on the
// screen.
int ask_cancel(int row) {
  vid_open_window(row, row, 27, 53, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf(" Cancel changes (Y/N)?  ");
  ent_preset("N");
  ent_field(-1, -1, 1, 1, "NjkFET");
  const bool yes = ent_text[0] == 'Y' && ent_exit_code != EK_ESC;
  vid_close_window();
  return yes;
}

void legend_line(int row, int col, const char* fmt) {
  const int f = role(VID_ROLE_FKEYS), in = role(VID_ROLE_INSTRUCTIONS);
  vid_locate(row, col);
  // The format must hold either four %c, filled with the key colour and then the instruction
  // colour, or none. A line without them goes through "%s" and is printed as it stands.
  if (strstr(fmt, "%c")) vid_printf(fmt, 16, f, 16, in);
  else vid_printf("%s", fmt);
}

void print_footer(int screen) {
  const int in = role(VID_ROLE_INSTRUCTIONS), ar = role(VID_ROLE_ARROWS);
  // The footer starts at row 11 or 12 depending on the screen. run_screen's cancel question and
  // the closing message use the same split, so these places must be changed together.
  const int bar = screen == CFG_SCREEN_BASIC || screen == CFG_SCREEN_PRINTER_MODEM ? 11 : 12;
  vid_printf_at(bar, 0, "%c%c%c", 16, in, 15);
  const char* alt_lines[4] = {"%c%calt-F6%c%c views basic settings.", "%c%calt-F7%c%c views storage location options.",
                              "%c%calt-F8%c%c views drive/directory settings.",
                              "%c%calt-F9%c%c views printer and modem settings."};
  const char* this_lines[4] = {"alt-F6 is this screen.", "alt-F7 is this screen.", "alt-F8 is this screen.",
                               "alt-F9 is this screen."};
  int row = bar;
  const char* pad = screen == CFG_SCREEN_PRINTER_MODEM ? "     " : "";
  if (screen != CFG_SCREEN_BASIC) {
    vid_locate(row++, 1);
    vid_printf("%s%c%c%c%c%c%c %c%c%c%c%c%c highlight.", pad, 16, ar, 27, 24, 16, in, 16, ar, 27, 25, 16, in);
  }
  char line[80];
  // The legend goes in as an argument, so its %c marks come through unchanged for legend_line to
  // fill in.
  snprintf(line, sizeof line, "%s%s", screen == CFG_SCREEN_PRINTER_MODEM ? "      " : " ", "%c%cF1%c%c views help.");
  legend_line(row++, 1, line);
  snprintf(line, sizeof line, "%s%s", pad, "%c%cF10%c%c saves changes.");
  legend_line(row++, 1, line);
  snprintf(line, sizeof line, "%s%s", pad, "%c%cESC%c%c cancels changes.");
  legend_line(row++, 1, line);
  if (screen == CFG_SCREEN_PRINTER_MODEM) legend_line(row, 1, "%c%cshift-F3%c%c restores default settings.");
  const int col = screen == CFG_SCREEN_PRINTER_MODEM ? 39 : 37;
  // Marks the current screen by its number, which needs the four screen numbers to be consecutive
  // and in the order of these lines.
  for (int i = 0; i < 4; ++i)
    legend_line(bar + i, col, i + CFG_SCREEN_BASIC == screen ? this_lines[i] : alt_lines[i]);
}

// Runs one screen; returns the exit key (ESC, F10) or the next screen
// number for an alt key.
int run_screen(int screen, const Field* fields, int count) {
  const int other = role(VID_ROLE_OTHER_FIELDS), names = role(VID_ROLE_FIELD_NAMES);
  const int value_col = screen == CFG_SCREEN_STORAGE ? 40 : 37;
  const int cancel_row = screen == CFG_SCREEN_BASIC || screen == CFG_SCREEN_PRINTER_MODEM ? 11 : 12;
  char value[ENT_TEXT_MAX + 1];
  if (screen == CFG_SCREEN_BASIC) {
    // Indexes into cfg_device_labels, which is ordered by the lines of the device file; that is
    // why they skip values belonging to the other screens.
    const int labels[7] = {9, 10, 13, 14, 17, 19, 20};
    for (int i = 0; i < 7; ++i) {
      vid_attribute(names);
      vid_printf_at(basic_fields[i].row, 0, "%34s:", cfg_device_labels[labels[i]]);
      field_value(i, value, sizeof value);
      vid_attribute(other);
      if (i != 6 || has_currency()) vid_printf_at(basic_fields[i].row, value_col, "%s", value);
    }
  } else if (screen == CFG_SCREEN_STORAGE) {
    vid_printf_at(1, 25, "%c%cData type%c%c:     Storage location:", 16, other, 16, names);
    for (int i = 0; i < 6; ++i) {
      const char letter = cfg_device.storage[i];
      vid_printf_at(3 + i, 0, "%34s:", group_names[i]);
      // Made into a string so that %-1.1s prints a blank for a zero letter instead of sending a
      // zero byte to the screen.
      char l[2] = {letter, 0};
      vid_printf_at(3 + i, 40, "%c%c%-1.1s%c%c", 16, other, l, 16, names);
      if (letter == 'R' || letter == 'H') vid_printf_at(3 + i, 43, "%s", letter == 'R' ? "(CD-ROM)" : "(hard drive)");
    }
  } else {
    vid_attribute(names);
    vid_printf_at(1, 0, "%34s:", cfg_device_labels[0]);
    vid_printf_at(2, 0, "%34s:", cfg_device_labels[1]);
    vid_attribute(other);
    vid_printf_at(1, value_col, "%s", QOB_PROGRAM_VERSION);
    vid_printf_at(2, value_col, "%i", cfg_device.param_count);
    // Directory labels are consecutive from 3. Zero here is a switch that selects pm_labels, whose
    // labels are scattered.
    const int first_label = screen == CFG_SCREEN_DIRECTORIES ? 3 : 0;
    const int pm_labels[5] = {11, 12, 15, 16, 18};
    for (int i = 0; i < count - 1; ++i) {
      vid_attribute(names);
      vid_printf_at(fields[i].row, 0, "%34s:",
                    cfg_device_labels[first_label ? first_label + i : pm_labels[i]]);
      field_value(fields[i].code, value, sizeof value);
      vid_attribute(other);
      vid_printf_at(fields[i].row, value_col, "%s", value);
    }
  }
  vid_attribute(names);
  print_footer(screen);
  // Starts on the prompt at the bottom, so F10 can be pressed at once and no value is touched
  // unless the user moves up. field_code has to be set before the help call below, which reads it.
  int idx = count - 1;
  field_code = fields[idx].code;
  if (screen != CFG_SCREEN_BASIC) cfg_help();
  int dir = 1;
  for (;;) {
    if (idx < 0) idx = 0;
    if (idx >= count) idx = count - 1;
    // The rate is visited only with a currency name.
    if (screen == CFG_SCREEN_BASIC && fields[idx].code == 6 && !has_currency()) idx += dir;
    const Field& f = fields[idx];
    field_code = f.code;
    int key;
    if (idx == count - 1) {
      vid_attribute(names);
      for (;;) {
        vid_printf_at(f.row, 11,
                      screen == CFG_SCREEN_STORAGE ? "%c%cF10%c%c OK, up-arrow change:     "
                                                   : "%c%cF10%c%c OK, up-arrow change:  ",
                      16, other, 16, names);
        ent_field(-1, -1, 1, 1, f.options);
        key = ent_exit_code;
        // ENTER alone does not leave the prompt; the user must choose to save, cancel, or move to
        // another field.
        if (key != EK_EMPTY && key != EK_ENTER) break;
        err_notice("F10 or up-arrow or ESC");
      }
      vid_printf_at(f.row, 11, "%c", VID_CLEAR_EOL);
    } else {
      vid_attribute(role(screen == CFG_SCREEN_STORAGE ? VID_ROLE_OTHER_FIELDS : VID_ROLE_CURRENT_FIELD));
      field_value(f.code, value, sizeof value);
      ent_preset("%s", value);
      ent_field(f.row, value_col, f.width, 0, f.options);
      // Kept in a local, because help and question windows read keys of their own and overwrite
      // ent_exit_code.
      key = ent_exit_code;
      // Runs for every exit key, so a value is stored before F10, a move or a change of screen
      // takes effect. When it fails the key is dropped and the same field is read again.
      int ok = check_field(f.code, key);
      // Takes the entry highlight off by repainting the values from the first row to the last
      // before the prompt. On the storage screen only column 40 is painted, which leaves the notes
      // beside the letters in their own colour.
      vid_paint_rect(fields[0].row, fields[count - 2].row, value_col, screen == CFG_SCREEN_STORAGE ? 40 : 99, other);
      vid_attribute(names);
      if (!ok) continue;
    }
    dir = 1;
    switch (key) {
      case EK_F1: cfg_help(); break;
      case EK_ESC:
        // Answering no falls back into the loop on the same field. With nothing changed, ESC
        // leaves without asking.
        if (!changed || ask_cancel(cancel_row)) return EK_ESC;
        break;
      case EK_UP:
      case EK_SHIFT_TAB: idx--; dir = -1; break;
      case EK_DOWN:
      case EK_TAB:
      case EK_ENTER:
      case EK_EMPTY: idx++; break;
      case EK_HOME:
      case EK_PGUP: idx = 0; break;
      case EK_END:
      case EK_PGDN: idx = count - 1; break;
      case EK_F10: return EK_F10;
      case EK_SHIFT + EK_F3:
        if (screen == CFG_SCREEN_PRINTER_MODEM) cfg_restore_defaults();
        break;
      default:
        // Subtracting EK_ALT and '0' turns alt-F6 to alt-F9 straight into screen numbers, so key
        // codes and CFG_SCREEN_ values must stay in step. The key of the current screen does
        // nothing.
        if (key >= EK_ALT + EK_F6 && key <= EK_ALT + EK_F9 && key - EK_ALT - '0' != screen)
          return key - EK_ALT - '0';
        break;
    }
  }
}

}  // namespace

void cfg_add_backslash(char* text, int size) {
  size_t n = strlen(text);
  if (n == 0 || text[n - 1] == ':' || text[n - 1] == '\\') return;
  // Backslash and zero need two more bytes; without room for both the text is left alone.
  if (n + 2 > static_cast<size_t>(size)) return;
  text[n] = '\\';
  text[n + 1] = 0;
}

// Returns 1 when the path names an existing directory or a ready drive, with or without the '*'
// mark and a closing backslash.
int cfg_dir_exists(const char* path) {
  if (*path == '*') ++path;
  if (path[0] == ':') return 0;
  const char* colon = strchr(path, ':');
  // A colon may stand only in second place: C:\QOB has it at index 1 and goes on, AB:\QOB has it
  // at 2 and is refused.
  if (strlen(path) > 2 && colon && colon - path >= 2) return 0;
  char p[CAT_PATH];
  copy_text(p, sizeof p, path);
  size_t n = strlen(p);
  if (n > 0 && p[n - 1] == '\\') p[--n] = 0;
  if (n == 0) return 0;
  PlatFind f;
  if (n == 2 && p[1] == ':') {
    // A drive alone. DOS finds its \NUL device on every ready drive; the
    // host's directory search holds no devices, so a drive is ready here
    // when it is mapped and its root is there (the host layer opens no
    // directory: one that is there is refused as "access denied").
    if (!std::isalpha(static_cast<unsigned char>(p[0])) || plat_drive_root(p[0]).empty()) return 0;
    char root[4] = {p[0], ':', '\\', 0};
    int h = plat_open(root, PLAT_O_READ);
    if (h >= 0) {
      plat_close(h);
      return 1;
    }
    return plat_file_class(h) == PLAT_ERR_ACCESS;
  }
  // Asking for directories also brings up normal files, so each match has its attribute tested
  // before it counts.
  if (plat_find_first(p, PLAT_ATTR_DIRECTORY, &f) != 0) return 0;
  do {
    if (f.attrib & PLAT_ATTR_DIRECTORY) return 1;
  } while (plat_find_next(&f) == 0);
  return 0;
}

// Writes one setting per line in a fixed order, each followed by its label. The line number also
// indexes cfg_device_labels, so a new setting means changing the count, the switch and the labels
// together. param_count is set first because it is itself the second line.
void cfg_write_device_file(const char* name) {
  cfg_device.param_count = 21;
  const int16_t n = Open(name, -2);
  const DeviceConfig& c = cfg_device;
  for (int line = 0; line < 21; ++line) {
    switch (line) {
      case 0: prt_lprintf(n, "%s", QOB_PROGRAM_VERSION); break;
      case 1: prt_lprintf(n, "%i", c.param_count); break;
      // The precision stops after the six letters, whatever follows them in memory.
      case 2: prt_lprintf(n, "%-6.6s", c.storage); break;
      case 3: prt_lprintf(n, "%s", c.cdrom_dir); break;
      case 4: prt_lprintf(n, "%s", c.fixed_dir); break;
      case 5: prt_lprintf(n, "%s", c.files_dir); break;
      case 6: prt_lprintf(n, "%s", c.lists_dir); break;
      case 7: prt_lprintf(n, "%s", c.temp_dir); break;
      case 8: prt_lprintf(n, "%s", c.diskette); break;
      case 9: prt_lprintf(n, "%s", c.printer); break;
      case 10: prt_lprintf(n, "%i", c.lines_per_page); break;
      case 11: prt_lprintf(n, "%s", c.printer_init); break;
      case 12: prt_lprintf(n, "%s", c.printer_exit); break;
      case 13: prt_lprintf(n, "%i", c.modem_port + 1); break;
      case 14:
        // Without a rate only the value is left out. The line and its label are still written, so
        // the settings after it keep their line numbers.
        if (c.baud >= 1200) prt_lprintf(n, "%li", static_cast<long>(c.baud));
        break;
      case 15: prt_lprintf(n, "%s", c.modem_init); break;
      case 16: prt_lprintf(n, "%s", c.modem_reset); break;
      case 17: prt_lprintf(n, "%s", c.phone); break;
      case 18: prt_lprintf(n, "%i", c.block_size); break;
      case 19: prt_lprintf(n, "%s", c.currency_name); break;
      default: prt_lprintf(n, "%s", c.currency_rate); break;
    }
    Ltab(n, 40);
    prt_lprintf(n, "%s\n", cfg_device_labels[line]);
  }
  Close(n);
}

// Runs the screens in turn until ESC or F10. Each screen gets a fresh window; edits collect in
// cfg_device across screens, so one F10 saves them all.
void cfg_system_configuration() {
  vid_attribute(7);
  vid_clear_window();
  vid_printf_at(0, 0, "%c%c%c QOBDEV -- MAINTAIN SYSTEM CONFIGURATION", 16, role(VID_ROLE_INSTRUCTIONS), 14);
  vid_printf_at(0, 71, "%s\n%c%c\n", date_text, 16, 7);
  int screen = CFG_SCREEN_BASIC;
  changed = 0;
  int key;
  for (;;) {
    vid_open_window(2, screen == CFG_SCREEN_BASIC ? 16 : 17, 1, 78, role(VID_ROLE_FIELD_NAMES));
    switch (screen) {
      case CFG_SCREEN_STORAGE: key = run_screen(screen, storage_fields, 7); break;
      case CFG_SCREEN_DIRECTORIES: key = run_screen(screen, dir_fields, 7); break;
      case CFG_SCREEN_PRINTER_MODEM: key = run_screen(screen, pm_fields, 6); break;
      // Resetting screen as well keeps the tests on it after the loop true to what is displayed.
      default: screen = CFG_SCREEN_BASIC; key = run_screen(screen, basic_fields, 8); break;
    }
    if (key == EK_ESC || key == EK_F10) break;
    // Reached only when changing screens. On ESC or F10 the window stays open, since the loading
    // message is still printed in it; it is dropped at the end.
    vid_close_window();
    screen = key;
  }
  const bool short_form = screen == CFG_SCREEN_BASIC || screen == CFG_SCREEN_PRINTER_MODEM;
  vid_printf_at(short_form ? 11 : 12, 0, "%c", VID_CLEAR_EOW);
  vid_printf_at(screen == CFG_SCREEN_BASIC ? 14 : 15, 51, "Loading main program .....");
  // Must come before cat_init_paths, because the report's name is taken from cat_paths, which that
  // call may set anew.
  Kill(report_name());
  // ESC writes nothing. The write comes before the paths and version are set up again, so that
  // those steps run with the saved file in place.
  if (key == EK_F10 && changed) cfg_write_device_file();
  cat_init_paths();
  cat_read_version_file();
  vid_drop_window();
}

int cfg_main(int argc, char** argv) {
  cat_read_command_line(argc, argv);
  plat_set_critical_handler(err_critical_handler);
  PlatDateTime now;
  plat_now(&now);
  // Cuts each part to two digits, so a four-digit year keeps its last two and the text exactly
  // fills date_text.
  auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
  snprintf(date_text, sizeof date_text, "%02u/%02u/%02u", two(now.month), two(now.day), two(now.year));
  cfg_load_colors();
  cat_init_paths();
  cat_read_version_file();
  const int item = cat_arg_int(1, 6);
  // The second argument is read only for item 6. For other items sub is 3, which runs neither
  // editor, and control goes straight back to the menu.
  const int sub = item == 6 ? cat_arg_int(2, 3) : 3;
  if (sub == 1) cfg_system_configuration();
  else if (sub == 2) cfg_video_colors();
  Close(-1);
  vid_drop_all_windows();
  // Hands item and sub to QOBMENU together with the message chosen by cat_dne_flag. Files and
  // windows are put away first, as the menu builds its own screen.
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, item, sub, cat_no_dne_msg[cat_dne_flag]);
}
