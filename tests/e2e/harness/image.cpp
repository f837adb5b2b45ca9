// Pictures as the harness compares them: 8-bit RGB images and rectangles within them.
#include "harness/image.h"

#include <cstddef>

namespace twosets::e2e {

// Pixels sit in one flat array, three bytes each, row after row. At and Set work out the same
// index, so the two must change together; the constructor and Crop go through them. Coordinates
// must lie inside the image, as nothing here checks them.
RgbImage::RgbImage(int w, int h, uint32_t fill) : width(w), height(h) {
  rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) Set(x, y, fill);
  }
}

uint32_t RgbImage::At(int x, int y) const {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

void RgbImage::Set(int x, int y, uint32_t colour) {
  // In an image 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  rgb[i] = static_cast<uint8_t>(colour >> 16);
  rgb[i + 1] = static_cast<uint8_t>(colour >> 8);
  rgb[i + 2] = static_cast<uint8_t>(colour);
}

RgbImage RgbImage::Crop(const Rect& r) const {
  RgbImage out(r.width, r.height);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) out.Set(x, y, At(r.x + x, r.y + y));
  }
  return out;
}

}  // namespace twosets::e2e
