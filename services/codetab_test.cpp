/*
 * Exercises the code tables, stop words and key squeezing with literal texts, then with files on
 * disk. Parsed results live in process-wide globals, and each parse call empties the old ones
 * before it fills them, so an assertion sees just the latest text given to that parser. For that
 * reason every test loads its own stop list or table before it checks anything. The last two tests
 * go through the loaders, which also enforce file sizes and end the program on failure.
 */
#include "services/codetab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void stop_words(const std::string& text) { cat_parse_stop_text(text.data(), text.size()); }

// Runs the in-place rewrite on a private copy, then checks the bytes around the result as well as
// the text. The copy holds at most 126 characters, because the marker goes one byte past the
// terminating NUL and must still fit in the 128-byte buffer.
std::string squeeze(const char* text, const char* seps, int drop) {
  char buf[128] = {};
  std::snprintf(buf, sizeof buf, "%s", text);
  size_t len = std::strlen(buf);
  buf[len + 1] = 'Z';  // beyond the text: untouched
  // Can only shorten the key, so the bytes from the new end up to the old terminator must all be
  // NUL, and the marker shows that nothing was written past it.
  cat_normalize_keys(buf, seps, drop);
  // The rest of the original text is NUL-filled.
  for (size_t i = std::strlen(buf); i <= len; ++i) EXPECT_EQ(buf[i], '\0') << text;
  EXPECT_EQ(buf[len + 1], 'Z');
  return buf;
}

TEST(KeySqueezing, Cases) {
  // Needed before the loop, since the cases with drop set look words up in the global stop list.
  stop_words("THE OF AND\r\n");
  struct {
    // The \x81 literal is split in two because b and e are hex digits and would otherwise be read
    // as part of the escape.
    const char* text;
    // The first character is the separator written out, the others are folded into it. Listing '+'
    // here makes it an ordinary separator: "war + peace" gives WAR,PEACE with it, but WAR+PEACE
    // without it, where '+' replaces the comma before it and the blank after it is skipped.
    const char* seps;
    // With 1, dropping runs after squeezing: "mice and x" becomes MICE,AND,X, then loses AND and
    // the one-letter X, and a second trim removes the comma left after MICE.
    int drop;
    const char* want;
  } cases[] = {
      {"the cat's hat", ", .-+", 1, "CATS,HAT"},
      {"A TALE OF TWO", ", .-+", 1, "TALE,TWO"},
      {"  war + peace ", ", .-", 0, "WAR+PEACE"},
      {"war + peace", ", .-+", 0, "WAR,PEACE"},
      {"COMP *", ", .-+", 0, "COMP*"},
      {"comp**", ", .-+", 0, "COMP*"},
      {"Marsh, Eleanor", ", .-+", 0, "MARSH,ELEANOR"},
      {"  ,, --  ", ", .-+", 0, ""},
      {"+war", ", .-", 0, "WAR"},
      {"war +*", ", .-", 0, "WAR"},  // '*' after '+' is dropped, the '+' at the end too
      {"dog+ +show", ", .-", 0, "DOG+SHOW"},
      {"the", ", .-+", 1, ""},
      {"of mice and men", ", .-+", 1, "MICE,MEN"},
      {"mice and x", ", .-+", 1, "MICE"},
      {"\x81" "ber-alles 1995!", ", .-+", 0, "BER,ALLES,1995"},
      {"the cat", ", .-+", 0, "THE,CAT"},
  };
  for (auto& c : cases) EXPECT_EQ(squeeze(c.text, c.seps, c.drop), c.want) << c.text;
}

// A run of 20 letters is stored as a word of 15 and a word of 5, so both pieces are found but the
// whole is not. The absent words AN and ABCDE are prefixes of stored words and show that the
// length must match too.
TEST(StopWords, Parsing) {
  struct {
    const char* text;
    int count;
    const char* present;
    const char* absent;
  } cases[] = {
      {"THE OF\r\nAND\r\n", 3, "AND", "AN"},
      {"THE\tOF  AND", 3, "AND", "AN"},  // no final line end: the last letter stays
      {"ABCDEFGHIJKLMNOPQRST\r\n", 2, "PQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQRST\r\n", 2, "ABCDEFGHIJKLMNO", "ABCDE"},
      {"\r\n\r\n   \r\n", 0, nullptr, "THE"},
  };
  for (auto& c : cases) {
    stop_words(c.text);
    EXPECT_EQ(cat_stop_count, c.count) << c.text;
    if (c.present) { EXPECT_TRUE(cat_is_stop_word(c.present, std::strlen(c.present))) << c.text; }
    EXPECT_FALSE(cat_is_stop_word(c.absent, std::strlen(c.absent))) << c.text;
  }
}

// Passes the length explicitly, so a NUL inside the string reaches the parser instead of cutting
// the text short here.
void table(const std::string& text) { cat_parse_table_text(text.data(), text.size()); }

TEST(CodeTables, HandWrittenTable) {
  std::string t =
      "$$$$$$$ BOOK INTEREST\r\n"
      "PR  PRI  Primary\r\n"
      "YA  YAD  Young adult with a description longer than the width\r\n"
      "EL  ELE\r\n"           // no description: ignored
      "XX\r\n"                // too short: ignored
      "$$$$$$$ binding\r\n"
      "LM  LIB  Library binding\r\n"
      "P   PAPER  Paperback\r\n"
      "C   cdr  CD-ROM\r\n"
      "$$$$$$$ notes nobody reads\r\n"
      "ZZ  ZZZ  Ignored entry\r\n"
      "$$$$$$$ book language\r\n"
      "E   English\r\n"
      "S   Spanish\r\n"
      "$$$$$$$ book review, ROM review\r\n"  // the later name wins
      "M  MCR  Multimedia Classroom Review\r\n"
      "$$$$$$$ Book interest again\r\n"
      "  AD  ADL  Adult  \r\n";
  table(t);
  const CodeTable& il = cat_tables[CT_BOOK_INTEREST];
  // PR, YA and AD: a repeated header resumes its table where it stopped, it does not restart it.
  // ASSERT stops the test before entries beyond the count are read.
  ASSERT_EQ(il.count, 3);
  EXPECT_STREQ(il.entries[1].code, "YA");
  EXPECT_STREQ(il.entries[1].abbrev, "YAD");
  EXPECT_EQ(std::strlen(il.entries[1].desc), 28u);
  EXPECT_STREQ(il.entries[2].desc, "Adult");
  EXPECT_EQ(cat_find_code2(CT_BOOK_INTEREST, "AD"), 2);
  EXPECT_EQ(cat_find_code2(CT_BOOK_INTEREST, "EL"), -1);

  EXPECT_EQ(cat_tables[CT_BOOK_BINDING].count, 2);
  // The lower-case cdr entry lands here because the prefix test ignores case.
  EXPECT_EQ(cat_tables[CT_CDROM_BINDING].count, 1);
  // PAPER is tested for its PAP prefix first and cut to three characters when stored.
  EXPECT_STREQ(cat_tables[CT_BOOK_BINDING].entries[1].abbrev, "PAP");
  EXPECT_STREQ(cat_paperback_code, "P");
  EXPECT_TRUE(cat_is_paperback_type('P'));
  EXPECT_TRUE(cat_is_paperback_type('p'));
  EXPECT_TRUE(cat_is_cdrom_type('C'));
  // Binding codes are sets of one-letter types, so M matches the first entry, LM.
  EXPECT_EQ(cat_find_in_set(CT_BOOK_BINDING, 'M'), 0);
  // A type code of NUL matches no code set.
  EXPECT_EQ(cat_find_in_set(CT_BOOK_BINDING, '\0'), -1);
  EXPECT_FALSE(cat_is_cdrom_type('\0'));
  EXPECT_FALSE(cat_is_paperback_type('\0'));

  const CodeTable& lang = cat_tables[CT_BOOK_LANGUAGE];
  ASSERT_EQ(lang.count, 2);
  EXPECT_STREQ(lang.entries[0].code, " ");  // the first language stands for a blank byte
  EXPECT_STREQ(lang.entries[0].desc, "English");
  EXPECT_STREQ(lang.entries[1].code, "S");
  EXPECT_EQ(cat_find_code1(CT_BOOK_LANGUAGE, ' '), 0);

  // The header names both reviews, and the section list decides, not the order in the header: ROM
  // review stands later in that list and takes the entry.
  EXPECT_EQ(cat_tables[CT_BOOK_REVIEW].count, 0);
  EXPECT_EQ(cat_tables[CT_ROM_REVIEW].count, 1);
  EXPECT_EQ(cat_tables[CT_PLATFORM].count, 0);
}

TEST(CodeTables, LimitsAndMissingPaperback) {
  std::string t = "$$$$$$$ book interest\n";
  for (int i = 0; i < 25; ++i) t += std::string(1, static_cast<char>('A' + i)) + "1  AB  Level " + std::to_string(i) + "\n";
  t += "$$$$$$$ book review\n";
  for (int i = 0; i < 105; ++i) t += std::string(1, static_cast<char>(33 + i)) + "  RV  Review " + std::to_string(i) + "\n";
  t += "$$$$$$$ binding\nT  TRD  Trade\n";
  table(t);
  // Entries past a section's limit are dropped and the earlier ones stay, so 25 lines leave levels
  // 0 to 19.
  EXPECT_EQ(cat_tables[CT_BOOK_INTEREST].count, 20);
  EXPECT_STREQ(cat_tables[CT_BOOK_INTEREST].entries[19].desc, "Level 19");
  EXPECT_EQ(cat_tables[CT_BOOK_REVIEW].count, 100);
  // Without a PAP binding the paperback set is empty.
  EXPECT_STREQ(cat_paperback_code, "");
  // T is a valid binding here, yet not a paperback; each parse resets the paperback set, so no
  // earlier table can leak into this check.
  EXPECT_FALSE(cat_is_paperback_type('T'));
}

// The table file is read as text lines: CR, LF and their pairs end a line,
// a NUL or end mark ends the file, and a line longer than 512 characters
// comes in pieces of 512.
TEST(CodeTables, LineEnds) {
  // 311 characters, below the 512 of one line piece.
  const std::string av_line = "Catalog of " + std::string(300, 'v');
  struct {
    const char* name;
    std::string text;
    int count;            // entries of the table
    const char* first;    // code (or line) of the first entry
    CodeTableId id;
  } cases[] = {
      {"CR LF", "$$$$$$$ book interest\r\nPR  PRI  Primary\r\nYA  YAD  Young\r\n", 2, "PR", CT_BOOK_INTEREST},
      {"CR alone", "$$$$$$$ book interest\rPR  PRI  Primary\rYA  YAD  Young\r", 2, "PR", CT_BOOK_INTEREST},
      {"LF CR", "$$$$$$$ book interest\n\rPR  PRI  Primary\n\rYA  YAD  Young\n\r", 2, "PR", CT_BOOK_INTEREST},
      {"a NUL ends the file",
       std::string("$$$$$$$ book interest\r\nPR  PRI  Primary\r\n") + '\0' + "YA  YAD  Young\r\n", 1, "PR",
       CT_BOOK_INTEREST},
      {"the end mark ends the file", "$$$$$$$ book interest\r\nPR  PRI  Primary\r\n\x1AYA  YAD  Young\r\n", 1, "PR",
       CT_BOOK_INTEREST},
      {"a long catalog line is kept whole", "$$$$$$$ audiovisual catalog\r\n" + av_line + "\r\n", 1,
       nullptr, CT_AV_CATALOG},
      {"beyond 512 characters a line goes on in a new piece",
       "$$$$$$$ audiovisual catalog\r\n" + std::string(512, 'w') + "  more text\r\n", 2, nullptr, CT_AV_CATALOG},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    table(c.text);
    const CodeTable& t = cat_tables[c.id];
    ASSERT_EQ(t.count, c.count);
    if (c.first) { EXPECT_STREQ(t.entries[0].code, c.first); }
  }
  table("$$$$$$$ audiovisual catalog\r\n" + av_line + "\r\n");
  EXPECT_EQ(cat_tables[CT_AV_CATALOG].entries[0].desc, av_line);
  table("$$$$$$$ audiovisual catalog\r\n" + std::string(512, 'w') + "  more text\r\n");
  EXPECT_EQ(cat_tables[CT_AV_CATALOG].entries[0].desc, std::string(512, 'w'));
  // The second piece begins with the two blanks after the 512th character, and trimming removes
  // them.
  EXPECT_STREQ(cat_tables[CT_AV_CATALOG].entries[1].desc, "more text");
}

TEST(CodeTables, SampleCatalogTable) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qob-codetab-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000));
  std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild " + dir.string() + " >/dev/null";
  // Must succeed before loading, since a missing file would end the whole test program.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  cat_load_table_from((dir / "QOBTABLE.DAT").c_str());
  struct { CodeTableId id; int count; } counts[] = {
      {CT_BOOK_INTEREST, 7}, {CT_SET_INTEREST, 5}, {CT_AV_INTEREST, 15}, {CT_BOOK_BINDING, 4},
      {CT_CDROM_BINDING, 4}, {CT_AV_FORMAT, 6},    {CT_PLATFORM, 4},    {CT_BOOK_REVIEW, 10},
      {CT_ROM_REVIEW, 4},    {CT_AV_REVIEW, 6},    {CT_BOOK_LANGUAGE, 7}, {CT_AV_LANGUAGE, 4},
      {CT_AV_CATALOG, 4}};
  for (auto& c : counts) EXPECT_EQ(cat_tables[c.id].count, c.count) << c.id;
  EXPECT_STREQ(cat_paperback_code, "P");
  EXPECT_TRUE(cat_is_cdrom_type('S'));
  EXPECT_NE(std::strstr(cat_tables[CT_PLATFORM].entries[0].code, "-MW-"), nullptr);
  EXPECT_STREQ(cat_tables[CT_AV_REVIEW].entries[0].abbrev, "VRQ");
  cat_load_stop_from((dir / "QOBSTOP.DAT").c_str());
  EXPECT_TRUE(cat_is_stop_word("THE", 3));
  EXPECT_TRUE(cat_is_stop_word("UNA", 3));  // the last word of the file
  EXPECT_GT(cat_stop_count, 40);
  fs::remove_all(dir);
}

}  // namespace

#include "lib/screen/screen_testing.h"

namespace {

// Sizes outside the limits and missing files end the program (exit code 3)
// after the system error dialog.
TEST(CodeTablesDeathTest, FileSizeLimits) {
  // The child process runs this test again from the start, so it creates the same directory and
  // files before it reaches its own load.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qob-codetab-sizes-" + std::to_string(std::hash<std::string>{}(QOB_BIN_DIR) % 100000));
  fs::create_directories(dir);
  struct Case {
    const char* name;
    size_t size;  // 0: no file
    bool stop_file;
    bool ok;
  } cases[] = {
      {"T15.DAT", 15, false, false}, {"T16.DAT", 16, false, true},     {"T8192.DAT", 8192, false, true},
      {"T8193.DAT", 8193, false, false}, {"S15.DAT", 15, true, false}, {"S16384.DAT", 16384, true, true},
      {"S16385.DAT", 16385, true, false}, {"MISSING.DAT", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir / c.name;
    if (c.size) {
      std::string text(c.size, 'X');
      // Gives words of nine letters, too short to be split. With no section header in the text, an
      // accepted table file yields no entries, so only stop files have a count to check.
      for (size_t i = 9; i < c.size; i += 10) text[i] = '\n';
      // The temporary stream closes at the end of the statement, so the file is complete before it
      // is loaded; binary mode keeps its size exact.
      std::ofstream(p, std::ios::binary) << text;
    }
    auto load = [&]() {
      screen_test_reset();
      plat_test_queue_script("{ENTER}{ENTER}");
      if (c.stop_file) cat_load_stop_from(p.c_str());
      else cat_load_table_from(p.c_str());
    };
    if (c.ok) {
      load();
      if (c.stop_file) { EXPECT_GT(cat_stop_count, 0); }
    } else {
      // Runs in a child process, so the exit does not end the remaining cases.
      EXPECT_EXIT(load(), ::testing::ExitedWithCode(3), "");
    }
  }
  fs::remove_all(dir);
}

}  // namespace
