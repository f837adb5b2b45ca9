// Whether a window manager will make the window full screen: SDL asks the manager through EWMH,
// and without one it believes in a full-screen size that the window never gets.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

// The 32-bit items, at most `most`, of a window's property of the given type; none when it has
// no such property.
std::vector<unsigned long> PropertyItems(Display* display, Window window, Atom property,
                                         Atom wantedType, long most) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, property, 0, most, False, wantedType, &type, &format,
                         &count, &after, &data) == Success &&
      type == wantedType && format == 32) {
    const auto* first = reinterpret_cast<const unsigned long*>(data);
    items.assign(first, first + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// The window a property of type WINDOW names, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  const std::vector<unsigned long> items = PropertyItems(display, window, property, XA_WINDOW, 1);
  return items.size() == 1 ? items[0] : 0;
}

bool Supports(Display* display, Window root, Atom wanted) {
  const std::vector<unsigned long> atoms =
      PropertyItems(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 4096);
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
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
