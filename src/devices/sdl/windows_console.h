// Windows: the console of whoever started twosets.exe, and the break keys typed there or in the
// window.
#pragma once

namespace twosets {

// A program of the GUI subsystem starts with no console of its own. When it was started from a
// console, this sends standard output and standard error there; a stream whose handle already
// leads somewhere (a file, a pipe) keeps it.
void AttachToParentConsole();

// Makes Ctrl+C and Ctrl+Break typed in that console call onBreak, on the console's own thread;
// null gives them back to Windows.
void HandleConsoleBreaks(void (*onBreak)());

// Makes Ctrl+Break typed in the window call onBreak. Windows turns Ctrl+Pause into a virtual key
// of its own, which SDL reports as no key it names; the break is taken from the window's message.
void HandleWindowBreakKey(void (*onBreak)());

}  // namespace twosets
