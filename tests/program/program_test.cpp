// Whole runs of the program on the virtual device: its order, its waits, its ends and exit codes.
#include "analysis/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/state.h"
#include "devices/virtual/virtual_device.h"
#include "platform/console.h"
#include "support/call_recorder.h"

namespace twosets {
namespace {

VirtualDevice& TwoSmallSets(VirtualDevice& device) {
  return device.Click(100, 100).Click(300, 300).RightClick().Click(200, 150).RightClick();
}

// Counts the pixels of the console's text colour in one 8 x 16 cell of the screen.
int CellInk(const VideoMemory& video, int row, int column) {
  int ink = 0;
  for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
    for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x) {
      ink += video.At(x, y) == kConsoleTextColour;
    }
  }
  return ink;
}

TEST(Program, RunsThroughFourEnterWaitsAndExitsWithZero) {
  VirtualDevice device;
  TwoSmallSets(device).Enter().Enter().Enter().Enter();
  CallRecorder trace;
  EXPECT_EQ(RunProgram(device), 0);
  EXPECT_EQ(trace.Count(GraphOp::kClearDevice), 4u);
  EXPECT_EQ(trace.calls.back(), GraphCall{GraphOp::kCloseGraph});
  EXPECT_FALSE(device.ScreenOpen());
  EXPECT_EQ(device.Output(), "");
  EXPECT_EQ(State.CountA, 2);
  EXPECT_EQ(State.CountB, 1);
}

TEST(Program, EachEnterAdvancesOneScreen) {
  VirtualDevice device;
  TwoSmallSets(device).Type("abc").Enter().Enter();
  CallRecorder trace;
  EXPECT_THROW(RunProgram(device), ScriptExhausted);
  EXPECT_EQ(trace.Count(GraphOp::kClearDevice), 3u);  // circle, nearest, farthest
  EXPECT_FALSE(device.ScreenOpen());                  // the run still gives the screen back
}

TEST(Program, StartsFromZeroInEveryRun) {
  std::vector<GraphCall> first;
  for (int run = 0; run < 2; ++run) {
    VirtualDevice device;
    TwoSmallSets(device).Enter().Enter().Enter().Enter();
    CallRecorder trace;
    EXPECT_EQ(RunProgram(device), 0);
    if (run == 0)
      first = trace.calls;
    else
      EXPECT_EQ(trace.calls, first);
  }
}

TEST(Program, AnEnterTypedDuringTheEntryEndsTheFirstWaitAtOnce) {
  VirtualDevice device;
  device.Click(100, 100).Enter().RightClick().RightClick().Enter().Enter().Enter();
  EXPECT_EQ(RunProgram(device), 0);
}

TEST(Program, EchoesTypedKeysAtTheTopLeftOneRowLowerAtEachWait) {
  VirtualDevice device;
  VideoMemory atFirstEnter;
  VideoMemory atSecondEnter;
  int enters = 0;
  device.onEnterKey = [&](const VideoMemory& video) {
    ++enters;
    if (enters == 1) atFirstEnter = video;
    if (enters == 2) atSecondEnter = video;
  };
  TwoSmallSets(device).Type("ab").Enter().Type("xyz").Backspace().Enter().Enter().Enter();
  EXPECT_EQ(RunProgram(device), 0);
  EXPECT_GT(CellInk(atFirstEnter, 0, 0), 0);
  EXPECT_GT(CellInk(atFirstEnter, 0, 1), 0);
  EXPECT_EQ(CellInk(atFirstEnter, 0, 2), 0);
  // The nearest-pair screen starts clean; its echo is one text row lower, the erased "z" blank.
  EXPECT_EQ(CellInk(atSecondEnter, 0, 0), 0);
  EXPECT_GT(CellInk(atSecondEnter, 1, 0), 0);
  EXPECT_GT(CellInk(atSecondEnter, 1, 1), 0);
  EXPECT_EQ(CellInk(atSecondEnter, 1, 2), 0);
}

TEST(Program, EscapeErasesTheLineAndAtMost126CharactersAreTaken) {
  VirtualDevice device;
  VideoMemory atEnter;
  device.onEnterKey = [&](const VideoMemory& video) { atEnter = video; };
  TwoSmallSets(device).Type("hello").Escape().Type(std::string(130, 'w')).Backspace().Enter();
  EXPECT_THROW(RunProgram(device), ScriptExhausted);
  EXPECT_EQ(CellInk(atEnter, 0, 0) > 0, true);
  // 126 taken: 80 on the first row, 46 on the second, less the one erased.
  EXPECT_GT(CellInk(atEnter, 1, 44), 0);
  EXPECT_EQ(CellInk(atEnter, 1, 45), 0);
  EXPECT_EQ(CellInk(atEnter, 1, 46), 0);
}

// The screens at the four Enters of a run whose waits get the given keys.
std::vector<VideoMemory> ScreensAtEnters(
    const std::function<void(VirtualDevice&, int wait)>& typeAtWait) {
  VirtualDevice device;
  std::vector<VideoMemory> screens;
  device.onEnterKey = [&](const VideoMemory& video) { screens.push_back(video); };
  TwoSmallSets(device);
  for (int wait = 0; wait < 4; ++wait) {
    typeAtWait(device, wait);
    device.Enter();
  }
  EXPECT_EQ(RunProgram(device), 0);
  return screens;
}

// The first text cell (row, column) where two screens differ.
std::string FirstDifferingCell(const VideoMemory& a, const VideoMemory& b) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        return "cell " + std::to_string(y / kCellHeight) + ", " + std::to_string(x / kCellWidth);
      }
    }
  }
  return "none";
}

// The 80th character fills the row and the cursor wraps to the next; a Backspace there steps back
// over the row's end. Erasing and retyping must give the screens of typing it right.
TEST(Program, BackspaceAtTheStartOfAWrappedEchoLineErasesTheRowsLastCharacter) {
  const std::string row79(79, 'a');
  const auto erased = ScreensAtEnters([&](VirtualDevice& device, int wait) {
    if (wait == 0) device.Type(row79 + "z").Backspace();
    if (wait == 1) device.Type(row79 + "z").Backspace().Type("y");
    if (wait == 2) device.Type(row79 + "zz").Backspace().Backspace().Backspace();
    if (wait == 3) device.Type("c");
  });
  const auto straight = ScreensAtEnters([&](VirtualDevice& device, int wait) {
    if (wait == 0) device.Type(row79);
    if (wait == 1) device.Type(row79 + "y");
    if (wait == 2) device.Type(row79.substr(1));
    if (wait == 3) device.Type("c");
  });
  ASSERT_EQ(erased.size(), 4u);
  ASSERT_EQ(straight.size(), 4u);
  for (size_t i = 0; i < erased.size(); ++i) {
    EXPECT_TRUE(erased[i].pixels == straight[i].pixels)
        << "at Enter " << i + 1 << ", first at " << FirstDifferingCell(erased[i], straight[i]);
  }
}

TEST(Program, BreakAtAnEnterWaitEchoesCaretCAndEndsWith255) {
  VirtualDevice device;
  TwoSmallSets(device).Type("q").Break();
  CallRecorder trace;
  EXPECT_EQ(RunProgram(device), 255);
  EXPECT_EQ(device.Output(), "^C\n");
  EXPECT_FALSE(trace.Contains({GraphOp::kCloseGraph}));
  EXPECT_FALSE(device.ScreenOpen());
}

TEST(Program, ABreakDuringTheEntryIsActedOnAtTheFirstKeyRead) {
  VirtualDevice device;
  device.Click(100, 100).Break().RightClick().RightClick().Enter();
  CallRecorder trace;
  EXPECT_EQ(RunProgram(device), 255);
  EXPECT_EQ(trace.Count(GraphOp::kClearDevice), 1u);
}

TEST(Program, ClosingTheWindowEndsAtOnceWith255) {
  {
    VirtualDevice device;
    device.Click(100, 100).Close();
    EXPECT_EQ(RunProgram(device), 255);
    EXPECT_EQ(State.CountA, 0);  // the entry never returned
  }
  {
    VirtualDevice device;
    TwoSmallSets(device).Enter().Close();
    EXPECT_EQ(RunProgram(device), 255);
    EXPECT_EQ(device.Output(), "");
  }
}

TEST(Program, AFailedKeyboardReadIsAFatalRunTimeError) {
  VirtualDevice device;
  TwoSmallSets(device).Enter().FailRead();
  EXPECT_EQ(RunProgram(device), 100);
  EXPECT_EQ(device.Output(), "Runtime error 100 at 0000:0000.\n");
}

TEST(Program, WithoutAMouseDriverBothSetsAreEmptyAndTheScreensStillFollow) {
  VirtualDevice device(VirtualDevice::Options{.mouseDriver = false});
  device.Enter().Enter().Enter().Enter();
  CallRecorder trace;
  EXPECT_EQ(RunProgram(device), 0);
  EXPECT_EQ(State.CountA, 0);
  EXPECT_EQ(State.CountB, 0);
  EXPECT_EQ(trace.Count(GraphOp::kClearDevice), 4u);
}

TEST(Program, WithoutADisplayEndsWithTheGraphicsErrorLine) {
  VirtualDevice device(VirtualDevice::Options{.display = false});
  EXPECT_EQ(RunProgram(device), 1);
  EXPECT_EQ(device.Output(), "Graphics error:Graphics hardware not detected\n");
}

}  // namespace
}  // namespace twosets
