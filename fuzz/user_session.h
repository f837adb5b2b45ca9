// A fuzzed user session: what a user can do, run on a watched virtual device, and the rules that
// every run must keep however the session was made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/common/user_action.h"
#include "devices/virtual/virtual_device.h"

namespace twosets {

struct UserSession {
  VirtualDevice::Options options{};
  std::vector<UserAction> actions;
};

// How a checked run ended.
struct RunOutcome {
  int exitCode = 0;
  bool ranOut = false;  // the program asked for input after the last action
  int64_t virtualMs = 0;

  friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// No session needs more; longer ones are cut to keep every fuzz run short.
inline constexpr size_t kMaxSessionActions = 2000;

// Runs the program twice on the session and returns how it ended. Aborts, with the session as a
// replay script on standard error, when a run ends with an unspecified exit code, takes more
// virtual time or device calls than its actions allow, throws anything but the end of the
// script, or differs from the other run.
RunOutcome RunAndCheck(const UserSession& session);

// The session as twosets-replay reads it; what a script cannot say stands in comments.
std::string AsScript(const UserSession& session);

// Reports a broken rule with the session that broke it, then aborts so that the fuzzer keeps it.
[[noreturn]] void FailSession(const UserSession& session, const std::string& why);

}  // namespace twosets
