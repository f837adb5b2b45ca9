// Graphics start-up and the plot frame, by the calls made and the pixels they leave.
#include "screen/plot_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"
#include "mouse/mouse.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "support/call_recorder.h"

namespace twosets {
namespace {

using testing::ElementsAre;

// Runs graphics start-up and DrawAxes against a virtual device and compares the mouse driver
// calls, the recorded library calls and the resulting pixels with fixed values. The fixture binds
// its device before any start-up call, so a fixture test begins with graphics open and the pointer
// confined; tear-down closes graphics before unbinding. A test that needs the library calls makes
// its CallRecorder first, since only calls made during the recorder's life are kept. The
// display-less case stands outside the fixture because InitGraphics ends there with a ProgramExit.
class PlotFrame : public testing::Test {
 protected:
  void SetUp() override {
    BindDevice(&device);
    MouseStartUp();
    GraphStartUp();
    ConsoleStartUp();
    InitMouse();
    InitGraphics();
  }
  void TearDown() override {
    GraphShutDown();
    BindDevice(nullptr);
  }
  uint8_t Pixel(int x, int y) const { return device.Screen().At(x, y); }

  VirtualDevice device;
};

TEST_F(PlotFrame, StartUpResetsTheMouseAgainAndConfinesThePointer) {
  std::vector<uint16_t> functions;
  for (const MouseRegisters& regs : device.DriverCalls()) functions.push_back(regs.AX);
  // Function 0 resets the driver, 7 sets the horizontal range and 8 the vertical one. The order
  // matters to the indices 2 and 3 below.
  EXPECT_THAT(functions, ElementsAre(0, 0, 7, 8));
  const MouseRegisters& horizontal = device.DriverCalls()[2];
  const MouseRegisters& vertical = device.DriverCalls()[3];
  EXPECT_EQ(horizontal.CX, 30);
  EXPECT_EQ(horizontal.DX, 610);
  EXPECT_EQ(vertical.CX, 30);
  EXPECT_EQ(vertical.DX, 450);
  EXPECT_TRUE(device.ScreenOpen());
  EXPECT_FALSE(MouseVisible);
}

TEST_F(PlotFrame, DrawsAxesArrowHeadsGridAndLabelsInOrder) {
  CallRecorder trace;
  DrawAxes();
  using Op = GraphOp;
  const std::vector<GraphCall> lines = trace.Of(Op::kLine);
  // Two axes and four arrow-head strokes, then 12 vertical and 9 horizontal grid lines.
  ASSERT_EQ(lines.size(), 6u + 12u + 9u);
  EXPECT_THAT(
      std::vector<GraphCall>(lines.begin(), lines.begin() + 6),
      ElementsAre(
          GraphCall{Op::kLine, {29, 29, 629, 29}}, GraphCall{Op::kLine, {29, 29, 29, 469}},
          GraphCall{Op::kLine, {624, 27, 629, 29}}, GraphCall{Op::kLine, {624, 31, 629, 29}},
          GraphCall{Op::kLine, {26, 465, 29, 469}}, GraphCall{Op::kLine, {32, 465, 29, 469}}));
  // The last vertical line is at 30 + 50 * 11 = 580; one more would fall at 630, past the axis end
  // at 629.
  for (int k = 0; k < 12; ++k) {
    const int p = 30 + 50 * k;
    EXPECT_EQ(lines[6 + k], (GraphCall{Op::kLine, {p, 30, p, 469}}));
  }
  for (int k = 0; k < 9; ++k) {
    const int p = 30 + 50 * k;
    EXPECT_EQ(lines[18 + k], (GraphCall{Op::kLine, {30, p, 629, p}}));
  }
  const std::vector<GraphCall> labels = trace.Of(Op::kOutTextXY);
  ASSERT_EQ(labels.size(), 21u);
  EXPECT_EQ(labels.front(), (GraphCall{Op::kOutTextXY, {30, 20}, "0"}));
  // A label is its line's offset from 30, so the line at 580 reads 550. Index 12 starts the
  // vertical axis's labels.
  EXPECT_EQ(labels[11], (GraphCall{Op::kOutTextXY, {580, 20}, "550"}));
  EXPECT_EQ(labels[12], (GraphCall{Op::kOutTextXY, {3, 30}, "0"}));
  EXPECT_EQ(labels.back(), (GraphCall{Op::kOutTextXY, {3, 430}, "400"}));
  // Every label comes before its grid line, which is drawn in dark grey.
  const size_t label = trace.IndexOf({Op::kOutTextXY, {80, 20}, "50"});
  // IndexOf gives calls.size() for a missing call, so this stops the test before the index below
  // could run past the end.
  ASSERT_LT(label + 1, trace.calls.size());
  EXPECT_EQ(trace.calls[label + 1], (GraphCall{Op::kSetColor, {8}}));
  EXPECT_LT(label + 1, trace.IndexOf({Op::kLine, {80, 30, 80, 469}}));
  EXPECT_EQ(trace.Of(Op::kSetColor).back(), (GraphCall{Op::kSetColor, {15}}));
  EXPECT_EQ(GetColor(), 15);
}

TEST_F(PlotFrame, PixelsOfTheFrame) {
  DrawAxes();
  struct Case {
    int x, y;
    uint8_t colour;
  };
  // Pairs of neighbouring points pin where lines end: 629 is drawn and 630 is not. The point (340,
  // 250) lies inside a grid cell, between 330 and 380 and between 230 and 280.
  const Case cases[] = {
      {29, 29, 15},  {629, 29, 15}, {630, 29, 0},  {29, 469, 15}, {29, 470, 0},
      {624, 27, 15}, {624, 31, 15}, {26, 465, 15}, {32, 465, 15}, {30, 100, 8},
      {580, 469, 8}, {581, 100, 0}, {630, 100, 0}, {100, 430, 8}, {629, 430, 8},
      {630, 430, 0}, {100, 431, 0}, {100, 469, 0}, {28, 100, 0},  {340, 250, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pixel(c.x, c.y), c.colour) << "at (" << c.x << ", " << c.y << ")";
  }
  // The labels are white glyphs in their 8 x 8 boxes, here "0" at (30, 20) and "400" at (3, 430).
  const auto whiteIn = [&](int x0, int y0, int w) {
    int count = 0;
    for (int y = y0; y < y0 + 8; ++y) {
      for (int x = x0; x < x0 + w; ++x) count += Pixel(x, y) == 15;
    }
    return count;
  };
  // The box covers rows 20 to 27, clear of the white axis on row 29, so only glyph pixels count.
  EXPECT_GT(whiteIn(30, 20, 8), 8);
  EXPECT_GT(whiteIn(3, 430, 24), 20);
}

TEST(GraphicsStartUp, WithoutADisplayWritesTheErrorLineAndEndsWithCodeOne) {
  VirtualDevice device(VirtualDevice::Options{.display = false});
  CallRecorder trace;
  BindDevice(&device);
  MouseStartUp();
  GraphStartUp();
  ConsoleStartUp();
  InitMouse();
  try {
    InitGraphics();
    // ADD_FAILURE does not leave the test, so the device is still unbound below.
    ADD_FAILURE() << "InitGraphics returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  BindDevice(nullptr);
  EXPECT_EQ(device.Output(), "Graphics error:Graphics hardware not detected\n");
  EXPECT_EQ(device.DriverCalls().size(), 1u);  // no second reset, no window
  EXPECT_EQ(trace.Count(GraphOp::kLine), 0u);
}

}  // namespace
}  // namespace twosets
