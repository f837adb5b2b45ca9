// The perpendicular bisector of a pair of points, where it meets the screen's edges, and the part
// of it that lies on the screen.
#pragma once
#include <cstdint>

#include "geometry/types.h"

namespace twosets {

// Writes the line through P and Q, their separator (unless P and Q share a Y and not an X), and
// the two ends between which the separator is drawn; P and Q may be given in either order.
void SeparatorLine(PointRec P, PointRec Q, LineRec& JoinLine, LineRec& SepLine, PointRec& LineStart,
                   PointRec& LineEnd);

// Cuts the segment From-To to its part within [0, MaxX] x [0, MaxY], computed exactly, with the
// cut ends rounded to the nearest pixel; false (and both left alone) when no part lies there.
bool ClipToScreen(PointRec& From, PointRec& To, int32_t MaxX, int32_t MaxY);

}  // namespace twosets
