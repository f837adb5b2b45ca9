// Text in an 8 x 8 bitmap font, drawn glyph pixel by glyph pixel.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "graphics/painter.h"

namespace twosets {
namespace {

constexpr int64_t kGlyphSize = 8;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void DrawText(VideoMemory& video, int32_t x, int32_t y, std::string_view text, uint8_t colour,
              const uint8_t* font) {
  // Only the glyphs and glyph rows that reach the screen are visited, however long the text.
  const int64_t firstRow = std::max<int64_t>(0, -int64_t{y});
  const int64_t lastRow = std::min<int64_t>(kGlyphSize - 1, kScreenHeight - 1 - int64_t{y});
  const int64_t firstGlyph =
      std::max<int64_t>(0, -FloorDiv(int64_t{x} + kGlyphSize - 1, kGlyphSize));
  const int64_t lastGlyph = std::min(static_cast<int64_t>(text.size()) - 1,
                                     FloorDiv(kScreenWidth - 1 - int64_t{x}, kGlyphSize));
  for (int64_t i = firstGlyph; i <= lastGlyph; ++i) {
    const uint8_t* glyph = font + kGlyphSize * static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    const int64_t left = x + kGlyphSize * i;
    for (int64_t row = firstRow; row <= lastRow; ++row) {
      const unsigned bits = glyph[row];
      for (int64_t column = 0; column < kGlyphSize; ++column) {
        if (bits & (0x80u >> column)) PutPixel(video, left + column, y + row, colour);
      }
    }
  }
}

}  // namespace twosets
