// The segment from a point to a circle along the ray from the circle's centre.
#include "geometry/ray.h"

#include "geometry/distance.h"
#include "graphics/graph.h"
#include "platform/real.h"
#include "platform/wrap.h"

namespace twosets {

void DrawRayToCircle(PointRec Pt, PointRec Center, int32_t Radius) {
  const int32_t d = Distance(Pt.X, Pt.Y, Center.X, Center.Y);
  // A point on the centre gives the ray no direction (and the ratio a zero divisor): no segment.
  if (d == 0) return;
  // The ratio uses the truncated distance, so the end lies on the circle or just beyond it.
  const Real k = Real(Radius) / Real(d);
  const int32_t endX = Add32(Trunc(Real(Sub32(Pt.X, Center.X)) * k), Center.X);
  const int32_t endY = Add32(Trunc(Real(Sub32(Pt.Y, Center.Y)) * k), Center.Y);
  Line(Low16(Pt.X), Low16(Pt.Y), Low16(endX), Low16(endY));
}

}  // namespace twosets
