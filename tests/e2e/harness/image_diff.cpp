// Two pictures compared pixel by pixel: what differs, a line for a failure message, and
// pictures of the difference.
#include "harness/image_diff.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "harness/png_file.h"

namespace twosets::e2e {

namespace {

// Finds where two images of equal size disagree, puts the result into words and saves pictures of
// it. CompareImages fills an ImageDiff, which DescribeDiff words using the images only for their
// sizes. SaveDiffImages takes no ImageDiff and compares again, so it needs the same ignore list to
// mark the same pixels.
bool Ignored(std::span<const Rect> ignore, int x, int y) {
  return std::any_of(ignore.begin(), ignore.end(), [&](const Rect& r) { return r.Contains(x, y); });
}

std::string Hex(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", colour);
  return text;
}

}  // namespace

ImageDiff CompareImages(const RgbImage& expected, const RgbImage& actual,
                        std::span<const Rect> ignore) {
  ImageDiff diff;
  // The loops below index both images by expected's size, so unequal sizes end here, with
  // differing still 0.
  if (expected.width != actual.width || expected.height != actual.height) {
    diff.sizeDiffers = true;
    return diff;
  }
  // The box starts inside out, so the first difference sets all four edges.
  int x0 = expected.width, y0 = expected.height, x1 = -1, y1 = -1;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const uint32_t e = expected.At(x, y);
      const uint32_t a = actual.At(x, y);
      if (e == a || Ignored(ignore, x, y)) continue;
      if (diff.differing++ == 0) {
        diff.firstX = x;
        diff.firstY = y;
        diff.expectedColour = e;
        diff.actualColour = a;
      }
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  // The edges are inclusive, hence the + 1: differences from x 3 to x 7 give width 5, which
  // DescribeDiff prints as 3..7. Without a difference the box would be inside out, so bounds keeps
  // its zeros.
  if (diff.differing > 0) diff.bounds = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return diff;
}

std::string DescribeDiff(const ImageDiff& diff, const RgbImage& expected, const RgbImage& actual) {
  std::ostringstream out;
  if (diff.sizeDiffers) {
    out << "expected a " << expected.width << "x" << expected.height << " image, the window showed "
        << actual.width << "x" << actual.height;
    return out.str();
  }
  if (diff.Same()) return "the images are identical";
  out << diff.differing << " pixels differ; the first at (" << diff.firstX << ", " << diff.firstY
      << "): expected " << Hex(diff.expectedColour) << ", the window showed "
      << Hex(diff.actualColour) << "; all differences within x " << diff.bounds.x << ".."
      << diff.bounds.x + diff.bounds.width - 1 << ", y " << diff.bounds.y << ".."
      << diff.bounds.y + diff.bounds.height - 1;
  return out.str();
}

std::string SaveDiffImages(const std::string& dir, const std::string& name,
                           const RgbImage& expected, const RgbImage& actual,
                           std::span<const Rect> ignore) {
  const std::string base = dir + "/" + name;
  WritePng(base + "-expected.png", expected);
  WritePng(base + "-actual.png", actual);
  if (expected.width == actual.width && expected.height == actual.height) {
    RgbImage marked(expected.width, expected.height);
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        const uint32_t e = expected.At(x, y);
        // The shift quarters each channel but spills its low two bits into the next one, and the
        // mask clears them: 0xFF0000 becomes 0x3FC000, then 0x3F0000.
        uint32_t colour = (e >> 2) & 0x3F3F3F;  // the expected picture, dimmed, for orientation
        // Tested first, so an ignored pixel is blue even where the images differ.
        if (Ignored(ignore, x, y)) {
          colour = 0x0000C0;
        } else if (e != actual.At(x, y)) {
          colour = 0xFF0000;
        }
        marked.Set(x, y, colour);
      }
    }
    WritePng(base + "-diff.png", marked);
  }
  return "saved " + base + "-{expected,actual,diff}.png";
}

}  // namespace twosets::e2e
