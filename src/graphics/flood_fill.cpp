// Flood fill: a scanline fill with an explicit stack of filled runs, never recursive.
#include <cstdint>
#include <vector>

#include "graphics/painter.h"

namespace twosets {
namespace {

// A filled run of one row whose neighbouring rows are still to be scanned.
struct Run {
  int16_t y, left, right;
};

constexpr int kWordsPerRow = kScreenWidth / 64;
static_assert(kScreenWidth % 64 == 0);

// Each run is filled as soon as it is found and pushed once, so every pixel is written once and
// the stack never holds more runs than the area has (at most half the screen's pixels).
// When the fill colour differs from the border colour, filled pixels look like unfilled ones
// (and pixels may already have the fill colour), so a bitmap records what has been filled.
template <bool kTrackFilled>
class Filler {
 public:
  Filler(VideoMemory& video, uint8_t border, uint8_t fill)
      : video_(video), border_(border), fill_(fill) {
    if constexpr (kTrackFilled) filled_.assign(kWordsPerRow * kScreenHeight, 0);
    runs_.reserve(4 * kScreenHeight);
  }

  void Fill(int x, int y) {
    FillRunThrough(x, y);
    while (!runs_.empty()) {
      const Run run = runs_.back();
      runs_.pop_back();
      ScanRow(run, run.y - 1);
      ScanRow(run, run.y + 1);
    }
  }

 private:
  bool Open(int x, int y) const {
    if (video_.At(x, y) == border_) return false;
    if constexpr (kTrackFilled) {
      return (filled_[Word(x, y)] & Bit(x)) == 0;
    } else {
      return true;  // filled pixels have the border colour
    }
  }

  void Mark(int x, int y) {
    PutPixel(video_, x, y, fill_);
    if constexpr (kTrackFilled) filled_[Word(x, y)] |= Bit(x);
  }

  // Fills the maximal open run of row y through the open pixel x; returns its right end.
  int FillRunThrough(int x, int y) {
    int left = x, right = x;
    while (left > 0 && Open(left - 1, y)) --left;
    while (right < kScreenWidth - 1 && Open(right + 1, y)) ++right;
    for (int i = left; i <= right; ++i) Mark(i, y);
    runs_.push_back(
        Run{static_cast<int16_t>(y), static_cast<int16_t>(left), static_cast<int16_t>(right)});
    return right;
  }

  // Fills every open run of row y that touches the run from above or below.
  void ScanRow(const Run& run, int y) {
    if (y < 0 || y >= kScreenHeight) return;
    for (int x = run.left; x <= run.right; ++x) {
      if (Open(x, y)) x = FillRunThrough(x, y) + 1;  // the pixel after a run is closed
    }
  }

  static size_t Word(int x, int y) { return static_cast<size_t>(y * kWordsPerRow + x / 64); }
  static uint64_t Bit(int x) { return uint64_t{1} << (x % 64); }

  VideoMemory& video_;
  uint8_t border_, fill_;
  std::vector<uint64_t> filled_;
  std::vector<Run> runs_;
};

}  // namespace

void FloodFill(VideoMemory& video, int32_t x, int32_t y, uint8_t border, uint8_t fill) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  if (video.At(x, y) == border) return;
  if (fill == border) {
    Filler<false>(video, border, fill).Fill(x, y);
  } else {
    Filler<true>(video, border, fill).Fill(x, y);
  }
}

}  // namespace twosets
