// The graphics library's operations over a device: start-up, error codes and texts, defaults.
#include "graphics/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "devices/virtual/virtual_device.h"

namespace twosets {
namespace {

// Gives each test a new device, as gtest builds the fixture afresh every time. The library's
// functions take no device argument and work on whichever one is bound, so binding and start-up
// frame each test.
class GraphLibrary : public testing::Test {
 protected:
  void SetUp() override {
    BindDevice(&device);
    GraphStartUp();
  }
  // Shuts down while the device is still bound, then unbinds it before the member is destroyed.
  void TearDown() override {
    GraphShutDown();
    BindDevice(nullptr);
  }
  void Start() {
    // InitGraph takes both variables by reference and replaces Detect with the driver it chose.
    int16_t driver = Detect;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    // A failed ASSERT in a helper leaves only the helper; the calling test carries on.
    ASSERT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHi);
  }
  VirtualDevice device;
};

TEST_F(GraphLibrary, ErrorTexts) {
  const std::pair<int16_t, const char*> texts[] = {
      {0, "No error"},
      {-1, "Graphics library not installed"},
      {-2, "Graphics hardware not detected"},
      {-3, "Device driver file not found (VGA.DRV)"},
      {-4, "Invalid device driver file (VGA.DRV)"},
      {-5, "Not enough memory to load driver"},
      {-6, "Out of memory in scan fill"},
      {-7, "Out of memory in flood fill"},
      {-8, "Font file not found (DEFAULT.FNT)"},
      {-9, "Not enough memory to load font"},
      {-10, "Invalid graphics mode for selected driver"},
      {-11, "Graphics error"},
      {-12, "Graphics I/O error"},
      {-13, "Invalid font file (DEFAULT.FNT)"},
      {-14, "Invalid font number"},
      {-18, "Invalid version"},
      {-15, "Graphics error (-15)"},
      {7, "Graphics error (7)"},
  };
  // Codes without a text of their own, such as -15 and 7, fall back to "Graphics error" with the
  // number in brackets.
  for (const auto& [code, text] : texts) EXPECT_EQ(GraphErrorMsg(code), text) << code;
}

TEST_F(GraphLibrary, StartsOnABlackScreenWithItsDefaults) {
  // Dirties the pixels first, so the zeros read below show that starting clears the screen.
  device.Video().pixels.fill(9);
  Start();
  EXPECT_TRUE(device.ScreenOpen());
  EXPECT_EQ(device.Screen().At(0, 0), 0);
  EXPECT_EQ(device.Screen().At(639, 479), 0);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  Line(10, 10, 12, 10);  // solid, one pixel wide, in colour 15
  EXPECT_EQ(device.Screen().At(11, 10), 15);
  EXPECT_EQ(device.Screen().At(11, 11), 0);
  // The 15 passed here is the border colour; the fill's own colour comes from the defaults.
  FloodFill(300, 300, 15);  // solid fill in colour 15
  EXPECT_EQ(device.Screen().At(300, 300), 15);
}

TEST_F(GraphLibrary, AFailedStartLeavesGraphicsOffAndTheCodeReadOnce) {
  VirtualDevice noDisplay(VirtualDevice::Options{.display = false});
  BindDevice(&noDisplay);
  int16_t driver = Detect;
  int16_t mode = 0;
  InitGraph(driver, mode, "");
  // The failure is reported twice: in the driver variable, and through GraphResult, which goes
  // back to grOk once read.
  EXPECT_EQ(driver, grNotDetected);
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GraphResult(), grOk);
  Line(0, 0, 10, 10);  // graphics is off: nothing is drawn, nothing breaks
  EXPECT_FALSE(noDisplay.ScreenOpen());
  // noDisplay is destroyed when the test body ends, before TearDown, so the fixture's device must
  // be bound again for GraphShutDown.
  BindDevice(&device);
}

TEST_F(GraphLibrary, ThickLinesAndClearDevice) {
  Start();
  SetColor(14);
  SetLineStyle(0, 0, 3);
  Line(100, 100, 200, 100);
  // Thickness 3 adds a row on each side: a line at y = 100 covers rows 99 to 101.
  EXPECT_EQ(device.Screen().At(150, 99), 14);
  EXPECT_EQ(device.Screen().At(150, 101), 14);
  SetLineStyle(0, 0, 1);
  Line(100, 200, 200, 200);
  EXPECT_EQ(device.Screen().At(150, 201), 0);
  ClearDevice();
  EXPECT_EQ(device.Screen().At(150, 100), 0);
  EXPECT_EQ(GetColor(), 14);  // the drawing state stays
}

TEST_F(GraphLibrary, CloseGraphGivesTheScreenBack) {
  Start();
  CloseGraph();
  EXPECT_FALSE(device.ScreenOpen());
}

// Each call reaches the observer as its value, before it takes effect; its text form is the
// trace's line.
TEST_F(GraphLibrary, ReportsEachCallAsAValueThatReadsAsTheCall) {
  struct Recorder : GraphObserver {
    std::vector<std::pair<GraphCall, bool>> calls;  // with whether the screen was up
    VirtualDevice* device = nullptr;
    // Reads the screen state during the call; read after the test's calls, it would show only the
    // final state.
    void Called(const GraphCall& call) override { calls.emplace_back(call, device->ScreenOpen()); }
  } recorder;
  recorder.device = &device;
  // Set before InitGraph, so that call is recorded too.
  SetGraphObserver(&recorder);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "C:\\DRIVERS");
  SetLineStyle(SolidLn, 0xFFFF, ThickWidth);
  OutTextXY(-3, 479, "say \"hi\"");
  GetMaxY();
  CloseGraph();
  // The recorder is local and dies before TearDown runs GraphShutDown, so it must be detached
  // here.
  SetGraphObserver(nullptr);
  std::vector<std::string> lines;
  for (const auto& [call, open] : recorder.calls) lines.push_back(FormatCall(call));
  // Constants read as numbers, 0xFFFF as 65535, and quotes and backslashes are escaped. InitGraph
  // shows driver 0, the Detect passed in, not the VGA written back.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "InitGraph(0, 0, \"C:\\\\DRIVERS\")",
                       "SetLineStyle(0, 65535, 3)",
                       "OutTextXY(-3, 479, \"say \\\"hi\\\"\")",
                       "GetMaxY()",
                       "CloseGraph()",
                   }));
  // The value itself keeps the text unescaped; only FormatCall adds the backslashes.
  EXPECT_EQ(recorder.calls[2].first, (GraphCall{GraphOp::kOutTextXY, {-3, 479}, "say \"hi\""}));
  EXPECT_FALSE(recorder.calls.front().second);  // InitGraph reported before the screen opens
  EXPECT_TRUE(recorder.calls.back().second);    // CloseGraph before it closes
}

}  // namespace
}  // namespace twosets
