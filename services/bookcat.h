// Book and CD-ROM catalog files: record layouts, index keys and the rules
// for decoding the fields. The catalog is read only; nothing here writes it.
//
//   BOOKMISC.DAT  24-byte MiscRecord per title (title number = offset/24 + 1)
//   BOOKTITL.DAT  TitleRecord per title (160 bytes, 128 in older catalogs)
//   CDROMPTR.DAT  int32 MiscRecord offsets of the CD-ROM titles
//   KEYWORD.PTR   5-byte KeywordPosting records, grouped by key
//   KEYWORD.IDX, DEWEY.IDX, BOOKNO.IDX, ISBN.IDX  page indexes (lib/files/ix.h)
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "catalog records are read straight from little-endian files");

// One title's search record; also the first 24 bytes of its TitleRecord.
struct MiscRecord {
  char item[6];         // vendor item number without its check character
  int8_t year;          // 0..99 last two digits of the year; else unknown
  char reviews[8];      // review source codes, blank when unused
  char type;            // binding or CD-ROM type code
  uint8_t price[3];     // catalog price in cents, unsigned 24-bit LE
  char interest[2];     // interest level code ("book interest" table)
  int8_t reading;       // reading level x 10; 10..99 shown, else none
  uint8_t class_bits;   // CAT_CLASS_* bits
  char language;        // "book language" code, blank = the first language
};
static_assert(sizeof(MiscRecord) == 24);

struct TitleRecord {
  MiscRecord misc;        // 0
  int32_t kit_offset;     // 24 byte offset of the kit record in BOOKKIT.DAT
  char author[20];        // 28 CD-ROM titles: first word is the platform
  char title[50];         // 48
  char publisher[15];     // 98
  char isbn[10];          // 113 ISBN-10 without hyphens
  char unused1;           // 123
  int32_t author_place;   // 124 place in author order  (160-byte records only)
  int32_t dewey_place;    // 128 place in Dewey order
  int32_t pub_place;      // 132 place in publisher order
  uint16_t pages;         // 136 0 = unknown
  char dewey[10];         // 138 Dewey number text; 7 characters compared
  char unused2[12];       // 148
};
static_assert(sizeof(TitleRecord) == 160);
static_assert(offsetof(TitleRecord, kit_offset) == 24);
static_assert(offsetof(TitleRecord, author) == 28);
static_assert(offsetof(TitleRecord, title) == 48);
static_assert(offsetof(TitleRecord, publisher) == 98);
static_assert(offsetof(TitleRecord, isbn) == 113);
static_assert(offsetof(TitleRecord, author_place) == 124);
static_assert(offsetof(TitleRecord, dewey_place) == 128);
static_assert(offsetof(TitleRecord, pub_place) == 132);
static_assert(offsetof(TitleRecord, pages) == 136);
static_assert(offsetof(TitleRecord, dewey) == 138);

constexpr int CAT_MISC_LEN = 24;
constexpr int CAT_TITLE_LEN = 160;      // current layout
constexpr int CAT_TITLE_LEN_OLD = 128;  // older layout: fields from 124 on missing

// One posting of KEYWORD.PTR: bytes 0-3 the title's MiscRecord offset
// (int32 LE), byte 4 the kind bits. Kept as bytes: the record is 5 long.
struct KeywordPosting {
  uint8_t offset[4];
  uint8_t kind;
};
static_assert(sizeof(KeywordPosting) == 5);

inline int32_t cat_posting_offset(const KeywordPosting& p) {
  int32_t v;
  std::memcpy(&v, p.offset, 4);
  return v;
}

// Kind bits of a posting.
constexpr uint8_t CAT_KIND_AUTHOR = 0x80;
constexpr uint8_t CAT_KIND_TITLE = 0x40;
constexpr uint8_t CAT_KIND_PUBLISHER = 0x20;
constexpr uint8_t CAT_KIND_SUBJECT = 0x10;     // subject heading words
constexpr uint8_t CAT_KIND_SERIES = 0x08;      // series title words
constexpr uint8_t CAT_KIND_KEYWORD = 0x04;     // further key words
constexpr uint8_t CAT_KIND_ILLUSTRATOR = 0x02;
constexpr uint8_t CAT_KIND_WORDS = 0x5C;       // what a key-word search takes

// Classification bits of MiscRecord::class_bits.
constexpr uint8_t CAT_CLASS_STORIES = 0x01;      // story collection
constexpr uint8_t CAT_CLASS_COLL_BIO = 0x02;     // collective biography
constexpr uint8_t CAT_CLASS_BIOGRAPHY = 0x04;
constexpr uint8_t CAT_CLASS_EASY = 0x08;
constexpr uint8_t CAT_CLASS_FICTION = 0x10;
constexpr uint8_t CAT_CLASS_LARGE_PRINT = 0x20;
constexpr uint8_t CAT_CLASS_REFERENCE = 0x40;
constexpr uint8_t CAT_CLASS_AUTOBIO = 0x80;
constexpr uint8_t CAT_CLASS_NOT_NONFICTION = 0xD6;

// Page index parameters: page size, key length, slots per page.
struct CatIndexShape {
  int16_t page;
  int16_t key;
  int16_t slots;
};
constexpr CatIndexShape CAT_IX_KEYWORD{1024, 15, 53};
constexpr CatIndexShape CAT_IX_DEWEY{1024, 10, 72};
constexpr CatIndexShape CAT_IX_BOOKNO{1024, 6, 101};
constexpr CatIndexShape CAT_IX_ISBN{1024, 10, 72};
constexpr CatIndexShape CAT_IX_LC{1024, 8, 84};  // shipped, read by no program

// Title number of the title whose MiscRecord lies at this byte offset.
inline int32_t cat_title_number(int32_t misc_offset) { return misc_offset / CAT_MISC_LEN + 1; }
// Byte offset of a title's MiscRecord in BOOKMISC.DAT.
inline int32_t cat_misc_offset(int32_t title_number) { return (title_number - 1) * CAT_MISC_LEN; }

// Catalog price in cents (the 24-bit field zero-extended).
int32_t cat_price_cents(const MiscRecord& m);

// Publication year: the smallest of 1800+y, 1900+y, ... not below the
// earliest year allowed; -1 when the byte says the year is unknown.
int cat_publication_year(int8_t year_byte, int earliest_allowed);

// Reading level as three characters ("4.5") and a NUL; blanks below 1.0.
void cat_reading_level_text(int8_t level, char out[4]);

// True when none of Fiction, Autobiography, Biography, Collective Biography
// and Reference is set.
inline bool cat_is_nonfiction(uint8_t class_bits) { return (class_bits & CAT_CLASS_NOT_NONFICTION) == 0; }
