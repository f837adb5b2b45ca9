// Tests of DrawText: glyph pixels from the font, untouched background, clipping at every edge.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "canvas.h"
#include "graphics/painter.h"

namespace twosets {
namespace {

// A font whose glyphs tell their rows and codes apart: row r of glyph c is c ^ (r * 37), with
// glyph 'A' a drawn letter and the space left blank.
std::array<uint8_t, 256 * 8> FakeFont() {
  std::array<uint8_t, 256 * 8> font{};
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 8; ++r) font[c * 8 + r] = static_cast<uint8_t>(c ^ (r * 37));
  }
  const uint8_t letterA[8] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x81};
  for (int r = 0; r < 8; ++r) {
    font['A' * 8 + r] = letterA[r];
    font[' ' * 8 + r] = 0;
  }
  return font;
}

// What the text puts on a screen of background colour 3: glyph bits in colour 14.
std::unique_ptr<VideoMemory> ExpectedText(int64_t x, int64_t y, std::string_view text,
                                          const uint8_t* font) {
  auto video = NewScreen(3);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = font + 8 * static_cast<uint8_t>(text[i]);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if ((glyph[r] >> (7 - c)) & 1) Set(*video, x + 8 * static_cast<int64_t>(i) + c, y + r, 14);
      }
    }
  }
  return video;
}

TEST(DrawText, DrawsTheGlyphBitsLeftToRightAndLeavesTheRestAlone) {
  const auto font = FakeFont();
  auto video = NewScreen(3);
  DrawText(*video, 10, 20, "A A", 14, font.data());
  // The letter's top row 0x18 lights columns 3 and 4; its bottom row 0x81 the outer ones.
  EXPECT_EQ(video->At(13, 20), 14);
  EXPECT_EQ(video->At(14, 20), 14);
  EXPECT_EQ(video->At(12, 20), 3);
  EXPECT_EQ(video->At(10, 27), 14);
  EXPECT_EQ(video->At(17, 27), 14);
  EXPECT_EQ(video->At(26, 27), 14);  // the second 'A', two glyphs on
  EXPECT_EQ(video->At(18, 27), 3);   // the space draws nothing
  EXPECT_TRUE(SameScreen(*video, *ExpectedText(10, 20, "A A", font.data())));
}

TEST(DrawText, ClipsAtEveryEdge) {
  const auto font = FakeFont();
  const std::string_view text =
      "Glyphs \x01\x7F\xC8\xFF"
      " across edges";
  struct Place {
    int32_t x, y;
  };
  const Place places[] = {
      {-3, -5},         {-8, 0},          {-13, 236},       {600, 100},
      {635, 476},       {-100, 473},      {0, -7},          {0, 479},
      {639, 200},       {-200, -8},       {300, 480},       {640, 0},
      {INT32_MIN, 100}, {INT32_MAX, 100}, {100, INT32_MIN}, {100, INT32_MAX},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << "at (" << p.x << ", " << p.y << ")");
    auto video = NewScreen(3);
    DrawText(*video, p.x, p.y, text, 14, font.data());
    EXPECT_TRUE(SameScreen(*video, *ExpectedText(p.x, p.y, text, font.data())));
  }
}

TEST(DrawText, EmptyOrInvisibleTextLeavesTheScreenUnchanged) {
  const auto font = FakeFont();
  auto video = NewScreen(3);
  DrawText(*video, 10, 10, "", 14, font.data());
  DrawText(*video, 10, -8, "AAAA", 14, font.data());
  DrawText(*video, -32, 10, "AAAA", 14, font.data());
  EXPECT_FALSE(video->changed);
  EXPECT_TRUE(SameScreen(*video, *NewScreen(3)));
}

}  // namespace
}  // namespace twosets
