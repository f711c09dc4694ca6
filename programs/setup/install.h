// INSTALL: installs a new catalog version from the CD-ROM into C:\QOB\:
// looks at the lists of an earlier version (convert, erase or cancel), asks
// for the CD-ROM drive and the modem settings, converts lists of the 3.0
// layout (phase 1), builds the installation tree, QOBDEV.DAT and the
// start-up files, and hands over to QOBCONV for phase 2.
#pragma once

#include <cstdint>

#include "services/startup.h"

constexpr int INS_PATH = 96;

struct InstallState {
  char cdrom_dir[CFG_TEXT];    // "D:\"
  char install_dir[16];        // "C:\QOB\"
  char batch_dirs[2][16];      // "C:\" and "C:\QOB\"
  char bookmisc[INS_PATH];     // catalog files on the CD-ROM
  char qobtable[INS_PATH];
  char qobver[INS_PATH];
  char head[INS_PATH];         // C:\QOB\FILES\QOBHEAD.DAT
  char work[INS_PATH];         // C:\QOB\TEMP\$$$$$$$$.1
  char new_id[7];              // catalog id of the CD-ROM
  char lists_id[7];            // catalog id of the lists (3.0 directory)
  int format;                  // list format code of the old lists
  long list_files;             // survey
  long items;
  long minutes;
  int lists_exist;
  char choice;                 // 'X' none, 'A' convert, 'B' erase, 'C' cancel
  // Taken before anything is created: whether QOB.BAT is backed up, and as
  // which QOB.nnn (-1: no backup).
  int backup_number;
  // Settings: the configuration values the installer writes, with the
  // dial-9 and call-waiting flags of the telephone line.
  DeviceConfig cfg;
  char dial9;
  char call_waiting;
  char date[9];
};

extern InstallState ins;

int ins_main(int argc, char** argv);
// Ends the program: "Installation complete." when completed, else
// "Installation cancelled."; exit code 0.
[[noreturn]] void ins_exit(int completed);

// The CD-ROM directory for the program's own path: "D:\", or the drive of
// a path of the form "X:\...".
void ins_cdrom_dir_for(const char* argv0, char out[CFG_TEXT]);
void ins_set_attributes();
// The CD-ROM paths, after the drive is known.
void ins_cdrom_paths();
// Catalog id of QOBVER.DAT on the CD-ROM; empty when the file is missing
// or short.
void ins_read_catalog_id(char id[7]);
// The list format code and catalog id of the old lists.
void ins_old_format();
void ins_survey_lists();
void ins_choose_v2_lists();
void ins_choose_v3_lists();
void ins_choose_old_lists();
void ins_settings_form();
// The check of one line of the settings form for the entered text: 1 when
// it passes (the value is taken), else 0 after the notice.
int ins_check_setting(int line, const char* text);
void ins_setting_help(int line);
void ins_note_discontinued();

// Conversion of older lists (3.0 layout) and erasing lists.
void ins_ask_old_cdrom();
void ins_convert_phase1();
// One list of phase 1; record is its directory record number in the open
// directory copy. 1 when the list was erased.
void ins_convert_list_v3(int32_t record);
int ins_ask_erase_list();
void ins_erase_lists();
void ins_ask_new_cdrom();
// The 3.0 header (record 0 and the list headers) in the current layout.
void ins_shift_v3_header(const char* old_header, char* new_header);

// Building the installation.
void ins_settings_defaults();
// Takes the settings of an older QOBDEV.DAT (its lines as read); the
// defaults stand for a file of another parameter count.
void ins_take_old_settings(const char* const* lines, int count);
void ins_build();
int ins_batch_exists();
int ins_tree_exists();
int ins_find_backup_number();
void ins_backup_batch();
void ins_make_tree();
void ins_remove_old_files();
void ins_write_device_file();
void ins_write_batch_files();
