// PNG files read into and written from RGB images.
#include "harness/png_file.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace twosets::e2e {

// Both directions use libpng's simplified API with packed 8-bit RGB, the layout of RgbImage, so
// its bytes pass straight through. Reading takes two steps: the header gives the size, then the
// buffer is allocated and filled. Failures become exceptions carrying libpng's message.
RgbImage ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  // Must be set before PNG_IMAGE_SIZE, which depends on it.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // Transparent pixels are blended onto black when alpha is removed.
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot read " + path + ": " + message);
  }
  return out;
}

void WritePng(const std::string& path, const RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The second 0 is the row stride, meaning rows without padding.
  if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot write " + path + ": " + message);
  }
}

}  // namespace twosets::e2e
