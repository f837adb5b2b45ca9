// Indexed-colour PNG images in memory, so that a file's bytes can go wherever they are written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twosets {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;   // row-major, each below palette.size()
  std::vector<uint32_t> palette;  // 0xRRGGBB, at most 256 entries
};

// Encodes the image as an indexed PNG; on failure returns false with the reason in error.
bool EncodeIndexedPng(const IndexedImage& image, std::string& bytes, std::string& error);

// Decodes any PNG whose every pixel has a colour of image.palette into image's indices and size;
// on failure returns false with the reason in error.
bool DecodeIndexedPng(std::string_view bytes, IndexedImage& image, std::string& error);

}  // namespace twosets
