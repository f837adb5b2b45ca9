// The scaling rule: whole-number scales while they fill most of the space, else a sharp fit.
#include "devices/common/layout.h"

#include <gtest/gtest.h>

namespace twosets {
namespace {

// Feeds sizes of the available space to ChooseLayout and compares the size, offsets and scale it
// picks for the 640 x 480 picture. The largest whole scale wins while it reaches 80 % of the exact
// fit; below that the fit is used and wholeScale is 0.
struct LayoutCase {
  const char* what;
  int width, height;
  bool wholeOnly;
  PictureLayout expected;
};

// For 1366 x 768 the fit is 768 / 480 = 1.6 and 1x is only 62.5 % of it, so the picture becomes
// 1024 x 768 with (1366 - 1024) / 2 = 171 to the left. Offsets turn negative when the picture
// overflows.
const LayoutCase kLayouts[] = {
    {"exact fit", 640, 480, false, {640, 480, 0, 0, 1}},
    {"maximised browser at 1080p keeps 2x", 1920, 970, false, {1280, 960, 320, 5, 2}},
    {"1080p full screen keeps 2x", 1920, 1080, false, {1280, 960, 320, 60, 2}},
    {"1366 x 768 laptop fits the height", 1366, 768, false, {1024, 768, 171, 0, 0}},
    {"2x at exactly 80 % of the fit stays", 1600, 1200, false, {1280, 960, 160, 120, 2}},
    {"2x at 77 % of the fit gives way to it", 1664, 1248, false, {1664, 1248, 0, 0, 0}},
    {"whole-number only stays at 1x", 1366, 768, true, {640, 480, 363, 144, 1}},
    {"portrait phone fits the width", 1170, 2532, false, {1170, 877, 0, 827, 0}},
    {"smaller than the picture shrinks", 320, 480, false, {320, 240, 0, 120, 0}},
    {"smaller, whole-number only, overflows", 320, 240, true, {640, 480, -160, -120, 1}},
    {"empty space gives a pixel", 0, 0, false, {1, 1, 0, 0, 0}},
};

TEST(ChooseLayout, WholeScaleWhileItFillsMostOfTheSpaceElseSharpFit) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.what);
    const PictureLayout got = ChooseLayout(c.width, c.height, c.wholeOnly);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.offsetX, c.expected.offsetX);
    EXPECT_EQ(got.offsetY, c.expected.offsetY);
    EXPECT_EQ(got.wholeScale, c.expected.wholeScale);
  }
}

}  // namespace
}  // namespace twosets
