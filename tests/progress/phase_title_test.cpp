// The words of each phase: a touch screen is told to tap and to use End set, and only while a set
// is entered; every other phase reads the same whatever the pointing.
#include "progress/phase_title.h"

#include <gtest/gtest.h>

#include <string>

namespace twosets {
namespace {

TEST(PhaseTitle, ByTouchOnlyTheEntriesSayToTapAndToUseEndSet) {
  const struct {
    ProgramPhase phase;
    const char* touch;
  } cases[] = {
      {ProgramPhase::kStartUp, "TwoSets"},
      {ProgramPhase::kFirstEntry, "TwoSets — first set (white): tap to add points, End set to end"},
      {ProgramPhase::kSecondEntry,
       "TwoSets — second set (magenta): tap to add points, End set to end"},
      {ProgramPhase::kCircle, "TwoSets — circle (1 of 4): press Enter"},
      {ProgramPhase::kNearest, "TwoSets — nearest pair (2 of 4): press Enter"},
      {ProgramPhase::kFarthest, "TwoSets — farthest pair (3 of 4): press Enter"},
      {ProgramPhase::kCentroids, "TwoSets — centroids (4 of 4): press Enter"},
      {ProgramPhase::kClosed, "TwoSets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.touch);
    EXPECT_EQ(PhaseTitle(c.phase, PointingBy::kTouch), c.touch);
    std::string mouse(c.touch);
    const std::string tap = "tap to add points, End set to end";
    if (const size_t at = mouse.find(tap); at != std::string::npos) {
      mouse.replace(at, tap.size(), "click to add points, right-click to end");
    }
    EXPECT_EQ(PhaseTitle(c.phase), mouse);
  }
}

}  // namespace
}  // namespace twosets
