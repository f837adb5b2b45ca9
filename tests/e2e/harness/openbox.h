// Debian's openbox on a private display: a reparenting window manager, as users have, started
// with a deadline on its readiness and stopped by its process id.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "harness/child.h"

namespace twosets::e2e {

// openbox with its stock configuration (the user's own is never read) and its files in a
// folder of its own, removed when it is stopped. Windows mapped while it runs get its frames.
class Openbox {
 public:
  // Returns once openbox manages the display (it has announced itself through EWMH and frames a
  // window of the harness's); throws std::runtime_error, with what openbox said, when it ends
  // first or is not ready in time.
  explicit Openbox(const std::string& displayName, Ms timeout = kPatience);
  ~Openbox();
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;

  pid_t Pid() const;
  // False once stopped, or after it died on its own.
  bool Running();
  // What openbox has written on standard error.
  std::string Log() const;
  // Ends openbox (SIGTERM, then SIGKILL after a grace); it gives its windows back to the root.
  void Stop();

 private:
  std::string home_;  // its private configuration and cache folder
  std::unique_ptr<Child> child_;
};

}  // namespace twosets::e2e
