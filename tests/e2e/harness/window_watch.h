// The top-level window a process has mapped, followed from the root's structure events as they
// arrive, so that the moment a window maps can be timed.
#pragma once
#include <sys/types.h>

#include "harness/x_client.h"

namespace twosets::e2e {

// Listens on a client's connection for windows mapped, unmapped and destroyed on the root.
// Without a reparenting window manager (whose frames would be mapped in the windows' place).
class WindowWatch {
 public:
  explicit WindowWatch(XClient& client);
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // Takes the events that have arrived; the window that process pid mapped last and that is
  // still mapped (a window made anew, as SDL may do, replaces the first), or 0. A window that
  // does not say its process (_NET_WM_PID) is taken as pid's.
  WindowId Update(pid_t pid);
  // Lets go of the window followed so far, before the next process starts.
  void Forget() { window_ = 0; }

 private:
  XClient& client_;
  XID pidAtom_ = 0;
  WindowId window_ = 0;
};

}  // namespace twosets::e2e
