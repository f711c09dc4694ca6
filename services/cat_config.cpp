// Configuration values, the catalog path table, the currency and the
// catalog id: the parts of start-up that need no file or screen.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/screen/txt.h"
#include "services/startup.h"

DeviceConfig cfg_device;
CatalogPaths cat_paths;
double cat_currency_rate = 1.0;
// The power of ten announced by the currency suffix: a rate of 1500 gives 1000 and "(000)".
double cat_price_unit = 1.0;
char cat_currency_suffix[16];
char cat_currency_caption[64] = "all prices U.S. dollars";
// Indexed by cat_dne_flag, so 0 gives no text and 1 gives the argument word.
const char* const cat_no_dne_msg[2] = {"", "NO_DNE_MSG"};
char cat_catalog_id[7];
int16_t cat_title_reclen = 160;

int cat_argc;
// Upper-cased copies without the program name; only the first cat_argc entries are current.
char cat_argv[CAT_MAX_ARGS][CAT_ARG_LEN];
int cat_dne_flag;

// The index is the logical line number, the same one that the switch in cfg_take_device_line uses,
// so the two must keep the same order.
const char* const cfg_device_labels[21] = {
    "Program and file version",
    "Parameters in this file",
    "Data on CD-ROM or hard drive",
    "Drive/subdirectory for CD-ROM",
    "Drive/subdirectory for fixed data",
    "Drive/subdirectory for files",
    "Drive/subdirectory for lists",
    "Drive/subdirectory for temp files",
    "Diskette drive",
    "Printer device name",
    "Printed lines per page",
    "Printer initialization string",
    "Printer exit string",
    "Modem port number",
    "Modem baud rate",
    "Modem initialization string",
    "Modem reset string",
    "Modem telephone number",
    "Modem file transfer block size",
    "Currency name if not U.S. dollar",
    "Currency units per U.S. dollar",
};

namespace {

// Copies at most n characters of src into a buffer of size bytes, NUL-ended.
void copy_text(char* dst, size_t size, const char* src, size_t n) {
  // src needs no NUL within its first n characters. size must be at least 1, or size - 1 wraps.
  size_t len = strnlen(src, n);
  if (len > size - 1) len = size - 1;
  memcpy(dst, src, len);
  dst[len] = 0;
}

// A decimal integer as the C run time reads it (blanks, sign, digits),
// clamped to lo..hi instead of overflowing.
long parse_long(const char* s, long lo, long hi) {
  errno = 0;
  // Text without digits gives 0, and strtol itself stops at the limits of long, so the clamp also
  // covers huge numbers.
  long v = strtol(s, nullptr, 10);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

// Adds no backslash: dir must already end in one or in a colon, as cfg_take_device_line leaves it.
// A path too long for CAT_PATH is cut.
void join(char* dst, const char* dir, const char* name) {
  snprintf(dst, CAT_PATH, "%s%s", dir, name);
}

}  // namespace

// The zero fill makes the other texts empty and the numbers 0. Six R's send each file group to the
// CD-ROM directory, and 60 lines stay in force for files that have no such line.
void cfg_device_defaults(DeviceConfig* cfg) {
  memset(cfg, 0, sizeof *cfg);
  copy_text(cfg->version, sizeof cfg->version, QOB_PROGRAM_VERSION, 4);
  copy_text(cfg->storage, sizeof cfg->storage, "RRRRRR", 6);
  cfg->lines_per_page = 60;
  cfg->block_size = 1024;
}

void cfg_take_device_line(DeviceConfig* cfg, int* logical, const char* line) {
  // Files of count 18 and 20 have no lines-per-page line.
  if (*logical == 10 && (cfg->param_count == 18 || cfg->param_count == 20))
    *logical = 11;
  int n = *logical;
  *logical = n + 1;
  if (n < 0 || n > 20) return;

  // Room for 40 characters, the added backslash and the NUL.
  char v[48];
  copy_text(v, sizeof v, line, 40);
  txt_trim(v);
  if (n != 19) txt_upper(v);
  if (n >= 3 && n <= 8) {
    size_t len = strlen(v);
    if (len > 0 && v[len - 1] != '\\' && v[len - 1] != ':') {
      v[len] = '\\';
      v[len + 1] = 0;
    }
  }

  // The long text fields share the copy after the switch. Every other case returns by itself, so
  // text is set whenever that copy is reached.
  char* text = nullptr;
  switch (n) {
    case 0: copy_text(cfg->version, sizeof cfg->version, v, 4); return;
    case 1: cfg->param_count = static_cast<int16_t>(parse_long(v, SHRT_MIN, SHRT_MAX)); return;
    // A value shorter than six letters ends in a NUL, which is not 'H' and so selects the CD-ROM
    // directory.
    case 2: copy_text(cfg->storage, sizeof cfg->storage, v, 6); return;
    case 3: text = cfg->cdrom_dir; break;
    case 4: text = cfg->fixed_dir; break;
    case 5: text = cfg->files_dir; break;
    case 6: text = cfg->lists_dir; break;
    case 7: text = cfg->temp_dir; break;
    case 8: text = cfg->diskette; break;
    case 9: text = cfg->printer; break;
    case 10: cfg->lines_per_page = static_cast<int16_t>(parse_long(v, SHRT_MIN, SHRT_MAX)); return;
    case 11: text = cfg->printer_init; break;
    case 12: text = cfg->printer_exit; break;
    case 13: {
      // The port index picks a serial port; only COM1 and COM2 exist.
      long port = parse_long(v, LONG_MIN, LONG_MAX);
      cfg->modem_port = static_cast<int16_t>(port == 2 ? 1 : 0);
      return;
    }
    case 14: cfg->baud = static_cast<int32_t>(parse_long(v, INT32_MIN, INT32_MAX)); return;
    case 15: text = cfg->modem_init; break;
    case 16: text = cfg->modem_reset; break;
    case 17: text = cfg->phone; break;
    case 18: cfg->block_size = static_cast<int16_t>(parse_long(v, LONG_MIN, LONG_MAX) == 128 ? 128 : 1024); return;
    case 19:
      copy_text(cfg->currency_name, sizeof cfg->currency_name, v, 10);
      // The cut to 10 characters can leave a blank at the end: "Hong Kong dollar" becomes "Hong
      // Kong " and then "Hong Kong".
      txt_trim(cfg->currency_name);
      return;
    case 20:
      copy_text(cfg->currency_rate, sizeof cfg->currency_rate, v, 7);
      txt_trim(cfg->currency_rate);
      return;
  }
  copy_text(text, CFG_TEXT, v, CFG_TEXT - 1);
}

// Compares beginnings, so "6.1 " and "6.15" pass as well as "6.1". For 4 and 5 the point is
// required but no digit after it.
int cfg_version_accepted(const char* version) {
  return strncmp(version, "4.", 2) == 0 || strncmp(version, "5.", 2) == 0 ||
         strncmp(version, "6.0", 3) == 0 || strncmp(version, "6.1", 3) == 0;
}

// Letter g of the storage text places file group g, counted from 1: 'H' takes the fixed directory
// and anything else the CD-ROM directory. Work files, lists and order headings have directories of
// their own.
void cat_build_paths(const DeviceConfig* cfg, CatalogPaths* p) {
  auto dir = [cfg](int group) {
    return cfg->storage[group - 1] == 'H' ? cfg->fixed_dir : cfg->cdrom_dir;
  };
  join(p->bookmisc, dir(1), "BOOKMISC.DAT");
  join(p->cdromptr, dir(1), "CDROMPTR.DAT");
  join(p->keyword_ptr, dir(2), "KEYWORD.PTR");
  join(p->keyword_idx, dir(2), "KEYWORD.IDX");
  join(p->dewey_idx, dir(2), "DEWEY.IDX");
  join(p->bookno_idx, dir(3), "BOOKNO.IDX");
  join(p->isbn_idx, dir(3), "ISBN.IDX");
  join(p->lc_idx, dir(3), "LC.IDX");
  join(p->booktitl, dir(4), "BOOKTITL.DAT");
  join(p->setfile_dat, dir(4), "SETFILE.DAT");
  join(p->setfile_idx, dir(4), "SETFILE.IDX");
  join(p->setfile_bkx, dir(4), "SETFILE.BKX");
  join(p->bookfile, dir(4), "BOOKFILE.DAT");
  join(p->avan, dir(4), "AVAN.DAT");
  join(p->avptr, dir(4), "AVPTR.DAT");
  join(p->avix, dir(4), "AVIX.IDX");
  join(p->avset, dir(4), "AVSET.IDX");
  join(p->bookkit, dir(5), "BOOKKIT.DAT");
  join(p->qobstop, dir(6), "QOBSTOP.DAT");
  join(p->qobtable, dir(6), "QOBTABLE.DAT");
  join(p->qoborder, dir(6), "QOBORDER.DAT");
  const char* prog = dir(6);
  // A leading '*' of the directory is dropped here; the data file paths above keep it.
  join(p->program_dir, prog[0] == '*' ? prog + 1 : prog, "");

  // The fifth letter is not consulted for the version file.
  const char* s = cfg->storage;
  bool fixed = s[0] == 'H' && s[1] == 'H' && s[2] == 'H' && s[3] == 'H' && s[5] == 'H';
  join(p->qobver, fixed ? cfg->fixed_dir : cfg->cdrom_dir, "QOBVER.DAT");
  join(p->qobhead, cfg->files_dir, "QOBHEAD.DAT");
  join(p->list0000_lst, cfg->lists_dir, "0000.LST");
  join(p->list0000_odo, cfg->lists_dir, "0000.ODO");
  for (int i = 0; i < 6; ++i) {
    char name[16];
    snprintf(name, sizeof name, "$$$$$$$$.%d", i + 1);
    join(p->work[i], cfg->temp_dir, name);
  }
}

namespace {
int currency_local;
}

int cat_local_currency() { return currency_local; }

// Starts from U.S. dollars each time, so nothing of an earlier currency survives. A name alone
// gives a local currency at rate 1; a rate alone changes nothing in the end.
void cat_set_currency(const char* name, const char* rate_text) {
  cat_currency_suffix[0] = 0;
  cat_price_unit = 1.0;
  cat_currency_rate = 1.0;
  // Unsigned, so that a name starting with a character above 0x7F is not taken for blank.
  bool local = static_cast<unsigned char>(name[0]) > ' ';
  if (static_cast<unsigned char>(rate_text[0]) > ' ') {
    char* end = nullptr;
    double rate = strtod(rate_text, &end);
    // Written as a negation so that a NaN is refused along with zero and negative rates.
    if (end == rate_text || !(rate > 0)) {
      local = false;  // no usable rate: prices stay in U.S. dollars
    } else {
      cat_currency_rate = rate;
    }
  }
  currency_local = local;
  if (local) {
    struct Step { bool hit; const char* suffix; double unit; };
    double r = cat_currency_rate;
    const Step steps[] = {
        {r > 30, "(00)", 100},           {r > 300, "(000)", 1000},
        {r > 3000, "(0000)", 10000},     {r > 30000, "(00000)", 100000},
        {r > 300000, "(000000)", 1000000},
        {r < 0.03, "(.00)", 0.01},       {r < 0.003, "(.000)", 0.001},
        {r < 0.0003, "(.0000)", 0.0001}, {r < 0.00003, "(.00000)", 0.00001},
        {r < 0.000003, "(.000000)", 0.000001},
    };
    // There is no break: the last step that applies wins, so each direction must run from the
    // mildest limit to the strongest. 40000 passes 30, 300, 3000 and 30000 and ends at "(00000)"
    // and 100000.
    for (const Step& st : steps) {
      if (!st.hit) continue;
      snprintf(cat_currency_suffix, sizeof cat_currency_suffix, "%s", st.suffix);
      cat_price_unit = st.unit;
    }
    snprintf(cat_currency_caption, sizeof cat_currency_caption, "all prices %s%s", name,
             cat_currency_suffix);
  } else {
    // A valid rate may have been stored above although there is no name.
    cat_currency_rate = 1.0;
    snprintf(cat_currency_caption, sizeof cat_currency_caption, "all prices U.S. dollars");
  }
}

// Takes the year, month and day digits of a date and skips positions 2 and 5 unread: "03/15/95"
// gives "950315". Index 7 is the highest used, hence the least length of 8.
void cat_catalog_id_from(const char* record, int n, char id[7]) {
  if (n < 8) {
    id[0] = 0;
    return;
  }
  const char order[6] = {6, 7, 0, 1, 3, 4};
  for (int i = 0; i < 6; ++i) id[i] = record[static_cast<int>(order[i])];
  id[6] = 0;
}

int16_t cat_title_reclen_for(long bookmisc_size, long booktitl_size) {
  if (bookmisc_size < 0 || booktitl_size < 0) return 160;
  // 144 lies midway between the two record lengths. For 240 bytes of 24-byte records n is 10, and
  // the limit is 1440: ten titles of 128 take 1280 bytes, ten of 160 take 1600.
  long n = bookmisc_size / 24;
  if (n >= 1 && booktitl_size >= 128 && booktitl_size < n * 144) return 128;
  return 160;
}

void cat_critical_text(int deverror, int errcode, char out[81]) {
  static const char* const reasons[] = {
      " -- write-protected", " -- unknown unit",  nullptr,
      " -- unknown command", " -- data error",    " -- improper request",
      " -- seek error",      " -- unknown media", " -- sector not found",
      " -- printer error",   " -- write error",   " -- read error",
      " -- general failure",
  };
  char msg[128];
  size_t len = snprintf(msg, sizeof msg, " device fault");
  // A clear bit 15 means a disk error; the low byte is then the drive, with 0 for A.
  bool disk = (deverror & 0x8000) == 0;
  const char* what = disk ? "drive" : "device";
  int drive = deverror & 0xFF;
  if (disk && drive < 26)
    len += snprintf(msg + len, sizeof msg - len, " on drive %c", 'A' + drive);
  // Code 2 is handled before the table, whose entry for it is null, because its wording depends on
  // the kind of device.
  if (errcode == 2)
    snprintf(msg + len, sizeof msg - len, " -- %s not ready", what);
  else if (errcode >= 0 && errcode <= 12)
    snprintf(msg + len, sizeof msg - len, "%s", reasons[errcode]);
  else
    snprintf(msg + len, sizeof msg - len, " -- unknown error %2.2XH", static_cast<unsigned>(errcode) & 0xFFFF);
  // 53 + 27 columns fill exactly 80 characters and the NUL; a longer message is cut.
  snprintf(out, 81, "%-53.53s%-27.27s", msg, " ENTER retry     ESC abort");
}

void cat_read_command_line(int argc, char** argv) {
  cat_argc = 0;
  cat_dne_flag = 0;
  // Arguments beyond CAT_MAX_ARGS are dropped, and a flag word among them has no effect.
  for (int i = 1; i < argc && cat_argc < CAT_MAX_ARGS; ++i) {
    char* a = cat_argv[cat_argc++];
    copy_text(a, CAT_ARG_LEN, argv[i], CAT_ARG_LEN - 1);
    txt_upper(a);
    if (strcmp(a, "NO_DNE_MSG") == 0) cat_dne_flag = 1;
  }
}

// i counts from 1. The default covers a missing argument; one that is not a number gives 0.
int cat_arg_int(int i, int dflt) {
  if (i < 1 || i > cat_argc) return dflt;
  return static_cast<int>(parse_long(cat_argv[i - 1], INT_MIN, INT_MAX));
}

// The stored arguments are upper case, so word must be too.
int cat_has_arg(const char* word) {
  for (int i = 0; i < cat_argc; ++i)
    if (strcmp(cat_argv[i], word) == 0) return 1;
  return 0;
}
