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
#include "support/trace_recorder.h"

namespace twosets {
namespace {

using testing::ElementsAre;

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
  TraceRecorder trace;
  DrawAxes();
  std::vector<std::string> lines = trace.Starting("Line(");
  ASSERT_EQ(lines.size(), 6u + 12u + 9u);
  EXPECT_THAT(
      std::vector<std::string>(lines.begin(), lines.begin() + 6),
      ElementsAre("Line(29, 29, 629, 29)", "Line(29, 29, 29, 469)", "Line(624, 27, 629, 29)",
                  "Line(624, 31, 629, 29)", "Line(26, 465, 29, 469)", "Line(32, 465, 29, 469)"));
  for (int k = 0; k < 12; ++k) {
    const int p = 30 + 50 * k;
    EXPECT_EQ(lines[6 + k], "Line(" + std::to_string(p) + ", 30, " + std::to_string(p) + ", 469)");
  }
  for (int k = 0; k < 9; ++k) {
    const int p = 30 + 50 * k;
    EXPECT_EQ(lines[18 + k], "Line(30, " + std::to_string(p) + ", 629, " + std::to_string(p) + ")");
  }
  const std::vector<std::string> labels = trace.Starting("OutTextXY(");
  ASSERT_EQ(labels.size(), 21u);
  EXPECT_EQ(labels.front(), "OutTextXY(30, 20, \"0\")");
  EXPECT_EQ(labels[11], "OutTextXY(580, 20, \"550\")");
  EXPECT_EQ(labels[12], "OutTextXY(3, 30, \"0\")");
  EXPECT_EQ(labels.back(), "OutTextXY(3, 430, \"400\")");
  // Every label comes before its grid line, which is drawn in dark grey.
  const auto at = [&](const std::string& call) {
    return std::find(trace.calls.begin(), trace.calls.end(), call) - trace.calls.begin();
  };
  const auto label = at("OutTextXY(80, 20, \"50\")");
  EXPECT_EQ(trace.calls[static_cast<size_t>(label + 1)], "SetColor(8)");
  EXPECT_LT(label + 1, at("Line(80, 30, 80, 469)"));
  EXPECT_EQ(trace.Starting("SetColor(").back(), "SetColor(15)");
  EXPECT_EQ(GetColor(), 15);
}

TEST_F(PlotFrame, PixelsOfTheFrame) {
  DrawAxes();
  struct Case {
    int x, y;
    uint8_t colour;
  };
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
  EXPECT_GT(whiteIn(30, 20, 8), 8);
  EXPECT_GT(whiteIn(3, 430, 24), 20);
}

TEST(GraphicsStartUp, WithoutADisplayWritesTheErrorLineAndEndsWithCodeOne) {
  VirtualDevice device(VirtualDevice::Options{.display = false});
  TraceRecorder trace;
  BindDevice(&device);
  MouseStartUp();
  GraphStartUp();
  ConsoleStartUp();
  InitMouse();
  try {
    InitGraphics();
    ADD_FAILURE() << "InitGraphics returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  BindDevice(nullptr);
  EXPECT_EQ(device.Output(), "Graphics error:Graphics hardware not detected\n");
  EXPECT_EQ(device.DriverCalls().size(), 1u);  // no second reset, no window
  EXPECT_TRUE(trace.Starting("Line(").empty());
}

}  // namespace
}  // namespace twosets
