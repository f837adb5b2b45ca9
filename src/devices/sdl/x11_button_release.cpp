// Releases that never reach the window (it was unmapped under a held button), sent to it so that
// SDL takes the next press.
#include <X11/Xlib.h>

#include <cstring>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {

void ReleaseButtonsInWindowSystem(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return;
  Display* const display = info.info.x11.display;
  int x = 0;
  int y = 0;
  const Uint32 held = SDL_GetMouseState(&x, &y);
  // SDL's first three buttons are X's: left 1, middle 2, right 3.
  const unsigned masks[] = {Button1Mask, Button2Mask, Button3Mask};
  for (unsigned button = 1; button <= 3; ++button) {
    if ((held & SDL_BUTTON(button)) == 0) continue;
    XEvent release;
    std::memset(&release, 0, sizeof release);
    XButtonEvent& b = release.xbutton;
    b.type = ButtonRelease;
    b.display = display;
    b.window = info.info.x11.window;
    b.root = DefaultRootWindow(display);
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    b.state = masks[button - 1];
    b.button = button;
    b.same_screen = True;
    XSendEvent(display, b.window, False, ButtonReleaseMask, &release);
  }
  XFlush(display);
}

}  // namespace twosets
