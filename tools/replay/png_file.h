// Screens as PNG images: 640 x 480, indexed in the 16 colours the SDL device shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twosets {

// Encodes 640 x 480 colour indices (row-major, 0..15) as an indexed PNG in the device's
// palette; on failure returns false with the reason in error.
bool EncodeScreenPng(const std::vector<uint8_t>& pixels, std::string& bytes, std::string& error);

// Reads a 640 x 480 PNG file back into colour indices, whatever its encoding, as long as every
// pixel has a palette colour; on failure returns false with the file and the reason in error.
bool ReadScreenPng(const std::string& path, std::vector<uint8_t>& pixels, std::string& error);

}  // namespace twosets
