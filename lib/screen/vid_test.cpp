/*
 * Checks the window stack by calling the public functions and then looking at screen cells,
 * attributes, the cursor and the window table. Each test starts from screen_test_reset, so no
 * windows or cursor settings carry over from the test before. Environment variables steer the
 * platform towards a monochrome adapter or a lack of save memory, and are unset again afterwards.
 * Several tests compare whole-screen snapshots to show that a call changed nothing or restored
 * everything.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"

namespace {

using std::string;

// Lets a short literal be compared with a full 80-column row, so stray characters to the right of
// the expected text fail the test as well.
string pad(const string& s) {
  string r = s;
  r.resize(80, ' ');
  return r;
}

// Returns a copy of characters and attributes, 25 * 80 * 2 = 4000 bytes, so later drawing does not
// alter it.
std::vector<uint8_t> snapshot() {
  return std::vector<uint8_t>(plat_video(), plat_video() + PLAT_ROWS * PLAT_COLS * 2);
}

TEST(Windows, StartUpHidesCursorAndSetsRoles) {
  struct {
    const char* mono;
    int role[VID_ROLE_END];
  } cases[] = {
      {"0", {0, 0, 0x00, 0x4F, 0x1F, 0, 0, 0, 0x2E, 0xEF, 0x07, 0x70, 0x0A, 0x70, 0x6E, 0x4E, 0x4E, 0x6E, 0x6E}},
      {"1", {0, 0, 0x00, 0x09, 0x0F, 0, 0, 0, 0x70, 0x8F, 0x07, 0x70, 0x07, 0x70, 0x01, 0x07, 0x01, 0x07, 0x01}},
  };
  for (const auto& c : cases) {
    // Set before the reset, because the adapter is detected and the roles are chosen when the
    // layer initialises.
    setenv("QOB_MONO", c.mono, 1);
    screen_test_reset();
    EXPECT_EQ(vid_current_window(), 0);
    EXPECT_EQ(screen_test_cursor(), "off");
    EXPECT_EQ(vid_detect_adapter(0), c.mono[0] == '0');
    for (int i = VID_ROLE_FIRST; i < VID_ROLE_END; i++) EXPECT_EQ(vid_role[i], c.role[i]) << c.mono << " " << i;
    // Window 0 takes its attribute from role 10, which is 0x07 in both tables.
    EXPECT_EQ(vid_attribute(-1), 0x07);
    EXPECT_EQ(vid_rows(), 25);
    EXPECT_EQ(vid_cols(), 80);
    EXPECT_EQ(vid_segment(), c.mono[0] == '1' ? 0xB000 : 0xB800);
  }
  unsetenv("QOB_MONO");
  // Initialises again without the variable, so the palette check does not depend on the last case.
  screen_test_reset();
  uint8_t palette[VID_ROLE_COUNT];
  for (int i = 0; i < VID_ROLE_COUNT; i++) palette[i] = (uint8_t)(0x20 + i);
  vid_set_roles(palette);
  EXPECT_EQ(vid_role[VID_ROLE_INSTRUCTIONS], 0x20);
  // The last of the 17 bytes is 0x20 + 16 = 0x30, which shows that the copy reaches role 18.
  EXPECT_EQ(vid_role[VID_ROLE_SPARE18], 0x30);
}

// Windows whose interiors touch the screen edges get no border there, and
// the corners of such a side are not drawn.
TEST(Windows, GoldenAtScreenEdges) {
  screen_test_reset();
  // Touches the top and left edges, so only the bottom line, the right line and their shared
  // corner appear.
  EXPECT_EQ(vid_open_window(0, 1, 0, 5, 0x07), 1);
  vid_printf("top");
  EXPECT_EQ(vid_open_window(23, 24, 74, 79, 0x07), 2);
  vid_printf("bot");
  EXPECT_EQ(vid_open_window(10, 10, 30, 35, 0x07), 3);
  vid_printf("mid");
  // The index is the screen row; frame glyphs are expected as +, = and |.
  const string want[25] = {
      "top   |", "      |", "======+", "", "", "", "", "", "",
      "                             +======+",
      "                             |mid   |",
      "                             +======+",
      "", "", "", "", "", "", "", "", "", "",
      "                                                                         +======",
      "                                                                         |bot",
      "                                                                         |",
  };
  for (int r = 0; r < 25; r++) EXPECT_EQ(screen_test_row(r), pad(want[r])) << "row " << r;
  EXPECT_EQ(screen_test_attr(2, 0), vid_role[VID_ROLE_BORDER]);
  const WindowEntry& e = vid_window_table[2];
  // The outer rectangle grows only where a border fits: up to row 22 and left to column 73, but
  // not past row 24 or column 79.
  EXPECT_EQ(e.save_top, 22);
  EXPECT_EQ(e.save_bottom, 24);
  EXPECT_EQ(e.save_left, 73);
  EXPECT_EQ(e.save_right, 79);
}

TEST(Windows, StackedCloseRestoresScreenAndCursor) {
  screen_test_reset();
  // Gives each of the 25 rows its own letter, so cells restored to the wrong row would show.
  for (int r = 0; r < 25; r++) vid_fill_rect(r, r, 0, 79, 'a' + r % 26, 0x07);
  std::vector<uint8_t> base = snapshot();
  ASSERT_EQ(vid_open_window(5, 10, 5, 30, 0x1F), 1);
  vid_printf("one");
  vid_locate(2, 3);
  vid_cursor_shape(0, 7);
  vid_cursor_visible(1);
  std::vector<uint8_t> with_one = snapshot();
  // Overlaps the lower right part of window 1, so closing it has to bring back that window's cells
  // and border, not just the background.
  ASSERT_EQ(vid_open_window(8, 15, 20, 50, 0x2F), 2);
  vid_cursor_visible(0);
  vid_cursor_shape(6, 7);
  vid_printf("two");
  EXPECT_EQ(vid_close_window(), 2);
  EXPECT_EQ(vid_current_window(), 1);
  EXPECT_TRUE(snapshot() == with_one);
  // Window 1 starts at row 5, column 5 and its cursor was left at 2,3, hence 7,8 on the screen.
  EXPECT_EQ(screen_test_cursor(), "7,8");
  int start = 0, end = 0;
  plat_cursor_shape_get(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(vid_close_window(), 1);
  EXPECT_TRUE(snapshot() == base);
  // Window 0 has had its cursor hidden since start-up, and closing the last window returns to that
  // state.
  EXPECT_EQ(screen_test_cursor(), "off");
  EXPECT_EQ(vid_close_window(), 0);
  EXPECT_TRUE(snapshot() == base);
}

TEST(Windows, WithoutSaveMemoryStillWorks) {
  screen_test_reset();
  // Makes the allocation of the save buffer fail; the window still opens and takes text.
  setenv("QOB_FAR_LIMIT", "1", 1);
  EXPECT_EQ(vid_open_window(3, 4, 3, 20, 0x07), VID_NO_SAVE);
  vid_printf("kept");
  EXPECT_EQ(vid_close_window(), VID_NO_SAVE);
  unsetenv("QOB_FAR_LIMIT");
  EXPECT_EQ(vid_current_window(), 0);
  // With nothing saved, closing leaves the text and the frame on the screen.
  EXPECT_EQ(screen_test_row(3, 3, 6), "kept");
  EXPECT_EQ(screen_test_row(2, 2, 3), "+=");
}

TEST(Windows, FullTableAndEmptyRectangles) {
  screen_test_reset();
  // One-row windows at rows 1 to 15 fill the table, so the next number would be 16.
  for (int i = 1; i <= 15; i++) ASSERT_EQ(vid_open_window(i, i, i, 40, 0x07), i);
  std::vector<uint8_t> before = snapshot();
  // Compared byte by byte below, to show that the refused calls leave every entry as it was.
  WindowEntry table[16];
  memcpy(table, vid_window_table, sizeof table);
  EXPECT_EQ(vid_open_window(0, 5, 0, 5, 0x07), VID_NOT_OPENED);
  EXPECT_EQ(vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1), VID_NOT_OPENED);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(memcmp(table, vid_window_table, sizeof table), 0);
  vid_drop_all_windows();
  EXPECT_EQ(vid_current_window(), 0);
  EXPECT_TRUE(snapshot() == before);  // dropped, not restored
  // Inverted rectangles are empty, also where clamping would make one row.
  EXPECT_EQ(vid_open_window(30, 26, 0, 5, 0x07), VID_NOT_OPENED);
  EXPECT_EQ(vid_open_window(3, 3, 90, 85, 0x07), VID_NOT_OPENED);
  vid_fill_rect(30, 26, 0, 79, 'x', 0x70);
  EXPECT_TRUE(snapshot() == before);
}

TEST(Windows, FrameStyleWithoutBorder) {
  screen_test_reset();
  // Returns the number the next window will get, while window 0 is still current.
  EXPECT_EQ(vid_window_frame_style(0, -1, -1, -1, -1, -1, -1, -1, -1, -1), 1);
  EXPECT_EQ(vid_open_window(12, 12, 10, 20, 0x70), 1);
  const WindowEntry& e = vid_window_table[1];
  EXPECT_EQ(e.save_top, 12);
  EXPECT_EQ(e.save_left, 10);
  // Column 9 would hold the left border; its attribute shows that nothing was drawn there.
  EXPECT_EQ(screen_test_attr(12, 9), 0x07);
  EXPECT_EQ(screen_test_attr(12, 10), 0x70);
  vid_close_window();
  // Custom characters and attribute; the preset serves one window only.
  vid_window_frame_style(1, 0x4E, '-', '_', '[', ']', '1', '2', '3', '4');
  vid_open_window(5, 5, 5, 7, 0x07);
  EXPECT_EQ(screen_test_row(4, 4, 8), "1---2");
  EXPECT_EQ(screen_test_row(5, 4, 8), "[   ]");
  EXPECT_EQ(screen_test_row(6, 4, 8), "3___4");
  EXPECT_EQ(screen_test_attr(4, 4), 0x4E);
  vid_close_window();
  // Reuses the same entry, which must fall back to the double-line frame.
  vid_open_window(5, 5, 5, 7, 0x07);
  EXPECT_EQ(screen_test_row(4, 4, 8), "+===+");
}

TEST(Windows, RectanglesClampAndScroll) {
  screen_test_reset();
  for (int r = 0; r < 4; r++) vid_fill_rect(r, r, 0, 3, '0' + r, 0x07);
  // Rows 0 1 2 3 become 1 2 3 blank; scrolling down by 2 afterwards gives blank, blank, 1, 2.
  EXPECT_EQ(vid_scroll_rect(0, 3, 0, 3, 1, 0x07), 1);
  EXPECT_EQ(screen_test_row(0, 0, 3) + screen_test_row(3, 0, 3), "1111    ");
  EXPECT_EQ(vid_scroll_rect(0, 3, 0, 3, -2, 0x07), -2);
  EXPECT_EQ(screen_test_row(0, 0, 3) + screen_test_row(2, 0, 3), "    1111");
  EXPECT_EQ(vid_scroll_rect(0, 3, 0, 3, 4, 0x07), 0);  // the height: cleared
  EXPECT_EQ(screen_test_row(2, 0, 3), "    ");
  // Clamps to row 0 and columns 78 to 79, so column 77 must stay blank.
  vid_fill_rect(-5, 0, 78, 200, 'z', 0x1E);
  EXPECT_EQ(screen_test_row(0, 77, 79), " zz");
  vid_fill_rect(0, 0, 78, 79, -1, 0x70);  // recolour only
  EXPECT_EQ(screen_test_row(0, 78, 79), "zz");
  EXPECT_EQ(screen_test_attr(0, 79), 0x70);
  // Room for the clamped rectangle only: rows 0 to 1 by columns 78 to 79, at two bytes a cell, is
  // 8 bytes.
  uint8_t buf[2 * 2 * 2];
  vid_save_rect(buf, -1, 1, 78, 99);
  vid_restore_rect(10, 11, 0, 1, buf);
  EXPECT_EQ(screen_test_row(10, 0, 1), "zz");
  EXPECT_EQ(screen_test_attr(10, 0), 0x70);
}

TEST(Windows, ScrollWindowCursorFollows) {
  struct {
    // The cursor always starts in column 4, and the scrolled rectangle covers rows 2 to 6 and
    // columns 2 to 8, so its height is 5.
    int row, lines;
    int want_row, want_col;
  } cases[] = {
      {5, 2, 3, 4},   // up: moves with its line
      {2, 2, 5, 2},   // up: its line left, to bottom - n + 1 at the left column
      {3, -2, 5, 4},  // down: moves with its line
      {5, -2, 3, 2},  // down: its line left, to top + n - 1
      {4, 0, 2, 2},   // cleared: top-left
      {4, 9, 2, 2},   // too large: cleared
      {0, 1, 0, 4},   // outside the rectangle: stays
  };
  for (const auto& c : cases) {
    screen_test_reset();
    vid_open_window(1, 10, 1, 20, 0x07);
    vid_locate(c.row, 4);
    vid_scroll_window(2, 6, 2, 8, c.lines);
    EXPECT_EQ(vid_cursor_row(), c.want_row) << c.row << " " << c.lines;
    EXPECT_EQ(vid_cursor_col(), c.want_col) << c.row << " " << c.lines;
  }
  // A negative bottom or right counts as 0: the top-left cell alone.
  screen_test_reset();
  vid_open_window(1, 10, 1, 20, 0x07);
  // The attribute -1 leaves 0x07 in place, so the later checks can tell painted cells from the
  // rest.
  vid_fill_rect(1, 10, 1, 20, '#', -1);
  vid_scroll_window(0, -1, 0, -1, 0);
  vid_paint_rect(1, -1, 1, -1, 0x70);  // inverted once clamped: nothing
  vid_paint_rect(0, -3, 0, -1, 0x70);
  EXPECT_EQ(screen_test_row(1, 1, 3) + screen_test_row(2, 1, 2), " ####");
  EXPECT_EQ(screen_test_attr(1, 1), 0x70);
  EXPECT_EQ(screen_test_attr(1, 2), 0x07);
  EXPECT_EQ(screen_test_attr(2, 1), 0x07);
}

TEST(Windows, IndexLocateAndCursorRules) {
  screen_test_reset();
  vid_open_window(2, 5, 2, 10, 0x07);
  int cur = -1;
  // A negative number only queries: the result is 0, yet the current number still comes back.
  EXPECT_EQ(vid_window_index(-1, &cur), 0);
  EXPECT_EQ(cur, 1);
  EXPECT_EQ(vid_window_index(5, &cur), 0);  // not open
  EXPECT_EQ(vid_window_index(16, &cur), 0);
  EXPECT_EQ(cur, 1);
  EXPECT_EQ(vid_window_index(0, &cur), 1);
  EXPECT_EQ(cur, 0);
  EXPECT_EQ(vid_window_index(1, &cur), 1);
  vid_locate(2, 3);
  // The interior is 4 rows by 9 columns, so column 9 and row 4 are the first invalid values.
  vid_locate(-1, 9);  // column past the window: kept
  EXPECT_EQ(vid_cursor_row(), 2);
  EXPECT_EQ(vid_cursor_col(), 3);
  vid_locate(4, 1);  // row past the window: kept
  EXPECT_EQ(vid_cursor_row(), 2);
  EXPECT_EQ(vid_cursor_col(), 1);
  EXPECT_EQ(vid_cursor_visible(7), 1);
  // Interior position 2,1 plus the window origin 2,2 gives 4,3.
  EXPECT_EQ(screen_test_cursor(), "4,3");
  EXPECT_EQ(vid_cursor_visible(0), 0);
  EXPECT_EQ(screen_test_cursor(), "off");
  vid_cursor_shape(-1, -1);  // the default: the BIOS shape found at the first call
  EXPECT_EQ(vid_cursor_start(), 6);
  EXPECT_EQ(vid_cursor_end(), 7);
  int r, c, v, s, e;
  vid_set_cursor(99, 4, -1, 300, 9, &r, &c, &v, &s, &e);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(e, 9);
  vid_cursor_shape(-1, -1);
  EXPECT_EQ(vid_cursor_end(), 7);
  EXPECT_EQ(vid_sound(-1), 1);
  EXPECT_EQ(vid_sound(0), 0);
  EXPECT_EQ(vid_beep(), 0);
  EXPECT_EQ(vid_sound(3), 1);
}

TEST(Windows, ExitHandlerDropsAndShowsCursorAtRow23) {
  screen_test_reset();
  vid_open_window(3, 8, 3, 30, 0x07);
  vid_printf("left on screen");
  vid_open_window(5, 6, 10, 20, 0x07);
  std::vector<uint8_t> before = snapshot();
  vid_exit_handler();
  EXPECT_EQ(vid_current_window(), 0);
  // The windows are dropped without a restore, so their contents stay visible after exit.
  EXPECT_TRUE(snapshot() == before);
  // The cursor was hidden, so it is placed at row 25 - 2 = 23, column 0, before being shown.
  EXPECT_EQ(screen_test_cursor(), "23,0");
  // Clears the initialised flag, so the handler registered for program exit returns at once.
  vid_test_forget();
}

}  // namespace
