// The circle screen: the circle around the first set, and every point's distance to it.
#include "analysis/screens.h"
#include "analysis/set_colours.h"
#include "analysis/state.h"
#include "geometry/distance.h"
#include "geometry/ray.h"
#include "graphics/graph.h"
#include "platform/real.h"
#include "platform/wrap.h"
#include "screen/point_entry.h"

namespace twosets {
namespace {

void FindBoundingBox() {
  State.MinX = 1000;
  State.MaxX = 0;
  State.MinY = 1000;
  State.MaxY = 0;
  // The four tests are independent, so the first point sets all four bounds.
  for (State.I = 1; State.I <= State.CountA; State.I = Add16(State.I, 1)) {
    const PointRec& p = State.SetA[State.I];
    if (p.X < State.MinX) State.MinX = Low16(p.X);
    if (p.X > State.MaxX) State.MaxX = Low16(p.X);
    if (p.Y < State.MinY) State.MinY = Low16(p.Y);
    if (p.Y > State.MaxY) State.MaxY = Low16(p.Y);
  }
}

// The middle of the range: the half difference is added before the sum is truncated.
int32_t Middle(int16_t low, int16_t high) {
  const Real half = Real(Sub16(high, low)) / Real(2);
  return Trunc(Real(low) + half);
}

// One report row: "D", the number, "=", the point's distance to the circle, then its ray.
void ReportPoint(const PointRec& p, int16_t offset, int16_t rayColour, int16_t rowColour) {
  WriteRowHead(offset, State.I);
  State.BestDist = Distance(State.Center.X, State.Center.Y, p.X, p.Y);
  State.BestDist = Sub32(State.BestDist, State.Radius);
  WriteNumber(Add16(offset, kValueColumn), RowY(State.I), State.BestDist);
  SetColor(rayColour);
  // A point on the centre keeps its row (value -Radius) but has no ray to draw.
  DrawRayToCircle(p, State.Center, State.Radius);
  SetColor(rowColour);
}

}  // namespace

void CircleScreen() {
  FindBoundingBox();
  State.Center.X = Middle(State.MinX, State.MaxX);
  State.Center.Y = Middle(State.MinY, State.MaxY);
  State.Radius = Distance(State.Center.X, State.Center.Y, State.MinX, State.MinY);

  ClearDevice();
  SetColor(2);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Circle(Low16(State.Center.X), Low16(State.Center.Y), Low16(State.Radius));
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(15);
  DrawPoints(State.SetA, State.CountA);
  SetColor(kSecondSetColour);
  DrawPoints(State.SetB, State.CountB);
  SetColor(15);

  for (State.I = 1; State.I <= State.CountA; State.I = Add16(State.I, 1)) {
    ReportPoint(State.SetA[State.I], 0, 4, 15);
  }
  SetColor(kSecondSetColour);
  State.ColumnOffset = kSecondColumn;
  for (State.I = 1; State.I <= State.CountB; State.I = Add16(State.I, 1)) {
    ReportPoint(State.SetB[State.I], State.ColumnOffset, 14, kSecondSetColour);
  }
}

}  // namespace twosets
