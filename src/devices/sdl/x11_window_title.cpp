// The window's title in UTF-8 for the window manager: SDL, started in the C locale, gives X only
// the legacy WM_NAME as Latin-1 bytes (an em dash would show as three letters), and changes no
// title that the C locale cannot convert (leaking the conversion as it gives up).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <initializer_list>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {

bool NameWindowInUtf8(SDL_Window* window, const char* title) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return false;
  Display* const display = info.info.x11.display;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto bytes = reinterpret_cast<const unsigned char*>(title);
  const int length = static_cast<int>(std::strlen(title));
  // WM_NAME too, as UTF-8, for the clients that read only the old name.
  for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "WM_ICON_NAME"}) {
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, name, False), utf8, 8,
                    PropModeReplace, bytes, length);
  }
  XFlush(display);
  return true;
}

}  // namespace twosets
