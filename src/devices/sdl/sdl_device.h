// The SDL device: the program's screen in a real window, its mouse and keyboard from SDL's events.
#pragma once
#include <cstdint>
#include <deque>

#include "devices/common/mouse_driver.h"
#include "platform/device.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace twosets {

class SdlDevice : public Device {
 public:
  SdlDevice();
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  // Notes a Ctrl-Break from outside the window (SIGINT); safe to call from a signal handler.
  static void NoteInterrupt();

  bool OpenScreen() override;
  void CloseScreen() override;
  VideoMemory& Video() override { return video_; }
  void CallMouseDriver(MouseRegisters& regs) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void Delay(int ms) override;
  void WriteOutput(std::string_view text) override;

 private:
  // Takes every pending SDL event, waiting up to timeoutMs for the first (0: no wait).
  void Pump(int timeoutMs);
  void Handle(const SDL_Event& event);
  void PushPointer(bool buttonChange, int windowX, int windowY);
  void ToggleFullScreen();
  // Presents when something changed and a frame has passed since the last present.
  void PresentIfDue();
  void Present();
  // How long a wait may last before the next present is due (0: due now).
  int MsUntilPresent() const;
  // Whether the pointer differs from what the last present showed of it.
  bool PointerChanged() const;
  void SyncSystemCursor();

  VideoMemory video_;
  EmulatedMouseDriver driver_;
  PointerQueue pointer_;
  std::deque<Key> keys_;
  SDL_Window* window_ = nullptr;
  bool breakNoted_ = false;
  bool fullRedraw_ = true;
  uint8_t buttons_ = 0;
  int lastWindowX_ = 0;
  int lastWindowY_ = 0;
  // What the last present showed of the pointer.
  bool shownPointer_ = false;
  int shownPointerX_ = -1;
  int shownPointerY_ = -1;
  uint64_t lastPresentMs_ = 0;
  uint64_t lastPictureMs_ = 0;  // the last present of a new picture, not of the pointer alone
  bool cursorHidden_ = false;
};

}  // namespace twosets
