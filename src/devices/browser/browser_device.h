// The browser device: the program's screen on an HTML canvas, its mouse and keyboard from the
// page's events.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "devices/browser/page.h"
#include "devices/common/mouse_driver.h"
#include "platform/device.h"

struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenFocusEvent;

namespace twosets {

class BrowserDevice : public Device {
 public:
  // Starts listening to the page: input is queued from here on.
  BrowserDevice();
  ~BrowserDevice() override;
  BrowserDevice(const BrowserDevice&) = delete;
  BrowserDevice& operator=(const BrowserDevice&) = delete;

  bool OpenScreen() override;
  void CloseScreen() override;
  VideoMemory& Video() override { return video_; }
  void CallMouseDriver(MouseRegisters& regs) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void Delay(int ms) override;
  void WriteOutput(std::string_view text) override;

 private:
  static int OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self);
  static int OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* self);
  static int OnBlur(int eventType, const EmscriptenFocusEvent* event, void* self);
  // Queues a pointer change at the page position, and wakes the program.
  void PushPointer(bool buttonChange, int clientX, int clientY);
  // Whether the canvas differs from what it should show.
  bool NeedsPresent() const;
  // Presents when something changed and a frame has passed since the last present.
  void PresentIfDue();
  void Present();
  // How long a wait may last before the next present is due.
  int MsUntilPresent() const;
  // Waits up to ms (ended early by input), telling the page what the program waits for.
  void Wait(int ms, PageWaitKind kind);
  void SyncSystemCursor();
  // Writes the screen rectangle, with the pointer over it, into the canvas image.
  void Render(int x0, int y0, int x1, int y1);

  VideoMemory video_;
  EmulatedMouseDriver driver_;
  PointerQueue pointer_;
  std::deque<Key> keys_;
  // The canvas image, one 0xAABBGGRR word (bytes R, G, B, A) per pixel.
  std::vector<uint32_t> image_;
  bool open_ = false;
  bool breakNoted_ = false;
  bool fullRedraw_ = true;
  bool ready_ = false;
  uint8_t buttons_ = 0;
  int lastClientX_ = 0;
  int lastClientY_ = 0;
  // What the last present showed of the pointer.
  bool shownPointer_ = false;
  int shownPointerX_ = -1;
  int shownPointerY_ = -1;
  double lastPresentMs_ = -1e9;
  bool cursorHidden_ = false;
};

}  // namespace twosets
