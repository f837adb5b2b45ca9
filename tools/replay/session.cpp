// The session runner: feeds the script to the virtual device and follows the program through
// its screens by the calls it makes, taking each screen's picture and report rows.
#include "replay/session.h"

#include <memory>

#include "analysis/program.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"
#include "progress/progress_tracker.h"

namespace twosets {
namespace {

class Recorder final : public GraphObserver {
 public:
  Recorder(SessionResult& result, const VideoMemory& video, const TraceSink& trace)
      : result_(result), trace_(trace) {
    // The circle screen's clear is reported before it clears: the screen still shows the entry.
    progress_.onPhase = [this, &video](ProgramPhase phase) {
      if (phase == ProgramPhase::kCircle) Shoot("entry", video);
    };
  }

  void Called(const GraphCall& call) override {
    if (trace_) trace_(call);
    progress_.Called(call);
  }

  // The program takes an Enter, or would take one if the script went on: the screen as it waits.
  void ScreenWaits(const VideoMemory& video) {
    const ProgramPhase phase = progress_.Phase();
    if (IsAnalysisScreen(phase) && shotOf_ != phase) {
      shotOf_ = phase;
      Shoot(ScreenName(phase), video);
    }
  }

  void Finish() {
    result_.phase = progress_.Phase();
    result_.report = progress_.Screens();
  }

 private:
  void Shoot(std::string_view name, const VideoMemory& video) {
    result_.shots.push_back({std::string(name), {video.pixels.begin(), video.pixels.end()}});
  }

  SessionResult& result_;
  const TraceSink& trace_;
  ProgressTracker progress_;
  ProgramPhase shotOf_ = ProgramPhase::kStartUp;
};

// The library's observer is program-wide: bound for one run, removed however the run ends.
class ObserverBinding {
 public:
  explicit ObserverBinding(GraphObserver* observer) { SetGraphObserver(observer); }
  ~ObserverBinding() { SetGraphObserver(nullptr); }
  ObserverBinding(const ObserverBinding&) = delete;
  ObserverBinding& operator=(const ObserverBinding&) = delete;
};

}  // namespace

SessionResult RunSession(const ActionSource& next, const TraceSink& trace) {
  SessionResult result;
  // Only the actions at hand are held, and no record of the driver's calls: a session's memory
  // stays small however long the script.
  // The device holds the 300 KB screen: on the heap, so that a small stack (ulimit -s 256) runs.
  const auto owned =
      std::make_unique<VirtualDevice>(VirtualDevice::Options{.keepDriverCalls = false});
  VirtualDevice& device = *owned;
  device.onActionsEnd = [&next](VirtualDevice& d) {
    UserAction action;
    if (!next(action)) return false;
    Perform(d, action);
    return true;
  };
  Recorder recorder(result, device.Screen(), trace);
  device.onEnterKey = [&recorder](const VideoMemory& video) { recorder.ScreenWaits(video); };
  {
    ObserverBinding binding(&recorder);
    try {
      result.exitCode = RunProgram(device);
    } catch (const ScriptExhausted&) {
      result.scriptRanOut = true;
      result.exitCode = kExitScriptRanOut;
      recorder.ScreenWaits(device.Screen());
    }
  }
  recorder.Finish();
  result.output = device.Output();
  return result;
}

SessionResult RunSession(const std::vector<UserAction>& actions) {
  size_t at = 0;
  return RunSession(
      [&](UserAction& action) {
        if (at == actions.size()) return false;
        action = actions[at++];
        return true;
      },
      TraceSink{});
}

}  // namespace twosets
