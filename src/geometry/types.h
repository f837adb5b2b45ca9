// The shared types of the plane geometry: screen points, point lists and straight lines.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <ostream>

#include "platform/real.h"

namespace twosets {

// A point of the graphics screen in pixels: origin top left, X to the right, Y downwards.
struct PointRec {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const PointRec&, const PointRec&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const PointRec& p) {
  return out << "(" << p.X << ", " << p.Y << ")";
}

inline constexpr int16_t kMaxPoints = 100;

// Up to 100 points, indexed from 1; the count is kept apart by the owner.
struct PointList {
  std::array<PointRec, kMaxPoints> Items{};

  PointRec& operator[](int16_t index) {
    assert(index >= 1 && index <= kMaxPoints);
    return Items[static_cast<size_t>(index - 1)];
  }
  const PointRec& operator[](int16_t index) const {
    assert(index >= 1 && index <= kMaxPoints);
    return Items[static_cast<size_t>(index - 1)];
  }
};

// A non-vertical straight line y = Slope * x + Intercept in screen coordinates.
struct LineRec {
  Real Intercept;
  Real Slope;
};

}  // namespace twosets
