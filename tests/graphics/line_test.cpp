// Tests of DrawLine: exact pixels, symmetry, thickness and analytic clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>

#include "canvas.h"
#include "graphics/painter.h"

namespace twosets {
namespace {

// The textbook midpoint loop over the whole line, from the end with the smaller major
// coordinate, stepping the minor axis when the error is > 0; only on-screen pixels are kept.
void ReferenceLine(VideoMemory& video, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                   uint8_t colour, int thickness) {
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t da = a2 - a1, db = std::abs(b2 - b1), sb = b2 >= b1 ? 1 : -1;
  const int widen = thickness == 3 ? 1 : 0;
  int64_t d = 2 * db - da, b = b1;
  for (int64_t a = a1; a <= a2; ++a) {
    for (int s = -widen; s <= widen; ++s) {
      if (steep) {
        Set(video, b + s, a, colour);
      } else {
        Set(video, a, b + s, colour);
      }
    }
    if (d > 0) {
      b += sb;
      d -= 2 * da;
    }
    d += 2 * db;
  }
}

struct LineCase {
  int32_t x1, y1, x2, y2;
};

// Checks one line against the reference, in both orders of its ends and both thicknesses.
void ExpectLikeReference(const LineCase& c, VideoMemory& got, VideoMemory& want) {
  for (int thickness : {1, 3}) {
    want.pixels.fill(0);
    ReferenceLine(want, c.x1, c.y1, c.x2, c.y2, 7, thickness);
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "(" << c.x1 << ", " << c.y1 << ") - (" << c.x2 << ", " << c.y2
                   << ") thickness " << thickness << (swapped ? " swapped" : ""));
      got.pixels.fill(0);
      if (swapped) {
        DrawLine(got, c.x2, c.y2, c.x1, c.y1, 7, thickness);
      } else {
        DrawLine(got, c.x1, c.y1, c.x2, c.y2, 7, thickness);
      }
      ASSERT_TRUE(SameScreen(got, want));
    }
  }
}

const LineCase kLines[] = {
    {10, 10, 10, 10},                // a dot
    {-1, 5, -1, 5},                  // a dot just off the left edge
    {5, -1, 5, -1},                  // just above the top: its thick copies reach row 0
    {0, 0, 639, 0},                  // top edge
    {0, 479, 639, 479},              // bottom edge
    {639, -100, 639, 900},           // right edge, ends beyond both others
    {-5000, 240, 7000, 240},         // horizontal through the screen
    {320, -9000, 320, 9000},         // vertical through the screen
    {0, 0, 479, 479},                // diagonal from the corner
    {-100, 579, 579, -100},          // anti-diagonal through the corner (0, 479)
    {-1000, -1000, 2000, 2000},      // diagonal, ends outside
    {100, 100, 236, 187},            // shallow, down and right
    {100, 100, 187, 236},            // steep
    {300, 400, 50, 350},             // shallow, up and left
    {50, 470, 80, 10},               // steep, up
    {-3000, 100, 4000, 300},         // shallow, both ends outside
    {-3000, 300, 4000, 100},         // the same, rising
    {200, -4000, 400, 5000},         // steep, both ends outside
    {-20000, -15000, 20000, 15001},  // long, crossing the middle
    {-20000, 500, 20000, 480},       // grazes below the screen: thin misses, thick touches row 479
    {700, -50, 650, 900},            // right of the screen throughout
    {-7, -5, 3, 7},                  // across the top-left corner
    {-31000, 20001, 31000, -20000},
    {0, 1, 2, 0},  // ties at half-way steps
    {0, 0, 4, 2},
    {2, 4, 0, 0},
};

TEST(DrawLine, MatchesTheWholeWalkInBothOrdersAndThicknesses) {
  auto got = NewScreen(), want = NewScreen();
  for (const LineCase& c : kLines) ExpectLikeReference(c, *got, *want);
}

TEST(DrawLine, MatchesTheWholeWalkForRandomLines) {
  auto got = NewScreen(), want = NewScreen();
  std::mt19937 random(20240611);
  struct Range {
    int32_t low, high;
    int count;
  };
  // Ends near the screen, then far from it: the first visible step must be found exactly.
  for (const Range& range :
       {Range{-40, 680, 300}, Range{-3000, 3600, 300}, Range{-30000, 30000, 60}}) {
    std::uniform_int_distribution<int32_t> coordinate(range.low, range.high);
    for (int n = 0; n < range.count; ++n) {
      const LineCase c{coordinate(random), coordinate(random), coordinate(random),
                       coordinate(random)};
      ExpectLikeReference(c, *got, *want);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(DrawLine, SmallLinesHaveTheirExpectedPixels) {
  struct Case {
    LineCase line;
    int thickness;
    Pixels pixels;  // row by row
  };
  const Case cases[] = {
      // Half-way steps stay on the row of the end with the smaller x.
      {{0, 0, 4, 2}, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {{4, 2, 0, 0}, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {{10, 10, 10, 10}, 3, {{10, 9}, {10, 10}, {10, 11}}},
      {{10, 10, 12, 10},
       3,
       {{10, 9}, {11, 9}, {12, 9}, {10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}},
      {{10, 10, 11, 12},
       3,
       {{9, 10}, {10, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}, {10, 12}, {11, 12}, {12, 12}}},
      {{0, 0, 0, 0}, 3, {{0, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.line.x1 << ", " << c.line.y1 << ") - (" << c.line.x2
                                    << ", " << c.line.y2 << ") thickness " << c.thickness);
    auto video = NewScreen();
    DrawLine(*video, c.line.x1, c.line.y1, c.line.x2, c.line.y2, 5, c.thickness);
    EXPECT_EQ(PixelsOf(*video, 5), c.pixels);
  }
}

// Where the line through (x1, y1) and (x2, y2) is at major coordinate a: the exact minor
// coordinate rounded to the nearest integer, halves towards the end with the smaller a.
int64_t ExactMinor(int64_t a1, int64_t b1, int64_t a2, int64_t b2, int64_t a) {
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  __extension__ using Wide = __int128;
  const Wide da = a2 - a1, db = b2 >= b1 ? b2 - b1 : b1 - b2;
  const Wide twice = 2 * Wide(a - a1) * db;  // twice the exact offset, times da
  Wide k = twice / (2 * da);
  if (twice - k * 2 * da > da) ++k;  // above the half rounds up, the half itself down
  return b2 >= b1 ? b1 + static_cast<int64_t>(k) : b1 - static_cast<int64_t>(k);
}

TEST(DrawLine, EndsNearTwoToTheThirtyDrawTheExactLine) {
  constexpr int32_t kFar = 1 << 30;
  const LineCase cases[] = {
      {-kFar, -kFar + 7, kFar, kFar - 3},      // diagonal-ish through the screen
      {-kFar, 200, kFar, 300},                 // nearly horizontal
      {kFar, -kFar + 1000, 100 - kFar, kFar},  // nearly anti-diagonal
      {300, -kFar, 301, kFar},                 // nearly vertical
      {INT32_MIN, 100, INT32_MAX, 101},        // the whole int32 range
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MAX, INT32_MIN + 1000, INT32_MIN, INT32_MAX - 3},
  };
  auto video = NewScreen();
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.x1 << ", " << c.y1 << ") - (" << c.x2 << ", " << c.y2 << ")");
    const bool steep = std::abs(int64_t{c.y2} - c.y1) > std::abs(int64_t{c.x2} - c.x1);
    for (int thickness : {1, 3}) {
      video->pixels.fill(0);
      DrawLine(*video, c.x1, c.y1, c.x2, c.y2, 9, thickness);
      // Each visible column (row, when steep) holds exactly the pixels of the exact line there.
      const int majors = steep ? kScreenHeight : kScreenWidth;
      const int minors = steep ? kScreenWidth : kScreenHeight;
      for (int a = 0; a < majors; ++a) {
        const int64_t b =
            steep ? ExactMinor(c.y1, c.x1, c.y2, c.x2, a) : ExactMinor(c.x1, c.y1, c.x2, c.y2, a);
        for (int m = 0; m < minors; ++m) {
          const bool drawn = (steep ? video->At(m, a) : video->At(a, m)) == 9;
          ASSERT_EQ(drawn, std::abs(m - b) <= (thickness == 3 ? 1 : 0))
              << "thickness " << thickness << " at major " << a << ", minor " << m;
        }
      }
    }
  }
}

TEST(DrawLine, MarksTheScreenChangedOnlyWhenAPixelLands) {
  auto video = NewScreen();
  DrawLine(*video, -10, -10, -1, -20, 3, 3);
  EXPECT_FALSE(video->changed);
  DrawLine(*video, -10, -10, 0, 0, 3, 1);
  EXPECT_TRUE(video->changed);
  EXPECT_EQ(PixelsOf(*video, 3), (Pixels{{0, 0}}));
}

}  // namespace
}  // namespace twosets
