// The real twosets under Debian's openbox, a reparenting window manager as users have: a whole
// session matched against its replay, and the manager's close. (Full screen and a window
// destroyed by another client under openbox are in full_screen_test.cpp and faults_test.cpp.)
#include <gtest/gtest.h>

#include "session.h"
#include "steps.h"
#include "support/folder_files.h"

namespace twosets::e2e {
namespace {

Session::Options UnderOpenbox() {
  Session::Options options;
  options.openbox = true;
  return options;
}

TEST(UnderOpenbox, AWholeSessionMatchesItsReplayScreenByScreen) {
  Session s(TestName(), UnderOpenbox());
  s.Click(120, 110);
  s.Hold(260, 200, 450);
  s.RightClick();
  s.QuickClick(420, 330);
  s.Both(330, 400);  // the entry compared
  s.Type("ob");
  s.Backspace();
  for (int screen = 0; screen < 4; ++screen) s.Enter();  // each screen compared
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "");
}

TEST(UnderOpenbox, TheManagersCloseEndsTheProgramWith255) {
  Session s(TestName(), UnderOpenbox());
  s.Click(200, 200);
  s.Close();
  EXPECT_EQ(s.WaitExit(kPatience), 255) << s.ProgramReport();
  EXPECT_EQ(s.ProgramStdout(), "");
}

}  // namespace
}  // namespace twosets::e2e
