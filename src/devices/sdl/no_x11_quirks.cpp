// Where SDL does not use X11 there are no X11 quirks to handle.
#include <SDL.h>

#include "devices/sdl/x11_quirks.h"

namespace twosets {

// Only video start does real work, passing on SDL's result, where 0 is success; the rest keep no
// state and do nothing or give a fixed answer.
int InitVideoInCLocale() { return SDL_InitSubSystem(SDL_INIT_VIDEO); }
bool DisplayAnswers() { return false; }
void EndOnDisplayLoss() {}
void IgnoreStaleWindowErrors() {}
void TolerateXErrors(bool) {}
void WatchWindow(SDL_Window*) {}
void UnwatchWindow() {}
void NoteWindowSystemEvent(const SDL_Event&) {}
bool WindowLost() { return false; }
// The one fixed answer here that is true.
bool FullScreenByWindowManager(SDL_Window*) { return true; }
void NoteRawKeyEvent(const SDL_Event&) {}
bool LastKeyPressWasNew() { return false; }
bool NameWindowInUtf8(SDL_Window*, const char*) { return false; }
void ReleaseButtonsInWindowSystem(SDL_Window*) {}
// Both coordinates stay unwritten, so after false they hold whatever the caller put there.
bool PointerInWindowSystem(SDL_Window*, int&, int&) { return false; }
bool WaitForWindowSystem(SDL_Window*, int, int) { return false; }

}  // namespace twosets
