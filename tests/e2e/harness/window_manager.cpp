// The harness's own window manager: a small one, in the test process, that does what a
// desktop does for a program's window (map, configure, EWMH full screen, iconify).
#include "harness/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <vector>

namespace twosets::e2e {

namespace {

// Set while a window manager's start-up asks for the root's redirect: a second manager fails.
std::atomic<bool> redirectRefused{false};

// XSelectInput cannot report a refusal itself: the server's BadAccess comes here instead, and the
// constructor reads the flag after its XSync. Other errors during start-up are dropped.
int OnRedirectError(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) redirectRefused = true;
  return 0;
}

// Xlib takes format 32 items as an array of longs, which is what Atom is, so the values pass
// straight through. An empty span leaves the property in place with no items.
void SetAtoms(Display* d, Window w, Atom property, std::span<const Atom> values) {
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
}

// ICCCM's WM_STATE: NormalState 1, IconicState 3.
void SetWmState(Display* d, Window w, long state) {
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  // The second item is the icon window; 0 says there is none.
  const long data[2] = {state, 0};
  XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data), 2);
}

}  // namespace

WindowManager::WindowManager(const std::string& displayName) {
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to X display " + displayName);
  // The flag belongs to the whole process, so one refused manager would otherwise make the next
  // one fail too.
  redirectRefused = false;
  XSetErrorHandler(OnRedirectError);
  // The server grants the redirect to one client at a time. With it, other clients' map and
  // configure requests on top-level windows come here as events instead of being carried out; the
  // notify mask adds DestroyNotify.
  XSelectInput(display_, DefaultRootWindow(display_),
               SubstructureRedirectMask | SubstructureNotifyMask);
  // Errors arrive asynchronously. This round trip brings a BadAccess in while OnRedirectError is
  // still installed and before the flag is tested.
  XSync(display_, False);
  // A window that goes away while it is being managed is an expected event, not an end.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  if (redirectRefused) {
    // The destructor does not run for a constructor that throws, so the connection is closed by
    // hand.
    XCloseDisplay(display_);
    throw std::runtime_error("another window manager runs on " + displayName);
  }
  // What EWMH clients look for before they ask for full screen.
  Display* d = display_;
  const Window root = DefaultRootWindow(d);
  const Window check = XCreateSimpleWindow(d, root, -1, -1, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(d, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  // The check window must name itself as well as being named by the root:
  // XClient::WindowManagerName compares the two and takes a mismatch for no manager.
  XChangeProperty(d, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  const char name[] = "e2e-wm";
  XChangeProperty(d, check, XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  const Atom supported[] = {XInternAtom(d, "_NET_WM_STATE", False),
                            XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False),
                            XInternAtom(d, "_NET_ACTIVE_WINDOW", False),
                            XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False)};
  SetAtoms(d, root, XInternAtom(d, "_NET_SUPPORTED", False), supported);
  // The properties are on the server before the constructor returns, so a program started next
  // finds them. The thread starts last because from then on Run uses the connection until the
  // destructor has joined it.
  XSync(d, False);
  thread_ = std::thread([this] { Run(); });
}

WindowManager::~WindowManager() {
  // The order matters: Run has to see the flag and end before its connection is closed. When idle
  // it looks at the flag about every 20 ms.
  stop_ = true;
  thread_.join();
  XCloseDisplay(display_);
}

void WindowManager::Run() {
  Display* d = display_;
  const Atom netState = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom activeWindow = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  const Atom changeState = XInternAtom(d, "WM_CHANGE_STATE", False);
  const Atom requestExtents = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom frameExtents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  const int screenWidth = DisplayWidth(d, DefaultScreen(d));
  const int screenHeight = DisplayHeight(d, DefaultScreen(d));
  struct Saved {
    Window window;
    int x, y, width, height;
  };
  std::vector<Saved> fullScreened;  // windows in full screen, with their places before
  const auto find = [&](Window w) {
    return std::find_if(fullScreened.begin(), fullScreened.end(),
                        [w](const Saved& s) { return s.window == w; });
  };
  while (!stop_) {
    // Events may already be in Xlib's own queue, where poll on the socket would not see them, so
    // the queue is asked first. The second check skips wake-ups without a whole event, so
    // XNextEvent does not block and stop_ is seen in time.
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 20);
      if (XPending(d) == 0) continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case MapRequest:
        // The redirect does not apply to the client that holds it, so this maps the window instead
        // of raising another MapRequest. A window coming back from iconified takes this path too.
        XMapWindow(d, e.xmaprequest.window);
        SetWmState(d, e.xmaprequest.window, NormalState);
        break;
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        // The fields stand in XWindowChanges order, with the sibling and stacking mode last. The
        // server uses just those that value_mask names, so the others may hold anything.
        XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &changes);
        break;
      }
      case ClientMessage: {
        const XClientMessageEvent& m = e.xclient;
        // One message can change two states at once, so full screen may be named in either slot.
        if (m.message_type == netState && (static_cast<Atom>(m.data.l[1]) == fullScreen ||
                                           static_cast<Atom>(m.data.l[2]) == fullScreen)) {
          const bool isFull = find(m.window) != fullScreened.end();
          const long action = m.data.l[0];  // 0 remove, 1 add, 2 toggle
          // A toggle (2) on a full window gives wantFull false and restores it. An add (1) on a
          // full window enters neither branch, so the saved place is not overwritten with the
          // screen's size.
          const bool wantFull = action == 2 ? !isFull : action == 1;
          if (wantFull && !isFull) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, m.window, &a) == 0) break;
            fullScreened.push_back({m.window, a.x, a.y, a.width, a.height});
            XMoveResizeWindow(d, m.window, 0, 0, static_cast<unsigned>(screenWidth),
                              static_cast<unsigned>(screenHeight));
            const Atom state[] = {fullScreen};
            SetAtoms(d, m.window, netState, state);
          } else if (!wantFull && isFull) {
            // Copied out first, because the erase invalidates what find returned.
            const Saved s = *find(m.window);
            fullScreened.erase(find(m.window));
            XMoveResizeWindow(d, m.window, s.x, s.y, static_cast<unsigned>(s.width),
                              static_cast<unsigned>(s.height));
            SetAtoms(d, m.window, netState, {});
          }
        } else if (m.message_type == changeState && m.data.l[0] == IconicState) {
          XUnmapWindow(d, m.window);
          SetWmState(d, m.window, IconicState);
        } else if (m.message_type == requestExtents) {  // no frames: none on any side
          // Four zeros are still an answer: XClient::ManagerCaughtUp waits for a property of
          // exactly four items. Events are taken in order, so it also shows that earlier ones were
          // handled.
          const long none[4] = {0, 0, 0, 0};
          XChangeProperty(d, m.window, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(none), 4);
        } else if (m.message_type == activeWindow) {
          XRaiseWindow(d, m.window);
          XSetInputFocus(d, m.window, RevertToPointerRoot, CurrentTime);
        }
        break;
      }
      case DestroyNotify: {
        const auto it = find(e.xdestroywindow.window);
        // The server may give a destroyed window's id to a new one, which would then pass for full
        // screen already.
        if (it != fullScreened.end()) fullScreened.erase(it);
        break;
      }
      default:
        break;
    }
    XFlush(d);
  }
}

}  // namespace twosets::e2e
