// Tests of a pair's separator: its lines, its ends, and the cut of a segment to the screen.
#include "geometry/separator.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/real.h"

namespace twosets {
namespace {

Real Ratio(int32_t num, int32_t den) { return Real(num) / Real(den); }

void ExpectLine(const LineRec& actual, const LineRec& expected) {
  EXPECT_EQ(actual.Intercept, expected.Intercept);
  EXPECT_EQ(actual.Slope, expected.Slope);
}

struct EndsCase {
  PointRec p, q, start, end;
};
const EndsCase kEnds[] = {
    {{100, 100}, {200, 150}, {0, 425}, {212, 0}},
    {{300, 100}, {200, 150}, {427, 479}, {187, 0}},  // left-edge crossing above the screen
    {{50, 400}, {150, 350}, {0, 175}, {639, 1453}},  // top-edge crossing left of the screen
    {{100, 200}, {300, 200}, {200, 0}, {200, 479}},  // horizontal join line
    {{100, 200}, {356, 201}, {0, 58568}, {228, 0}},  // beyond 16 bits
    {{200, 300}, {201, 44}, {0, 171}, {639, 173}},
    {{1, 478}, {639, 479}, {0, 204638}, {320, 0}},
    {{30, 30}, {610, 450}, {0, 681}, {493, 0}},
    {{639, 0}, {0, 479}, {498, 479}, {139, 0}},
    // A vertical join line: the horizontal separator y = M.Y from the left to the right edge.
    {{100, 100}, {100, 300}, {0, 200}, {639, 200}},
    {{200, 201}, {200, 201}, {0, 201}, {639, 201}},  // the same point twice
    // Both first-choice ends next to the top-left corner: where the line enters and leaves.
    {{50, 150}, {150, 50}, {0, 0}, {479, 479}},   // y = x, out through the bottom edge
    {{180, 140}, {220, 60}, {0, 0}, {639, 319}},  // y = x / 2, out through the right edge
    {{181, 140}, {221, 60}, {1, 0}, {639, 319}},  // y = x / 2 - 1 / 2, in through the top
};

TEST(SeparatorLine, EndsLieOnTheScreenEdgesLines) {
  for (const EndsCase& c : kEnds) {
    for (bool swapped : {false, true}) {  // the pair's order changes nothing
      SCOPED_TRACE(testing::Message() << c.p << " " << c.q << (swapped ? " swapped" : ""));
      LineRec join{}, sep{};
      PointRec start{}, end{};
      SeparatorLine(swapped ? c.q : c.p, swapped ? c.p : c.q, join, sep, start, end);
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
  }
}

struct LinesCase {
  PointRec p, q;
  LineRec join, sep;
};
const LinesCase kLines[] = {
    {{100, 100}, {200, 150}, {Real(50), Ratio(1, 2)}, {Real(425), Real(-2)}},
    {{300, 100}, {200, 150}, {Real(250), Ratio(-1, 2)}, {Real(-375), Real(2)}},
    {{50, 400}, {150, 350}, {Real(425), Ratio(-1, 2)}, {Real(175), Real(2)}},
    {{100, 200}, {356, 201}, {Ratio(51100, 256), Ratio(1, 256)}, {Real(58568), Real(-256)}},
    {{200, 300}, {201, 44}, {Real(51500), Real(-256)}, {Ratio(5479, 32), Ratio(1, 256)}},
    // A vertical join line has no LineRec form and is written as zeros; the separator is y = M.Y.
    {{100, 100}, {100, 300}, {Real(0), Real(0)}, {Real(200), Real(0)}},
};

TEST(SeparatorLine, JoinLineAndSeparator) {
  for (const LinesCase& c : kLines) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.p << " " << c.q << (swapped ? " swapped" : ""));
      LineRec join{Real(9), Real(9)}, sep{Real(9), Real(9)};
      PointRec start{}, end{};
      SeparatorLine(swapped ? c.q : c.p, swapped ? c.p : c.q, join, sep, start, end);
      ExpectLine(join, c.join);
      ExpectLine(sep, c.sep);
    }
  }
}

TEST(SeparatorLine, HorizontalJoinLineLeavesTheSeparatorAsItWas) {
  LineRec join{}, sep{Real(425), Real(-2)};
  PointRec start{}, end{};
  SeparatorLine({100, 200}, {300, 200}, join, sep, start, end);
  ExpectLine(join, {Real(200), Real(0)});
  ExpectLine(sep, {Real(425), Real(-2)});
}

struct ClipCase {
  PointRec from, to;
  bool visible;
  PointRec clippedFrom, clippedTo;
};
const ClipCase kClips[] = {
    {{10, 10}, {100, 200}, true, {10, 10}, {100, 200}},  // on the screen already
    {{0, 58568}, {228, 0}, true, {226, 479}, {228, 0}},  // nearly vertical, from far below
    {{0, 175}, {639, 1453}, true, {0, 175}, {152, 479}},
    {{639, 1453}, {0, 175}, true, {152, 479}, {0, 175}},  // the same, the other way round
    {{-2000000000, -2000000000}, {2000000000, 2000000000}, true, {0, 0}, {479, 479}},
    {{0, 0}, {3, 958}, true, {0, 0}, {2, 479}},    // a cut at x = 1.5 rounds up
    {{3, 958}, {0, 0}, true, {2, 479}, {0, 0}},    // from either end
    {{-10, 10}, {10, -10}, true, {0, 0}, {0, 0}},  // touches the corner only
    {{5, 5}, {5, 5}, true, {5, 5}, {5, 5}},
    {{639, 479}, {639, 479}, true, {639, 479}, {639, 479}},
    {{640, 0}, {640, 479}, false, {}, {}},  // just right of the screen
    {{0, 500}, {639, 500}, false, {}, {}},  // below it
    {{-10, 5}, {5, -10}, false, {}, {}},    // passes the corner outside
    {{-5, -5}, {-5, -5}, false, {}, {}},
};

TEST(ClipToScreen, KeepsExactlyThePartOnTheScreen) {
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.to);
    PointRec from = c.from, to = c.to;
    ASSERT_EQ(ClipToScreen(from, to, 639, 479), c.visible);
    if (c.visible) {
      EXPECT_EQ(from, c.clippedFrom);
      EXPECT_EQ(to, c.clippedTo);
    } else {
      EXPECT_EQ(from, c.from);
      EXPECT_EQ(to, c.to);
    }
  }
}

}  // namespace
}  // namespace twosets
