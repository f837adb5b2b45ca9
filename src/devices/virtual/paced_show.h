// A session of the virtual device shown in a window as it goes, at the pace of the device's
// clock: how a recording or a script is played where a user can watch it.
#pragma once
#include <cstdint>

#include "devices/common/window_host.h"
#include "devices/virtual/virtual_device.h"

namespace twosets {

class PacedShow : private WindowInput {
 public:
  // A new picture is shown at most once a frame.
  static constexpr int64_t kFrameMs = 16;

  // Takes the host's input: Esc, Ctrl+C and closing the window end the show.
  explicit PacedShow(WindowHost& host);
  PacedShow(const PacedShow&) = delete;
  PacedShow& operator=(const PacedShow&) = delete;
  ~PacedShow() override;

  // Opens the window and follows the device's clock from here on: each moment of the session
  // waits until as much real time has passed since this call, with the screen as the program
  // drew it and the driver's pointer shown. False when no window opens.
  bool Open(VirtualDevice& device);
  // Shows the screen as it stands until the user ends the show.
  void HoldUntilEnded();
  // Whether the user has ended the show: the program then ends at its next device call with
  // exit code 255.
  bool Ended() const { return ended_; }
  void Close();

 private:
  // The device's clock has reached ms.
  void At(int64_t ms);
  bool Changed() const;
  void Present();

  // WindowInput: only what ends the show, and a lost picture.
  void PointerMoved(int, int) override {}
  void ButtonChanged(uint8_t, bool, int, int) override {}
  bool KeyPressed(HostKey key, uint8_t modifiers, bool repeat) override;
  void TextTyped(char) override {}
  void BreakNoted() override { ended_ = true; }
  void Closed() override { ended_ = true; }
  void FocusLost() override {}
  void PictureLost() override { fullRedraw_ = true; }

  WindowHost& host_;
  VirtualDevice* device_ = nullptr;
  bool open_ = false;
  bool ended_ = false;
  bool fullRedraw_ = true;
  int64_t startMs_ = 0;
  int64_t lastPresentMs_ = 0;
  bool shownPointer_ = false;
  int shownX_ = -1;
  int shownY_ = -1;
};

}  // namespace twosets
