// Ctrl+C from the terminal or console that started the program, taken on a thread of its own: no
// signal handler runs any of the program's code.
#pragma once

namespace twosets {

class InterruptWatch {
 public:
  // Calls onInterrupt for each Ctrl+C (SIGINT; on Windows also the console's Ctrl+Break), on the
  // watch's own thread, from here until the watch ends. On POSIX systems it blocks SIGINT in the
  // calling thread, so it must come before anything starts a thread (SDL): every thread then
  // inherits the block and the watch alone takes the signal.
  explicit InterruptWatch(void (*onInterrupt)());
  // Stops the watch and waits for its thread; onInterrupt is not called after.
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
};

}  // namespace twosets
