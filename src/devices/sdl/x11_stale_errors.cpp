// The X error handler: the stale BadWindow of SDL's wake-up message is dropped, errors about a
// window another client destroyed go to the window watch, errors while a renderer is tried fail
// only that try, and the rest go to the earlier handler.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

XErrorHandler previousErrorHandler = nullptr;
// Only SDL's own thread makes the requests tried this way.
bool tolerating = false;

extern "C" int OnXError(Display* display, XErrorEvent* error) {
  if (NoteWatchedWindowError(*error)) return 0;
  if (tolerating) return 0;
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void TolerateXErrors(bool on) { tolerating = on; }

void IgnoreStaleWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) previousErrorHandler = previous;
}

}  // namespace twosets
