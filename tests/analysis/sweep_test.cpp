// A seeded sweep of whole sessions over degenerate point sets; every run must end normally.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "session.h"

namespace twosets {
namespace {

// Few distinct values, at and next to the pointer window's limits, so that points coincide and
// share an X or a Y often.
constexpr int kXs[] = {30, 31, 100, 101, 200, 320, 609, 610};
constexpr int kYs[] = {30, 31, 100, 101, 200, 240, 449, 450};

std::vector<PointRec> RandomSet(std::mt19937& random) {
  std::uniform_int_distribution<int> shape(0, 9);
  std::uniform_int_distribution<int> count(0, 6);
  std::uniform_int_distribution<int> pick(0, 7);
  std::vector<PointRec> set;
  switch (shape(random)) {
    case 0:
      break;   // empty
    case 1: {  // full: 100 points on the grid of values
      for (int i = 0; i < 100; ++i) set.push_back({kXs[pick(random)], kYs[pick(random)]});
      break;
    }
    case 2: {  // collinear on a diagonal
      const int n = count(random) + 1;
      for (int i = 0; i < n; ++i) set.push_back({30 + 60 * i, 30 + 60 * i});
      break;
    }
    default: {
      const int n = count(random);
      for (int i = 0; i < n; ++i) set.push_back({kXs[pick(random)], kYs[pick(random)]});
    }
  }
  return set;
}

TEST(Sweep, DegenerateSessionsEndNormally) {
  std::mt19937 random(20240611);
  for (int run = 0; run < 300; ++run) {
    const std::vector<PointRec> a = RandomSet(random);
    const std::vector<PointRec> b = RandomSet(random);
    testing::Message points;
    for (const PointRec& p : a) points << p;
    points << " |";
    for (const PointRec& p : b) points << p;
    SCOPED_TRACE(points);
    const Session s = RunSession(a, b);
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.shots.size(), 4u);
  }
}

}  // namespace
}  // namespace twosets
