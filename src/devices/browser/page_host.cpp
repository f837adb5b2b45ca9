// The page host: puts the window device's picture on the page's canvas and sleeps in a promise
// that input settles, so that the page idles and stays responsive.
#include "devices/browser/page_host.h"

#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <string_view>

#include "devices/browser/page.h"
#include "devices/common/mouse_driver.h"

namespace twosets {
namespace {

// The palette as canvas words: bytes R, G, B, A in memory.
constexpr std::array<uint32_t, 16> kCanvasColours = [] {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t rgb = kPalette[i];
    colours[i] = 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
  }
  return colours;
}();

// The driver's button bit for a DOM button number.
uint8_t ButtonBit(unsigned short domButton) {
  switch (domButton) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 2;
    default:
      return 0;
  }
}

// The DOM's name of a key, in the device's words. F9, F12 and Print Screen stay the browser's:
// the page has its own controls for the whole-pixel scales and the picture.
HostKey KeyOf(std::string_view key) {
  if (key == "Enter") return HostKey::kEnter;
  if (key == "Backspace") return HostKey::kBackspace;
  if (key == "Escape") return HostKey::kEscape;
  if (key == "c" || key == "C") return HostKey::kC;
  if (key == "Pause" || key == "Cancel") return HostKey::kPause;
  if (key == "F11") return HostKey::kF11;
  return HostKey::kOther;
}

}  // namespace

// Every pixel the canvas is given has been written first: the image needs no clearing, which
// costs the page's start a pass over 1.2 MB.
PageHost::PageHost() : image_(new uint32_t[static_cast<size_t>(kScreenWidth) * kScreenHeight]) {
  PageNoteWait(PageWaitKind::kBusy, false);
}

PageHost::~PageHost() { emscripten_html5_remove_all_event_listeners(); }

void PageHost::PressEndSet() {
  if (input_ == nullptr) return;
  // A press and its release where the pointer is, as the right button gives them: the device
  // shows each state to a whole pass of the entry loop.
  input_->ButtonChanged(kRightButton, true, pointerX_, pointerY_);
  input_->ButtonChanged(kRightButton, false, pointerX_, pointerY_);
  PageWake();
}

void PageHost::PressEnter() {
  if (input_ == nullptr) return;
  input_->KeyPressed(HostKey::kEnter, 0, false);
  PageWake();
}

void CanvasImage(const ComposedPicture& picture, std::vector<uint32_t>& rgba) {
  rgba.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    picture.RowPixels(y, 0, kScreenWidth, kCanvasColours,
                      rgba.data() + static_cast<size_t>(y) * kScreenWidth);
  }
}

void PageHost::Attach(WindowInput& input) {
  input_ = &input;
  // Only the canvas takes presses and moves, so that the page's margins, buttons and text are
  // the page's; a release counts anywhere, so that no button stays held.
  const char* canvas = "#screen";
  emscripten_set_mousedown_callback(canvas, this, true, OnMouse);
  emscripten_set_mousemove_callback(canvas, this, true, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
  emscripten_set_touchstart_callback(canvas, this, true, OnTouch);
  emscripten_set_touchmove_callback(canvas, this, true, OnTouch);
  emscripten_set_touchend_callback(canvas, this, true, OnTouch);
  emscripten_set_touchcancel_callback(canvas, this, true, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnBlur);
}

bool PageHost::Open() { return PageOpenCanvas(); }

void PageHost::Close() {
  PageClearCanvas();
  PageShowSystemCursor(true);
}

int64_t PageHost::NowMs() { return static_cast<int64_t>(std::floor(emscripten_get_now())); }

void PageHost::RequestClose() {
  closeRequested_ = true;
  PageWake();
}

void PageHost::Wait(int64_t deadlineMs, WaitKind kind, bool settled) {
  // The page's input reaches the device in its own handlers, between the program's turns: there
  // is never any to take here but a close, which ends the run inside the program's own call.
  TakeClose();
  int ms = -1;
  if (deadlineMs != kForever) {
    const int64_t left = deadlineMs - NowMs();
    if (left <= 0) return;
    ms = static_cast<int>(std::min<int64_t>(left, INT32_MAX));
  }
  constexpr PageWaitKind kKinds[] = {PageWaitKind::kPointer, PageWaitKind::kDelay,
                                     PageWaitKind::kKey};
  PageNoteWait(kKinds[static_cast<int>(kind)], settled);
  PageWait(ms);
  PageNoteWait(PageWaitKind::kBusy, false);
  TakeClose();
}

void PageHost::TakeClose() {
  if (!closeRequested_ || input_ == nullptr) return;
  closeRequested_ = false;
  input_->Closed();
}

void PageHost::Space(int& width, int& height) {
  width = kScreenWidth;
  height = kScreenHeight;
}

void PageHost::Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
                   const PictureLayout&, bool) {
  for (int i = 0; i < count; ++i) {
    const ScreenRect& r = rects[i];
    for (int y = r.y; y < r.y + r.h; ++y) {
      picture.RowPixels(y, r.x, r.x + r.w, kCanvasColours,
                        image_.get() + static_cast<size_t>(y) * kScreenWidth + r.x);
    }
    PagePutImage(image_.get(), r.x, r.y, r.w, r.h);
  }
}

void PageHost::ShowSystemCursor(bool shown) { PageShowSystemCursor(shown); }

void PageHost::ToggleFullScreen() { PageToggleFullScreen(); }

void PageHost::WriteOutput(std::string_view text) { PageWriteOutput(text.data(), text.size()); }

void PageHost::Note(DeviceProgress progress) {
  switch (progress) {
    case DeviceProgress::kReady:
      PageNoteReady();
      break;
    case DeviceProgress::kDelayDone:
      PageNoteDelayDone();
      break;
    case DeviceProgress::kKeyRead:
      PageNoteKeyRead();
      break;
  }
}

EM_BOOL PageHost::OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self) {
  PageHost& host = *static_cast<PageHost*>(self);
  int x = 0;
  int y = 0;
  PageToScreen(static_cast<int>(event->clientX), static_cast<int>(event->clientY), x, y);
  host.pointerX_ = x;
  host.pointerY_ = y;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    host.input_->PointerMoved(x, y);
  } else {
    const uint8_t bit = ButtonBit(event->button);
    if (bit == 0) return EM_FALSE;
    host.input_->ButtonChanged(bit, eventType == EMSCRIPTEN_EVENT_MOUSEDOWN, x, y);
  }
  PageWake();
  return EM_FALSE;
}

EM_BOOL PageHost::OnTouch(int eventType, const EmscriptenTouchEvent* event, void* self) {
  PageHost& host = *static_cast<PageHost*>(self);
  // One finger is the left button, held from touchstart to touchend; a second finger makes it a
  // pinch, which the browser zooms, and lets the button go. Only the events of a finger that
  // ends are cancelled: the browser then sends no mouse events of its own for the tap, and a
  // pinch stays the browser's.
  const EmscriptenTouchPoint* finger = nullptr;
  for (int i = 0; i < event->numTouches; ++i) {
    if (event->touches[i].identifier == host.finger_) finger = &event->touches[i];
  }
  const bool ending =
      eventType == EMSCRIPTEN_EVENT_TOUCHEND || eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  int live = 0;  // the fingers still on the screen
  for (int i = 0; i < event->numTouches; ++i) {
    if (!(ending && event->touches[i].isChanged)) ++live;
  }
  int x = host.pointerX_;
  int y = host.pointerY_;
  const auto held = [&](bool down) { host.input_->ButtonChanged(kLeftButton, down, x, y); };
  if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART && host.finger_ < 0 && !host.pinching_ &&
      live == 1) {
    const EmscriptenTouchPoint& first = event->touches[0];
    host.finger_ = first.identifier;
    PageToScreen(static_cast<int>(first.clientX), static_cast<int>(first.clientY), x, y);
    host.pointerX_ = x;
    host.pointerY_ = y;
    held(true);
  } else if (finger != nullptr && live > 1) {
    host.finger_ = -1;
    host.pinching_ = true;
    held(false);
  } else if (finger != nullptr && finger->isChanged) {
    PageToScreen(static_cast<int>(finger->clientX), static_cast<int>(finger->clientY), x, y);
    host.pointerX_ = x;
    host.pointerY_ = y;
    if (ending) {
      host.finger_ = -1;
      held(false);
    } else {
      host.input_->PointerMoved(x, y);
    }
  }
  const bool tapOrHold = !host.pinching_;
  if (live == 0) host.pinching_ = false;
  PageWake();
  return ending && live == 0 && tapOrHold ? EM_TRUE : EM_FALSE;
}

EM_BOOL PageHost::OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
  WindowInput& input = *static_cast<PageHost*>(self)->input_;
  const std::string_view key = event->key;
  const uint8_t modifiers =
      static_cast<uint8_t>((event->ctrlKey ? kCtrlHeld : 0) | (event->altKey ? kAltHeld : 0));
  // Printable ASCII only, as the console echoes it; Ctrl with Alt is AltGr on some layouts.
  const bool text = key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F && !event->metaKey &&
                    event->ctrlKey == event->altKey;
  // Full screen is honoured only inside the key's handler, where the device asks for it.
  if (!input.KeyPressed(KeyOf(key), modifiers, event->repeat)) {
    if (!text) return EM_FALSE;  // the browser keeps its own keys
    input.TextTyped(key[0]);
  }
  PageWake();
  return EM_TRUE;
}

EM_BOOL PageHost::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<PageHost*>(self)->input_->FocusLost();
  PageWake();
  return EM_FALSE;
}

}  // namespace twosets
