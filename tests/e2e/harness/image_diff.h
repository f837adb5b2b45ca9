// Two pictures compared pixel by pixel: what differs, a line for a failure message, and
// pictures of the difference.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "harness/image.h"

namespace twosets::e2e {

struct ImageDiff {
  bool sizeDiffers = false;
  int differing = 0;  // pixels that differ outside the ignored rectangles
  int firstX = -1;    // the first differing pixel in reading order
  int firstY = -1;
  uint32_t expectedColour = 0;
  uint32_t actualColour = 0;
  Rect bounds;  // the smallest rectangle holding every difference

  bool Same() const { return !sizeDiffers && differing == 0; }
};

// Compares two images pixel by pixel, skipping the pixels inside any of ignore.
ImageDiff CompareImages(const RgbImage& expected, const RgbImage& actual,
                        std::span<const Rect> ignore = {});
// A line for a failure message: sizes, count, first pixel with both colours, bounds.
std::string DescribeDiff(const ImageDiff& diff, const RgbImage& expected, const RgbImage& actual);
// Writes DIR/NAME-expected.png, -actual.png and -diff.png (differences red, ignored pixels
// blue, the rest the expected image dimmed); returns a line naming the three files.
std::string SaveDiffImages(const std::string& dir, const std::string& name,
                           const RgbImage& expected, const RgbImage& actual,
                           std::span<const Rect> ignore = {});

}  // namespace twosets::e2e
