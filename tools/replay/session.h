// One replayed session: a script's actions on the virtual device, and what the program left.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/common/user_action.h"
#include "graphics/graph_call.h"
#include "progress/phase.h"
#include "progress/report_rows.h"

namespace twosets {

struct ScreenShot {
  std::string name;             // entry, circle, nearest, farthest, centroids
  std::vector<uint8_t> pixels;  // 640 x 480 colour indices, row-major
};

struct SessionResult {
  int exitCode = 0;                             // the program's own, or kExitScriptRanOut
  bool scriptRanOut = false;                    // the program asked for input after the last action
  ProgramPhase phase = ProgramPhase::kStartUp;  // where the program was at the end
  std::vector<ScreenShot> shots;                // in the order taken
  std::vector<ReportScreen> report;
  std::string output;  // the program's standard output
};

inline constexpr int kExitScriptRanOut = 3;

// Hands a session its actions one at a time; false once there are none left.
using ActionSource = std::function<bool(UserAction& action)>;
// Receives every graphics call of the program as it is made.
using TraceSink = std::function<void(const GraphCall& call)>;

// Runs the program on a virtual device that carries out the actions in order, taking each from
// next only when the program is about to need it; trace, when given, receives the calls.
SessionResult RunSession(const ActionSource& next, const TraceSink& trace);

// The same over a list of actions, with no trace.
SessionResult RunSession(const std::vector<UserAction>& actions);

}  // namespace twosets
