// A lost X display: Xlib calls its I/O error handler, which must not return; so the program's
// end is written with plain writes and made with _exit, without unwinding through Xlib.
#include "devices/sdl/display_loss.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstring>

#include "platform/program_exit.h"

namespace twosets {
namespace {

void WriteAll(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(fd, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

extern "C" int OnDisplayLost(Display*) {
  char line[64];
  RunTimeErrorLine(kErrorDiskRead, line);
  WriteAll(STDERR_FILENO, "twosets: the connection to the display was lost\n");
  WriteAll(STDOUT_FILENO, line);
  WriteAll(STDOUT_FILENO, "\n");
  _exit(kErrorDiskRead);
}

XErrorHandler previousErrorHandler = nullptr;

extern "C" int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void HandleDisplayLoss() { XSetIOErrorHandler(OnDisplayLost); }

void IgnoreStaleWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) previousErrorHandler = previous;
}

}  // namespace twosets
