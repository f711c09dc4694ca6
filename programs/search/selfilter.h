// The criteria filter of the book and CD-ROM category search: the tests a
// title's 24-byte search record must pass, compiled once from the normalised
// criteria so that a full catalog scan costs a few table lookups a record;
// and the record tests of the weeding passes (platform, pages, excluded
// Dewey ranges).
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "programs/select/criteria.h"

// Search parameters taken from the normalised block.
struct SelParams {
  char title_type;  // '1' or '2' (anything else is searched as '1')
  bool log;
  int level_low;    // x 10
  int level_high;
  int year_low;
  int year_high;
  unsigned pages_low;   // unsigned 16-bit
  unsigned pages_high;
};
void sel_params_from(const CriteriaBlock& b, SelParams* p);

struct SelFilter {
  char title_type;
  struct Interest {
    char code[2];
    bool marked;
  };
  std::vector<Interest> interest;
  int level_low, level_high;
  int year_low, year_high, earliest_allowed, latest_allowed;
  // Binding code -> -1 in no entry, 0..19 book entry, 100 CD-ROM entry.
  int8_t binding_of[256];
  bool binding_marked[20];
  bool all_bindings_marked;
  int min_reviews;
  int sources_marked;
  // Review code -> the review sources it stands for. A source followed by
  // continuation entries (abbreviation "XY*" after "XY...") is one source:
  // any of their codes finds it once.
  std::bitset<100> review_of[256];
  // Review code -> the sources it finds through a marked entry: the source's
  // own entry is found by any code of the source, a continuation entry
  // (a starred review) only by its own code.
  std::bitset<100> review_marked_of[256];
  std::bitset<100> review_marked;  // sources with a marked entry
  int16_t language_of[256];  // -1 in no entry
  bool language_marked[50];
  bool other_language;
  uint8_t class_marks[9];
  // Entry flags from the binding code: bit 0 paperback, bit 1 CD-ROM.
  uint8_t flags_of[256];
};

void sel_filter_build(const CriteriaBlock& b, const CritTables& t, SelFilter* f);

// The criteria filter on one 24-byte search record.
bool sel_match_criteria(const SelFilter& f, const uint8_t* misc);

// Class bits of a record that pass 2 takes (Fiction or Easy).
inline bool sel_pass2_class(const uint8_t* misc) { return (misc[22] & 0x18) != 0; }

// The list entry fields a kept title carries.
uint16_t sel_entry_flags(const SelFilter& f, const uint8_t* misc);
uint32_t sel_misc_price(const uint8_t* misc);

// Platform word of a CD-ROM title from its author field (20 bytes): "-MAC-".
std::string sel_platform_word(const char* author20);
// Whether the platform word stands in some marked platform entry.
bool sel_platform_ok(const CriteriaBlock& b, const CritTables& t, const std::string& word);
// Whether some platform marks of the table are unset.
bool sel_platforms_restricted(const CriteriaBlock& b, const CritTables& t);

// Whether a Dewey text (first 7 characters) falls in an excluded range.
bool sel_dewey_excluded(const CriteriaBlock& b, const char* dewey7);
bool sel_has_excluded_deweys(const CriteriaBlock& b);

// Unsigned comparison of the first 7 bytes.
int sel_cmp7(const char* a, const char* b);
