// What the page's own script calls in the program (its buttons and the scaling rule), and the
// run they act on.
#pragma once

namespace twosets {

class PageHost;
class WindowDevice;

// The host and device of the run going on, or nullptrs between runs.
void BindPageControls(PageHost* host, WindowDevice* device);

}  // namespace twosets
