// The graphics screen as plain memory: one colour index per pixel.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

namespace twosets {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct VideoMemory {
  // Row-major colour indices 0..15, pixel (x, y) at y * kScreenWidth + x.
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  // Set by every write; a device that presents the screen clears it.
  bool changed = false;

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * kScreenWidth + x)]; }
  // Every pixel black, in one memset: in the page's build one memory.fill instruction, where a
  // loop over the 300 KB would run in the browser's first, unoptimised code.
  void Clear() { std::memset(pixels.data(), 0, pixels.size()); }
};

// The standard 16-colour VGA palette as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace twosets
