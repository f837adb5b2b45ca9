// Screens as PNG files: 640 x 480, indexed in the 16 colours the SDL device shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twosets {

// Writes 640 x 480 colour indices (row-major, 0..15) as an indexed PNG in the device's palette;
// on failure returns false with the reason in error.
bool WriteScreenPng(const std::string& path, const std::vector<uint8_t>& pixels,
                    std::string& error);

// Reads a 640 x 480 PNG back into colour indices, whatever its encoding, as long as every pixel
// has a palette colour; on failure returns false with the reason in error.
bool ReadScreenPng(const std::string& path, std::vector<uint8_t>& pixels, std::string& error);

}  // namespace twosets
