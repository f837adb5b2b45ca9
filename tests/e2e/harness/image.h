// Pictures as the harness compares them: 8-bit RGB images and rectangles within them.
#pragma once
#include <cstdint>
#include <vector>

namespace twosets::e2e {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// 8-bit RGB, row-major, no padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  RgbImage() = default;
  RgbImage(int w, int h, uint32_t fill = 0);
  // 0xRRGGBB.
  uint32_t At(int x, int y) const;
  void Set(int x, int y, uint32_t colour);
  // The part inside r, which must lie within the image.
  RgbImage Crop(const Rect& r) const;
  bool operator==(const RgbImage&) const = default;
};

}  // namespace twosets::e2e
