/*
 * Steers the far allocator and the clock through environment variables and clears them again,
 * since they would outlive a test in the same process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/platform.h"

namespace {

TEST(FarMemory, LimitCapsTheTotalAndFreeingReturnsIt) {
  setenv("QOB_FAR_LIMIT", "1000", 1);
  void* a = plat_far_alloc(600);
  ASSERT_NE(a, nullptr);
  // Only requested bytes count, not headers: 600 + 401 passes 1000, while 600 + 400 fits exactly.
  EXPECT_EQ(plat_far_alloc(401), nullptr);
  void* b = plat_far_alloc(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(plat_far_alloc(1), nullptr);
  plat_far_free(a);
  void* c = plat_far_alloc(600);
  EXPECT_NE(c, nullptr);
  plat_far_free(b);
  plat_far_free(c);
  plat_far_free(nullptr);
  unsetenv("QOB_FAR_LIMIT");
  void* big = plat_far_alloc(1 << 20);
  EXPECT_NE(big, nullptr);
  plat_far_free(big);
  // With no limit set the cap lets this through; the check that adding the header would wrap
  // refuses it.
  EXPECT_EQ(plat_far_alloc(static_cast<size_t>(-1)), nullptr);
}

TEST(Clock, PinnedClockDateOffsetAndSetDate) {
  setenv("QOB_NOW", "2026-02-27T10:11:12", 1);
  unsetenv("QOB_DATE_OFFSET");
  PlatDateTime t;
  plat_now(&t);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 27);
  EXPECT_EQ(t.weekday, 5);  // a Friday
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 11);
  EXPECT_EQ(t.second, 12);

  EXPECT_EQ(plat_set_date(2024, 2, 29), 0);
  EXPECT_STRNE(getenv("QOB_DATE_OFFSET"), nullptr);
  plat_now(&t);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.weekday, 4);
  EXPECT_EQ(t.hour, 10);  // the time of day stays the host's

  // In turn: no leap day, a year too early, a year too late, no such month, a 30-day month, day
  // zero.
  struct {
    int y, m, d;
  } bad[] = {{2023, 2, 29}, {1979, 12, 31}, {2100, 1, 1}, {2026, 13, 1}, {2026, 4, 31}, {2026, 1, 0}};
  for (auto& b : bad) EXPECT_EQ(plat_set_date(b.y, b.m, b.d), -1) << b.y << "-" << b.m << "-" << b.d;
  plat_now(&t);
  EXPECT_EQ(t.day, 29);  // unchanged by the refused dates

  unsetenv("QOB_DATE_OFFSET");
  unsetenv("QOB_NOW");
  long t0 = plat_ticks();
  // Equal is allowed, as both calls can fall in the same tick.
  EXPECT_GE(plat_ticks(), t0);
}

}  // namespace
