// Where the 640 x 480 picture goes in a window or canvas of a given size: the scaling rule that
// every windowed device shares.
#pragma once
#include <algorithm>

#include "platform/video_memory.h"

namespace twosets {

// A whole-number scale is kept while its picture is at least this share of the largest
// aspect-correct one, so a picture is never left small only to keep its pixels whole.
inline constexpr double kWholeScaleShare = 0.8;

// The picture's place in the space, in the space's own pixels.
struct PictureLayout {
  int width = kScreenWidth;
  int height = kScreenHeight;
  int offsetX = 0;  // may be negative when the space is smaller than the picture
  int offsetY = 0;
  int wholeScale = 1;  // the picture's scale if whole, else 0
};

// Lays the picture out in a space of width x height pixels: the largest whole-number scale when
// it fills most of the space (or always, with wholeOnly), else the largest aspect-correct fit.
// Centred; at least 1 x 1 pixel.
inline PictureLayout ChooseLayout(int width, int height, bool wholeOnly) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int wholeFits = std::min(width / kScreenWidth, height / kScreenHeight);  // may be 0
  const double fit = std::min(static_cast<double>(width) / kScreenWidth,
                              static_cast<double>(height) / kScreenHeight);
  PictureLayout layout;
  if (wholeOnly || (wholeFits >= 1 && wholeFits >= fit * kWholeScaleShare)) {
    const int whole = std::max(1, wholeFits);
    layout.width = kScreenWidth * whole;
    layout.height = kScreenHeight * whole;
    layout.wholeScale = whole;
  } else {
    // One side fills the space exactly; the other keeps the 4:3 shape.
    if (width * kScreenHeight <= height * kScreenWidth) {
      layout.width = width;
      layout.height = std::max(1, width * kScreenHeight / kScreenWidth);
    } else {
      layout.height = height;
      layout.width = std::max(1, height * kScreenWidth / kScreenHeight);
    }
    layout.wholeScale = 0;
    if (layout.width % kScreenWidth == 0 && layout.height % kScreenHeight == 0) {
      layout.wholeScale = layout.width / kScreenWidth;
    }
  }
  layout.offsetX = (width - layout.width) / 2;
  layout.offsetY = (height - layout.height) / 2;
  return layout;
}

}  // namespace twosets
