// The words of each phase for the window title and the page's status line.
#include "progress/phase_title.h"

namespace twosets {

std::string_view PhaseTitle(ProgramPhase phase, PointingBy pointing) {
  // Pointing alters only the two entry titles; the analysis screens ask for Enter either way. The
  // views returned refer to string literals, so they stay valid after the call.
  const bool touch = pointing == PointingBy::kTouch;
  switch (phase) {
    case ProgramPhase::kFirstEntry:
      return touch ? "TwoSets — first set (white): tap to add points, End set to end"
                   : "TwoSets — first set (white): click to add points, right-click to end";
    case ProgramPhase::kSecondEntry:
      return touch ? "TwoSets — second set (magenta): tap to add points, End set to end"
                   : "TwoSets — second set (magenta): click to add points, right-click to end";
    case ProgramPhase::kCircle:
      // The place and the total are written out here, so a change in the order or number of
      // screens must be made by hand in these four titles as well as in the enumeration.
      return "TwoSets — circle (1 of 4): press Enter";
    case ProgramPhase::kNearest:
      return "TwoSets — nearest pair (2 of 4): press Enter";
    case ProgramPhase::kFarthest:
      return "TwoSets — farthest pair (3 of 4): press Enter";
    case ProgramPhase::kCentroids:
      return "TwoSets — centroids (4 of 4): press Enter";
    // Listed by name instead of under a default, so the switch covers every phase.
    case ProgramPhase::kStartUp:
    case ProgramPhase::kClosed:
      break;
  }
  return "TwoSets";
}

}  // namespace twosets
