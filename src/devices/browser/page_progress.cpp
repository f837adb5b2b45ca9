// How the page follows a run: the tracker's phases and rows handed to the page as they come.
#include "devices/browser/page_progress.h"

#include <string>
#include <vector>

#include "devices/browser/page.h"
#include "graphics/graph.h"
#include "progress/phase.h"
#include "progress/phase_title.h"
#include "progress/progress_tracker.h"

namespace twosets {
namespace {

std::string JoinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) {
    if (!text.empty()) text += '\n';
    text += row;
  }
  return text;
}

}  // namespace

void FollowInPage(ProgressTracker& progress) {
  // The page shows the last screen's rows after the end too, for copying.
  const auto note = [](ProgramPhase phase, const std::string& rows) {
    PageNoteScreen(PhaseTitle(phase), PhaseTitle(phase, PointingBy::kTouch), rows,
                   ScreenName(phase));
  };
  progress.onPhase = [note](ProgramPhase phase) {
    if (phase != ProgramPhase::kClosed) note(phase, "");
  };
  progress.onRows = [note, &progress] { note(progress.Phase(), JoinRows(progress.Rows())); };
  SetGraphObserver(&progress);
}

void FollowNothing() { SetGraphObserver(nullptr); }

}  // namespace twosets
