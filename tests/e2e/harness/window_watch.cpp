// The top-level window a process has mapped, followed from the root's structure events as they
// arrive, so that the moment a window maps can be timed.
#include "harness/window_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace twosets::e2e {
namespace {

// The process that says it owns the window, or nullopt when it does not say.
std::optional<pid_t> OwnerOf(Display* d, Window w, Atom pidAtom) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> owner;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (format == 32 && count == 1) {
      owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return owner;
}

}  // namespace

WindowWatch::WindowWatch(XClient& client)
    : client_(client), pidAtom_(XInternAtom(client.Raw(), "_NET_WM_PID", False)) {
  XSelectInput(client_.Raw(), client_.Root(), SubstructureNotifyMask);
  XSync(client_.Raw(), False);
}

WindowId WindowWatch::Update(pid_t pid) {
  Display* const d = client_.Raw();
  const Window root = client_.Root();
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
      const std::optional<pid_t> owner = OwnerOf(d, event.xmap.window, pidAtom_);
      if (!owner || *owner == pid) window_ = event.xmap.window;
    } else if (event.type == UnmapNotify && event.xunmap.window == window_) {
      window_ = 0;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
      window_ = 0;
    }
  }
  return window_;
}

}  // namespace twosets::e2e
