// The program's X window destroyed by another client: noticed from its DestroyNotify or from the
// server's errors about it; the host's event wait then ends the program, and SDL's teardown of
// the window must not wait for news of it.
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

// Xlib may call its error handler on whichever thread reads the connection.
std::atomic<XID> watchedWindow{0};
std::atomic<bool> windowLost{false};
Display* watchedDisplay = nullptr;

}  // namespace

bool NoteWatchedWindowError(const XErrorEvent& error) {
  const XID watched = watchedWindow.load();
  if (watched == 0 || error.resourceid != watched ||
      (error.error_code != BadWindow && error.error_code != BadDrawable)) {
    return false;
  }
  windowLost = true;
  return true;
}

void WatchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return;
  windowLost = false;
  watchedDisplay = info.info.x11.display;
  watchedWindow = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void UnwatchWindow() {
  const XID watched = watchedWindow.load();
  if (windowLost && watched != 0 && watchedDisplay != nullptr) {
    // SDL hides a window before destroying it and then waits for its UnmapNotify, if the
    // server's answer about the window (unreadable once it is gone) leaves it looking mapped.
    // The window system's notice went by long ago; a copy at the head of the queue ends the
    // wait at once.
    XEvent unmap;
    std::memset(&unmap, 0, sizeof unmap);
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = watchedDisplay;
    unmap.xunmap.event = watched;
    unmap.xunmap.window = watched;
    XPutBackEvent(watchedDisplay, &unmap);
  }
  if (!windowLost) watchedWindow = 0;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void NoteWindowSystemEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message.msg.x11.event;
  const XID watched = watchedWindow.load();
  if (x.type == DestroyNotify && watched != 0 && x.xdestroywindow.window == watched) {
    windowLost = true;
  }
}

bool WindowLost() { return windowLost; }

}  // namespace twosets
