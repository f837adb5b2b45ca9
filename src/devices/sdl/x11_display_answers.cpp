// Whether an X server answers at DISPLAY, asked of Xlib itself: SDL's word for a failed start
// does not tell an unreachable display from one its X11 driver cannot use.
#include <X11/Xlib.h>

#include "devices/sdl/x11_quirks.h"

namespace twosets {

bool DisplayAnswers() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace twosets
