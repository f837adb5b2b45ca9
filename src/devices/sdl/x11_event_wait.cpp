// The host's own sleep on the X connection. SDL's event wait sends its window a message over a
// second connection for every event that ends it, to wake itself: a request, an event and more
// reads for each pointer move.
#include <poll.h>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {

bool WaitForWindowSystem(SDL_Window* window, int wakeFd, int timeoutMs) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return false;
  Display* const display = info.info.x11.display;
  // Events a reply brought along are already read: they wake no poll.
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return true;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
  return true;
}

}  // namespace twosets
