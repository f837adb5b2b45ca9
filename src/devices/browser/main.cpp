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
#include "devices/virtual/paced_show.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/script.h"
#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"
#include "progress/phase.h"
#include "progress/phase_title.h"
#include "progress/progress_tracker.h"

namespace twosets {
// Runs the program on the device for the show; the one function beside RunProgram that catches
// (the script running out), so it is named in the page's build.
int RunPlayed(VirtualDevice& device, PacedShow& show);
}  // namespace twosets

namespace {

void Say(const std::string& text) { twosets::PageWriteOutput(text.data(), text.size()); }

std::string JoinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) {
    if (!text.empty()) text += '\n';
    text += row;
  }
  return text;
}

// What a played script that ran out ends with, as twosets-replay does.
constexpr int kRanOut = 3;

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

// The session the page opened, played on the virtual device as twosets-replay runs it, shown at
// its pace; a bad file names its lines.
int PlayInPage(const twosets::ProgressTracker& progress) {
  const std::string name = std::move(twosets::PageScriptName());
  const std::string text = std::move(twosets::PageScriptToPlay());
  twosets::PageScriptName().clear();
  twosets::PageScriptToPlay().clear();
  const twosets::ParsedScript script = twosets::ParseScript(text, name);
  if (!script.errors.empty()) {
    for (const std::string& error : script.errors) Say(error + "\n");
    return 2;
  }
  twosets::PageSession() = text;  // Save session then saves what was played
  const auto device = std::make_unique<twosets::VirtualDevice>(
      twosets::VirtualDevice::Options{.keepDriverCalls = false});
  for (const twosets::UserAction& action : script.actions) twosets::Perform(*device, action);
  auto host = std::make_unique<twosets::PageHost>();
  twosets::PacedShow show(*host);
  if (!show.Open(*device)) return 1;
  twosets::BindPageControls(host.get(), nullptr);
  const int code = twosets::RunPlayed(*device, show);
  twosets::BindPageControls(nullptr, nullptr);
  const std::string& output = device->Output();
  if (!output.empty()) Say(output);
  if (code == kRanOut && !show.Ended()) {
    Say(name + " has played to its end, on " + std::string(twosets::PhaseName(progress.Phase())));
  }
  show.Close();
  return code;
}

}  // namespace

namespace twosets {

int RunPlayed(VirtualDevice& device, PacedShow& show) {
  try {
    return RunProgram(device);
  } catch (const ScriptExhausted&) {
    // The last screen stays until the page ends the show.
    show.HoldUntilEnded();
    return kRanOut;
  }
}

}  // namespace twosets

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
    const int code = twosets::PageScriptName().empty() ? RunInPage() : PlayInPage(progress);
    twosets::SetGraphObserver(nullptr);
    twosets::PageNoteEnd(code);
    twosets::PageWaitForRunAgain();
  }
}
