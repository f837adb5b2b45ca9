// Where the program is in its fixed order of screens, and how each place is named.
#pragma once
#include <cstdint>
#include <string_view>

namespace twosets {

enum class ProgramPhase : uint8_t {
  kStartUp,      // before graphics are up
  kFirstEntry,   // the first set is clicked
  kSecondEntry,  // the second set is clicked
  kCircle,       // the four analysis screens, in their order
  kNearest,
  kFarthest,
  kCentroids,
  kClosed,  // graphics closed
};

inline constexpr int kAnalysisScreenCount = 4;

bool IsAnalysisScreen(ProgramPhase phase);
// An analysis screen's place, 1 to kAnalysisScreenCount; 0 for the other phases.
int ScreenNumber(ProgramPhase phase);
// An analysis screen's short name, as the report and the screens' pictures name it: "circle",
// "nearest", "farthest", "centroids"; empty for the other phases.
std::string_view ScreenName(ProgramPhase phase);
// The phase as a sentence names it: "the circle screen", "the first set's entry".
std::string_view PhaseName(ProgramPhase phase);

}  // namespace twosets
