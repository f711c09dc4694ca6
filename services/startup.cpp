// Start-up: the files read at start-up, the critical-error prompt and the
// start-up sequence every program runs.
#include "services/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "services/colors.h"

namespace {

// The fatal start-up messages: rows 1 to 24 cleared, the text at a row,
// the notice, and the end of the program with exit code 0 (or code).
[[noreturn]] void return_to_system(int row, const char* text, int code = 0) {
  vid_current_window();
  vid_fill_rect(1, PLAT_ROWS - 1, 0, PLAT_COLS - 1, ' ', vid_attribute(-1));
  vid_printf_at(row, 0, "%s", text);
  err_notice("returning to system");
  vid_cursor_visible(1);
  plat_exit(code);
}

// Size of a file found by a directory search, -1 when there is none.
long find_size(const char* name) {
  if (name[0] == '*') ++name;
  PlatFind f;
  if (plat_find_first(name, 0, &f) != 0) return -1;
  return static_cast<long>(f.size);
}

// The directory of the configuration's line n (3..8).
const char* cfg_directory(const DeviceConfig* cfg, int n) {
  const char* const dirs[] = {cfg->cdrom_dir, cfg->fixed_dir, cfg->files_dir,
                              cfg->lists_dir, cfg->temp_dir,  cfg->diskette};
  return dirs[n - 3];
}

// Work files are never flushed to the disk: they are deleted when read.
// Only when the work directory is not also where lists, the directory or
// the configuration live.
void set_scratch_dir() {
  std::string temp = plat_host_dir(cfg_device.temp_dir);
  if (temp.empty() || temp == plat_host_dir(cfg_device.lists_dir) ||
      temp == plat_host_dir(cfg_device.files_dir) || temp == plat_host_dir("")) {
    plat_set_scratch_dir(nullptr);
    return;
  }
  plat_set_scratch_dir(cfg_device.temp_dir[0] == '*' ? cfg_device.temp_dir + 1 : cfg_device.temp_dir);
}

// A program started outside an installation: the device file it looked
// for, by its full name, and nothing written there (not even the palette
// file). Ends the program with exit code 3.
[[noreturn]] void no_device_file() {
  char dir[512];
  if (plat_getcwd(dir, sizeof dir) != 0) snprintf(dir, sizeof dir, ".");
  size_t n = strlen(dir);
  const char* sep = n > 0 && (dir[n - 1] == '\\' || dir[n - 1] == '/') ? ""
                    : dir[0] == '/'                                   ? "/"
                                                                      : "\\";
  char text[700];
  int n_first = snprintf(text, sizeof text, "Device file %s%s%s not found.", dir, sep, CFG_DEVICE_FILE);
  if (n_first < 0) n_first = 0;
  const int first_rows = n_first / PLAT_COLS + 1;  // a long name wraps
  size_t used = strlen(text);
  snprintf(text + used, sizeof text - used,
           "\n\nStart the programs in the installation's directory, where %s is.\n\n", CFG_DEVICE_FILE);
  int row = 20 - first_rows;
  return_to_system(row < 1 ? 1 : row, text, 3);
}

}  // namespace

void cfg_read_device_file() {
  cfg_device_defaults(&cfg_device);
  int16_t fn = Open(CFG_DEVICE_FILE, FIO_INPUT);
  char line[520];
  int logical = 0, physical = 0, bad_line = 0;
  while (logical < 21 && Lineinput(fn, line) > 0) {
    int n = logical;
    physical++;
    cfg_take_device_line(&cfg_device, &logical, line);
    // A blank or tab in a directory would split the command line of every
    // Chain built on it into extra words.
    if (n >= 3 && n <= 8 && bad_line == 0 && strpbrk(cfg_directory(&cfg_device, n), " \t") != nullptr)
      bad_line = physical;
  }
  Close(fn);

  char text[256];
  if (bad_line != 0) {
    snprintf(text, sizeof text,
             "Device file %s, line %i:\n     a drive/subdirectory may not contain blanks or tabs.\n\n",
             CFG_DEVICE_FILE, bad_line);
    return_to_system(19, text);
  }
  if (logical < 19) {
    snprintf(text, sizeof text, "Device file %s too short.\n\n", CFG_DEVICE_FILE);
    return_to_system(20, text);
  }
  if (!cfg_version_accepted(cfg_device.version)) {
    snprintf(text, sizeof text,
             "Program/file version mismatch:\n     Program version %s\n     Device file version %s\n\n",
             QOB_PROGRAM_VERSION, cfg_device.version);
    return_to_system(18, text);
  }
}

void cfg_stamp_version() {
  if (strncmp(cfg_device.version, "6.1", 3) == 0) return;

  // How long is the first line? Writing four bytes over a shorter one would
  // eat its line end and join it with the parameter count.
  std::vector<char> file;
  int h = plat_open(CFG_DEVICE_FILE, PLAT_O_READ);
  if (h >= 0) {
    char buf[4096];
    long n;
    while ((n = plat_read(h, buf, sizeof buf)) > 0) file.insert(file.end(), buf, buf + n);
    plat_close(h);
  }
  size_t first = 0;
  while (first < file.size() && file[first] != '\r' && file[first] != '\n' && file[first] != 0x1A)
    ++first;

  if (first >= 4) {
    char record[4];
    int16_t fn = Open(CFG_DEVICE_FILE, 4, record);
    memcpy(record, QOB_PROGRAM_VERSION, 4);
    Put(fn, 1);
    Close(fn);
  } else {
    std::vector<char> out(QOB_PROGRAM_VERSION, QOB_PROGRAM_VERSION + 4);
    if (first == file.size()) {
      out.push_back('\r');
      out.push_back('\n');
    }
    out.insert(out.end(), file.begin() + static_cast<long>(first), file.end());
    PlatReplace r;
    int err = plat_replace_begin(CFG_DEVICE_FILE, &r);
    if (err >= 0) err = static_cast<int>(plat_write(r.handle, out.data(), out.size()));
    if (err >= 0) {
      err = plat_replace_commit(&r);
    } else {
      plat_replace_abort(&r);
    }
    if (err < 0) {
      char msg[64];
      snprintf(msg, sizeof msg, "Write error %i", plat_file_errno(err));
      err_file(CFG_DEVICE_FILE, "Write", msg, 0);
    }
  }
  snprintf(cfg_device.version, sizeof cfg_device.version, "%s", QOB_PROGRAM_VERSION);
}

void cat_init_paths() {
  cfg_read_device_file();
  cat_build_paths(&cfg_device, &cat_paths);
  set_scratch_dir();
  cat_set_currency(cfg_device.currency_name, cfg_device.currency_rate);
  pu_set_currency(cat_local_currency(), cat_currency_rate, cat_price_unit);
}

void cat_read_version_file() {
  cat_catalog_id[0] = 0;
  const char* name = cat_paths.qobver;
  // A missing version file leaves the id empty; opening it must not create it.
  if (find_size(name) >= 0) {
    char record[20];
    int16_t fn = Open(name, 20, record);
    int n = Get(fn, 1);
    Close(fn);
    cat_catalog_id_from(record, n, cat_catalog_id);
  }
  cat_title_reclen = cat_title_reclen_for(find_size(cat_paths.bookmisc), find_size(cat_paths.booktitl));
}

int err_critical_handler(int deverror, int errcode) {
  char text[81];
  cat_critical_text(deverror, errcode, text);
  uint8_t* row = plat_video() + 24 * PLAT_COLS * 2;
  uint8_t saved[PLAT_COLS * 2];
  memcpy(saved, row, sizeof saved);
  for (int c = 0; c < PLAT_COLS; ++c) {
    row[2 * c] = static_cast<uint8_t>(text[c]);
    row[2 * c + 1] = c < 53 ? 0x5B : 0xDB;
  }
  plat_refresh(true);
  int key;
  do key = plat_kbd_wait(); while (key != 13 && key != 27);
  memcpy(row, saved, sizeof saved);
  if (key == 13) {
    plat_refresh(true);
    return CAT_CRIT_RETRY;
  }
  // Abort: the screen cleared, the cursor home, and the program ends as a
  // fatal error does (exit handlers close the files), without asking again
  // for faults met while closing.
  plat_set_critical_handler(nullptr);
  vid_drop_all_windows();
  vid_fill_rect(0, PLAT_ROWS - 1, 0, PLAT_COLS - 1, ' ', 7);
  vid_locate(0, 0);
  vid_cursor_visible(1);
  plat_exit(3);
}

void cat_program_start(int argc, char** argv, void (*code_tables)(), void (*stop_words)()) {
  cat_read_command_line(argc, argv);
  plat_set_critical_handler(err_critical_handler);
  if (find_size(CFG_DEVICE_FILE) < 0) no_device_file();
  cfg_load_colors();
  cat_init_paths();
  if (code_tables) code_tables();
  if (stop_words) stop_words();
  cat_read_version_file();
}
