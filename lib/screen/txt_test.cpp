/*
 * Checks the string and far-memory helpers through case tables and guard bytes, then the key layer
 * through exit codes, scripted input and a key handed back. The polling tests depend on order:
 * polls and waits use up scripted or returned keys, so moving one call changes what the later ones
 * see.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/screen/screen_testing.h"

namespace {

TEST(Text, FixedTrimUpper) {
  char buf[16];
  // The z bytes act as guards: the first one that survives marks where writing stopped.
  memset(buf, 'z', sizeof buf);
  EXPECT_EQ(txt_set_fixed(buf, "AB", 5, 1), buf);
  EXPECT_EQ(std::string(buf, 7), std::string("AB   \0z", 7));
  memset(buf, 'z', sizeof buf);
  txt_set_fixed(buf, nullptr, 5, 0);
  EXPECT_EQ(std::string(buf, 6), "     z");
  memset(buf, 'z', sizeof buf);
  txt_set_fixed(buf, "ABCDEFG", 3, 2);
  EXPECT_EQ(std::string(buf, 6), std::string("ABC\0\0z", 6));
  memset(buf, 'z', sizeof buf);
  txt_set_fixed(buf, "AB", -1, -1);
  EXPECT_EQ(buf[0], 'z');
  EXPECT_EQ(txt_set_fixed(nullptr, "AB", 5, 1), nullptr);

  // The byte 82h stays as it is under upper-casing because only ASCII a to z are converted.
  const struct {
    const char* in;
    const char* trimmed;
    const char* upper;
  } cases[] = {
      {"\tX  ", "X", "\tX  "},
      {"   ", "", "   "},
      {"  a b\t", "a b", "  A B\t"},
      {"", "", ""},
      {"x\x82y", "x\x82y", "X\x82Y"},
  };
  for (const auto& c : cases) {
    char s[16];
    snprintf(s, sizeof s, "%s", c.in);
    size_t len = strlen(s);
    EXPECT_STREQ(txt_trim(s), c.trimmed);
    for (size_t i = strlen(s); i < len; i++) EXPECT_EQ(s[i], 0) << c.in;  // vacated bytes
    snprintf(s, sizeof s, "%s", c.in);
    EXPECT_STREQ(txt_upper(s), c.upper);
  }
  EXPECT_EQ(txt_trim(nullptr), nullptr);
  EXPECT_EQ(txt_upper(nullptr), nullptr);
}

TEST(Text, Searches) {
  // Each entry goes through the string searches and, when what is one character long, also through
  // the character searches, so both must agree. A start equal to the length, as in 6 for "ABCABC",
  // finds nothing; "BACK" is found at 6 only when case is ignored.
  const struct {
    int start;
    const char* str;
    const char* what;  // one character: a character search
    int exact, nocase;
  } cases[] = {
      {3, "ABCABC", "A", 3, 3},
      {6, "ABCABC", "A", -1, -1},
      {-4, "ABCABC", "C", 2, 2},
      {0, "abc", "B", -1, 1},
      {0, nullptr, "A", -1, -1},
      {0, "\x82\xa2", "\xa2", 1, 1},
      {0, "abc", "", 0, 0},
      {5, "abc", "", -1, -1},
      {0, "", "", -1, -1},
      {0, "Paper Back", "BACK", -1, 6},
      {0, "Paper Back", "Back", 6, 6},
      {7, "Paper Back", "Back", -1, -1},
      {0, "abab", "bab", 1, 1},
      {0, "abab", "abc", -1, -1},
      {0, "ab", "abc", -1, -1},
      {0, "abc", nullptr, -1, -1},
  };
  for (const auto& c : cases) {
    if (c.what && strlen(c.what) == 1) {
      // The cast passes A2h as 162 rather than as a negative value where char is signed.
      EXPECT_EQ(txt_find_char(c.start, c.str, (unsigned char)c.what[0]), c.exact) << c.what;
      EXPECT_EQ(txt_find_char_nocase(c.start, c.str, (unsigned char)c.what[0]), c.nocase) << c.what;
    }
    EXPECT_EQ(txt_find_text(c.start, c.str, c.what), c.exact) << (c.what ? c.what : "null");
    EXPECT_EQ(txt_find_text_nocase(c.start, c.str, c.what), c.nocase) << (c.what ? c.what : "null");
  }
}

TEST(FarMemory, ParagraphsAndLimit) {
  screen_test_reset();  // no window buffers held
  EXPECT_EQ(mem_far_paragraphs(17), 2);
  EXPECT_EQ(mem_far_paragraphs(16), 1);
  EXPECT_EQ(mem_far_paragraphs(65535), 4096);
  // 17 bytes round up to 32, so a further one-byte request, itself rounded up to 16, no longer
  // fits.
  setenv("QOB_FAR_LIMIT", "32", 1);
  void* a = mem_alloc_far(17);  // two paragraphs: the whole limit
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(mem_alloc_far(1), nullptr);
  EXPECT_EQ(mem_free_far(a), a);
  // Cleared so that later tests in the same process are not limited.
  unsetenv("QOB_FAR_LIMIT");
  EXPECT_EQ(mem_free_far(nullptr), nullptr);
}

TEST(Keys, ExitCodesOfExtendedKeys) {
  // A code is the exit letter plus 100 for shift, 200 for ctrl or 300 for alt: shift F1 is '1',
  // 49, plus 100 = 149, and ctrl left is 'L', 76, plus 200 = 276. Keys in no table, the plain
  // character 'A' included, give -1.
  const struct {
    int key, code;
  } cases[] = {
      {KBD_F1, '1'},          {KBD_F1 + 9, '0'},      {KBD_F11, '!'},         {KBD_F12, '@'},
      {KBD_UP, 'U'},          {KBD_DOWN, 'D'},        {KBD_LEFT, 'L'},        {KBD_RIGHT, 'R'},
      {KBD_HOME, 'H'},        {KBD_END, 'N'},         {KBD_PGUP, 'P'},        {KBD_PGDN, 'Q'},
      {KBD_INS, 'I'},         {KBD_DEL, '~'},         {KBD_SHIFT_F1, 149},    {KBD_SHIFT_F1 + 9, 148},
      {256 + 162, 133},       {256 + 163, 164},       {KBD_SHIFT_TAB, 184},   {KBD_CTRL_F1, 249},
      {KBD_CTRL_F1 + 9, 248}, {256 + 172, 233},       {256 + 173, 264},       {KBD_CTRL_LEFT, 276},
      {KBD_CTRL_RIGHT, 282},  {KBD_CTRL_HOME, 272},   {KBD_CTRL_END, 278},    {KBD_CTRL_PGUP, 280},
      {KBD_CTRL_PGDN, 281},   {KBD_CTRL_PRTSC, 283},  {KBD_ALT_F1, 349},      {KBD_ALT_F1 + 9, 348},
      {256 + 182, 333},       {256 + 183, 364},       {256 + 30, -1},         {'A', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(kbd_exit_code(c.key), c.code) << c.key;
  const uint8_t f11[8] = {152, 153, 162, 163, 172, 173, 182, 183};
  EXPECT_EQ(memcmp(kbd_f11_f12_codes(), f11, 8), 0);
  EXPECT_EQ(KBD_F1, 315);
  EXPECT_EQ(KBD_SHIFT_TAB, 271);
}

TEST(Keys, PollAndDiscard) {
  screen_test_reset();
  EXPECT_EQ(kbd_poll(), 0);  // nothing waiting: at once
  // The discard and the poll after it use up the two empty polls; the next poll gets the ESC, and
  // F1 is left for the wait.
  plat_test_queue_script("{ESC-AFTER 2}{F1}");
  kbd_discard();             // sees nothing yet: returns at the first empty poll
  EXPECT_EQ(kbd_poll(), 0);
  EXPECT_EQ(kbd_poll(), 27);  // the ESC a long operation polls for
  EXPECT_EQ(kbd_wait(), KBD_F1);
}

TEST(Keys, KeyHandedBackComesFirst) {
  screen_test_reset();
  plat_test_queue_script("{F2}");
  kbd_unget(KBD_F1);
  EXPECT_EQ(kbd_poll(), KBD_F1);  // a poll that looked for ESC and gave it back
  // The scripted F2 is not delivered to this poll; the second wait below receives it.
  EXPECT_EQ(kbd_poll(), 0);
  kbd_unget(KBD_F1);
  EXPECT_EQ(kbd_wait(), KBD_F1);  // the next wait takes it before the keyboard
  EXPECT_EQ(kbd_wait(), KBD_F1 + 1);
  kbd_unget(KBD_F1);
  kbd_discard();  // type-ahead discarding drops it too
  EXPECT_EQ(kbd_poll(), 0);
}

}  // namespace
