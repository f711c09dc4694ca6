// The category search criteria: the CriteriaBlock record, the criteria file
// that carries two of them (as entered, and normalised) between the criteria
// program and the search engines, and the rules that complete and normalise
// the values the user typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One set of criteria, 1708 bytes, byte for byte as stored in the criteria
// file. Text fields of width w+k hold up to w characters, blank-padded,
// followed by k NULs; a field is empty when its first byte is below '!'.
// A mark is '*' (set) or NUL.
struct CriteriaBlock {
  uint8_t current_year[2];      // u16: the year of the first start of the chain
  uint8_t earliest_allowed[2];  // u16: current year - 97
  uint8_t latest_allowed[2];    // u16: current year + 2
  char start_date[8];           // MM/DD/YY, no NUL
  char start_time[8];           // HH:MM:SS, no NUL
  char title_type;              // '1' book, '2' CD-ROM, '4' audiovisual
  int8_t menu_row;              // criteria menu row last highlighted, 0..14
  uint8_t log_flag;             // 1: the engine shows its progress log
  char level_low[4];            // N.N + NUL
  char level_high[4];
  char interest[20];
  char year_low[5];             // four digits + NUL
  char year_high[5];
  char binding[20];             // binding, platform or format marks
  char pages_low[6];            // up to 4 digits left-aligned, then NULs
  char pages_high[6];
  char reviews[100];            // review-source marks
  int8_t min_reviews;           // 0..8
  int8_t sources_marked;        // number of review-source marks set
  char languages[50];
  char other_language;          // books: a language outside the table
  char authors[10][16];
  char illustrators[10][16];
  char publishers[10][31];
  char classes[9];              // fixed classification order (CLS_*)
  char dewey[10][4][8];         // include from/thru, exclude from/thru
  char words[10][50];
  char core;                    // 'C' core titles only (audiovisual)
};
static_assert(sizeof(CriteriaBlock) == 1708);
static_assert(offsetof(CriteriaBlock, title_type) == 22);
static_assert(offsetof(CriteriaBlock, level_low) == 25);
static_assert(offsetof(CriteriaBlock, interest) == 33);
static_assert(offsetof(CriteriaBlock, year_low) == 53);
static_assert(offsetof(CriteriaBlock, binding) == 63);
static_assert(offsetof(CriteriaBlock, pages_low) == 83);
static_assert(offsetof(CriteriaBlock, reviews) == 95);
static_assert(offsetof(CriteriaBlock, min_reviews) == 195);
static_assert(offsetof(CriteriaBlock, languages) == 197);
static_assert(offsetof(CriteriaBlock, other_language) == 247);
static_assert(offsetof(CriteriaBlock, authors) == 248);
static_assert(offsetof(CriteriaBlock, illustrators) == 408);
static_assert(offsetof(CriteriaBlock, publishers) == 568);
static_assert(offsetof(CriteriaBlock, classes) == 878);
static_assert(offsetof(CriteriaBlock, dewey) == 887);
static_assert(offsetof(CriteriaBlock, words) == 1207);
static_assert(offsetof(CriteriaBlock, core) == 1707);

constexpr int CRIT_FILE_SIZE = 2 * (int)sizeof(CriteriaBlock);  // 3416

// Columns of a Dewey row.
enum { DEW_INC_FROM = 0, DEW_INC_THRU = 1, DEW_EXC_FROM = 2, DEW_EXC_THRU = 3 };

// Classification marks, books and CD-ROM titles.
enum {
  CLS_FICTION = 0, CLS_NONFICTION, CLS_AUTOBIOGRAPHY, CLS_BIOGRAPHY,
  CLS_COLLECTIVE, CLS_REFERENCE, CLS_EASY, CLS_STORY, CLS_LARGE_PRINT
};
// Classification marks, audiovisual titles (bytes 0-3).
enum { AVCLS_FICTION = 0, AVCLS_NONFICTION, AVCLS_BIOGRAPHY, AVCLS_EASY };

extern const char* const crit_class_names[9];
// Which classifications a title type offers, '*' = offered.
const char* crit_class_mask(char title_type);

constexpr char CRIT_MARK = '*';

unsigned crit_u16(const uint8_t b[2]);
void crit_set_u16(uint8_t b[2], unsigned v);

// A text field counts as empty when its first byte is below '!'.
inline bool crit_empty(const char* field) { return (unsigned char)field[0] < '!'; }

// Title type '1', '2' or '4'; anything else counts as '1'.
char crit_title_type(char t);

// Stores text into a field of width+nuls bytes: blank-padded to width when
// pad is set, then NULs.
void crit_store(char* field, int width, int nuls, const char* text, bool pad);

// Trimmed text of a field of the given size (stops at NUL, drops blanks).
std::string crit_text(const char* field, int size);

// The code tables the criteria refer to, in table order.
struct CritCode {
  std::string code;
  std::string abbr;
  std::string desc = {};
};
struct CritTables {
  std::vector<CritCode> interest;     // "book interest": 2-character codes
  std::vector<CritCode> av_interest;
  std::vector<CritCode> binding;      // book binding entries: code = a set of type codes
  std::vector<CritCode> cdrom;        // CD-ROM binding entries
  std::vector<CritCode> platform;     // code = platform words, each between hyphens
  std::vector<CritCode> av_format;
  std::vector<CritCode> book_review;  // one-character codes
  std::vector<CritCode> rom_review;
  std::vector<CritCode> av_review;
  std::vector<CritCode> language;     // "book language": first code ' '
  std::vector<CritCode> av_language;
  std::string paperback;              // code set of the paperback binding entry
};

// The tables a title type's criteria rows use.
const std::vector<CritCode>& crit_interest_table(const CritTables& t, char title_type);
const std::vector<CritCode>& crit_binding_table(const CritTables& t, char title_type);
const std::vector<CritCode>& crit_review_table(const CritTables& t, char title_type);
const std::vector<CritCode>& crit_language_table(const CritTables& t, char title_type);
// What normalisation needs from the code tables of the title type.
struct CritTableCounts {
  int interest;  // entries of the interest table of the title type
  int binding;   // entries of the binding, platform or format table
  int language;  // entries of the language table of the title type
  int book_language;  // entries of the book language table (CD-ROM rule)
};
CritTableCounts crit_table_counts(const CritTables& t, char title_type);

// ---------------------------------------------------------------------------
// Starting a block
// ---------------------------------------------------------------------------

// Current year from the two-digit year of the date: 1900 + yy, plus 100 when
// that is below 1980.
int crit_current_year(int two_digit_year);

// A cleared block for a first start: dates, years and type stored, the
// first language marked unless the type is CD-ROM.
void crit_init(CriteriaBlock* a, char title_type, int year, int month, int day,
               int hour, int minute, int second);

// ---------------------------------------------------------------------------
// Completing typed values (the entry screens)
// ---------------------------------------------------------------------------

// Reading level: "" (empty), or the completed "N.N" in out[4]; false when the
// entry is refused ("1.0 thru 8.9").
bool crit_complete_level(const char* typed, bool highest, char out[4]);

// Publication year: a number below 100 gets 100 added until it is at least
// the earliest year allowed. Returns 0 when accepted (year in *year), -1 when
// below the earliest allowed, +1 when above the latest allowed.
int crit_complete_year(long typed, int earliest_allowed, int latest_allowed, int* year);

// Number of pages: 0 accepted (*pages = value; 0 in the smallest field means
// empty), -1 when refused (0 in the largest field).
int crit_complete_pages(long typed, bool largest, long* pages);

// Dewey value: completed into seven characters (out[8], NUL-ended); false
// when refused ("000.000 thru 999.999"). An empty entry gives "".
bool crit_complete_dewey(const char* typed, bool thru_column, char out[8]);

// Packs the non-empty entries of an array of ten fields of `size` bytes to
// the front, in their order; the rest become all NUL.
void crit_pack_entries(char* first, int size);
// Packs the include rows with a bound, then the exclude rows, each side by
// itself (from and thru move together).
void crit_pack_dewey(char dewey[10][4][8]);

// ---------------------------------------------------------------------------
// Normalisation: block B from block A
// ---------------------------------------------------------------------------

// Squeezes a NUL-ended key in place (the catalog's key squeezing).
using CritSqueezeFn = void (*)(char* key, const char* separators, bool drop_stopwords);


// Whether the Dewey include side has a row with a bound.
bool crit_include_given(const CriteriaBlock& b);
// Whether the marked classifications leave a class to which Dewey ranges
// apply (false only when classes are marked and none of them takes ranges).
bool crit_dewey_applies(const CriteriaBlock& b, char title_type);
// The same on the classifications as entered (empty marks = all).
bool crit_dewey_useless(const CriteriaBlock& a, char title_type);

// Completes one side of a Dewey row in place (from/thru) and cuts the
// trailing zeros of the from value.
void crit_complete_range(char from[8], char thru[8]);

void crit_normalize(const CriteriaBlock& a, char title_type, const CritTableCounts& counts,
                    CritSqueezeFn squeeze, CriteriaBlock* b);

// ---------------------------------------------------------------------------
// The criteria screen's "current selections"
// ---------------------------------------------------------------------------

constexpr int CRIT_ROWS = 15;  // criteria menu rows 0..14

// The text shown for criteria row 0..14 of block A (not yet cut to 52).
std::string crit_selection_text(const CriteriaBlock& a, char title_type, const CritTables& t,
                                int row);
