// The interrupt watch on Windows: the console's control handler, which Windows runs on a thread
// of its own, is the one way Ctrl+C and Ctrl+Break typed in the console arrive.
#include "devices/sdl/interrupt_watch.h"
#include "devices/sdl/windows_console.h"

namespace twosets {

InterruptWatch::InterruptWatch(void (*onInterrupt)()) { HandleConsoleBreaks(onInterrupt); }

InterruptWatch::~InterruptWatch() { HandleConsoleBreaks(nullptr); }

}  // namespace twosets
