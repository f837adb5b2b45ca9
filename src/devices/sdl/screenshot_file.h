// The screenshot key's picture as a file: a new PNG in the user's pictures folder.
#pragma once
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace twosets {

// Writes the 640 x 480 screen (colour indices) as twosets-YYYYMMDD-HHMMSS.png (local time; -2,
// -3... when taken) into the pictures folder, and says where, or why not, in one line on err:
// "twosets: " and what it returns (nothing where no memory is left to hold it).
std::string SaveScreenshotFile(std::span<const uint8_t> screen, std::ostream& err);

}  // namespace twosets
