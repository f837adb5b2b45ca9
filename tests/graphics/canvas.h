// Test helpers for the raster primitives: screens on the heap, pixel lists and screen comparisons.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/video_memory.h"

namespace twosets {

// A screen is 300 KB: too big for the stack of a sanitized test.
inline std::unique_ptr<VideoMemory> NewScreen(uint8_t background = 0) {
  auto video = std::make_unique<VideoMemory>();
  video->pixels.fill(background);
  return video;
}

// The test's own clipped writer, so that references do not lean on the code under test.
inline void Set(VideoMemory& video, int64_t x, int64_t y, uint8_t colour) {
  if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
    video.pixels[static_cast<size_t>(y * kScreenWidth + x)] = colour;
  }
}

using Pixels = std::vector<std::pair<int, int>>;

// The pixels of `colour`, row by row.
inline Pixels PixelsOf(const VideoMemory& video, uint8_t colour) {
  Pixels out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (video.At(x, y) == colour) out.emplace_back(x, y);
    }
  }
  return out;
}

// Passes when both screens are equal; otherwise names the first differing pixels.
inline testing::AssertionResult SameScreen(const VideoMemory& got, const VideoMemory& want) {
  if (got.pixels == want.pixels) return testing::AssertionSuccess();
  std::ostringstream out;
  int differing = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (got.At(x, y) == want.At(x, y)) continue;
      if (++differing <= 8) {
        out << " (" << x << "," << y << ") is " << int{got.At(x, y)} << " not "
            << int{want.At(x, y)} << ";";
      }
    }
  }
  return testing::AssertionFailure() << differing << " pixels differ:" << out.str();
}

}  // namespace twosets
