// The thin platform part below the window device: a window (or canvas), its clock and its input.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "devices/common/layout.h"
#include "platform/device.h"
#include "platform/video_memory.h"

namespace twosets {

// A rectangle of the 640 x 480 screen, [x, x + w) x [y, y + h).
struct ScreenRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The picture as it should look: the video memory's colour indices with the pointer drawn over
// them, composed row by row as a host puts it on the screen.
class ComposedPicture {
 public:
  ComposedPicture(const VideoMemory& video, bool pointerShown, int pointerX, int pointerY)
      : video_(video), pointerShown_(pointerShown), pointerX_(pointerX), pointerY_(pointerY) {}
  // Writes the colour indices of row y, columns [x0, x1) of the screen, to out[0, x1 - x0).
  void Row(int y, int x0, int x1, uint8_t* out) const;
  // The same row as 32-bit pixels of a host's palette.
  void RowPixels(int y, int x0, int x1, std::span<const uint32_t, 16> palette, uint32_t* out) const;
  uint8_t At(int x, int y) const {
    uint8_t colour = 0;
    Row(y, x, x + 1, &colour);
    return colour;
  }

 private:
  const VideoMemory& video_;
  bool pointerShown_;
  int pointerX_;
  int pointerY_;
};

// The keys that mean something to the window device, as every host names them; the device's one
// table gives each its meaning (a key for the program, a break, or one of the device's own).
enum class HostKey : uint8_t {
  kOther,  // any other key: the program sees it only as the text it types
  kEnter,
  kBackspace,
  kEscape,
  kC,      // with Ctrl: a break
  kPause,  // Pause or Break (Cancel in a browser); with Ctrl: a break
  kF9,
  kF11,
  kF12,
  kPrintScreen,
};

// The modifiers held with a key, as bits.
enum KeyModifier : uint8_t { kCtrlHeld = 1, kAltHeld = 2 };

// What the program waits for while the device sleeps.
enum class WaitKind : uint8_t { kPointer, kDelay, kKey };

// Moments of the program that a host may publish (the page's tests follow them).
enum class DeviceProgress : uint8_t {
  kReady,      // the first wait for the user, the screen shown
  kDelayDone,  // a millisecond wait ended
  kKeyRead,    // a key was handed to the program
};

// Where a host hands its input, raw: the window device gives it its meaning. Positions are in the
// host's space (the pixels the picture is laid out in, see WindowHost::Space); the device maps them
// to the screen.
class WindowInput {
 public:
  virtual ~WindowInput() = default;
  // The pointer moved to (x, y).
  virtual void PointerMoved(int x, int y) = 0;
  // The pointer is at (x, y), as the host asked once the window moved or changed size under it:
  // the system tells of no motion then. A move where that is another point of the picture.
  virtual void PointerFound(int x, int y) { PointerMoved(x, y); }
  // One button (the driver's bit: 1 left, 2 right, 4 middle) went down or up at (x, y).
  virtual void ButtonChanged(uint8_t button, bool down, int x, int y) = 0;
  // A key went down with the modifiers (KeyModifier bits) held; repeat: the system repeats a
  // held key. False when the key means nothing to the device or the program, so that a host may
  // leave it to its system.
  virtual bool KeyPressed(HostKey key, uint8_t modifiers, bool repeat) = 0;
  // A printable ASCII character, as the keyboard's layout typed it.
  virtual void TextTyped(char ch) = 0;
  // Ctrl-Break or Ctrl+C from outside the window (a signal, a console).
  virtual void BreakNoted() = 0;
  // The window is closed, or gone: the program ends at once.
  virtual void Closed() = 0;
  // The focus or the window went away: held buttons count as released.
  virtual void FocusLost() = 0;
  // The host's picture is gone (exposed, resized, full screen): the next present redraws it all.
  virtual void PictureLost() = 0;
};

// A platform's window: open and close, the clock, the wait, putting the picture on the screen.
class WindowHost {
 public:
  static constexpr int64_t kForever = -1;

  virtual ~WindowHost() = default;
  // Where the host's input goes from now on (before Open: keys typed early are kept).
  virtual void Attach(WindowInput& input) = 0;
  // Opens the window; false when no display can be reached or shows nothing.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // A monotonic clock, in milliseconds.
  virtual int64_t NowMs() = 0;
  // Hands every pending input to the device; then, when none was pending, sleeps until input
  // comes (and hands it over) or the clock reaches deadlineMs. kForever: no deadline. A deadline
  // not in the future only takes what is pending. kind and settled (the screen shows the picture
  // as it is) say what the sleep is for.
  virtual void Wait(int64_t deadlineMs, WaitKind kind, bool settled) = 0;
  // Takes the pending input without sleeping.
  void Poll() { Wait(0, WaitKind::kPointer, false); }
  // The size, in pixels, of the space the picture is laid out in (at least 1 x 1).
  virtual void Space(int& width, int& height) = 0;
  // Puts rectangles of the picture on the screen at the layout; withBars: the bars around the
  // picture are drawn too, and the whole picture is being put.
  virtual void Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
                   const PictureLayout& layout, bool withBars) = 0;
  // Shows or hides the system cursor over the window.
  virtual void ShowSystemCursor(bool shown) = 0;
  virtual void ToggleFullScreen() = 0;
  // Standard output.
  virtual void WriteOutput(std::string_view text) = 0;
  // Keeps a picture of the screen as the program drew it: 640 x 480 colour indices (0 to 15),
  // row-major, without the pointer.
  virtual void SaveScreenshot(std::span<const uint8_t> /*screen*/) {}
  virtual void Note(DeviceProgress) {}
};

}  // namespace twosets
