// The session runner: feeds the script to the virtual device and follows the program through
// its screens by the graphics calls it makes, taking each screen's picture and report rows.
#include "replay/session.h"

#include "analysis/program.h"
#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"

namespace twosets {
namespace {

// The analysis screens in the order they come, each begun by a ClearDevice.
constexpr SessionPhase kAnalysisScreens[] = {SessionPhase::kCircle, SessionPhase::kNearest,
                                             SessionPhase::kFarthest, SessionPhase::kCentroids};

bool IsAnalysisScreen(SessionPhase phase) {
  return phase >= SessionPhase::kCircle && phase <= SessionPhase::kCentroids;
}

std::string_view ScreenName(SessionPhase phase) {
  switch (phase) {
    case SessionPhase::kCircle:
      return "circle";
    case SessionPhase::kNearest:
      return "nearest";
    case SessionPhase::kFarthest:
      return "farthest";
    case SessionPhase::kCentroids:
      return "centroids";
    default:
      return "";
  }
}

void Feed(VirtualDevice& device, const ScriptAction& action) {
  switch (action.verb) {
    case ScriptVerb::kClick:
      device.Click(action.x, action.y);
      break;
    case ScriptVerb::kHold:
      device.Hold(action.x, action.y, action.ms);
      break;
    case ScriptVerb::kBoth:
      device.Both(action.x, action.y);
      break;
    case ScriptVerb::kRightClick:
      device.RightClick();
      break;
    case ScriptVerb::kMove:
      device.Move(action.x, action.y);
      break;
    case ScriptVerb::kType:
      device.Type(action.text);
      break;
    case ScriptVerb::kEnter:
      device.Enter();
      break;
    case ScriptVerb::kBackspace:
      device.Backspace();
      break;
    case ScriptVerb::kEscape:
      device.Escape();
      break;
    case ScriptVerb::kBreak:
      device.Break();
      break;
    case ScriptVerb::kClose:
      device.Close();
      break;
    case ScriptVerb::kWait:
      device.Wait(action.ms);
      break;
  }
}

class Recorder final : public GraphTracer {
 public:
  Recorder(SessionResult& result, const VideoMemory& video, bool keepTrace)
      : result_(result), video_(video), keepTrace_(keepTrace) {}

  void Traced(std::string_view call) override {
    if (keepTrace_) result_.trace.emplace_back(call);
    if (call.starts_with("InitGraph(")) {
      if (phase_ == SessionPhase::kStartUp) phase_ = SessionPhase::kFirstEntry;
    } else if (call == "SetColor(5)") {
      // The plot frame draws in other colours; magenta comes first from the driver itself.
      if (phase_ == SessionPhase::kFirstEntry) phase_ = SessionPhase::kSecondEntry;
    } else if (call == "ClearDevice()") {
      // The trace comes before the clear, so the screen still shows the entry.
      if (clears_ == 0) Shoot("entry", video_);
      if (clears_ < std::size(kAnalysisScreens)) {
        phase_ = kAnalysisScreens[clears_++];
        report_.BeginScreen(ScreenName(phase_));
      }
    } else if (call == "CloseGraph()") {
      phase_ = SessionPhase::kClosed;
    } else if (IsAnalysisScreen(phase_)) {
      int x = 0;
      int y = 0;
      std::string text;
      if (ParseOutTextXY(call, x, y, text)) report_.Text(x, y, text);
    }
  }

  // The program takes an Enter, or would take one if the script went on: the screen as it waits.
  void ScreenWaits(const VideoMemory& video) {
    if (IsAnalysisScreen(phase_) && shotOf_ != phase_) {
      shotOf_ = phase_;
      Shoot(ScreenName(phase_), video);
    }
  }

  void Finish() {
    result_.phase = phase_;
    result_.report = report_.Screens();
  }

 private:
  void Shoot(std::string_view name, const VideoMemory& video) {
    result_.shots.push_back({std::string(name), {video.pixels.begin(), video.pixels.end()}});
  }

  SessionResult& result_;
  const VideoMemory& video_;
  bool keepTrace_;
  SessionPhase phase_ = SessionPhase::kStartUp;
  SessionPhase shotOf_ = SessionPhase::kStartUp;
  size_t clears_ = 0;
  ReportBuilder report_;
};

// The library's tracer is program-wide: bound for one run, removed however the run ends.
class TracerBinding {
 public:
  explicit TracerBinding(GraphTracer* tracer) { SetGraphTracer(tracer); }
  ~TracerBinding() { SetGraphTracer(nullptr); }
  TracerBinding(const TracerBinding&) = delete;
  TracerBinding& operator=(const TracerBinding&) = delete;
};

}  // namespace

SessionResult RunSession(const std::vector<ScriptAction>& actions, bool keepTrace) {
  SessionResult result;
  VirtualDevice device;
  for (const ScriptAction& action : actions) Feed(device, action);
  Recorder recorder(result, device.Screen(), keepTrace);
  device.onEnterKey = [&recorder](const VideoMemory& video) { recorder.ScreenWaits(video); };
  {
    TracerBinding binding(&recorder);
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

std::string_view PhaseName(SessionPhase phase) {
  switch (phase) {
    case SessionPhase::kStartUp:
      return "start-up";
    case SessionPhase::kFirstEntry:
      return "the first set's entry";
    case SessionPhase::kSecondEntry:
      return "the second set's entry";
    case SessionPhase::kCircle:
      return "the circle screen";
    case SessionPhase::kNearest:
      return "the nearest-pair screen";
    case SessionPhase::kFarthest:
      return "the farthest-pair screen";
    case SessionPhase::kCentroids:
      return "the centroids screen";
    case SessionPhase::kClosed:
      return "shut-down";
  }
  return "";
}

}  // namespace twosets
