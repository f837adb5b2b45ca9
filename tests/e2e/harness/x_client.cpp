// A client connection to an X server: finding windows, XTest input as from the hardware,
// window changes as a user makes them, and windows read back pixel by pixel.
#include "harness/x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace twosets::e2e {

namespace {

// Xlib's default error handler ends the process; a window that goes away while it is being read
// is an expected event here, answered by the call's own result.
int OnXError(Display*, XErrorEvent*) { return 0; }

// A property's raw items: format is 8, 16 or 32; empty when the window or property is missing.
struct PropertyValue {
  int format = 0;
  std::vector<unsigned char> bytes;  // 32-bit items come as longs, as Xlib gives them
  // Counted in items, not bytes: four 32-bit items give 4 here, though bytes holds four longs.
  unsigned long count = 0;
};

// The length is in 32-bit units, so at most 4096 bytes are read and a longer property is cut
// there. Any type is accepted; callers judge by format and count, which are both 0 when the
// property is missing.
PropertyValue ReadProperty(Display* display, Window window, Atom property) {
  Atom type = 0;
  PropertyValue value;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                         &value.format, &value.count, &after, &data) != Success) {
    return {};
  }
  if (data != nullptr) {
    const size_t itemSize = value.format == 8    ? 1
                            : value.format == 16 ? sizeof(short)
                                                 : sizeof(long);
    value.bytes.assign(data, data + itemSize * value.count);
    XFree(data);
  }
  return value;
}

// The type is not looked at, so UTF8_STRING and STRING both pass as raw bytes. A missing property
// has format 0 and gives an empty string.
std::string TextProperty(Display* display, Window window, Atom property) {
  const PropertyValue value = ReadProperty(display, window, property);
  if (value.format != 8) return {};
  return std::string(value.bytes.begin(), value.bytes.end());
}

// A property of one 32-bit item (a window, a number); nullopt when it is missing or another kind.
std::optional<unsigned long> OneItem(Display* display, Window window, Atom property) {
  const PropertyValue value = ReadProperty(display, window, property);
  // The count check also guards the copy below: one item means that bytes holds a whole long.
  if (value.format != 32 || value.count != 1) return std::nullopt;
  unsigned long item = 0;
  std::memcpy(&item, value.bytes.data(), sizeof item);
  return item;
}

// Direct children, in the server's stacking order from the bottom up. A window that has gone gives
// an empty list, the same as one without children.
std::vector<Window> Children(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> list;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
    list.assign(children, children + count);
    XFree(children);
  }
  return list;
}

// The number of zero bits below a channel's mask: 0xFF00 gives 8. An empty mask gives 0, as the
// loop would not end on it otherwise.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A pixel of an image from the server as 0xRRGGBB, whatever its visual's channel widths.
uint32_t ColourOf(const XImage* image, unsigned long pixel) {
  uint32_t colour = 0;
  for (const unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
    // Scales a channel of any width to 8 bits, to the nearest: an 8-bit colour a wider channel
    // holds comes back as it was.
    const unsigned long value = (pixel & mask) >> Shift(mask);
    const unsigned long max = mask >> Shift(mask);
    // Half of max is added so that the division rounds. In a 5-bit channel 16 becomes (16 * 255 +
    // 15) / 31 = 132. In a 10-bit channel 802, which stands for 200, comes back as 200. A visual
    // without the channel gives 0.
    colour = (colour << 8) | static_cast<uint32_t>(max == 0 ? 0 : (value * 255 + max / 2) / max);
  }
  return colour;
}

// How deep below the root a program's window is looked for: a frame, and a frame's own wrapper
// in the window managers that have one.
constexpr int kSearchDepth = 3;

}  // namespace

XClient::XClient(const std::string& displayName, Ms timeout) {
  // The handler is one for the whole process, not for this connection, so it covers every Xlib
  // user in the test process.
  XSetErrorHandler(OnXError);
  const Deadline deadline(timeout);
  // The server may still be starting. The connection is tried before the deadline is looked at, so
  // even a zero timeout gets one attempt.
  while ((display_ = XOpenDisplay(displayName.c_str())) == nullptr) {
    if (deadline.Passed()) throw std::runtime_error("cannot connect to X display " + displayName);
    SleepFor(Ms(10));
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (XTestQueryExtension(display_, &event, &error, &major, &minor) == 0) {
    // The destructor does not run when the constructor throws.
    Close();
    throw std::runtime_error("the X server on " + displayName + " has no XTest extension");
  }
}

XClient::~XClient() { Close(); }

void XClient::Close() {
  // Makes a second call harmless, as the destructor closes again after a test has closed early.
  if (display_ == nullptr) return;
  XCloseDisplay(display_);
  display_ = nullptr;
}

WindowId XClient::Root() const { return DefaultRootWindow(Live()); }

std::optional<WindowId> XClient::WaitForWindow(std::string_view title, Ms timeout,
                                               const std::function<bool()>& keepWaiting) {
  Display* const d = Live();
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const auto matches = [&](Window w) {
    const auto named = [title](const std::string& name) {
      // For the title "App", "App" and "App — file" match but "Apple" does not.
      return name == title || name.starts_with(std::string(title) + " — ");
    };
    return (named(TextProperty(d, w, netName)) || named(TextProperty(d, w, XA_WM_NAME))) &&
           Viewable(w);
  };
  const Deadline deadline(timeout);
  for (;;) {
    // Level by level, so that a top-level window is found before anything inside one.
    std::vector<Window> level = Children(d, DefaultRootWindow(d));
    // Depth 1 is the root's children and depth 3 the last level searched. Windows may vanish
    // meanwhile; they fail to match and add no children.
    for (int depth = 1; depth <= kSearchDepth && !level.empty(); ++depth) {
      const auto found = std::find_if(level.begin(), level.end(), matches);
      if (found != level.end()) return *found;
      std::vector<Window> next;
      for (const Window w : level) {
        const std::vector<Window> inside = Children(d, w);
        next.insert(next.end(), inside.begin(), inside.end());
      }
      level = std::move(next);
    }
    // Asked after a full search, so a window already there is found even with a zero timeout.
    if (deadline.Passed() || (keepWaiting && !keepWaiting())) return std::nullopt;
    SleepFor(Ms(5));
  }
}

bool XClient::Viewable(WindowId window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(Live(), window, &attributes) == 0) return false;
  // IsViewable needs the ancestors mapped too, so a mapped window inside an unmapped frame does
  // not count.
  return attributes.map_state == IsViewable;
}

std::optional<WindowGeometry> XClient::Geometry(WindowId window) {
  Display* const d = Live();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give x and y relative to the parent, which may be a frame. Translating the
  // window's own (0, 0) gives root coordinates: at (2, 20) in a borderless frame at (100, 50) it
  // is (102, 70).
  if (XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) == 0) {
    return std::nullopt;
  }
  return WindowGeometry{x, y, attributes.width, attributes.height};
}

std::optional<WindowId> XClient::Parent(WindowId window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(Live(), window, &root, &parent, &children, &count) == 0) return std::nullopt;
  // Xlib allocates the list of children though just the parent is wanted here.
  if (children != nullptr) XFree(children);
  return parent;
}

bool XClient::ManagerCaughtUp(Ms timeout) {
  Display* const d = Live();
  const Window root = DefaultRootWindow(d);
  // A window of the harness's own, never mapped: the manager answers for it without managing it.
  const Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // Sent to the root with these masks, the message reaches the client that holds the redirect. It
  // lines up behind the events that earlier requests caused, so the answer means those have been
  // taken.
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(d);
  // The four items are the frame's left, right, top and bottom widths. Zeros count as an answer,
  // since the number of items is what is tested.
  const bool answered =
      WaitUntil([&] { return ReadProperty(d, probe, extents).count == 4; }, timeout, Ms(2));
  XDestroyWindow(d, probe);
  XFlush(d);
  return answered;
}

std::optional<uint32_t> XClient::NumberProperty(WindowId window, const std::string& name) {
  Display* const d = Live();
  const std::optional<unsigned long> number =
      OneItem(d, window, XInternAtom(d, name.c_str(), False));
  if (!number) return std::nullopt;
  return static_cast<uint32_t>(*number);
}

std::string XClient::Title(WindowId window) {
  Display* const d = Live();
  // Unlike WaitForWindow, this does not fall back to the older WM_NAME.
  return TextProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False));
}

std::optional<std::string> XClient::WindowManagerName() {
  Display* const d = Live();
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const std::optional<Window> w = OneItem(d, DefaultRootWindow(d), check);
  // EWMH: the check window names itself too, or it is a stale one left by a manager that ended.
  if (!w || OneItem(d, *w, check) != w) return std::nullopt;
  return TextProperty(d, *w, XInternAtom(d, "_NET_WM_NAME", False));
}

void XClient::MovePointer(WindowId window, int x, int y) {
  Display* const d = Live();
  const std::optional<WindowGeometry> g = Geometry(window);
  if (!g) return;
  // XTest takes root coordinates, so the window's place is read afresh on each call. With its
  // inside at (102, 70), the point (10, 5) goes to (112, 75). A window that has gone leaves the
  // pointer where it is.
  XTestFakeMotionEvent(d, DefaultScreen(d), g->rootX + x, g->rootY + y, CurrentTime);
  XFlush(d);
}

std::optional<std::pair<int, int>> XClient::PointerIn(WindowId window) {
  Display* const d = Live();
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  // The coordinates are negative when the pointer is left of or above the window.
  if (XQueryPointer(d, window, &root, &child, &rootX, &rootY, &x, &y, &mask) == 0) {
    return std::nullopt;
  }
  return std::make_pair(x, y);
}

void XClient::Button(int button, bool down) {
  Display* const d = Live();
  // X numbers the buttons 1 left, 2 middle and 3 right, with 4 and 5 for the wheel. A button
  // pressed here stays down until a second call releases it.
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XFlush(d);
}

unsigned XClient::KeycodeFor(unsigned long keysym, bool& shifted) {
  Display* const d = Live();
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (code == 0) {
    throw std::runtime_error("no key on the X keyboard gives keysym " + std::to_string(keysym));
  }
  // Level 0 is what the key gives without modifiers. 'A' and 'a' share a key whose level 0 is 'a',
  // so shifted is true for 'A' and false for 'a'.
  shifted = XkbKeycodeToKeysym(d, code, 0, 0) != keysym;
  return code;
}

void XClient::Key(unsigned long keysym, bool down) {
  Display* const d = Live();
  bool shifted = false;
  // The shift result is not used: asking for 'A' presses the bare key, and the caller holds Shift,
  // as TypeText does through Tap.
  const unsigned code = KeycodeFor(keysym, shifted);
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XFlush(d);
}

void XClient::Tap(unsigned long keysym, std::initializer_list<unsigned long> modifiers) {
  for (unsigned long m : modifiers) Key(m, true);
  Key(keysym, true);
  Key(keysym, false);
  // Released in reverse, as fingers would: Control and Shift around S go Control down, Shift down,
  // S down, S up, Shift up, Control up.
  for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) Key(*m, false);
}

void XClient::TypeText(std::string_view text) {
  for (const char ch : text) {
    // Printable ASCII codes are their own keysyms. A character that no key gives makes KeycodeFor
    // throw, with the text before it already typed.
    const auto keysym = static_cast<unsigned long>(static_cast<unsigned char>(ch));
    bool shifted = false;
    KeycodeFor(keysym, shifted);
    if (shifted) {
      Tap(keysym, {XK_Shift_L});
    } else {
      Tap(keysym);
    }
  }
}

void XClient::Focus(WindowId window) {
  Display* const d = Live();
  // RevertToNone leaves the focus nowhere if the window later goes. The server refuses a window
  // that is not viewable, and OnXError swallows that error, so the focus then stays as it was.
  XSetInputFocus(d, window == 0 ? None : window, RevertToNone, CurrentTime);
  XSync(d, False);
}

void XClient::RequestClose(WindowId window) {
  Display* const d = Live();
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the message to the client that created the window. The program
  // decides what to do, so the window may still be there when this returns.
  XSendEvent(d, window, False, NoEventMask, &event);
  XFlush(d);
}

std::optional<WindowId> XClient::OpenWindow(std::string_view title, const Rect& place, Ms timeout) {
  Display* const d = Live();
  const Window w = XCreateSimpleWindow(
      d, DefaultRootWindow(d), place.x, place.y, static_cast<unsigned>(place.width),
      static_cast<unsigned>(place.height), 0, 0, WhitePixel(d, DefaultScreen(d)));
  const std::string name(title);
  XStoreName(d, w, name.c_str());
  XMapWindow(d, w);
  XSync(d, False);
  // A window manager turns the map into a request that it carries out later, so the XSync above
  // does not prove that the window is shown.
  if (!WaitUntil([&] { return Viewable(w); }, timeout)) return std::nullopt;
  return w;
}

void XClient::DestroyWindow(WindowId window) {
  XDestroyWindow(Live(), window);
  XSync(Live(), False);
}

void XClient::KillClient(WindowId window) {
  // The server drops the owner's whole connection, so its other windows normally go as well.
  XKillClient(Live(), window);
  XSync(Live(), False);
}

void XClient::MoveResize(WindowId window, int x, int y, int width, int height) {
  Display* const d = Live();
  // Under a window manager this becomes a ConfigureRequest, so the window may not have moved yet
  // on return. ManagerCaughtUp waits for the manager to take it.
  XMoveResizeWindow(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(d);
}

void XClient::Iconify(WindowId window) {
  Display* const d = Live();
  // This sends WM_CHANGE_STATE to the root; without a manager to act on it, the window stays as it
  // is.
  XIconifyWindow(d, window, DefaultScreen(d));
  XFlush(d);
}

void XClient::Restore(WindowId window) {
  Display* const d = Live();
  // Mapping is how ICCCM has a client ask for an iconified window back: the manager gets a
  // MapRequest.
  XMapWindow(d, window);
  XFlush(d);
}

std::optional<RgbImage> XClient::Capture(WindowId window) {
  const std::optional<WindowGeometry> g = Geometry(window);
  if (!g) return std::nullopt;
  return Capture(window, Rect{0, 0, g->width, g->height});
}

std::optional<RgbImage> XClient::Capture(WindowId window, const Rect& area) {
  const std::optional<WindowGeometry> g = Geometry(window);
  if (!g) return std::nullopt;
  // The server refuses an area that reaches outside the window, so it is clipped first. In a 100
  // by 80 window, the area at (90, -10) of 20 by 30 becomes 10 by 20 at (90, 0). The image's (0,
  // 0) is the clipped corner, not area's own.
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, g->width);
  const int y1 = std::min(area.y + area.height, g->height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  XImage* image = XGetImage(Live(), window, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  // Also null when the window is not viewable or part of the area lies off the screen.
  if (image == nullptr) return std::nullopt;
  RgbImage out(x1 - x0, y1 - y0);
  // The shortcut needs this exact layout. Other layouts go through XGetPixel, which deals with
  // byte order and packing, and then ColourOf; for 8-bit channels both ways give the same colour.
  const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                       image->blue_mask == 0xFF;
  for (int y = 0; y < out.height; ++y) {
    // Rows are stepped by bytes_per_line, since the server may pad them beyond the pixels.
    const auto* row = reinterpret_cast<const uint8_t*>(image->data) +
                      static_cast<ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < out.width; ++x) {
      if (plain32) {
        // The common case, read straight: blue, green, red, pad.
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
        out.Set(x, y, (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
        continue;
      }
      out.Set(x, y, ColourOf(image, XGetPixel(image, x, y)));
    }
  }
  XDestroyImage(image);
  return out;
}

std::optional<uint32_t> XClient::PixelAt(WindowId window, int x, int y) {
  // The geometry is not asked for first, which saves round trips; a point outside the window comes
  // back as a null image.
  XImage* image = XGetImage(Live(), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const uint32_t colour = ColourOf(image, XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return colour;
}

// False keeps the events that have arrived in the queue. WindowWatch reads them from this same
// connection and would miss windows if they were discarded.
void XClient::Sync() { XSync(Live(), False); }

_XDisplay* XClient::Live() const {
  // Turns use after Close into an exception instead of handing Xlib a null display. Raw makes no
  // such check and gives null then.
  if (display_ == nullptr) throw std::logic_error("XClient: the connection is closed");
  return display_;
}

}  // namespace twosets::e2e
