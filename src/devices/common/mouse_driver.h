// The mouse driver that the devices emulate: pointer position, window, visibility and buttons,
// and the queue that makes every button change visible to at least one query.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/device.h"

namespace twosets {

inline constexpr uint8_t kLeftButton = 1;
inline constexpr uint8_t kRightButton = 2;
inline constexpr uint8_t kMiddleButton = 4;
// The time a state query costs on the program's clock while a button the program acts on is held
// and nothing else happens: a polling loop on a real machine spends about as much.
inline constexpr int kBusyQueryMs = 1;

class EmulatedMouseDriver {
 public:
  // Functions 0 (reset), 1 (show), 2 (hide), 3 (state), 7 and 8 (window); others are ignored.
  void Call(MouseRegisters& regs);

  // The pointer as the window system reports it, in screen pixels; the window clamps it.
  void MoveTo(int x, int y);
  void SetButtons(uint8_t buttons) { buttons_ = buttons; }

  int X() const { return x_; }
  int Y() const { return y_; }
  uint8_t Buttons() const { return buttons_; }
  // Whether the pointer image is shown (the driver keeps a hide count, as real drivers do).
  bool PointerShown() const { return hideCount_ == 0; }

 private:
  void Clamp();

  int rawX_ = kScreenWidth / 2;
  int rawY_ = kScreenHeight / 2;
  int x_ = kScreenWidth / 2;
  int y_ = kScreenHeight / 2;
  int minX_ = 0;
  int maxX_ = kScreenWidth - 1;
  int minY_ = 0;
  int maxY_ = kScreenHeight - 1;
  int hideCount_ = 1;
  uint8_t buttons_ = 0;
};

// One change of the pointer: a move, or a new button state at a position.
struct PointerEvent {
  bool buttonChange = false;
  int x = 0;
  int y = 0;
  uint8_t buttons = 0;
};

// Pointer input waiting to reach the driver. A query takes moves freely but at most one button
// change, and a button state, once applied, answers at least kQueriesPerState consecutive queries
// (one pass of the entry loop tests both buttons) before the next change: so a press and its
// release that arrive together are still seen one after the other, by every test of the loop.
// A wait in between does not count: a state that the queries before a wait have not yet seen as
// a whole pass stays after it, and what the buttons did during the wait collapses into the state
// they end in. A press that begins and ends inside a wait is not seen.
class PointerQueue {
 public:
  static constexpr int kQueriesPerState = 2;

  void Push(const PointerEvent& event) { pending_.push_back(event); }
  bool Empty() const { return pending_.empty(); }
  // Called for each state query: applies what the query may see; true when anything was applied.
  bool ApplyForQuery(EmulatedMouseDriver& driver);
  // Whether the current button state has answered enough queries to give way to the next.
  bool StateSeen() const { return queriesSinceChange_ >= kQueriesPerState; }
  // Called as a wait ends: applies what happened meanwhile, as the rule above says.
  void ApplyAll(EmulatedMouseDriver& driver);
  // Called while the program reads keys, when nobody polls the mouse: everything pending just
  // happens, and the buttons end as they are, with nothing left for a later query.
  void Drain(EmulatedMouseDriver& driver);
  void Clear() { pending_.clear(); }

 private:
  // Whether the queries so far have seen the current state as a pass does.
  bool SeenAsAPass(uint8_t buttons) const;

  std::deque<PointerEvent> pending_;
  int queriesSinceChange_ = kQueriesPerState;
};

// Whether a button the entry loop acts on is held (left, right, or both, without the middle one):
// while one is, the program is busy with it and a state query must not sleep.
inline bool ActionableButtons(uint8_t state) { return state >= 1 && state <= 3; }

// Whether a state query may sleep until input arrives: nothing is pending, the current button
// state has answered a whole pass of the entry loop, and no button the program acts on is held.
inline bool QueryMaySleep(const PointerQueue& queue, const EmulatedMouseDriver& driver) {
  return queue.Empty() && queue.StateSeen() && !ActionableButtons(driver.Buttons());
}

}  // namespace twosets
