// Code tables (QOBTABLE.DAT), stop words (QOBSTOP.DAT) and key squeezing.
//
// The catalog keeps interest levels, bindings, platforms, review sources,
// languages and the audiovisual codes as short codes; the tables give their
// abbreviations and descriptions. Both files are loaded once at start-up
// into one block each; the tables point into the block.
#pragma once

#include <cstddef>

// One table entry. Language tables have an empty abbreviation; the
// audiovisual catalog lines have only a description (the whole line).
struct CodeEntry {
  const char* code;
  const char* abbrev;
  const char* desc;
};

enum CodeTableId {
  CT_BOOK_INTEREST,
  CT_SET_INTEREST,
  CT_AV_INTEREST,
  CT_BOOK_BINDING,   // "binding" entries whose abbreviation does not begin with CDR
  CT_CDROM_BINDING,  // "binding" entries whose abbreviation begins with CDR
  CT_AV_FORMAT,
  CT_PLATFORM,
  CT_BOOK_REVIEW,
  CT_ROM_REVIEW,
  CT_AV_REVIEW,
  CT_BOOK_LANGUAGE,
  CT_AV_LANGUAGE,
  CT_AV_CATALOG,
  CT_TABLE_COUNT
};

struct CodeTable {
  CodeEntry entries[100];  // room for the largest table
  int count;
};

extern CodeTable cat_tables[CT_TABLE_COUNT];

// Code set of the last book binding entry whose abbreviation begins with
// "PAP"; "" (an empty set) when the table has none.
extern const char* cat_paperback_code;

// Loads QOBTABLE.DAT from the catalog path table. Missing, larger than 8192
// bytes or smaller than 16 bytes ends the program with the system error.
void cat_load_table_file();
// Loads a table file by name (the worker of cat_load_table_file).
void cat_load_table_from(const char* path);
// Fills the tables from the text of a table file (lines ended by CR LF or
// LF); the strings are copied into an internal block. For tools and tests.
void cat_parse_table_text(const char* text, size_t len);
// Releases the table block and empties the tables.
void cat_free_tables();

// Stop words, NUL-ended one after the other.
extern char* cat_stop_words;
extern int cat_stop_count;

// Loads QOBSTOP.DAT from the catalog path table (limit 16384 bytes).
void cat_load_stop_file();
void cat_load_stop_from(const char* path);
// Takes the stop words from the text of a stop file. Words are runs of bytes
// above blank, longer ones split every 15 characters; the last word counts
// also when the text does not end with a line end.
void cat_parse_stop_text(const char* text, size_t len);
void cat_free_stop_words();
// 1 when the word of len characters is a stop word.
int cat_is_stop_word(const char* word, size_t len);

// Rewrites the NUL-ended key in place into the squeezed key form: letters
// upper-cased, digits kept, every separator (separators[1..]) turned into
// separators[0] and collapsed, '+' joining words, '*' kept at a word end,
// all else dropped; with drop_stopwords one-letter words and stop words are
// removed. The rest of the original text is NUL-filled.
void cat_normalize_keys(char* key, const char* separators, int drop_stopwords);

// Lookups. The binding and platform codes are sets: a code matches an entry
// when it occurs in the entry's code string; a type code of NUL matches
// nothing.
int cat_code_in_set(char type, const char* set);
// Index of the first entry of the table whose one-character code is c, or -1.
int cat_find_code1(CodeTableId table, char c);
// Index of the first entry whose two-character code equals code, or -1.
int cat_find_code2(CodeTableId table, const char* code);
// Index of the first entry whose code set holds the type code, or -1.
int cat_find_in_set(CodeTableId table, char type);
// 1 when the type code is in any CD-ROM binding entry's set.
int cat_is_cdrom_type(char type);
// 1 when the type code is in the paperback code set.
int cat_is_paperback_type(char type);
