// The machine's 8 x 8 character set: 256 glyphs of 8 bytes, one byte a row, leftmost pixel in
// bit 7.
#pragma once
#include <cstdint>

namespace twosets {

const uint8_t* RomFont8x8();

}  // namespace twosets
