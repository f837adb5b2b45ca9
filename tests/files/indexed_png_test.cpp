// Indexed PNG images in memory: a round trip in any size and palette, and what is refused.
#include "files/indexed_png.h"

#include <gtest/gtest.h>

namespace twosets {
namespace {

// Encodes small images into a byte string and decodes them again, with the palette handed to the
// decoder in the image it fills. The refusals cover a short pixel list, palettes that do not fit
// and bytes that are no PNG.
TEST(IndexedPng, RoundTripsAnySizeAndPalette) {
  const IndexedImage image{3, 2, {0, 1, 2, 2, 1, 0}, {0x000000, 0xFF00FF, 0x12AB34}};
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeIndexedPng(image, bytes, error)) << error;
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // 8 signature bytes, 8 of chunk length and type, 8 of width and height and 1 of bit depth come
  // first.
  EXPECT_EQ(bytes[25], 3) << "colour type: palette";
  IndexedImage back{0, 0, {}, image.palette};
  ASSERT_TRUE(DecodeIndexedPng(bytes, back, error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.indices, image.indices);
}

TEST(IndexedPng, RefusesWhatItCannotHold) {
  std::string bytes;
  std::string error;
  EXPECT_FALSE(EncodeIndexedPng({2, 2, {0, 0, 0}, {0}}, bytes, error)) << "too few pixels";
  EXPECT_FALSE(EncodeIndexedPng({1, 1, {0}, {}}, bytes, error)) << "no palette";
  const IndexedImage image{1, 1, {1}, {0x000000, 0xFFFFFF}};
  ASSERT_TRUE(EncodeIndexedPng(image, bytes, error)) << error;
  // The encoded pixel is index 1, white, but this palette holds only black.
  IndexedImage other{0, 0, {}, {0x000000}};
  EXPECT_FALSE(DecodeIndexedPng(bytes, other, error));
  EXPECT_EQ(error, "pixel (0, 0) has a colour outside the palette");
  EXPECT_FALSE(DecodeIndexedPng("not a png", other, error));
}

}  // namespace
}  // namespace twosets
