// A lost X display: Xlib calls its I/O error handler, which must not return; so the program's
// end is written with plain writes and made with _exit, without unwinding through Xlib.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

#include "devices/sdl/abrupt_end.h"
#include "devices/sdl/x11_quirks.h"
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
  NoteAbruptEnd(UserVerb::kDisconnect);
  WriteAll(STDERR_FILENO, "twosets: the connection to the display was lost\n");
  WriteAll(STDOUT_FILENO, line);
  WriteAll(STDOUT_FILENO, "\n");
  _exit(kErrorDiskRead);
}

}  // namespace

void EndOnDisplayLoss() { XSetIOErrorHandler(OnDisplayLost); }

}  // namespace twosets
