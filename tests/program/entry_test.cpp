// The point entry as a user meets it: clicks, holds, both buttons, the 100-point bound, waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/program.h"
#include "analysis/state.h"
#include "devices/virtual/virtual_device.h"
#include "mouse/mouse.h"
#include "screen/point_entry.h"
#include "support/call_recorder.h"

namespace twosets {
namespace {

using testing::ElementsAre;

// Runs the program up to the first Enter wait; the entries' results stay in State.
void RunEntries(VirtualDevice& device) {
  // Input is queued on the device and consumed while the program runs, so tests add their clicks
  // before calling this.
  device.Enter().Enter().Enter().Enter();
  // A failed ASSERT here leaves just this helper; the calling test is marked as failed but carries
  // on.
  ASSERT_EQ(RunProgram(device), 0);
}

std::vector<PointRec> Points(const PointList& list, int16_t count) {
  // operator[] counts points from 1, while Items.begin() is already the first point. The count
  // must not be negative or exceed the size of Items.
  return std::vector<PointRec>(list.Items.begin(), list.Items.begin() + count);
}

TEST(PointEntry, ClicksAddNumberedPointsInTheirSetsColours) {
  VirtualDevice device;
  CallRecorder trace;
  // Left clicks add points and each right click closes a set, so two right clicks finish both
  // entries.
  device.Click(100, 120).Click(300, 200).RightClick().Click(400, 60).RightClick();
  RunEntries(device);
  EXPECT_THAT(Points(State.SetA, State.CountA),
              ElementsAre(PointRec{100, 120}, PointRec{300, 200}));
  EXPECT_THAT(Points(State.SetB, State.CountB), ElementsAre(PointRec{400, 60}));
  // Each point: a radius-2 circle, filled inside up to the current colour, and its number.
  using Op = GraphOp;
  const size_t first = trace.IndexOf({Op::kCircle, {100, 120, 2}});
  ASSERT_LT(first + 3, trace.calls.size());
  EXPECT_EQ(trace.calls[first + 1], GraphCall{Op::kGetColor});
  EXPECT_EQ(trace.calls[first + 2], (GraphCall{Op::kFloodFill, {100, 120, 15}}));
  EXPECT_EQ(trace.calls[first + 3], (GraphCall{Op::kOutTextXY, {102, 110}, "1"}));
  // The second set is filled up to colour 5, and its numbering starts again at 1.
  EXPECT_TRUE(trace.Contains({Op::kSetFillStyle, {1, 5}}));
  EXPECT_TRUE(trace.Contains({Op::kFloodFill, {400, 60, 5}}));
  EXPECT_TRUE(trace.Contains({Op::kOutTextXY, {402, 50}, "1"}));
}

TEST(PointEntry, DiscsAreFilledAndLabelledOnTheEntryScreen) {
  VirtualDevice device;
  VideoMemory entry;
  int clears = 0;
  struct Snap : GraphObserver {
    VirtualDevice* device;
    VideoMemory* entry;
    int* clears;
    void Called(const GraphCall& call) override {
      // Copies the picture at the first clear, since it is gone by the time the program returns.
      // This relies on the observer being called before the clear takes effect.
      if (call.op == GraphOp::kClearDevice && (*clears)++ == 0) *entry = device->Screen();
    }
  } snap;
  snap.device = &device;
  snap.entry = &entry;
  snap.clears = &clears;
  SetGraphObserver(&snap);
  device.Click(203, 207).RightClick().Click(403, 307).RightClick();
  RunEntries(device);
  // The observer is a local object, so it has to be detached before the test ends.
  SetGraphObserver(nullptr);
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      // A disc of radius 2 covers the 5 by 5 square except its four corners.
      const bool corner = (dx == -2 || dx == 2) && (dy == -2 || dy == 2);
      EXPECT_EQ(entry.At(203 + dx, 207 + dy), corner ? 0 : 15) << dx << "," << dy;
      EXPECT_EQ(entry.At(403 + dx, 307 + dy), corner ? 0 : 5) << dx << "," << dy;
    }
  }
  // The label starts at (203 + 2, 207 - 10) = (205, 197). The eight rows end at 204, just above
  // the disc, so its pixels are not counted as ink.
  int labelInk = 0;
  for (int y = 197; y < 205; ++y) {
    for (int x = 205; x < 213; ++x) labelInk += entry.At(x, y) == 15;
  }
  EXPECT_GT(labelInk, 4);
}

TEST(PointEntry, ARightClickFirstGivesAnEmptySetAfterTheClosingWait) {
  VirtualDevice device;
  device.RightClick().Wait(5000);
  // InputPoints is called without the program around it, so the test binds the device and starts
  // the mouse itself, then unbinds before the device goes out of scope.
  BindDevice(&device);
  MouseStartUp();
  InitMouse();
  PointList list;
  EXPECT_EQ(InputPoints(list), 0);
  EXPECT_GE(device.Now(), 600);
  EXPECT_FALSE(device.PointerShown());
  BindDevice(nullptr);
}

TEST(PointEntry, BothButtonsTogetherEndTheEntryWithoutAPoint) {
  VirtualDevice device;
  // The double press closes the first set, so the right click after it closes the second with no
  // points.
  device.Click(100, 100).Both(200, 200).RightClick();
  RunEntries(device);
  EXPECT_EQ(State.CountA, 1);
  EXPECT_EQ(State.CountB, 0);
}

TEST(PointEntry, AHundredPointsEndTheEntryByThemselves) {
  // The pass that ends the entry still asks for the right button once; a click that begins at
  // that query is seen by the second entry's first pass, not lost in the closing wait.
  for (const int pause : {0, 10}) {
    SCOPED_TRACE(testing::Message() << "pause " << pause);
    VirtualDevice device;
    for (int k = 0; k < 100; ++k) device.Click(30 + 5 * k, 30 + 4 * k);
    if (pause > 0) device.Wait(pause);
    // No right click follows the hundredth point, so these two clicks can belong to the second set
    // only if the count ended the first.
    device.Click(500, 400).Click(450, 300).RightClick();
    RunEntries(device);
    EXPECT_EQ(State.CountA, 100);
    EXPECT_EQ(State.SetA[100], (PointRec{525, 426}));
    EXPECT_THAT(Points(State.SetB, State.CountB),
                ElementsAre(PointRec{500, 400}, PointRec{450, 300}));
  }
}

TEST(PointEntry, TheHundredthPointIsFollowedByOneMoreRightButtonQuery) {
  VirtualDevice device;
  for (int k = 0; k < 100; ++k) device.Click(100 + k, 200);
  device.Wait(5000);
  BindDevice(&device);
  MouseStartUp();
  InitMouse();
  PointList list;
  EXPECT_EQ(InputPoints(list), 100);
  BindDevice(nullptr);
  // The last point's state query and position reads, hidden while it is drawn, shown again; then
  // the pass that ends the entry asks for the right button before the count bound stops it.
  std::vector<uint16_t> functions;
  for (const MouseRegisters& regs : device.DriverCalls()) functions.push_back(regs.AX);
  // Checked first because the range below steps back seven places from the end.
  ASSERT_GE(functions.size(), 7u);
  // Function 1 shows the pointer, 2 hides it and 3 reads position and buttons; the last 2 hides it
  // as the entry closes.
  EXPECT_THAT(std::vector<uint16_t>(functions.end() - 7, functions.end()),
              ElementsAre(3, 3, 3, 2, 1, 3, 2));
}

TEST(PointEntry, AHeldButtonAddsAPointAboutEvery300Ms) {
  VirtualDevice device;
  // The first right click ends this set and the second leaves the other one empty.
  device.Hold(100, 100, 1000).RightClick().RightClick();
  RunEntries(device);
  EXPECT_EQ(State.CountA, 4);  // at 0, about 300, 600 and 900 ms
  for (int16_t i = 1; i <= 4; ++i) EXPECT_EQ(State.SetA[i], (PointRec{100, 100}));
}

TEST(PointEntry, ARightPressHeldPastTheClosingWaitAlsoEndsTheSecondEntry) {
  VirtualDevice device;
  // The press outlasts the closing wait, so the second entry finds the button down and ends; the
  // click at (200, 200) comes too late to count.
  device.Click(100, 100).RightHold(1000).Click(200, 200).RightClick();
  device.Enter().Enter().Enter().Enter();
  EXPECT_EQ(RunProgram(device), 0);
  EXPECT_EQ(State.CountA, 1);
  EXPECT_EQ(State.CountB, 0);
}

TEST(PointEntry, AQuickClickWhosePressAndReleaseArriveTogetherStillCounts) {
  VirtualDevice device;
  // A hold of 0 ms puts press and release at the same moment, leaving no time in which the button
  // is down.
  device.Hold(150, 160, 0).RightClick().Hold(250, 260, 0).RightClick();
  RunEntries(device);
  EXPECT_EQ(State.CountA, 1);
  EXPECT_EQ(State.SetA[1], (PointRec{150, 160}));
  EXPECT_EQ(State.CountB, 1);
}

TEST(PointEntry, ClicksOutsideThePointerWindowLandOnItsEdge) {
  VirtualDevice device;
  // Each axis is limited on its own, to 30..610 across and 30..450 down, so (5, 470) becomes (30,
  // 450).
  device.Click(5, 470).Click(700, -20).RightClick().RightClick();
  RunEntries(device);
  EXPECT_THAT(Points(State.SetA, State.CountA), ElementsAre(PointRec{30, 450}, PointRec{610, 30}));
}

TEST(PointEntry, TheTenthLabelReadsTenAboveAndRightOfItsPoint) {
  VirtualDevice device;
  CallRecorder trace;
  for (int k = 0; k < 10; ++k) device.Click(100 + 20 * k, 200);
  device.RightClick().RightClick();
  RunEntries(device);
  // The tenth point has k = 9 and lies at (280, 200), which puts its two-digit label at (282,
  // 190).
  EXPECT_TRUE(trace.Contains({GraphOp::kOutTextXY, {282, 190}, "10"}));
}

TEST(PointEntry, DrawPointsDrawsAtMostAHundredAndNothingForNoCount) {
  VirtualDevice device;
  BindDevice(&device);
  GraphStartUp();
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  PointList list;
  // All 100 places are filled, so the row asking for 150 shows the cap and not a short list.
  for (int16_t i = 1; i <= 100; ++i) list[i] = {i, i};
  for (const auto& [count, circles] : {std::pair{150, 100}, {0, 0}, {-5, 0}, {3, 3}}) {
    // A new recorder for each row starts its counts at zero.
    CallRecorder trace;
    DrawPoints(list, static_cast<int16_t>(count));
    EXPECT_EQ(trace.Count(GraphOp::kCircle), static_cast<size_t>(circles)) << count;
    // The fill style is set once even when there is nothing to draw.
    EXPECT_EQ(trace.Count(GraphOp::kSetFillStyle), 1u);
  }
  GraphShutDown();
  BindDevice(nullptr);
}

}  // namespace
}  // namespace twosets
