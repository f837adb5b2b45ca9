// The real twosets when the window system misbehaves under it: the window resized and minimised
// at every stage, the focus taken while a button is held, the window destroyed or its connection
// killed by another client, and the X server going away.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "session.h"
#include "steps.h"

namespace twosets::e2e {
namespace {

// How the device must lay out the 640 x 480 screen in a window of each size, worked out by hand
// so that the harness's own layout (which builds the expected pictures) is checked too.
struct SizeCase {
  int width;
  int height;
  int pictureWidth;
  int pictureHeight;
  int offsetX;
  int offsetY;
};
constexpr SizeCase kStart{1280, 960, 1280, 960, 0, 0};         // the largest scale the desktop fits
constexpr SizeCase kFitWide{1000, 700, 933, 700, 33, 0};       // scale 1 would fill too little
constexpr SizeCase kJustShort{1279, 959, 1278, 959, 0, 0};     // one pixel short of scale 2: a fit
constexpr SizeCase kBarsAtTwo{1300, 1000, 1280, 960, 10, 20};  // the whole desktop
constexpr SizeCase kExact{640, 480, 640, 480, 0, 0};           // the smallest the window asks for
constexpr SizeCase kWideBars{700, 500, 640, 480, 30, 10};      // scale 1 fills most: bars all round
constexpr SizeCase kBelowMinimum{600, 440, 586, 440, 7, 0};    // a manager that ignores the minimum

// Resizes the session's window to c, after checking that the harness lays it out as c says.
void ResizeTo(Session& s, const SizeCase& c) {
  const PictureLayout layout = LayoutFor(c.width, c.height);
  EXPECT_EQ(layout.width, c.pictureWidth) << c.width << "x" << c.height;
  EXPECT_EQ(layout.height, c.pictureHeight) << c.width << "x" << c.height;
  EXPECT_EQ(layout.offsetX, c.offsetX) << c.width << "x" << c.height;
  EXPECT_EQ(layout.offsetY, c.offsetY) << c.width << "x" << c.height;
  s.Resize(c.width, c.height);
}

// Every comparison is exact over the whole window: the screen laid out by the scaling rule (solid
// blocks at a whole-number scale, the smoothed fit otherwise), centred, black around, against the
// replay's picture scaled the same way.
TEST(Faults, ResizingAtEveryStageKeepsTheScreenLaidOutByTheRuleAndInStep) {
  Session::Options options;
  options.screenWidth = kBarsAtTwo.width;
  options.screenHeight = kBarsAtTwo.height;
  Session s(TestName(), options);  // the window opens at kStart
  s.Click(120, 110);
  ResizeTo(s, kFitWide);
  s.Click(260, 200);
  ResizeTo(s, kJustShort);
  s.Click(200, 300);
  s.RightClick();
  ResizeTo(s, kBarsAtTwo);
  s.Click(420, 330);
  ResizeTo(s, kExact);
  s.Click(330, 400);
  ResizeTo(s, kStart);
  s.RightClick();  // the entry compared at scale 2
  s.CheckScreen();
  ResizeTo(s, kWideBars);
  s.Enter();  // the circle compared at each size
  ResizeTo(s, kBelowMinimum);
  s.Enter();
  ResizeTo(s, kBarsAtTwo);
  s.Enter();
  ResizeTo(s, kJustShort);
  s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "");
}

// 30000 x 30000 pixels are more than SDL gives a window surface (its size would not fit an int):
// while the window is that large nothing is shown, and once it fits again the picture and the
// input come back. A key typed meanwhile is not lost.
TEST(Faults, AWindowTooLargeForAnySurfaceRecoversOnceItFitsAgain) {
  Session s(TestName());
  const auto enormous = [&s] {
    s.Client().MoveResize(s.Window(), 0, 0, 30000, 30000);
    EXPECT_TRUE(WaitUntil(
        [&] {
          const std::optional<WindowGeometry> g = s.Client().Geometry(s.Window());
          return g && g->width == 30000 && g->height == 30000;
        },
        kPatience))
        << "the window did not grow";
    s.Client().Sync();
  };
  s.Click(150, 120);
  enormous();
  s.Resize(800, 600);  // the pointer shown again where the program has it
  s.Click(300, 200);
  s.RightClick();
  s.Click(400, 300);
  s.RightClick();  // the entry compared
  enormous();
  s.Type("z");
  s.Resize(640, 480);
  s.Enter();  // the circle compared, "z" echoed
  for (int screen = 1; screen < 4; ++screen) s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

// The window system sends no motion when the window moves under a pointer at rest; the program's
// pointer still goes where the real one now is (over (170, 130), unless SDL moved the pointer with
// the window, as SDL 3 sometimes does), and the next click there is a point of its own.
TEST(Faults, AWindowMovedUnderAPointerAtRestShowsThePointerWhereItIs) {
  Session s(TestName());
  s.Click(200, 150);
  const std::optional<WindowGeometry> g = s.Client().Geometry(s.Window());
  ASSERT_TRUE(g);
  s.Client().MoveResize(s.Window(), g->rootX + 30, g->rootY + 20, g->width, g->height);
  const auto [x, y] = s.PointerRests();
  s.Click(x, y);
  s.RightClick();
  s.Click(400, 300);
  s.RightClick();  // the entry compared
  for (int screen = 0; screen < 4; ++screen) s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

TEST(Faults, MinimisingAtEveryStageLosesNothing) {
  Session s(TestName());
  s.Click(150, 120);
  s.MinimiseAndRestore(150);
  s.Click(300, 200);
  s.RightClick();
  s.Click(400, 300);
  s.MinimiseAndRestore(150);
  s.Click(250, 380);
  s.RightClick();
  for (int screen = 0; screen < 4; ++screen) {
    s.MinimiseAndRestore(150);
    s.Enter();  // each analysis screen compared after its restore
  }
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "");
}

// Held for 900 ms, the button would add a point at once and another after every 300 ms wait;
// with the focus gone it counts as released, so the entry must hold the points of plain clicks.
class FocusLostWhileHeld : public ::testing::TestWithParam<Session::FocusLoss> {};

TEST_P(FocusLostWhileHeld, TheButtonCountsAsReleasedAndTheRunGoesOn) {
  Session s(TestName());
  s.Click(150, 150);
  s.HoldAcrossFocusLoss(300, 200, 900, GetParam());
  s.Click(420, 130);
  s.RightClick();
  s.HoldAcrossFocusLoss(250, 350, 900, GetParam());
  s.Click(450, 380);
  // The real window's discs compared with the replay's plain clicks: a press taken as held would
  // draw a point the replay lacks over its own (a count of the report's rows would also count
  // the points of a plain click that a loaded machine held past 300 ms, which the check allows).
  s.RightClick();
  for (int screen = 0; screen < 4; ++screen) s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

INSTANTIATE_TEST_SUITE_P(Faults, FocusLostWhileHeld,
                         ::testing::Values(Session::FocusLoss::kOtherWindow,
                                           Session::FocusLoss::kMinimised),
                         [](const ::testing::TestParamInfo<Session::FocusLoss>& p) {
                           return p.param == Session::FocusLoss::kOtherWindow ? "OtherWindow"
                                                                              : "Minimised";
                         });

// Where the program is when the window system fails it: polling the mouse in an entry, in the
// wait after a point (the disc just drawn, a present due), or reading a key at an Enter wait.
enum class Moment : uint8_t { kEntry, kPointWait, kEnterWait };

std::string MomentName(Moment m) {
  switch (m) {
    case Moment::kEntry:
      return "Entry";
    case Moment::kPointWait:
      return "PointWait";
    case Moment::kEnterWait:
      return "EnterWait";
  }
  return "";
}

// Whether the program shows (or hides) its pointer at (x, y) of a window at scale 1.
bool PointerIs(Session& s, int x, int y, bool shown) {
  const std::optional<RgbImage> part =
      s.Client().Capture(s.Window(), {x, y, kPointerWidth, kPointerHeight});
  return part && PointerShownAt(*part, 0, 0) == shown;
}

// Brings the session to the moment; the failure follows at once.
void Reach(Session& s, Moment m) {
  switch (m) {
    case Moment::kEntry:
      s.Click(200, 200);
      s.RightClick();
      s.Click(300, 300);
      break;
    case Moment::kPointWait:
      // Press without release: the program draws the disc and sits in its 300 ms wait.
      s.Click(200, 200);
      s.Client().MovePointer(s.Window(), 260, 240);
      EXPECT_TRUE(WaitUntil([&] { return PointerIs(s, 260, 240, true); }, kPatience))
          << "the program did not show the pointer at (260, 240)";
      s.Client().Button(1, true);
      EXPECT_TRUE(WaitUntil([&] { return PointerIs(s, 260, 240, false); }, kPatience))
          << "the program did not take the press at (260, 240)";
      break;
    case Moment::kEnterWait:
      s.Click(200, 200);
      s.RightClick();
      s.Click(300, 300);
      s.RightClick();
      s.CheckScreen();
      break;
  }
}

// How the program stands after the fault: its exit code, or how much processor time it used
// meanwhile (a spinning program uses all it gets, a hung one none).
struct Ending {
  std::optional<int> code;
  Ms took{0};
  Ms cpu{0};
};

// The program must end within the harness's patience, however loaded the machine; an orderly end
// uses a little processor time (up to about 250 ms with a sanitizer's leak check at exit), which
// a loaded machine does not multiply fourfold, while a program that spins before it ends uses
// far more.
constexpr Ms kCpuAtMost{1000};

Ending EndAfter(Session& s, const std::function<void()>& fault) {
  const Ms cpuBefore = s.Program().CpuTime();
  const auto start = Clock::now();
  fault();
  Ending e;
  e.code = s.WaitExit(kPatience);
  e.took = std::chrono::duration_cast<Ms>(Clock::now() - start);
  e.cpu = s.Program().CpuTime() - cpuBefore;
  return e;
}

// The measure that tells the two apart, on its own.
TEST(FaultsHarness, ProcessorTimeTellsASpinningChildFromAWaitingOne) {
  ChildOptions spin;
  spin.argv = {"sh", "-c", "while :; do :; done"};
  ChildOptions wait;
  wait.argv = {"sleep", "30"};
  Child spinning(spin);
  Child waiting(wait);
  // Until the spinner has used 300 ms, however long a loaded machine takes to give them; the
  // sleeper never uses that much, on any machine.
  ASSERT_TRUE(WaitUntil([&] { return spinning.CpuTime() >= Ms(300); }, Ms(60000)));
  const auto spun = spinning.CpuTime();
  EXPECT_LT(waiting.CpuTime(), Ms(300));
  spinning.Kill(SIGKILL);
  ASSERT_TRUE(spinning.WaitExit(kPatience));
  // The end's account comes in microseconds, the running one in nanoseconds: each cut to whole
  // milliseconds, the same time may read 1 ms apart.
  EXPECT_GE(spinning.CpuTime() + Ms(1), spun) << "the whole run's time, once it has ended";
}

std::string Describe(const Ending& e, Session& s) {
  std::ostringstream out;
  out << (e.code ? "ended" : "still running") << " after " << e.took.count() << " ms, using "
      << e.cpu.count() << " ms of processor time; " << s.ProgramReport();
  return out.str();
}

struct LossCase {
  Moment moment;
  bool killed;  // SIGKILL; otherwise the server shuts down on SIGTERM
};

class ServerGone : public ::testing::TestWithParam<LossCase> {};

TEST_P(ServerGone, TheProgramEndsAtOnceWithTheReadErrorLine) {
  Session s(TestName());
  Reach(s, GetParam().moment);
  const Ending e = EndAfter(s, [&] { GetParam().killed ? s.KillServer() : s.StopServer(); });
  EXPECT_EQ(e.code, 100) << Describe(e, s);
  EXPECT_LT(e.cpu, kCpuAtMost) << Describe(e, s);
  EXPECT_EQ(s.ProgramStdout(), "Runtime error 100 at 0000:0000.\n");
  EXPECT_NE(s.Program().Stderr().find("the connection to the display was lost"), std::string::npos)
      << s.Program().Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServerGone,
    ::testing::Values(LossCase{Moment::kEntry, true}, LossCase{Moment::kEntry, false},
                      LossCase{Moment::kPointWait, true}, LossCase{Moment::kEnterWait, true},
                      LossCase{Moment::kEnterWait, false}),
    [](const ::testing::TestParamInfo<LossCase>& p) {
      return MomentName(p.param.moment) + (p.param.killed ? "Killed" : "Stopped");
    });

struct DestroyCase {
  Moment moment;
  bool openbox;  // a reparenting manager; else the harness's own
};

class WindowDestroyed : public ::testing::TestWithParam<DestroyCase> {};

// Another client's XDestroyWindow (xdotool windowclose) takes the window as surely as the close
// button: the program ends as a close ends it, with 255 and nothing written, and no Xlib error
// report. Under openbox the window sits in the manager's frame, and SDL's own teardown of it
// would wait for news of the window that never comes.
TEST_P(WindowDestroyed, TheProgramEndsAsAClosedWindowDoes) {
  Session::Options options;
  options.openbox = GetParam().openbox;
  Session s(TestName(), options);
  Reach(s, GetParam().moment);
  const Ending e = EndAfter(s, [&] { s.Client().DestroyWindow(s.Window()); });
  EXPECT_EQ(e.code, 255) << Describe(e, s);
  EXPECT_LT(e.cpu, kCpuAtMost) << Describe(e, s);
  EXPECT_EQ(s.ProgramStdout(), "");
  EXPECT_EQ(s.Program().Stderr().find("X Error"), std::string::npos) << s.Program().Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowDestroyed,
    ::testing::Values(DestroyCase{Moment::kEntry, false}, DestroyCase{Moment::kPointWait, false},
                      DestroyCase{Moment::kEnterWait, false}, DestroyCase{Moment::kEntry, true},
                      DestroyCase{Moment::kPointWait, true}, DestroyCase{Moment::kEnterWait, true}),
    [](const ::testing::TestParamInfo<DestroyCase>& p) {
      return MomentName(p.param.moment) + (p.param.openbox ? "UnderOpenbox" : "");
    });

// xkill closes the program's connection: to the program that is the display lost, as when the
// server goes.
TEST(Faults, KillingTheProgramsConnectionEndsItAsALostDisplay) {
  Session s(TestName());
  Reach(s, Moment::kEntry);
  const Ending e = EndAfter(s, [&] { s.Client().KillClient(s.Window()); });
  EXPECT_EQ(e.code, 100) << Describe(e, s);
  EXPECT_LT(e.cpu, kCpuAtMost) << Describe(e, s);
  EXPECT_EQ(s.ProgramStdout(), "Runtime error 100 at 0000:0000.\n");
  EXPECT_EQ(s.Program().Stderr().find("X Error"), std::string::npos) << s.Program().Stderr();
}

}  // namespace
}  // namespace twosets::e2e
