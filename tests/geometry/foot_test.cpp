// Tests of the foot of a point on the separator.
#include "geometry/foot.h"

#include <gtest/gtest.h>

#include "geometry/separator.h"

namespace twosets {
namespace {

struct FootCase {
  PointRec p, q, pt, foot;
};
const FootCase kFeet[] = {
    {{100, 100}, {200, 150}, {100, 100}, {150, 125}},  // the pair itself: the midpoint
    {{100, 100}, {200, 150}, {200, 150}, {150, 125}},
    {{100, 100}, {200, 150}, {0, 0}, {170, 85}},
    {{100, 100}, {200, 150}, {639, 479}, {106, 212}},
    {{100, 100}, {200, 150}, {300, 20}, {222, -19}},  // above the screen, truncated toward 0
    {{30, 30}, {610, 450}, {30, 30}, {320, 240}},
    {{30, 30}, {610, 450}, {100, 400}, {168, 449}},
    {{30, 30}, {610, 450}, {500, 50}, {472, 29}},
    {{30, 30}, {610, 450}, {0, 0}, {323, 234}},
};

TEST(FootOnSeparator, FootOfThePerpendicular) {
  for (const FootCase& c : kFeet) {
    for (bool swapped : {false, true}) {  // lines built from the pair in either order
      SCOPED_TRACE(testing::Message()
                   << c.p << " " << c.q << " " << c.pt << (swapped ? " swapped" : ""));
      LineRec join{}, sep{};
      PointRec start{}, end{};
      SeparatorLine(swapped ? c.q : c.p, swapped ? c.p : c.q, join, sep, start, end);
      PointRec foot{};
      FootOnSeparator(c.pt, join, sep, foot);
      EXPECT_EQ(foot, c.foot);
    }
  }
}

}  // namespace
}  // namespace twosets
