// What happens when the window system goes away, or answers late, under the running program.
#pragma once

namespace twosets {

// Makes a lost X display end the program at once with the console's run-time error line for a
// failed read on standard output (exit code 100), instead of Xlib's own exit.
void HandleDisplayLoss();

// SDL wakes its own event wait with a message to the window over a second connection; when the
// window is destroyed at once (the program ends), the server can answer that message with
// BadWindow, which Xlib would report as fatal. Only that error is ignored; every other one goes on
// to the handler that was in place before.
void IgnoreStaleWindowErrors();

}  // namespace twosets
