// The screenshot key's picture as a file: a new PNG in the user's pictures folder.
#pragma once
#include <cstdint>
#include <ostream>
#include <span>

namespace twosets {

// Writes the 640 x 480 screen (colour indices) as twosets-YYYYMMDD-HHMMSS.png (local time; -2,
// -3... when taken) into the pictures folder, and says where, or why not, in one line on err.
void SaveScreenshotFile(std::span<const uint8_t> screen, std::ostream& err);

}  // namespace twosets
