// One replayed session: a script's actions on the virtual device, and what the program left.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replay/report.h"
#include "replay/script.h"

namespace twosets {

// Where the program is, as its graphics calls tell.
enum class SessionPhase : uint8_t {
  kStartUp,
  kFirstEntry,
  kSecondEntry,
  kCircle,
  kNearest,
  kFarthest,
  kCentroids,
  kClosed,
};

struct ScreenShot {
  std::string name;             // entry, circle, nearest, farthest, centroids
  std::vector<uint8_t> pixels;  // 640 x 480 colour indices, row-major
};

struct SessionResult {
  int exitCode = 0;                             // the program's own, or kExitScriptRanOut
  bool scriptRanOut = false;                    // the program asked for input after the last action
  SessionPhase phase = SessionPhase::kStartUp;  // where the program was at the end
  std::vector<ScreenShot> shots;                // in the order taken
  std::vector<ReportScreen> report;
  std::vector<std::string> trace;  // every graphics call, when asked for
  std::string output;              // the program's standard output
};

inline constexpr int kExitScriptRanOut = 3;

// Runs the program on a virtual device that carries out the actions in order.
SessionResult RunSession(const std::vector<ScriptAction>& actions, bool keepTrace);

// The phase as a message names it: "the circle screen", "the first set's entry".
std::string_view PhaseName(SessionPhase phase);

}  // namespace twosets
