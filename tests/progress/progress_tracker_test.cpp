// The program's phases and report rows as a tracker reads them from a whole run's calls.
#include "progress/progress_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/program.h"
#include "devices/virtual/virtual_device.h"

namespace twosets {
namespace {

using P = ProgramPhase;
using Rows = std::vector<std::string>;
using testing::ElementsAre;

// The tracker as the library's one observer for a test's length.
struct BoundTracker : ProgressTracker {
  BoundTracker() { SetGraphObserver(this); }
  ~BoundTracker() override { SetGraphObserver(nullptr); }
};

VirtualDevice& BasicSets(VirtualDevice& device) {
  return device.Click(100, 100)
      .Click(300, 300)
      .Click(150, 200)
      .RightClick()
      .Click(200, 150)
      .Click(400, 250)
      .RightClick();
}

TEST(ProgressTracker, FollowsTheScreensAndReadsEachOnesRows) {
  VirtualDevice device;
  BasicSets(device).Enter().Enter().Enter().Enter();
  BoundTracker tracker;
  std::vector<P> phases;
  int rowChanges = 0;
  tracker.onPhase = [&](P phase) {
    phases.push_back(phase);
    EXPECT_EQ(tracker.Phase(), phase);
    EXPECT_EQ(tracker.Rows(), Rows{});  // a new screen starts with no rows
  };
  tracker.onRows = [&] { ++rowChanges; };
  std::vector<std::pair<P, Rows>> atEnter;
  device.onEnterKey = [&](const VideoMemory&) {
    atEnter.emplace_back(tracker.Phase(), tracker.Rows());
  };
  ASSERT_EQ(RunProgram(device), 0);
  EXPECT_THAT(phases, ElementsAre(P::kFirstEntry, P::kSecondEntry, P::kCircle, P::kNearest,
                                  P::kFarthest, P::kCentroids, P::kClosed));
  ASSERT_EQ(atEnter.size(), 4u);
  EXPECT_EQ(atEnter[0],
            (std::pair<P, Rows>{P::kCircle,
                                {"A 1 = 0", "A 2 = 0", "A 3 = -91", "B 1 = -91", "B 2 = 65"}}));
  EXPECT_EQ(atEnter[3].first, P::kCentroids);
  EXPECT_EQ(atEnter[3].second,
            (Rows{"A 1 = 141", "A 2 = 59", "A 3 = 91", "B 1 = 41", "B 2 = -159"}));
  // Each row begins with its "D" and gains its number, "=" and value: four changes a row, the
  // second set's marked values one more.
  EXPECT_GE(rowChanges, 4 * 5 * 4);
  const std::vector<ReportScreen> screens = tracker.Screens();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(
      screens[1],
      (ReportScreen{"nearest", {"A 1 = 0", "A 2 = 0", "A 3 = 35", "B 1 = -35", "B 2 = -106"}}));
  EXPECT_EQ(tracker.Rows(), Rows{});  // closed: no screen shown
}

TEST(ProgressTracker, StaysWhereARunEnds) {
  const auto endsAt = [](VirtualDevice& device) {
    BoundTracker tracker;
    RunProgram(device);
    return tracker.Phase();
  };
  VirtualDevice inEntry;
  inEntry.Click(100, 100).Close();
  EXPECT_EQ(endsAt(inEntry), P::kFirstEntry);
  VirtualDevice onScreen;
  BasicSets(onScreen).Enter().Break();
  EXPECT_EQ(endsAt(onScreen), P::kNearest);
  VirtualDevice noDisplay(VirtualDevice::Options{.display = false});
  EXPECT_EQ(endsAt(noDisplay), P::kFirstEntry);
}

TEST(ProgramPhase, NamesAndNumbers) {
  EXPECT_EQ(ScreenName(P::kFarthest), "farthest");
  EXPECT_EQ(ScreenName(P::kSecondEntry), "");
  EXPECT_EQ(ScreenNumber(P::kCircle), 1);
  EXPECT_EQ(ScreenNumber(P::kCentroids), kAnalysisScreenCount);
  EXPECT_EQ(ScreenNumber(P::kClosed), 0);
  EXPECT_EQ(PhaseName(P::kNearest), "the nearest-pair screen");
}

}  // namespace
}  // namespace twosets
