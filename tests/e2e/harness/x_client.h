// A client connection to an X server: finding windows, XTest input as from the hardware,
// window changes as a user makes them, and windows read back pixel by pixel.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "harness/deadline.h"
#include "harness/image.h"

// Xlib's own types, without its macros (None, Status, Bool ...) in every includer.
struct _XDisplay;
typedef unsigned long XID;  // NOLINT: the exact Xlib spelling, so both declarations agree

namespace twosets::e2e {

using WindowId = XID;

struct WindowGeometry {
  int rootX = 0;  // the top-left corner of the window's inside, in root coordinates
  int rootY = 0;
  int width = 0;
  int height = 0;
};

class XClient {
 public:
  // Connects, retrying up to timeout; throws std::runtime_error when the server or its XTest
  // extension cannot be reached.
  explicit XClient(const std::string& displayName, Ms timeout = kPatience);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // Closes the connection early, before a test stops the server on purpose.
  void Close();
  _XDisplay* Raw() const { return display_; }

  // The root window of the default screen.
  WindowId Root() const;
  // A viewable window whose title is title, or title and " — " and more: a top-level one, or one
  // inside a window manager's frame. Polls until timeout, and gives up early as soon as
  // keepWaiting (when given) says false, such as when the program has died.
  std::optional<WindowId> WaitForWindow(std::string_view title, Ms timeout,
                                        const std::function<bool()>& keepWaiting = {});
  // True while the window exists and is viewable.
  bool Viewable(WindowId window);
  std::optional<WindowGeometry> Geometry(WindowId window);
  // The window that holds window: the root, or a reparenting window manager's frame.
  std::optional<WindowId> Parent(WindowId window);
  // Waits until the window manager has taken every request that reached the server before this
  // call (a program's move of its window, say): it answers EWMH's request for a new window's
  // frame extents in turn. False at the deadline.
  bool ManagerCaughtUp(Ms timeout);
  // A window's property of one 32-bit number (CARDINAL: a process id, a desktop); nullopt when
  // it is missing or of another kind.
  std::optional<uint32_t> NumberProperty(WindowId window, const std::string& name);
  // The name the running window manager gives itself (EWMH's _NET_SUPPORTING_WM_CHECK window),
  // nullopt while none has announced itself.
  std::optional<std::string> WindowManagerName();
  // The window's UTF-8 title (_NET_WM_NAME); empty when it has none.
  std::string Title(WindowId window);

  // Real input through XTest, as from the hardware; every call is flushed to the server.
  // The pointer moves to (x, y) of the window's inside (outside it too, when they say so).
  void MovePointer(WindowId window, int x, int y);
  // Where the real pointer is, in the window's inside coordinates; nullopt when the window is
  // gone or on another screen.
  std::optional<std::pair<int, int>> PointerIn(WindowId window);
  void Button(int button, bool down);
  void Key(unsigned long keysym, bool down);
  // Presses and releases a key with modifiers held around it (XK_Control_L, ...).
  void Tap(unsigned long keysym, std::initializer_list<unsigned long> modifiers = {});
  // Types printable ASCII, with Shift where the keyboard map needs it.
  void TypeText(std::string_view text);
  // Gives the window the keyboard focus, as a window manager would; 0 takes the focus from
  // every window.
  void Focus(WindowId window);
  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  void RequestClose(WindowId window);
  // A plain top-level window of this connection, mapped through the window manager (if any)
  // and viewable when this returns (or nullopt after timeout): somewhere else for the focus.
  std::optional<WindowId> OpenWindow(std::string_view title, const Rect& place, Ms timeout);
  // Destroys another client's window from this connection, as a rogue client could.
  void DestroyWindow(WindowId window);
  // Closes the connection of the client that owns the window, as xkill does.
  void KillClient(WindowId window);
  // Window changes as a user makes them through the window manager (which must be running).
  void MoveResize(WindowId window, int x, int y, int width, int height);
  void Iconify(WindowId window);
  void Restore(WindowId window);

  // The window's inside as shown, pixel by pixel; nullopt when it cannot be read (gone).
  std::optional<RgbImage> Capture(WindowId window);
  // The part of the window's inside within area, clipped to the window.
  std::optional<RgbImage> Capture(WindowId window, const Rect& area);
  // One pixel of the window's inside, 0xRRGGBB, in a single request (for polls that time the
  // program); nullopt when it cannot be read (outside the window, or gone).
  std::optional<uint32_t> PixelAt(WindowId window, int x, int y);
  // Waits until the server has handled every request sent so far.
  void Sync();

 private:
  unsigned KeycodeFor(unsigned long keysym, bool& shifted);
  // The open connection; throws std::logic_error after Close.
  _XDisplay* Live() const;

  _XDisplay* display_ = nullptr;
};

}  // namespace twosets::e2e
