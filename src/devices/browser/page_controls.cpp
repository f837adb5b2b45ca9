// What the page's own script calls in the program: its buttons (End set, Enter, Save picture,
// Save session, Open session) and the scaling rule that places the canvas.
#include "devices/browser/page_controls.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "devices/browser/page_host.h"
#include "devices/common/layout.h"
#include "devices/common/window_device.h"

namespace twosets {
namespace {

PageHost* boundHost = nullptr;
WindowDevice* boundDevice = nullptr;

}  // namespace

std::string& PageSession() {
  static std::string session;
  return session;
}

std::string& PageScriptToPlay() {
  static std::string script;
  return script;
}

std::string& PageScriptName() {
  static std::string name;
  return name;
}

void BindPageControls(PageHost* host, WindowDevice* device) {
  boundHost = host;
  boundDevice = device;
}

}  // namespace twosets

extern "C" {

// "End set": the right button, pressed and released.
EMSCRIPTEN_KEEPALIVE void twosets_end_set() {
  if (twosets::boundHost != nullptr) twosets::boundHost->PressEndSet();
}

// "Enter": the key.
EMSCRIPTEN_KEEPALIVE void twosets_enter() {
  if (twosets::boundHost != nullptr) twosets::boundHost->PressEnter();
}

// The picture's place in a space of width x height device pixels: five ints (width, height,
// offsetX, offsetY, wholeScale), valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* twosets_layout(int width, int height, int wholeOnly) {
  static int out[5];
  const twosets::PictureLayout layout = twosets::ChooseLayout(width, height, wholeOnly != 0);
  out[0] = layout.width;
  out[1] = layout.height;
  out[2] = layout.offsetX;
  out[3] = layout.offsetY;
  out[4] = layout.wholeScale;
  return out;
}

// The screen as the program drew it, without the pointer: 640 x 480 RGBA bytes, valid until the
// next call; null between runs.
EMSCRIPTEN_KEEPALIVE const uint32_t* twosets_picture() {
  static std::vector<uint32_t> picture;
  if (twosets::boundDevice == nullptr) return nullptr;
  twosets::CanvasImage(twosets::ComposedPicture(twosets::boundDevice->Video(), false, 0, 0),
                       picture);
  return picture.data();
}

// The session's recording: its bytes and their count, valid until the program next runs.
EMSCRIPTEN_KEEPALIVE const char* twosets_session() { return twosets::PageSession().data(); }
EMSCRIPTEN_KEEPALIVE int twosets_session_length() {
  return static_cast<int>(twosets::PageSession().size());
}

// "Open session": room for the file's bytes and for its name, which the page copies in.
EMSCRIPTEN_KEEPALIVE char* twosets_open(int length) {
  twosets::PageScriptToPlay().assign(static_cast<size_t>(length), '\0');
  return twosets::PageScriptToPlay().data();
}
EMSCRIPTEN_KEEPALIVE char* twosets_open_name(int length) {
  twosets::PageScriptName().assign(static_cast<size_t>(length), '\0');
  return twosets::PageScriptName().data();
}

// Ends the run going on, as a closed window does, so that an opened session plays next.
EMSCRIPTEN_KEEPALIVE void twosets_stop() {
  if (twosets::boundHost != nullptr) twosets::boundHost->RequestClose();
}

}  // extern "C"
