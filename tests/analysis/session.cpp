// A whole program run on the virtual device with given point sets, split into its screens.
#include "session.h"

#include "analysis/program.h"
#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"

namespace twosets {
namespace {

// Queues clicks and keys on a virtual device, runs the program and hands back its library calls
// grouped by screen, with a copy of the video memory at each Enter. For the length of the run a
// ScreenSplitter is the graph observer; it drops calls that only ask for something and starts a
// new group at each ClearDevice. The functions after RunSession turn such a group into texts or
// pick out its rows and lines.
bool IsQuery(GraphOp op) {
  return op == GraphOp::kGetColor || op == GraphOp::kGetMaxX || op == GraphOp::kGetMaxY ||
         op == GraphOp::kGraphResult;
}

class ScreenSplitter : public GraphObserver {
 public:
  // One group exists from the start, so calls made before the first ClearDevice have a place and
  // back() is valid.
  ScreenSplitter() : screens_(1) { SetGraphObserver(this); }
  ~ScreenSplitter() override { SetGraphObserver(nullptr); }
  void Called(const GraphCall& call) override {
    if (IsQuery(call.op)) return;
    if (call.op == GraphOp::kClearDevice) screens_.emplace_back();
    screens_.back().push_back(call);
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
  // Moves the groups out, so the splitter has nothing left to give afterwards.
  session.screens = splitter.Take();
  return session;
}

std::vector<std::string> RowTexts(const Calls& screen) {
  std::vector<std::string> rows;
  bool inRows = false;
  for (const GraphCall& call : screen) {
    if (call.op != GraphOp::kOutTextXY) continue;
    // Point labels are numbers; the rows begin with the first "D".
    if (call.text == "D") {
      inRows = true;
      rows.push_back(call.text);
    } else if (inRows) {
      rows.back() += " " + call.text;
    }
  }
  return rows;
}

CallLines Lines(const Calls& calls) {
  CallLines lines;
  for (const GraphCall& call : calls) lines.push_back(FormatCall(call));
  return lines;
}

CallLines LinesInColour(const Calls& screen, int colour) {
  CallLines lines;
  bool current = false;
  for (const GraphCall& call : screen) {
    // The colour holds until the next SetColor; lines before the first one on this screen are not
    // counted.
    if (call.op == GraphOp::kSetColor) current = call.args[0] == colour;
    if (current && call.op == GraphOp::kLine) lines.push_back(FormatCall(call));
  }
  return lines;
}

}  // namespace twosets
