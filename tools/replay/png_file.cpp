// PNG writing and reading through libpng's simplified interface, which keeps its longjmp inside.
#include "replay/png_file.h"

#include <png.h>

#include <algorithm>
#include <array>

#include "platform/video_memory.h"

namespace twosets {
namespace {

constexpr size_t kPixelCount = static_cast<size_t>(kScreenWidth) * kScreenHeight;

uint32_t Rgb(const uint8_t* p) {
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
}

}  // namespace

bool WriteScreenPng(const std::string& path, const std::vector<uint8_t>& pixels,
                    std::string& error) {
  if (pixels.size() != kPixelCount) {
    error = "a screen has " + std::to_string(kPixelCount) + " pixels, not " +
            std::to_string(pixels.size());
    return false;
  }
  std::array<uint8_t, kPalette.size() * 3> colormap{};
  for (size_t i = 0; i < kPalette.size(); ++i) {
    colormap[3 * i] = static_cast<uint8_t>(kPalette[i] >> 16);
    colormap[3 * i + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    colormap[3 * i + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  // An index beyond the palette would make an invalid file; video memory holds 4-bit colours.
  std::vector<uint8_t> indices(pixels.size());
  std::transform(pixels.begin(), pixels.end(), indices.begin(),
                 [](uint8_t p) { return static_cast<uint8_t>(p & 15); });
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  if (png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, colormap.data()) == 0) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool ReadScreenPng(const std::string& path, std::vector<uint8_t>& pixels, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = path + ": " + image.message;
    return false;
  }
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    error = path + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            ", not 640 x 480";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  pixels.assign(kPixelCount, 0);
  for (size_t i = 0; i < kPixelCount; ++i) {
    const uint32_t colour = Rgb(&rgb[3 * i]);
    const auto entry = std::find(kPalette.begin(), kPalette.end(), colour);
    if (entry == kPalette.end()) {
      error = path + ": pixel (" + std::to_string(i % kScreenWidth) + ", " +
              std::to_string(i / kScreenWidth) + ") has a colour outside the palette";
      return false;
    }
    pixels[i] = static_cast<uint8_t>(entry - kPalette.begin());
  }
  return true;
}

}  // namespace twosets
