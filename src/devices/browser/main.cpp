// twosets.js: the program on a web page, run again each time the page asks, each run recorded;
// the page is told, from the program's own calls, where the program is and the report rows of
// its screen. Sessions opened in the page play in the player (player_main.cpp), a program of its
// own that the page loads only then, so that the first visit loads this one alone.
#include <memory>
#include <string>

#include "analysis/program.h"
#include "app/version.h"
#include "devices/browser/page.h"
#include "devices/browser/page_controls.h"
#include "devices/browser/page_host.h"
#include "devices/browser/page_progress.h"
#include "devices/common/user_action.h"
#include "devices/common/window_device.h"
#include "progress/progress_tracker.h"

namespace {

// A session of the user's on the window device, recorded.
int RunInPage() {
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
  return code;
}

}  // namespace

int main() {
  for (;;) {
    twosets::ProgressTracker progress;
    twosets::FollowInPage(progress);
    const int code = RunInPage();
    twosets::FollowNothing();
    twosets::PageNoteEnd(code);
    twosets::PageWaitForRunAgain();
  }
}
