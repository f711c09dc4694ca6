/*
 * Checks the order block defaults, the item flags derived from options and price, and the blanking
 * of fields that do not apply. Headers are filled with 'x', so a byte that was kept can be told
 * from one that was blanked. The blanking cases are tables of bytes to set and ranges to expect,
 * which run() puts through the derive and blanking calls in the order they need.
 */
#include "programs/order/ordblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A header whose block 0 order fields and blocks 1-7 are full of 'x', with
// the given options (16 characters, blank = not chosen) and total price.
ListHeader filled(const char* options, const char* price = "    500.00") {
  ListHeader h;
  lst_init_header(&h);
  char* b = ord_bytes(&h);
  // 21 bytes are the three 7-byte numbers at 484, 491 and 498.
  std::memset(b + 484, 'x', 21);
  // This also destroys the CR LF at the end of blocks 1-7, so finding it later proves that the
  // blanking wrote it.
  std::memset(b + 512, 'x', 4096 - 512);
  std::memcpy(b + OB_OPTIONS, options, OB_OPTION_COUNT);
  // Copies exactly 10 bytes, so a price has to be padded on the left to 10 characters.
  std::memcpy(h.dir.total_price, price, 10);
  return h;
}

// Bytes written over the 'x' fill at a header offset. The length comes from strlen, so a zero byte
// cannot be set this way.
struct Set {
  int at;
  const char* bytes;
};
struct Want {
  int at, width;
  char c;  // every byte of the range; 'x' means kept
};

// Looks at a header straight from lst_init_header, without the 'x' fill: no option is chosen and
// the twelve call letters start as 'A'.
TEST(OrderBlocks, NewHeaderDefaults) {
  ListHeader h;
  lst_init_header(&h);
  const char* b = ord_bytes(&h);
  EXPECT_EQ(std::string(b + OB_DNE, 4), "NONE");
  EXPECT_EQ(b[OB_ACCESSION_CHOICE], 'C');
  EXPECT_EQ(std::string(b + OB_CALL_LETTERS, OB_CALL_COUNT), std::string(12, 'A'));
  for (int k = 1; k < 8; ++k) EXPECT_EQ(std::string(b + k * 512 + 510, 2), "\r\n") << k;
  EXPECT_EQ(std::string(b + OB_OPTIONS, 16), std::string(16, ' '));
}

// The expected strings hold one digit per flag in enum order: "111100" at 999.99 against "111110"
// at 1000.00 shows the dollar limit on item 4, the catalog cards.
TEST(OrderBlocks, ItemDerivation) {
  struct Case {
    const char* options;  // 1..16
    const char* price;
    const char* package;  // items 0..5
    const char* edata;    // items 0..8
  } cases[] = {
      {"                ", "    500.00", "001000", "000000000"},
      {" *              ", "   1000.00", "111110", "000000000"},
      {" *              ", "    999.99", "111100", "000000000"},
      {"           A    ", "    500.00", "111000", "000000000"},  // pockets (12 'A')
      {"            A * ", "    500.00", "101001", "000000000"},  // date due slip 'A', theft
      {"  *             ", "    500.00", "001000", "111111111"},
      {"        *       ", "    500.00", "001000", "111110000"},
      {"          B     ", "    500.00", "001000", "000001110"},
      {"          A     ", "    500.00", "001000", "000001111"},
      {"**  *   *     * ", "   2000.00", "001000", "000001000"},  // option 1 clears
  };
  // The flag arrays are not reset between cases, so a derive that skipped an item would show the
  // value of the case before. The last case has option 1 together with 2, 5, 9 and 15 at 2000
  // dollars, and only accession and bar code start remain.
  for (const Case& c : cases) {
    ListHeader h = filled(c.options, c.price);
    ord_derive_package_items(&h);
    ord_derive_edata_items(&h);
    std::string p, e;
    for (int v : ord_package_items) p += static_cast<char>('0' + v);
    for (int v : ord_edata_items) e += static_cast<char>('0' + v);
    EXPECT_EQ(p, c.package) << '"' << c.options << '"';
    EXPECT_EQ(e, c.edata) << '"' << c.options << '"';
  }
  // Options 6, 7, 8, 9 and 11 are chosen. Option 9 sets items 0-4 and option 11 items 5-7, while
  // item 8, the label position, stays 0.
  ListHeader h = filled("     **** *     ");
  ord_derive_items_cd(&h);
  std::string e;
  for (int v : ord_edata_items) e += static_cast<char>('0' + v);
  EXPECT_EQ(e, "111111110");
  // The last book case left the accession flag at 1, so zeros here show that the CD-ROM derive
  // clears the old flags.
  for (int v : ord_package_items) EXPECT_EQ(v, 0);
}

// One blanking run: sets are applied after the fill and wants are checked after the blanking. The
// status matters only to the book edition.
struct BlankCase {
  const char* name;
  const char* options;
  char status;
  const char* price;
  std::vector<Set> sets;
  std::vector<Want> wants;
};

// One header serves as both the committed and the edit copy. The sets go in before the derive, so
// a case could change options through them as well.
void run(const BlankCase& c, bool cd) {
  SCOPED_TRACE(c.name);
  ListHeader h = filled(c.options, c.price);
  char* b = ord_bytes(&h);
  for (const Set& s : c.sets) std::memcpy(b + s.at, s.bytes, std::strlen(s.bytes));
  if (cd) {
    ord_derive_items_cd(&h);
    ord_blank_unused_fields_cd(&h);
  } else {
    ord_derive_package_items(&h);
    ord_derive_edata_items(&h);
    ord_blank_unused_fields(&h, c.status);
  }
  // Each range is compared as one string, so a failure reports the range's start and its whole
  // content.
  for (const Want& w : c.wants)
    EXPECT_EQ(std::string(b + w.at, static_cast<size_t>(w.width)), std::string(static_cast<size_t>(w.width), w.c))
        << "at " << w.at;
  for (int k = 1; k < 8; ++k) EXPECT_EQ(std::string(b + k * 512 + 510, 2), "\r\n") << k;
}

// Ranges that are blank after every book blanking.
const std::vector<Want> kAlwaysBlank = {
    {524, 52, ' '},   {694, 10, ' '},   {822, 10, ' '},   {1024, 1, ' '},   {1041, 493, ' '},
    {1538, 508, ' '}, {2049, 1, ' '},   {2054, 58, ' '},  {2209, 23, ' '},  {2394, 164, ' '},
    {2564, 1, ' '},   {2567, 1, ' '},   {2569, 55, ' '},  {2644, 10, ' '},  {2661, 23, ' '},
    {2692, 22, ' '},  {2721, 8, ' '},   {2736, 8, ' '},   {2805, 265, ' '}, {3086, 496, ' '},
    {4048, 46, ' '},
};

TEST(OrderBlocks, BookBlanking) {
  // The first case takes options 3, 6, 11, 12 and 15 at 1200 dollars with the choice letters that
  // keep dependent texts, so the listed fields must stay 'x'. An 'x' is not below 'A' and passes
  // as a chosen letter; cases that need a missing choice therefore write \x01 over it.
  std::vector<BlankCase> cases = {
      {"fixed ranges; kept fields", "  *  *    **  * ", 'o', "   1200.00",
       {{2052, "C"}, {2053, "C"}, {2050, "B"}, {2565, "C"}, {2562, "B"}, {2566, "D"}, {2568, "T"}},
       {{576, 118, 'x'}, {704, 118, 'x'}, {832, 190, 'x'}, {2202, 7, 'x'}, {2714, 7, 'x'}, {2729, 7, 'x'}, {3648, 400, 'x'},
        {2232, 160, 'x'}, {2392, 2, 'x'}, {484, 7, 'x'}, {491, 14, 'x'}, {2624, 20, 'x'},
        {2654, 7, 'x'}, {2744, 30, 'x'}, {2112, 90, 'x'}, {2804, 1, 'x'}, {1030, 1, '*'}}},
      {"PO with option 1: no copies, sequence or call letters", "*               ", 'o', "    500.00",
       {{1536, "3T"}}, {{1536, 2, ' '}, {3074, 12, ' '}, {2048, 2, ' '}, {2051, 3, ' '}}},
      {"quote with option 1 keeps copies and sequence", "*               ", 'f', "    500.00",
       {{1536, "3D"}}, {{1536, 1, '3'}, {1537, 1, 'D'}}},
      {"PO turns D into T; bad copies become 2", "                ", 'o', "    500.00",
       {{1536, "xD"}, {3074, "\x01"}}, {{1536, 1, '2'}, {1537, 1, 'T'}, {3074, 1, 'A'}}},
      {"PO turns E into A; unknown letter is T", "                ", 'o', "    500.00",
       {{1536, "4E"}}, {{1537, 1, 'A'}}},
      {"unknown sequence letter", "                ", 'f', "    500.00", {{1537, "Q"}}, {{1537, 1, 'T'}}},
      {"theft B has no frequency", "              * ", 'o', "    500.00", {{2053, "B"}},
       {{2053, 1, 'B'}, {2392, 2, ' '}}},
      {"bar code B keeps the first number only", "          *     ", 'o', "    500.00",
       {{2565, "B"}}, {{491, 7, 'x'}, {498, 7, ' '}}},
      {"bar code A keeps no number", "          *     ", 'o', "    500.00", {{2565, "A"}},
       {{491, 14, ' '}}},
      {"pockets with bar codes: no bar code message", "          *A    ", 'o', "    500.00", {},
       {{2774, 30, ' '}, {2112, 90, 'x'}}},
      {"bar codes alone keep their message", "          *     ", 'o', "    500.00", {},
       {{2774, 30, 'x'}, {2112, 90, ' '}}},
      {"catalog cards under 1000 dollars", "     *          ", 'o', "    999.00", {{2052, "C"}},
       {{2052, 1, ' '}, {2232, 160, ' '}}},
      {"accession not entered; no system", "                ", 'o', "    500.00", {{2050, "\x01"}},
       {{2050, 1, 'C'}, {484, 7, ' '}, {2560, 9, ' '}, {2624, 20, ' '}, {2684, 8, ' '}}},
      {"label position outside 13TXZ", "  *             ", 'o', "    500.00", {{2568, "S"}},
       {{2568, 1, 'S'}, {2804, 1, ' '}, {2684, 8, 'x'}}},
  };
  for (BlankCase& c : cases) {
    // Adds the fixed ranges to the case's own, so they are checked under each combination of
    // options and not just in the first case.
    c.wants.insert(c.wants.end(), kAlwaysBlank.begin(), kAlwaysBlank.end());
    run(c, false);
  }
}

TEST(OrderBlocks, CdBlanking) {
  // With all sixteen options set, '*' may remain only at 1030..1033, 1035, 1037 and 1038, which
  // are options 6-9, 11, 13 and 14. The sequence letter 'P' is kept here, while the book letter
  // 'A' in the next case falls back to 'T'.
  std::vector<BlankCase> cases = {
      {"only the seven options stay", "****************", 'o', "    500.00", {{1537, "P"}},
       {{1024, 6, ' '}, {1030, 4, '*'}, {1034, 1, ' '}, {1035, 1, '*'}, {1036, 1, ' '},
        {1037, 2, '*'}, {1039, 495, ' '}, {1537, 1, 'P'}, {2048, 2, ' '}, {2050, 1, 'C'},
        {2051, 507, ' '}, {2568, 56, ' '}, {2804, 266, ' '}, {2721, 23, ' '}}},
      {"book sequence letter becomes T", "     *          ", 'o', "    500.00", {{1537, "A"}},
       {{1537, 1, 'T'}, {2560, 8, ' '}, {2774, 30, ' '}}},
      {"a set-aside range keeps both numbers", "          *     ", 'o', "    500.00",
       {{2565, "C"}}, {{491, 14, 'x'}, {2565, 1, 'C'}, {2774, 30, 'x'}}},
      {"an entered start drops the last number", "          *     ", 'o', "    500.00",
       {{2565, "B"}}, {{491, 7, 'x'}, {498, 7, ' '}}},
  };
  for (const BlankCase& c : cases) run(c, true);
}

}  // namespace
