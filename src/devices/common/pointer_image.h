// The mouse pointer's image, which every device that shows the screen draws over it.
#pragma once

namespace twosets {

// 'X' black outline, '.' white, blank transparent; the hot spot is the top-left pixel.
// One row of the image a line, so that its shape shows.
// clang-format off
inline constexpr const char* kPointerImage[] = {
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.....XXXXX ",
    "X..X..X     ",
    "X.X X..X    ",
    "XX  X..X    ",
    "X    X..X   ",
    "     X..X   ",
    "      XX    ",
};
// clang-format on
inline constexpr int kPointerWidth = 12;
inline constexpr int kPointerHeight = sizeof kPointerImage / sizeof kPointerImage[0];

}  // namespace twosets
