// One replayed session: a script's actions on the virtual device, and what the program left.
#pragma once
#include <cstdint>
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
  std::vector<GraphCall> trace;  // every graphics call, when asked for
  std::string output;            // the program's standard output
};

inline constexpr int kExitScriptRanOut = 3;

// Runs the program on a virtual device that carries out the actions in order.
SessionResult RunSession(const std::vector<UserAction>& actions, bool keepTrace);

}  // namespace twosets
