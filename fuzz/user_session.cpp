// The watched run of a fuzzed session: a virtual device that counts what the program asks of it,
// and the checks on how the run ends.
#include "fuzz/user_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "analysis/program.h"
#include "devices/virtual/perform.h"

namespace twosets {
namespace {

// The program's own waits: 300 ms after each point, 600 ms after each of the two entries.
constexpr int kPointWaitMs = 300;
constexpr int kEntryEndWaitMs = 600;
constexpr int kPointsPerSet = 100;
constexpr int64_t kMaxProgramWaitMs = 2 * (kPointsPerSet * kPointWaitMs + kEntryEndWaitMs);
// Room for the device's own bookkeeping of time, which the actions' times already bound.
constexpr int64_t kSlackMs = 1000;
// Device calls that one action or one of the program's waits may cost. A pass of the entry loop
// makes a handful of driver calls, and a button change is seen by a few passes; a run beyond
// this spins without progress.
constexpr int64_t kCallsPerStep = 64;
constexpr int64_t kBaseCalls = 1024;

bool IsSpecifiedExit(int code) { return code == 0 || code == 1 || code == 100 || code == 255; }

int64_t ActionMs(const UserAction& action) {
  switch (action.verb) {
    case UserVerb::kClick:
    case UserVerb::kBoth:
    case UserVerb::kRightClick:
      return VirtualDevice::kClickMs;
    case UserVerb::kHold:
    case UserVerb::kRightHold:
    case UserVerb::kWait:
      return std::max(action.ms, 0);
    default:
      return 0;
  }
}

size_t CountVerb(const UserSession& session, UserVerb verb) {
  return static_cast<size_t>(std::count_if(session.actions.begin(), session.actions.end(),
                                           [verb](const UserAction& a) { return a.verb == verb; }));
}

// The virtual device, watched: every call the program makes counts against a budget that the
// session's length and the program's waits allow, and the clock against the session's times.
class WatchedDevice final : public VirtualDevice {
 public:
  WatchedDevice(const UserSession& session) : VirtualDevice(session.options), session_(session) {
    for (const UserAction& action : session.actions) {
      actionMs_ += ActionMs(action);
      // The device takes typed text one key at a time.
      steps_ += action.verb == UserVerb::kType ? static_cast<int64_t>(action.text.size()) : 1;
    }
  }

  void CallMouseDriver(MouseRegisters& regs) override {
    Count();
    VirtualDevice::CallMouseDriver(regs);
    CheckClock();
  }
  Key ReadKey() override {
    Count();
    const Key key = VirtualDevice::ReadKey();
    CheckClock();
    return key;
  }
  bool TakeBreak() override {
    Count();
    return VirtualDevice::TakeBreak();
  }
  void Delay(int ms) override {
    Count();
    if (ms != kPointWaitMs && ms != kEntryEndWaitMs) {
      FailSession(session_, "the program waited " + std::to_string(ms) + " ms");
    }
    ++waits_;
    waitedMs_ += ms;
    if (waitedMs_ > kMaxProgramWaitMs) {
      FailSession(session_, "the program waited " + std::to_string(waitedMs_) +
                                " ms in all, more than two full entries take");
    }
    VirtualDevice::Delay(ms);
    CheckClock();
  }

  int64_t Calls() const { return calls_; }
  // The latest virtual time that the actions and the program's waits so far allow.
  int64_t TimeBound() const { return actionMs_ + waitedMs_ + kSlackMs; }

  void CheckClock() const {
    if (Now() > TimeBound()) {
      FailSession(session_, "virtual time " + std::to_string(Now()) + " ms passes the bound " +
                                std::to_string(TimeBound()) + " ms");
    }
  }

 private:
  void Count() {
    ++calls_;
    const int64_t budget = kBaseCalls + kCallsPerStep * (steps_ + waits_);
    if (calls_ > budget) {
      FailSession(session_, "the program made " + std::to_string(calls_) +
                                " device calls, more than its input allows: it spins");
    }
  }

  const UserSession& session_;
  int64_t actionMs_ = 0;
  int64_t steps_ = 0;
  int64_t waitedMs_ = 0;
  int64_t waits_ = 0;
  int64_t calls_ = 0;
};

// What one run leaves, for comparing two runs of the same session.
struct RunRecord {
  RunOutcome outcome;
  std::string output;
  int64_t calls = 0;
  bool screenOpen = false;
  VideoMemory screen;
};

RunRecord RunOnce(const UserSession& session) {
  WatchedDevice device(session);
  for (const UserAction& action : session.actions) Perform(device, action);
  RunRecord record;
  try {
    record.outcome.exitCode = RunProgram(device);
  } catch (const ScriptExhausted&) {
    record.outcome.ranOut = true;
  } catch (const std::exception& error) {
    FailSession(session, std::string("the run threw: ") + error.what());
  } catch (...) {
    FailSession(session, "the run threw something unknown");
  }
  device.CheckClock();
  record.outcome.virtualMs = device.Now();
  record.output = device.Output();
  record.calls = device.Calls();
  record.screenOpen = device.ScreenOpen();
  record.screen = device.Screen();
  return record;
}

// The exit code must be one the program gives, and only for input that can cause it.
void CheckEnd(const UserSession& session, const RunRecord& run) {
  const int code = run.outcome.exitCode;
  const auto fail = [&](const std::string& why) {
    FailSession(session, "exit code " + std::to_string(code) + ": " + why);
  };
  if (!session.options.display) {
    if (run.outcome.ranOut || code != 1) fail("without a display the run must end with 1");
    return;
  }
  if (run.outcome.ranOut) return;
  if (!IsSpecifiedExit(code)) fail("not an exit code the program gives");
  if (code == 1) fail("graphics started, yet the run ended as if they could not");
  if (code == 0) {
    if (CountVerb(session, UserVerb::kEnter) < 4) fail("fewer than four Enters");
    if (run.screenOpen) fail("the graphics screen was left open");
  }
  if (code == 100) {
    if (CountVerb(session, UserVerb::kFailRead) == 0 &&
        CountVerb(session, UserVerb::kDisconnect) == 0) {
      fail("neither a failed keyboard read nor a lost display");
    }
    if (run.output.find("Runtime error 100 at ") == std::string::npos) {
      fail("the run-time error line is missing");
    }
  }
  if (code == 255 && CountVerb(session, UserVerb::kBreak) == 0 &&
      CountVerb(session, UserVerb::kClose) == 0 && CountVerb(session, UserVerb::kInterrupt) == 0) {
    fail("neither a break, an interrupt nor a closed window");
  }
}

}  // namespace

RunOutcome RunAndCheck(const UserSession& session) {
  const RunRecord first = RunOnce(session);
  CheckEnd(session, first);
  // Every run starts from zero, so a second run must match the first in every respect.
  const RunRecord second = RunOnce(session);
  if (second.outcome != first.outcome || second.output != first.output ||
      second.calls != first.calls || second.screen.pixels != first.screen.pixels) {
    FailSession(session, "a second run of the same session ended differently");
  }
  return first.outcome;
}

std::string AsScript(const UserSession& session) {
  std::string script;
  const auto line = [&script](const std::string& text) { (script += text) += '\n'; };
  if (!session.options.mouseDriver) line("# device: no mouse driver");
  if (!session.options.display) line("# device: no display");
  if (!session.options.firstResetAnswers) line("# device: the first mouse reset goes unanswered");
  for (const UserAction& action : session.actions) line(FormatAction(action));
  return script;
}

void FailSession(const UserSession& session, const std::string& why) {
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n==== the session as a replay script:\n%s",
               why.c_str(), AsScript(session).c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace twosets
