// Tests of the three pair screens, in whole program runs on the virtual device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/state.h"
#include "session.h"

namespace twosets {
namespace {

using testing::ElementsAreArray;

// Runs whole sessions and checks the nearest, farthest and centroid screens against expected
// calls. With points in both sets, each of these screens joins two points, draws the perpendicular
// bisector of the join as the separator and drops a line from the points to their feet on it. One
// test pins the complete call order; the table tests go through CheckPairScreen, which tells the
// lines apart by colour. The last two tests look beyond the calls, at the centroids left in State
// and at the pixels.
constexpr size_t kNearest = 2;  // the screens' places in a session, after entry and circle
constexpr size_t kFarthest = 3;
constexpr size_t kCentroids = 4;

// A single point is its own centroid and belongs to any pair, so with these sets the three screens
// differ only in the partner: (200, 150) is nearest, (300, 50) farthest and (200, 141) the
// centroid of the second set.
const std::vector<PointRec> kExampleA = {{100, 100}};
const std::vector<PointRec> kExampleB = {{200, 150}, {300, 50}, {100, 225}};

// The full order matters because colour, fill and line style stay set on the device until changed:
// the join and the separator share the thick style, which must be back to 1 before the feet are
// drawn.
TEST(PairScreen, NearestPairScreenDrawsInOrder) {
  const Session s = RunSession(kExampleA, kExampleB);
  ASSERT_EQ(s.code, 0);
  // The line to the foot is drawn between the "=" and the value, so the colour changes to 4 or 14
  // and back within one row. In the second column a minus is a text of its own at X 123 and pushes
  // the digits to 131; the value 0 has none and starts at 123 itself.
  const CallLines expected = {
      "ClearDevice()",
      "SetColor(15)",
      "SetFillStyle(1, 15)",
      "Circle(100, 100, 2)",
      "FloodFill(100, 100, 15)",
      "OutTextXY(102, 90, \"1\")",
      "SetColor(5)",
      "SetFillStyle(1, 5)",
      "Circle(200, 150, 2)",
      "FloodFill(200, 150, 5)",
      "OutTextXY(202, 140, \"1\")",
      "Circle(300, 50, 2)",
      "FloodFill(300, 50, 5)",
      "OutTextXY(302, 40, \"2\")",
      "Circle(100, 225, 2)",
      "FloodFill(100, 225, 5)",
      "OutTextXY(102, 215, \"3\")",
      "SetColor(2)",
      "SetLineStyle(0, 0, 3)",
      "Line(100, 100, 200, 150)",
      "SetColor(3)",
      "Line(0, 425, 212, 0)",
      "SetLineStyle(0, 0, 1)",
      "SetColor(15)",
      "OutTextXY(5, 15, \"D\")",
      "OutTextXY(14, 15, \"1\")",
      "OutTextXY(33, 15, \"=\")",
      "SetColor(4)",
      "Line(150, 125, 100, 100)",
      "SetColor(15)",
      "OutTextXY(43, 15, \"55\")",
      "SetColor(5)",
      "OutTextXY(85, 15, \"D\")",
      "OutTextXY(94, 15, \"1\")",
      "OutTextXY(113, 15, \"=\")",
      "SetColor(14)",
      "Line(150, 125, 200, 150)",
      "SetColor(5)",
      "OutTextXY(123, 15, \"-\")",
      "OutTextXY(131, 15, \"55\")",
      "OutTextXY(85, 30, \"D\")",
      "OutTextXY(94, 30, \"2\")",
      "OutTextXY(113, 30, \"=\")",
      "SetColor(14)",
      "Line(210, 5, 300, 50)",
      "SetColor(5)",
      "OutTextXY(123, 30, \"-\")",
      "OutTextXY(131, 30, \"100\")",
      "OutTextXY(85, 45, \"D\")",
      "OutTextXY(94, 45, \"3\")",
      "OutTextXY(113, 45, \"=\")",
      "SetColor(14)",
      "Line(100, 225, 100, 225)",  // the point lies on the separator: its own foot, no mark
      "SetColor(5)",
      "OutTextXY(123, 45, \"0\")",
  };
  EXPECT_THAT(Lines(s.screens.at(kNearest)), ElementsAreArray(expected));
}

// One session and what a single screen of it must show. An empty list of lines is an expectation
// too: no line of that colour may appear.
struct PairCase {
  const char* name;
  std::vector<PointRec> a, b;
  // Index into Session::screens. The picture of the same screen is at screen - 1 in shots, which
  // has no entry screen.
  size_t screen;
  // Feet are listed in the order of their set's points, each line running from the foot to the
  // point.
  CallLines join, separator, redFeet, yellowFeet;
  // The first set's rows come before the second's and the numbers start again at 1, so "D 1" can
  // occur twice.
  std::vector<std::string> rows;
};
// The first case traced: (100, 100) and (300, 50) have the midpoint (200, 75) and the separator y
// = 4x - 725. It meets y = 0 at x = 181.25 and y = 479 at x = 301, hence Line(301, 479, 181, 0). A
// row's value is the distance from the point to its whole-number foot, cut to an integer: from
// (100, 100) to (200, 75) it is 103.07, so 103. Where the pair shares an X or a Y, the separator
// is horizontal or vertical and spans the full width, 0 to 639, or height, 0 to 479.
const PairCase kPairs[] = {
    {"farthest pair",
     kExampleA,
     kExampleB,
     kFarthest,
     {"Line(100, 100, 300, 50)"},
     {"Line(301, 479, 181, 0)"},
     {"Line(200, 75, 100, 100)"},
     {"Line(217, 145, 200, 150)", "Line(200, 75, 300, 50)", "Line(229, 192, 100, 225)"},
     {"D 1 = 103", "D 1 = - 17", "D 2 = - 103", "D 3 = - 133"}},
    {"centroids",
     kExampleA,
     kExampleB,
     kCentroids,
     {"Line(100, 100, 200, 141)"},
     {"Line(2, 479, 199, 0)"},  // the left end (0, 485) lies below the screen
     {"Line(149, 120, 100, 100)"},
     {"Line(146, 128, 200, 150)", "Line(196, 7, 300, 50)", "Line(105, 227, 100, 225)"},
     {"D 1 = 52", "D 1 = - 58", "D 2 = - 112", "D 3 = - 5"}},
    {"tie, nearest: the first pair met",
     {{100, 100}, {300, 300}},
     {{200, 200}},
     kNearest,
     {"Line(100, 100, 200, 200)"},
     {"Line(0, 300, 300, 0)"},
     {"Line(150, 150, 100, 100)", "Line(150, 150, 300, 300)"},
     {"Line(150, 150, 200, 200)"},
     {"D 1 = 70", "D 2 = 212", "D 1 = - 70"}},
    {"tie, farthest: the first pair met",
     {{100, 100}, {300, 300}},
     {{200, 200}},
     kFarthest,
     {"Line(100, 100, 200, 200)"},
     {"Line(0, 300, 300, 0)"},
     {"Line(150, 150, 100, 100)", "Line(150, 150, 300, 300)"},
     {"Line(150, 150, 200, 200)"},
     {"D 1 = 70", "D 2 = 212", "D 1 = - 70"}},
    {"separator ends beyond 16 bits",
     {{100, 200}},
     {{356, 201}},
     kNearest,
     {"Line(100, 200, 356, 201)"},
     {"Line(226, 479, 228, 0)"},
     {"Line(227, 200, 100, 200)"},
     {"Line(227, 200, 356, 201)"},
     {"D 1 = 127", "D 1 = - 129"}},
    {"equal X: the horizontal separator through the midpoint",
     {{200, 100}},
     {{200, 300}, {400, 150}},
     kNearest,
     {"Line(200, 100, 200, 300)"},
     {"Line(0, 200, 639, 200)"},
     {"Line(200, 200, 200, 100)"},
     {"Line(200, 200, 200, 300)", "Line(400, 200, 400, 150)"},
     {"D 1 = 100", "D 1 = - 100", "D 2 = 50"}},
    {"the same point in both sets",
     {{150, 150}},
     {{150, 150}, {300, 300}},
     kNearest,
     {"Line(150, 150, 150, 150)"},
     {"Line(0, 150, 639, 150)"},
     {"Line(150, 150, 150, 150)"},
     {"Line(150, 150, 150, 150)", "Line(300, 150, 300, 300)"},
     {"D 1 = 0", "D 1 = 0", "D 2 = - 150"}},
    // No pair lies farther apart than 0: the nearest pair's choice stays.
    {"farthest pair at distance 0",
     {{150, 150}},
     {{150, 150}},
     kFarthest,
     {"Line(150, 150, 150, 150)"},
     {"Line(0, 150, 639, 150)"},
     {"Line(150, 150, 150, 150)"},
     {"Line(150, 150, 150, 150)"},
     {"D 1 = 0", "D 1 = 0"}},
    // On the first pair screen the separator has never been written: the feet must not use it.
    {"equal Y: the vertical separator through the midpoint",
     {{100, 200}},
     {{300, 200}, {400, 100}, {120, 400}},
     kNearest,
     {"Line(100, 200, 300, 200)"},
     {"Line(200, 0, 200, 479)"},
     {"Line(200, 200, 100, 200)"},
     {"Line(200, 200, 300, 200)", "Line(200, 100, 400, 100)", "Line(200, 400, 120, 400)"},
     {"D 1 = 100", "D 1 = - 100", "D 2 = - 200", "D 3 = 80"}},
    // The farthest pair's separator is still held: the feet must not use it either.
    {"equal Y after a sloped separator",
     {{100, 100}, {300, 300}},
     {{50, 200}, {550, 200}},
     kCentroids,
     {"Line(200, 200, 300, 200)"},
     {"Line(250, 0, 250, 479)"},
     {"Line(250, 100, 100, 100)", "Line(250, 300, 300, 300)"},
     {"Line(250, 200, 50, 200)", "Line(250, 200, 550, 200)"},
     {"D 1 = 150", "D 2 = 50", "D 1 = 200", "D 2 = - 300"}},
    {"top-left corner: the separator's whole visible stretch",
     {{50, 150}},
     {{150, 50}},
     kNearest,
     {"Line(50, 150, 150, 50)"},
     {"Line(0, 0, 479, 479)"},
     {"Line(100, 100, 50, 150)"},
     {"Line(100, 100, 150, 50)"},
     {"D 1 = 70", "D 1 = - 70"}},
    {"one-point first set",
     {{300, 200}},
     {{100, 100}, {500, 400}},
     kNearest,
     {"Line(300, 200, 100, 100)"},
     {"Line(36, 479, 275, 0)"},  // from (0, 550): the cut at x = 35.5 rounds up
     {"Line(200, 150, 300, 200)"},
     {"Line(200, 150, 100, 100)", "Line(160, 230, 500, 400)"},
     {"D 1 = 111", "D 1 = - 111", "D 2 = - 380"}},
};

// With an empty set there is nothing to pair: no line at all, rows without values.
const PairCase kEmpty[] = {
    {"empty first set, nearest",
     {},
     {{200, 150}, {300, 50}},
     kNearest,
     {},
     {},
     {},
     {},
     {"D 1 =", "D 2 ="}},
    {"empty first set, farthest",
     {},
     {{200, 150}, {300, 50}},
     kFarthest,
     {},
     {},
     {},
     {},
     {"D 1 =", "D 2 ="}},
    {"empty first set, centroids",
     {},
     {{200, 150}, {300, 50}},
     kCentroids,
     {},
     {},
     {},
     {},
     {"D 1 =", "D 2 ="}},
    {"empty second set, nearest",
     {{100, 100}, {200, 200}},
     {},
     kNearest,
     {},
     {},
     {},
     {},
     {"D 1 =", "D 2 ="}},
    {"empty second set, farthest",
     {{100, 100}, {200, 200}},
     {},
     kFarthest,
     {},
     {},
     {},
     {},
     {"D 1 =", "D 2 ="}},
    {"empty second set, centroids",
     {{100, 100}, {200, 200}},
     {},
     kCentroids,
     {},
     {},
     {},
     {},
     {"D 1 =", "D 2 ="}},
};

// Runs one case and checks its screen. The ASSERT leaves only this function, so a failed run ends
// its own case and the callers' loops go on with the next.
void CheckPairScreen(const PairCase& c) {
  SCOPED_TRACE(c.name);
  const Session s = RunSession(c.a, c.b);
  ASSERT_EQ(s.code, 0);
  const Calls& screen = s.screens.at(c.screen);
  // Colour 2 is the join, 3 the separator, 4 the feet of the first set and 14 those of the second.
  EXPECT_THAT(LinesInColour(screen, 2), ElementsAreArray(c.join));
  EXPECT_THAT(LinesInColour(screen, 3), ElementsAreArray(c.separator));
  EXPECT_THAT(LinesInColour(screen, 4), ElementsAreArray(c.redFeet));
  EXPECT_THAT(LinesInColour(screen, 14), ElementsAreArray(c.yellowFeet));
  // Counts the lines of any colour. The four checks above see only their own colours, so a stray
  // line in another one would pass them; the total must equal the sum of the four lists.
  const auto lines = std::count_if(screen.begin(), screen.end(),
                                   [](const GraphCall& call) { return call.op == GraphOp::kLine; });
  EXPECT_EQ(static_cast<size_t>(lines),
            c.join.size() + c.separator.size() + c.redFeet.size() + c.yellowFeet.size());
  EXPECT_THAT(RowTexts(screen), ElementsAreArray(c.rows));
}

TEST(PairScreen, PairSeparatorFeetAndRows) {
  for (const PairCase& c : kPairs) CheckPairScreen(c);
}

TEST(PairScreen, EmptySetHasNoPair) {
  for (const PairCase& c : kEmpty) CheckPairScreen(c);
}

// Reads the centroids from the global State, which keeps its values after the run has returned;
// the next session overwrites them.
TEST(PairScreen, CentroidsAreTruncatedMeans) {
  const Session s = RunSession(kExampleA, kExampleB);
  ASSERT_EQ(s.code, 0);
  EXPECT_EQ(State.CentroidA, (PointRec{100, 100}));
  // The second set's sums are 600 and 425 over 3 points: 200 exactly, and 141.67 cut to 141, not
  // rounded to 142.
  EXPECT_EQ(State.CentroidB, (PointRec{200, 141}));
}

// The separator of (100, 200) and (356, 201) runs from far below the screen up to (228, 0).
TEST(PairScreen, SeparatorBeyond16BitsSpansTheScreenHeight) {
  // The slope is -256, so at X = 0 the separator's Y is 200 + 256 * 228 = 58568, more than the
  // 32767 a signed 16-bit coordinate can hold. The cut to the screen has to come before the
  // narrowing.
  const Session s = RunSession({{100, 200}}, {{356, 201}});
  ASSERT_EQ(s.code, 0);
  // The picture at the second Enter, the nearest pair's screen.
  const VideoMemory& shot = s.shots.at(1);
  // Both edges and three rows between them. None is near Y 200, where the join and the feet cross
  // the separator in other colours.
  for (int y : {0, 120, 240, 360, 479}) {
    bool cyan = false;
    // From top to bottom the line moves only from X 228 to 226, so a window of seven pixels holds
    // it in each row, whatever way the thick line is rounded.
    for (int x = 224; x <= 230; ++x) cyan = cyan || shot.At(x, y) == 3;
    EXPECT_TRUE(cyan) << "y " << y;
  }
}

}  // namespace
}  // namespace twosets
