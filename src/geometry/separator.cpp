// A pair's separator: the join line, the bisector, its ends, and the part of it on the screen.
#include "geometry/separator.h"

#include "geometry/distance.h"
#include "graphics/graph.h"
#include "platform/real.h"
#include "platform/wrap.h"

namespace twosets {
namespace {

__extension__ typedef __int128 Int128;

// A parameter along a segment as an exact fraction; the denominator is positive.
struct Fraction {
  Int128 num;
  Int128 den;
};

bool Less(const Fraction& a, const Fraction& b) { return a.num * b.den < b.num * a.den; }

// The quotient rounded to the nearest integer, halves away from zero; den > 0.
Int128 RoundedQuotient(Int128 num, Int128 den) {
  Int128 quotient = num / den;
  const Int128 remainder = num % den;
  const Int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
  if (twice >= den) quotient += num < 0 ? -1 : 1;
  return quotient;
}

// Narrows the range [low, high] of the parameter t by the condition p * t <= q; false when the
// condition holds for no t.
bool Narrow(Int128 p, Int128 q, Fraction& low, Fraction& high) {
  if (p == 0) return q >= 0;
  if (p < 0) {
    const Fraction bound{-q, -p};
    if (Less(low, bound)) low = bound;
  } else {
    const Fraction bound{q, p};
    if (Less(bound, high)) high = bound;
  }
  return true;
}

// The point at t, each coordinate rounded to the nearest integer (halves upward, the same from
// either end); it lies inside the rectangle, so it fits 32 bits.
PointRec PointAt(PointRec from, Int128 dx, Int128 dy, const Fraction& t) {
  return PointRec{static_cast<int32_t>(RoundedQuotient(from.X * t.den + t.num * dx, t.den)),
                  static_cast<int32_t>(RoundedQuotient(from.Y * t.den + t.num * dy, t.den))};
}

// A separator that descends to the right and crosses x = 0 between y = -1 and y = its slope keeps
// both first-choice ends next to the top-left corner, which would draw only a dot or a stub there;
// its ends become where the line enters and leaves the screen, so all of it that shows is drawn.
void SpanCornerSeparator(const LineRec& SepLine, PointRec& LineStart, PointRec& LineEnd) {
  // It enters through the left edge when it crosses x = 0 on or below the top edge, else through
  // the top edge, and those are the first-choice ends already computed.
  const PointRec entry = SepLine.Intercept < Real(0) ? LineEnd : LineStart;
  PointRec exit;
  exit.X = Trunc((Real(GetMaxY()) - SepLine.Intercept) / SepLine.Slope);
  exit.Y = GetMaxY();
  if (exit.X > GetMaxX()) {  // it reaches the right edge above the bottom edge
    exit.X = GetMaxX();
    exit.Y = Trunc(Real(GetMaxX()) * SepLine.Slope + SepLine.Intercept);
  }
  LineStart = entry;
  LineEnd = exit;
}

}  // namespace

void SeparatorLine(PointRec P, PointRec Q, LineRec& JoinLine, LineRec& SepLine, PointRec& LineStart,
                   PointRec& LineEnd) {
  PointRec m;
  if (P.X == Q.X) {
    // A vertical join line (P = Q included) has no slope to divide by. The separator is then the
    // horizontal line through the midpoint, slope 0, drawn from the left edge to the right edge;
    // the join line has no LineRec form and is written as zeros.
    Midpoint(Low16(P.X), Low16(P.Y), Low16(Q.X), Low16(Q.Y), m);
    JoinLine = LineRec{};
    SepLine.Intercept = Real(m.Y);
    SepLine.Slope = Real();
    LineStart = PointRec{0, m.Y};
    LineEnd = PointRec{GetMaxX(), m.Y};
    return;
  }
  JoinLine.Slope = Real(Sub32(Q.Y, P.Y)) / Real(Sub32(Q.X, P.X));
  JoinLine.Intercept = Real(Sub32(Mul32(Q.X, P.Y), Mul32(P.X, Q.Y))) / Real(Sub32(Q.X, P.X));
  Midpoint(Low16(P.X), Low16(P.Y), Low16(Q.X), Low16(Q.Y), m);
  if (JoinLine.Slope.IsZero()) {
    // The vertical separator x = M.X has no LineRec form: SepLine keeps what it held.
    LineStart = PointRec{m.X, 0};
    LineEnd = PointRec{m.X, GetMaxY()};
    return;
  }
  SepLine.Slope = Real(-1) / JoinLine.Slope;
  SepLine.Intercept = Real(m.Y) - Real(m.X) * SepLine.Slope;
  // First the crossings with the left edge's line and the top edge's line; each moves to the
  // opposite edge's line when it lies above or left of the screen.
  LineStart = PointRec{0, Trunc(SepLine.Intercept)};
  LineEnd = PointRec{Trunc(-SepLine.Intercept / SepLine.Slope), 0};
  bool moved = false;
  if (LineStart.Y < 0) {
    LineStart.X = Trunc((Real(GetMaxY()) - SepLine.Intercept) / SepLine.Slope);
    LineStart.Y = GetMaxY();
    moved = true;
  }
  if (LineEnd.X < 0) {
    LineEnd.X = GetMaxX();
    LineEnd.Y = Trunc(Real(GetMaxX()) * SepLine.Slope + SepLine.Intercept);
    moved = true;
  }
  if (!moved && SepLine.Slope > Real(0)) SpanCornerSeparator(SepLine, LineStart, LineEnd);
}

bool ClipToScreen(PointRec& From, PointRec& To, int32_t MaxX, int32_t MaxY) {
  // Liang-Barsky over exact fractions: the segment is From + t * (To - From), 0 <= t <= 1.
  const Int128 dx = Int128{To.X} - From.X;
  const Int128 dy = Int128{To.Y} - From.Y;
  Fraction low{0, 1};
  Fraction high{1, 1};
  if (!Narrow(-dx, Int128{From.X}, low, high) || !Narrow(dx, Int128{MaxX} - From.X, low, high) ||
      !Narrow(-dy, Int128{From.Y}, low, high) || !Narrow(dy, Int128{MaxY} - From.Y, low, high) ||
      Less(high, low)) {
    return false;
  }
  const PointRec start = PointAt(From, dx, dy, low);
  const PointRec end = PointAt(From, dx, dy, high);
  From = start;
  To = end;
  return true;
}

}  // namespace twosets
