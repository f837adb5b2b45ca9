// The window device: the mouse driver and its latch, the key queue, the pointer overlay, when to
// present and when a query may sleep, for every host alike.
#include "devices/common/window_device.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "devices/common/pointer_image.h"
#include "platform/program_exit.h"

namespace twosets {
namespace {

// Floors the quotient, also for negative numerators (positions left of or above the picture).
int FloorDiv(int64_t numerator, int64_t denominator) {
  const int64_t q = numerator / denominator;
  return static_cast<int>(q * denominator > numerator ? q - 1 : q);
}

ScreenRect PointerRect(int x, int y) { return {x, y, kPointerWidth, kPointerHeight}; }

ScreenRect ClipToScreen(ScreenRect r) {
  const int x0 = std::clamp(r.x, 0, kScreenWidth);
  const int y0 = std::clamp(r.y, 0, kScreenHeight);
  const int x1 = std::clamp(r.x + r.w, 0, kScreenWidth);
  const int y1 = std::clamp(r.y + r.h, 0, kScreenHeight);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SpaceToScreen(const PictureLayout& layout, int spaceX, int spaceY, int& x, int& y) {
  x = FloorDiv(static_cast<int64_t>(spaceX - layout.offsetX) * kScreenWidth, layout.width);
  y = FloorDiv(static_cast<int64_t>(spaceY - layout.offsetY) * kScreenHeight, layout.height);
}

void ComposedPicture::Row(int y, int x0, int x1, uint8_t* out) const {
  const uint8_t* row = video_.pixels.data() + y * kScreenWidth;
  for (int x = x0; x < x1; ++x) *out++ = row[x] & 15;
  if (!pointerShown_ || y < pointerY_ || y >= pointerY_ + kPointerHeight) return;
  const char* image = kPointerImage[y - pointerY_];
  out -= x1 - x0;
  for (int x = std::max(x0, pointerX_); x < std::min(x1, pointerX_ + kPointerWidth); ++x) {
    const char p = image[x - pointerX_];
    if (p == 'X') out[x - x0] = 0;
    if (p == '.') out[x - x0] = 15;
  }
}

void ComposedPicture::RowPixels(int y, int x0, int x1, std::span<const uint32_t, 16> palette,
                                uint32_t* out) const {
  if (pointerShown_ && y >= pointerY_ && y < pointerY_ + kPointerHeight) {
    uint8_t indices[kScreenWidth];
    Row(y, x0, x1, indices);
    for (int x = x0; x < x1; ++x) out[x - x0] = palette[indices[x - x0]];
    return;
  }
  // A row without the pointer straight from the video memory, eight black pixels at a time
  // where it is black, as most of a new screen is: the page converts its first screen in the
  // browser's first, unoptimised code, where every instruction counts.
  const uint8_t* row = video_.pixels.data() + y * kScreenWidth;
  const uint64_t blackPair = palette[0] | static_cast<uint64_t>(palette[0]) << 32;
  int x = x0;
  for (; x + 8 <= x1; x += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, row + x, sizeof eight);
    uint32_t* to = out + (x - x0);
    if ((eight & 0x0F0F0F0F0F0F0F0Full) == 0) {
      for (int i = 0; i < 8; i += 2) std::memcpy(to + i, &blackPair, sizeof blackPair);
    } else {
      for (int i = 0; i < 8; ++i) to[i] = palette[row[x + i] & 15];
    }
  }
  for (; x < x1; ++x) out[x - x0] = palette[row[x] & 15];
}

WindowDevice::WindowDevice(WindowHost& host) : host_(host) { host_.Attach(*this); }

WindowDevice::~WindowDevice() { CloseScreen(); }

void WindowDevice::BeginCall() {
  calls_.fetch_add(1, std::memory_order_relaxed);
  lastClockMs_.store(clockMs_, std::memory_order_relaxed);
}

bool WindowDevice::OpenScreen() {
  BeginCall();
  if (open_) return true;
  if (!host_.Open()) return false;
  open_ = true;
  video_.Clear();
  fullRedraw_ = true;
  // The first picture is the program's own, at its first wait, with no frame to wait for: a
  // black one presented here would hold it back by the frame limit.
  lastPresentMs_ = host_.NowMs() - kFrameMs;
  lastPictureMs_ = lastPresentMs_;
  return true;
}

void WindowDevice::CloseScreen() {
  if (!open_) return;
  open_ = false;
  host_.Close();
  cursorHidden_ = false;
}

void WindowDevice::Closed() {
  Note({.verb = UserVerb::kClose});
  Exit(255);
}

void WindowDevice::Type(Key key) {
  switch (key.kind) {
    case KeyKind::kChar:
      Note({.verb = UserVerb::kType, .text = std::string(1, key.ch)});
      break;
    case KeyKind::kEnter:
      Note({.verb = UserVerb::kEnter});
      break;
    case KeyKind::kBackspace:
      Note({.verb = UserVerb::kBackspace});
      break;
    case KeyKind::kEscape:
      Note({.verb = UserVerb::kEscape});
      break;
    default:
      break;
  }
  keys_.push_back(key);
}

void WindowDevice::BreakNoted() {
  Note({.verb = UserVerb::kBreak});
  breakNoted_ = true;
}

int64_t WindowDevice::ProgramClock() {
  if (!waiting_) return clockMs_;
  return std::min(waitClockStart_ + std::max<int64_t>(host_.NowMs() - waitRealStart_, 0),
                  waitLimit_);
}

void WindowDevice::BeginWaiting(int64_t limitMs) {
  waiting_ = true;
  waitRealStart_ = host_.NowMs();
  waitClockStart_ = clockMs_;
  waitLimit_ = limitMs;
}

void WindowDevice::EndWaiting() {
  clockMs_ = ProgramClock();
  waiting_ = false;
}

void WindowDevice::Note(UserAction action) {
  if (!recorder_) return;
  // A script's clock counts to about 24 days.
  const int64_t clock = ProgramClock();
  lastClockMs_.store(clock, std::memory_order_relaxed);
  action.at = static_cast<int>(std::min<int64_t>(clock, INT32_MAX));
  action.call = Calls();
  recorder_(action);
}

PictureLayout WindowDevice::Layout() const {
  int width = 1;
  int height = 1;
  host_.Space(width, height);
  return ChooseLayout(width, height, wholeScalesOnly_);
}

// As a script can say it; the driver's window clamps far tighter anyway.
void WindowDevice::ToScreen(int spaceX, int spaceY, int& x, int& y) const {
  SpaceToScreen(Layout(), spaceX, spaceY, x, y);
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
}

void WindowDevice::Push(bool buttonChange, int spaceX, int spaceY) {
  lastSpaceX_ = spaceX;
  lastSpaceY_ = spaceY;
  int x = 0;
  int y = 0;
  ToScreen(spaceX, spaceY, x, y);
  lastX_ = x;
  lastY_ = y;
  pointer_.Push({buttonChange, x, y, buttons_});
  if (buttonChange) {
    Note({.verb = UserVerb::kButtons, .x = x, .y = y, .buttons = buttons_});
  } else {
    Note({.verb = UserVerb::kMove, .x = x, .y = y});
  }
}

void WindowDevice::PointerMoved(int x, int y) { Push(false, x, y); }

void WindowDevice::PointerFound(int x, int y) {
  int screenX = 0;
  int screenY = 0;
  ToScreen(x, y, screenX, screenY);
  if (screenX != lastX_ || screenY != lastY_) Push(false, x, y);
}

void WindowDevice::ButtonChanged(uint8_t button, bool down, int x, int y) {
  const uint8_t buttons = static_cast<uint8_t>(down ? buttons_ | button : buttons_ & ~button);
  // A release of a button pressed outside the window, or a press already seen, changes nothing.
  if (buttons == buttons_) return;
  buttons_ = buttons;
  Push(true, x, y);
}

bool WindowDevice::KeyPressed(HostKey key, uint8_t modifiers, bool repeat) {
  // The one key table of every windowed program. The device's own keys act once a press, however
  // long they are held; the program's keys repeat as the system repeats them.
  const bool ctrl = (modifiers & kCtrlHeld) != 0;
  const bool alt = (modifiers & kAltHeld) != 0;
  if ((key == HostKey::kEnter && alt) || key == HostKey::kF11) {
    if (!repeat) Command(DeviceCommand::kToggleFullScreen);
  } else if (key == HostKey::kF9) {
    if (!repeat) Command(DeviceCommand::kToggleWholeScales);
  } else if (key == HostKey::kF12 || key == HostKey::kPrintScreen) {
    if (!repeat) Command(DeviceCommand::kScreenshot);
  } else if (ctrl && (key == HostKey::kC || key == HostKey::kPause)) {
    BreakNoted();
  } else if (key == HostKey::kEnter) {
    Type({KeyKind::kEnter, 0});
  } else if (key == HostKey::kBackspace) {
    Type({KeyKind::kBackspace, 0});
  } else if (key == HostKey::kEscape) {
    Type({KeyKind::kEscape, 0});
  } else {
    return false;
  }
  return true;
}

void WindowDevice::FocusLost() {
  if (buttons_ == 0) return;  // a button held while the focus goes counts as released
  buttons_ = 0;
  Push(true, lastSpaceX_, lastSpaceY_);
}

void WindowDevice::Command(DeviceCommand command) {
  switch (command) {
    case DeviceCommand::kToggleFullScreen:
      host_.ToggleFullScreen();
      fullRedraw_ = true;
      break;
    case DeviceCommand::kToggleWholeScales:
      wholeScalesOnly_ = !wholeScalesOnly_;
      fullRedraw_ = true;
      break;
    case DeviceCommand::kScreenshot: {
      // The screen as the program drew it: no pointer, 4-bit colours; in a buffer of the device's
      // own, so that the key needs no memory the system may refuse.
      std::transform(video_.pixels.begin(), video_.pixels.end(), screenshot_.begin(),
                     [](uint8_t p) { return static_cast<uint8_t>(p & 15); });
      host_.SaveScreenshot(screenshot_);
      break;
    }
  }
}

bool WindowDevice::TakeBreak() {
  BeginCall();
  return PollBreak();
}

bool WindowDevice::PollBreak() {
  if (open_) host_.Poll();  // a break from outside the window comes as input too
  const bool noted = breakNoted_;
  breakNoted_ = false;
  return noted;
}

bool WindowDevice::PointerChanged() const {
  return driver_.PointerShown() != shownPointer_ ||
         (shownPointer_ && (driver_.X() != shownPointerX_ || driver_.Y() != shownPointerY_));
}

int64_t WindowDevice::PresentDueMs() const {
  if (!open_) return WindowHost::kForever;
  const bool picture = PictureChanged();
  if (!picture && !PointerChanged()) return WindowHost::kForever;
  // A new picture waits out a frame from the last picture only: a pointer frame just before it
  // (the pointer moved, then the button went down) never holds a click's disc back.
  return (picture ? lastPictureMs_ : lastPresentMs_) + kFrameMs;
}

void WindowDevice::PresentIfDue() {
  const int64_t due = PresentDueMs();
  if (due != WindowHost::kForever && host_.NowMs() >= due) Present();
}

void WindowDevice::Present() {
  const bool newPicture = PictureChanged();
  const bool withBars = fullRedraw_;
  const PictureLayout layout = Layout();
  const ComposedPicture picture = Picture();
  if (newPicture) {
    const ScreenRect whole{0, 0, kScreenWidth, kScreenHeight};
    host_.Put(picture, &whole, 1, layout, withBars);
  } else {
    // Only the pointer moved: redraw where it was and where it is.
    const ScreenRect rects[2] = {ClipToScreen(PointerRect(shownPointerX_, shownPointerY_)),
                                 ClipToScreen(PointerRect(driver_.X(), driver_.Y()))};
    host_.Put(picture, rects, 2, layout, false);
  }
  video_.changed = false;
  fullRedraw_ = false;
  shownPointer_ = driver_.PointerShown();
  shownPointerX_ = driver_.X();
  shownPointerY_ = driver_.Y();
  lastPresentMs_ = host_.NowMs();
  if (newPicture) lastPictureMs_ = lastPresentMs_;
}

void WindowDevice::Sleep(int64_t deadlineMs, WaitKind kind) {
  const int64_t due = PresentDueMs();
  if (due != WindowHost::kForever && (deadlineMs == WindowHost::kForever || due < deadlineMs)) {
    deadlineMs = due;
  }
  host_.Wait(deadlineMs, kind, due == WindowHost::kForever);
}

void WindowDevice::SyncSystemCursor() {
  const bool hide = driver_.PointerShown();
  if (hide != cursorHidden_) {
    host_.ShowSystemCursor(!hide);
    cursorHidden_ = hide;
  }
}

void WindowDevice::CallMouseDriver(MouseRegisters& regs) {
  BeginCall();
  const uint16_t function = regs.AX;
  if (function == 3 && open_) {
    // A busy query's cost, as the virtual device counts it, before the input it may find.
    if (pointer_.Empty() && ActionableButtons(driver_.Buttons())) clockMs_ += kBusyQueryMs;
    // Nothing to report and nothing the program would act on: sleep until input arrives, which
    // the sleep takes first when there is some already. Otherwise the host's events are taken
    // once a pass of the entry loop (it queries twice), not at every query: a state is shown to
    // a whole pass anyway, and a moving pointer would have the host read its empty queue over
    // and over.
    if (!QueryMaySleep(pointer_, driver_)) {
      if (++queriesSincePoll_ >= PointerQueue::kQueriesPerState) {
        queriesSincePoll_ = 0;
        host_.Poll();
      }
    } else {
      queriesSincePoll_ = 0;
      PresentIfDue();
      if (!ready_ && PresentDueMs() == WindowHost::kForever) {
        ready_ = true;
        host_.Note(DeviceProgress::kReady);
      }
      BeginWaiting(INT64_MAX);
      Sleep(WindowHost::kForever, WaitKind::kPointer);
      EndWaiting();
    }
  }
  if (function == 3) pointer_.ApplyForQuery(driver_);
  driver_.Call(regs);
  if (function == 0 || function == 1 || function == 2) SyncSystemCursor();
  if (function == 3) PresentIfDue();
}

Key WindowDevice::ReadKey() {
  BeginCall();
  for (;;) {
    if (PollBreak()) {  // which takes the host's pending input first
      host_.Note(DeviceProgress::kKeyRead);
      return {KeyKind::kBreak, 0};
    }
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      host_.Note(DeviceProgress::kKeyRead);
      return key;
    }
    pointer_.Drain(driver_);  // nobody polls the mouse during a key wait
    PresentIfDue();
    BeginWaiting(INT64_MAX);
    Sleep(WindowHost::kForever, WaitKind::kKey);
    EndWaiting();
  }
}

void WindowDevice::Delay(int ms) {
  BeginCall();
  const int64_t deadline = host_.NowMs() + std::max(ms, 0);
  // Input during the delay lies inside it on the program's clock, which ends it exactly.
  const int64_t end = clockMs_ + std::max(ms, 0);
  BeginWaiting(end);
  for (;;) {
    host_.Poll();
    PresentIfDue();
    if (host_.NowMs() >= deadline) break;
    Sleep(deadline, WaitKind::kDelay);
  }
  waiting_ = false;
  clockMs_ = end;
  pointer_.ApplyAll(driver_);
  host_.Note(DeviceProgress::kDelayDone);
}

}  // namespace twosets
