// The state of a print run, the page gate through which every printed
// line goes, the page begin that opens the printer, and the work memory.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/lists/lists.h"
#include "programs/print/lprint.h"
#include "programs/print/print.h"
#include "services/codetab.h"
#include "services/startup.h"

// One set of globals serves the whole run. The loop in prt_print_list_with fills prt_entry and
// prt_hand, and the item printers read them from there.
PrtState prt;
ListHeader prt_list;
ListEntry prt_entry;
HandEntry prt_hand;
// Both pointers look into the one block held by work_block. prt_work stays null when the block was
// allocated without the kit part, while prt_text is set in either case.
PrtWork* prt_work = nullptr;
PrtText* prt_text = nullptr;

namespace {
void* work_block = nullptr;
}

// Takes the choices from the command line and puts the run state back to its defaults: one copy,
// all pages, printer closed. Settings that differ from these have to be made after this call.
void prt_read_command_line() {
  lm_item(&prt.item, &prt.sub_item);
  prt.row = cat_arg_int(3, 0);
  prt.record = cat_arg_int(4, 0);
  // The count is tested before the argument is touched, so a short command line simply leaves the
  // switch off.
  prt.marked = cat_argc >= 5 && std::strcmp(cat_argv[4], "MARKED") == 0;
  prt.transmit = cat_argc >= 6 && std::strcmp(cat_argv[5], "TRANSMIT") == 0;
  PlatDateTime now;
  plat_now(&now);
  // The remainder by 100 keeps each part to two digits, so the year 1994 prints as 94 and the text
  // is always 8 characters long.
  std::snprintf(prt.today, sizeof prt.today, "%02u/%02u/%02u", static_cast<unsigned>(now.month) % 100u,
                static_cast<unsigned>(now.day) % 100u, static_cast<unsigned>(now.year) % 100u);
  std::snprintf(prt.now, sizeof prt.now, "%02u:%02u:%02u", static_cast<unsigned>(now.hour) % 100u,
                static_cast<unsigned>(now.minute) % 100u, static_cast<unsigned>(now.second) % 100u);
  prt.copies = 1;
  prt.start_page = 1;
  prt.end_page = PRT_LAST_PAGE;
  prt.printer_open = 0;
  prt.halted = 0;
  prt.annotated = 0;
}

// The program start comes first because the later steps use the arguments and the catalog id.
// Returns the number of records in the head file, with a negative count turned into 0. load_texts
// may be null.
int32_t prt_start_up(int argc, char** argv, const char* title, const char* date_prefix, void (*load_texts)()) {
  cat_program_start(argc, argv, cat_load_table_file);
  prt_read_command_line();
  if (load_texts != nullptr) load_texts();
  prt_catalog_date_caption(cat_catalog_id, date_prefix, prt.catalog_date, sizeof prt.catalog_date);
  vid_current_window();
  vid_attribute(7);
  vid_clear_window();
  vid_printf_at(0, 0, "%c%c%c %s", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL, title);
  vid_printf_at(0, 71, "%s", prt.today);
  lst_open_head_file();
  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  return count < 0 ? 0 : count;
}

// Turns an id that begins with year, month and day into month/day/year: "940315" gives "03/15/94"
// after the prefix. An id that starts with a blank or NUL gives an empty caption, without the
// prefix.
void prt_catalog_date_caption(const char* id, const char* prefix, char* out, int size) {
  out[0] = 0;
  if (static_cast<unsigned char>(id[0]) <= ' ') return;
  std::snprintf(out, static_cast<size_t>(size), "%s%.2s/%.2s/%.2s", prefix, id + 2, id + 4, id);
}

int prt_lines_per_page() {
  int n = cfg_device.lines_per_page;
  return n < PRT_MIN_LINES_PER_PAGE ? PRT_MIN_LINES_PER_PAGE : n;
}

// A second call does nothing while the block exists, even when it asks for the other size; call
// prt_free_buffers first to change it. The lines after err_system write through the pointer, so
// they rely on that call not returning.
void prt_alloc_buffers(const char* operation, int with_kit) {
  if (work_block != nullptr) return;
  uint16_t bytes = with_kit ? sizeof(PrtWork) : sizeof(PrtText);
  work_block = mem_alloc_far(bytes);
  if (work_block == nullptr) {
    char size[16];
    std::snprintf(size, sizeof size, "%u", static_cast<unsigned>(bytes));
    err_system(operation, size, "Out of memory");
  }
  std::memset(work_block, 0, bytes);
  if (with_kit) {
    prt_work = static_cast<PrtWork*>(work_block);
    prt_text = prt_work;
  } else {
    prt_work = nullptr;
    prt_text = static_cast<PrtText*>(work_block);
  }
}

void prt_free_buffers() {
  mem_free_far(work_block);
  work_block = nullptr;
  prt_work = nullptr;
  prt_text = nullptr;
}

// Clearing the flag makes a second call harmless. That matters because ESC may already have closed
// the printer.
void prt_close_printer() {
  if (!prt.printer_open) return;
  Close(prt.printer);
  prt.printer_open = 0;
}

namespace {

// ESC during printing halts it: the printer is closed and stays closed.
// Other keys typed meanwhile are dropped.
void poll_halt() {
  // Empties the key queue on each call, so keys typed during printing do not reach a later prompt.
  for (;;) {
    int k = kbd_poll();
    if (k <= 0) return;
    if (k == KBD_ESC && !prt.halted) {
      prt_close_printer();
      prt.halted = 1;
    }
  }
}

// The start page counts for the first copy only, the end page for the last.
int dropped() {
  // With start page 3, end page 5 and two copies, copy 1 prints from page 3 to its end and copy 2
  // from page 1 to page 5. The pages between the copies are therefore complete.
  if (prt.page < prt.start_page && prt.copy_number < 2) return 1;
  if (prt.page > prt.end_page && prt.copy_number >= prt.copies) return 1;
  return prt.halted || !prt.printer_open;
}

// The word "printing" or "bypassing" appears only for a single list; a run over marked lists shows
// the list number instead.
void progress(int printing) {
  if (prt.marked)
    vid_printf_at(19, 1, "printing list %-4.4s, page %li%c", prt_list.dir.list_number,
                  static_cast<long>(prt.page), VID_CLEAR_EOL);
  else
    vid_printf_at(10, 16, "%s page %li%c", printing ? " printing" : "bypassing",
                  static_cast<long>(prt.page), VID_CLEAR_EOL);
  plat_refresh(false);
}

}  // namespace

// Keys are polled before the gate is tested, so an ESC already stops this very text. Text beyond
// PRT_FORMAT_MAX - 1 characters is cut.
void prt_page_printf(const char* format, ...) {
  poll_halt();
  if (dropped()) return;
  char text[PRT_FORMAT_MAX];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  Lprint(prt.printer, text);
}

void prt_page_tab(int column) {
  if (dropped()) return;
  Ltab(prt.printer, static_cast<int16_t>(column));
}

// Ends the text at column 79: "PAGE 12" has 7 characters and starts at column 72. A text longer
// than 79 starts at column 0.
void prt_page_right(const char* text) {
  int col = 79 - static_cast<int>(std::strlen(text));
  prt_page_tab(col < 0 ? 0 : col);
  prt_page_printf("%s", text);
}

// Pages outside the range are counted too, since the range test needs the true page number. The
// condition is the exact opposite of the two page tests in dropped(), so both must change
// together.
int prt_page_begin() {
  prt.page++;
  int printing = (prt.page >= prt.start_page || prt.copy_number > 1) &&
                 (prt.page <= prt.end_page || prt.copy_number < prt.copies);
  if (printing && !prt.printer_open && !prt.halted) {
    prt.printer = Open(cfg_device.printer, FIO_OUTPUT_NOMARK);
    // Set before the setup codes go out, because prt_send_setup_codes sends nothing while the flag
    // is 0. The codes go out once for each opening of the printer.
    prt.printer_open = 1;
    prt_send_setup_codes(cfg_device.printer_init);
  }
  progress(printing);
  return printing;
}

// The form feed is still judged by the number of the page being left, as the header raises the
// count only afterwards. With start page 3, the feed after page 2 is dropped and page 3 begins on
// the sheet already in place.
void prt_new_page() {
  prt_page_printf("\f");
  if (prt.page_header != nullptr) prt.page_header();
}

// Reads decimal codes separated by commas: "27,15" sends the bytes 27 and 15. Empty items are
// skipped and larger numbers keep their low byte. Lpchr is used because Lprint would turn codes
// such as 10 into line ends.
void prt_send_setup_codes(const char* text) {
  if (!prt.printer_open || prt.halted) return;
  const char* p = text;
  while (*p != 0) {
    const char* end = std::strchr(p, ',');
    size_t len = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len > 0) Lpchr(prt.printer, std::atoi(p) & 0xFF);
    p += len;
    if (*p == ',') p++;
  }
}
