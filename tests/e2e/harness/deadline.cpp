// Time limits for every wait of the harness: a deadline, and a poll that gives up at one.
#include "harness/deadline.h"

#include <algorithm>
#include <thread>

namespace twosets::e2e {

Ms Deadline::Left() const {
  const auto left = std::chrono::duration_cast<Ms>(end_ - Clock::now());
  return std::max(left, Ms(0));
}

bool WaitUntil(const std::function<bool()>& ready, Ms timeout, Us step) {
  const Deadline deadline(timeout);
  for (;;) {
    if (ready()) return true;
    if (deadline.Passed()) return false;
    SleepFor(std::min<Us>(step, deadline.Left()));
  }
}

void SleepFor(Us duration) { std::this_thread::sleep_for(duration); }

}  // namespace twosets::e2e
