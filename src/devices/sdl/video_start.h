// SDL's video started on a display that shows something, or the reason why it cannot be.
#pragma once
#include <string>

namespace twosets {

// Starts SDL's video subsystem on a real display. False, with the reason for the user (no
// display named, a display that cannot be reached, SDL's own error), when there is none: SDL's
// drivers that draw into nothing count as none.
bool StartVideo(std::string& reason);

}  // namespace twosets
