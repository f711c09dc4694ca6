/*
 * Drives ent_field with queued key scripts and compares the result globals, the notices and the
 * screen cells with what is expected. One table of cases feeds a parameterised test; further tests
 * look at the field during entry, at the window edge, at restored and scrolled rows, at the double
 * result and at the insert mode. Keys must be queued before the call, since ent_field returns only
 * after a key has ended the entry. The next field overwrites the result globals, so they are
 * checked between calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/screen/screen_testing.h"

namespace {

using std::string;

// The field stands at (1, 5) of a window with interior rows 5..7 and
// columns 10..69, that is at screen row 6, column 15.
struct FieldCase {
  // Becomes part of the test's name, with characters other than letters and digits turned into
  // '_'. It must stay unique after that change, since GoogleTest refuses duplicate names.
  const char* name;
  const char* options;
  int maxlen, minlen;
  const char* preset;  // nullptr: none
  // Quoted characters are typed and names in braces are single keys. Where a notice is expected,
  // {DUMP}{ENTER} follows the key that raises it; that ENTER answers the notice and does not reach
  // the field.
  const char* script;
  // The code is 0 for ENTER and the automatic exit, otherwise the exit letter plus 100 for shift,
  // 200 for ctrl or 300 for alt. Ctrl with '!' is 33 + 200 = 233.
  int empty, code;
  const char* text;
  // A text that is not a number expects 0 in all three. An empty text that was not an empty exit
  // expects numeric 1 with the value 0.
  int numeric, v16, v32;
  const char* notices;
  const char* cells;  // the field afterwards (filler as '.'), nullptr: not checked
};

// Text and cells differ on purpose where fillers are replaced at the end. In "decimals", 12.3 in
// five cells with two decimals leaves three cells free, puts the point in the sixth and shows "
// 12.30", while the text stays "12.3". The last rows probe limits: 99999 saturates the 16-bit
// value at 32767 but fits 32 bits, and 39 digits after the leading zeros are no longer a number.
const FieldCase kFieldCases[] = {
    // The menus' key catcher.
    {"catcher letter", "AcoI*XCEUDHNPQ", 1, 0, nullptr, "\"q\"", 0, 0, "Q", 0, 0, 0, "", "*"},
    {"catcher esc", "AcoI*XCEUDHNPQ", 1, 0, nullptr, "{ESC}", 1, 'E', "", 0, 0, 0, "", " "},
    {"catcher enter", "AcoI*XCEUDHNPQ", 1, 0, nullptr, "{ENTER}", 1, 'C', "", 0, 0, 0, "", " "},
    {"catcher pgdn", "AcoI*XCEUDHNPQ", 1, 0, nullptr, "{PGDN}", 1, 'Q', "", 0, 0, 0, "", " "},
    {"catcher home", "AcoI*XCEUDHNPQ", 1, 0, nullptr, "{HOME}", 1, 'H', "", 0, 0, 0, "", " "},
    {"catcher unknown key", "AcoI*XCEUDHNPQ", 1, 0, nullptr, "{F5}{UP}", 1, 'U', "", 0, 0, 0, "", " "},
    // Digits with extra characters and a minimum.
    {"digits esc empty", "#lFEXE/-/", 8, 4, nullptr, "{ESC}", 1, 'E', "", 0, 0, 0, "", "        "},
    {"digits esc short", "#lFEXE/-/", 8, 4, nullptr, "\"12\"{ESC}{DUMP}{ENTER}\"34\"{ESC}", 0, 'E', "1234",
     1, 1234, 1234, "too short", "1234    "},
    {"digits extra chars", "#lFEXE/-/", 8, 4, nullptr, "\"1-/2\"\"a\"{DUMP}{ENTER}{ENTER}", 0, 0, "1-/2", 0, 0,
     0, "not numeric", "1-/2    "},
    {"right justified", "#", 5, 0, nullptr, "\"12\"{ENTER}", 0, 0, "12", 1, 12, 12, "", "   12"},
    {"decimals", "#.##", 5, 0, nullptr, "\"12.3\"{ENTER}", 0, 0, "12.3", 1, 12, 12, "", "   12.30"},
    {"no decimals typed", "#.##", 5, 0, nullptr, "\"7\"{ENTER}", 0, 0, "7.", 1, 7, 7, "", "    7.00"},
    {"point below minimum", "#.##", 5, 2, nullptr, "\"1.\"{DUMP}{ENTER}\"0.5\"{ENTER}", 0, 0, "10.5", 1, 10,
     10, "too short", "   10.50"},
    {"preset decimals too long", "#.##", 5, 0, "1.234", "{DUMP}{ENTER}{ENTER}", 0, 0, "1.23", 1, 1, 1,
     "too long", "    1.23"},
    {"preset too long", "a", 3, 0, "abcdef", "{DUMP}{ENTER}{ENTER}", 0, 0, "abc", 0, 0, 0, "too long", "abc"},
    {"integer part full", "#.##", 3, 0, nullptr, "\"1234\"{DUMP}{ENTER}{ENTER}", 0, 0, "123.", 1, 123, 123,
     "decimal point or <ENTER> required", "123.00"},
    {"auto exit on full decimals", "#I.##", 3, 0, nullptr, "\"1.25\"", 0, 0, "1.25", 1, 1, 1, "", "  1.25"},
    // Yes/no.
    {"yes default", "YjkFET", 1, 0, nullptr, "{ENTER}", 0, 0, "Y", 0, 0, 0, "", "Y"},
    {"no default", "NjkFET", 1, 0, nullptr, "{ENTER}", 0, 0, "N", 0, 0, 0, "", "N"},
    {"yes no refuses", "NjkFET", 1, 0, nullptr, "\"x\"{DUMP}{ENTER}\"y\"{ENTER}", 0, 0, "Y", 0, 0, 0,
     "key Y or N", "Y"},
    // Ending keys.
    {"backspace under B in X", "aiXB", 5, 0, "abc", "{BS}", 1, 'B', "", 0, 0, 0, "", "     "},
    {"backspace deletes", "a", 5, 0, "abc", "{BS}\"d\"{ENTER}", 0, 0, "abd", 0, 0, 0, "", "abd  "},
    {"tab not allowed", "a", 5, 0, nullptr, "{TAB}{DUMP}{ENTER}\"x\"{ENTER}", 0, 0, "x", 0, 0, 0,
     "TAB not allowed", "x    "},
    {"esc not allowed", "a", 5, 0, nullptr, "{ESC}{DUMP}{ENTER}{ENTER}", 0, 0, "", 1, 0, 0,
     "ESC not allowed", "     "},
    {"tab in F", "aFT", 5, 0, nullptr, "\"ab\"{TAB}", 0, 'T', "ab", 0, 0, 0, "", "ab   "},
    {"ctrl-W aborts", "aXW", 5, 0, nullptr, "\"ab\"{C-W}{DUMP}{ENTER}", 1, 'W', "", 0, 0, 0, "entry aborted",
     "     "},
    {"ctrl-U reloads preset", "a", 5, 0, "abc", "\"xy\"{C-U}{ENTER}", 0, 0, "abc", 0, 0, 0, "", "abc  "},
    {"F1", "aF1@s0c!a2", 5, 0, nullptr, "{F1}", 0, '1', "", 1, 0, 0, "", "     "},
    {"F12", "aF1@s0c!a2", 5, 0, nullptr, "{F12}", 0, '@', "", 1, 0, 0, "", "     "},
    {"shift-F10", "aF1@s0c!a2", 5, 0, nullptr, "{S-F10}", 0, 148, "", 1, 0, 0, "", "     "},
    {"ctrl-F11", "aF1@s0c!a2", 5, 0, nullptr, "{C-F11}", 0, 233, "", 1, 0, 0, "", "     "},
    {"alt-F2", "aF1@s0c!a2", 5, 0, nullptr, "{A-F2}", 0, 350, "", 1, 0, 0, "", "     "},
    {"F key below minimum", "aF1", 5, 2, nullptr, "\"a\"{F1}{DUMP}{ENTER}\"b\"{F1}", 0, '1', "ab", 0, 0, 0,
     "too short", "ab   "},
    {"X key only while empty", "aXU", 5, 0, nullptr, "\"a\"{UP}{ENTER}", 0, 0, "a", 0, 0, 0, "", "a    "},
    // Editing keys and insert mode.
    {"edit in the middle", "ai", 8, 0, "abcd", "{RIGHT}{RIGHT}{DEL}\"X\"{ENTER}", 0, 0, "abXd", 0, 0, 0, "",
     "abXd    "},
    {"overwrite after Ins", "ai", 8, 0, "abcd", "{INS}\"XY\"{ENTER}", 0, 0, "XYcd", 0, 0, 0, "", "XYcd    "},
    {"start at end", "aie", 8, 0, "ab", "\"c\"{ENTER}", 0, 0, "abc", 0, 0, 0, "", "abc     "},
    {"home and end", "aj", 8, 0, "bc", "{END}\"d\"{LEFT}{HOME}\"a\"{ENTER}", 0, 0, "abcd", 0, 0, 0, "", "abcd    "},
    {"home at end exits", "ajeFH", 8, 0, "bc", "{HOME}", 0, 'H', "bc", 0, 0, 0, "", "bc      "},
    {"home at start exits", "ajFH", 8, 0, "bc", "{HOME}", 0, 'H', "bc", 0, 0, 0, "", "bc      "},
    {"end at end exits", "ajFN", 8, 0, "bc", "{END}{END}", 0, 'N', "bc", 0, 0, 0, "", "bc      "},
    {"tab in X on empty", "aXT", 5, 0, nullptr, "{TAB}", 1, 'T', "", 0, 0, 0, "", "     "},
    {"shift-Tab in X", "aXsT", 5, 0, nullptr, "{S-TAB}", 1, 184, "", 0, 0, 0, "", "     "},
    {"end into decimals", "#j.##", 4, 0, "12.5", "{END}\"0\"{ENTER}", 0, 0, "12.50", 1, 12, 12, "", "  12.50"},
    {"right into decimals", "#i.##", 4, 0, "12.5", "{RIGHT}{RIGHT}{RIGHT}\"7\"{ENTER}", 0, 0, "12.75", 1, 12, 12, "",
     "  12.75"},
    {"backspace out of decimals", "#.##", 4, 0, "12.5", "{BS}{BS}{BS}\"3\"{ENTER}", 0, 0, "13.", 1, 13, 13, "",
     "  13.00"},
    {"auto exit at point", "#I.", 3, 0, nullptr, "\"1.\"", 0, 0, "1.", 1, 1, 1, "", "  1."},
    {"insert into full with k", "aik", 3, 0, "abc", "\"x\"{ENTER}", 0, 0, "xab", 0, 0, 0, "", "xab"},
    {"insert into full without k", "ai", 3, 0, "abc", "\"x\"{DUMP}{ENTER}{ENTER}", 0, 0, "abc", 0, 0, 0,
     "too long", "abc"},
    {"blank clears with _", "ai_", 5, 0, "abc", "{SPACE}\"z\"{ENTER}", 0, 0, "z", 0, 0, 0, "", "z    "},
    {"leading blank ignored", "a", 5, 0, nullptr, "{SPACE}\"z\"{ENTER}", 0, 0, "z", 0, 0, 0, "", "z    "},
    {"tilde ignored", "a", 5, 0, nullptr, "\"~z\"{ENTER}", 0, 0, "z", 0, 0, 0, "", "z    "},
    {"tilde allowed", "a~", 5, 0, nullptr, "\"z~\"{ENTER}", 0, 0, "z~", 0, 0, 0, "", "z~   "},
    {"mask", "a*", 5, 0, nullptr, "\"pw\"{ENTER}", 0, 0, "pw", 0, 0, 0, "", "**   "},
    {"minus first only", "#-l", 5, 0, nullptr, "\"-5-\"{DUMP}{ENTER}{ENTER}", 0, 0, "-5", 1, -5, -5,
     "not numeric", "-5   "},
    // Numbers and their limits.
    {"leading zeros", "#l", 6, 0, nullptr, "\"0012\"{ENTER}", 0, 0, "0012", 1, 12, 12, "", "0012  "},
    {"minus alone", "a", 6, 0, nullptr, "\"-\"{ENTER}", 0, 0, "-", 1, 0, 0, "", "-     "},
    {"minus inside", "a", 6, 0, nullptr, "\"1-2\"{ENTER}", 0, 0, "1-2", 0, 0, 0, "", "1-2   "},
    {"two points", "a", 6, 0, nullptr, "\"1.2.3\"{ENTER}", 0, 0, "1.2.3", 0, 0, 0, "", "1.2.3 "},
    {"saturates 16 bit", "#l", 12, 0, nullptr, "\"99999\"{ENTER}", 0, 0, "99999", 1, 32767, 99999, "", nullptr},
    {"saturates both", "a", 14, 0, nullptr, "\"-99999999999\"{ENTER}", 0, 0, "-99999999999", 1, -32768,
     INT32_MIN, "", nullptr},
    {"39 significant digits", "a", 45, 0, nullptr, "\"000123456789012345678901234567890123456789\"{ENTER}",
     0, 0, "000123456789012345678901234567890123456789", 0, 0, 0, "", nullptr},
};

class Field : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Field, KeysToResults) {
  const FieldCase& t = GetParam();
  // Comes first so that no window, key or setting of an earlier case can reach this one.
  screen_test_reset();
  ScreenDumps dumps;
  vid_open_window(5, 7, 10, 69, 0x07);
  // The preset has to be in place before ent_field starts, because the field loads it before
  // reading its first key.
  if (t.preset) ent_preset("%s", t.preset);
  plat_test_queue_script(t.script);
  int ret = ent_field(1, 5, t.maxlen, t.minlen, t.options);
  // The return value and the global report the same flag, so both are compared with one expected
  // column.
  EXPECT_EQ(ret, t.empty);
  EXPECT_EQ(ent_empty_exit, t.empty);
  EXPECT_EQ(ent_exit_code, t.code);
  EXPECT_STREQ(ent_text, t.text);
  EXPECT_EQ(ent_numeric, t.numeric);
  EXPECT_EQ(ent_value16, t.v16);
  EXPECT_EQ(ent_value32, t.v32);
  // Derived from the 16-bit column and not the 32-bit one: 99999 is saturated to 32767 first,
  // which gives 0xFF.
  EXPECT_EQ(ent_value8, (uint8_t)(t.v16 & 0xFF));
  // Cases that expect no notice hold "", so an unexpected message fails them too.
  EXPECT_EQ(dumps.notices(), t.notices);
  if (t.cells) {
    // The last column is inclusive: five cells starting at column 15 end at 15 + 5 - 1 = 19.
    EXPECT_EQ(screen_test_row(6, 15, 15 + (int)strlen(t.cells) - 1), t.cells);
  }
  // Cursor at the start of the field, hidden; the preset is used up.
  EXPECT_EQ(vid_cursor_row(), 1);
  // Row and column are relative to the window here, unlike the screen coordinates used for the
  // cells above.
  EXPECT_EQ(vid_cursor_col(), 5);
  EXPECT_EQ(screen_test_cursor(), "off");
  // A null format reads the preset without changing it, so this shows that the field has emptied
  // it.
  EXPECT_STREQ(ent_preset(nullptr), "");
}

INSTANTIATE_TEST_SUITE_P(Entry, Field, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& i) {
                           // GoogleTest names may hold letters, digits and underscores, so
                           // "shift-F10" becomes "shift_F10".
                           string n;
                           for (const char* p = i.param.name; *p; p++)
                             n += isalnum((unsigned char)*p) ? *p : '_';
                           return n;
                         });

// What the field shows while it waits, and where the cursor stands.
TEST(FieldDisplay, WhileTyping) {
  // Fillers are still visible during entry. "0.##" with a 5 shows four filler glyphs, the 5 and
  // ".00", because '0' fills the decimals with zeros at once; under 'o' the free cells are blank.
  struct {
    const char* options;
    int maxlen;
    const char* typed;
    const char* shown;  // UTF-8, the filler glyph as U+2219
    int cursor_col;
  } cases[] = {
      {"#", 5, "\"12\"", "\u2219\u2219\u221912", 20},
      {"#.##", 5, "\"12.3\"", "\u2219\u2219\u221912.3\u2219", 23},
      {"0.##", 5, "\"5\"", "\u2219\u2219\u2219\u22195.00", 20},
      {"ao", 5, "\"ab\"", "ab   ", 17},
      {"a", 5, "\"ab\"", "ab\u2219\u2219\u2219", 17},
  };
  for (const auto& c : cases) {
    screen_test_reset();
    ScreenDumps dumps;
    vid_open_window(5, 7, 10, 69, 0x07);
    plat_test_queue_script(c.typed);
    // Follows the typed keys in the queue, so the dump is taken while the field is still waiting,
    // and ENTER then ends it.
    plat_test_queue_script("{DUMP}{ENTER}");
    ent_field(1, 5, c.maxlen, 0, c.options);
    auto d = dumps.read();
    ASSERT_EQ(d.size(), 1u);
    // The border glyph and five blanks before the text tie the match to column 5 of the window;
    // the text alone could match elsewhere in the row.
    EXPECT_NE(d[0].rows[6].find(string("\u2551     ") + c.shown), string::npos) << c.options << ": " << d[0].rows[6];
  }
  // The cursor shows while the field waits, at the insertion point.
  screen_test_reset();
  ScreenDumps dumps;
  vid_open_window(5, 7, 10, 69, 0x07);
  plat_test_queue_script("\"12\"{DUMP}{ENTER}");
  ent_field(1, 5, 5, 0, "#.##");
  auto d = dumps.read();
  ASSERT_EQ(d.size(), 1u);
  // Screen row 5 + 1 = 6. The column is window edge 10, field column 5, three free cells and two
  // digits, together 20.
  EXPECT_NE(d[0].head.find("cursor=6,20"), string::npos) << d[0].head;
  // Under 'c' the field leaves the cursor alone while it waits, but it
  // returns with the cursor hidden even when the caller had it visible.
  screen_test_reset();
  vid_open_window(5, 7, 10, 69, 0x07);
  vid_cursor_visible(1);
  plat_test_queue_script("\"x\"{ENTER}");
  ent_field(1, 5, 5, 0, "ac");
  // Checked after the call, when the field has hidden the cursor whatever its options are.
  EXPECT_EQ(screen_test_cursor(), "off");
  EXPECT_EQ(vid_cursor_visible(-1), 0);
}

TEST(FieldSetup, CutAtWindowEdge) {
  // In the second and third case the minimum of 30 would be out of reach in 20 cells, so ENTER
  // after 20 characters succeeds only if it was lowered with the maximum. The last case needs 23
  // cells and has 20, so its text comes back without a point.
  struct {
    const char* options;
    int maxlen, minlen;
    const char* typed;
    const char* text;
  } cases[] = {
      // 40 at column 60 of 80 columns: 20; the minimum follows the cut.
      {"a", 40, 0, "\"abcdefghijklmnopqrstuvwxyz\"{DUMP}{ENTER}{ENTER}", "abcdefghijklmnopqrst"},
      {"a", 40, 30, "\"abcdefghijklmnopqrst\"{ENTER}", "abcdefghijklmnopqrst"},
      {"#", 40, 30, "\"12345678901234567890\"{ENTER}", "12345678901234567890"},
      // The decimals do not fit: the field loses them.
      {"#.##", 20, 0, "\"12\"{ENTER}", "12"},
  };
  for (const auto& c : cases) {
    screen_test_reset();
    ScreenDumps dumps;
    plat_test_queue_script(c.typed);
    ent_field(3, 60, c.maxlen, c.minlen, c.options);
    EXPECT_STREQ(ent_text, c.text) << c.options << " " << c.minlen;
    // Row 4 lies directly below the field and would show the characters that ran over the right
    // edge.
    EXPECT_EQ(screen_test_row(4, 0, 5), "      ");  // nothing wrapped
  }
  // A minimum above a maximum that the caller gave stays in a left-justified
  // text field: it can only be left empty.
  screen_test_reset();
  ScreenDumps dumps;
  // ENTER on two characters is refused, and the next ENTER answers that notice. The two BACKSPACEs
  // empty the field, and ESC then leaves through the X section, where the minimum is not asked.
  plat_test_queue_script("\"ab\"{ENTER}{DUMP}{ENTER}{BS}{BS}{ESC}");
  // ESC is listed in both sections, but the F section would demand five characters where two fit.
  ent_field(3, 0, 2, 5, "aFEXE");
  EXPECT_EQ(ent_exit_code, 'E');
  EXPECT_EQ(ent_empty_exit, 1);
  EXPECT_EQ(dumps.notices(), "too short");
}

TEST(FieldSetup, RestoreAndPendingRow) {
  screen_test_reset();
  vid_open_window(5, 7, 10, 69, 0x07);
  // Puts known text under the field, so that restored cells can be told from blanked ones.
  vid_printf_at(1, 5, "QQQQQ");
  plat_test_queue_script("{ESC}");
  // With 'R' an empty exit brings back the saved cells; the same call without it below leaves
  // blanks.
  ent_field(1, 5, 5, 0, "aRXE");
  EXPECT_EQ(screen_test_row(6, 15, 19), "QQQQQ");
  plat_test_queue_script("{ESC}");
  ent_field(1, 5, 5, 0, "aXE");
  EXPECT_EQ(screen_test_row(6, 15, 19), "     ");
  // At (-1, -1) on the pending-scroll row the window scrolls first.
  vid_printf_at(2, 0, "last\n");
  plat_test_queue_script("\"ok\"{ENTER}");
  // The window has rows 0 to 2, and the line feed after "last" leaves the cursor on row 3. The
  // field scrolls by one, so "last" moves from screen row 7 to 6 and the entry takes row 7.
  ent_field(-1, -1, 5, 0, "a");
  EXPECT_EQ(screen_test_row(6, 10, 13), "last");
  EXPECT_EQ(screen_test_row(7, 10, 14), "ok   ");
  // The bottom border must survive: the scroll may move only the rows inside the window.
  EXPECT_EQ(screen_test_row(8, 9, 12), "+===");
}

TEST(FieldResults, DoubleAndReset) {
  screen_test_reset();
  plat_test_queue_script("\"-12.5\"{ENTER}");
  // The '-' option allows the sign at the front, and the three characters "-12" fit the integer
  // part of 5.
  ent_field(0, 0, 5, 0, "#-.##");
  EXPECT_STREQ(ent_text, "-12.5");
  EXPECT_DOUBLE_EQ(ent_value_double, -12.5);
  // The integer results stop at the point and do not round, so -12.5 gives -12.
  EXPECT_EQ(ent_value16, -12);
  // The low byte of -12, which is 0xFFF4 in 16 bits.
  EXPECT_EQ(ent_value8, 0xF4);
  plat_test_queue_script("{ESC}");
  // Ends empty right after a field that left a number, so old results would show if they were not
  // cleared.
  ent_field(0, 0, 5, 0, "#XE");
  EXPECT_STREQ(ent_text, "");
  EXPECT_EQ(ent_numeric, 0);
  EXPECT_DOUBLE_EQ(ent_value_double, 0);
  EXPECT_EQ(ent_value16, 0);
  // The preset serves one field; its text ends at a control byte, without
  // trailing blanks.
  EXPECT_STREQ(ent_preset("ab  \x01zz"), "ab");
}

// Each call returns the mode in force afterwards. Upper and lower case work alike, 'T' switches
// between 'I' and 'O', and 0 or an unknown letter such as 'x' only reports the mode. The calls
// build on each other, so their order matters.
TEST(InsertMode, SetToggleQuery) {
  ent_insert_mode('I');
  EXPECT_EQ(ent_insert_mode('t'), 'O');
  EXPECT_EQ(ent_insert_mode('T'), 'I');
  EXPECT_EQ(ent_insert_mode(0), 'I');
  EXPECT_EQ(ent_insert_mode('o'), 'O');
  EXPECT_EQ(ent_insert_mode('x'), 'O');
  EXPECT_EQ(ent_insert_mode('i'), 'I');
}

}  // namespace
