// The SDL host: the window device's picture in a real window, its input from SDL's events.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "devices/common/window_host.h"

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace twosets {

class RendererPicture;

class SdlHost : public WindowHost {
 public:
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Notes a Ctrl-Break from outside the window (SIGINT, a console's Ctrl+C) and wakes a sleeping
  // wait; the second one ends the program at once with the break's "^C" and 255. From any thread
  // (the interrupt watch's), never from a signal handler.
  static void NoteInterrupt();
  // The same for a break key taken from the window's own messages, which never ends at once.
  static void NoteBreakKey();

  void Attach(WindowInput& input) override { input_ = &input; }
  bool Open() override;
  void Close() override;
  int64_t NowMs() override;
  void Wait(int64_t deadlineMs, WaitKind kind, bool settled) override;
  void Space(int& width, int& height) override;
  void Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
           const PictureLayout& layout, bool withBars) override;
  void ShowSystemCursor(bool shown) override;
  void ToggleFullScreen() override;
  void WriteOutput(std::string_view text) override;
  void SaveScreenshot(std::span<const uint8_t> screen) override;
  // Where the screenshot key's pictures go: the program's main writes them.
  std::function<void(std::span<const uint8_t>)> onScreenshot;
  // The window's title, now or as it opens.
  void SetTitle(std::string_view title);
  // Says note in the title, after the program's name, for a few seconds or until the title
  // changes: for what the user must learn where nobody reads standard error.
  void ShowNote(std::string_view note);

 private:
  // Opens the window with a way to show the picture; false, with the reason, when none works.
  bool OpenWindow(std::string& reason);
  // The window's surface, or null while it has none (lost, or too large to have one).
  SDL_Surface* Surface();
  // Full screen where no window manager gives it.
  void ToggleOwnFullScreen();
  // Hands one SDL event to the device; true when it was input.
  bool Handle(const SDL_Event& event);
  // Takes every pending event; true when any was input.
  bool PollAll();
  // The same for the events SDL holds already, without reading the window system's queue.
  bool TakeQueued();
  // Puts the note or the title on the window.
  void ShowTitle();
  // Ends the note once its time is up.
  void EndNoteWhenDue();
  // A position in window units, in the pixels of the window's surface.
  void ToSpace(int windowX, int windowY, int& x, int& y);
  // Tells the device where the pointer is, once the window has moved or changed size under it.
  void FollowPointer();

  WindowInput* input_ = nullptr;
  SDL_Window* window_ = nullptr;
  // The picture's way to the screen where the window has no surface.
  std::unique_ptr<RendererPicture> renderer_;
  bool ownFullScreen_ = false;
  // The window's place before the host's own full screen.
  int placeX_ = 0;
  int placeY_ = 0;
  int placeW_ = 0;
  int placeH_ = 0;
  std::string title_ = "TwoSets";
  std::string note_;
  int64_t noteEndsMs_ = 0;  // while a note shows
  // The event by which other threads wake the event wait.
  uint32_t wakeEvent_ = 0;
};

}  // namespace twosets
