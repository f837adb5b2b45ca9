// The pair screens: nearest pair, farthest pair and centroids, with separator, feet and rows.
#include "analysis/screens.h"
#include "analysis/set_colours.h"
#include "analysis/state.h"
#include "geometry/distance.h"
#include "geometry/foot.h"
#include "geometry/separator.h"
#include "graphics/graph.h"
#include "platform/real.h"
#include "platform/wrap.h"
#include "screen/point_entry.h"

namespace twosets {
namespace {

// Nearest (Mode 1) or farthest (Mode 2) pair; on equal distances the pair met first stays.
void SearchPair(bool nearest) {
  State.BestDist = nearest ? 1000000 : 0;
  for (State.I = 1; State.I <= State.CountA; State.I = Add16(State.I, 1)) {
    for (State.J = 1; State.J <= State.CountB; State.J = Add16(State.J, 1)) {
      const PointRec& a = State.SetA[State.I];
      const PointRec& b = State.SetB[State.J];
      State.Radius = Distance(a.X, a.Y, b.X, b.Y);
      if (nearest ? State.Radius < State.BestDist : State.Radius > State.BestDist) {
        State.BestDist = State.Radius;
        State.BestI = State.I;
        State.BestJ = State.J;
      }
    }
  }
}

void SumPoints(const PointList& list, int16_t count, PointRec& sum) {
  sum = PointRec{};
  for (State.I = 1; State.I <= count; State.I = Add16(State.I, 1)) {
    sum.X = Add32(sum.X, list[State.I].X);
    sum.Y = Add32(sum.Y, list[State.I].Y);
  }
}

// An empty set has no mean: its sum (0, 0) stays, and nothing is divided by its count of 0.
void DivideSum(PointRec& sum, int16_t count) {
  if (count == 0) return;
  sum.X = Trunc(Real(sum.X) / Real(count));
  sum.Y = Trunc(Real(sum.Y) / Real(count));
}

void FindCentroids() {
  SumPoints(State.SetA, State.CountA, State.CentroidA);
  SumPoints(State.SetB, State.CountB, State.CentroidB);
  DivideSum(State.CentroidA, State.CountA);
  DivideSum(State.CentroidB, State.CountB);
}

// The screen's pair: P from the first set (or its centroid), Q from the second.
void ThePair(PointRec& p, PointRec& q) {
  if (State.Mode == 3) {
    p = State.CentroidA;
    q = State.CentroidB;
  } else {
    p = State.SetA[State.BestI];
    q = State.SetB[State.BestJ];
  }
}

// The foot of pt on the separator of p and q, into Center.
void FindFoot(const PointRec& pt, const PointRec& p, const PointRec& q) {
  if (p.X == q.X) {
    // The separator is the horizontal line y = M.Y, at the height of both its ends.
    State.Center = PointRec{pt.X, State.LineStart.Y};
  } else if (p.Y == q.Y) {
    // The separator is the vertical line x = M.X, at the x of both its ends; SepLine does not
    // hold it, and an older SepLine would put the foot on an older line.
    State.Center = PointRec{State.LineStart.X, pt.Y};
  } else {
    FootOnSeparator(pt, State.JoinLine, State.SepLine, State.Center);
  }
}

// The separator between its ends, cut to the screen first: the ends can lie far outside the
// 16 bits that Line takes.
void DrawSeparator() {
  PointRec from = State.LineStart;
  PointRec to = State.LineEnd;
  const int32_t maxX = GetMaxX();  // asked in a fixed order, so every build traces alike
  const int32_t maxY = GetMaxY();
  if (ClipToScreen(from, to, maxX, maxY)) {
    Line(Low16(from.X), Low16(from.Y), Low16(to.X), Low16(to.Y));
  }
}

// The foot segment and the distance of a first-set point; never a mark.
void ReportFirstSetPoint(const PointRec& pt, const PointRec& p, const PointRec& q) {
  FindFoot(pt, p, q);
  SetColor(4);
  Line(Low16(State.Center.X), Low16(State.Center.Y), Low16(pt.X), Low16(pt.Y));
  SetColor(15);
  State.BestDist = Distance(State.Center.X, State.Center.Y, pt.X, pt.Y);
  WriteNumber(kValueColumn, RowY(State.I), State.BestDist);
}

// The foot segment and the distance of a second-set point, after a "-" unless the point
// coincides with its foot or lies straight above or straight left of it.
void ReportSecondSetPoint(const PointRec& pt, const PointRec& p, const PointRec& q) {
  FindFoot(pt, p, q);
  SetColor(14);
  Line(Low16(State.Center.X), Low16(State.Center.Y), Low16(pt.X), Low16(pt.Y));
  SetColor(kSecondSetColour);
  State.BestDist = Distance(State.Center.X, State.Center.Y, pt.X, pt.Y);
  const PointRec& f = State.Center;
  const bool mark = pt.X > f.X || pt.Y > f.Y || (pt.X < f.X && pt.Y < f.Y);
  const int16_t y = RowY(State.I);
  if (mark) OutTextXY(Add16(State.ColumnOffset, kValueColumn), y, "-");
  WriteNumber(Add16(State.ColumnOffset, mark ? kMarkedValueColumn : kValueColumn), y,
              State.BestDist);
}

}  // namespace

void PairScreen() {
  if (State.Mode == 3) {
    FindCentroids();
  } else {
    SearchPair(State.Mode == 1);
  }
  // With an empty set there is no pair: no joining segment, separator or feet, and the rows of
  // the other set show no value.
  const bool paired = State.CountA > 0 && State.CountB > 0;
  PointRec p;
  PointRec q;
  if (paired) ThePair(p, q);

  ClearDevice();
  SetColor(15);
  DrawPoints(State.SetA, State.CountA);
  SetColor(kSecondSetColour);
  DrawPoints(State.SetB, State.CountB);
  SetColor(2);
  SetLineStyle(SolidLn, 0, ThickWidth);
  if (paired) {
    Line(Low16(p.X), Low16(p.Y), Low16(q.X), Low16(q.Y));
    SeparatorLine(p, q, State.JoinLine, State.SepLine, State.LineStart, State.LineEnd);
    SetColor(3);
    DrawSeparator();
  }
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(15);

  for (State.I = 1; State.I <= State.CountA; State.I = Add16(State.I, 1)) {
    WriteRowHead(0, State.I);
    if (paired) ReportFirstSetPoint(State.SetA[State.I], p, q);
  }
  SetColor(kSecondSetColour);
  State.ColumnOffset = kSecondColumn;
  for (State.I = 1; State.I <= State.CountB; State.I = Add16(State.I, 1)) {
    WriteRowHead(State.ColumnOffset, State.I);
    if (paired) ReportSecondSetPoint(State.SetB[State.I], p, q);
  }
}

}  // namespace twosets
