// QOBPRINT run as a program, headless, on a sample installation.
#include "programs/print/print_testing.h"

using namespace print_testing;

namespace {

class Print : public PrintTest {};

TEST_F(Print, Smoke) {
  make_lists({{.name = "FIRST LIST", .titles = {{1, 1}, {2, 2}, {0, 3}}, .hands = {{"Hand, Author", "A hand title", "Pub", "0399602542", "", 2, 995}}, .notes = {"note one", "", "note three"}}});
  int rc = print("QOBPRINT 4 AUTO 2 1 SINGLE", "{ENTER}{DUMP}{F10}{DUMP}");
  std::cerr << rc << "\n" << slurp(root_ / "screen.txt") << "\n----\n" << printout() << "----\n";
}

}  // namespace
