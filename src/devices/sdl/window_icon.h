// The window's icon: the program's own artwork, the same as the desktop entry's.
#pragma once

struct SDL_Window;

namespace twosets {

// Gives the window the TwoSets icon; a window keeps its system icon if the picture cannot be
// made (the program works the same without it).
void SetWindowIcon(SDL_Window* window);

}  // namespace twosets
