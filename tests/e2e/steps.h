// What the end-to-end tests share beside the session: the test's own folder name and the
// common way to the circle screen.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "session.h"

namespace twosets::e2e {

// "Suite.Test", one folder of pictures per test; a parameterised name's slashes become dashes.
inline std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return name;
}

// Two small sets, each ended with a right click; leaves the program at the circle screen.
inline void EnterTwoSets(Session& s) {
  s.Click(120, 110);
  s.Click(260, 200);
  s.RightClick();
  s.Click(420, 330);
  s.Click(330, 400);
  s.RightClick();
}

}  // namespace twosets::e2e
