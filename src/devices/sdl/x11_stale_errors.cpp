// The X error handler: the stale BadWindow of SDL's wake-up message is dropped, errors about a
// window another client destroyed go to the window watch, and the rest to the earlier handler.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

XErrorHandler previousErrorHandler = nullptr;

extern "C" int OnXError(Display* display, XErrorEvent* error) {
  if (NoteWatchedWindowError(*error)) return 0;
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void IgnoreStaleWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) previousErrorHandler = previous;
}

}  // namespace twosets
