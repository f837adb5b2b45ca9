// Tests of the integer distance and the rounded-down midpoint.
#include "geometry/distance.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace twosets {
namespace {

// Checks both functions against tables of points, each pair in both orders, since swapping the
// points must not change the result. The distance is also compared with an integer root worked out
// here, without floating point, for offsets up to 639 by 479.
struct DistanceCase {
  PointRec a, b;
  int32_t distance;
};
const DistanceCase kDistances[] = {
    {{0, 0}, {3, 4}, 5},        {{5, 7}, {5, 7}, 0},           {{0, 0}, {1, 1}, 1},
    {{0, 0}, {639, 479}, 798},  {{100, 100}, {400, 500}, 500}, {{10, 10}, {10, 20}, 10},
    {{-20, -30}, {4, -23}, 25},  // negative coordinates, a perfect square
};

TEST(Distance, TruncatedEuclideanDistanceInEitherOrder) {
  for (const DistanceCase& c : kDistances) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(Distance(c.a.X, c.a.Y, c.b.X, c.b.Y), c.distance);
    EXPECT_EQ(Distance(c.b.X, c.b.Y, c.a.X, c.a.Y), c.distance);
  }
}

TEST(Distance, IsTheIntegerSquareRootForEveryOffsetOnTheScreen) {
  // Carried from one offset to the next: it climbs as dy grows and falls back when dy restarts at
  // 0, so each step needs few corrections. For (639, 479) the sum is 637762, between 798² and
  // 799².
  int32_t root = 0;
  for (int32_t dx = 0; dx <= 639; ++dx) {
    for (int32_t dy = 0; dy <= 479; ++dy) {
      const int64_t s = int64_t{dx} * dx + int64_t{dy} * dy;
      while ((int64_t{root} + 1) * (root + 1) <= s) ++root;
      while (int64_t{root} * root > s) --root;
      ASSERT_EQ(Distance(dx, dy, 0, 0), root) << dx << ", " << dy;
    }
  }
}

struct MidpointCase {
  PointRec a, b, m;
};
// An odd sum shows the rounding: 3 + 6 gives 4, and -3 + 2 gives -1, where integer division would
// give 0.
const MidpointCase kMidpoints[] = {
    {{10, 20}, {3, 7}, {6, 13}},    {{3, 5}, {6, 5}, {4, 5}},
    {{-3, 0}, {2, 0}, {-1, 0}},  // rounded down, not toward zero
    {{-7, -7}, {-2, -2}, {-5, -5}}, {{8, 9}, {8, 9}, {8, 9}},
};

TEST(Midpoint, RoundsDownInEitherOrder) {
  for (const MidpointCase& c : kMidpoints) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.a << " " << c.b << (swapped ? " swapped" : ""));
      const PointRec& p = swapped ? c.b : c.a;
      const PointRec& q = swapped ? c.a : c.b;
      // No case expects this point, so a call that leaves m unwritten fails.
      PointRec m{111, 222};
      Midpoint(static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y), static_cast<int16_t>(q.X),
               static_cast<int16_t>(q.Y), m);
      EXPECT_EQ(m, c.m);
    }
  }
}

}  // namespace
}  // namespace twosets
