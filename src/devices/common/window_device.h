// The window device: every policy a windowed device has, once, over a host that only shows the
// picture, keeps the time and brings the input.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>

#include "devices/common/mouse_driver.h"
#include "devices/common/user_action.h"
#include "devices/common/window_host.h"
#include "platform/device.h"

namespace twosets {

// Receives every input the program can see, as it comes, as a timed action of the replay script's
// vocabulary: what a recording writes.
using InputRecorder = std::function<void(const UserAction&)>;

class WindowDevice : public Device, private WindowInput {
 public:
  // A new picture is shown at most once a frame.
  static constexpr int64_t kFrameMs = 16;

  // Attaches to the host: input is queued from here on.
  explicit WindowDevice(WindowHost& host);
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  bool OpenScreen() override;
  void CloseScreen() override;
  VideoMemory& Video() override { return video_; }
  void CallMouseDriver(MouseRegisters& regs) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void Delay(int ms) override;
  void WriteOutput(std::string_view text) override { host_.WriteOutput(text); }

  // Whether the picture keeps to whole-number scales (else the fit the scaling rule chooses).
  bool WholeScalesOnly() const { return wholeScalesOnly_; }
  // The picture's place in the host's space now.
  PictureLayout Layout() const;

  // From now on each input is handed to recorder, stamped with the program's clock: the virtual
  // device's, kept in step with it (a delay adds exactly its time; while the program waits for
  // input, real time passes on it; a query while a button is held costs kBusyQueryMs), so that a
  // replay of the timed actions shows the program the same input at the same moments.
  void Record(InputRecorder recorder) { recorder_ = std::move(recorder); }
  // The program's clock, in ms from the device's start.
  int64_t ProgramClock();
  // The program's device calls that can take input so far (open, mouse driver, key read, break
  // test, delay): each recorded input names the call in which it came, where a replay applies it.
  // Both may be read from a signal handler on any thread.
  int64_t Calls() const { return calls_.load(std::memory_order_relaxed); }
  // The program's clock as of the last call's start or the last input, for the same.
  int64_t LastClockMs() const { return lastClockMs_.load(std::memory_order_relaxed); }

  // The picture as the screen should show it now.
  ComposedPicture Picture() const {
    return ComposedPicture(video_, driver_.PointerShown(), driver_.X(), driver_.Y());
  }

 private:
  // What the device does on the keys that never reach the program.
  enum class DeviceCommand : uint8_t {
    kToggleFullScreen,
    kToggleWholeScales,  // whole-number scales only, or the fit
    kScreenshot,         // keep a picture of the screen
  };

  // WindowInput, from the host.
  void PointerMoved(int x, int y) override;
  void PointerFound(int x, int y) override;
  void ButtonChanged(uint8_t button, bool down, int x, int y) override;
  bool KeyPressed(HostKey key, uint8_t modifiers, bool repeat) override;
  void TextTyped(char ch) override { Type({KeyKind::kChar, ch}); }
  void BreakNoted() override;
  void Closed() override;
  void FocusLost() override;
  void PictureLost() override { fullRedraw_ = true; }

  // Queues a key for the program.
  void Type(Key key);
  void Command(DeviceCommand command);

  // A position in the host's space, as a point of the picture.
  void ToScreen(int spaceX, int spaceY, int& x, int& y) const;
  // Queues a pointer change at a position in the host's space.
  void Push(bool buttonChange, int spaceX, int spaceY);
  // Whether the screen differs from what it should show.
  bool PictureChanged() const { return video_.changed || fullRedraw_; }
  bool PointerChanged() const;
  // When the next present is due (kForever: nothing to present).
  int64_t PresentDueMs() const;
  // Presents when something changed and its frame has come.
  void PresentIfDue();
  void Present();
  // Sleeps until input comes, the next present is due, or deadlineMs.
  void Sleep(int64_t deadlineMs, WaitKind kind);
  void SyncSystemCursor();
  // Counts a call that can take input.
  void BeginCall();
  // Polls the host and takes a break it brought.
  bool PollBreak();
  void Note(UserAction action);
  // The program waits from here: real time passes on its clock, up to limitMs of it.
  void BeginWaiting(int64_t limitMs);
  void EndWaiting();

  WindowHost& host_;
  VideoMemory video_;
  EmulatedMouseDriver driver_;
  PointerQueue pointer_;
  std::deque<Key> keys_;
  bool open_ = false;
  bool breakNoted_ = false;
  bool fullRedraw_ = true;
  bool ready_ = false;
  bool cursorHidden_ = false;
  bool wholeScalesOnly_ = false;
  int queriesSincePoll_ = 0;  // state queries since the host's events were last taken
  uint8_t buttons_ = 0;       // held, as the host's presses and releases say
  int lastSpaceX_ = 0;
  int lastSpaceY_ = 0;
  // The picture's point of the last position handed to the driver.
  int lastX_ = -1;
  int lastY_ = -1;
  // What the last present showed of the pointer.
  bool shownPointer_ = false;
  int shownPointerX_ = -1;
  int shownPointerY_ = -1;
  int64_t lastPresentMs_ = 0;
  int64_t lastPictureMs_ = 0;  // the last present of a new picture, not of the pointer alone
  InputRecorder recorder_;
  int64_t clockMs_ = 0;  // the program's clock while it does not wait
  bool waiting_ = false;
  int64_t waitRealStart_ = 0;
  int64_t waitClockStart_ = 0;
  int64_t waitLimit_ = 0;
  std::array<uint8_t, kScreenWidth * kScreenHeight> screenshot_{};
  std::atomic<int64_t> calls_{0};
  std::atomic<int64_t> lastClockMs_{0};
};

// The screen pixel under a point of a space laid out as given (unclamped; floors outside it).
void SpaceToScreen(const PictureLayout& layout, int spaceX, int spaceY, int& x, int& y);

}  // namespace twosets
