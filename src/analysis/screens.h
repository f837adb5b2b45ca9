// The analysis screens and the report rows they share.
#pragma once
#include <cstdint>

namespace twosets {

// The circle around the first set, both sets, every point's distance to the circle and its ray.
void CircleScreen();

// Pair screen Mode (1 nearest pair, 2 farthest pair, 3 centroids): the joining segment, the
// separator, every point's foot on it and its distance from it.
void PairScreen();

inline constexpr int16_t kRowHeight = 15;
inline constexpr int16_t kSecondColumn = 80;
// Where a row's items stand, for the first set; the second set's stand kSecondColumn further
// right. A marked value follows its "-" mark one character later.
inline constexpr int16_t kHeadColumn = 5;
inline constexpr int16_t kNumberColumn = 14;
inline constexpr int16_t kEqualsColumn = 33;
inline constexpr int16_t kValueColumn = 43;
inline constexpr int16_t kMarkedValueColumn = 51;

// Writes "D", the point's number and "=" of the row for point k, shifted right by offset.
void WriteRowHead(int16_t offset, int16_t k);

// Converts a value into NumberText and writes it with its top-left corner at (x, y).
void WriteNumber(int16_t x, int16_t y, int32_t value);

// The y of the row for point k.
int16_t RowY(int16_t k);

}  // namespace twosets
