// The integer distance and the rounded-down midpoint of two screen points.
#include "geometry/distance.h"

#include <utility>

#include "platform/real.h"
#include "platform/wrap.h"

namespace twosets {

int32_t Distance(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const int32_t dX = Sub32(X1, X2);
  const int32_t dY = Sub32(Y1, Y2);
  const int32_t s = Add32(Mul32(dX, dX), Mul32(dY, dY));
  return Trunc(Sqrt(Real(s)));
}

void Midpoint(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, PointRec& M) {
  // The larger coordinate goes first, so the halved difference is never negative and the
  // midpoint rounds toward the smaller coordinate.
  if (X1 < X2) std::swap(X1, X2);
  if (Y1 < Y2) std::swap(Y1, Y2);
  M.X = Add32(X2, Trunc(Real(Sub16(X1, X2)) / Real(2)));
  M.Y = Add32(Y2, Trunc(Real(Sub16(Y1, Y2)) / Real(2)));
}

}  // namespace twosets
