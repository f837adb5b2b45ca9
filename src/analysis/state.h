// The program-wide analysis state: the two point sets and every value derived from them.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/types.h"

namespace twosets {

// Every item starts at zero in each run of the program.
struct DriverState {
  PointList SetA;
  int16_t CountA = 0;
  PointList SetB;
  int16_t CountB = 0;
  int16_t MinX = 0;  // the first set's bounding box
  int16_t MaxX = 0;
  int16_t MinY = 0;
  int16_t MaxY = 0;
  PointRec Center;       // the circle's centre; on the pair screens the foot of the point reported
  int32_t Radius = 0;    // the circle's radius; in the pair searches the distance under test
  int32_t BestDist = 0;  // the value reported; in the pair searches the best distance so far
  int16_t BestI = 0;     // the chosen pair, kept from one search to the next
  int16_t BestJ = 0;
  PointRec CentroidA;
  PointRec CentroidB;
  LineRec JoinLine;
  LineRec SepLine;  // kept when a pair with equal Y leaves it unwritten
  PointRec LineStart;
  PointRec LineEnd;
  int16_t ColumnOffset = 0;
  int16_t Mode = 0;
  int16_t I = 0;
  int16_t J = 0;
  std::string NumberText;
};

extern DriverState State;

}  // namespace twosets
