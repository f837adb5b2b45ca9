// Tests of the circle screen, in whole program runs on the virtual device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

namespace twosets {
namespace {

using testing::ElementsAreArray;

// Runs whole sessions and compares the recorded calls of the circle screen with expected text. The
// first test pins the complete call order and a few pixels; the table test reads only the circle,
// the row texts and the rays, which it tells apart by colour: 4 for the first set, 14 for the
// second. A session's calls count the entry screen as 0 but its pictures begin at the first Enter,
// so screens.at(1) and shots.at(0) are the same screen.
TEST(CircleScreen, DrawsCircleRowsAndRaysInOrder) {
  const Session s = RunSession({{100, 100}, {300, 300}, {150, 200}}, {});
  ASSERT_EQ(s.code, 0);
  const CallLines expected = {
      "ClearDevice()",
      "SetColor(2)",
      "SetLineStyle(0, 0, 3)",
      "Circle(200, 200, 141)",
      "SetLineStyle(0, 0, 1)",
      "SetColor(15)",
      "SetFillStyle(1, 15)",
      "Circle(100, 100, 2)",
      "FloodFill(100, 100, 15)",
      "OutTextXY(102, 90, \"1\")",
      "Circle(300, 300, 2)",
      "FloodFill(300, 300, 15)",
      "OutTextXY(302, 290, \"2\")",
      "Circle(150, 200, 2)",
      "FloodFill(150, 200, 15)",
      "OutTextXY(152, 190, \"3\")",
      "SetColor(5)",
      "SetFillStyle(1, 5)",
      "SetColor(15)",
      "OutTextXY(5, 15, \"D\")",
      "OutTextXY(14, 15, \"1\")",
      "OutTextXY(33, 15, \"=\")",
      "OutTextXY(43, 15, \"0\")",
      "SetColor(4)",
      "Line(100, 100, 100, 100)",
      "SetColor(15)",
      "OutTextXY(5, 30, \"D\")",
      "OutTextXY(14, 30, \"2\")",
      "OutTextXY(33, 30, \"=\")",
      "OutTextXY(43, 30, \"0\")",
      "SetColor(4)",
      "Line(300, 300, 300, 300)",
      "SetColor(15)",
      "OutTextXY(5, 45, \"D\")",
      "OutTextXY(14, 45, \"3\")",
      "OutTextXY(33, 45, \"=\")",
      "OutTextXY(43, 45, \"-91\")",
      "SetColor(4)",
      "Line(150, 200, 59, 200)",
      "SetColor(15)",
      "SetColor(5)",
  };
  EXPECT_THAT(Lines(s.screens.at(1)), ElementsAreArray(expected));
  // The thick green circle of radius 141 around (200, 200), hollow.
  const VideoMemory& shot = s.shots.at(0);
  // Right, bottom and top of the circle: 200 + 141 = 341 and 200 - 141 = 59. At the left, (59,
  // 200), the red ray of point 3 ends.
  EXPECT_EQ(shot.At(341, 200), 2);
  EXPECT_EQ(shot.At(200, 341), 2);
  EXPECT_EQ(shot.At(200, 59), 2);
  EXPECT_EQ(shot.At(200, 200), 0);
}

struct CircleCase {
  const char* name;
  std::vector<PointRec> a, b;
  std::string circle;
  std::vector<std::string> rows;
  CallLines redRays, yellowRays;
};
// A row's value is the whole-number distance to the centre minus the radius, and the ray's end is
// scaled with that same cut distance. For (400, 300) around (500, 500): the distance 223.6 becomes
// 223, 223 - 707 = -484, and the ray ends at Y = 500 - 200 * 707 / 223 = -134, off the screen.
const CircleCase kCircles[] = {
    {"truncated radius",
     {{100, 100}, {201, 300}},
     {},
     "Circle(150, 200, 111)",
     {"D 1 = 0", "D 2 = 1"},
     {"Line(100, 100, 100, 100)", "Line(201, 300, 200, 299)"},
     {}},
    {"empty first set",
     {},
     {{100, 100}, {400, 300}},
     "Circle(500, 500, 707)",
     {"D 1 = -142", "D 2 = -484"},
     {},
     {"Line(100, 100, 0, 0)", "Line(400, 300, 183, -134)"}},
    // A point on the centre keeps its row, value -Radius, and has no ray.
    {"one-point first set",
     {{200, 150}},
     {{250, 150}},
     "Circle(200, 150, 0)",
     {"D 1 = 0", "D 1 = 50"},
     {},
     {"Line(250, 150, 200, 150)"}},
    {"first-set point on the centre",
     {{100, 100}, {300, 300}, {200, 200}},
     {{200, 200}},
     "Circle(200, 200, 141)",
     {"D 1 = 0", "D 2 = 0", "D 3 = -141", "D 1 = -141"},
     {"Line(100, 100, 100, 100)", "Line(300, 300, 300, 300)"},
     {}},
};

TEST(CircleScreen, CentreRadiusValuesAndRays) {
  for (const CircleCase& c : kCircles) {
    SCOPED_TRACE(c.name);
    const Session s = RunSession(c.a, c.b);
    ASSERT_EQ(s.code, 0);
    const Calls& screen = s.screens.at(1);
    // The circle is the fourth call, after ClearDevice, SetColor and SetLineStyle; a further call
    // ahead of it would shift this index.
    EXPECT_EQ(FormatCall(screen.at(3)), c.circle);
    EXPECT_THAT(RowTexts(screen), ElementsAreArray(c.rows));
    EXPECT_THAT(LinesInColour(screen, 4), ElementsAreArray(c.redRays));
    EXPECT_THAT(LinesInColour(screen, 14), ElementsAreArray(c.yellowRays));
  }
}

}  // namespace
}  // namespace twosets
