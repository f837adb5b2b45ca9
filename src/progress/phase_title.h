// The words that tell the user where the program is and what to do next: the desktop window's
// title and the page's status line.
#pragma once
#include <string_view>

#include "progress/phase.h"

namespace twosets {

// "TwoSets — first set (white): click to add points, right-click to end", "TwoSets — circle
// (1 of 4): press Enter", ...; plain "TwoSets" before graphics start and after they close.
std::string_view PhaseTitle(ProgramPhase phase);

}  // namespace twosets
