// Graphics start-up and the plot frame: axes at row and column 29, grid from 30 every 50 pixels.
#include "screen/plot_frame.h"

#include <string>

#include "graphics/graph.h"
#include "mouse/mouse.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "platform/wrap.h"

namespace twosets {
namespace {

constexpr int16_t kAxis = 29;
constexpr int16_t kGridOrigin = 30;
constexpr int16_t kGridStep = 50;
constexpr int16_t kEndMargin = 10;
constexpr int16_t kLabelRow = 20;
constexpr int16_t kLabelColumn = 3;
constexpr int16_t kGridColour = 8;
constexpr int16_t kFrameColour = 15;

// The tick label counts pixels from the frame's origin.
std::string TickLabel(int16_t p) {
  return std::to_string(static_cast<int32_t>(Sub16(p, kGridOrigin)));
}

}  // namespace

void InitGraphics() {
  int16_t driver = Detect;
  int16_t mode = 0;
  InitGraph(driver, mode, "");
  const int16_t result = GraphResult();
  if (result != grOk) {
    WriteLine("Graphics error:" + GraphErrorMsg(result));
    Exit(1);
  }
  ResetMouse();  // in the new video mode; MouseInstalled keeps what start-up found
  SetMouseWindow(kPointerLeft, kPointerTop, kPointerRight, kPointerBottom);
}

void DrawAxes() {
  Line(kAxis, kAxis, Sub16(GetMaxX(), kEndMargin), kAxis);
  Line(kAxis, kAxis, kAxis, Sub16(GetMaxY(), kEndMargin));
  Line(Sub16(GetMaxX(), 15), 27, Sub16(GetMaxX(), kEndMargin), kAxis);
  Line(Sub16(GetMaxX(), 15), 31, Sub16(GetMaxX(), kEndMargin), kAxis);
  Line(26, Sub16(GetMaxY(), 14), kAxis, Sub16(GetMaxY(), kEndMargin));
  Line(32, Sub16(GetMaxY(), 14), kAxis, Sub16(GetMaxY(), kEndMargin));

  // Each label is drawn before its grid line, so the first one takes the colour current on entry.
  for (int16_t p = kGridOrigin; p <= Sub16(GetMaxX(), kEndMargin); p = Add16(p, kGridStep)) {
    OutTextXY(p, kLabelRow, TickLabel(p));
    SetColor(kGridColour);
    Line(p, kGridOrigin, p, Sub16(GetMaxY(), kEndMargin));
    SetColor(kFrameColour);
  }
  for (int16_t p = kGridOrigin; p <= Sub16(GetMaxY(), kEndMargin); p = Add16(p, kGridStep)) {
    OutTextXY(kLabelColumn, p, TickLabel(p));
    SetColor(kGridColour);
    Line(kGridOrigin, p, Sub16(GetMaxX(), kEndMargin), p);
    SetColor(kFrameColour);
  }
}

}  // namespace twosets
