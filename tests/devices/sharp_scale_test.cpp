// The sharp scaler: solid blocks at whole-number scales, area averages elsewhere, and a
// rectangle scaled alone just as the whole picture scales it.
#include "devices/common/sharp_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace twosets {
namespace {

// A picture of random palette colours, 0xAARRGGBB with a varying top channel too.
struct Picture {
  // Row by row, kScreenWidth pixels to a row.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kScreenWidth * kScreenHeight);
  Picture() {
    std::mt19937 random(7);
    // The fixed seed gives the same picture in each run. The varying top byte lets the tests see
    // whether that channel is scaled like the others.
    for (uint32_t& p : pixels) p = kPalette[random() % 16] | (random() % 2 == 0 ? 0xFF000000 : 0);
  }
  // The returned function refers to this picture, which must outlive it. It writes the pixels from
  // x0 up to but not including x1.
  ScreenRowSource Source() const {
    return [this](int y, int x0, int x1, uint32_t* out) {
      for (int x = x0; x < x1; ++x) *out++ = pixels[y * kScreenWidth + x];
    };
  }
};

// The output area, larger than the picture where there are bars around it.
struct Space {
  int width;
  int height;
  std::vector<uint32_t> pixels;
  // The fill value marks pixels that the scaler has not written.
  Space(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0x12345678) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Space ScaleWhole(const Picture& picture, const PictureLayout& layout, int w, int h) {
  Space space(w, h);
  ScaleToSpace(layout, {0, 0, kScreenWidth, kScreenHeight}, picture.Source(), space.pixels.data(),
               w, w, h);
  return space;
}

TEST(ScaleToSpace, WholeScalesAreSolidBlocks) {
  const Picture picture;
  // These give 2x with bars of 10 and 20 pixels, 1x and 3x without bars.
  for (const auto& [w, h] : {std::pair{1300, 1000}, std::pair{640, 480}, std::pair{1920, 1440}}) {
    const PictureLayout layout = ChooseLayout(w, h, true);
    const Space space = ScaleWhole(picture, layout, w, h);
    const int s = layout.wholeScale;
    // The steps 7 and 5 share no factor with the scales 1, 2 and 3, so the samples fall on all
    // places within a block.
    for (int y = 0; y < h; y += 7) {
      for (int x = 0; x < w; x += 5) {
        const int sx = x - layout.offsetX;
        const int sy = y - layout.offsetY;
        const bool inside = sx >= 0 && sy >= 0 && sx < kScreenWidth * s && sy < kScreenHeight * s;
        ASSERT_EQ(space.At(x, y),
                  inside ? picture.pixels[sy / s * kScreenWidth + sx / s] : 0x12345678u)
            << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

// Against the area average worked out in floating point: each channel within rounding.
TEST(ScaleToSpace, AFitIsTheAreaAverageAndSolidInsideEachBlock) {
  const Picture picture;
  // Two enlargements, by 1.6 and about 1.46, and one reduction.
  for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{600, 440}, std::pair{1000, 700}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const PictureLayout layout = ChooseLayout(w, h, false);
    ASSERT_EQ(layout.wholeScale, 0);
    const Space space = ScaleWhole(picture, layout, w, h);
    // Screen pixels covered by one output pixel, below 1 when enlarging. With fx = 0.625, output
    // pixel 3 covers 1.875 to 2.5: 0.125 of screen pixel 1 and 0.5 of pixel 2, which makes weights
    // of 0.2 and 0.8 after the division by fx.
    const double fx = static_cast<double>(kScreenWidth) / layout.width;
    const double fy = static_cast<double>(kScreenHeight) / layout.height;
    int solid = 0;
    for (int y = 0; y < layout.height; y += 3) {
      for (int x = 0; x < layout.width; x += 3) {
        double sum[4] = {0, 0, 0, 0};
        // The limit at kScreenHeight keeps a rounding error at the last row from reading past the
        // picture.
        for (int sy = static_cast<int>(y * fy); sy < kScreenHeight && sy < (y + 1) * fy; ++sy) {
          const double wy = std::min((y + 1) * fy, sy + 1.0) - std::max(y * fy, 1.0 * sy);
          for (int sx = static_cast<int>(x * fx); sx < kScreenWidth && sx < (x + 1) * fx; ++sx) {
            const double wx = std::min((x + 1) * fx, sx + 1.0) - std::max(x * fx, 1.0 * sx);
            const uint32_t c = picture.pixels[sy * kScreenWidth + sx];
            for (int k = 0; k < 4; ++k) sum[k] += wx * wy * ((c >> (8 * k)) & 0xFF);
          }
        }
        const uint32_t got = space.At(layout.offsetX + x, layout.offsetY + y);
        for (int k = 0; k < 4; ++k) {
          // Rounding to a whole channel value costs up to 0.5; the rest is slack for inexact
          // weights.
          ASSERT_NEAR((got >> (8 * k)) & 0xFF, sum[k] / (fx * fy), 0.51) << x << "," << y;
        }
        // Wholly inside one screen pixel: exactly its colour.
        const int sx = static_cast<int>(x * fx);
        const int sy = static_cast<int>(y * fy);
        // Here the average has a single term, so the colour must come out exact, without the
        // tolerance above.
        if ((x + 1) * fx <= sx + 1 && (y + 1) * fy <= sy + 1) {
          ASSERT_EQ(got, picture.pixels[sy * kScreenWidth + sx]) << x << "," << y;
          ++solid;
        }
      }
    }
    // In the reduction each output pixel is wider than a screen pixel, so none can be solid.
    if (w > kScreenWidth) {
      EXPECT_GT(solid, 0);
    }
    if (layout.offsetX > 0) {
      EXPECT_EQ(space.At(layout.offsetX - 1, 0), 0x12345678u);  // the bars are not written
    }
  }
}

TEST(ScaleToSpace, ARectangleAloneGivesThePixelsTheWholePictureGives) {
  const Picture picture;
  const PictureLayout layout = ChooseLayout(1366, 768, false);
  const Space whole = ScaleWhole(picture, layout, 1366, 768);
  // An inner rectangle, both far corners of the picture and a tiny one, whose edges mostly fall
  // inside output pixels at 1.6x.
  for (const ScreenRect& r : {ScreenRect{100, 50, 11, 16}, ScreenRect{0, 0, 1, 1},
                              ScreenRect{639, 479, 1, 1}, ScreenRect{317, 200, 3, 2}}) {
    // A new space for each rectangle, so that pixels written for an earlier one cannot hide a gap.
    Space part(1366, 768);
    ScaleToSpace(layout, r, picture.Source(), part.pixels.data(), 1366, 1366, 768);
    const SpaceRect b = ScaledBounds(layout, r, 1366, 768);
    // The bounds cover the rectangle's blocks, blends included.
    EXPECT_LE(b.x, layout.offsetX + r.x * layout.width / kScreenWidth);
    EXPECT_GE(b.x + b.w, layout.offsetX + (r.x + r.w) * layout.width / kScreenWidth);
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1366; ++x) {
        const bool inside = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        // Holds in both directions: inside the bounds the pixels must equal the whole picture's,
        // blended edges included, and outside them nothing may be written. A caller can therefore
        // repaint just the bounds.
        ASSERT_EQ(part.At(x, y), inside ? whole.At(x, y) : 0x12345678u) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace twosets
