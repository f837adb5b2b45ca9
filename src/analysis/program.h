// The program: one run from start-up to exit, on whatever device it is given.
#pragma once
#include "platform/device.h"

namespace twosets {

// Runs the whole program on the device and returns its exit code: 0 after the last screen,
// 1 when graphics cannot start, 255 after Ctrl-Break or a closed window, or a run-time error's
// number. Every program-wide value starts at zero in each run.
int RunProgram(Device& device);

}  // namespace twosets
