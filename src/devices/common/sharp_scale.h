// The picture scaled into a window's pixels at any layout, sharp: whole-number scales as solid
// blocks, other sizes as the picture scaled up to the next whole number and then smoothed down.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "devices/common/layout.h"
#include "devices/common/window_host.h"

namespace twosets {

// Gives the colours (32-bit pixels, four 8-bit channels) of screen row y, columns [x0, x1), to
// out[0, x1 - x0).
using ScreenRowSource = std::function<void(int y, int x0, int x1, uint32_t* out)>;

// A rectangle of a space's pixels.
struct SpaceRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The pixels of a spaceWidth x spaceHeight space, laid out as given, that show something of the
// screen rectangle rect: the blocks of its pixels and the blended edges they share with their
// neighbours. Clipped to the space; empty when nothing shows.
SpaceRect ScaledBounds(const PictureLayout& layout, const ScreenRect& rect, int spaceWidth,
                       int spaceHeight);

// Writes those pixels into target (row-major, pitch pixels a row). Each is the average, channel
// by channel, of the screen pixels under it weighted by the area each covers: the same as a
// box filter over the picture scaled up by whole blocks, and exactly the blocks' colour wherever
// one screen pixel covers it, as at every whole-number scale.
void ScaleToSpace(const PictureLayout& layout, const ScreenRect& rect,
                  const ScreenRowSource& source, uint32_t* target, ptrdiff_t pitch, int spaceWidth,
                  int spaceHeight);

}  // namespace twosets
