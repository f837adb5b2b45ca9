// Tests of DrawCircle: the midpoint circle's pixels, the thick ring, clipping, and point discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas.h"
#include "graphics/painter.h"

namespace twosets {
namespace {

// The textbook midpoint circle loop over the whole first octant, mirrored 8 ways and clipped.
void ReferenceCircle(VideoMemory& video, int64_t xc, int64_t yc, int64_t r, uint8_t colour) {
  if (r == 0) {
    Set(video, xc, yc, colour);
    return;
  }
  int64_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    for (int64_t sx : {-1, 1}) {
      for (int64_t sy : {-1, 1}) {
        Set(video, xc + sx * x, yc + sy * y, colour);
        Set(video, xc + sx * y, yc + sy * x, colour);
      }
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

struct CircleCase {
  int32_t xc, yc, radius;
};

std::vector<CircleCase> ThinCases() {
  std::vector<CircleCase> cases;
  const CircleCase centres[] = {{320, 240, 0}, {0, 0, 0},    {639, 479, 0}, {-5, 100, 0},
                                {100, 483, 0}, {645, -3, 0}, {-40, 520, 0}};
  for (const CircleCase& c : centres) {
    for (int32_t r = 0; r <= 60; ++r) cases.push_back({c.xc, c.yc, r});
  }
  // Large circles whose arcs cross the screen, some with centres at the ends of the int16 range.
  const CircleCase large[] = {
      {320, 240, 200},         {320, 240, 300},        {320, 240, 1000},
      {320, 1100, 1000},       {-4900, 240, 5000},     {700, 5300, 5000},
      {320, 32867, 32767},     {-32700, 240, 32767},   {32767, 32767, 32767},
      {-32768, -32768, 32767}, {-32768, 32767, 32767}, {20000, -9000, 23000},
      {-23000, 23500, 32767},
  };
  cases.insert(cases.end(), std::begin(large), std::end(large));
  return cases;
}

TEST(DrawCircle, ThinCircleIsTheMidpointCircle) {
  auto got = NewScreen(), want = NewScreen();
  for (const CircleCase& c : ThinCases()) {
    SCOPED_TRACE(testing::Message()
                 << "centre (" << c.xc << ", " << c.yc << ") radius " << c.radius);
    got->pixels.fill(0);
    want->pixels.fill(0);
    DrawCircle(*got, c.xc, c.yc, c.radius, 14, 1);
    ReferenceCircle(*want, c.xc, c.yc, c.radius, 14);
    ASSERT_TRUE(SameScreen(*got, *want));
  }
}

TEST(DrawCircle, RadiusTwoIsTwelvePixels) {
  auto video = NewScreen();
  DrawCircle(*video, 50, 60, 2, 15, 1);
  const Pixels want = {{49, 58}, {50, 58}, {51, 58}, {48, 59}, {52, 59}, {48, 60},
                       {52, 60}, {48, 61}, {52, 61}, {49, 62}, {50, 62}, {51, 62}};
  EXPECT_EQ(PixelsOf(*video, 15), want);
}

// A point is drawn as a radius-2 circle filled from its centre with the circle's colour.
TEST(DrawCircle, RadiusTwoFilledAtItsCentreIsTheFiveByFiveBlockWithoutCorners) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "over grid lines" : "on a clear screen");
    auto video = NewScreen(), want = NewScreen();
    if (grid) {  // grid lines of another colour through the point and next to it
      for (VideoMemory* v : {video.get(), want.get()}) {
        DrawLine(*v, 0, 60, 639, 60, 8, 1);
        DrawLine(*v, 49, 0, 49, 479, 8, 1);
      }
    }
    DrawCircle(*video, 50, 60, 2, 15, 1);
    FloodFill(*video, 50, 60, 15, 15);
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        if (std::abs(dx) + std::abs(dy) < 4) Set(*want, 50 + dx, 60 + dy, 15);
      }
    }
    EXPECT_TRUE(SameScreen(*video, *want));
  }
}

// The pixels of a circle drawn alone on a clear screen.
std::unique_ptr<VideoMemory> CircleAlone(int32_t xc, int32_t yc, int32_t radius, int thickness) {
  auto video = NewScreen();
  DrawCircle(*video, xc, yc, radius, 1, thickness);
  return video;
}

// Number of 4-connected areas of pixels other than colour 1 within the square of half-width
// `reach` around (xc, yc).
int AreasBesideColourOne(const VideoMemory& video, int xc, int yc, int reach) {
  const int side = 2 * reach + 1;
  std::vector<bool> seen(static_cast<size_t>(side * side));
  auto open = [&](int x, int y) {
    return x >= 0 && x < side && y >= 0 && y < side && !seen[y * side + x] &&
           video.At(xc - reach + x, yc - reach + y) != 1;
  };
  std::vector<std::pair<int, int>> stack;
  int areas = 0;
  for (int y0 = 0; y0 < side; ++y0) {
    for (int x0 = 0; x0 < side; ++x0) {
      if (!open(x0, y0)) continue;
      ++areas;
      seen[y0 * side + x0] = true;
      stack.emplace_back(x0, y0);
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
          if (!open(nx, ny)) continue;
          seen[ny * side + nx] = true;
          stack.emplace_back(nx, ny);
        }
      }
    }
  }
  return areas;
}

// 1 .. last, then the extra radii.
std::vector<int32_t> RadiiUpTo(int32_t last, std::initializer_list<int32_t> extra) {
  std::vector<int32_t> radii;
  for (int32_t r = 1; r <= last; ++r) radii.push_back(r);
  radii.insert(radii.end(), extra);
  return radii;
}

TEST(DrawCircle, ThickRingHoldsThreeThinCirclesAndNothingFarFromThem) {
  for (int32_t r : RadiiUpTo(64, {99, 150, 200, 235})) {
    SCOPED_TRACE(testing::Message() << "radius " << r);
    const auto thick = CircleAlone(320, 240, r, 3);
    for (int32_t thin = std::max(r - 1, 1); thin <= r + 1; ++thin) {  // radius 0 is a dot
      for (const auto& [x, y] : PixelsOf(*CircleAlone(320, 240, thin, 1), 1)) {
        ASSERT_EQ(thick->At(x, y), 1) << "thin radius " << thin << " at " << x << ", " << y;
      }
    }
    for (const auto& [x, y] : PixelsOf(*thick, 1)) {
      const int64_t d2 = int64_t{x - 320} * (x - 320) + int64_t{y - 240} * (y - 240);
      ASSERT_LT(64 * d2, (8 * r + 13) * (8 * r + 13)) << x << ", " << y;  // closer than r + 1.625
      if (r >= 2) {
        ASSERT_GT(4 * d2, (2 * r - 3) * (2 * r - 3)) << x << ", " << y;  // farther than r - 1.5
      }
    }
    // No gaps: the ring leaves just its inside and its outside, the centre always inside.
    EXPECT_EQ(thick->At(320, 240), 0);
    EXPECT_EQ(AreasBesideColourOne(*thick, 320, 240, r + 3), 2);
  }
}

// The square of half-width `reach` around (xc, yc) as rows of '#' (colour 1) and '.', each row
// ending in a line break.
std::string Picture(const VideoMemory& video, int xc, int yc, int reach) {
  std::string rows;
  for (int y = yc - reach; y <= yc + reach; ++y) {
    for (int x = xc - reach; x <= xc + reach; ++x) rows += video.At(x, y) == 1 ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

// Exact rings, each with a blank border one pixel wide: the thin circles of radius r - 1 and
// r + 1 and every pixel between them. Radii 3, 5 and 8 have pixels just outside the outer edge
// that an outer bound one step too loose would take in; radius 1 keeps its centre clear.
TEST(DrawCircle, ThickRingsHaveTheseExactPixels) {
  struct RingCase {
    int32_t radius;
    std::string_view rows;  // begins with a line break, for the table's sake
  };
  const RingCase cases[] = {
      {1, R"(
.......
..###..
.#####.
.##.##.
.#####.
..###..
.......
)"},
      {3, R"(
...........
....###....
..#######..
..#######..
.###...###.
.###...###.
.###...###.
..#######..
..#######..
....###....
...........
)"},
      {5, R"(
...............
.....#####.....
....#######....
...#########...
..####...####..
.####.....####.
.###.......###.
.###.......###.
.###.......###.
.####.....####.
..####...####..
...#########...
....#######....
.....#####.....
...............
)"},
      {8, R"(
.....................
........#####........
......#########......
....#############....
...#####.....#####...
...###.........###...
..###...........###..
..###...........###..
.###.............###.
.###.............###.
.###.............###.
.###.............###.
.###.............###.
..###...........###..
..###...........###..
...###.........###...
...#####.....#####...
....#############....
......#########......
........#####........
.....................
)"},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius);
    const std::string_view want = c.rows.substr(1);
    const auto video = CircleAlone(100, 100, c.radius, 3);
    EXPECT_EQ(Picture(*video, 100, 100, c.radius + 2), want);
    // Nothing outside the table either.
    EXPECT_EQ(PixelsOf(*video, 1).size(),
              static_cast<size_t>(std::count(want.begin(), want.end(), '#')));
  }
}

TEST(DrawCircle, RadiusZeroAndNegativeRadii) {
  EXPECT_EQ(PixelsOf(*CircleAlone(10, 20, 0, 1), 1), (Pixels{{10, 20}}));
  EXPECT_EQ(PixelsOf(*CircleAlone(10, 20, 0, 3), 1),
            (Pixels{{10, 19}, {9, 20}, {10, 20}, {11, 20}, {10, 21}}));
  for (int thickness : {1, 3}) {
    for (int32_t radius : {-1, -2, -32768, INT32_MIN}) {
      const auto video = CircleAlone(10, 20, radius, thickness);
      EXPECT_TRUE(PixelsOf(*video, 1).empty()) << radius;
      EXPECT_FALSE(video->changed) << radius;
    }
  }
}

TEST(DrawCircle, ClippedCirclesAreTheUnclippedOnesCut) {
  const CircleCase cases[] = {
      {0, 0, 5},         {639, 479, 37},  {-3, 240, 4},    {320, -2, 2}, {641, 100, 2},
      {-100, -100, 150}, {700, 540, 100}, {320, 500, 230}, {-1, -1, 1},  {640, 480, 0},
  };
  for (int thickness : {1, 3}) {
    for (const CircleCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "centre (" << c.xc << ", " << c.yc << ") radius "
                                      << c.radius << " thickness " << thickness);
      // The same circle around the screen's middle, moved over by the difference of the centres.
      const auto whole = CircleAlone(320, 240, c.radius, thickness);
      auto want = NewScreen();
      for (const auto& [x, y] : PixelsOf(*whole, 1)) Set(*want, x + c.xc - 320, y + c.yc - 240, 1);
      EXPECT_TRUE(SameScreen(*CircleAlone(c.xc, c.yc, c.radius, thickness), *want));
    }
  }
}

TEST(DrawCircle, LargeThickArcsHoldTheirThinCircles) {
  const CircleCase cases[] = {
      {320, 32867, 32767}, {-32700, 240, 32767}, {-23000, 23500, 32767}, {700, 5300, 5000}};
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "centre (" << c.xc << ", " << c.yc << ") radius " << c.radius);
    const auto thick = CircleAlone(c.xc, c.yc, c.radius, 3);
    size_t thinPixels = 0;
    for (int32_t thin = c.radius - 1; thin <= c.radius + 1; ++thin) {
      const Pixels pixels = PixelsOf(*CircleAlone(c.xc, c.yc, thin, 1), 1);
      thinPixels += pixels.size();
      for (const auto& [x, y] : pixels) ASSERT_EQ(thick->At(x, y), 1) << x << ", " << y;
    }
    EXPECT_GT(thinPixels, 0u);
    const int64_t r = c.radius;
    for (const auto& [x, y] : PixelsOf(*thick, 1)) {
      const int64_t d2 = (x - int64_t{c.xc}) * (x - c.xc) + (y - int64_t{c.yc}) * (y - c.yc);
      ASSERT_LT(64 * d2, (8 * r + 13) * (8 * r + 13)) << x << ", " << y;
      ASSERT_GT(4 * d2, (2 * r - 3) * (2 * r - 3)) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace twosets
