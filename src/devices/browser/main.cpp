// twosets.js: the program on a web page, run again each time the page asks, each run recorded;
// the page is told, from the program's own calls, where the program is and the report rows of
// its screen.
#include <memory>
#include <string>
#include <vector>

#include "analysis/program.h"
#include "app/version.h"
#include "devices/browser/page.h"
#include "devices/browser/page_controls.h"
#include "devices/browser/page_host.h"
#include "devices/common/user_action.h"
#include "devices/common/window_device.h"
#include "graphics/graph.h"
#include "progress/phase.h"
#include "progress/phase_title.h"
#include "progress/progress_tracker.h"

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

int main() {
  for (;;) {
    twosets::ProgressTracker progress;
    // The page shows the last screen's rows after the end too, for copying.
    const auto note = [](twosets::ProgramPhase phase, const std::string& rows) {
      twosets::PageNoteScreen(PhaseTitle(phase), PhaseTitle(phase, twosets::PointingBy::kTouch),
                              rows, twosets::ScreenName(phase));
    };
    progress.onPhase = [&note](twosets::ProgramPhase phase) {
      if (phase != twosets::ProgramPhase::kClosed) note(phase, "");
    };
    progress.onRows = [&note, &progress] { note(progress.Phase(), JoinRows(progress.Rows())); };
    twosets::SetGraphObserver(&progress);
    auto host = std::make_unique<twosets::PageHost>();
    auto device = std::make_unique<twosets::WindowDevice>(*host);
    // The session is recorded as the desktop's --record writes it, for Save session.
    std::string& session = twosets::PageSession();
    session = twosets::RecordingFirstLine() + "\n# A session of the TwoSets page " +
              std::string(twosets::kVersion) +
              ", as its Save session wrote it; twosets-replay replays it.\n";
    device->Record([&session](const twosets::UserAction& action) {
      session += twosets::FormatAction(action);
      session += '\n';
    });
    twosets::BindPageControls(host.get(), device.get());
    const int code = twosets::RunProgram(*device);
    twosets::BindPageControls(nullptr, nullptr);
    device.reset();
    host.reset();  // the page's input goes back to the page
    twosets::SetGraphObserver(nullptr);
    twosets::PageNoteEnd(code);
    twosets::PageWaitForRunAgain();
  }
}
