// Where SDL does not draw through X (Windows): no display connection to lose and no X errors to
// sort, so the watch over the window system does nothing; SDL's own events report the window's end.
#include <SDL.h>

#include "devices/sdl/display_loss.h"

namespace twosets {

void HandleDisplayLoss() {}
void IgnoreStaleWindowErrors() {}
void WatchWindow(SDL_Window*) {}
void UnwatchWindow() {}
void NoteWindowSystemEvent(const SDL_Event&) {}
bool WindowLost() { return false; }
void ReleaseButtonsInWindowSystem(SDL_Window*) {}

}  // namespace twosets
