/*
 * Checks control-code output cell by cell in a small framed window, then formatting and clearing
 * in wider ones. Each entry of the case table becomes its own test: it resets the screen, opens
 * the window, fills it if asked, places the cursor, prints the texts and compares interior,
 * cursor, attribute and frame. Splitting the texts over several calls shows what state survives
 * between calls, such as a pending scroll.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"

namespace {

using std::string;

// A window with interior rows 5..7, columns 10..19 (3 x 10), attribute 07h.
struct PutCase {
  const char* name;
  // Makes cells that were blanked distinguishable from cells never touched.
  bool prefill;  // interior filled with '#' first
  int row, col;  // start cursor (relative)
  // A visible cursor is expected to carry out a pending scroll within the call; a hidden one
  // leaves it for the next character.
  bool visible;
  std::vector<string> texts;  // printed one call each, with their exact length
  const char* rows[3];        // the interior afterwards
  int cur_row, cur_col;
  int attr_col;  // column of row 0 whose attribute is checked (-1: none)
  int attr;
};

// The explicit size keeps embedded NUL bytes, which construction from a bare literal would cut
// off.
string S(const char* s, size_t n) { return string(s, n); }

// Expected rows leave out trailing blanks, and a cur_row of 3 means the pending-scroll row below
// the interior. Some literals are split after a hex escape because a following hex digit would
// join the escape. In the moves case 'a' lands at row 1 column 0 and 'b' at the home cell, two
// rights put 'c' at column 3, three downs stop on row 2 for 'd' at column 4, then up and two lefts
// put 'e' at row 1 column 3.
const PutCase kPutCases[] = {
    {"width exactly", false, 0, 0, false, {"ABCDEFGHIJ"}, {"ABCDEFGHIJ", "", ""}, 1, 0, -1, 0},
    {"wraps", false, 0, 0, false, {"ABCDEFGHIJKL"}, {"ABCDEFGHIJ", "KL", ""}, 1, 2, -1, 0},
    {"newline on last row waits hidden", false, 2, 0, false, {"X\n"}, {"", "", "X"}, 3, 0, -1, 0},
    {"pending scroll taken by next char", false, 2, 0, false, {"X\n", "Y"}, {"", "X", "Y"}, 2, 1, -1, 0},
    {"visible cursor scrolls at once", false, 2, 0, true, {"X\n"}, {"", "X", ""}, 2, 0, -1, 0},
    {"tab from 3 to 8", true, 0, 3, false, {"\t"}, {"###     ##", "##########", "##########"}, 0, 8, -1, 0},
    {"tab never writes last column", true, 0, 8, false, {"\t"}, {"######## #", "##########", "##########"}, 0, 9, -1, 0},
    {"tab settles pending wrap", false, 0, 0, false, {"ABCDEFGHIJ\t"}, {"ABCDEFGHIJ", "", ""}, 1, 8, -1, 0},
    {"literal glyph and ignored pair", false, 0, 0, false, {"\x1b" "A" "\x1b\x18" "B"}, {"?B", "", ""}, 0, 2, -1, 0},
    {"attribute switch lasts", false, 0, 0, false, {"\x10\x1f", "A"}, {"A", "", ""}, 0, 1, 0, 0x1F},
    {"switch to attribute 0", false, 0, 0, false, {S("\x10\0A", 3)}, {"A", "", ""}, 0, 1, 0, 0x00},
    {"switch without operand ends text", false, 0, 0, false, {"A\x10"}, {"A", "", ""}, 0, 1, 0, 0x07},
    {"literal NUL glyph", false, 0, 0, false, {S("\x1b\0Z", 3)}, {" Z", "", ""}, 0, 2, -1, 0},
    {"NUL ends text", false, 0, 0, false, {S("A\0B", 3)}, {"A", "", ""}, 0, 1, -1, 0},
    {"backspace at column 0", true, 2, 0, false, {"\b"}, {"##########", "######### ", "##########"}, 1, 9, -1, 0},
    {"backspace at home does nothing", true, 0, 0, false, {"\b"}, {"##########", "##########", "##########"}, 0, 0, -1, 0},
    {"clear is window only", true, 1, 1, false, {"\x0c"}, {"", "", ""}, 0, 0, -1, 0},
    {"clear to end of row", true, 1, 4, false, {"\x0e"}, {"##########", "####", "##########"}, 1, 4, -1, 0},
    {"clear to end of window", true, 1, 4, false, {"\x0f"}, {"##########", "####", ""}, 1, 4, -1, 0},
    {"bar in attribute", false, 0, 2, false, {"\x10\x70\x0e"}, {"", "", ""}, 0, 2, 9, 0x70},
    {"return, home, moves", false, 1, 5, false, {"\r" "a" "\x0b" "b" "\x1c\x1c" "c" "\x1f\x1f\x1f" "d" "\x1e\x1d\x1d" "e"},
     {"b  c", "a  e", "    d"}, 1, 4, -1, 0},
    {"right from pending wrap", false, 0, 0, false, {"ABCDEFGHIJ\x1c" "x"}, {"ABCDEFGHIJ", " x", ""}, 1, 2, -1, 0},
    {"right stays in last column", false, 0, 8, false, {"\x1c\x1c\x1c" "z"}, {"         z", "", ""}, 1, 0, -1, 0},
    // The pending-scroll row is never painted: the frame below stays.
    {"pending row, clear to end of row", false, 2, 0, false, {"X\n\x0e"}, {"", "", "X"}, 3, 0, -1, 0},
    {"pending row, clear to end of window", false, 2, 0, false, {"X\n\x0f"}, {"", "", "X"}, 3, 0, -1, 0},
    {"pending row, backspace after right", false, 2, 0, false, {"X\n\x1c\x1c\b"}, {"", "", "X"}, 3, 1, -1, 0},
};

class PutText : public ::testing::TestWithParam<PutCase> {};

TEST_P(PutText, CellsAndCursor) {
  const PutCase& t = GetParam();
  screen_test_reset();
  ASSERT_EQ(vid_open_window(5, 7, 10, 19, 0x07), 1);
  if (t.prefill) vid_fill_rect(5, 7, 10, 19, '#', -1);
  vid_locate(t.row, t.col);
  if (t.visible) vid_cursor_visible(1);
  for (const string& s : t.texts) vid_put_text_len(s.data(), (int)s.size());
  for (int r = 0; r < 3; r++) {
    string want = t.rows[r];
    want.resize(10, ' ');
    EXPECT_EQ(screen_test_row(5 + r, 10, 19), want) << "row " << r;
  }
  EXPECT_EQ(vid_cursor_row(), t.cur_row);
  EXPECT_EQ(vid_cursor_col(), t.cur_col);
  if (t.attr_col >= 0) {
    EXPECT_EQ(screen_test_attr(5, 10 + t.attr_col), t.attr);
  }
  // Nothing lands outside the window.
  EXPECT_EQ(screen_test_row(4, 9, 20), "+==========+");
  // Rows 4 and 8 with columns 9 and 20 hold the frame, so a stray write or an oversized scroll
  // would break it.
  EXPECT_EQ(screen_test_row(8, 9, 20), "+==========+");
  for (int r = 5; r <= 7; r++) {
    EXPECT_EQ(screen_test_row(r, 9, 9), "|");
    EXPECT_EQ(screen_test_row(r, 20, 20), "|");
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, PutText, ::testing::ValuesIn(kPutCases),
                         [](const ::testing::TestParamInfo<PutCase>& i) {
                           // GoogleTest names allow only letters, digits and underscores, so "tab
                           // from 3 to 8" becomes tab_from_3_to_8; names must stay distinct after
                           // this.
                           string n;
                           for (const char* p = i.param.name; *p; p++)
                             n += isalnum((unsigned char)*p) ? *p : '_';
                           return n;
                         });

TEST(Printf, FormatsCutsAndLocates) {
  screen_test_reset();
  vid_open_window(0, 24, 0, 79, 0x07);  // the whole screen, no border
  // %*d takes two arguments, width 4 and value 7, giving three blanks and a 7.
  vid_printf_at(3, 5, "%i|%li|%s|%c|%.2f|%X|%*d", 42, 70000L, "ab", 'z', 2.5, 255, 4, 7);
  EXPECT_EQ(screen_test_row(3, 5, 30), "42|70000|ab|z|2.50|FF|   7");
  // -1 keeps the row.
  vid_printf_at(-1, 0, "R");
  EXPECT_EQ(screen_test_row(3, 0, 0), "R");
  // A text longer than the buffer is cut at 513 characters.
  string big(600, 'x');
  vid_printf_at(10, 0, "%s", big.c_str());
  // 513 characters from column 0 fill six rows and 33 cells, so the cursor ends at row 16, column
  // 33.
  EXPECT_EQ(vid_cursor_row(), 10 + 513 / 80);
  EXPECT_EQ(vid_cursor_col(), 513 % 80);
}

TEST(ClearToCol, StopsAtWindowWidth) {
  screen_test_reset();
  vid_open_window(2, 4, 1, 78, 0x07);  // 78 columns
  vid_fill_rect(2, 4, 1, 78, '#', -1);
  vid_locate(0, 10);
  vid_clear_to_col(200);
  // The limit 200 is reduced to 78, which keeps the 10 cells before the cursor and blanks 68.
  EXPECT_EQ(screen_test_row(2, 1, 78), string(10, '#') + string(68, ' '));
  vid_locate(1, 5);
  vid_clear_to_col(3);   // already past
  vid_clear_to_col(-1);  // nothing
  EXPECT_EQ(screen_test_row(3, 1, 78), string(78, '#'));
  EXPECT_EQ(vid_cursor_col(), 5);
}

}  // namespace
