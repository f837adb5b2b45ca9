// A recording replays exactly: random sessions on the window device, on a host whose clock also
// moves while the program computes, recorded and replayed on the virtual device, give the same
// screens at every Enter, the same last screen, output and exit code.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/program.h"
#include "devices/common/user_action.h"
#include "devices/common/window_device.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/script.h"
#include "devices/virtual/virtual_device.h"

namespace twosets {
namespace {

using Screen = std::vector<uint8_t>;
using Input = std::function<void(WindowInput&)>;

Screen Copy(const VideoMemory& video) { return {video.pixels.begin(), video.pixels.end()}; }

// A window's host on a clock of its own: every poll may find a millisecond gone (the program
// computes, the machine is busy), so input lands between any two of the program's calls; a sleep
// lasts until the next input or its deadline.
class ScriptedHost : public WindowHost {
 public:
  explicit ScriptedHost(std::mt19937& random) : random_(random) {}

  void At(int64_t time, Input input) { inputs_.emplace(time, std::move(input)); }
  int64_t Last() const { return inputs_.empty() ? 0 : inputs_.rbegin()->first; }

  void Attach(WindowInput& input) override { input_ = &input; }
  bool Open() override { return true; }
  void Close() override {}
  int64_t NowMs() override { return now_; }
  void Wait(int64_t deadlineMs, WaitKind, bool) override {
    if (random_() % 4 == 0) ++now_;
    if (TakeDue() || (deadlineMs != kForever && deadlineMs <= now_)) return;
    if (inputs_.empty() && deadlineMs == kForever) throw std::runtime_error("slept for ever");
    const int64_t next = inputs_.empty() ? deadlineMs : inputs_.begin()->first;
    now_ = std::max(now_, deadlineMs == kForever ? next : std::min(next, deadlineMs));
    TakeDue();
  }
  void Space(int& width, int& height) override {
    width = kScreenWidth;
    height = kScreenHeight;
  }
  void Put(const ComposedPicture&, const ScreenRect*, int, const PictureLayout&, bool) override {}
  void ShowSystemCursor(bool) override {}
  void ToggleFullScreen() override {}
  void WriteOutput(std::string_view text) override { output.append(text); }

  std::string output;

 private:
  bool TakeDue() {
    bool any = false;
    while (!inputs_.empty() && inputs_.begin()->first <= now_) {
      const Input input = std::move(inputs_.begin()->second);
      inputs_.erase(inputs_.begin());
      input(*input_);
      any = true;
    }
    return any;
  }

  std::mt19937& random_;
  WindowInput* input_ = nullptr;
  int64_t now_ = 0;
  std::multimap<int64_t, Input> inputs_;  // equal times keep their order
};

// The window device, with the screen taken at every Enter the program reads.
class ShootingDevice : public Device {
 public:
  explicit ShootingDevice(WindowDevice& device) : device_(device) {}
  bool OpenScreen() override { return device_.OpenScreen(); }
  void CloseScreen() override { device_.CloseScreen(); }
  VideoMemory& Video() override { return device_.Video(); }
  void CallMouseDriver(MouseRegisters& regs) override { device_.CallMouseDriver(regs); }
  Key ReadKey() override {
    const Key key = device_.ReadKey();
    if (key.kind == KeyKind::kEnter) shots.push_back(Copy(device_.Video()));
    return key;
  }
  bool TakeBreak() override { return device_.TakeBreak(); }
  void Delay(int ms) override { device_.Delay(ms); }
  void WriteOutput(std::string_view text) override { device_.WriteOutput(text); }

  std::vector<Screen> shots;

 private:
  WindowDevice& device_;
};

// The hand: clicks of 0 to 400 ms, drags a millisecond after the press, right presses of 0 to 2
// ms, both buttons, presses in and around the 300 and 600 ms waits, keys, focus lost, and the
// endings; then the screens' Enters and a close, in case the program still runs.
Input Button(uint8_t button, bool down, int x, int y) {
  return [=](WindowInput& in) { in.ButtonChanged(button, down, x, y); };
}
Input KeyDown(HostKey key) {
  return [=](WindowInput& in) { in.KeyPressed(key, 0, false); };
}

void PlanSession(std::mt19937& random, ScriptedHost& host) {
  const auto pick = [&random](std::initializer_list<int> values) {
    return *(values.begin() + random() % values.size());
  };
  const auto place = [&random] { return static_cast<int>(20 + random() % 600); };
  int64_t t = pick({0, 5, 300});
  const int gestures = 3 + static_cast<int>(random() % 40);
  for (int g = 0; g < gestures; ++g) {
    const int x = place();
    const int y = place() * 3 / 4;
    const int kind = static_cast<int>(random() % 20);
    if (kind < 10) {  // the left button
      const int held = pick({0, 0, 1, 2, 3, 50, 120, 299, 301, 400});
      host.At(t, Button(1, true, x, y));
      if (random() % 3 == 0) {
        host.At(t + 1, [=](WindowInput& in) { in.PointerMoved(x + 7, y + 5); });
      }
      host.At(t + held, Button(1, false, x + 7, y + 5));
      t += held;
    } else if (kind < 13) {  // the right button, or both
      const bool both = random() % 3 == 0;
      const int held = pick({0, 1, 2, 60});
      host.At(t, Button(2, true, x, y));
      if (both) host.At(t, Button(1, true, x, y));
      host.At(t + held, Button(2, false, x, y));
      if (both) host.At(t + held, Button(1, false, x, y));
      t += held;
    } else if (kind < 15) {
      host.At(t, [=](WindowInput& in) { in.PointerMoved(x, y); });
    } else if (kind < 18) {
      const char ch = static_cast<char>('a' + g % 26);
      switch (random() % 4) {
        case 0:
          host.At(t, KeyDown(HostKey::kBackspace));
          break;
        case 1:
          host.At(t, KeyDown(HostKey::kEnter));
          break;
        default:
          host.At(t, [=](WindowInput& in) { in.TextTyped(ch); });
      }
    } else if (kind == 18) {
      host.At(t, Button(1, true, x, y));
      host.At(t + pick({0, 100, 700}), [](WindowInput& in) { in.FocusLost(); });
    } else if (random() % 8 == 0) {  // an ending: a break, or the window closed
      const bool close = random() % 2 == 0;
      host.At(t, [=](WindowInput& in) { close ? in.Closed() : in.BreakNoted(); });
    }
    t += pick({0, 1, 2, 5, 100, 250, 299, 300, 301, 320, 600, 601, 899, 900, 1000});
  }
  if (random() % 10 == 0) {  // a held button fills the set: a point every 300 ms
    host.At(t, Button(1, true, 300, 200));
    t += 100 * 300 + pick({0, 1, 300, 600});
    host.At(t, Button(1, false, 300, 200));
  }
  for (int i = 0; i < 2; ++i) {  // the sets' ends, if still open
    host.At(t += 700, Button(2, true, 320, 240));
    host.At(t += 50, Button(2, false, 320, 240));
  }
  for (int i = 0; i < 4; ++i) host.At(t += pick({0, 1, 500}), KeyDown(HostKey::kEnter));
  host.At(t + 10000, [](WindowInput& in) { in.Closed(); });
}

struct Outcome {
  int code = 0;
  std::string output;
  std::vector<Screen> shots;
  Screen last;
};

TEST(Recording, RandomSessionsReplayExactlyAsTheWindowRanThem) {
  const int sessions = 300;
  for (int seed = 1; seed <= sessions; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    ScriptedHost host(random);
    PlanSession(random, host);
    auto window = std::make_unique<WindowDevice>(host);
    std::string recording = RecordingFirstLine() + "\n";
    window->Record([&](const UserAction& action) { recording += FormatAction(action) + "\n"; });
    ShootingDevice shooting(*window);
    Outcome seen;
    seen.code = RunProgram(shooting);
    seen.output = host.output;
    seen.shots = shooting.shots;
    seen.last = Copy(window->Video());

    const ParsedScript script = ParseScript(recording, "recording");
    ASSERT_EQ(script.errors, std::vector<std::string>{}) << "seed " << seed;
    auto replay = std::make_unique<VirtualDevice>();
    for (const UserAction& action : script.actions) Perform(*replay, action);
    Outcome replayed;
    replay->onEnterKey = [&](const VideoMemory& video) { replayed.shots.push_back(Copy(video)); };
    try {
      replayed.code = RunProgram(*replay);
    } catch (const ScriptExhausted&) {
      replayed.code = -1;
    }
    replayed.output = replay->Output();
    replayed.last = Copy(replay->Screen());
    const bool same = seen.code == replayed.code && seen.output == replayed.output &&
                      seen.shots == replayed.shots && seen.last == replayed.last;
    ASSERT_TRUE(same) << "seed " << seed << ": the window ended with " << seen.code << " after "
                      << seen.shots.size() << " Enters, the replay with " << replayed.code
                      << " after " << replayed.shots.size()
                      << (seen.last == replayed.last ? "" : ", on another last screen")
                      << "; the recording:\n"
                      << recording;
  }
}

}  // namespace
}  // namespace twosets
