// The program's phases as its calls mark them, and the texts of its analysis screens.
#include "progress/progress_tracker.h"

#include "analysis/set_colours.h"

namespace twosets {

void ProgressTracker::Called(const GraphCall& call) {
  switch (call.op) {
    case GraphOp::kInitGraph:
      if (phase_ == ProgramPhase::kStartUp) Enter(ProgramPhase::kFirstEntry);
      break;
    case GraphOp::kSetColor:
      if (phase_ == ProgramPhase::kFirstEntry && call.args[0] == kSecondSetColour) {
        Enter(ProgramPhase::kSecondEntry);
      }
      break;
    case GraphOp::kClearDevice:
      // Each analysis screen begins with a clear of the whole screen, and only they clear it.
      if (screensBegun_ < kAnalysisScreenCount) {
        const auto next =
            static_cast<ProgramPhase>(static_cast<int>(ProgramPhase::kCircle) + screensBegun_++);
        rows_.BeginScreen(ScreenName(next));
        Enter(next);
      }
      break;
    case GraphOp::kCloseGraph:
      Enter(ProgramPhase::kClosed);
      break;
    case GraphOp::kOutTextXY:
      if (IsAnalysisScreen(phase_) && rows_.Text(call.args[0], call.args[1], call.text) && onRows) {
        onRows();
      }
      break;
    default:
      break;
  }
}

std::vector<std::string> ProgressTracker::Rows() const {
  return IsAnalysisScreen(phase_) ? rows_.CurrentRows() : std::vector<std::string>{};
}

void ProgressTracker::Enter(ProgramPhase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  if (onPhase) onPhase(phase);
}

}  // namespace twosets
