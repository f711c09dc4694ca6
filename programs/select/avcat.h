// Audiovisual catalog access: the key index AVIX.IDX with its postings
// AVPTR.DAT, and the title file AVAN.DAT. Every audiovisual program (search,
// series and specific-title selection, list editing and merging, printing,
// list conversion) reads the catalog through these two modules. Both keep
// their state here: one index search and one current title at a time.
//
// Index module:
//   cat_av_index_open();
//   if (cat_av_index_find(AV_KEY_AUTHOR, "SMITH", "SMITH", 5))
//     do { use cat_av_posting.title_offset, .item_key } while (cat_av_index_next());
//   cat_av_index_close();
//
// Annotation module:
//   cat_av_annotation_open();
//   if (cat_av_annotation_read(offset) > 0) use cat_av_title;   // by offset
//   while (cat_av_annotation_next() > 0) use cat_av_title;       // in file order
//   cat_av_annotation_close();
//
// The catalog files are opened read only and never created; a missing one
// is "File not found". A record that cannot be read leaves no title current
// (cat_av_title.offset -1, all fields empty), never the previous one.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// File layouts
// ---------------------------------------------------------------------------

// AVIX.IDX: 21-byte records from record 1, sorted by key type, then key.
// Records 1..D carry key type "00" and hold the type directory: record i's
// offset field is the record number of the first record of key type i.
constexpr int AV_INDEX_LEN = 21;
constexpr int AV_KEY_LEN = 15;
struct AvIndexEntry {
  char type[2];          // two digits "01".."20"
  char key[AV_KEY_LEN];  // blank-padded
  char offset[4];        // int32 LE: first posting in AVPTR.DAT
};
static_assert(sizeof(AvIndexEntry) == AV_INDEX_LEN);

// AVPTR.DAT: 6-byte postings; a key's postings run from its offset to the
// next record's offset (the end of the file for the last record).
constexpr int AV_POSTING_LEN = 6;

// AVAN.DAT: variable-length title records back to back. Fixed part:
constexpr int AV_REC_FIXED = 112;  // the texts start here
constexpr int AV_SLOTS = 4;
constexpr int AV_ITEM_LEN = 11;    // item number of a slot in the record
constexpr int AV_TEXT_MAX = 4094;  // text bytes of a catalog record at most
constexpr int AV_TEXT_BUF = 4095;  // the six texts, NUL-ended, in this many bytes
constexpr unsigned char AV_FIELD_END = 0xCC;
constexpr unsigned char AV_RECORD_END = 0xD3;
// Offsets of the fixed fields.
constexpr int AV_OFF_PIECES = 0, AV_OFF_YEAR = 1, AV_OFF_DEWEY = 5, AV_OFF_INTEREST = 14,
              AV_OFF_ITEM = 22, AV_OFF_PRICE = 66, AV_OFF_LANGUAGE = 82, AV_OFF_NOTE = 86,
              AV_OFF_FORMAT = 106, AV_OFF_KEY = 110;

// Key types of AVIX.IDX the programs read.
inline constexpr char AV_KEY_YEAR[] = "02";       // publication year, four digits
inline constexpr char AV_KEY_FORMAT[] = "03";     // format code
inline constexpr char AV_KEY_REVIEW[] = "04";     // review-source abbreviation
inline constexpr char AV_KEY_LANGUAGE[] = "05";   // language code (blank: the first language)
inline constexpr char AV_KEY_AUTHOR[] = "06";     // one word of an author name
inline constexpr char AV_KEY_PUBLISHER[] = "07";  // one word of a publisher name
inline constexpr char AV_KEY_DEWEY[] = "08";      // Dewey number text
inline constexpr char AV_KEY_KEYWORD[] = "09";    // key word
inline constexpr char AV_KEY_CLASS[] = "10";      // '0' nonfiction '1' fiction '2' biography '3' easy
inline constexpr char AV_KEY_ITEM[] = "11";       // vendor item number of one item
inline constexpr char AV_KEY_TITLE[] = "12";      // one word of a title
inline constexpr char AV_KEY_CORE[] = "13";       // core-collection key
constexpr int AV_KEY_TYPES = 20;

// ---------------------------------------------------------------------------
// Index module
// ---------------------------------------------------------------------------

// The result pair: the current posting, both -1 when there is none.
struct AvPosting {
  int32_t title_offset;  // of the AvTitleRecord in AVAN.DAT
  int16_t item_key;      // title key + slot
};
extern AvPosting cat_av_posting;

// Opens AVPTR.DAT and AVIX.IDX and reads the type directory.
void cat_av_index_open();
void cat_av_index_close();
// Finds the first posting of the first key of this type whose first
// compare-length characters (0..15, clamped) lie in from..thru (each
// blank-padded to 15). Returns 1 with cat_av_posting set, else 0 (pair -1):
// also for a key type that is not two digits 01..20 (the directory, type
// 00, has no postings).
int cat_av_index_find(const char* key_type, const char* from, const char* thru, int compare_length);
// The next posting of the search (next posting of the key, else the first
// of the next key still in range; a key without postings ends the search).
// Returns 1 with cat_av_posting set, else 0.
int cat_av_index_next();
// Keys of one type in file order: 15 characters and a NUL in cat_av_code,
// all NUL when there are no more. Returns 1 while there is a key.
extern char cat_av_code[16];
int cat_av_code_first(const char* key_type);
int cat_av_code_next();

// The directory entries 0..21 as read (tests).
const int32_t* cat_av_type_directory();

// ---------------------------------------------------------------------------
// Annotation module
// ---------------------------------------------------------------------------

// The current title (valid until the next read).
struct AvTitle {
  int32_t offset;           // of the record in AVAN.DAT; -1 none
  int32_t length;           // bytes of the record; 0 none
  int8_t pieces;
  char year[5];             // upper case, trimmed, a trailing '"' and '.' removed
  char dewey[10];           // upper case, as year
  char interest[9];         // "P-3": lowest and highest interest level
  char item[AV_SLOTS][AV_ITEM_LEN + 1];  // upper case, trimmed; "" no item
  int32_t price[AV_SLOTS];  // cents
  char language[AV_SLOTS];  // language code, blank for the first language
  char price_note[AV_SLOTS][6];
  char format[AV_SLOTS];    // format code
  int16_t title_key;        // low two bits zero
  // The six texts in the text buffer, NUL-ended.
  const char* title;
  const char* publisher;
  const char* author;
  const char* reviews;      // abbreviations separated by ';'
  const char* supplement;
  const char* notes;        // the annotation
};
extern AvTitle cat_av_title;

// The title card's display lines, in the block the annotation module
// allocates (8225 bytes as on the original: 175 kind bytes, 175 lines).
constexpr int AV_CARD_LINES = 175;
constexpr int AV_CARD_WIDTH = 45;
struct AvCardLines {
  uint8_t kind[AV_CARD_LINES];
  char line[AV_CARD_LINES][AV_CARD_WIDTH + 1];
};
static_assert(sizeof(AvCardLines) == 8225);
extern AvCardLines* cat_av_card;

// Allocates the window and the card block and opens AVAN.DAT; the window
// is loaded by the first read.
void cat_av_annotation_open();
void cat_av_annotation_close();
// Makes the record at this byte offset the current title. Returns its
// length, or 0 (negative offset, malformed record, no title left current).
int32_t cat_av_annotation_read(int32_t offset);
// The record after the current one (the first after open or load); 0 at
// the end of the file.
int32_t cat_av_annotation_next();
// Rewinds: reloads the window from the start of the file. A file of 115
// bytes or less ends the program ("Read", "File not found or too short").
void cat_av_annotation_load();

// Parses a record held in bytes[0..avail) into cat_av_title (offset given).
// The end byte is looked for only inside avail. Returns the length or 0.
// Exposed for tests; the reads above use it on their window.
int32_t cat_av_parse_record(const unsigned char* bytes, int32_t avail, int32_t offset);
// Remove one trailing '"' or '.' in place.
void cat_av_strip_quote(char* text);
void cat_av_strip_period(char* text);

// ---------------------------------------------------------------------------
// Code tables and items
// ---------------------------------------------------------------------------

// Abbreviation of the "audiovisual format" entry of this code, "" when none.
const char* cat_av_format_abbrev(char code);
// Name of the "audiovisual language" entry of this code from the second
// entry on (the first stands for the blank code), null when none.
const char* cat_av_language_name(char code);
// 1 when a 12-character list item number is an audio item: its eighth
// character is above blank.
inline int cat_av_is_audio(const char* item12) {
  return static_cast<unsigned char>(item12[7]) > ' ';
}
// The item key of a slot of the current title, sign-extended.
inline int32_t cat_av_item_key(int16_t title_key, int slot) {
  return static_cast<int16_t>(title_key + slot);
}
