// Straight lines: the midpoint (Bresenham) line, clipped analytically to the screen.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "graphics/painter.h"

namespace twosets {
namespace {

__extension__ using Wide = unsigned __int128;

// The line is walked along its major axis a from the end with the smaller a, one pixel per
// step i = 0 .. da. The minor offset at step i is i * db / da rounded to the nearest integer,
// halves rounded down (towards the start): exactly what the textbook midpoint loop, starting
// with error 2 * db - da and stepping the minor axis when the error is > 0, puts there.
// In closed form offset(i) = floor((2 * i * db + da - 1) / (2 * da)), which lets the walk
// begin at the first visible step with the error term the full walk would have there.
struct MajorWalk {
  int64_t a1, b1;  // start, in (major, minor) coordinates
  int64_t da;      // >= 0
  int64_t db;      // >= 0, <= da
  int64_t sb;      // +1 or -1: direction of the minor axis
};

// Smallest step whose offset is >= k (k in 1 .. db, so db > 0).
int64_t FirstStepReaching(const MajorWalk& w, int64_t k) {
  const Wide num = Wide(static_cast<uint64_t>(w.da)) * Wide(static_cast<uint64_t>(2 * k - 1)) + 1;
  const Wide den = Wide(static_cast<uint64_t>(2 * w.db));
  return static_cast<int64_t>((num + den - 1) / den);
}

// Largest step whose offset is <= k (k in 0 .. db - 1, so db > 0).
int64_t LastStepWithin(const MajorWalk& w, int64_t k) {
  const Wide num = Wide(static_cast<uint64_t>(w.da)) * Wide(static_cast<uint64_t>(2 * k + 1));
  const Wide den = Wide(static_cast<uint64_t>(2 * w.db));
  return static_cast<int64_t>(num / den);
}

// Walks the visible steps of the line: aMax and bMax are the screen's last major and minor
// coordinates, widen the extra rows (or columns) a thick line reaches on each side of the minor
// axis.
template <bool kSteep>
void Walk(VideoMemory& video, const MajorWalk& w, uint8_t colour, int widen) {
  constexpr int64_t aMax = (kSteep ? kScreenHeight : kScreenWidth) - 1;
  constexpr int64_t bMax = (kSteep ? kScreenWidth : kScreenHeight) - 1;

  int64_t iFirst = std::max<int64_t>(0, -w.a1);
  int64_t iLast = std::min<int64_t>(w.da, aMax - w.a1);
  if (iFirst > iLast) return;

  // The offsets whose minor coordinate can put a pixel on the screen.
  int64_t kLow = w.sb > 0 ? -widen - w.b1 : w.b1 - (bMax + widen);
  int64_t kHigh = w.sb > 0 ? bMax + widen - w.b1 : w.b1 + widen;
  kLow = std::max<int64_t>(kLow, 0);
  kHigh = std::min<int64_t>(kHigh, w.db);
  if (kLow > kHigh) return;
  // Offsets grow with the step, so the visible steps form one range.
  if (kLow > 0) iFirst = std::max(iFirst, FirstStepReaching(w, kLow));
  if (kHigh < w.db) iLast = std::min(iLast, LastStepWithin(w, kHigh));
  if (iFirst > iLast) return;

  int64_t k = 0;
  int64_t rest = 0;  // the numerator of offset(i) modulo 2 * da: the walk's error term
  const int64_t twoDa = 2 * w.da;
  if (twoDa > 0) {
    const Wide num = Wide(static_cast<uint64_t>(iFirst)) * Wide(static_cast<uint64_t>(2 * w.db)) +
                     Wide(static_cast<uint64_t>(w.da - 1));
    k = static_cast<int64_t>(num / Wide(static_cast<uint64_t>(twoDa)));
    rest = static_cast<int64_t>(num % Wide(static_cast<uint64_t>(twoDa)));
  }
  const int64_t twoDb = 2 * w.db;
  int64_t a = w.a1 + iFirst;
  const int64_t aEnd = w.a1 + iLast;
  for (;; ++a) {
    const int64_t b = w.b1 + w.sb * k;
    for (int64_t s = -widen; s <= widen; ++s) {
      if constexpr (kSteep) {
        PutPixel(video, b + s, a, colour);
      } else {
        PutPixel(video, a, b + s, colour);
      }
    }
    if (a == aEnd) break;
    rest += twoDb;
    if (rest >= twoDa) {  // db <= da: the minor axis moves at most once a step
      rest -= twoDa;
      ++k;
    }
  }
}

}  // namespace

void DrawLine(VideoMemory& video, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour,
              int thickness) {
  const int widen = thickness == 3 ? 1 : 0;
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  // |dx| == |dy|, the zero-length line included, counts as shallow: thick copies go above and
  // below.
  const bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
  int64_t a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {  // the canonical direction makes both orders of the ends draw the same pixels
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const MajorWalk w{a1, b1, a2 - a1, b2 >= b1 ? b2 - b1 : b1 - b2, b2 >= b1 ? 1 : -1};
  if (steep) {
    Walk<true>(video, w, colour, widen);
  } else {
    Walk<false>(video, w, colour, widen);
  }
}

}  // namespace twosets
