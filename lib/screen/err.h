// Notices, the fatal error dialogs and Chain.
#pragma once

// Notice texts are limited to this many characters after formatting.
constexpr int ERR_NOTICE_MAX = 133;
// Chain command lines are limited to this many characters after formatting.
constexpr int ERR_CHAIN_MAX = 513;

// One-line notice at the bottom of the screen; waits for ENTER. The text may
// hold screen control codes; a longer text than ERR_NOTICE_MAX is cut.
void err_notice(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The file error dialog (file name, operation, error text; empty ones are
// left out). retry nonzero offers ENTER to retry: then it returns and the
// caller repeats the operation. ESC, or any end without retry, aborts the
// program with exit code 3.
void err_file(const char* name, const char* operation, const char* error, int retry);

// The system error dialog; always ends the program with exit code 3.
[[noreturn]] void err_system(const char* operation, const char* arguments,
                             const char* error);

// The abort of the fatal dialogs: clears the two bottom rows, drops all
// windows, shows the cursor at row 23 and exits with code 3 (exit handlers
// run).
[[noreturn]] void err_abort();

// The error text Chain shows for a DOS error number ("File not found", ...);
// other numbers are written into buf as "%i".
const char* err_chain_text(int error, char* buf, int size);

// Formats a command line "PATH ARGS" and replaces the running program by
// PATH with the rest of the line as its argument text. Returns never: a
// failure ends in the system error dialog.
[[noreturn]] void Chain(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
