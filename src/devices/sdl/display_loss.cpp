// A lost X display: Xlib calls its I/O error handler, which must not return; so the program's
// end is written with plain writes and made with _exit, without unwinding through Xlib. A lost
// window only sets a flag from Xlib's error handler; the device's event pump ends the program.
#include "devices/sdl/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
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
// Xlib may call its error handler on whichever thread reads the connection.
std::atomic<XID> watchedWindow{0};
std::atomic<bool> windowLost{false};

extern "C" int OnXError(Display* display, XErrorEvent* error) {
  const XID watched = watchedWindow.load();
  if (watched != 0 && error->resourceid == watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    windowLost = true;
    return 0;
  }
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
         info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void HandleDisplayLoss() { XSetIOErrorHandler(OnDisplayLost); }

void IgnoreStaleWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) previousErrorHandler = previous;
}

void WatchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return;
  windowLost = false;
  watchedWindow = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void UnwatchWindow() {
  if (!windowLost) watchedWindow = 0;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void NoteWindowSystemEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message.msg.x11.event;
  const XID watched = watchedWindow.load();
  if (x.type == DestroyNotify && watched != 0 && x.xdestroywindow.window == watched) {
    windowLost = true;
  }
}

bool WindowLost() { return windowLost; }

void ReleaseButtonsInWindowSystem(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return;
  Display* const display = info.info.x11.display;
  int x = 0;
  int y = 0;
  const Uint32 held = SDL_GetMouseState(&x, &y);
  // SDL's first three buttons are X's: left 1, middle 2, right 3.
  const unsigned masks[] = {Button1Mask, Button2Mask, Button3Mask};
  for (unsigned button = 1; button <= 3; ++button) {
    if ((held & SDL_BUTTON(button)) == 0) continue;
    XEvent release;
    std::memset(&release, 0, sizeof release);
    XButtonEvent& b = release.xbutton;
    b.type = ButtonRelease;
    b.display = display;
    b.window = info.info.x11.window;
    b.root = DefaultRootWindow(display);
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    b.state = masks[button - 1];
    b.button = button;
    b.same_screen = True;
    XSendEvent(display, b.window, False, ButtonReleaseMask, &release);
  }
  XFlush(display);
}

}  // namespace twosets
