// The mouse layer against the driver calls it makes and the answers it reads.
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices/virtual/virtual_device.h"

namespace twosets {
namespace {

// Reduces the device's record to its AX values in call order. In these tests 0 is a reset, 1 shows
// the pointer, 2 hides it and 3 reads position and buttons.
std::vector<uint16_t> Functions(const VirtualDevice& device) {
  std::vector<uint16_t> functions;
  for (const MouseRegisters& regs : device.DriverCalls()) functions.push_back(regs.AX);
  return functions;
}

class MouseLayer : public testing::Test {
 protected:
  // Each test brings its own device, since options and scripted input differ; the input is
  // scripted before binding.
  void Bind(VirtualDevice& device) {
    BindDevice(&device);
    MouseStartUp();
  }
  // The test's local device is already gone by now, so this drops the binding left to it.
  void TearDown() override { BindDevice(nullptr); }
};

TEST_F(MouseLayer, ButtonTestsCompareTheWholeState) {
  struct Case {
    uint8_t state;
    bool left, right;
  };
  // A button counts as down only for its own value or for 3. State 5 has the left bit set, yet
  // neither test accepts it.
  const Case cases[] = {{0, false, false}, {1, true, false},  {2, false, true},  {3, true, true},
                        {4, false, false}, {5, false, false}, {6, false, false}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button state " << int{c.state});
    VirtualDevice device;
    device.Buttons(100, 100, c.state, 1000);
    Bind(device);
    InitMouse();
    EXPECT_EQ(LeftButtonDown(), c.left);
    EXPECT_EQ(RightButtonDown(), c.right);
  }
}

TEST_F(MouseLayer, ShowAndHideReachTheDriverOnlyInAlternation) {
  VirtualDevice device;
  Bind(device);
  InitMouse();
  ShowMouse();
  ShowMouse();
  HideMouse();
  HideMouse();
  ShowMouse();
  // The 0 is InitMouse's reset. The second ShowMouse and the second HideMouse find the state
  // already as wanted and make no call.
  EXPECT_EQ(Functions(device), (std::vector<uint16_t>{0, 1, 2, 1}));
  EXPECT_TRUE(MouseVisible);
  EXPECT_TRUE(device.PointerShown());
  // A reset also hides the pointer, so the layer's flag has to follow it.
  ResetMouse();
  EXPECT_FALSE(MouseVisible);
  EXPECT_FALSE(device.PointerShown());
}

TEST_F(MouseLayer, WithoutADriverOnlyTheResetsReachIt) {
  VirtualDevice device(VirtualDevice::Options{.mouseDriver = false});
  Bind(device);
  InitMouse();
  EXPECT_FALSE(MouseInstalled);
  ResetMouse();
  ShowMouse();
  HideMouse();
  SetMouseWindow(30, 30, 610, 450);
  EXPECT_FALSE(LeftButtonDown());
  EXPECT_FALSE(RightButtonDown());
  EXPECT_EQ(MouseX(), -1);
  EXPECT_EQ(MouseY(), -1);
  EXPECT_FALSE(MouseVisible);
  // The zeros are InitMouse and ResetMouse; the calls after them return without asking the driver,
  // with -1 standing for no position.
  EXPECT_EQ(Functions(device), (std::vector<uint16_t>{0, 0}));
}

TEST_F(MouseLayer, AFirstResetThatDoesNotAnswerMeansNoDriverForTheWholeRun) {
  VirtualDevice device(VirtualDevice::Options{.firstResetAnswers = false});
  Bind(device);
  InitMouse();
  EXPECT_TRUE(ResetMouse());  // the second reset answers, and changes nothing
  EXPECT_FALSE(MouseInstalled);
  ShowMouse();
  EXPECT_EQ(MouseX(), -1);
  // InitMouse's reset alone decides MouseInstalled, so ShowMouse and MouseX still add no calls.
  EXPECT_EQ(Functions(device), (std::vector<uint16_t>{0, 0}));
}

TEST_F(MouseLayer, WindowSetsHorizontalThenVerticalLimitsAndClampsThePointer) {
  VirtualDevice device;
  // Scripts a move that ends outside the window set below: 700 is beyond 610 and 5 is above 40.
  device.Move(700, 5).Wait(1).Wait(1);
  Bind(device);
  InitMouse();
  SetMouseWindow(30, 40, 610, 450);
  const std::vector<MouseRegisters>& calls = device.DriverCalls();
  // Fatal, because calls[1] and calls[2] are read next; calls[0] is the reset.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].AX, 7);
  EXPECT_EQ(calls[1].CX, 30);
  EXPECT_EQ(calls[1].DX, 610);
  EXPECT_EQ(calls[2].AX, 8);
  EXPECT_EQ(calls[2].CX, 40);
  EXPECT_EQ(calls[2].DX, 450);
  EXPECT_FALSE(LeftButtonDown());  // lets the move happen
  EXPECT_EQ(MouseX(), 610);
  EXPECT_EQ(MouseY(), 40);
}

TEST_F(MouseLayer, EveryQueryIsADriverCallOfItsOwn) {
  VirtualDevice device;
  device.Buttons(123, 234, 1, 1000);
  Bind(device);
  InitMouse();
  EXPECT_TRUE(LeftButtonDown());
  EXPECT_EQ(MouseX(), 123);
  EXPECT_EQ(MouseY(), 234);
  // One function 3 call per query: nothing is cached, so successive queries may see different
  // moments.
  EXPECT_EQ(Functions(device), (std::vector<uint16_t>{0, 3, 3, 3}));
}

}  // namespace
}  // namespace twosets
