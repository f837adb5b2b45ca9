// SDL's video started in the C locale, so that Xlib's input method skips the UTF-8 Compose table.
#include <SDL.h>

#include <string>

#include "devices/sdl/x11_quirks.h"

namespace twosets {

int InitVideoInCLocale() {
  // SDL's own environment calls: the C library's differ between platforms.
  const char* lcAll = SDL_getenv("LC_ALL");
  const bool had = lcAll != nullptr;
  const std::string saved = had ? lcAll : "";
  SDL_setenv("LC_ALL", "C", 1);
  const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // An empty LC_ALL counts as unset for the locale, which is all that reads it.
  SDL_setenv("LC_ALL", saved.c_str(), 1);
  return result;
}

}  // namespace twosets
