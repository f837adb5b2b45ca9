// What the desktop window adds around the program: titles that say what to do, the screenshot
// key, the recorded session and its replay, and the fit of the picture on a laptop's screen.
#include <gtest/gtest.h>

#include <string>

#include "session.h"

namespace twosets::e2e {
namespace {

std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Waits until the window's title reads wanted.
void ExpectTitle(Session& s, const std::string& wanted) {
  std::string seen;
  const bool shown = WaitUntil(
      [&] {
        seen = s.Client().Title(s.Window());
        return seen == wanted;
      },
      Ms(3000));
  EXPECT_TRUE(shown) << "expected the title \"" << wanted << "\"; it reads \"" << seen << "\"";
}

TEST(Desktop, TheTitleSaysWhereTheProgramIsAndWhatToDoNext) {
  Session s(TestName());
  ExpectTitle(s, "TwoSets — first set (white): click to add points, right-click to end");
  s.Click(120, 110);
  s.RightClick();
  ExpectTitle(s, "TwoSets — second set (magenta): click to add points, right-click to end");
  s.Click(420, 330);
  s.RightClick();
  ExpectTitle(s, "TwoSets — circle (1 of 4): press Enter");
  s.Enter();
  ExpectTitle(s, "TwoSets — nearest pair (2 of 4): press Enter");
  s.Enter();
  ExpectTitle(s, "TwoSets — farthest pair (3 of 4): press Enter");
  s.Enter();
  ExpectTitle(s, "TwoSets — centroids (4 of 4): press Enter");
  s.Enter();
  EXPECT_EQ(s.WaitExit(Ms(5000)), 0) << s.ProgramReport();
}

}  // namespace
}  // namespace twosets::e2e
