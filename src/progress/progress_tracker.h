// What the program's graphics calls tell: where the program is, and the report rows of the
// analysis screen it shows.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "graphics/graph.h"
#include "progress/phase.h"
#include "progress/report_rows.h"

namespace twosets {

// Follows a run through the calls it makes: set as the library's observer, or fed the calls by
// one that is. It reads only the calls, never the program's state, so it works wherever the
// calls can be seen.
class ProgressTracker : public GraphObserver {
 public:
  void Called(const GraphCall& call) override;

  ProgramPhase Phase() const { return phase_; }
  // The rows of the analysis screen shown now, as far as they are written; empty elsewhere.
  std::vector<std::string> Rows() const;
  // Every analysis screen reached so far, with its rows.
  std::vector<ReportScreen> Screens() const { return rows_.Screens(); }

  // Called when the phase changes, before the call that changes it takes effect: as a new screen
  // begins, the old one still stands in video memory.
  std::function<void(ProgramPhase)> onPhase;
  // Called when a text begins or joins a row of the current screen.
  std::function<void()> onRows;

 private:
  void Enter(ProgramPhase phase);

  ProgramPhase phase_ = ProgramPhase::kStartUp;
  int screensBegun_ = 0;
  ReportRows rows_;
};

}  // namespace twosets
