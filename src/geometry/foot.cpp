// The foot of a point on the separator of a pair.
#include "geometry/foot.h"

#include "platform/real.h"

namespace twosets {

void FootOnSeparator(PointRec Pt, LineRec JoinLine, LineRec SepLine, PointRec& Foot) {
  // The parallel to the join line through Pt takes the join line's place in this copy.
  JoinLine.Intercept = Real(Pt.Y) - Real(Pt.X) * JoinLine.Slope;
  const Real x = (JoinLine.Intercept - SepLine.Intercept) / (SepLine.Slope - JoinLine.Slope);
  Foot.X = Trunc(x);
  // The foot's y comes from the separator's equation with the untruncated x.
  Foot.Y = Trunc(x * SepLine.Slope + SepLine.Intercept);
}

}  // namespace twosets
