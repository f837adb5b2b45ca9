// Screens as PNG files: indexed in the device's palette, and read back pixel for pixel.
#include "replay/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/video_memory.h"

namespace twosets {
namespace {

// The process id in the name keeps test processes that run side by side from sharing a file.
std::string TempPath(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) /
          ("replay_png_" + std::to_string(getpid()) + "_" + name))
      .string();
}

// Reads four bytes as a big-endian number, the order PNG uses: 00 00 02 80 gives 640. Without the
// cast a byte from 0x80 up could be sign-extended and set the higher bits.
uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) word = (word << 8) | static_cast<uint8_t>(bytes[at + i]);
  return word;
}

TEST(ScreenPng, IsIndexedInThePaletteAndReadsBackExactly) {
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  // 7 shares no factor with 16, so a row runs through all 16 colours, and i / 640 shifts each row
  // by one: row 0 starts 0, 7, 14 and row 1 starts 1, 8, 15. Swapped or displaced rows therefore
  // show.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeScreenPng(pixels, bytes, error)) << error;
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(Word(bytes, 16), 640u);
  EXPECT_EQ(Word(bytes, 20), 480u);
  EXPECT_EQ(bytes[25], 3) << "colour type: palette";
  const size_t plte = bytes.find("PLTE");
  ASSERT_NE(plte, std::string::npos);
  // A chunk's length stands in the four bytes before its type; 16 entries of 3 bytes make 48.
  ASSERT_EQ(Word(bytes, plte - 4), 48u);
  for (size_t i = 0; i < kPalette.size(); ++i) {
    // The word starts one byte before the entry, and the mask drops that byte; for entry 0 it is
    // the "E" of "PLTE".
    EXPECT_EQ(Word(bytes, plte + 3 + 3 * i) & 0xFFFFFF, kPalette[i]) << "entry " << i;
  }

  const std::string path = TempPath("round_trip.png");
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before it is read back.
  std::ofstream(path, std::ios::binary) << bytes;
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadScreenPng(path, back, error)) << error;
  EXPECT_EQ(back, pixels);
  std::filesystem::remove(path);
}

TEST(ScreenPng, SaysWhichFileFailed) {
  std::string error;
  std::vector<uint8_t> pixels;
  const std::string missing = TempPath("no_such_dir/x.png");
  EXPECT_FALSE(ReadScreenPng(missing, pixels, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
}  // namespace twosets
