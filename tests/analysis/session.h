// A whole program run on the virtual device with given point sets, split into its screens.
#pragma once
#include <string>
#include <vector>

#include "geometry/types.h"
#include "graphics/graph_call.h"
#include "platform/video_memory.h"

namespace twosets {

// The library calls of one screen, queries (Get...) left out.
using Calls = std::vector<GraphCall>;
// Calls as they read, for tables of expected calls: "Line(100, 100, 236, 187)".
using CallLines = std::vector<std::string>;

struct Session {
  int code = -1;
  // [0] the entry screen, then the circle screen and the three pair screens, each from its
  // ClearDevice on.
  std::vector<Calls> screens;
  // The screen as it stood at each of the four Enter keys.
  std::vector<VideoMemory> shots;
};

// Clicks the first set, right click, the second set, right click, then four Enters.
Session RunSession(const std::vector<PointRec>& setA, const std::vector<PointRec>& setB);

// The report rows of a screen in the order written, each its texts joined by blanks:
// "D 2 = - 55".
std::vector<std::string> RowTexts(const Calls& screen);

// The calls as they read.
CallLines Lines(const Calls& calls);

// The Line calls drawn in the given colour (set with SetColor just before), as they read.
CallLines LinesInColour(const Calls& screen, int colour);

}  // namespace twosets
