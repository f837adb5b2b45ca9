// Circle outlines: the midpoint circle in closed form, drawn row by row over the visible rows.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/painter.h"

namespace twosets {
namespace {

// The midpoint circle of radius r puts a pixel at offset (x, y) from the centre exactly when
//   d2 - m < r * r <= d2 + m,  with d2 = x * x + y * y and m = max(|x|, |y|)
// (in the octant 0 <= x <= y the loop picks, for each x, the largest y with x^2 + y^2 - y < r^2).
// That closed form gives each row's pixels as one range of |x|, so only visible rows are
// visited and no step is spent off the screen.
//
// A thick circle is the union of the thin circles of every radius from r - 1 to r + 1:
//   d2 - m < (r + 1)^2  and  d2 + m >= (r - 1)^2.
// It holds the thin circles of radius r - 1, r and r + 1 and every pixel between them, so the
// ring is 3 pixels wide without gaps. Its centre is left out for r >= 1 (the radius 0 "circle"
// would be the dot), so radii 1 and 2 keep a one-pixel hole; for r = 0 it is the dot and its 4
// neighbours.
struct Ring {
  uint64_t lo2;  // pixels need d2 + m >= lo2
  uint64_t hi2;  // and d2 - m < hi2
  bool keepCentre;
};

// Caps an edge estimate (edges never exceed 2^31) so that a wild one cannot overflow the sums.
constexpr double kEdgeCap = 2147483650.0;

// Both sides grow with |x| (for a fixed row) and with |y| (for a fixed |x|). Offsets stay below
// 2^32, so the sums stay below 2^64.
uint64_t Inner(uint64_t x, uint64_t y) { return x * x + y * y - std::max(x, y); }
uint64_t Outer(uint64_t x, uint64_t y) { return x * x + y * y + std::max(x, y); }

// Largest |x| of row |y| = y with Inner < hi2; needs Inner(0, y) < hi2.
uint64_t FarEdge(const Ring& ring, uint64_t y) {
  const double y2 = static_cast<double>(y) * static_cast<double>(y);
  const double hi2 = static_cast<double>(ring.hi2);
  double e = std::sqrt(std::max(0.0, hi2 + static_cast<double>(y) - y2));  // where |x| <= y
  if (e >= static_cast<double>(y)) e = 0.5 + std::sqrt(std::max(0.0, 0.25 + hi2 - y2));
  uint64_t x = static_cast<uint64_t>(std::min(e, kEdgeCap));
  while (Inner(x + 1, y) < ring.hi2) ++x;
  while (Inner(x, y) >= ring.hi2) --x;
  return x;
}

// Smallest |x| of row |y| = y with Outer >= lo2.
uint64_t NearEdge(const Ring& ring, uint64_t y) {
  if (Outer(0, y) >= ring.lo2) return 0;
  const double y2 = static_cast<double>(y) * static_cast<double>(y);
  const double lo2 = static_cast<double>(ring.lo2);
  double e = std::ceil(std::sqrt(std::max(0.0, lo2 - static_cast<double>(y) - y2)));
  if (e > static_cast<double>(y)) e = std::ceil(-0.5 + std::sqrt(std::max(0.0, 0.25 + lo2 - y2)));
  uint64_t x = static_cast<uint64_t>(std::min(e, kEdgeCap));
  while (x > 0 && Outer(x - 1, y) >= ring.lo2) --x;
  while (Outer(x, y) < ring.lo2) ++x;
  return x;
}

// Moving one row away from the centre, the edges move inwards, usually by a pixel or two; a few
// steps are tried before the edge is computed afresh, which keeps a long flat run off the screen
// from costing its length.
constexpr int kSettleSteps = 3;

uint64_t SettleFarEdge(const Ring& ring, uint64_t y, uint64_t x) {
  for (int n = 0; n < kSettleSteps; ++n, --x) {
    if (Inner(x, y) < ring.hi2) return x;
  }
  return FarEdge(ring, y);
}

uint64_t SettleNearEdge(const Ring& ring, uint64_t y, uint64_t x) {
  for (int n = 0; n < kSettleSteps; ++n, --x) {
    if (x == 0 || Outer(x - 1, y) < ring.lo2) return x;
  }
  return NearEdge(ring, y);
}

void DrawRun(VideoMemory& video, int64_t from, int64_t to, int64_t y, uint8_t colour) {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, kScreenWidth - 1);
  for (int64_t x = from; x <= to; ++x) PutPixel(video, x, y, colour);
}

// Pixels of row offset y (a screen row yc - y or yc + y) lie at |x| from near to far.
void DrawRow(VideoMemory& video, int64_t xc, int64_t row, uint64_t near, uint64_t far,
             uint8_t colour) {
  if (near > far || row < 0 || row >= kScreenHeight) return;
  const int64_t n = static_cast<int64_t>(near), f = static_cast<int64_t>(far);
  if (n == 0) {
    DrawRun(video, xc - f, xc + f, row, colour);
  } else {
    DrawRun(video, xc - f, xc - n, row, colour);
    DrawRun(video, xc + n, xc + f, row, colour);
  }
}

// Draws the ring's pixels in the visible rows; yMax is the largest row offset it can reach.
void DrawRing(VideoMemory& video, int64_t xc, int64_t yc, const Ring& ring, int64_t yMax,
              uint8_t colour) {
  // Row offsets of the visible rows above (yc - y) and below (yc + y) the centre; when both
  // exist they both start at 0, so the offsets between them are all visible somewhere.
  const int64_t aboveLow = std::max<int64_t>(0, yc - (kScreenHeight - 1));
  const int64_t aboveHigh = std::min(yMax, yc);
  const int64_t belowLow = std::max<int64_t>(0, -yc);
  const int64_t belowHigh = std::min(yMax, kScreenHeight - 1 - yc);
  int64_t low = INT64_MAX, high = -1;
  if (aboveLow <= aboveHigh) {
    low = aboveLow;
    high = aboveHigh;
  }
  if (belowLow <= belowHigh) {
    low = std::min(low, belowLow);
    high = std::max(high, belowHigh);
  }
  if (low > high) return;

  uint64_t far = FarEdge(ring, static_cast<uint64_t>(low));
  uint64_t near = NearEdge(ring, static_cast<uint64_t>(low));
  for (int64_t y = low; y <= high; ++y) {
    const uint64_t uy = static_cast<uint64_t>(y);
    if (y > low) {
      far = SettleFarEdge(ring, uy, far);
      near = SettleNearEdge(ring, uy, near);
    }
    if (y == 0) {
      DrawRow(video, xc, yc, near == 0 && !ring.keepCentre ? 1 : near, far, colour);
    } else {
      DrawRow(video, xc, yc - y, near, far, colour);
      DrawRow(video, xc, yc + y, near, far, colour);
    }
  }
}

}  // namespace

void DrawCircle(VideoMemory& video, int32_t xc, int32_t yc, int32_t radius, uint8_t colour,
                int thickness) {
  if (radius < 0) return;
  const uint64_t r = static_cast<uint64_t>(radius);
  if (thickness == 3) {
    const uint64_t inner = r > 0 ? r - 1 : 0;
    DrawRing(video, xc, yc, Ring{inner * inner, (r + 1) * (r + 1), r == 0},
             static_cast<int64_t>(r) + 1, colour);
  } else if (r == 0) {
    PutPixel(video, xc, yc, colour);
  } else {
    DrawRing(video, xc, yc, Ring{r * r, r * r, false}, static_cast<int64_t>(r), colour);
  }
}

}  // namespace twosets
