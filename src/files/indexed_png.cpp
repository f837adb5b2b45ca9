// PNG encoding and decoding through libpng's simplified interface, which keeps its longjmp inside.
#include "files/indexed_png.h"

#include <png.h>

#include <algorithm>

namespace twosets {

bool EncodeIndexedPng(const IndexedImage& image, std::string& bytes, std::string& error) {
  // Multiplied as size_t, since 50000 x 50000 is already beyond a 32-bit int. A negative side
  // gives a meaningless product here, but the sign checks come first in the condition below.
  const size_t pixelCount = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.indices.size() != pixelCount ||
      image.palette.empty() || image.palette.size() > 256) {
    error = "an image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " needs that many pixels and 1 to 256 palette colours";
    return false;
  }
  // libpng wants the colours as separate bytes in red, green, blue order: 0x3366CC becomes 0x33,
  // 0x66, 0xCC.
  std::vector<uint8_t> paletteBytes(image.palette.size() * 3);
  for (size_t i = 0; i < image.palette.size(); ++i) {
    paletteBytes[3 * i] = static_cast<uint8_t>(image.palette[i] >> 16);
    paletteBytes[3 * i + 1] = static_cast<uint8_t>(image.palette[i] >> 8);
    paletteBytes[3 * i + 2] = static_cast<uint8_t>(image.palette[i]);
  }
  // An index beyond the palette would make an invalid file.
  const auto last = static_cast<uint8_t>(image.palette.size() - 1);
  // A copy is clamped, as the caller's image is const. With 4 colours last is 3, so an index of 7
  // becomes 3.
  std::vector<uint8_t> indices(image.indices);
  for (uint8_t& index : indices) index = std::min(index, last);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
  // Compressed once, into a buffer as large as libpng says any such image can need.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  bytes.resize(size);
  // size goes in as the buffer's capacity and comes back as the bytes used, to which the buffer is
  // then cut. The row stride of 0 means rows packed without gaps, as indices holds them.
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, indices.data(), 0,
                                paletteBytes.data()) != 0) {
    bytes.resize(size);
    bytes.shrink_to_fit();
    return true;
  }
  bytes.clear();
  error = png.message;
  png_image_free(&png);
  return false;
}

// image.palette is input here and stays unchanged; only the size and indices are filled in.
bool DecodeIndexedPng(std::string_view bytes, IndexedImage& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    error = png.message;
    return false;
  }
  // Only the header has been read so far. The format has to be set before PNG_IMAGE_SIZE, which
  // computes the buffer from it: three bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    error = png.message;
    png_image_free(&png);
    return false;
  }
  // From here on image is being overwritten, so after a colour error below it holds the new size
  // and only part of the indices.
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.indices.assign(rgb.size() / 3, 0);
  for (size_t i = 0; i < image.indices.size(); ++i) {
    const uint32_t colour =
        (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | uint32_t{rgb[3 * i + 2]};
    // The first match wins, so a colour listed twice in the palette gets the lower index.
    const auto entry = std::find(image.palette.begin(), image.palette.end(), colour);
    if (entry == image.palette.end()) {
      // Row-major position back to column and row: in an image 10 wide, i = 23 is pixel (3, 2).
      error = "pixel (" + std::to_string(i % png.width) + ", " + std::to_string(i / png.width) +
              ") has a colour outside the palette";
      return false;
    }
    image.indices[i] = static_cast<uint8_t>(entry - image.palette.begin());
  }
  return true;
}

}  // namespace twosets
