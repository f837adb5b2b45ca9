// The raster primitives: pixels, lines, circles, flood fill and 8 x 8 text on plain video memory.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/video_memory.h"

namespace twosets {

// The one clipped pixel writer: ignores pixels off the 640x480 screen; sets video.changed.
inline void PutPixel(VideoMemory& video, int64_t x, int64_t y, uint8_t colour) {
  // One unsigned comparison per axis also rejects negative coordinates.
  if (static_cast<uint64_t>(x) < static_cast<uint64_t>(kScreenWidth) &&
      static_cast<uint64_t>(y) < static_cast<uint64_t>(kScreenHeight)) {
    video.pixels[static_cast<size_t>(y * kScreenWidth + x)] = colour;
    video.changed = true;
  }
}

// Straight line with both ends drawn, 1 or 3 pixels thick (any other thickness draws 1), clipped
// analytically so that the cost follows the visible part; Line(a, b) and Line(b, a) are the same.
void DrawLine(VideoMemory& video, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour,
              int thickness);

// Circle outline around (xc, yc) with square pixels, 1 or 3 pixels thick; radius 0 is a dot (a
// plus-shaped blob when thick), a negative radius draws nothing; cost follows the visible part.
void DrawCircle(VideoMemory& video, int32_t xc, int32_t yc, int32_t radius, uint8_t colour,
                int thickness);

// Fills the 4-connected area of the seed up to pixels of colour `border` with `fill`; a seed off
// the screen or on a border pixel fills nothing.
void FloodFill(VideoMemory& video, int32_t x, int32_t y, uint8_t border, uint8_t fill);

// Draws the set pixels of each glyph of `text` (glyph i with its top-left corner at (x + 8 * i, y))
// from `font`: 256 glyphs of 8 bytes, one byte a row, leftmost pixel in the most significant bit.
void DrawText(VideoMemory& video, int32_t x, int32_t y, std::string_view text, uint8_t colour,
              const uint8_t* font);

}  // namespace twosets
