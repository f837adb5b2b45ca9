// Area-weighted scaling of the picture: per axis, the screen pixels each space pixel covers and
// by how much; rows first (a few at a time), then columns of the scaled rows.
#include "devices/common/sharp_scale.h"

#include <algorithm>
#include <vector>

#include "platform/video_memory.h"

namespace twosets {
namespace {

// The screen pixels under each space pixel of one axis, whose picture is `size` pixels for
// `screen` screen pixels. Weights are in units of 1/size of a screen pixel, so each space
// pixel's weights add up to `screen`.
struct Taps {
  std::vector<int> first;  // per space pixel, relative to the picture's start
  std::vector<int> count;
  std::vector<int> start;  // where its weights begin in weights
  std::vector<int> weights;
};

Taps TapsFor(int size, int screen, int from, int to) {
  Taps taps;
  for (int d = from; d < to; ++d) {
    // The space pixel spans [d * screen, (d + 1) * screen), screen pixel s [s * size, ...).
    const int64_t begin = int64_t{d} * screen;
    const int64_t end = begin + screen;
    const int first = static_cast<int>(begin / size);
    const int last = static_cast<int>(std::min<int64_t>((end - 1) / size, screen - 1));
    taps.first.push_back(first);
    taps.count.push_back(last - first + 1);
    taps.start.push_back(static_cast<int>(taps.weights.size()));
    for (int s = first; s <= last; ++s) {
      const int64_t overlap =
          std::min(end, int64_t{s + 1} * size) - std::max(begin, int64_t{s} * size);
      taps.weights.push_back(static_cast<int>(overlap));
    }
  }
  return taps;
}

// The space pixels [from, to) of an axis whose screen pixels [s0, s1) show, for a picture of
// size pixels at offset, clipped to [0, space).
void Range(int s0, int s1, int size, int screen, int offset, int space, int& from, int& to) {
  from = static_cast<int>(int64_t{s0} * size / screen);
  to = static_cast<int>((int64_t{s1} * size + screen - 1) / screen);
  from = std::max(from, -offset);
  to = std::min(to, space - offset);
}

}  // namespace

SpaceRect ScaledBounds(const PictureLayout& layout, const ScreenRect& rect, int spaceWidth,
                       int spaceHeight) {
  int x0 = 0;
  int x1 = 0;
  int y0 = 0;
  int y1 = 0;
  Range(rect.x, rect.x + rect.w, layout.width, kScreenWidth, layout.offsetX, spaceWidth, x0, x1);
  Range(rect.y, rect.y + rect.h, layout.height, kScreenHeight, layout.offsetY, spaceHeight, y0, y1);
  if (x1 <= x0 || y1 <= y0) return {};
  return {layout.offsetX + x0, layout.offsetY + y0, x1 - x0, y1 - y0};
}

void ScaleToSpace(const PictureLayout& layout, const ScreenRect& rect,
                  const ScreenRowSource& source, uint32_t* target, ptrdiff_t pitch, int spaceWidth,
                  int spaceHeight) {
  const SpaceRect bounds = ScaledBounds(layout, rect, spaceWidth, spaceHeight);
  if (bounds.w == 0) return;
  const int dx0 = bounds.x - layout.offsetX;
  const int dy0 = bounds.y - layout.offsetY;
  const Taps columns = TapsFor(layout.width, kScreenWidth, dx0, dx0 + bounds.w);
  const Taps rows = TapsFor(layout.height, kScreenHeight, dy0, dy0 + bounds.h);
  // The screen pixels under the bounds, neighbours of the rectangle included.
  const int sx0 = columns.first.front();
  const int sx1 = columns.first.back() + columns.count.back();
  const int w = bounds.w;
  // Screen rows scaled across, four channels a pixel in units of 1/layout.width, kept for as long
  // as the space's rows below still need them: a few rows, never the whole picture.
  const int slots = *std::max_element(rows.count.begin(), rows.count.end()) + 1;
  std::vector<uint32_t> across(static_cast<size_t>(slots) * w * 4);
  std::vector<int> heldRow(static_cast<size_t>(slots), -1);
  std::vector<uint32_t> row(static_cast<size_t>(sx1 - sx0));
  const auto scaledAcross = [&](int sy) -> const uint32_t* {
    const size_t slot = static_cast<size_t>(sy % slots);
    uint32_t* out = &across[slot * w * 4];
    if (heldRow[slot] == sy) return out;
    heldRow[slot] = sy;
    std::fill(out, out + static_cast<size_t>(w) * 4, 0u);
    source(sy, sx0, sx1, row.data());
    uint32_t* o = out;
    for (int d = 0; d < w; ++d, o += 4) {
      const int* weight = &columns.weights[columns.start[d]];
      const uint32_t* colour = &row[columns.first[d] - sx0];
      for (int t = 0; t < columns.count[d]; ++t) {
        const uint32_t c = colour[t];
        const uint32_t k = static_cast<uint32_t>(weight[t]);
        o[0] += (c & 0xFF) * k;
        o[1] += ((c >> 8) & 0xFF) * k;
        o[2] += ((c >> 16) & 0xFF) * k;
        o[3] += (c >> 24) * k;
      }
    }
    return out;
  };
  // Then down each column; the sums are in units of 1/(width x height) of a pixel's colour.
  const uint64_t whole = uint64_t{kScreenWidth} * kScreenHeight;
  const uint32_t* taps[kScreenHeight];
  for (int d = 0; d < bounds.h; ++d) {
    uint32_t* out = target + (bounds.y + d) * pitch + bounds.x;
    const int* weight = &rows.weights[rows.start[d]];
    const int count = rows.count[d];
    for (int t = 0; t < count; ++t) taps[t] = scaledAcross(rows.first[d] + t);
    for (int x = 0; x < w; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int t = 0; t < count; ++t) {
        const uint32_t* in = taps[t] + static_cast<size_t>(x) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += uint64_t{in[c]} * static_cast<uint32_t>(weight[t]);
      }
      uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        pixel |= static_cast<uint32_t>((sum[c] + whole / 2) / whole) << (8 * c);
      }
      out[x] = pixel;
    }
  }
}

}  // namespace twosets
