// The paced show on a fake host with a fake clock: a played session takes as much time as its
// script's clock says, shows each screen before it waits, and the user's Esc ends it.
#include "devices/virtual/paced_show.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "analysis/program.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/script.h"

namespace twosets {
namespace {

// A host whose waits move its clock to their deadline, and which presses Esc at a given time.
class ClockHost : public WindowHost {
 public:
  void Attach(WindowInput& input) override { input_ = &input; }
  bool Open() override { return true; }
  void Close() override {}
  int64_t NowMs() override { return now; }
  void Wait(int64_t deadlineMs, WaitKind, bool settled) override {
    if (deadlineMs == kForever || deadlineMs > now) {
      ++sleeps;
      if (!settled) ++unsettledSleeps;
      now = deadlineMs == kForever ? now + 60'000 : deadlineMs;
    }
    if (escapeAt && now >= *escapeAt) {
      escapeAt.reset();
      input_->KeyPressed(HostKey::kEscape, 0, false);
    }
  }
  void Space(int& width, int& height) override {
    width = kScreenWidth;
    height = kScreenHeight;
  }
  void Put(const ComposedPicture&, const ScreenRect*, int, const PictureLayout&, bool) override {
    ++puts;
  }
  void ShowSystemCursor(bool) override {}
  void ToggleFullScreen() override {}
  void WriteOutput(std::string_view) override {}

  int64_t now = 5000;
  std::optional<int64_t> escapeAt;
  int sleeps = 0;
  int unsettledSleeps = 0;
  int puts = 0;

 private:
  WindowInput* input_ = nullptr;
};

VirtualDevice& Scripted(VirtualDevice& device, std::string_view script) {
  const ParsedScript parsed = ParseScript(script, "script.txt");
  EXPECT_TRUE(parsed.errors.empty());
  for (const UserAction& action : parsed.actions) Perform(device, action);
  return device;
}

constexpr std::string_view kWhole =
    "click 100 100\nclick 300 300\nrclick\nclick 200 150\nrclick\ntype hi\nwait 2000\nenter\n"
    "enter\nenter\nwait 700\nenter\n";

TEST(PacedShow, APlayedSessionTakesTheTimeOfItsClockAndShowsEachScreenBeforeItWaits) {
  ClockHost host;
  VirtualDevice device;
  PacedShow show(host);
  ASSERT_TRUE(show.Open(Scripted(device, kWhole)));
  EXPECT_EQ(RunProgram(device), 0);
  // Each moment of the session came when as much time had passed since the start.
  EXPECT_EQ(host.now - 5000, device.Now());
  EXPECT_GE(device.Now(), 2700);
  EXPECT_GT(host.puts, 0);
  EXPECT_EQ(host.unsettledSleeps, 0) << "a wait began before the screen was shown";
  EXPECT_FALSE(show.Ended());
}

TEST(PacedShow, EscEndsTheShowWithExitCode255AtItsMoment) {
  ClockHost host;
  host.escapeAt = 5000 + 1200;  // inside the 2 s wait on the circle screen
  VirtualDevice device;
  PacedShow show(host);
  ASSERT_TRUE(show.Open(Scripted(device, kWhole)));
  EXPECT_EQ(RunProgram(device), 255);
  EXPECT_TRUE(show.Ended());
  EXPECT_LT(device.Now(), 2700) << "the session went on after Esc";
}

TEST(PacedShow, AScriptThatRunsOutIsHeldUntilEsc) {
  ClockHost host;
  VirtualDevice device;
  PacedShow show(host);
  ASSERT_TRUE(show.Open(Scripted(device, "click 100 100\nrclick\nrclick\n")));
  EXPECT_THROW(RunProgram(device), ScriptExhausted);
  host.escapeAt = host.now;
  show.HoldUntilEnded();
  EXPECT_TRUE(show.Ended());
}

}  // namespace
}  // namespace twosets
