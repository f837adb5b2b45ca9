// F11 and Alt+Enter on the real twosets: full screen and back, with no window manager, the
// harness's own and openbox; the picture laid out in the window as it is, the keys kept from the
// program, and two toggles giving back the window's own place.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <sstream>

#include "session.h"

namespace twosets::e2e {
namespace {

enum class Manager : uint8_t { kNone, kHarness, kOpenbox };

struct ToggleCase {
  Manager manager;
  bool f11;  // else Alt+Enter
};

std::string CaseName(const ToggleCase& c) {
  const char* manager = c.manager == Manager::kNone      ? "NoManager"
                        : c.manager == Manager::kHarness ? "HarnessManager"
                                                         : "Openbox";
  return std::string(manager) + (c.f11 ? "F11" : "AltEnter");
}

std::string Describe(const std::optional<WindowGeometry>& g) {
  if (!g) return "gone";
  std::ostringstream out;
  out << g->width << "x" << g->height << " at (" << g->rootX << ", " << g->rootY << ")";
  return out.str();
}

// Waits until the window's inside is the given place; false, with what it is, at the deadline.
::testing::AssertionResult WindowIs(Session& s, const WindowGeometry& want) {
  std::optional<WindowGeometry> g;
  const bool there = WaitUntil(
      [&] {
        g = s.Client().Geometry(s.Window());
        return g && g->rootX == want.rootX && g->rootY == want.rootY && g->width == want.width &&
               g->height == want.height;
      },
      kPatience);
  if (there) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected the window " << Describe(want) << "; it is " << Describe(g);
}

// Where the window is once it has settled, for a session that has had a click: the program has
// taken what the window system told it before the click (SDL 3 answers a reparenting manager's
// frame by moving the window so that its inside is where the program asked for it), and the
// manager has carried out what it was asked until then.
std::optional<WindowGeometry> SettledPlace(Session& s, bool manager) {
  if (manager && !s.Client().ManagerCaughtUp(kPatience)) return std::nullopt;
  return s.Client().Geometry(s.Window());
}

class FullScreen : public ::testing::TestWithParam<ToggleCase> {};

// On a 1280 x 1024 screen the window opens at scale 2 (1280 x 960); full screen puts the same
// picture 32 rows lower, black above and below. openbox's frame needs a little more room, or the
// window's inside would reach past the screen's edge (where it cannot be read back). Each click
// after a toggle waits for the pointer where the new layout shows it, and every screen is compared
// whole.
TEST_P(FullScreen, TwoTogglesGiveBackTheSamePictureInTheSamePlace) {
  const ToggleCase c = GetParam();
  Session::Options options;
  options.screenWidth = c.manager == Manager::kOpenbox ? 1300 : 1280;
  options.screenHeight = c.manager == Manager::kOpenbox ? 1040 : 1024;
  options.windowManager = c.manager != Manager::kNone;
  options.openbox = c.manager == Manager::kOpenbox;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Session s(std::string("FullScreen.") + CaseName(c), options);
  const auto toggle = [&] { c.f11 ? s.F11() : s.AltEnter(); };
  const WindowGeometry whole{0, 0, options.screenWidth, options.screenHeight};

  s.Click(120, 110);
  const std::optional<WindowGeometry> start = SettledPlace(s, options.windowManager);
  ASSERT_TRUE(start) << info->name();
  toggle();
  ASSERT_TRUE(WindowIs(s, whole)) << "after one toggle";
  s.Click(260, 200);
  toggle();
  ASSERT_TRUE(WindowIs(s, *start)) << "after two toggles";
  s.Click(200, 300);
  s.RightClick();
  toggle();
  ASSERT_TRUE(WindowIs(s, whole)) << "after three toggles";
  s.Click(420, 330);
  toggle();
  ASSERT_TRUE(WindowIs(s, *start)) << "after four toggles";
  s.Click(330, 400);
  s.RightClick();  // the entry compared in the window's own place
  // At an Enter wait: the keys never reach the program (no echo, no screen left).
  toggle();
  ASSERT_TRUE(WindowIs(s, whole));
  s.Type("k");
  s.CheckScreen();
  toggle();
  ASSERT_TRUE(WindowIs(s, *start));
  s.Type("j");
  s.Enter();
  for (int screen = 1; screen < 4; ++screen) s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Toggles, FullScreen,
    ::testing::Values(ToggleCase{Manager::kNone, true}, ToggleCase{Manager::kNone, false},
                      ToggleCase{Manager::kHarness, true}, ToggleCase{Manager::kHarness, false},
                      ToggleCase{Manager::kOpenbox, true}, ToggleCase{Manager::kOpenbox, false}),
    [](const ::testing::TestParamInfo<ToggleCase>& p) { return CaseName(p.param); });

// Two F11 presses less than a millisecond apart leave the window where it was under openbox, as
// two slower ones do: the second is a press of its own, not the first one's repeat.
TEST(FullScreen, TwoQuickTogglesUnderOpenboxLeaveTheWindowWhereItWas) {
  Session::Options options;
  options.screenWidth = 1300;
  options.screenHeight = 1040;
  options.openbox = true;
  Session s("FullScreen.TwoQuickToggles", options);
  s.Click(200, 200);
  const std::optional<WindowGeometry> start = SettledPlace(s, true);
  ASSERT_TRUE(start);
  s.Client().Tap(XK_F11);
  s.Client().Tap(XK_F11);
  // Once the program has taken the right click sent after them, it has taken both presses and
  // asked the manager for what they do; once the manager has caught up, it has done that.
  s.RightClick();
  ASSERT_TRUE(s.Client().ManagerCaughtUp(kPatience));
  EXPECT_TRUE(WindowIs(s, *start));
  s.Click(300, 300);  // the picture where the window is
  s.RightClick();
  s.CheckScreen();
}

}  // namespace
}  // namespace twosets::e2e
