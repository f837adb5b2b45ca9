// The page host: the window device's picture on an HTML canvas, its input from the page's events.
#pragma once
#include <emscripten/em_types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "devices/common/window_host.h"

struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenTouchEvent;
struct EmscriptenFocusEvent;

namespace twosets {

class PageHost : public WindowHost {
 public:
  PageHost();
  // The page's input goes back to the page.
  ~PageHost() override;
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Starts listening to the page: input is queued from here on.
  void Attach(WindowInput& input) override;
  bool Open() override;
  void Close() override;
  int64_t NowMs() override;
  void Wait(int64_t deadlineMs, WaitKind kind, bool settled) override;
  // The canvas's own 640 x 480 pixels: the page scales the canvas itself.
  void Space(int& width, int& height) override;
  void Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
           const PictureLayout& layout, bool withBars) override;
  void ShowSystemCursor(bool shown) override;
  void ToggleFullScreen() override;
  void WriteOutput(std::string_view text) override;
  void Note(DeviceProgress progress) override;

  // The page's "End set" button: the right button pressed and released where the pointer is.
  void PressEndSet();
  // The page's "Enter" button: the key, queued as if typed.
  void PressEnter();
  // The page ends the run (to play a session instead), as a closed window does: at the
  // program's next wait, inside its own call.
  void RequestClose();

 private:
  // The page's event callbacks; EM_BOOL is int in older Emscripten and bool in newer.
  // Hands the page's close to the input, once.
  void TakeClose();
  static EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnTouch(int eventType, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnBlur(int eventType, const EmscriptenFocusEvent* event, void* self);

  WindowInput* input_ = nullptr;
  // The finger that holds the left button (-1: none), and whether a pinch goes on.
  long finger_ = -1;
  bool pinching_ = false;
  bool closeRequested_ = false;
  // Where the page's last pointer event was, in screen pixels (unclamped).
  int pointerX_ = kScreenWidth / 2;
  int pointerY_ = kScreenHeight / 2;
  // The canvas image, one 0xAABBGGRR word (bytes R, G, B, A) per pixel.
  std::unique_ptr<uint32_t[]> image_;
};

// The whole picture as canvas words (bytes R, G, B, A).
void CanvasImage(const ComposedPicture& picture, std::vector<uint32_t>& rgba);

}  // namespace twosets
