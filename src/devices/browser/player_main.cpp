// twosets-player.js: the sessions the page opens (recordings, replay scripts), played on the
// virtual device as twosets-replay runs them and shown at their pace. The page loads it only when
// a session is opened: the virtual device, the script parser and their waits stay out of the
// program that every visit loads.
#include <memory>
#include <string>

#include "analysis/program.h"
#include "devices/browser/page.h"
#include "devices/browser/page_controls.h"
#include "devices/browser/page_host.h"
#include "devices/browser/page_progress.h"
#include "devices/common/user_action.h"
#include "devices/virtual/paced_show.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/script.h"
#include "devices/virtual/virtual_device.h"
#include "progress/phase.h"
#include "progress/progress_tracker.h"

namespace twosets {
// Runs the program on the device for the show; the one function beside RunProgram that catches
// (the script running out), so it is named in the page's build.
int RunPlayed(VirtualDevice& device, PacedShow& show);
}  // namespace twosets

namespace {

void Say(const std::string& text) { twosets::PageWriteOutput(text.data(), text.size()); }

// What a played script that ran out ends with, as twosets-replay does.
constexpr int kRanOut = 3;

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

// Each session the page hands over is played once the page asks (Module.runAgain).
int main() {
  for (;;) {
    twosets::PageWaitForRunAgain();
    twosets::ProgressTracker progress;
    twosets::FollowInPage(progress);
    const int code = PlayInPage(progress);
    twosets::FollowNothing();
    twosets::PageNoteEnd(code);
  }
}
