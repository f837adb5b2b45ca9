// The window device's policy without a display: a fake host on a fake clock, driven by queries,
// waits and key reads as the program makes them.
#include "devices/common/window_device.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "devices/common/pointer_image.h"

namespace twosets {
namespace {

// Thrown when the device keeps sleeping for ever with no input left to come: it would hang.
struct SleptForever {};

class FakeHost : public WindowHost {
 public:
  struct Sleep {
    int64_t at;
    int64_t deadline;  // kForever: no deadline
    WaitKind kind;
  };
  struct Shown {
    int64_t at;
    std::vector<ScreenRect> rects;
    bool withBars;
  };

  // Input that arrives at a time: a call on the device's input.
  void At(int64_t time, std::function<void(WindowInput&)> input) {
    inputs_.emplace(time, std::move(input));
  }

  void Attach(WindowInput& input) override { input_ = &input; }
  bool Open() override { return true; }
  void Close() override {}
  int64_t NowMs() override { return now; }
  void Wait(int64_t deadlineMs, WaitKind kind, bool) override {
    if (deadlineMs != kForever && deadlineMs <= now) ++polls;
    if (TakeDue()) return;
    if (deadlineMs != kForever && deadlineMs <= now) return;
    sleeps.push_back({now, deadlineMs, kind});
    if (inputs_.empty() && deadlineMs == kForever) {
      // An idle sleep: it ends with nothing, as a real one would only after a long while.
      if (++idleSleeps_ > 1000) throw SleptForever{};
      return;
    }
    idleSleeps_ = 0;
    // Input wakes the sleep at once; otherwise the deadline ends it.
    const int64_t next = inputs_.empty() ? deadlineMs : inputs_.begin()->first;
    now = deadlineMs == kForever ? next : std::min(next, deadlineMs);
    TakeDue();
  }
  void Space(int& width, int& height) override {
    width = spaceWidth;
    height = spaceHeight;
  }
  void Put(const ComposedPicture& picture, const ScreenRect* rects, int count, const PictureLayout&,
           bool withBars) override {
    puts.push_back({now, std::vector<ScreenRect>(rects, rects + count), withBars});
    for (int i = 0; i < count; ++i) {
      const ScreenRect& r = rects[i];
      for (int y = r.y; y < r.y + r.h; ++y) picture.Row(y, r.x, r.x + r.w, &shown[y][r.x]);
    }
  }
  void ShowSystemCursor(bool shownCursor) override { systemCursor = shownCursor; }
  void ToggleFullScreen() override { ++fullScreenToggles; }
  void WriteOutput(std::string_view) override {}
  void SaveScreenshot(std::span<const uint8_t> screen) override {
    screenshots.emplace_back(screen.begin(), screen.end());
  }

  int64_t now = 1000;
  int spaceWidth = kScreenWidth;
  int spaceHeight = kScreenHeight;
  std::vector<Sleep> sleeps;
  int polls = 0;  // waits that only took what was pending
  std::vector<Shown> puts;
  // What the screen shows.
  std::vector<std::array<uint8_t, kScreenWidth>> shown =
      std::vector<std::array<uint8_t, kScreenWidth>>(kScreenHeight);
  bool systemCursor = true;
  int fullScreenToggles = 0;
  std::vector<std::vector<uint8_t>> screenshots;

 private:
  bool TakeDue() {
    bool any = false;
    while (!inputs_.empty() && inputs_.begin()->first <= now) {
      auto input = std::move(inputs_.begin()->second);
      inputs_.erase(inputs_.begin());
      input(*input_);
      any = true;
    }
    return any;
  }

  WindowInput* input_ = nullptr;
  int idleSleeps_ = 0;
  std::multimap<int64_t, std::function<void(WindowInput&)>> inputs_;
};

// A device on a fake host with the screen open and the driver reset and shown, as the point
// entry has it.
struct Rig {
  FakeHost host;
  WindowDevice device{host};

  Rig() {
    EXPECT_TRUE(device.OpenScreen());
    Call(0);
    Call(1);
  }
  MouseRegisters Call(uint16_t function) {
    MouseRegisters regs;
    regs.AX = function;
    device.CallMouseDriver(regs);
    return regs;
  }
  uint8_t Buttons() { return static_cast<uint8_t>(Call(3).BX); }
  // Lets a while pass and the picture settle: presents what is pending.
  void Settle() {
    host.now += 100;
    Buttons();
  }
};

// Pointer actions, in the host's space. The buttons become those held, each changed one as the
// host hands it up: a press or a release (the others change nothing).
auto Press(uint8_t buttons, int x = 320, int y = 240) {
  return [=](WindowInput& input) {
    for (const uint8_t bit : {kLeftButton, kRightButton, kMiddleButton}) {
      input.ButtonChanged(bit, (buttons & bit) != 0, x, y);
    }
  };
}
auto MoveTo(int x, int y) {
  return [=](WindowInput& input) { input.PointerMoved(x, y); };
}

TEST(WindowDevice, EveryButtonStateIsSeenByAWholePass) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, uint8_t>> changes;  // (ms from the start, buttons)
    int queriesBeforeWait;
    int waitMs;                 // a wait of the program's after those queries; 0: none
    std::vector<uint8_t> seen;  // by each query, 1 ms apart, the wait in its place
  };
  const Case cases[] = {
      {"a tap whose press and release arrive together", {{0, 1}, {0, 0}}, 0, 0, {1, 1, 0}},
      {"both buttons tapped: each press and release a state of its own",
       {{0, 3}, {0, 0}},
       0,
       0,
       {1, 1, 3, 3, 2, 2, 0}},
      {"a press and release inside a wait are not seen", {{10, 1}, {20, 0}}, 0, 300, {0, 0}},
      {"a left press one query saw before a wait stays a whole pass after it",
       {{0, 1}, {50, 0}},
       1,
       600,
       {1, 1, 1, 0}},
      {"a right press one query showed was the pass: the entry ended on it",
       {{0, 2}, {50, 0}},
       1,
       600,
       {2, 0, 0}},
      {"a press the wait ends in is seen whole, though released at once",
       {{100, 1}, {601, 0}},
       0,
       600,
       {1, 1, 0}},
      {"a release and a new press inside a wait make a new press, seen whole",
       {{0, 1}, {30, 0}, {150, 1}, {303, 0}},
       2,
       300,
       {1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Settle();
    const int64_t start = rig.host.now;
    for (const auto& [after, buttons] : c.changes) rig.host.At(start + after, Press(buttons));
    std::vector<uint8_t> seen;
    for (size_t i = 0; i < c.seen.size(); ++i) {
      if (c.waitMs > 0 && static_cast<int>(i) == c.queriesBeforeWait) rig.device.Delay(c.waitMs);
      rig.host.now += 1;
      seen.push_back(rig.Buttons());
    }
    EXPECT_EQ(seen, c.seen);
  }
}

TEST(WindowDevice, SleepsUntilInputWithNoTimerAndWakesAtOnce) {
  Rig rig;
  rig.Settle();
  rig.host.sleeps.clear();
  rig.host.At(rig.host.now + 5000, Press(1));
  const int64_t asked = rig.host.now;
  EXPECT_EQ(rig.Buttons(), 1);  // the query that slept sees the press it woke for
  ASSERT_EQ(rig.host.sleeps.size(), 1u);
  EXPECT_EQ(rig.host.sleeps[0].deadline, WindowHost::kForever);
  EXPECT_EQ(rig.host.sleeps[0].at, asked);
  EXPECT_EQ(rig.host.now, asked + 5000);

  // While a button the program acts on is held, queries never sleep, and they take the host's
  // input once a pass of the entry loop (two queries), not at every query.
  rig.host.sleeps.clear();
  rig.host.polls = 0;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rig.Buttons(), 1);
  EXPECT_TRUE(rig.host.sleeps.empty());
  EXPECT_EQ(rig.host.polls, 5);

  // A key wait sleeps for ever too, and the key ends it.
  rig.host.At(rig.host.now + 7000,
              [](WindowInput& input) { input.KeyPressed(HostKey::kEnter, 0, false); });
  rig.host.sleeps.clear();
  EXPECT_EQ(rig.device.ReadKey().kind, KeyKind::kEnter);
  ASSERT_FALSE(rig.host.sleeps.empty());
  EXPECT_EQ(rig.host.sleeps.back().deadline, WindowHost::kForever);
  EXPECT_EQ(rig.host.sleeps.back().kind, WaitKind::kKey);

  // With nothing left to come, the key wait sleeps for good rather than spin.
  EXPECT_THROW(rig.device.ReadKey(), SleptForever);
}

TEST(WindowDevice, PresentsOnlyOnChangeAndThePointerAloneAsTwoSmallRectangles) {
  Rig rig;
  rig.Settle();
  ASSERT_EQ(rig.host.puts.size(), 1u);
  EXPECT_TRUE(rig.host.puts[0].withBars);  // the first picture draws the bars too
  // Nothing changed: no present, however often the program asks.
  for (int i = 0; i < 5; ++i) rig.Settle();
  EXPECT_EQ(rig.host.puts.size(), 1u);

  EXPECT_EQ(rig.host.shown[242][321], 15);  // the pointer where it starts
  rig.host.At(rig.host.now + 1, MoveTo(100, 50));
  rig.Buttons();
  rig.Settle();
  // No trail: where the pointer was shows the picture under it again.
  EXPECT_EQ(rig.host.shown[242][321], 0);
  ASSERT_EQ(rig.host.puts.size(), 2u);
  const FakeHost::Shown& moved = rig.host.puts[1];
  EXPECT_FALSE(moved.withBars);
  ASSERT_EQ(moved.rects.size(), 2u);
  for (const ScreenRect& r : moved.rects) {
    EXPECT_LE(r.w, kPointerWidth);
    EXPECT_LE(r.h, kPointerHeight);
  }
  EXPECT_EQ(moved.rects[1].x, 100);
  EXPECT_EQ(moved.rects[1].y, 50);
  // The pointer is drawn over the picture, and the system cursor is hidden while it shows.
  EXPECT_EQ(rig.host.shown[50][100], 0);
  EXPECT_EQ(rig.host.shown[52][101], 15);
  EXPECT_FALSE(rig.host.systemCursor);
  rig.Call(2);
  EXPECT_TRUE(rig.host.systemCursor);
}

TEST(WindowDevice, ANewPictureWaitsOnlyOnTheLastPicture) {
  Rig rig;
  rig.Settle();  // the last picture
  const int64_t picture = rig.host.now;
  rig.host.now += 50;
  rig.host.At(rig.host.now, MoveTo(200, 200));
  rig.Buttons();  // a pointer-only present, now
  ASSERT_EQ(rig.host.puts.back().at, rig.host.now);
  // The click's disc, 3 ms after the pointer frame: shown at once, not a frame later.
  rig.host.now += 3;
  rig.device.Video().pixels[230 * kScreenWidth + 210] = 15;
  rig.device.Video().changed = true;
  rig.device.Delay(300);
  EXPECT_EQ(rig.host.puts.back().at, picture + 53);
  EXPECT_EQ(rig.host.puts.back().rects.size(), 1u);
  EXPECT_EQ(rig.host.shown[230][210], 15);
  // A second picture within a frame of the last one waits for the frame's end, in the wait.
  rig.device.Video().changed = true;
  rig.device.Delay(0);
  const int64_t second = rig.host.now;
  EXPECT_EQ(rig.host.puts.back().at, second);
  rig.host.now += 5;
  rig.device.Video().changed = true;
  rig.host.sleeps.clear();
  rig.device.Delay(300);
  EXPECT_EQ(rig.host.puts.back().at, second + 16);
  ASSERT_FALSE(rig.host.sleeps.empty());
  EXPECT_EQ(rig.host.sleeps[0].deadline, second + 16);
  EXPECT_EQ(rig.host.sleeps[0].kind, WaitKind::kDelay);
}

TEST(WindowDevice, MapsHostPositionsThroughTheLayoutAndKeepsItsOwnKeys) {
  Rig rig;
  rig.host.spaceWidth = 1400;  // scale 2, 60 pixels of bar each side, 20 above and below
  rig.host.spaceHeight = 1000;
  const struct {
    int spaceX, spaceY, x, y;
  } points[] = {
      {60, 20, 0, 0}, {61, 21, 0, 0}, {62, 22, 1, 1}, {59, 19, -1, -1}, {1339, 979, 639, 479}};
  for (const auto& p : points) {
    int x = 0;
    int y = 0;
    SpaceToScreen(ChooseLayout(1400, 1000, true), p.spaceX, p.spaceY, x, y);
    EXPECT_EQ(x, p.x) << p.spaceX;
    EXPECT_EQ(y, p.y) << p.spaceY;
  }
  rig.host.At(rig.host.now, MoveTo(60 + 2 * 300, 20 + 2 * 100));
  rig.Buttons();
  EXPECT_EQ(rig.Call(3).CX, 300);
  EXPECT_EQ(rig.Call(3).DX, 100);

  rig.host.At(rig.host.now + 1, [](WindowInput& input) {
    input.KeyPressed(HostKey::kF11, 0, false);
    input.TextTyped('a');
  });
  EXPECT_EQ(rig.device.ReadKey().ch, 'a');
  EXPECT_EQ(rig.host.fullScreenToggles, 1);
  rig.device.Delay(20);
  EXPECT_TRUE(rig.host.puts.back().withBars);  // a new screen mode: the bars are drawn anew
}

// A window that moves or changes size under a pointer at rest gets no motion from its system; the
// host asks where the pointer is, and the device moves its pointer only when that is another point
// of the picture (a recording gets no move that changes nothing).
TEST(WindowDevice, APointerFoundAfterTheWindowChangedMovesOnlyToAnotherPoint) {
  Rig rig;
  std::vector<UserAction> noted;
  rig.device.Record([&](const UserAction& action) { noted.push_back(action); });
  rig.host.At(rig.host.now, MoveTo(200, 100));
  rig.Buttons();
  ASSERT_EQ(noted.size(), 1u);
  // Full screen: scale 2 with bars; the pointer, at rest, is now over another point.
  rig.host.spaceWidth = 1400;
  rig.host.spaceHeight = 1000;
  rig.host.At(rig.host.now + 1, [](WindowInput& input) { input.PointerFound(200, 100); });
  rig.Buttons();
  EXPECT_EQ(rig.Call(3).CX, 70);
  EXPECT_EQ(rig.Call(3).DX, 40);
  EXPECT_EQ(noted.size(), 2u);
  // Found where it was told last: nothing happens.
  rig.host.At(rig.host.now + 1, [](WindowInput& input) { input.PointerFound(201, 101); });
  rig.Buttons();
  EXPECT_EQ(noted.size(), 2u);
  EXPECT_EQ(rig.Call(3).CX, 70);
}

// The screenshot key hands the host the screen as the program drew it: its 4-bit colours, no
// pointer over them; neither it nor the whole-scales key reaches the program.
TEST(WindowDevice, TheDevicesKeysKeepAPictureAndSwitchTheScalingWithoutReachingTheProgram) {
  Rig rig;
  rig.Settle();  // the pointer is shown at (320, 240)
  auto& video = rig.device.Video().pixels;
  video[240 * kScreenWidth + 320] = 0x1E;  // under the pointer's hot spot
  video[10 * kScreenWidth + 5] = 13;
  rig.host.spaceWidth = 1000;  // the fit: 933 x 700 at (33, 0); whole scales: 1 at (180, 110)
  rig.host.spaceHeight = 700;
  EXPECT_EQ(rig.device.Layout().width, 933);
  EXPECT_EQ(rig.device.Layout().wholeScale, 0);
  rig.host.At(rig.host.now + 1, [](WindowInput& input) {
    input.KeyPressed(HostKey::kF12, 0, false);
    input.KeyPressed(HostKey::kF9, 0, false);
    input.PointerMoved(180 + 100, 110 + 50);
    input.TextTyped('a');
  });
  EXPECT_EQ(rig.device.ReadKey().ch, 'a');
  ASSERT_EQ(rig.host.screenshots.size(), 1u);
  const std::vector<uint8_t>& shot = rig.host.screenshots[0];
  ASSERT_EQ(shot.size(), static_cast<size_t>(kScreenWidth * kScreenHeight));
  EXPECT_EQ(shot[240 * kScreenWidth + 320], 14);
  EXPECT_EQ(shot[10 * kScreenWidth + 5], 13);
  EXPECT_EQ(shot[241 * kScreenWidth + 321], 0);  // the pointer's white is not in it
  EXPECT_TRUE(rig.device.WholeScalesOnly());
  EXPECT_EQ(rig.device.Layout().offsetX, 180);
  EXPECT_EQ(rig.Call(3).CX, 100);  // the move mapped through the whole-scale layout
  EXPECT_EQ(rig.Call(3).DX, 50);
  rig.device.Delay(20);
  EXPECT_TRUE(rig.host.puts.back().withBars);
  rig.host.At(rig.host.now, [](WindowInput& input) {
    input.KeyPressed(HostKey::kF9, 0, false);
    input.KeyPressed(HostKey::kEnter, 0, false);
  });
  EXPECT_EQ(rig.device.ReadKey().kind, KeyKind::kEnter);
  EXPECT_FALSE(rig.device.WholeScalesOnly());
}

// Each input is recorded with the program's clock, which runs as the virtual device's does: real
// time while the program waits for input, a delay's own length, a millisecond for each busy query
// while a button is held; and with the device call in which it came, where a replay hands it to
// the program.
TEST(WindowDevice, RecordsEveryInputOnTheProgramsClock) {
  Rig rig;
  std::vector<std::string> lines;
  rig.device.Record([&lines](const UserAction& action) { lines.push_back(FormatAction(action)); });
  rig.Settle();  // 100 ms pass, but the program does not wait
  rig.host.At(rig.host.now + 500, Press(1, 100, 100));
  EXPECT_EQ(rig.Buttons(), 1);  // asleep for 500 ms
  EXPECT_EQ(rig.Buttons(), 1);  // held: busy queries, a millisecond each
  EXPECT_EQ(rig.Buttons(), 1);
  rig.host.now += 40;  // the program draws: no time on its clock
  rig.host.At(rig.host.now + 100, Press(0, 100, 100));
  rig.host.At(rig.host.now + 120, MoveTo(300, 200));
  rig.device.Delay(300);  // input inside it is stamped inside it
  EXPECT_EQ(rig.device.ProgramClock(), 502 + 300);
  rig.host.At(rig.host.now + 1000, [](WindowInput& input) {
    input.TextTyped(' ');
    input.KeyPressed(HostKey::kBackspace, 0, false);
  });
  EXPECT_EQ(rig.device.ReadKey().ch, ' ');
  rig.host.At(rig.host.now + 7, [](WindowInput& input) { input.BreakNoted(); });
  rig.host.At(rig.host.now + 7, [](WindowInput& input) { input.FocusLost(); });
  EXPECT_EQ(rig.device.ReadKey().kind, KeyKind::kBackspace);
  EXPECT_EQ(rig.device.ReadKey().kind, KeyKind::kBreak);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "at 500 call 5 buttons 1 100 100",  // the open and 3 driver calls before
                       "at 602 call 8 buttons 0 100 100",  // inside the delay, the 8th call
                       "at 622 call 8 move 300 200",
                       "at 1802 call 9 type  ",
                       "at 1802 call 9 backspace",
                       "at 1809 call 11 break",
                   }));
}

// Every host hands up its keys raw; the device's one table makes them the program's keys, a break,
// or the device's own commands, and leaves the others to the host's system.
TEST(WindowDevice, OneKeyTableForEveryHost) {
  struct Case {
    const char* name;
    HostKey key;
    uint8_t modifiers;
    bool repeat;
    bool taken;
    const char* effect;  // what the device did: a key read, "full", "whole", "shot" or ""
  };
  const Case cases[] = {
      {"Enter", HostKey::kEnter, 0, false, true, "enter"},
      {"Enter held repeats", HostKey::kEnter, 0, true, true, "enter"},
      {"Ctrl+Enter is Enter", HostKey::kEnter, kCtrlHeld, false, true, "enter"},
      {"Backspace", HostKey::kBackspace, 0, false, true, "backspace"},
      {"Esc", HostKey::kEscape, 0, false, true, "esc"},
      {"Ctrl+C", HostKey::kC, kCtrlHeld, false, true, "break"},
      {"Ctrl+Break", HostKey::kPause, kCtrlHeld, false, true, "break"},
      {"C alone is only its text", HostKey::kC, 0, false, false, ""},
      {"Pause alone", HostKey::kPause, 0, false, false, ""},
      {"Alt+Enter", HostKey::kEnter, kAltHeld, false, true, "full"},
      {"Alt+Enter held acts once", HostKey::kEnter, kAltHeld, true, true, ""},
      {"F11", HostKey::kF11, 0, false, true, "full"},
      {"F9", HostKey::kF9, 0, false, true, "whole"},
      {"F9 held acts once", HostKey::kF9, 0, true, true, ""},
      {"F12", HostKey::kF12, 0, false, true, "shot"},
      {"Print Screen", HostKey::kPrintScreen, kCtrlHeld, false, true, "shot"},
      {"another key", HostKey::kOther, 0, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    bool taken = false;
    rig.host.At(rig.host.now, [&](WindowInput& input) {
      taken = input.KeyPressed(c.key, c.modifiers, c.repeat);
      input.TextTyped('z');  // the end of the case's keys
    });
    std::string effect;
    const Key key = rig.device.ReadKey();
    if (key.kind == KeyKind::kEnter) effect = "enter";
    if (key.kind == KeyKind::kBackspace) effect = "backspace";
    if (key.kind == KeyKind::kEscape) effect = "esc";
    if (key.kind == KeyKind::kBreak) effect = "break";
    if (rig.host.fullScreenToggles > 0) effect = "full";
    if (rig.device.WholeScalesOnly()) effect = "whole";
    if (!rig.host.screenshots.empty()) effect = "shot";
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(effect, c.effect);
    if (!effect.empty() && key.kind != KeyKind::kChar) {
      EXPECT_EQ(rig.device.ReadKey().ch, 'z');  // one key read for one key
    } else {
      EXPECT_EQ(key.ch, 'z');  // the device's own keys never reach the program
    }
  }
}

// The device keeps the buttons held from the host's presses and releases: a release of a button
// pressed outside the window changes nothing, and the focus going releases every held one, so
// that its real release, when it comes, changes nothing either.
TEST(WindowDevice, HoldsTheButtonStateAndReleasesItWhenTheFocusGoes) {
  Rig rig;
  rig.host.At(rig.host.now, [](WindowInput& input) {
    input.ButtonChanged(kRightButton, false, 320, 240);  // pressed outside the window
    input.ButtonChanged(kLeftButton, true, 320, 240);
    input.ButtonChanged(kLeftButton, true, 320, 240);  // a press already seen
  });
  EXPECT_EQ(rig.Buttons(), 1);
  EXPECT_EQ(rig.Buttons(), 1);
  rig.host.At(rig.host.now,
              [](WindowInput& input) { input.ButtonChanged(kMiddleButton, true, 320, 240); });
  EXPECT_EQ(rig.Buttons(), 5);
  EXPECT_EQ(rig.Buttons(), 5);
  rig.host.At(rig.host.now, [](WindowInput& input) { input.FocusLost(); });
  EXPECT_EQ(rig.Buttons(), 0);
  EXPECT_EQ(rig.Buttons(), 0);
  rig.host.At(rig.host.now + 10, [](WindowInput& input) {
    input.ButtonChanged(kLeftButton, false, 320, 240);
    input.ButtonChanged(kRightButton, true, 320, 240);
  });
  rig.host.now += 10;
  EXPECT_EQ(rig.Buttons(), 2);
  rig.host.At(rig.host.now + 100, [](WindowInput& input) { input.BreakNoted(); });
  EXPECT_EQ(rig.device.ReadKey().kind, KeyKind::kBreak);
}

// A row in a host's colours is the composed row's indices through its palette, wherever the
// row's black runs and the pointer lie and whatever span is asked for.
TEST(ComposedPicture, RowPixelsAreTheRowsIndicesInThePalette) {
  VideoMemory video;
  // Black runs broken by single pixels on and off the eight-pixel groups, high bits that the
  // indices leave out, and a colourful stretch.
  for (const int x : {0, 7, 8, 15, 17, 100, 631, 639})
    video.pixels[x] = static_cast<uint8_t>(x % 15 + 1);
  video.pixels[300] = 0x10;  // black once masked
  video.pixels[301] = 0x1F;
  for (int x = 400; x < 430; ++x) video.pixels[x] = static_cast<uint8_t>(x % 16);
  std::array<uint32_t, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = 0x01010101u * static_cast<uint32_t>(i + 1) ^ 0xFF000000u;
  struct Case {
    bool pointerShown;
    int pointerX, pointerY;
  };
  for (const Case c :
       {Case{false, 0, 0}, Case{true, 3, 0}, Case{true, 630, -5}, Case{true, 10, 1}}) {
    const ComposedPicture picture(video, c.pointerShown, c.pointerX, c.pointerY);
    for (const auto& [x0, x1] : {std::pair{0, 640}, std::pair{1, 639}, std::pair{5, 13},
                                 std::pair{296, 305}, std::pair{8, 8}, std::pair{632, 640}}) {
      std::array<uint8_t, kScreenWidth> indices{};
      std::array<uint32_t, kScreenWidth> pixels{};
      picture.Row(0, x0, x1, indices.data());
      picture.RowPixels(0, x0, x1, palette, pixels.data());
      for (int x = x0; x < x1; ++x) {
        ASSERT_EQ(pixels[x - x0], palette[indices[x - x0]])
            << "x " << x << " in [" << x0 << ", " << x1 << "), pointer " << c.pointerShown << " at "
            << c.pointerX << ", " << c.pointerY;
      }
    }
  }
}

}  // namespace
}  // namespace twosets
