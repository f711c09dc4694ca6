// The order programs headless on the sample installation.
#include "programs/order/order_testing.h"

#include "programs/order/ordblock.h"

using namespace order_testing;

namespace {

class Orders : public OrderTest {};

const char kStep1[] =
    "\"1234567890\"{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}{ENTER}\"SPRINGFIELD\"{ENTER}\"IL\"{ENTER}\"627011234\"{ENTER}"
    "{DOWN}\"JANE DOE\"{ENTER}\"217-555-0100\"{ENTER}{F10}{ENTER}\"PO-1001\"{DUMP}{F10}\"N\"{ENTER}";

TEST_F(Orders, Smoke) {
  auto books = titles_of(false, 3);
  make_lists({{"BOOK LIST", {{books[0], 1}, {books[1], 2}, {books[2], 3}}}});
  std::string keys = std::string("{ENTER}") + kStep1 +
                     "{ENTER}{DOWN}{F5}{F5}{F10}\"N\"{ENTER}"
                     "{ENTER}{ENTER}\"2\"{ENTER}{ENTER}{ENTER}{F10}\"N\"{ENTER}"
                     "{ENTER}{ENTER}{ENTER}{ENTER}\"LINCOLN LIBRARY\"{ENTER}{ENTER}{ENTER}{ENTER}"
                     "{ENTER}{UP}{ENTER}\"5001\"{ENTER}{ENTER}{ENTER}{DUMP}{F10}\"N\"{ENTER}"
                     "{ENTER}{DUMP}{F10}"
                     "{ENTER}{DUMP}{F10}"
                     "{ENTER}\"PLEASE SHIP BY AUGUST\"{F10}\"N\"{ENTER}"
                     "{DUMP}{ENTER}{DUMP}\"N\"{ENTER}";
  int rc = run_order("QOBORDER", 1, 2, 'o', '1', keys);
  std::cout << all_screens();
  EXPECT_EQ(rc, 99);
}

}  // namespace
