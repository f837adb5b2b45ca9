// The analysis screens and the report rows they share.
#pragma once
#include <cstdint>

#include "analysis/report_layout.h"

namespace twosets {

// The circle around the first set, both sets, every point's distance to the circle and its ray.
void CircleScreen();

// Pair screen Mode (1 nearest pair, 2 farthest pair, 3 centroids): the joining segment, the
// separator, every point's foot on it and its distance from it.
void PairScreen();

// Writes "D", the point's number and "=" of the row for point k, shifted right by offset.
void WriteRowHead(int16_t offset, int16_t k);

// Converts a value into NumberText and writes it with its top-left corner at (x, y).
void WriteNumber(int16_t x, int16_t y, int32_t value);

// The y of the row for point k.
int16_t RowY(int16_t k);

}  // namespace twosets
