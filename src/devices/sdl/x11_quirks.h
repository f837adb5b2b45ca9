// What X11 does to a running SDL program that SDL leaves to it: the display lost, the window
// destroyed under it, an error answered late, a button release that never arrives, a slow input
// method, a title that is not UTF-8. Built where SDL uses X11; elsewhere every one of these does
// nothing.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace twosets {

// Starts SDL's video in the C locale. SDL opens the X input method in the environment's locale,
// and for a UTF-8 locale Xlib then parses its whole Compose table (some 5,700 lines, about 10 ms
// at every start); the C locale's table still composes every printable ASCII character, dead keys
// included, and nothing else reaches the program. Returns SDL_InitSubSystem's result.
int InitVideoInCLocale();
// Whether an X server answers at DISPLAY; where SDL does not use X11, false.
bool DisplayAnswers();

// Makes a lost X display end the program at once with the console's run-time error line for a
// failed read on standard output (exit code 100), instead of Xlib's own exit. Call once SDL's
// video driver is known to be X11.
void EndOnDisplayLoss();

// SDL wakes its own event wait with a message to the window over a second connection; when the
// window is destroyed at once (the program ends), the server can answer that message with
// BadWindow, which Xlib would report as fatal. Only that error is ignored; every other one goes on
// to the handler that was in place before. Call before SDL starts: SDL keeps the handler it finds
// and puts it back for its last requests.
void IgnoreStaleWindowErrors();

// While on, X errors are dropped: a renderer that is only tried (OpenGL on a server whose GLX
// refuses the context, as under a tight memory limit) fails with SDL's error, instead of Xlib's
// report ending the program before it can write its graphics error line.
void TolerateXErrors(bool on);

// Watches the program's X window for another client destroying it: from then on X errors about
// the window are no longer fatal, and WindowLost says when it is gone. Turns on SDL's
// window-system events, which NoteWindowSystemEvent and NoteRawKeyEvent read. Call before the
// window is shown: SDL 3 takes the window system's events while it waits for the window to appear.
void WatchWindow(SDL_Window* window);
// Before the program destroys its window itself: errors about it are stale from then on (unless
// it was lost already, when they stay ignored).
void UnwatchWindow();
// Looks at one SDL event for the window system's own news of the watched window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// True once the watched window is gone: destroyed, or answered by the server as unknown.
bool WindowLost();

// Whether full screen is the window manager's to give (EWMH's full-screen state). Without a
// manager that offers it, SDL takes the window for full screen and lays the picture out at a size
// the window never gets; the host then covers the screen with the window itself.
bool FullScreenByWindowManager(SDL_Window* window);
// Follows the window system's key events (SDL_SYSWMEVENT), and says whether the last key press
// came after its key's release: then it is a new press, even where SDL calls it a repeat (two
// presses within a server millisecond).
void NoteRawKeyEvent(const SDL_Event& event);
bool LastKeyPressWasNew();
// Gives the window its title in UTF-8 (_NET_WM_NAME and WM_NAME) in SDL's place; false when the
// window is not on X11, and SDL's own SDL_SetWindowTitle should.
bool NameWindowInUtf8(SDL_Window* window, const char* title);

// Sleeps until the window's X connection has input, wakeFd (when not negative) can be read, or
// timeoutMs passes (negative: no limit); false, at once, where the window is not on X11 and SDL's
// own event wait should sleep. SDL's wait would send the window a message of its own for every
// event that ends it.
bool WaitForWindowSystem(SDL_Window* window, int wakeFd, int timeoutMs);

// Where the X server has the pointer now, in the window's own coordinates, whatever SDL last saw;
// false where the window is not on X11 or the pointer is on another screen.
bool PointerInWindowSystem(SDL_Window* window, int& x, int& y);

// SDL believes a button down until it sees that button's release, and ignores the next press
// until then; when the release can never reach the window (it was unmapped under the held
// button), this makes SDL see one for each button it believes held.
void ReleaseButtonsInWindowSystem(SDL_Window* window);

}  // namespace twosets
