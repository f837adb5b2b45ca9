// Whether a window manager will make the window full screen: SDL asks the manager through EWMH,
// and without one it believes in a full-screen size that the window never gets.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

// The window a property of type WINDOW names, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

bool Supports(Display* display, Window root, Atom wanted) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

bool FullScreenByWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return true;  // not X11: SDL's own way
  Display* const display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // A running manager's check window names itself; a stale property from one that has gone
  // names a window that no longer exists or says nothing.
  const Window manager = WindowProperty(display, root, check);
  if (manager == 0 || WindowProperty(display, manager, check) != manager) return false;
  return Supports(display, root, XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

}  // namespace twosets
