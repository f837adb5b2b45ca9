// Random sessions by a simulated hand, from seeds, on the real window: each one's --record file
// must replay to the screens the window showed, the F12 pictures it saved and its exit code.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/program.h"
#include "devices/common/window_host.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/script.h"
#include "devices/virtual/virtual_device.h"
#include "harness/png_file.h"
#include "session.h"
#include "steps.h"
#include "support/folder_files.h"

namespace twosets::e2e {
namespace {

namespace fs = std::filesystem;

// One test per slot; with TWOSETS_RANDOM_SESSIONS=N each slot runs the seeds slot, slot + kSlots,
// ... up to N (the default is one each), and TWOSETS_RANDOM_SEED=S runs seed S alone.
constexpr int kSlots = 24;

int SessionCount() {
  const char* value = std::getenv("TWOSETS_RANDOM_SESSIONS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : kSlots;
}

// The recording so far on the virtual device: the program's end, or where it waits for more.
struct Replayed {
  int code = -1;  // -1: it ran out, waiting for input
  std::string output;
  RgbImage screen{kScreenWidth, kScreenHeight};  // as drawn, without the pointer
  RgbImage shown{kScreenWidth, kScreenHeight};   // as a window shows it, the pointer drawn over
};

Replayed Replay(const std::string& recording) {
  const ParsedScript script = ParseScript(recording, "recording");
  Replayed r;
  if (!script.errors.empty()) {
    ADD_FAILURE() << "the recording does not parse: " << script.errors[0];
    return r;
  }
  auto device = std::make_unique<VirtualDevice>(VirtualDevice::Options{.keepDriverCalls = false});
  for (const UserAction& action : script.actions) Perform(*device, action);
  try {
    r.code = RunProgram(*device);
  } catch (const ScriptExhausted&) {
  }
  r.output = device->Output();
  const ComposedPicture picture(device->Screen(), device->PointerShown() && r.code < 0,
                                device->PointerX(), device->PointerY());
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      r.screen.Set(x, y, kPalette[device->Screen().pixels[y * kScreenWidth + x] & 15]);
      r.shown.Set(x, y, kPalette[picture.At(x, y)]);
    }
  }
  return r;
}

// The hand on the real window, at the window's whole scale.
class Hand {
 public:
  Hand(Session& s, uint32_t seed, int scale) : s_(s), random_(seed), scale_(scale) {}

  int Pick(std::initializer_list<int> values) {
    return *(values.begin() + random_() % values.size());
  }
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  void Move(int x, int y) { s_.Client().MovePointer(s_.Window(), x * scale_, y * scale_); }
  void Button(int button, bool down) { s_.Client().Button(button, down); }
  void Sleep(int ms) {
    if (ms > 0) SleepFor(Ms(ms));
  }

  // Something a hand does during an entry.
  void Gesture() {
    const int x = 20 + Below(600);
    const int y = 20 + Below(440);
    const int kind = Below(20);
    if (kind < 11) {  // a click of 0 to 150 ms, some dragged a millisecond after the press
      Move(x, y);
      Sleep(Pick({0, 5, 30}));
      const int held = Pick({0, 0, 1, 2, 20, 60, 150});
      Button(1, true);  // 0: the release in the same burst
      if (Below(3) == 0) {
        Sleep(1);
        Move(x + 6, y + 4);
      }
      Sleep(held);
      Button(1, false);
    } else if (kind < 13) {  // presses inside the 300 ms wait after a point
      Move(x, y);
      Button(1, true);
      Button(1, false);
      Sleep(Pick({20, 150, 280}));
      Move(x + 10, y);
      Button(1, true);
      Sleep(Pick({0, 20}));
      Button(1, false);
    } else if (kind < 16) {
      Move(x, y);
    } else if (kind < 18) {
      s_.Client().TypeText(Below(2) == 0 ? "ab" : " z");
      if (Below(2) == 0) s_.Client().Tap(XK_BackSpace);
    } else {  // a held button, which adds a point after each 300 ms wait
      Move(x, y);
      Button(1, true);
      Sleep(Pick({300, 650}));
      Button(1, false);
    }
    Sleep(Pick({0, 1, 2, 40, 150, 299, 301, 600}));
  }

  // Ends the set with a right press of 0 to 2 ms (or both buttons), then presses inside the
  // 600 ms wait that follows.
  void EndSet() {
    Sleep(Pick({0, 350}));
    const bool both = Below(4) == 0;
    Button(3, true);
    if (both) Button(1, true);
    Sleep(Pick({0, 1, 2}));
    Button(3, false);
    if (both) Button(1, false);
    if (Below(2) == 0) {
      Sleep(Pick({50, 300, 550}));
      Button(1, true);
      Button(1, false);
    }
  }

  // A hundred points: the button held through a hundred 300 ms waits.
  void FillSet() {
    Move(300, 240);
    Button(1, true);
    Sleep(100 * 300 + 100);
    Button(1, false);
  }

 private:
  Session& s_;
  std::mt19937 random_;
  int scale_;
};

void RunRandomSession(int seed) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " (TWOSETS_RANDOM_SEED=" + std::to_string(seed) +
               " runs it alone)");
  const std::string name = TestName() + ".seed" + std::to_string(seed);
  const std::string home = ArtifactDir(name + ".home");
  fs::create_directories(home + "/Pictures");
  const std::string record = home + "/session.txt";
  Session::Options options;
  options.openbox = seed % 3 == 0;
  if (seed % 2 == 0) {  // a window at scale 2
    options.screenWidth = 1400;
    options.screenHeight = 1050;
  }
  options.arguments = {"--record", record};
  options.environment = {"HOME=" + home, "XDG_CONFIG_HOME="};
  // Part of the sessions with every core busy.
  std::vector<std::unique_ptr<Child>> load;
  if (seed % 4 == 3) {
    for (int i = 0; i < 4; ++i) {
      ChildOptions spin;
      spin.argv = {"sh", "-c", "while :; do :; done"};
      load.push_back(std::make_unique<Child>(spin));
    }
  }
  Session s(name, options);
  const PictureLayout layout = LayoutFor(options.screenWidth, options.screenHeight);
  Hand hand(s, static_cast<uint32_t>(seed), layout.wholeScale);
  int pictures = 0;
  // The program idle: the window's picture, and the F12 one, against the recording's replay.
  const auto check = [&](const std::string& where) {
    SCOPED_TRACE(where);
    hand.Sleep(1000);  // longer than the program's waits (300 and 600 ms): it waits for input
    // A loaded machine may still be taking the input and drawing: the recording is read again
    // while it grows, and the window must come to its replay's picture.
    std::string recorded;
    Replayed replayed;
    std::optional<RgbImage> window;
    const bool same = WaitUntil(
        [&] {
          if (const std::string text = ReadFile(record); text != recorded) {
            recorded = text;
            replayed = Replay(text);
          }
          const std::optional<RgbImage> grab = s.Client().Capture(s.Window());
          if (grab) window = ScreenFromWindow(*grab);
          return replayed.code == -1 && window && *window == replayed.shown;
        },
        kPatience);
    ASSERT_EQ(replayed.code, -1) << "the replay ended; the window did not";
    if (!same && window) WritePng(s.Artifacts() + "/" + where + "-window.png", *window);
    EXPECT_TRUE(same) << "the window shows another screen than the replay; " << ReadFile(record);
    s.Client().Tap(XK_F12);
    const std::string prefix = "twosets: screen saved to " + home + "/Pictures/";
    const std::vector<std::string> saved = WaitForLines(s, prefix, ++pictures);
    ASSERT_EQ(saved.size(), static_cast<size_t>(pictures)) << s.ProgramReport();
    const RgbImage picture = ReadPng(home + "/Pictures/" + saved.back());
    EXPECT_TRUE(picture == replayed.screen) << "the F12 picture differs; " << ReadFile(record);
  };
  // 0, 1: the four Enters; 2: Ctrl+C in the window; 3: two interrupts from the terminal during
  // the second entry (the second ends the program at once); 4: the window closed.
  const int ending = hand.Below(5);
  for (int set = 0; set < 2; ++set) {
    if (seed % 23 == 1 && set == 0) {  // seeds 1, 24, 47...: never two in one slot's run
      hand.FillSet();
      continue;
    }
    const int gestures = 2 + hand.Below(10);
    for (int g = 0; g < gestures; ++g) hand.Gesture();
    check(set == 0 ? "first-set" : "second-set");
    if (set == 1 && ending == 3) {
      // The second only once the program has taken the first (a break, in the recording): two
      // signals sent before it does arrive as one.
      const auto breaks = [&] {
        const std::string text = ReadFile(record);
        size_t n = 0;
        for (size_t at = text.find(" break\n"); at != std::string::npos;
             at = text.find(" break\n", at + 1)) {
          ++n;
        }
        return n;
      };
      const size_t before = breaks();
      s.Program().Kill(SIGINT);
      EXPECT_TRUE(WaitUntil([&] { return breaks() > before; }, kPatience)) << ReadFile(record);
      hand.Sleep(hand.Pick({0, 200}));
      s.Program().Kill(SIGINT);
    } else {
      hand.EndSet();
    }
  }
  if (ending != 3) {
    const int screens = ending <= 1 ? 4 : hand.Below(4);
    for (int i = 0; i < screens; ++i) {
      check("screen-" + std::to_string(i));
      s.Client().TypeText("q");
      s.Client().Tap(XK_Return);
    }
    if (ending == 2) s.Client().Tap(XK_c, {XK_Control_L});
    if (ending == 4) s.Client().RequestClose(s.Window());
  }
  const std::optional<int> code = s.WaitExit(kPatience);
  ASSERT_TRUE(code.has_value()) << s.ProgramReport();
  const Replayed whole = Replay(ReadFile(record));
  EXPECT_EQ(whole.code, *code) << s.ProgramReport() << ReadFile(record);
  EXPECT_EQ(whole.output, s.ProgramStdout());
}

class RandomSessions : public ::testing::TestWithParam<int> {};

TEST_P(RandomSessions, EachRecordingReplaysToTheWindowsScreensPicturesAndExitCode) {
  if (const char* only = std::getenv("TWOSETS_RANDOM_SEED"); only != nullptr) {
    if (GetParam() == 1) RunRandomSession(std::atoi(only));
    return;
  }
  for (int seed = GetParam(); seed <= SessionCount(); seed += kSlots) RunRandomSession(seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessions, ::testing::Range(1, kSlots + 1));

}  // namespace
}  // namespace twosets::e2e
