// A whole program run on the virtual device with given point sets, split into its screens.
#include "session.h"

#include <string_view>

#include "analysis/program.h"
#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"

namespace twosets {
namespace {

class ScreenSplitter : public GraphTracer {
 public:
  ScreenSplitter() : screens_(1) { SetGraphTracer(this); }
  ~ScreenSplitter() override { SetGraphTracer(nullptr); }
  void Traced(std::string_view call) override {
    if (call.starts_with("Get") || call.starts_with("GraphResult")) return;
    if (call == "ClearDevice()") screens_.emplace_back();
    screens_.back().emplace_back(call);
  }
  std::vector<Calls> Take() { return std::move(screens_); }

 private:
  std::vector<Calls> screens_;
};

}  // namespace

Session RunSession(const std::vector<PointRec>& setA, const std::vector<PointRec>& setB) {
  VirtualDevice device;
  for (const PointRec& p : setA) device.Click(p.X, p.Y);
  device.RightClick();
  for (const PointRec& p : setB) device.Click(p.X, p.Y);
  device.RightClick().Enter().Enter().Enter().Enter();
  Session session;
  device.onEnterKey = [&session](const VideoMemory& video) { session.shots.push_back(video); };
  ScreenSplitter splitter;
  session.code = RunProgram(device);
  session.screens = splitter.Take();
  return session;
}

std::vector<std::string> RowTexts(const Calls& screen) {
  std::vector<std::string> rows;
  bool inRows = false;
  for (const std::string& call : screen) {
    if (!call.starts_with("OutTextXY(")) continue;
    // The texts written here hold no quote or backslash, so no escape needs undoing.
    const size_t open = call.find('"');
    const std::string text = call.substr(open + 1, call.rfind('"') - open - 1);
    // Point labels are numbers; the rows begin with the first "D".
    if (text == "D") {
      inRows = true;
      rows.push_back(text);
    } else if (inRows) {
      rows.back() += " " + text;
    }
  }
  return rows;
}

Calls LinesInColour(const Calls& screen, int colour) {
  const std::string setColour = "SetColor(" + std::to_string(colour) + ")";
  Calls lines;
  bool current = false;
  for (const std::string& call : screen) {
    if (call.starts_with("SetColor(")) current = call == setColour;
    if (current && call.starts_with("Line(")) lines.push_back(call);
  }
  return lines;
}

}  // namespace twosets
