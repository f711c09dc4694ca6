/*
 * Runs tables of inputs through the text and money conversions and compares the exact characters
 * or integers that come back. The currency globals are shared by the whole process, so the fixture
 * puts them back to plain dollars around each test, and tests that need a local currency set it
 * themselves. Writers that add no terminator are given a buffer full of '#', so that a byte
 * written past the field shows up. Many rows sit at a limit: clamped widths, saturated values,
 * zero amounts and refused rates.
 */
#include "lib/files/pu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using std::string;

class PuTest : public ::testing::Test {
 protected:
  // The first argument, 0, is what selects dollars; a rate and unit of 1 are valid values by
  // themselves.
  void SetUp() override { pu_set_currency(0, 1, 1); }
  void TearDown() override { pu_set_currency(0, 1, 1); }
};

TEST_F(PuTest, WholeNumbersToAndFromText) {
  struct {
    int32_t value;
    int16_t width, digits;
    const char* text;
  } out[] = {
      {0, 5, 0, "     "},          {0, 5, 1, "    0"},
      {123456, 5, 0, "12345"},     {-42, 6, 3, "  -042"},
      {7, 20, 0, "              7"},  // width clamped to 15
      {5, 3, 9, "005"},            {INT32_MIN, 15, 0, "    -2147483648"},
      {9, 0, 0, ""},
  };
  for (const auto& c : out) {
    char buf[24];
    std::memset(buf, '#', sizeof buf);
    pu_long_to_text(c.value, buf, c.width, c.digits);
    // No NUL is written, so the expected text supplies the length. For {7, 20, 0} that is 15, the
    // clamped width, and not 20.
    size_t w = std::strlen(c.text);
    EXPECT_EQ(string(buf, w), c.text) << c.value;
    EXPECT_EQ(buf[w], '#') << "wrote past the field for " << c.value;
  }
  struct {
    const char* text;
    int16_t width;
    int32_t value;
  } in[] = {
      {"  42xyz", 7, 42},      {"-17", 3, -17},           {"+5", 2, 5},
      {"12345", 3, 123},       {"12", 20, 12},            {"ab", 2, 0},
      {"7", 0, 0},             {"99999999999", 11, INT32_MAX},
      {"-99999999999", 12, INT32_MIN},
  };
  // The width bounds what is parsed: "12345" with width 3 gives 123. A width beyond the text is
  // harmless because copying stops at its NUL.
  for (const auto& c : in) EXPECT_EQ(pu_text_to_long(c.text, c.width), c.value) << c.text;
}

TEST_F(PuTest, ImpliedDecimalsToAndFromText) {
  struct {
    const char* text;
    int16_t width, decimals;
    int32_t value;
  } in[] = {
      {"12.5", 4, 2, 1250},  {"12", 4, 2, 1200}, {"12", 2, 2, 120},   {"12.345", 6, 2, 1234},
      {"-1.5", 4, 2, -150},  {".5", 3, 2, 50},     {"abc", 3, 2, 0},
      {" 3.75 ", 6, 1, 37},  {"1.5", 3, 5, 150},   {"5", 1, 0, 5},
      {"99999999999.99", 15, 2, INT32_MAX},        {"-99999999999", 12, 0, INT32_MIN},
  };
  // In "12.345" with 2 decimals the digits 3 and 4 move over the point and the 5 is dropped,
  // giving 1234. Without a point, zeros are appended. "12" in width 2 has its decimals clamped to
  // 1, hence 120 and not 1200.
  for (const auto& c : in)
    EXPECT_EQ(pu_text_to_scaled(c.text, c.width, c.decimals), c.value) << c.text;

  struct {
    int32_t value;
    int16_t width, decimals;
    const char* text;
  } out[] = {
      {1250, 10, 2, "     12.50"}, {5, 10, 2, "       .05"}, {-5, 10, 2, "      -.05"},
      {12, 5, 0, "  12."},         {0, 6, 2, "      "},
      {7, 1, 5, ".7"},               // width 2, one decimal
      {123456, 6, 2, "999.99"},      // too wide: saturates
      {-123456, 6, 2, "-99.99"},
  };
  for (const auto& c : out) {
    char buf[24];
    std::memset(buf, '#', sizeof buf);
    // One character of the width goes to the point. For 123456 in width 6 that leaves 5, so the
    // value becomes 99999 and prints as 999.99; a minus sign costs one more digit.
    pu_scaled_to_text(c.value, buf, c.width, c.decimals);
    size_t w = std::strlen(c.text);
    EXPECT_EQ(string(buf, w), c.text) << c.value;
    EXPECT_EQ(buf[w], '#') << "wrote past the field for " << c.value;
  }
}

TEST_F(PuTest, MoneyTextInDollarsAndLocalCurrency) {
  struct {
    int local;
    double rate, unit;
    int32_t cents;
    int16_t width, decimals;
    char marker;
    const char* text;
  } cases[] = {
      {0, 1, 1, 1999, 8, 2, 0, "   19.99"},
      {0, 1, 1, 1999, 8, 0, 0, "   19.99"},  // dollars always show cents
      {0, 1, 1, 0, 8, 2, '-', "    -   "},
      {0, 1, 1, 0, 8, 2, 0, "    0.00"},
      {0, 1, 1, -1999, 8, 2, 0, "  -19.99"},
      {0, 1, 1, -1, 8, 2, 0, "   -0.01"},
      {0, 1, 1, 0, 3, 2, '-', "-  "},
      {0, 1, 1, 123456789, 8, 2, 0, "99999.99"},  // too wide: saturates
      {0, 1, 1, -123456789, 8, 2, 0, "-9999.99"},
      {0, 1, 1, 1999, 0, 2, 0, "19.99"},  // width 0: no minimum width
      {0, 1, 1, 123456789, 0, 2, 0, "1234567.89"},
      {1, 1500, 1000, 1000, 6, 0, 0, "    15"},
      {1, 1500, 1000, 1000, 8, 2, 0, "   15.00"},
      {1, 1500, 1000, -1000, 8, 2, 0, "  -15.00"},
      {1, 1500, 1000, 0, 6, 0, '-', "     -"},
      {1, 0, 1, 1999, 8, 0, 0, "   19.99"},    // rate 0: U.S. dollars
      {1, -3, 1, 1999, 8, 0, 0, "   19.99"},   // negative rate: U.S. dollars
      {1, NAN, 1, 1999, 8, 0, 0, "   19.99"},  // not a number: U.S. dollars
  };
  for (const auto& c : cases) {
    // At rate 1500 and unit 1000, 1000 cents become 1000 x 1500 / 1000 = 1500, shown as 15.
    pu_set_currency(c.local, c.rate, c.unit);
    // The result lies in a static buffer that the next call overwrites, so it is copied into a
    // string at once.
    EXPECT_EQ(string(pu_money_text(c.cents, c.width, c.decimals, c.marker)), c.text)
        << c.cents << " at rate " << c.rate;
  }
  // A refused rate must also leave the globals at their defaults, since pu_money_cents reads them
  // too.
  pu_set_currency(1, -3, 1);
  EXPECT_EQ(pu_local_currency, 0);
  EXPECT_EQ(pu_currency_rate, 1.0);
}

TEST_F(PuTest, AmountsToCentsRoundTheSameOnBothSides) {
  struct {
    double amount;
    int32_t cents;
  } dollars[] = {
      {12.34, 1234}, {0.005, 0},       {-12.34, -1234},      {-0.005, 0},
      {0.0075, 1},   {-0.0075, -1},    {1e12, INT32_MAX},    {-1e12, -INT32_MAX},
      {NAN, 0},
  };
  // Adding 0.25 to the cents rounds up from three quarters: 0.005 gives 0.75, cut to 0, while
  // 0.0075 gives 1. The limit applies to the magnitude, so -1e12 ends at -INT32_MAX and not
  // INT32_MIN.
  for (const auto& c : dollars) EXPECT_EQ(pu_money_cents(c.amount), c.cents) << c.amount;
  pu_set_currency(1, 1500, 1000);
  // The reverse of the display formula: 15 x 1000 / 1500 is 10 dollars, or 1000 cents.
  EXPECT_EQ(pu_money_cents(15), 1000);
  EXPECT_EQ(pu_money_cents(-15), -1000);
}

}  // namespace
