// Time limits for every wait of the harness: a deadline, and a poll that gives up at one.
#pragma once
#include <chrono>
#include <functional>

namespace twosets::e2e {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
using Us = std::chrono::microseconds;  // for the polls that time input, finer than a millisecond

// How long the harness waits for anything that must happen (a program's window, its reaction to
// input, its end, a server ready): long enough for a loaded 2-core machine running a sanitizer
// build, and waited out in full only when something is wrong.
constexpr Ms kPatience{30000};

// A point in time after which a wait gives up.
class Deadline {
 public:
  explicit Deadline(Ms timeout) : end_(Clock::now() + timeout) {}
  bool Passed() const { return Clock::now() >= end_; }
  Ms Left() const;

 private:
  Clock::time_point end_;
};

// Polls ready() every step until it holds or timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& ready, Ms timeout, Us step = Ms(2));

void SleepFor(Us duration);

}  // namespace twosets::e2e
