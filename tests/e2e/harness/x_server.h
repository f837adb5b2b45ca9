// A private X server: Xvfb on a display number of its own, ready within a deadline, stopped or
// killed by its process id.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "harness/child.h"

namespace twosets::e2e {

// A private Xvfb on a display number of its own choosing (-displayfd), so that parallel tests
// never collide; stopped by its process id when the object goes. Its screen is 24-bit colour
// unless depth says otherwise (8 and 30 are screens SDL gives no window surface for), with no
// pointer drawn by the server (the programs under test draw their own).
class XServer {
 public:
  // Returns once the server accepts connections; throws std::runtime_error, with what the
  // server said, when it ends or gives no display within timeout.
  XServer(int width, int height, Ms timeout = kPatience, int depth = 24);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& DisplayName() const { return displayName_; }
  pid_t Pid() const;
  // False once the server has been stopped, or has died on its own.
  bool Running();
  // What the server has written (its errors), for failure messages.
  std::string Log() const;
  // Ends the server at once (a vanishing desktop); every client connection breaks.
  void Stop();
  // Kills the server with SIGKILL, leaving it no chance to tidy up (its lock file stays until the
  // next server on that display finds it stale).
  void Kill();

 private:
  std::unique_ptr<Child> child_;
  std::string displayName_;
};

}  // namespace twosets::e2e
