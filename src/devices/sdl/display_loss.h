// What happens when the window system fails the running program: the display lost, the window
// destroyed under it, an error answered late, a button release that never arrives.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace twosets {

// Makes a lost X display end the program at once with the console's run-time error line for a
// failed read on standard output (exit code 100), instead of Xlib's own exit.
void HandleDisplayLoss();

// SDL wakes its own event wait with a message to the window over a second connection; when the
// window is destroyed at once (the program ends), the server can answer that message with
// BadWindow, which Xlib would report as fatal. Only that error is ignored; every other one goes on
// to the handler that was in place before.
void IgnoreStaleWindowErrors();

// Watches the program's X window for another client destroying it: from then on X errors about
// the window are no longer fatal, and WindowLost says when it is gone. Turns on SDL's
// window-system events, which NoteWindowSystemEvent reads. Does nothing outside X.
void WatchWindow(SDL_Window* window);
// Before the program destroys its window itself: errors about it are stale from then on (unless
// it was lost already, when they stay ignored).
void UnwatchWindow();
// Looks at one SDL event for the window system's own news of the watched window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// True once the watched window is gone: destroyed, or answered by the server as unknown.
bool WindowLost();

// SDL believes a button down until it sees that button's release, and ignores the next press
// until then; when the release can never reach the window (it was unmapped under the held
// button), this makes SDL see one for each button it believes held. Does nothing outside X.
void ReleaseButtonsInWindowSystem(SDL_Window* window);

}  // namespace twosets
