// What happens when the window system goes away under the running program.
#pragma once

namespace twosets {

// Makes a lost X display end the program at once with the console's run-time error line for a
// failed read on standard output (exit code 100), instead of Xlib's own exit.
void HandleDisplayLoss();

}  // namespace twosets
