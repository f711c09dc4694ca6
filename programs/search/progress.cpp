/*
 * Shows a search's running counts and waits for the user's answer at the end, in one of two modes
 * chosen at opening. The panel mode rewrites fixed count rows beside the hints; the log mode adds
 * timed lines and writes counts onto the newest one. Mode, log position, layout and counters are
 * shared by all the functions, so there is one screen at a time and an open call must come first
 * to reset them. The counting calls redraw only at intervals, which is why the flush exists.
 */
#include "programs/search/progress.h"

#include <cstdio>

#include "lib/screen/screen.h"
#include "platform/platform.h"

namespace {

bool log_mode = false;
// log_line is the next free row, so the newest line stands at log_line - 1; log_col is 1 or 40.
int log_line = 0, log_col = 1;
long examined = 0, running = 0, listed = 0;
bool listing = false;  // the listing row shows its count once the listing starts

// The non-log screen: the count rows, the hint panel beside them and where
// the result goes. The audiovisual search has a third count row.
struct Layout {
  const char* const* hints;  // ten rows; nullptr draws a junction line
  int junction;              // characters 196 after the junction
  int listing_row;           // -1: none
  int cancel_row;            // "ESC cancels."
  int done_row;              // "Search complete."; the count below, the prompt 3 below
};

const char* const book_hints[10] = {
    "If too many matches are found, tighten the", "criteria, e.g., increase \"Number of reviews.\"",
    nullptr, "If too few matches are found, loosen the", "criteria, e.g., decrease \"Number of reviews.\"",
    nullptr, "If no matches are found, check consistency.", "For example, \"Reading levels\" may conflict",
    "with \"Interest levels,\" or \"Classifications\"", "may not match \"Dewey ranges.\""};
const char* const av_hints[10] = {
    "If too many matches are found, tighten the", "criteria, e.g., increase \"Number of reviews.\"",
    nullptr, "If too few matches are found, loosen the", "criteria, e.g., decrease \"Number of reviews.\"",
    nullptr, "If no matches are found, check consistency.", "For example, \"Classifications\" may not match",
    "\"Dewey ranges,\" or the desired formats may be", "unavailable from the specified publishers."};
const Layout book_layout = {book_hints, 47, -1, 3, 5};
const Layout av_layout = {av_hints, 49, 2, 4, 6};
const Layout* layout = &book_layout;

void hint_panel() {
  for (int r = 0; r < 10; r++) {
    vid_locate(r, 22);
    if (layout->hints[r]) {
      vid_printf("%c %s", 179, layout->hints[r]);
    } else {
      // Cut at the window's edge (70 columns): the line never wraps.
      int n = layout->junction < 70 - 22 - 1 ? layout->junction : 70 - 22 - 1;
      // Column 22, the junction and 47 more characters reach exactly 70; the audiovisual 49 is cut
      // to 47.
      std::string line(1, (char)195);
      line.append((size_t)n, (char)196);
      vid_put_text_len(line.c_str(), (int)line.size());
    }
  }
}

// A new log line with the time of day; returns its column.
int log_new_line(const char* text) {
  // After 22 rows the log goes on at row 0 of the other column, so the two columns take turns and
  // the older one is replaced.
  if (log_line >= 22) {
    log_line = 0;
    log_col = log_col == 1 ? 40 : 1;
    vid_scroll_window(0, 21, log_col, log_col + 37, 0);
  }
  PlatDateTime now;
  plat_now(&now);
  // The time and two blanks take 10 places and the text at most 27, so a line starting at 1 ends
  // at 37, short of the second column at 40.
  vid_printf_at(log_line, log_col, "%02d:%02d:%02d  %-.27s", now.hour, now.minute, now.second, text);
  log_line++;
  return log_col;
}

void show_counts() {
  if (log_mode) {
    if (log_line == 0) return;
    // Offset 19 is 10 for the time plus the 9 letters of "searching", so the counts follow that
    // word.
    vid_printf_at(log_line - 1, log_col + 19, "%7li of %li", running, examined);
  } else {
    // Seven left-justified places from column 15 overwrite a longer earlier number and end just
    // before the panel at 22.
    vid_printf_at(0, 15, "%-7li", examined);
    vid_printf_at(1, 15, "%-7li", running);
    if (listing) vid_printf_at(layout->listing_row, 15, "%-7li", listed);
  }
}

void open_with(bool log, const Layout* l) {
  log_mode = log;
  layout = l;
  log_line = 0, log_col = 1;
  examined = running = listed = 0;
  listing = false;
  if (log) {
    vid_open_window(2, 23, 1, 78, 7);
  } else {
    vid_open_window(14, 23, 9, 78, 7);
    hint_panel();
  }
}

}  // namespace

void prog_open(bool log) { open_with(log, &book_layout); }
void prog_open_av(bool log) { open_with(log, &av_layout); }

void prog_close() { vid_close_window(); }

void prog_pass_start() {
  if (log_mode) return;
  vid_printf_at(0, 0, "searching     -");
  vid_printf_at(1, 0, "comparing     -");
  if (layout->listing_row >= 0) vid_printf_at(layout->listing_row, 0, "  listing     -");
  vid_printf_at(layout->cancel_row, 1, "ESC cancels.");
}

void prog_step(const char* name) {
  examined = 0;
  if (log_mode) log_new_line(name);
}

void prog_key(const std::string& key) {
  examined = 0;
  if (!log_mode) return;
  char buf[64];
  snprintf(buf, sizeof buf, "key:  %-*.*s", (int)key.size(), (int)key.size(), key.c_str());
  log_new_line(buf);
  // Comes last because show_counts writes on the newest line; in the other order the counts would
  // cover the key.
  log_new_line("searching");
}

void prog_reset_count() {
  running = 0;
  if (log_mode) return;
  vid_printf_at(1, 14, "-");
  vid_clear_to_col(22);
}

void prog_examined(long n) {
  examined += n;
  // Redraws only when the total lands on a multiple of 256; a step that jumps over one shows
  // nothing yet.
  if ((examined & 255) == 0) show_counts();
}

void prog_count(long count) {
  running = count;
  // Small counts show at once: 255 and 256 are drawn, 257 is not.
  if ((running & 255) == 0 || running < 256) show_counts();
}

void prog_listing(long count) {
  if (log_mode || layout->listing_row < 0) {
    prog_count(count);
    return;
  }
  listed = count;
  listing = true;
  if ((listed & 255) == 0 || listed < 256) show_counts();
}

void prog_flush() { show_counts(); }

void prog_total(long count) {
  running = count;
  if (!log_mode) {
    show_counts();
  } else if (log_line > 0) {
    vid_printf_at(log_line - 1, log_col + 30, "%li", running);
  }
}

bool prog_result(long count) {
  // Must precede the result lines: in the log these counts belong on the last step's line, not on
  // a new one.
  show_counts();
  int row, col;
  const char* options;
  if (log_mode) {
    char buf[40];
    if (count == 0)
      snprintf(buf, sizeof buf, "No match.  ");
    else if (count == 1)
      snprintf(buf, sizeof buf, "1 match.  ");
    else
      snprintf(buf, sizeof buf, "%li matches.  ", count);
    log_new_line(buf);
    col = log_new_line("ENTER:  ");
    row = log_line - 1, col += 18;
    options = "AoI*XCET";
  } else {
    // The count rows and "ESC cancels." go (window rows above the result).
    const int done = layout->done_row;
    // These are screen positions. The window starts at row 14, column 9, so with done at 5 this
    // covers window rows 0 to 3 and columns 0 to 20, leaving the hints alone.
    vid_fill_rect(14, 14 + done - 2, 9, 29, ' ', -1);
    vid_printf_at(done, 1, "Search complete.");
    if (count == 0)
      vid_printf_at(done + 1, 1, "%c%cNo match.%c%c", VID_ATTR, vid_attribute(-1) | 0x80, VID_ATTR,
                    vid_attribute(-1));
    else
      vid_printf_at(done + 1, 1, "Final count:  %li", count);
    vid_printf_at(done + 3, 1, "ENTER continues.  ");
    row = done + 3, col = 19;
    options = "AcoI*XCET";
  }
  // ESC gives false. With no matches any other exit ends the wait; otherwise only an empty answer
  // does, and anything else gets the notice and another try.
  for (;;) {
    ent_field(row, col, 1, 0, options);
    if (ent_exit_code == EK_ESC) return false;
    if (count == 0) return true;
    if (ent_exit_code == EK_EMPTY || (ent_exit_code == EK_ENTER && ent_text[0] == 0)) return true;
    err_notice("ENTER or ESC");
  }
}
