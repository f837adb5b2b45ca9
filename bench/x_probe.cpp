// What the X measurement works with: a private Xvfb, the measured process, its CPU time and
// memory from /proc, XTest input, and the pixels its window shows.
#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs programs as child processes and observes them from outside, through /proc and an X
// connection. An Xvfb supplies the display name that an XProbe connects to. The probe learns of
// windows only from events on the root window, so it must be connected before the measured program
// maps its window, and Track must be called repeatedly to take those events in. Track sets the
// window that pixel reads and checksums work on; a cached layout turns the program's screen
// coordinates into window and root coordinates.
extern char** environ;

namespace twosets::bench {

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void SleepMs(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// ---------------------------------------------------------------------------------------------
// Processes.

namespace {

std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

// Keeps the inherited entries whose names are not in set, then appends set unchanged. With
// DISPLAY=:0 inherited and DISPLAY=:7 in set, only DISPLAY=:7 reaches the child.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(
        set.begin(), set.end(), [&](const std::string& s) { return NameOf(s) == NameOf(entry); });
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged. The closing null is how exec finds the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A child killed by SIGKILL (9) gives 137, as in a shell.
int CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& logPath, int keepFd) {
  // Everything the child needs is built before fork: it only calls async-signal-safe functions.
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = ChildEnvironment(env);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(environment);
  const pid_t parent = getpid();
  started_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  if (pid_ == 0) {
    // The kernel sends this signal when the thread that forked ends, so a Process belongs on a
    // thread that lives as long as the child is needed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the prctl call, no signal will come; the changed parent id reveals
    // that case.
    if (getppid() != parent) _exit(127);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDONLY);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    if (null >= 0) dup2(null, 0);
    // Clears close-on-exec in the child alone; the parent's descriptor keeps its flag.
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execve(argp[0], argp.data(), envp.data());
    // A bare name is looked up on PATH.
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
}

Process::~Process() { Stop(); }

// Polls about once a millisecond, and at least once even with a timeout of 0. The result is kept
// in status_, because a reaped child cannot be waited for again.
std::optional<int> Process::WaitExit(int timeoutMs) {
  if (status_) return status_;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = CodeOf(status);
      return status_;
    }
    if (r < 0 && errno != EINTR) {
      status_ = -1;
      return status_;
    }
    if (Clock::now() >= end) return std::nullopt;
    SleepMs(1);
  }
}

void Process::Stop() {
  // Lets Stop run twice, by an explicit call and from the destructor. Once the child is reaped,
  // its id may belong to another process.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (WaitExit(1000)) return;
  kill(pid_, SIGKILL);
  WaitExit(5000);
}

Xvfb::Xvfb(int width, int height, const std::string& logPath) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  process_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                            "0", screen, "-nolisten", "tcp"},
                   std::vector<std::string>{}, logPath, fds[1]);
  // With the parent's write end still open, read would not report end of file if Xvfb died, and
  // the loop would run its full ten seconds.
  close(fds[1]);
  std::string number;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (number.find('\n') == std::string::npos && Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    throw std::runtime_error("Xvfb did not report its display (see " + logPath + ")");
  }
  number.resize(number.find('\n'));
  displayName_.assign(1, ':').append(number);
}

// ---------------------------------------------------------------------------------------------
// /proc.

int64_t CpuTimeNs(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  int64_t total = 0;
  bool found = false;
  // The scheduler's own account is in nanoseconds; utime + stime count whole clock ticks.
  if (DIR* tasks = opendir((base + "/task").c_str())) {
    while (dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(base + "/task/" + entry->d_name + "/schedstat");
      int64_t ns = 0;
      if (in >> ns) {
        total += ns;
        found = true;
      }
    }
    closedir(tasks);
  }
  if (found) return total;
  std::ifstream in(base + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name stands in parentheses and may itself hold spaces or ')', so the fields are counted
  // from the last ')'. A process that is gone gives empty text and -1.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  int64_t utime = 0;
  int64_t stime = 0;
  // After the name come state (field 3) ... utime (14) and stime (15).
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  // At 100 ticks a second one tick is 10,000,000 ns, so utime 12 and stime 3 give 150,000,000 ns.
  return (utime + stime) * (1000000000 / sysconf(_SC_CLK_TCK));
}

int64_t PeakResidentKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The X connection.

namespace {

// Windows vanish under the probe (SDL may create its window twice); such errors are expected.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Scales one colour channel to 0..255. With mask 0xF800 the shift is 11 and max is 31, so a
// channel value of 16 becomes 16 * 255 / 31 = 131. A zero mask has no lowest set bit and would
// make max 0, hence the early return.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long max = mask >> shift;
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

uint32_t Rgb(XImage* image, unsigned long pixel) {
  return Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
         Channel(pixel, image->blue_mask);
}

}  // namespace

XProbe::XProbe(const std::string& displayName) {
  // This applies to the whole process. Xlib's default handler would end it at the first request to
  // a vanished window.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open display " + displayName);
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTest extension");
  }
  root_ = DefaultRootWindow(display_);
  pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
  XSelectInput(display_, root_, SubstructureNotifyMask);
  // Waits until the server has handled the event selection, so a window mapped after the
  // constructor returns is reported.
  XSync(display_, False);
}

XProbe::~XProbe() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Empties the event queue without waiting for more. When several windows match, the one mapped
// last is kept.
void XProbe::Track(pid_t pid) {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify && event.xmap.event == root_ && !event.xmap.override_redirect) {
      const Window w = event.xmap.window;
      Atom type = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      bool ours = true;  // a window without the property is taken as the program's
      if (XGetWindowProperty(display_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                             &count, &after, &data) == Success &&
          data != nullptr) {
        if (format == 32 && count == 1) {
          // Xlib returns 32-bit property data as an array of longs, even where a long has 64 bits.
          ours = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        }
        XFree(data);
      }
      if (ours) {
        window_ = w;
        layoutKnown_ = false;
      }
    } else if (event.type == UnmapNotify && event.xunmap.window == window_) {
      window_ = 0;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
      window_ = 0;
    }
  }
}

// A 1280 x 1024 window gives scale min(2, 2) = 2 and offsets 0 and (1024 - 960) / 2 = 32. A window
// smaller than 640 x 480 keeps scale 1 and gets negative offsets. The result is reused until Track
// takes up a newly mapped window.
bool XProbe::UpdateLayout() {
  if (window_ == 0) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window_, &attributes) == 0) return false;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  if (!XTranslateCoordinates(display_, window_, root_, 0, 0, &rootX, &rootY, &child)) return false;
  // The device's own layout: the largest whole scale that fits, centred.
  const int scale = std::max(1, std::min(attributes.width / 640, attributes.height / 480));
  layout_ = {rootX, rootY, scale, (attributes.width - 640 * scale) / 2,
             (attributes.height - 480 * scale) / 2};
  layoutKnown_ = true;
  return true;
}

std::optional<uint32_t> XProbe::PixelAt(int windowX, int windowY) {
  XImage* image = XGetImage(display_, window_, windowX, windowY, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const uint32_t rgb = Rgb(image, XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return rgb;
}

// Reads the middle of each scaled pixel: at scale 2 and offset 0, x = 10 is read at 21. The first
// difference or failed read ends the check.
bool XProbe::Shows(const std::vector<ScreenPixel>& pixels) {
  if (window_ == 0 || (!layoutKnown_ && !UpdateLayout())) return false;
  for (const ScreenPixel& p : pixels) {
    const int half = layout_.scale / 2;
    const auto rgb = PixelAt(layout_.offsetX + p.x * layout_.scale + half,
                             layout_.offsetY + p.y * layout_.scale + half);
    if (!rgb || *rgb != p.rgb) return false;
  }
  return true;
}

std::optional<uint64_t> XProbe::Checksum() {
  if (window_ == 0) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window_, &attributes) == 0) return std::nullopt;
  XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  const size_t size =
      static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
  for (size_t i = 0; i < size; ++i) {
    // The cast keeps bytes of 0x80 and above from being sign-extended into the upper bits of the
    // hash.
    hash = (hash ^ static_cast<uint8_t>(image->data[i])) * 1099511628211ull;
  }
  XDestroyImage(image);
  return hash;
}

void XProbe::MovePointerTo(int x, int y) {
  if (!layoutKnown_) UpdateLayout();
  const int half = layout_.scale / 2;
  WarpRoot(layout_.originX + layout_.offsetX + x * layout_.scale + half,
           layout_.originY + layout_.offsetY + y * layout_.scale + half);
}

void XProbe::WarpRoot(int x, int y) {
  // Screen -1 stands for the screen the pointer is on. Without the flush the request could wait in
  // Xlib's output buffer.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XFlush(display_);
}

void XProbe::Button(int button, bool down) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XFlush(display_);
}

void XProbe::Key(unsigned long keysym, bool down) {
  // The keysym only selects a physical key; modifiers such as Shift need their own Key calls
  // around this one.
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XFlush(display_);
}

}  // namespace twosets::bench
