// The X11 side of an SDL window, for the quirks that talk to Xlib themselves.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace twosets {

// Fills info with the window's X11 display and window; false when the window is not on X11.
inline bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
         info.subsystem == SDL_SYSWM_X11;
}

// Whether an X error is about the watched window, which it marks as lost (x11_window_watch.cpp).
bool NoteWatchedWindowError(const XErrorEvent& error);

}  // namespace twosets
