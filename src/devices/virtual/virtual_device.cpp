// The virtual device: a timeline of scripted input, advanced only when the program asks for input.
#include "devices/virtual/virtual_device.h"

#include <algorithm>

#include "platform/program_exit.h"

namespace twosets {

VirtualDevice::VirtualDevice(const Options& options) : options_(options) {}

VirtualDevice& VirtualDevice::Add(Action action) {
  action.at = timedAt_;
  action.call = atCall_;
  actions_.push_back(action);
  return *this;
}

VirtualDevice& VirtualDevice::SetButtons(int x, int y, uint8_t buttons) {
  return Add({.kind = ActionKind::kButtonState, .x = x, .y = y, .buttons = buttons});
}

VirtualDevice& VirtualDevice::Buttons(int x, int y, uint8_t buttons, int ms) {
  return Add({.kind = ActionKind::kButtons, .x = x, .y = y, .buttons = buttons, .ms = ms});
}

VirtualDevice& VirtualDevice::RightClick() { return RightHold(kClickMs); }

VirtualDevice& VirtualDevice::RightHold(int ms) {
  return Add({.kind = ActionKind::kButtons, .buttons = kRightButton, .ms = ms, .atPointer = true});
}

VirtualDevice& VirtualDevice::Move(int x, int y) {
  return Add({.kind = ActionKind::kMove, .x = x, .y = y});
}

VirtualDevice& VirtualDevice::Type(std::string_view text) {
  for (char ch : text) Add({.kind = ActionKind::kKey, .key = {KeyKind::kChar, ch}});
  return *this;
}

VirtualDevice& VirtualDevice::Enter() {
  return Add({.kind = ActionKind::kKey, .key = {KeyKind::kEnter, 0}});
}
VirtualDevice& VirtualDevice::Backspace() {
  return Add({.kind = ActionKind::kKey, .key = {KeyKind::kBackspace, 0}});
}
VirtualDevice& VirtualDevice::Escape() {
  return Add({.kind = ActionKind::kKey, .key = {KeyKind::kEscape, 0}});
}
VirtualDevice& VirtualDevice::FailRead() {
  return Add({.kind = ActionKind::kKey, .key = {KeyKind::kReadFailed, 0}});
}
VirtualDevice& VirtualDevice::Interrupt() { return Add({.kind = ActionKind::kInterrupt}); }
VirtualDevice& VirtualDevice::Disconnect() { return Add({.kind = ActionKind::kDisconnect}); }
VirtualDevice& VirtualDevice::Break() { return Add({.kind = ActionKind::kBreak}); }
VirtualDevice& VirtualDevice::Close() { return Add({.kind = ActionKind::kClose}); }
VirtualDevice& VirtualDevice::Wait(int ms) { return Add({.kind = ActionKind::kWait, .ms = ms}); }

bool VirtualDevice::HaveNextAction() {
  if (nextAction_ < actions_.size()) return true;
  if (!onActionsEnd) return false;
  // The used actions go; the source adds the next ones.
  actions_.clear();
  nextAction_ = 0;
  return onActionsEnd(*this) && !actions_.empty();
}

void VirtualDevice::BeginNextAction() {
  if (!HaveNextAction()) throw ScriptExhausted{};
  Begin(actions_[nextAction_++]);
  ScheduleTimed();
}

void VirtualDevice::ScheduleTimed() {
  for (;;) {
    if (!HaveNextAction()) return;
    if (actions_[nextAction_].at < 0) return;
    Begin(actions_[nextAction_++]);
  }
}

void VirtualDevice::Schedule(const TimedEvent& event) {
  // After every event of the same time: input of one moment keeps the order it was given in.
  const auto at =
      std::upper_bound(timeline_.begin(), timeline_.end(), event.time,
                       [](int64_t time, const TimedEvent& other) { return time < other.time; });
  timeline_.insert(at, event);
}

void VirtualDevice::Begin(const Action& action) {
  const bool timed = action.at >= 0;
  const int64_t base = timed ? action.at : now_;
  switch (action.kind) {
    case ActionKind::kButtons: {
      if (!action.atPointer) {
        rawX_ = action.x;
        rawY_ = action.y;
      }
      const int ms = std::max(action.ms, 0);
      Schedule({base, EventKind::kPointer, {true, rawX_, rawY_, action.buttons}});
      Schedule({base + ms, EventKind::kPointer, {true, rawX_, rawY_, 0}});
      break;
    }
    case ActionKind::kButtonState:
      rawX_ = action.x;
      rawY_ = action.y;
      Schedule({base, EventKind::kPointer, {true, rawX_, rawY_, action.buttons}});
      break;
    case ActionKind::kMove:
      rawX_ = action.x;
      rawY_ = action.y;
      Schedule({base, EventKind::kPointer, {false, rawX_, rawY_, 0}});
      break;
    case ActionKind::kKey:
      if (timed) {
        Schedule({base, EventKind::kKey, {}, action.key});
      } else {
        keys_.push_back(action.key);
      }
      break;
    case ActionKind::kBreak:
      if (timed) {
        Schedule({base, EventKind::kBreak});
      } else {
        breakNoted_ = true;
      }
      break;
    case ActionKind::kClose:
      if (!timed) Exit(255);
      Schedule({base, EventKind::kClose});
      break;
    case ActionKind::kInterrupt:
    case ActionKind::kDisconnect:
      if (!timed) EndAtOnce(action.kind);
      Schedule({base, action.kind == ActionKind::kInterrupt ? EventKind::kInterrupt
                                                            : EventKind::kDisconnect});
      break;
    case ActionKind::kWait:
      Schedule({base + std::max(action.ms, 0), EventKind::kNothing});
      break;
  }
}

int64_t VirtualDevice::KeyWaitEnd() const {
  for (const TimedEvent& event : timeline_) {
    if (event.kind == EventKind::kKey || event.kind == EventKind::kBreak ||
        event.kind == EventKind::kClose || event.kind == EventKind::kInterrupt ||
        event.kind == EventKind::kDisconnect) {
      return event.time;
    }
  }
  return timeline_.back().time;
}

// Moves the events that are due into the queue the queries read from.
void VirtualDevice::ApplyDue() {
  NoteClock();
  while (!timeline_.empty() && timeline_.front().time <= now_) {
    const TimedEvent event = timeline_.front();
    timeline_.pop_front();
    switch (event.kind) {
      case EventKind::kPointer:
        due_.Push(event.event);
        break;
      case EventKind::kKey:
        keys_.push_back(event.key);
        break;
      case EventKind::kBreak:
        breakNoted_ = true;
        break;
      case EventKind::kClose:
        Exit(255);
      case EventKind::kInterrupt:
        EndAtOnce(ActionKind::kInterrupt);
      case EventKind::kDisconnect:
        EndAtOnce(ActionKind::kDisconnect);
      case EventKind::kNothing:
        break;
    }
  }
}

// Each state query sees what is due. With nothing due, time passes as in a window: while a button
// the program acts on is held, a little per query, as a polling loop spends it; once the program
// idles (the query would sleep), the clock moves straight to the next event. A query in between,
// while a change has not yet answered a whole pass (a press and release of one moment, the
// position read after a press), is answered at once, and no time passes. Once nothing at all is
// pending, the next action begins.
void VirtualDevice::AdvanceForQuery() {
  ScheduleTimed();
  ApplyDue();
  if (due_.Empty()) {
    if (!timeline_.empty()) {
      if (ActionableButtons(driver_.Buttons())) {
        now_ = std::min(timeline_.front().time, now_ + kIdlePollMs);
      } else if (QueryMaySleep(due_, driver_)) {
        now_ = std::max(now_, timeline_.front().time);
      }
    } else if (due_.StateSeen()) {
      // A button change is over only once a whole pass of the polling loop has seen it.
      BeginNextAction();
    }
    ApplyDue();
  }
  due_.ApplyForQuery(driver_);
}

bool VirtualDevice::OpenScreen() {
  BeginCall();
  if (!options_.display) return false;
  video_.Clear();
  video_.changed = true;
  screenOpen_ = true;
  return true;
}

void VirtualDevice::CloseScreen() { screenOpen_ = false; }

void VirtualDevice::BeginCall() {
  NoteClock();
  if (++calls_ == 1) recorded_ = HaveNextAction() && actions_[nextAction_].call >= 0;
  if (!recorded_) return;
  while (HaveNextAction() && actions_[nextAction_].call <= calls_) {
    ApplyRecorded(actions_[nextAction_++]);
  }
}

void VirtualDevice::ApplyRecorded(const Action& action) {
  now_ = std::max(now_, action.at);
  NoteClock();
  switch (action.kind) {
    case ActionKind::kButtons:  // a press and its release at once
      due_.Push({true, action.x, action.y, action.buttons});
      due_.Push({true, action.x, action.y, 0});
      break;
    case ActionKind::kButtonState:
      due_.Push({true, action.x, action.y, action.buttons});
      break;
    case ActionKind::kMove:
      due_.Push({false, action.x, action.y, 0});
      break;
    case ActionKind::kKey:
      keys_.push_back(action.key);
      break;
    case ActionKind::kBreak:
      breakNoted_ = true;
      break;
    case ActionKind::kClose:
      Exit(255);
    case ActionKind::kInterrupt:
    case ActionKind::kDisconnect:
      EndAtOnce(action.kind);
    case ActionKind::kWait:
      break;
  }
}

void VirtualDevice::EndAtOnce(ActionKind kind) {
  if (kind == ActionKind::kInterrupt) {
    output_ += "^C\n";
    Exit(255);
  }
  char line[64];
  output_ += RunTimeErrorLine(kErrorDiskRead, line);
  output_ += "\n";
  Exit(kErrorDiskRead);
}

void VirtualDevice::CallMouseDriver(MouseRegisters& regs) {
  BeginCall();
  if (options_.keepDriverCalls) driverCalls_.push_back(regs);
  if (!options_.mouseDriver) return;
  if (regs.AX == 0 && resets_++ == 0 && !options_.firstResetAnswers) return;
  if (regs.AX == 3 && recorded_) {
    // Where a window would sleep until input, a recording that has no more has run out.
    if (QueryMaySleep(due_, driver_) && !HaveNextAction()) throw ScriptExhausted{};
    due_.ApplyForQuery(driver_);
  } else if (regs.AX == 3) {
    AdvanceForQuery();
  }
  driver_.Call(regs);
}

Key VirtualDevice::ReadKey() {
  BeginCall();
  while (recorded_) {
    if (breakNoted_) {
      breakNoted_ = false;
      return {KeyKind::kBreak, 0};
    }
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      if (key.kind == KeyKind::kEnter && onEnterKey) onEnterKey(video_);
      return key;
    }
    due_.Drain(driver_);
    // A window waits here for its next input, whichever call the recording names.
    if (!HaveNextAction()) throw ScriptExhausted{};
    ApplyRecorded(actions_[nextAction_++]);
  }
  for (;;) {
    ScheduleTimed();
    if (breakNoted_) {
      breakNoted_ = false;
      return {KeyKind::kBreak, 0};
    }
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      if (key.kind == KeyKind::kEnter && onEnterKey) onEnterKey(video_);
      return key;
    }
    if (!timeline_.empty() || !due_.Empty()) {
      // Nobody polls the mouse meanwhile: whatever the pointer does just happens.
      if (!timeline_.empty()) now_ = std::max(now_, KeyWaitEnd());
      ApplyDue();
      due_.Drain(driver_);
      continue;
    }
    BeginNextAction();
  }
}

bool VirtualDevice::TakeBreak() {
  BeginCall();
  const bool noted = breakNoted_;
  breakNoted_ = false;
  return noted;
}

void VirtualDevice::Delay(int ms) {
  BeginCall();
  if (recorded_) {
    now_ += std::max(ms, 0);
    due_.ApplyAll(driver_);
    return;
  }
  ScheduleTimed();
  now_ += std::max(ms, 0);
  ApplyDue();
  due_.ApplyAll(driver_);
}

}  // namespace twosets
