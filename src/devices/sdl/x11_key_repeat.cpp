// Which key presses are the system's repeats: SDL takes a release and a press of one server
// millisecond for an autorepeat and drops the release, so two quick presses (a fast hand, a
// synthetic one) read as a press and its repeat; the window system's own events tell them apart.
#include <X11/Xlib.h>

#include <array>

#include "devices/sdl/x11_info.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

std::array<bool, 256> keyDown{};  // by X key code, as the raw events leave it
bool lastPressNew = false;        // the last raw press came after its key's release

}  // namespace

void NoteRawKeyEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& raw = event.syswm.msg->msg.x11.event;
  if (raw.type != KeyPress && raw.type != KeyRelease) return;
  bool& down = keyDown[raw.xkey.keycode & 0xFF];
  if (raw.type == KeyPress) lastPressNew = !down;
  down = raw.type == KeyPress;
}

bool LastKeyPressWasNew() { return lastPressNew; }

}  // namespace twosets
