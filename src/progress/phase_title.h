// The words that tell the user where the program is and what to do next: the desktop window's
// title and the page's status line.
#pragma once
#include <cstdint>
#include <string_view>

#include "progress/phase.h"

namespace twosets {

// How the user points: a mouse, or a touch screen, which has no right button and ends a set with
// the page's End set button.
enum class PointingBy : uint8_t { kMouse, kTouch };

// "TwoSets — first set (white): click to add points, right-click to end" ("tap to add points, End
// set to end" by touch), "TwoSets — circle (1 of 4): press Enter", ...; plain "TwoSets" before
// graphics start and after they close.
std::string_view PhaseTitle(ProgramPhase phase, PointingBy pointing = PointingBy::kMouse);

}  // namespace twosets
