// Driving real programs in a private X server: the server, child processes with deadlines,
// XTest input, window read-back, PNG files and image comparison.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Xlib's own types, without its macros (None, Status, Bool ...) in every includer.
struct _XDisplay;
typedef unsigned long XID;  // NOLINT: the exact Xlib spelling, so both declarations agree

namespace twosets::e2e {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// A point in time after which a wait gives up.
class Deadline {
 public:
  explicit Deadline(Ms timeout) : end_(Clock::now() + timeout) {}
  bool Passed() const { return Clock::now() >= end_; }
  Ms Left() const;

 private:
  Clock::time_point end_;
};

// Polls ready() every step until it holds or timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& ready, Ms timeout, Ms step = Ms(2));

void SleepFor(Ms duration);

// ---------------------------------------------------------------------------------------------
// Child processes.

struct ChildOptions {
  std::vector<std::string> argv;
  std::vector<std::string> setEnv;    // "NAME=value", replacing any inherited NAME
  std::vector<std::string> unsetEnv;  // names removed from the inherited environment
  int inheritFd = -1;                 // one descriptor the child keeps open (Xvfb's -displayfd)
};

// A process started with its standard output and error captured; it is killed and reaped, by
// its process id, when the object goes, and it dies with the test process in any case.
class Child {
 public:
  explicit Child(const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits for the exit up to timeout; the exit code, 128 + N after signal N, nullopt if still
  // running.
  std::optional<int> WaitExit(Ms timeout);
  bool Running();
  // Sends SIGTERM, waits up to grace, then SIGKILL; waits for the end either way.
  void Stop(Ms grace);
  void Kill(int signal);
  // Processor time used so far, user and system, all threads (to tell a spinning process from a
  // waiting one); after the end, the whole run's.
  Ms CpuTime();
  // What the child has written so far.
  std::string Stdout() const;
  std::string Stderr() const;
  // "exit code N", "killed by signal N" or "still running".
  std::string Describe();

 private:
  void ReadOutput();

  pid_t pid_ = -1;
  std::optional<int> status_;
  Ms cpuAtEnd_{0};
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  mutable std::mutex mutex_;
  std::string stdout_;
  std::string stderr_;
  std::atomic<bool> stopReading_{false};
  std::atomic<bool> readerDone_{false};
  std::thread reader_;
};

// ---------------------------------------------------------------------------------------------
// The X server.

// A private Xvfb on a display number of its own choosing (-displayfd), so that parallel tests
// never collide; stopped by its process id when the object goes.
class XServer {
 public:
  XServer(int width, int height, Ms timeout = Ms(10000));
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& DisplayName() const { return displayName_; }
  pid_t Pid() const;
  bool Running() const { return child_ != nullptr; }
  // Ends the server at once (a vanishing desktop); every client connection breaks.
  void Stop();
  // Kills the server with SIGKILL, leaving it no chance to tidy up (its lock file stays until the
  // next server on that display finds it stale).
  void Kill();

 private:
  std::unique_ptr<Child> child_;
  std::string displayName_;
};

// A minimal window manager on its own connection and thread, so that programs meet what a
// desktop gives them: it maps and configures windows as asked, toggles the EWMH full-screen
// state (the window covers the screen, then gets its old place back) and iconifies on
// WM_CHANGE_STATE. Without one, SDL believes in full-screen sizes that the window never gets.
class WindowManager {
 public:
  // Throws std::runtime_error when the display cannot be reached or has a manager already.
  explicit WindowManager(const std::string& displayName);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  void Run();

  _XDisplay* display_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// ---------------------------------------------------------------------------------------------
// Images.

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// 8-bit RGB, row-major, no padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  RgbImage() = default;
  RgbImage(int w, int h, uint32_t fill = 0);
  // 0xRRGGBB.
  uint32_t At(int x, int y) const;
  void Set(int x, int y, uint32_t colour);
  // The part inside r, which must lie within the image.
  RgbImage Crop(const Rect& r) const;
  bool operator==(const RgbImage&) const = default;
};

// Reads any PNG (indexed, grey, RGB, with or without alpha; alpha is dropped); throws
// std::runtime_error naming the file when it cannot.
RgbImage ReadPng(const std::string& path);
// Writes an RGB PNG; throws std::runtime_error naming the file when it cannot.
void WritePng(const std::string& path, const RgbImage& image);

struct ImageDiff {
  bool sizeDiffers = false;
  int differing = 0;  // pixels that differ outside the ignored rectangles
  int firstX = -1;    // the first differing pixel in reading order
  int firstY = -1;
  uint32_t expectedColour = 0;
  uint32_t actualColour = 0;
  Rect bounds;  // the smallest rectangle holding every difference

  bool Same() const { return !sizeDiffers && differing == 0; }
};

// Compares two images pixel by pixel, skipping the pixels inside any of ignore.
ImageDiff CompareImages(const RgbImage& expected, const RgbImage& actual,
                        std::span<const Rect> ignore = {});
// A line for a failure message: sizes, count, first pixel with both colours, bounds.
std::string DescribeDiff(const ImageDiff& diff, const RgbImage& expected, const RgbImage& actual);
// Writes DIR/NAME-expected.png, -actual.png and -diff.png (differences red, ignored pixels
// blue, the rest the expected image dimmed); returns a line naming the three files.
std::string SaveDiffImages(const std::string& dir, const std::string& name,
                           const RgbImage& expected, const RgbImage& actual,
                           std::span<const Rect> ignore = {});

// ---------------------------------------------------------------------------------------------
// A client connection: finding windows, XTest input, reading windows back.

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
  explicit XClient(const std::string& displayName, Ms timeout = Ms(5000));
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // Closes the connection early, before a test stops the server on purpose.
  void Close();
  _XDisplay* Raw() const { return display_; }

  // A viewable top-level window whose title is title. Polls until timeout, and gives up early
  // as soon as keepWaiting (when given) says false, such as when the program has died.
  std::optional<WindowId> WaitForWindow(std::string_view title, Ms timeout,
                                        const std::function<bool()>& keepWaiting = {});
  // True while the window exists and is viewable.
  bool Viewable(WindowId window);
  std::optional<WindowGeometry> Geometry(WindowId window);

  // Real input through XTest, as from the hardware; every call is flushed to the server.
  // The pointer moves to (x, y) of the window's inside (outside it too, when they say so).
  void MovePointer(WindowId window, int x, int y);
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
  // Waits until the server has handled every request sent so far.
  void Sync();

 private:
  unsigned KeycodeFor(unsigned long keysym, bool& shifted);
  // The open connection; throws std::logic_error after Close.
  _XDisplay* Live() const;

  _XDisplay* display_ = nullptr;
};

}  // namespace twosets::e2e
