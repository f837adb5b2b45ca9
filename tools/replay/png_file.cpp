// Screens as PNG images, over the indexed PNG of the files module.
#include "replay/png_file.h"

#include <fstream>
#include <iterator>

#include "files/indexed_png.h"
#include "platform/video_memory.h"

namespace twosets {
namespace {

// Turns screen pixels into PNG bytes and PNG files back into pixels, using the same palette both
// ways so that an index keeps its colour. Both directions pass through an IndexedImage and report
// failure by returning false with a reason.
std::vector<uint32_t> Palette() { return {kPalette.begin(), kPalette.end()}; }

}  // namespace

bool EncodeScreenPng(const std::vector<uint8_t>& pixels, std::string& bytes, std::string& error) {
  IndexedImage image{kScreenWidth, kScreenHeight, {}, Palette()};
  // Video memory holds 4-bit colours.
  image.indices.reserve(pixels.size());
  // Only the low four bits are kept, so 17 is written as 1.
  for (uint8_t p : pixels) image.indices.push_back(static_cast<uint8_t>(p & 15));
  return EncodeIndexedPng(image, bytes, error);
}

bool ReadScreenPng(const std::string& path, std::vector<uint8_t>& pixels, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // The iterators read the stream's buffer directly, so reaching the end sets no failure here,
  // while a file that did not open does.
  if (!file) {
    error = path + ": cannot be read";
    return false;
  }
  IndexedImage image{0, 0, {}, Palette()};
  if (!DecodeIndexedPng(bytes, image, error)) {
    error = path + ": " + error;
    return false;
  }
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    error = path + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            ", not 640 x 480";
    return false;
  }
  // Reached only after every check, so a failed read leaves the caller's pixels as they were.
  pixels = std::move(image.indices);
  return true;
}

}  // namespace twosets
