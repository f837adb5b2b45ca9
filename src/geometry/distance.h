// The integer distance and the rounded-down midpoint of two screen points.
#pragma once
#include <cstdint>

#include "geometry/types.h"

namespace twosets {

// The Euclidean distance of (X1, Y1) and (X2, Y2) with its fractional part cut off.
int32_t Distance(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

// Writes into M the midpoint of (X1, Y1) and (X2, Y2), each coordinate rounded down.
void Midpoint(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, PointRec& M);

}  // namespace twosets
