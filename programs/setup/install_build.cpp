// INSTALL: the installation tree, the removal of older copies, QOBDEV.DAT
// and the start-up files QOB.BAT (with its shell form QOB.SH beside it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/print/lprint.h"
#include "programs/setup/install.h"
#include "programs/setup/setup.h"
#include "services/startup.h"

namespace {

// The vendor's order line, written behind the dialling prefixes.
constexpr char VENDOR_PHONE[] = "1-800-555-0100";

// ins_make_tree creates this set and ins_tree_exists checks it, so a name added here takes part in
// both. The names carry no final '\'.
const char* const subdirs[4] = {"FIXED", "FILES", "LISTS", "TEMP"};

// Cuts src to size - 1 bytes and ends dst with a zero. The size must be at least 1, since size - 1
// would wrap at 0, and the two buffers must not overlap.
void copy_text(char* dst, size_t size, const char* src) {
  size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// Tests by opening for reading, so a file that exists but cannot be opened counts as absent.
int file_there(const char* name) {
  int h = plat_open(name, PLAT_O_READ);
  if (h < 0) return 0;
  plat_close(h);
  return 1;
}

// The installation directory without its final '\' ("C:\QOB").
std::string install_dir_bare() {
  std::string d = ins.install_dir;
  // The length test keeps the '\' of a bare root: "C:\QOB\" becomes "C:\QOB", while "C:\" stays as
  // it is.
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

void ins_take_old_settings(const char* const* lines, int count) {
  // The old file is parsed into this scratch copy, so ins.cfg is untouched until the parameter
  // count has been accepted.
  DeviceConfig old;
  cfg_device_defaults(&old);
  // The texts are taken as they stand in the file (cut to 40 characters and
  // trimmed); the start-up reader's upper-casing and added backslash are not
  // the installer's. A line the file does not have leaves the default.
  char text[21][CFG_TEXT];
  // The entries of text start out uninitialised; one may be read only where seen is set or after
  // it has been filled below.
  bool seen[21] = {};
  int logical = 0;
  for (int i = 0; i < count && logical < 21; i++) {
    // This call moves logical on, and logical - 1 then indexes text and seen, so it has to come
    // before both.
    cfg_take_device_line(&old, &logical, lines[i]);
    char* t = text[logical - 1];
    std::snprintf(t, CFG_TEXT, "%.40s", lines[i]);
    txt_trim(t);
    seen[logical - 1] = true;
    // The parameter count is known once the second logical line is in. Leaving here has changed
    // nothing in ins, so the defaults stand.
    if (logical == 2 && (old.param_count < 18 || old.param_count > 21)) return;
  }
  // With fewer than two lines the parameter count was never tested, so nothing is taken.
  if (count < 2) return;
  DeviceConfig& c = ins.cfg;
  const struct {
    int line;
    char* value;
    size_t size;
  } texts[] = {{8, c.diskette, sizeof c.diskette},         {9, c.printer, sizeof c.printer},
               {11, c.printer_init, sizeof c.printer_init}, {12, c.printer_exit, sizeof c.printer_exit},
               {15, c.modem_init, sizeof c.modem_init},     {16, c.modem_reset, sizeof c.modem_reset},
               {19, c.currency_name, sizeof c.currency_name}, {20, c.currency_rate, sizeof c.currency_rate}};
  // The currency name and rate are cut to 10 and 7 characters.
  copy_text(text[19], sizeof text[19], old.currency_name);
  copy_text(text[20], sizeof text[20], old.currency_rate);
  // Lines that were not seen are skipped, so the default already in ins.cfg survives, and the
  // currency texts set just above are dropped in that case.
  for (const auto& t : texts)
    if (seen[t.line]) copy_text(t.value, t.size, text[t.line]);
  if (seen[10]) c.lines_per_page = old.lines_per_page;
  // The port number minus 1 is the port index; a number other than 1 or 2
  // is shown on the settings form, whose F10 check refuses it.
  if (seen[13]) {
    // "2" gives index 1. Text without a number gives 0 and so index -1, and so does a number
    // outside 0 to 9, such as "12".
    long port = std::strtol(text[13], nullptr, 10);
    if (port < 0 || port > 9) port = 0;
    c.modem_port = static_cast<int16_t>(port - 1);
  }
  if (seen[14]) c.baud = old.baud;
  if (!seen[17]) return;
  // Only the two dialling flags are taken from the telephone line.
  const char* p = old.phone;
  while (*p == ',') p++;
  // The prefixes are matched in the order ins_write_device_file writes them. With "9,,1170,,"
  // before the number, "9," sets dial9, the spare comma is skipped, and "1170," then sets
  // call_waiting.
  if (std::strncmp(p, "9,", 2) == 0) {
    ins.dial9 = 'Y';
    p += 2;
    while (*p == ',') p++;
  }
  if (std::strncmp(p, "1170,", 5) == 0) ins.call_waiting = 'Y';
}

// Works in layers: the general defaults, the installer's own values over them, then whatever an
// existing QOBDEV.DAT supplies. ins.install_dir must be set before the call.
void ins_settings_defaults() {
  DeviceConfig& c = ins.cfg;
  cfg_device_defaults(&c);
  copy_text(c.diskette, sizeof c.diskette, "A:\\");
  copy_text(c.printer, sizeof c.printer, "LPT1");
  c.lines_per_page = 60;
  // This is an index, so the default is port number 2.
  c.modem_port = 1;
  c.baud = 0;
  copy_text(c.modem_init, sizeof c.modem_init, "AT&FE1Q0V1");
  copy_text(c.modem_reset, sizeof c.modem_reset, "ATH0Z");
  ins.dial9 = ins.call_waiting = 'N';

  char name[INS_PATH];
  std::snprintf(name, sizeof name, "%sQOBDEV.DAT", ins.install_dir);
  if (!file_there(name)) return;
  static char lines[21][FIO_LINE_MAX + 1];
  const char* ptrs[21];
  int count = 0;
  int16_t n = Open(name, FIO_INPUT);
  // The count is tested first, so a longer file cannot write past the 21 buffers. Reading ends at
  // the first result that is not positive.
  while (count < 21 && Lineinput(n, lines[count]) > 0) {
    ptrs[count] = lines[count];
    count++;
  }
  Close(n);
  ins_take_old_settings(ptrs, count);
}

// ---------------------------------------------------------------------------
// The tree and the older copies
// ---------------------------------------------------------------------------

int ins_batch_exists() {
  char name[INS_PATH];
  for (const char* dir : ins.batch_dirs) {
    std::snprintf(name, sizeof name, "%sQOB.BAT", dir);
    if (file_there(name)) return 1;
  }
  return 0;
}

// Succeeds when the top directory and all four subdirectories are there; a partial tree counts as
// none.
int ins_tree_exists() {
  if (!cfg_dir_exists(ins.install_dir)) return 0;
  char name[INS_PATH];
  for (const char* sub : subdirs) {
    std::snprintf(name, sizeof name, "%s%s", ins.install_dir, sub);
    if (!cfg_dir_exists(name)) return 0;
  }
  return 1;
}

// A number must be free in both batch directories, because ins_backup_batch uses the same one for
// both. With QOB.000 in the first and QOB.001 in the second, the result is 2.
int ins_find_backup_number() {
  char name[INS_PATH];
  for (int nnn = 0; nnn <= 998; nnn++) {
    int used = 0;
    for (const char* dir : ins.batch_dirs) {
      std::snprintf(name, sizeof name, "%sQOB.%03i", dir, nnn);
      if (file_there(name)) used = 1;
    }
    if (!used) return nnn;
  }
  // Reached when 000 to 998 are all taken; 999 is the highest number that fits the three-digit
  // extension.
  return 999;
}

void ins_make_tree() {
  std::string top = install_dir_bare();
  // The result of plat_mkdir is ignored because the directory may already exist; the check that
  // follows decides. The top directory must come before the subdirectories inside it.
  plat_mkdir(top.c_str());
  if (!cfg_dir_exists(ins.install_dir)) err_system("Mkdir", top.c_str(), "Cannot create directory");
  for (const char* sub : subdirs) {
    char name[INS_PATH];
    std::snprintf(name, sizeof name, "%s%s", ins.install_dir, sub);
    plat_mkdir(name);
    if (!cfg_dir_exists(name)) err_system("Mkdir", name, "Cannot create directory");
  }
}

// Deletes by fixed names instead of emptying directories, so the user's lists in LISTS and their
// directory file QOBHEAD.DAT in FILES are left in place.
void ins_remove_old_files() {
  static const char* const data[] = {
      "BOOKMISC.DAT", "CDROMPTR.DAT", "KEYWORD.PTR",  "KEYWORD.IDX",  "DEWEY.IDX",   "BOOKNO.IDX",
      "ISBN.IDX",     "LC.IDX",       "BOOKTITL.DAT", "SETFILE.DAT",  "SETFILE.IDX", "SETFILE.BKX",
      "BOOKFILE.DAT", "AVTITL.DAT",   "AVAN.DAT",     "AVPTR.DAT",    "AVIX.IDX",    "AVTITL.IDX",
      "AVSET.IDX",    "BOOKKIT.DAT",  "QOBSTOP.DAT",  "QOBTABLE.DAT", "QOBORDER.DAT", "QOBVER.DAT"};
  static const char* const programs[] = {
      "INSTALL",  "CONVERT",  "QOBMENU",  "QOBSELC",  "QOBSELC1", "QOBSELC2", "QOASELC2", "QOBSELS",
      "QOASELS",  "QOBSELF",  "QOASELF",  "QOBEDIT",  "QOAEDIT",  "QOBEDIBC", "QOBMERGE", "QOAMERGE",
      "QOBEDIEX", "QOBEXIMP", "QOBORDER", "QOBORDCD", "QOAORDER", "QOBPRINT", "QOAPRINT", "QOBCOMM",
      "QOBUTIL",  "QOBCONV"};
  char name[INS_PATH];
  std::snprintf(name, sizeof name, "%sQOBCOLOR.DAT", ins.install_dir);
  Kill(name);
  for (const char* f : data) {
    std::snprintf(name, sizeof name, "%sFIXED\\%s", ins.install_dir, f);
    Kill(name);
  }
  // Programs on this host carry no extension; both forms are removed.
  for (const char* p : programs) {
    std::snprintf(name, sizeof name, "%sFIXED\\%s.EXE", ins.install_dir, p);
    Kill(name);
    std::snprintf(name, sizeof name, "%sFIXED\\%s", ins.install_dir, p);
    Kill(name);
  }
  std::snprintf(name, sizeof name, "%sFILES\\QOBPO.DAT", ins.install_dir);
  Kill(name);
}

// Needs a backup_number of 0 or more, which ins_build checks, and must run before
// ins_write_batch_files replaces QOB.BAT. A directory without a QOB.BAT is passed over.
void ins_backup_batch() {
  char from[INS_PATH], to[INS_PATH];
  for (const char* dir : ins.batch_dirs) {
    std::snprintf(from, sizeof from, "%sQOB.BAT", dir);
    std::snprintf(to, sizeof to, "%sQOB.%03i", dir, ins.backup_number);
    if (file_there(from)) Copy(from, to);
  }
}

// ---------------------------------------------------------------------------
// QOBDEV.DAT and the start-up files
// ---------------------------------------------------------------------------

void ins_write_device_file() {
  // Version, storage, directories, phone and block size are overwritten here; the other fields go
  // out as the settings left them.
  DeviceConfig& c = ins.cfg;
  copy_text(c.version, sizeof c.version, QOB_PROGRAM_VERSION);
  copy_text(c.storage, sizeof c.storage, "RRRRRR");
  copy_text(c.cdrom_dir, sizeof c.cdrom_dir, ins.cdrom_dir);
  std::snprintf(c.fixed_dir, sizeof c.fixed_dir, "%sFIXED\\", ins.install_dir);
  std::snprintf(c.files_dir, sizeof c.files_dir, "%sFILES\\", ins.install_dir);
  std::snprintf(c.lists_dir, sizeof c.lists_dir, "%sLISTS\\", ins.install_dir);
  std::snprintf(c.temp_dir, sizeof c.temp_dir, "%sTEMP\\", ins.install_dir);
  // With both flags 'Y' the text is "9,,1170,," followed by the number; with neither it is the
  // number alone. A later installation reads the flags back from these prefixes, so their order
  // and commas must match ins_take_old_settings.
  std::snprintf(c.phone, sizeof c.phone, "%s%s%s", ins.dial9 == 'Y' ? "9,," : "",
                ins.call_waiting == 'Y' ? "1170,," : "", VENDOR_PHONE);
  c.block_size = 1024;
  char name[INS_PATH];
  std::snprintf(name, sizeof name, "%sQOBDEV.DAT", ins.install_dir);
  // The write call is given just a file name, so the values have to be in cfg_device first.
  cfg_device = c;
  cfg_write_device_file(name);
}

namespace {

// The shell form of a DOS directory "X:\" on this host: the drive's
// variable, so that the drive map in force when the file runs applies.
std::string shell_quote(const std::string& s) {
  // Inside single quotes the shell takes characters literally, except the quote itself. Each one
  // therefore closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  std::string q = "'";
  for (char ch : s) {
    if (ch == '\'')
      q += "'\\''";
    else
      q += ch;
  }
  return q + "'";
}

// Sends the bytes one at a time without a format, so a '%' in the text needs no doubling. The cast
// keeps bytes above 127 from turning negative.
void raw(int16_t n, const std::string& text) {
  for (char ch : text) Lpchr(n, static_cast<unsigned char>(ch));
}

void write_shell_file(const char* name) {
  const char cd = ins.cdrom_dir[0];
  std::string drives;
  // When the CD-ROM directory is itself on C, the break ends the loop after the first pass and the
  // variable is not written twice.
  for (char letter : {'C', cd}) {
    char root[4] = {letter, ':', '\\', 0};
    std::string host = plat_host_path(root);
    std::string var = std::string("QOB_DRIVE_") + letter;
    // A value already in the environment wins; otherwise the host path found at installation is
    // used. The export passes the variable on to the menu program.
    drives += var + "=${" + var + ":-" + shell_quote(host) + "}\nexport " + var + "\n";
    if (letter == cd) break;
  }
  std::string qob = "\"$QOB_DRIVE_C/QOB\"";
  // exec replaces the shell, so the second exec is reached only when the hard disk holds no
  // executable QOBMENU. "$@" hands on the arguments unchanged.
  std::string text = "#!/bin/sh\n# QOB.SH: the start-up file QOB.BAT for the shell. It starts the main menu\n"
                     "# from the hard disk when a copy is there, else from the CD-ROM.\n" +
                     drives + "cd " + qob + " || exit 1\n" +
                     "if [ -x \"$QOB_DRIVE_C/QOB/FIXED/QOBMENU\" ]; then\n"
                     "  exec \"$QOB_DRIVE_C/QOB/FIXED/QOBMENU\" \"$@\"\nfi\n" +
                     "exec \"$QOB_DRIVE_" + std::string(1, cd) + "/QOBMENU\" \"$@\"\n";
  int16_t n = Open(name, FIO_OUTPUT_NOMARK);
  raw(n, text);
  Close(n);
}

}  // namespace

void ins_write_batch_files() {
  std::string bare = install_dir_bare();
  const int len = static_cast<int>(bare.size());
  const char* d = bare.c_str();
  char name[INS_PATH], copy[INS_PATH];
  std::snprintf(name, sizeof name, "%sQOB.BAT", ins.batch_dirs[0]);
  int16_t n = Open(name, FIO_OUTPUT);
  prt_lprintf(n, "@ECHO OFF\n");
  prt_lprintf(n, "REM QOB.BAT\n");
  // Width and precision are both len, so exactly the bare path is printed, "C:\QOB" with its 6
  // characters.
  prt_lprintf(n, "CHDIR %-*.*s\n", len, len, d);
  // Prints the drive, "C:", as a command of its own, because CHDIR in DOS does not change the
  // current drive.
  prt_lprintf(n, "%-2.2s\n", d);
  prt_lprintf(n, "IF NOT EXIST %-*.*s\\FIXED\\QOBMENU.EXE GOTO FROM_CDROM\n", len, len, d);
  prt_lprintf(n, ":FROM_HARDDRIVE\n");
  // Each %%1 reaches the file as %1, the batch parameter.
  prt_lprintf(n, "%-*.*s\\FIXED\\QOBMENU %%1 %%2 %%3 %%4 %%5 %%6 %%7 %%8 %%9\n", len, len, d);
  prt_lprintf(n, "GOTO END\n");
  prt_lprintf(n, ":FROM_CDROM\n");
  prt_lprintf(n, "%sQOBMENU %%1 %%2 %%3 %%4 %%5 %%6 %%7 %%8 %%9\n", ins.cdrom_dir);
  prt_lprintf(n, ":END\n");
  // The first three characters, "C:\", leave the user in the root directory when the menu ends.
  prt_lprintf(n, "CHDIR %-3.3s\n", ins.install_dir);
  Close(n);
  std::snprintf(copy, sizeof copy, "%sQOB.BAT", ins.batch_dirs[1]);
  // The first copy must be closed before it is duplicated, and name must still hold its path; the
  // loop below reuses that buffer.
  Copy(name, copy);
  for (const char* dir : ins.batch_dirs) {
    std::snprintf(name, sizeof name, "%sQOB.SH", dir);
    write_shell_file(name);
  }
}

// Expects the settings and the CD-ROM drive to be settled. The order matters: the directories must
// exist before files go into them, and the old QOB.BAT must be copied away before the new one is
// written.
void ins_build() {
  vid_locate(20, 0);
  vid_printf("%c", VID_CLEAR_EOL);
  ins_make_tree();
  ins_remove_old_files();
  if (ins.backup_number >= 0) ins_backup_batch();
  ins_write_device_file();
  ins_write_batch_files();
  if (!ins_tree_exists()) err_system("Mkdir", ins.install_dir, "Installation directory incomplete");
}
