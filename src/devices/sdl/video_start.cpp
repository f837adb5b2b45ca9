// Starting SDL's video: the driver the environment points to, so that a missing or unreachable
// X display is named as such instead of SDL trying its other drivers (and Wayland's library
// blaming XDG_RUNTIME_DIR), and SDL's offscreen and dummy drivers taken for no display.
#include "devices/sdl/video_start.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

[[maybe_unused]] bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool StartVideo(std::string& reason) {
#if !defined(_WIN32) && !defined(__APPLE__)
  // SDL_VIDEODRIVER, when given, is the user's own choice; otherwise the environment says which
  // window system there is.
  const bool chosen = Named("SDL_VIDEODRIVER");
  if (!chosen && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) {
    reason = "cannot open the display: DISPLAY is not set";
    return false;
  }
  const bool x11Only = !chosen && !Named("WAYLAND_DISPLAY");
  if (x11Only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#else
  const bool x11Only = false;
#endif
  if (InitVideoInCLocale() != 0) {
    // SDL 2's X11 driver fails only when it cannot connect; SDL 3's also on a screen it cannot
    // use (8 bits: "Palettized video modes are no longer supported"), whose reason is its own.
    if (x11Only && !DisplayAnswers()) {
      reason = std::string("cannot open the display: no X server answers at DISPLAY=") +
               std::getenv("DISPLAY");
    } else if (x11Only) {
      reason = std::string("SDL's video cannot use the display at DISPLAY=") +
               std::getenv("DISPLAY") + ": " + SDL_GetError();
    } else {
      reason = std::string("cannot start SDL's video: ") + SDL_GetError();
    }
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0) {
    reason = std::string("no display to open: SDL's video driver is \"") +
             (driver != nullptr ? driver : "none") + "\", which shows nothing";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

}  // namespace twosets
