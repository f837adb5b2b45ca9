// Graphics start-up and the plot frame on which the points are placed.
#pragma once
#include <cstdint>

namespace twosets {

// The pointer window set for the point entry, in screen pixels; fixed, whatever the screen size.
inline constexpr int16_t kPointerLeft = 30;
inline constexpr int16_t kPointerTop = 30;
inline constexpr int16_t kPointerRight = 610;
inline constexpr int16_t kPointerBottom = 450;

// Brings up the graphics screen, resets the mouse driver again and confines the pointer to the
// plot area; when graphics cannot start, writes the error line and ends with exit code 1.
void InitGraphics();

// Draws the axes with their arrow heads, the 50-pixel grid and the tick labels; leaves colour 15.
void DrawAxes();

}  // namespace twosets
