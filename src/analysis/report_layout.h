// Where the report rows of the analysis screens stand: what writes them and what reads them back.
#pragma once
#include <cstdint>

namespace twosets {

// Row k stands at y = k * kRowHeight.
inline constexpr int16_t kRowHeight = 15;
inline constexpr int16_t kSecondColumn = 80;
// Where a row's items stand, for the first set; the second set's stand kSecondColumn further
// right. A marked value follows its "-" mark one character later.
inline constexpr int16_t kHeadColumn = 5;
inline constexpr int16_t kNumberColumn = 14;
inline constexpr int16_t kEqualsColumn = 33;
inline constexpr int16_t kValueColumn = 43;
inline constexpr int16_t kMarkedValueColumn = 51;

}  // namespace twosets
