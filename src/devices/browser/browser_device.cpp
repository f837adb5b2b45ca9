// The browser device: presents the video memory on the page's canvas, which the page scales by
// whole numbers, with the pointer drawn over it; sleeps in a wait that input ends early whenever
// the program has nothing to react to, so that the page idles and stays responsive.
#include "devices/browser/browser_device.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "devices/common/pointer_image.h"

namespace twosets {
namespace {

constexpr double kFrameMs = 16;
// Idle waits end early on any input, so their length costs no latency, only wake-ups.
constexpr int kIdleWaitMs = 100;
constexpr int kKeyWaitMs = 100;

// The palette as canvas words: bytes R, G, B, A in memory.
constexpr std::array<uint32_t, 16> kCanvasColours = [] {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t rgb = kPalette[i];
    colours[i] = 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
  }
  return colours;
}();

double NowMs() { return emscripten_get_now(); }

// The driver's button bit for a DOM button number.
uint8_t ButtonBit(unsigned short domButton) {
  switch (domButton) {
    case 0:
      return kLeftButton;
    case 1:
      return kMiddleButton;
    case 2:
      return kRightButton;
    default:
      return 0;
  }
}

}  // namespace

BrowserDevice::BrowserDevice() : image_(static_cast<size_t>(kScreenWidth) * kScreenHeight) {
  const char* page = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  // Pointer events from the whole page, as a window's bars count as the window: the driver's
  // window clamps what lies beyond the canvas.
  emscripten_set_mousedown_callback(page, this, true, OnMouse);
  emscripten_set_mouseup_callback(page, this, true, OnMouse);
  emscripten_set_mousemove_callback(page, this, true, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnBlur);
  PageNoteWait(PageWaitKind::kBusy, false);
}

BrowserDevice::~BrowserDevice() {
  emscripten_html5_remove_all_event_listeners();
  CloseScreen();
}

bool BrowserDevice::OpenScreen() {
  if (open_) return true;
  if (!PageOpenCanvas()) return false;
  open_ = true;
  video_.pixels.fill(0);
  fullRedraw_ = true;  // the canvas is black already: the first query shows what was drawn
  return true;
}

void BrowserDevice::CloseScreen() {
  if (!open_) return;
  open_ = false;
  PageClearCanvas();
  PageShowSystemCursor(true);
  cursorHidden_ = false;
}

void BrowserDevice::WriteOutput(std::string_view text) {
  PageWriteOutput(text.data(), text.size());
}

bool BrowserDevice::TakeBreak() {
  const bool noted = breakNoted_;
  breakNoted_ = false;
  return noted;
}

void BrowserDevice::PushPointer(bool buttonChange, int clientX, int clientY) {
  lastClientX_ = clientX;
  lastClientY_ = clientY;
  int x = 0;
  int y = 0;
  PageToScreen(clientX, clientY, x, y);
  pointer_.Push({buttonChange, x, y, buttons_});
  PageWake();
}

int BrowserDevice::OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self) {
  BrowserDevice& device = *static_cast<BrowserDevice*>(self);
  const auto clientX = static_cast<int>(event->clientX);
  const auto clientY = static_cast<int>(event->clientY);
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    device.PushPointer(false, clientX, clientY);
    return 0;
  }
  const uint8_t bit = ButtonBit(event->button);
  if (bit == 0) return 0;
  const uint8_t before = device.buttons_;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    device.buttons_ = static_cast<uint8_t>(device.buttons_ | bit);
  } else {
    device.buttons_ = static_cast<uint8_t>(device.buttons_ & ~bit);
  }
  // A release of a button pressed outside the page, or a press already seen, changes nothing.
  if (device.buttons_ != before) device.PushPointer(true, clientX, clientY);
  return 0;
}

int BrowserDevice::OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
  BrowserDevice& device = *static_cast<BrowserDevice*>(self);
  const std::string_view key = event->key;
  const bool enter = key == "Enter";
  if ((enter && event->altKey) || key == "F11") {
    if (!event->repeat) PageToggleFullScreen();
    return 1;
  }
  if (event->ctrlKey && (key == "c" || key == "C" || key == "Pause" || key == "Cancel")) {
    device.breakNoted_ = true;
  } else if (enter) {
    device.keys_.push_back({KeyKind::kEnter, 0});
  } else if (key == "Backspace") {
    device.keys_.push_back({KeyKind::kBackspace, 0});
  } else if (key == "Escape") {
    device.keys_.push_back({KeyKind::kEscape, 0});
  } else if (key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F && !event->metaKey &&
             event->ctrlKey == event->altKey) {
    // Printable ASCII only, as the console echoes it; Ctrl with Alt is AltGr on some layouts.
    device.keys_.push_back({KeyKind::kChar, key[0]});
  } else {
    return 0;  // the browser keeps its own keys
  }
  PageWake();
  return 1;
}

int BrowserDevice::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  BrowserDevice& device = *static_cast<BrowserDevice*>(self);
  if (device.buttons_ != 0) {  // a button held while the focus goes counts as released
    device.buttons_ = 0;
    device.PushPointer(true, device.lastClientX_, device.lastClientY_);
  }
  return 0;
}

bool BrowserDevice::NeedsPresent() const {
  const bool pointerChanged =
      driver_.PointerShown() != shownPointer_ ||
      (shownPointer_ && (driver_.X() != shownPointerX_ || driver_.Y() != shownPointerY_));
  return open_ && (video_.changed || fullRedraw_ || pointerChanged);
}

int BrowserDevice::MsUntilPresent() const {
  if (!NeedsPresent()) return kIdleWaitMs;
  const double since = NowMs() - lastPresentMs_;
  return since >= kFrameMs ? 0 : static_cast<int>(std::ceil(kFrameMs - since));
}

void BrowserDevice::PresentIfDue() {
  if (!NeedsPresent() || NowMs() - lastPresentMs_ < kFrameMs) return;
  Present();
}

void BrowserDevice::Render(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kScreenWidth);
  y1 = std::min(y1, kScreenHeight);
  const bool pointer = driver_.PointerShown();
  const int px = driver_.X();
  const int py = driver_.Y();
  for (int y = y0; y < y1; ++y) {
    const char* pointerRow = nullptr;
    if (pointer && y >= py && y < py + kPointerHeight) pointerRow = kPointerImage[y - py];
    uint32_t* row = image_.data() + static_cast<size_t>(y) * kScreenWidth;
    for (int x = x0; x < x1; ++x) {
      uint32_t colour = kCanvasColours[video_.At(x, y) & 15];
      if (pointerRow != nullptr && x >= px && x < px + kPointerWidth) {
        const char p = pointerRow[x - px];
        if (p == 'X') colour = kCanvasColours[0];
        if (p == '.') colour = kCanvasColours[15];
      }
      row[x] = colour;
    }
  }
  if (x1 > x0 && y1 > y0) PagePutImage(image_.data(), x0, y0, x1 - x0, y1 - y0);
}

void BrowserDevice::Present() {
  const bool pointer = driver_.PointerShown();
  const int px = driver_.X();
  const int py = driver_.Y();
  if (fullRedraw_ || video_.changed) {
    Render(0, 0, kScreenWidth, kScreenHeight);
  } else {
    // Only the pointer moved: redraw where it was and where it is.
    Render(shownPointerX_, shownPointerY_, shownPointerX_ + kPointerWidth,
           shownPointerY_ + kPointerHeight);
    Render(px, py, px + kPointerWidth, py + kPointerHeight);
  }
  video_.changed = false;
  fullRedraw_ = false;
  shownPointer_ = pointer;
  shownPointerX_ = px;
  shownPointerY_ = py;
  lastPresentMs_ = NowMs();
}

void BrowserDevice::Wait(int ms, PageWaitKind kind) {
  PageNoteWait(kind, !NeedsPresent());
  PageWait(ms);
  PageNoteWait(PageWaitKind::kBusy, false);
}

void BrowserDevice::SyncSystemCursor() {
  const bool hide = driver_.PointerShown();
  if (hide != cursorHidden_) {
    PageShowSystemCursor(!hide);
    cursorHidden_ = hide;
  }
}

void BrowserDevice::CallMouseDriver(MouseRegisters& regs) {
  const uint16_t function = regs.AX;
  if (function == 3) {
    // Nothing to report and nothing the program would act on: sleep until input arrives.
    if (QueryMaySleep(pointer_, driver_)) {
      PresentIfDue();
      if (!ready_ && !NeedsPresent()) {
        ready_ = true;
        PageNoteReady();
      }
      Wait(std::min(kIdleWaitMs, std::max(MsUntilPresent(), 1)), PageWaitKind::kPointer);
    }
    pointer_.ApplyForQuery(driver_);
  }
  driver_.Call(regs);
  if (function == 0 || function == 1 || function == 2) SyncSystemCursor();
  if (function == 3) PresentIfDue();
}

Key BrowserDevice::ReadKey() {
  for (;;) {
    if (TakeBreak()) {
      PageNoteKeyRead();
      return {KeyKind::kBreak, 0};
    }
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      PageNoteKeyRead();
      return key;
    }
    pointer_.ApplyAll(driver_);  // nobody polls the mouse during a key wait
    PresentIfDue();
    Wait(std::min(kKeyWaitMs, std::max(MsUntilPresent(), 1)), PageWaitKind::kKey);
  }
}

void BrowserDevice::Delay(int ms) {
  const double deadline = NowMs() + std::max(ms, 0);
  for (;;) {
    PresentIfDue();
    const double now = NowMs();
    if (now >= deadline) break;
    const int remaining = static_cast<int>(std::ceil(deadline - now));
    Wait(std::min(remaining, std::max(MsUntilPresent(), 1)), PageWaitKind::kDelay);
  }
  pointer_.ApplyAll(driver_);
  PageNoteDelayDone();
}

}  // namespace twosets
