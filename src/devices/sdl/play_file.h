// twosets --play FILE: a recording or a replay script shown in the window at its pace.
#pragma once
#include <ostream>
#include <string>

namespace twosets {

// Plays the script in the file at path in a window, exactly as twosets-replay runs it, each
// moment when as much time has passed as the script's clock says; Esc, Ctrl+C or closing the
// window ends it. Returns the program's exit code (255 when the user ended it), 3 when the script
// ran out (its last screen stays until the user ends it), 2 for a file that cannot be read or is
// not a script (each bad line named on err), 1 when no window opens. The program's output goes to
// out.
int PlayFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace twosets
