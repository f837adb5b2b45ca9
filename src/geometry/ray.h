// The segment from a point to a circle along the ray from the circle's centre.
#pragma once
#include <cstdint>

#include "geometry/types.h"

namespace twosets {

// Draws, in the current colour and line style, the segment from Pt to where the ray from Center
// through Pt meets the circle of the given radius; draws nothing for Pt = Center.
void DrawRayToCircle(PointRec Pt, PointRec Center, int32_t Radius);

}  // namespace twosets
