// A small program for the tests of the dialogs and of Chain, run headless.
//   notice | file-abort | file-retry | system | chain-missing | chain-long |
//   handler-fatal | first | second ARGS...
#include <cstring>
#include <string>

#include "lib/screen/screen.h"
#include "platform/platform.h"

namespace {

// Runs one scenario chosen by the first argument: it draws something recognisable, then raises a
// dialog, chains to another program or exits through a registered handler. Text printed before and
// after a call shows on the screen how far control got. main returns 0 only at the end of the
// second scenario; the other paths that reach its end, an unknown mode included, return 1.
int g_handler_runs = 0;

// Raises a dialog while exit handlers are running; the counter makes a repeated entry visible, as
// run 2.
void fatal_handler() {
  g_handler_runs++;
  vid_printf_at(0, 0, "handler run %i", g_handler_runs);
  err_file("C:\\QOB\\FILES\\QOBHEAD.DAT", "Close", "Disk full", 0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  vid_current_window();
  if (strcmp(mode, "file-abort") == 0) {
    vid_printf_at(21, 0, "screen under the dialog");
    err_file("C:\\QOB\\LISTS\\A-VERY-LONG-DIRECTORY-NAME-FOR-TESTING\\0001.LST", "Open",
             "File not found", 0);
  } else if (strcmp(mode, "file-retry") == 0) {
    err_file("C:\\QOB\\FILES\\QOBHEAD.DAT", "Get", "File is locked", 1);
    vid_printf_at(0, 0, "retried");
    err_file("C:\\QOB\\FILES\\QOBHEAD.DAT", "Get", "File is locked", 1);
  } else if (strcmp(mode, "system") == 0) {
    err_system("Chain", "C:\\QOB\\QOBSELC1 1 2 NO_DNE_MSG", "File not found");
  } else if (strcmp(mode, "chain-missing") == 0) {
    Chain("C:\\QOB\\QOBNONE %i %i", 4, 2);
  } else if (strcmp(mode, "chain-long") == 0) {
    std::string args(600, '7');
    Chain("C:\\SCREEN_PROBE second %s", args.c_str());
  } else if (strcmp(mode, "handler-fatal") == 0) {
    plat_atexit(fatal_handler);
    plat_exit(0);
  } else if (strcmp(mode, "first") == 0) {
    vid_printf_at(2, 0, "first was here");
    ent_field(3, 0, 10, 0, "a");
    vid_printf_at(3, 0, "first read %s", ent_text);
    vid_drop_all_windows();
    // The two blanks before 3 exercise the splitting of the command line; three separate arguments
    // show up as 1|2|3 in the second scenario.
    Chain("C:\\SCREEN_PROBE second 1 2  3");
  } else if (strcmp(mode, "second") == 0) {
    std::string args;
    for (int i = 2; i < argc; i++) args += std::string(i > 2 ? "|" : "") + argv[i];
    vid_printf_at(5, 0, "second got %s", args.c_str());
    ent_field(6, 0, 10, 0, "a");
    vid_printf_at(20, 0, "second read %s", ent_text);
    err_file("C:\\QOB\\LISTS\\0001.LST", "Open", "File is locked", 1);
    return 0;
  }
  return 1;
}
