// The real twosets under real X input: its screens against the replay's, its exit codes, its
// console line, and the input cases that only a real window system produces.
#include <gtest/gtest.h>

#include "devices/virtual/script.h"
#include "session.h"
#include "steps.h"
#include "support/folder_files.h"

namespace twosets::e2e {
namespace {

// Counts the pixels of r that are not black.
int Lit(const RgbImage& image, const Rect& r) {
  int lit = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) lit += image.At(x, y) != 0 ? 1 : 0;
  }
  return lit;
}

TEST(TwoSets, FourEntersEndTheProgramWithZeroAndEveryScreenMatches) {
  Session s(TestName());
  EnterTwoSets(s);
  // The echo: typed at the top left, Backspace takes one character back, Esc the whole line.
  s.Type("ab 1");
  s.Backspace();
  s.CheckScreen();
  // The cells of "ab", above the first report row at y = 15.
  EXPECT_GT(Lit(s.LastExpected(), {0, 0, 2 * 8, 14}), 0) << "the echo of \"ab\" is missing";
  s.Enter();
  s.Type("xyz");
  s.Escape();
  s.Type("Q");
  s.Enter();
  s.Enter();
  s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "");
  EXPECT_EQ(s.ReplayAll().exitCode, 0);
}

// The replay tool's example script, read by its parser and acted out in the window: every screen
// as the replay renders it, and the script the session writes reads as the same actions.
TEST(TwoSets, TheReplayExampleActedOutInTheWindowMatchesItsReplay) {
  const std::string path = std::string(TWOSETS_E2E_REPLAY_DATA) + "/basic.txt";
  const ParsedScript script = ParseScript(ReadFile(path), path);
  ASSERT_TRUE(script.errors.empty()) << script.errors.front();
  Session s(TestName());
  for (const UserAction& action : script.actions) s.Do(action);
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  EXPECT_EQ(ParseScript(s.Script(), "session").actions, script.actions);
}

// The pointer window (30..610, 30..450) clamps the pointer: the points land on its edges.
TEST(TwoSets, ClicksOutsideThePointerWindowLandWhereItClampsThem) {
  Session s(TestName());
  s.Click(625, 470);  // (610, 450)
  s.Click(4, 9);      // (30, 30)
  s.RightClick();
  s.Click(636, 14);  // (610, 30)
  s.Click(12, 300);  // (30, 300)
  s.RightClick();
  s.CheckScreen();
}

// Press and release in one go, as a touchpad tap or a synthetic click: still one point each.
TEST(TwoSets, AClickWhosePressAndReleaseArriveTogetherAddsItsPoint) {
  Session s(TestName());
  s.QuickClick(200, 150);
  s.QuickClick(300, 160);
  s.RightClick();
  s.QuickClick(250, 350);
  s.RightClick();
  s.CheckScreen();
}

// A held button adds a point at once and another after the 300 ms wait (the session holds it
// until the window shows the second number); both buttons together end a set without a point
// (the entry compared with the replay's, where "both" adds none).
TEST(TwoSets, AHeldButtonRepeatsAndBothButtonsEndASet) {
  Session s(TestName());
  s.Hold(150, 150, 450);
  s.Click(320, 120);
  s.Both(400, 200);
  s.Click(220, 380);
  s.Both(500, 300);
  s.CheckScreen();
}

// Alt+Enter toggles full screen and never reaches the program: no screen advances, nothing is
// echoed. A key typed after it shows that the program has had it.
TEST(TwoSets, AltEnterTogglesFullScreenAndDoesNotAdvanceAScreen) {
  Session s(TestName());
  EnterTwoSets(s);
  const auto windowIs = [&s](int width, int height) {
    return WaitUntil(
        [&] {
          const std::optional<WindowGeometry> g = s.Client().Geometry(s.Window());
          return g && g->width == width && g->height == height;
        },
        kPatience);
  };
  s.AltEnter();
  EXPECT_TRUE(windowIs(800, 600)) << "the window did not go full screen";
  s.Type("k");
  s.CheckScreen();  // at scale 1 in the middle of the 800 x 600 screen, black around
  s.AltEnter();
  EXPECT_TRUE(windowIs(640, 480)) << "the window did not come back from full screen";
  s.Type("j");
  s.Enter();
  s.AltEnter();
  s.AltEnter();
  s.Type("m");
  s.CheckScreen();
}

TEST(TwoSets, CtrlCAtAnEnterWaitEndsWith255AndACaretC) {
  Session s(TestName());
  EnterTwoSets(s);
  s.Enter();
  s.Break();
  EXPECT_EQ(s.WaitExit(kPatience), 255) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "^C\n");
  const ReplayResult replay = s.ReplayAll();
  EXPECT_EQ(replay.exitCode, 255);
  EXPECT_EQ(replay.stdoutText, s.ProgramStdout());
}

// Closing the window ends the program at once, with 255, in an entry and in an Enter wait.
TEST(TwoSets, ClosingTheWindowEndsWith255AtOnce) {
  struct Case {
    const char* when;
    const char* folder;
    void (*reach)(Session&);
  };
  const Case cases[] = {
      {"during the first entry", "first-entry", [](Session& s) { s.Click(200, 200); }},
      {"during the second entry", "second-entry",
       [](Session& s) {
         s.RightClick();
         s.Click(300, 300);
       }},
      {"during an Enter wait", "enter-wait", [](Session& s) { EnterTwoSets(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Session s(TestName() + "/" + c.folder);
    c.reach(s);
    s.Close();
    EXPECT_EQ(s.WaitExit(kPatience), 255) << s.ProgramReport();
    EXPECT_EQ(s.ProgramStdout(), "");
  }
}

TEST(TwoSets, WithoutADisplayGraphicsCannotStart) {
  Child program(ProgramOptions(""));
  EXPECT_EQ(program.WaitExit(kPatience), 1) << program.Describe() << "\n" << program.Stderr();
  EXPECT_EQ(program.Stdout(), "Graphics error:Graphics hardware not detected\n");
}

}  // namespace
}  // namespace twosets::e2e
