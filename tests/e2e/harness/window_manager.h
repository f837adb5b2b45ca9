// The harness's own window manager: a small one, in the test process, that does what a
// desktop does for a program's window (map, configure, EWMH full screen, iconify).
#pragma once
#include <atomic>
#include <string>
#include <thread>

// Xlib's own type, without its macros (None, Status, Bool ...) in every includer.
struct _XDisplay;

namespace twosets::e2e {

// A minimal window manager on its own connection and thread, so that programs meet what a
// desktop gives them: it maps and configures windows as asked, toggles the EWMH full-screen
// state (the window covers the screen, then gets its old place back) and iconifies on
// WM_CHANGE_STATE. Without one, SDL believes in full-screen sizes that the window never gets.
class WindowManager {
 public:
  // Throws std::runtime_error when the display cannot be reached or has a manager already.
  explicit WindowManager(const std::string& displayName);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  void Run();

  _XDisplay* display_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace twosets::e2e
