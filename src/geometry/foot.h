// The foot of a point on the separator of a pair.
#pragma once
#include "geometry/types.h"

namespace twosets {

// Writes into Foot where the line through Pt parallel to JoinLine meets SepLine; both lines must
// have different slopes.
void FootOnSeparator(PointRec Pt, LineRec JoinLine, LineRec SepLine, PointRec& Foot);

}  // namespace twosets
