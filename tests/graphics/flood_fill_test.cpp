// Tests of FloodFill: areas, borders, leaks and colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "canvas.h"
#include "graphics/painter.h"

namespace twosets {
namespace {

// A plain breadth-first fill over 4-neighbours, with its own record of what it has reached.
void ReferenceFill(VideoMemory& video, int x, int y, uint8_t border, uint8_t fill) {
  // The bounds tests come first, so At is never asked for a pixel off the screen; a seed on the
  // border fills nothing.
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight || video.At(x, y) == border) {
    return;
  }
  // Kept apart from the pixels, so a pixel that already has the fill colour is still walked
  // through.
  std::vector<bool> reached(video.pixels.size());
  std::vector<std::pair<int, int>> queue{{x, y}};
  // Pixels are marked when queued, not when visited, so none enters the queue twice.
  reached[static_cast<size_t>(y * kScreenWidth + x)] = true;
  for (size_t next = 0; next < queue.size(); ++next) {
    // Copies the pair, since emplace_back below may reallocate the queue and would leave a
    // reference into it dangling.
    const auto [px, py] = queue[next];
    const std::pair<int, int> around[] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& [nx, ny] : around) {
      // Must precede the index: on a 640-wide screen, nx = -1 in row 5 would give 3199, the last
      // pixel of row 4.
      if (nx < 0 || nx >= kScreenWidth || ny < 0 || ny >= kScreenHeight) continue;
      const size_t i = static_cast<size_t>(ny * kScreenWidth + nx);
      if (reached[i] || video.pixels[i] == border) continue;
      reached[i] = true;
      queue.emplace_back(nx, ny);
    }
  }
  // Painting waits until the search is over, so each border test above reads the original screen
  // even when fill equals border.
  for (const auto& [px, py] : queue) Set(video, px, py, fill);
}

TEST(FloodFill, FillsTheWholeClearScreen) {
  for (uint8_t fill : {4, 15}) {  // fill colour other than the border, and the border colour
    SCOPED_TRACE(testing::Message() << "fill " << int{fill});
    auto video = NewScreen();
    FloodFill(*video, 320, 240, 15, fill);
    EXPECT_EQ(PixelsOf(*video, fill).size(), size_t{kScreenWidth} * kScreenHeight);
    EXPECT_TRUE(video->changed);
  }
}

TEST(FloodFill, StaysInsideAClosedCircleAndLeaksThroughAGap) {
  for (uint8_t fill : {4, 15}) {
    SCOPED_TRACE(testing::Message() << "fill " << int{fill});
    auto video = NewScreen(), want = NewScreen();
    for (VideoMemory* v : {video.get(), want.get()}) DrawCircle(*v, 200, 150, 60, 15, 1);
    FloodFill(*video, 200, 150, 15, fill);
    ReferenceFill(*want, 200, 150, 15, fill);
    EXPECT_TRUE(SameScreen(*video, *want));
    EXPECT_EQ(video->At(200, 150), fill);
    EXPECT_EQ(video->At(0, 0), 0);

    // A one-pixel gap in the circle lets the fill out over the rest of the screen.
    auto leaky = NewScreen();
    DrawCircle(*leaky, 200, 150, 60, 15, 1);
    // 260 is the centre's 200 plus the radius 60, so this opens the circle at its rightmost point.
    Set(*leaky, 260, 150, 0);
    FloodFill(*leaky, 200, 150, 15, fill);
    EXPECT_EQ(leaky->At(0, 0), fill);
    EXPECT_EQ(leaky->At(639, 479), fill);
  }
}

TEST(FloodFill, ADiagonalBorderHoldsTheFill) {
  auto video = NewScreen();
  // The line's pixels have x + y = 100 and touch only at corners. A 4-neighbour step changes the
  // sum by one, so the fill cannot get from 99 to 101; a diagonal step could.
  DrawLine(*video, 0, 100, 100, 0, 15, 1);  // 8-connected steps only
  FloodFill(*video, 10, 10, 15, 4);
  EXPECT_EQ(video->At(10, 10), 4);
  EXPECT_EQ(video->At(49, 49), 4);
  EXPECT_EQ(video->At(51, 51), 0);
  EXPECT_EQ(video->At(639, 479), 0);
}

TEST(FloodFill, MatchesABreadthFirstFillOnRandomPatterns) {
  std::mt19937 random(7);
  auto video = NewScreen(), want = NewScreen();
  for (int density : {25, 40, 55}) {  // percent of border pixels; 40 sits near the leak threshold
    for (uint8_t fill : {4, 15, 2}) {
      SCOPED_TRACE(testing::Message() << density << "% border, fill " << int{fill});
      // Pixels already of the fill colour must not stop the fill.
      std::uniform_int_distribution<int> percent(0, 99);
      for (uint8_t& p : video->pixels) {
        const int roll = percent(random);
        // At density 25, rolls 0-24 give border, 25-34 colour 2, 35-44 colour 4 and the rest 0.
        p = roll < density ? 15 : roll < density + 10 ? 2 : roll < density + 20 ? 4 : 0;
      }
      *want = *video;
      // The fills pile up on the same two screens. With fill 15, each filled area is border to the
      // seeds after it.
      for (int seed = 0; seed < 8; ++seed) {
        const int x = static_cast<int>(random() % kScreenWidth);
        const int y = static_cast<int>(random() % kScreenHeight);
        FloodFill(*video, x, y, 15, fill);
        ReferenceFill(*want, x, y, 15, fill);
        // Copies the flag so that only the pixels can decide the comparison.
        want->changed = video->changed;
        ASSERT_TRUE(SameScreen(*video, *want)) << "seed " << x << ", " << y;
      }
    }
  }
}

TEST(FloodFill, SeedOnTheBorderOrOffTheScreenFillsNothing) {
  auto video = NewScreen();
  DrawCircle(*video, 100, 100, 10, 15, 1);
  // Drawing the circle may have set the flag; cleared here, it can only be set again by FloodFill.
  video->changed = false;
  const auto before = *video;
  struct Seed {
    int32_t x, y;
  };
  // (110, 100) is on the circle, 100 + 10; 640 and 480 are the first column and row past the
  // screen.
  for (const Seed& s : {Seed{110, 100}, Seed{-1, 100}, Seed{640, 0}, Seed{0, 480}, Seed{0, -1},
                        Seed{INT32_MIN, INT32_MAX}}) {
    FloodFill(*video, s.x, s.y, 15, 4);
    EXPECT_TRUE(SameScreen(*video, before)) << s.x << ", " << s.y;
    EXPECT_FALSE(video->changed) << s.x << ", " << s.y;
  }
}

}  // namespace
}  // namespace twosets
