// The interrupt watch on POSIX systems: SIGINT blocked everywhere and taken by sigwait on a thread
// that may then do anything a thread may, where a signal handler could only set a flag.
#include <pthread.h>
#include <signal.h>

#include <atomic>

#include "devices/sdl/interrupt_watch.h"

namespace twosets {
namespace {

void (*handler)() = nullptr;
std::atomic<bool> stopping{false};
pthread_t watcher;
bool watching = false;

void* Watch(void*) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  for (;;) {
    int signal = 0;
    if (sigwait(&interrupt, &signal) != 0) continue;
    // The watch's end comes as a SIGINT of its own, sent to this thread alone.
    if (stopping) return nullptr;
    handler();
  }
}

}  // namespace

InterruptWatch::InterruptWatch(void (*onInterrupt)()) {
  handler = onInterrupt;
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &interrupt, nullptr) != 0) return;
  watching = pthread_create(&watcher, nullptr, Watch, nullptr) == 0;
}

InterruptWatch::~InterruptWatch() {
  if (!watching) return;
  stopping = true;
  pthread_kill(watcher, SIGINT);
  pthread_join(watcher, nullptr);
  watching = false;
}

}  // namespace twosets
