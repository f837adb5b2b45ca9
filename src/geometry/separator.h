// A pair's separator: the join line, the bisector, its ends, and the part of it on the screen.
#pragma once
#include <cstdint>

#include "geometry/types.h"

namespace twosets {

// Writes the line through P and Q, their separator (left as it was for a horizontal join line),
// and the two ends between which the separator is drawn; P and Q may come in either order.
void SeparatorLine(PointRec P, PointRec Q, LineRec& JoinLine, LineRec& SepLine, PointRec& LineStart,
                   PointRec& LineEnd);

// Cuts the segment From-To to its part within [0, MaxX] x [0, MaxY], computed exactly, with the
// cut ends rounded to the nearest pixel; false (and both left alone) when no part lies there.
bool ClipToScreen(PointRec& From, PointRec& To, int32_t MaxX, int32_t MaxY);

}  // namespace twosets
