// The names of the program's phases.
#include "progress/phase.h"

namespace twosets {

// Relies on the declaration order of ProgramPhase: the analysis screens stand side by side from
// kCircle to kCentroids, so an enumerator placed between them would count as a screen too.
bool IsAnalysisScreen(ProgramPhase phase) {
  return phase >= ProgramPhase::kCircle && phase <= ProgramPhase::kCentroids;
}

int ScreenNumber(ProgramPhase phase) {
  if (!IsAnalysisScreen(phase)) return 0;
  // Counts from kCircle, with 1 added so that 0 stays free for the other phases: kNearest gives 4
  // - 3 + 1 = 2.
  return static_cast<int>(phase) - static_cast<int>(ProgramPhase::kCircle) + 1;
}

std::string_view ScreenName(ProgramPhase phase) {
  switch (phase) {
    case ProgramPhase::kCircle:
      return "circle";
    case ProgramPhase::kNearest:
      return "nearest";
    case ProgramPhase::kFarthest:
      return "farthest";
    case ProgramPhase::kCentroids:
      return "centroids";
    default:
      return "";
  }
}

std::string_view PhaseName(ProgramPhase phase) {
  switch (phase) {
    case ProgramPhase::kStartUp:
      return "start-up";
    case ProgramPhase::kFirstEntry:
      return "the first set's entry";
    case ProgramPhase::kSecondEntry:
      return "the second set's entry";
    case ProgramPhase::kCircle:
      return "the circle screen";
    case ProgramPhase::kNearest:
      return "the nearest-pair screen";
    case ProgramPhase::kFarthest:
      return "the farthest-pair screen";
    case ProgramPhase::kCentroids:
      return "the centroids screen";
    case ProgramPhase::kClosed:
      return "shut-down";
  }
  // Each enumerator returns above, so only a value cast from outside the enumeration gets here.
  return "";
}

}  // namespace twosets
