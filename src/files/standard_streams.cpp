// Guarding the standard streams: POSIX descriptors and SIGPIPE; Windows has neither concern.
#include "files/standard_streams.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace twosets {

bool GuardStandardStreams() {
#ifdef _WIN32
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return input != nullptr && input != INVALID_HANDLE_VALUE;
#else
  signal(SIGPIPE, SIG_IGN);
  bool inputOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 0) inputOpen = false;
    // The lowest free number is fd itself; the opposite direction makes every use fail.
    open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
  }
  return inputOpen;
#endif
}

}  // namespace twosets
