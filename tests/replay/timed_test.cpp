// Timed actions and button states: what a recorded session says, replayed as the same session
// that untimed actions describe, presses inside the program's waits included.
#include <gtest/gtest.h>

#include <string>

#include "devices/virtual/script.h"
#include "replay/session.h"

namespace twosets {
namespace {

SessionResult Replay(const std::string& text) {
  const ParsedScript script = ParseScript(text, "s");
  EXPECT_TRUE(script.errors.empty()) << testing::PrintToString(script.errors);
  return RunSession(script.actions);
}

void ExpectSameSession(const SessionResult& a, const SessionResult& b) {
  EXPECT_EQ(a.exitCode, b.exitCode);
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.report, b.report);
  ASSERT_EQ(a.shots.size(), b.shots.size());
  for (size_t i = 0; i < a.shots.size(); ++i) {
    EXPECT_EQ(a.shots[i].name, b.shots[i].name);
    EXPECT_TRUE(a.shots[i].pixels == b.shots[i].pixels) << a.shots[i].name;
  }
}

// The first set begins with `first`; the rest ends both sets and leaves every screen.
const std::string kTimedRest =
    "at 1000 buttons 2 100 100\nat 1050 buttons 0 100 100\n"
    "at 2000 buttons 1 300 300\nat 2050 buttons 0 300 300\n"
    "at 2500 buttons 2 300 300\nat 2550 buttons 0 300 300\n";
const std::string kUntimedRest = "rclick\nclick 300 300\nrclick\n";
const std::string kTimedScreens = "at 4000 enter\nat 4001 enter\nat 4002 enter\nat 4003 enter\n";
const std::string kUntimedScreens = "enter\nenter\nenter\nenter\n";

TEST(TimedActions, ReplayAsTheSessionTheUntimedOnesDescribe) {
  struct Case {
    const char* name;
    std::string timed;
    std::string untimed;
  };
  const Case cases[] = {
      {"a held button: a point at once and after each 300 ms wait",
       "at 0 buttons 1 100 100\nat 700 buttons 0 100 100\n" + kTimedRest + kTimedScreens,
       "hold 100 100 700\n" + kUntimedRest + kUntimedScreens},
      {"a press and its release inside the wait after a point are not seen",
       "at 0 buttons 1 100 100\nat 50 buttons 0 100 100\n"
       "at 120 buttons 1 200 200\nat 160 buttons 0 200 200\n" +
           kTimedRest + kTimedScreens,
       "click 100 100\n" + kUntimedRest + kUntimedScreens},
      {"a press after the wait is",
       "at 0 buttons 1 100 100\nat 50 buttons 0 100 100\n"
       "at 400 buttons 1 200 200\nat 460 buttons 0 200 200\n" +
           kTimedRest + kTimedScreens,
       "click 100 100\nclick 200 200\n" + kUntimedRest + kUntimedScreens},
      {"keys typed during the entry wait for the first screen, in their order",
       "at 0 buttons 1 100 100\nat 10 type a\nat 20 backspace\nat 30 type b\n"
       "at 50 buttons 0 100 100\n" +
           kTimedRest + "at 3000 type c\n" + kTimedScreens,
       "click 100 100\n" + kUntimedRest + "type b\ntype c\n" + kUntimedScreens},
      {"a break at the second screen",
       "at 0 buttons 1 100 100\nat 50 buttons 0 100 100\n" + kTimedRest +
           "at 4000 enter\nat 4100 type z\nat 4200 break\n",
       "click 100 100\n" + kUntimedRest + "enter\ntype z\nbreak\n"},
      {"the window closed during the second set",
       "at 0 buttons 1 100 100\nat 50 buttons 0 100 100\n"
       "at 1000 buttons 2 100 100\nat 1050 buttons 0 100 100\n"
       "at 2000 buttons 1 300 300\nat 2050 buttons 0 300 300\nat 2400 close\n",
       "click 100 100\nrclick\nclick 300 300\nclose\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameSession(Replay(c.timed), Replay(c.untimed));
  }
}

// The window answers at once while a button change has not yet been seen by a whole pass, so no
// time passes then: a press and its release of one millisecond are one click where they were,
// whatever comes later, and the wait that ends a full set begins at once after its last point.
TEST(TimedActions, AChangeNotYetSeenByAWholePassTakesNoTime) {
  const std::string oneMs = "at 500 buttons 1 300 300\nat 500 buttons 0 300 300\n";
  ExpectSameSession(Replay(oneMs + "at 900 move 100 400\n" + kTimedRest + kTimedScreens),
                    Replay("click 300 300\nmove 100 400\n" + kUntimedRest + kUntimedScreens));
  std::string full;
  std::string clicks;
  for (int i = 0; i < 100; ++i) {  // a point every 400 ms, each held 50 ms
    const std::string at = std::to_string(i * 400);
    const std::string release = std::to_string(i * 400 + 50);
    const std::string xy = std::to_string(40 + i * 5) + " " + std::to_string(40 + i * 4);
    full += "at " + at + " buttons 1 " + xy + "\nat " + release + " buttons 0 " + xy + "\n";
    clicks += "click " + xy + "\n";
  }
  // The set is full at 39600; its waits end at 40500, and a press then begins the second set.
  const SessionResult timed = Replay(full +
                                     "at 40550 buttons 1 200 200\nat 40600 buttons 0 200 200\n"
                                     "at 41000 buttons 2 200 200\nat 41050 buttons 0 200 200\n" +
                                     "at 42000 enter\nat 42001 enter\nat 42002 enter\n"
                                     "at 42003 enter\n");
  ExpectSameSession(timed, Replay(clicks + "click 200 200\nrclick\n" + kUntimedScreens));
  EXPECT_EQ(timed.exitCode, 0);
}

// A button state holds until changed; moves while it is held place the next repeats.
TEST(TimedActions, AButtonHeldWhileThePointerMovesPlacesEachRepeatWhereThePointerIs) {
  const SessionResult moved = Replay(
      "at 0 buttons 1 100 100\nat 350 move 200 150\n"
      "at 700 buttons 0 200 150\n" +
      kTimedRest + kTimedScreens);
  const SessionResult clicks =
      Replay("click 100 100\nclick 100 100\nclick 200 150\n" + kUntimedRest + kUntimedScreens);
  ExpectSameSession(moved, clicks);
  EXPECT_EQ(moved.exitCode, 0);
}

// Untimed and timed actions mix: an untimed one waits for all before it, and the timed ones after
// it keep their own times.
TEST(TimedActions, MixWithUntimedOnes) {
  ExpectSameSession(Replay("click 100 100\n" + kTimedRest + "enter\nat 0 enter\nenter\nenter\n"),
                    Replay("click 100 100\n" + kUntimedRest + kUntimedScreens));
}

}  // namespace
}  // namespace twosets
