// Guarding the standard streams (POSIX descriptors and SIGPIPE; Windows has neither concern), and
// whether standard error is read.
#include "files/standard_streams.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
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

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  // The CRT's stream, which a console that the program attached to was opened on; GetStdHandle
  // still names what the program started with.
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))), &mode) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace twosets
