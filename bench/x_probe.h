// What the X measurement works with: a private Xvfb, the measured process, its CPU time and
// memory from /proc, XTest input, and the pixels its window shows.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Xlib's own types, without its macros in every includer.
struct _XDisplay;
typedef unsigned long XID;  // NOLINT: the exact Xlib spelling, so both declarations agree

namespace twosets::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from a to b, as a fraction.
double MsBetween(Clock::time_point a, Clock::time_point b);
void SleepMs(double ms);

// A started process with its output in a file; stopped by its process id when the object goes,
// and it dies with the measuring process in any case.
class Process {
 public:
  // env holds "NAME=value" entries that replace inherited ones; keepFd stays open in the child.
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& logPath, int keepFd = -1);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  // When fork returned in the parent: the launch instant.
  Clock::time_point Started() const { return started_; }
  // The exit code (128 + N after signal N), or nullopt if still running after timeoutMs.
  std::optional<int> WaitExit(int timeoutMs);
  // SIGTERM, a second's grace, then SIGKILL.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  Clock::time_point started_;
};

// A private Xvfb on a display number of its own choosing (-displayfd).
class Xvfb {
 public:
  Xvfb(int width, int height, const std::string& logPath);
  const std::string& DisplayName() const { return displayName_; }
  pid_t Pid() const { return process_->Pid(); }

 private:
  std::optional<Process> process_;
  std::string displayName_;
};

// CPU time the process has used, in nanoseconds, over all its threads.
int64_t CpuTimeNs(pid_t pid);
// VmHWM, the peak resident set, in KiB; -1 when unreadable.
int64_t PeakResidentKib(pid_t pid);

// A pixel of the program's 640 x 480 screen.
struct ScreenPixel {
  int x;
  int y;
  uint32_t rgb;  // 0xRRGGBB
};

// A connection to the X server that watches top-level windows appear and reads them back.
class XProbe {
 public:
  explicit XProbe(const std::string& displayName);
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  // Takes pending window events; tracks the mapped top-level window of process pid (windows
  // that are unmapped or destroyed, as when SDL creates its window anew, are dropped).
  void Track(pid_t pid);
  bool HasWindow() const { return window_ != 0; }
  void Forget() { window_ = 0; }

  // Whether the window shows every one of the screen pixels (at the window's scale).
  bool Shows(const std::vector<ScreenPixel>& pixels);
  // A checksum of the whole window's contents; nullopt when it cannot be read.
  std::optional<uint64_t> Checksum();

  // XTest input, flushed at once. The pointer goes to a screen pixel of the window.
  void MovePointerTo(int x, int y);
  // The pointer to a place of the root window.
  void WarpRoot(int x, int y);
  void Button(int button, bool down);
  void Key(unsigned long keysym, bool down);

 private:
  struct Layout {
    int originX = 0;  // the window's inside on the root window
    int originY = 0;
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
  };
  bool UpdateLayout();
  std::optional<uint32_t> PixelAt(int windowX, int windowY);

  _XDisplay* display_ = nullptr;
  XID root_ = 0;
  XID window_ = 0;
  XID pidAtom_ = 0;
  Layout layout_;
  bool layoutKnown_ = false;
};

}  // namespace twosets::bench
