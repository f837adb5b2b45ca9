// The emulated mouse driver and the pointer event queue.
#include "devices/common/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace twosets {

void EmulatedMouseDriver::Call(MouseRegisters& regs) {
  switch (regs.AX) {
    case 0:  // reset: pointer hidden and centred, window the whole screen
      hideCount_ = 1;
      minX_ = 0;
      maxX_ = kScreenWidth - 1;
      minY_ = 0;
      maxY_ = kScreenHeight - 1;
      rawX_ = kScreenWidth / 2;
      rawY_ = kScreenHeight / 2;
      Clamp();
      regs.AX = 0xFFFF;
      regs.BX = 3;  // buttons
      break;
    case 1:
      if (hideCount_ > 0) --hideCount_;
      break;
    case 2:
      ++hideCount_;
      break;
    case 3:
      regs.BX = buttons_;
      regs.CX = static_cast<uint16_t>(x_);
      regs.DX = static_cast<uint16_t>(y_);
      break;
    case 7:
    case 8: {
      int low = static_cast<int16_t>(regs.CX);
      int high = static_cast<int16_t>(regs.DX);
      if (low > high) std::swap(low, high);  // drivers take the limits in either order
      (regs.AX == 7 ? minX_ : minY_) = low;
      (regs.AX == 7 ? maxX_ : maxY_) = high;
      Clamp();
      break;
    }
    default:
      break;
  }
}

void EmulatedMouseDriver::MoveTo(int x, int y) {
  rawX_ = x;
  rawY_ = y;
  Clamp();
}

void EmulatedMouseDriver::Clamp() {
  x_ = std::clamp(rawX_, minX_, maxX_);
  y_ = std::clamp(rawY_, minY_, maxY_);
}

bool PointerQueue::ApplyForQuery(EmulatedMouseDriver& driver) {
  bool applied = false;
  while (!pending_.empty()) {
    const PointerEvent event = pending_.front();
    const bool change = event.buttonChange && event.buttons != driver.Buttons();
    if (change && !StateSeen()) break;
    pending_.pop_front();
    applied = true;
    driver.MoveTo(event.x, event.y);
    if (change) {
      driver.SetButtons(event.buttons);
      queriesSinceChange_ = 0;
      break;
    }
  }
  if (queriesSinceChange_ < kQueriesPerState) ++queriesSinceChange_;
  return applied;
}

bool PointerQueue::SeenAsAPass(uint8_t buttons) const {
  // A pass tests the right button first and leaves on it: for a state holding it, the one query
  // that showed it was the pass. Any other state needs both tests of a pass.
  const bool right = buttons >= 2 && buttons <= 3;
  return StateSeen() || (right && queriesSinceChange_ >= 1);
}

void PointerQueue::ApplyAll(EmulatedMouseDriver& driver) {
  const uint8_t before = driver.Buttons();
  uint8_t after = before;
  bool changed = false;  // even back to where they were: a release and a new press
  PointerEvent last{};
  for (const PointerEvent& event : pending_) {
    driver.MoveTo(event.x, event.y);
    if (event.buttonChange && event.buttons != after) {
      after = event.buttons;
      changed = true;
    }
    last = event;
  }
  const bool seen = SeenAsAPass(before);
  pending_.clear();
  if (!seen) {
    // The unseen state stays for a whole pass after the wait; then the buttons as they are.
    if (after != before) pending_.push_back({true, last.x, last.y, after});
    queriesSinceChange_ = 0;
    return;
  }
  driver.SetButtons(after);
  // A state the wait ended in is new to the queries: it is shown to a whole pass too.
  queriesSinceChange_ = changed ? 0 : kQueriesPerState;
}

void PointerQueue::Drain(EmulatedMouseDriver& driver) {
  for (const PointerEvent& event : pending_) {
    driver.MoveTo(event.x, event.y);
    if (event.buttonChange) driver.SetButtons(event.buttons);
  }
  pending_.clear();
  queriesSinceChange_ = kQueriesPerState;
}

}  // namespace twosets
