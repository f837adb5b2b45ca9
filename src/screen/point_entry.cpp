// Point entry: the polling loop over the mouse buttons, and the numbered discs.
#include "screen/point_entry.h"

#include <string>

#include "graphics/graph.h"
#include "mouse/mouse.h"
#include "platform/device.h"
#include "platform/wrap.h"

namespace twosets {
namespace {

constexpr int kPointWait = 300;
constexpr int kEntryEndWait = 600;

// A disc of radius 2 filled in the current colour, and the number up and to the right of it.
void DrawPoint(const PointRec& point, int16_t number) {
  Circle(Low16(point.X), Low16(point.Y), 2);
  FloodFill(Low16(point.X), Low16(point.Y), GetColor());
  OutTextXY(Low16(Add32(point.X, 2)), Low16(Sub32(point.Y, 10)),
            std::to_string(static_cast<int32_t>(number)));
}

}  // namespace

int16_t InputPoints(PointList& List) {
  // Without a mouse driver no button can ever end the entry, so it ends at once, empty.
  if (!MouseInstalled) {
    SetFillStyle(SolidFill, GetColor());
    return 0;
  }
  ShowMouse();
  SetFillStyle(SolidFill, GetColor());
  int16_t i = 1;
  // The right button is tested first, so pressing both ends the entry without adding a point;
  // no release is awaited, so a held left button adds a point after every wait.
  for (;;) {
    if (RightButtonDown()) break;
    if (i > kMaxPoints) break;
    if (!LeftButtonDown()) continue;
    List[i].X = MouseX();
    List[i].Y = MouseY();
    HideMouse();
    DrawPoint(List[i], i);
    i = Add16(i, 1);
    Delay(kPointWait);
    ShowMouse();
  }
  HideMouse();
  const int16_t count = Sub16(i, 1);
  Delay(kEntryEndWait);
  return count;
}

void DrawPoints(const PointList& List, int16_t Count) {
  const int16_t n = Count > kMaxPoints ? kMaxPoints : Count;
  SetFillStyle(SolidFill, GetColor());
  for (int16_t i = 1; i <= n; i = Add16(i, 1)) DrawPoint(List[i], i);
}

}  // namespace twosets
