// What the page's own script calls in the program (its buttons and the scaling rule), and the
// run they act on.
#pragma once
#include <string>

namespace twosets {

class PageHost;
class WindowDevice;

// The host and device of the run going on, or nullptrs between runs.
void BindPageControls(PageHost* host, WindowDevice* device);

// The recording of the run going on (or of the last one, once it has ended), which the page's
// "Save session" downloads: the same format as twosets --record.
std::string& PageSession();

// A session the page opened, for the program to play next (empty: none), and the name of its
// file.
std::string& PageScriptToPlay();
std::string& PageScriptName();

}  // namespace twosets
