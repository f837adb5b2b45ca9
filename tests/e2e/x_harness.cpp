// Driving real programs in a private X server: the server, child processes with deadlines,
// XTest input, window read-back, PNG files and image comparison.
#include "x_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Runs programs on a private Xvfb screen and plays the user in front of it, then judges what their
// windows show. A child process is forked with its output piped to a reader thread, and the X
// server is itself such a child, which reports its display through an extra pipe. Once it is up, a
// small window manager serves it on a thread with its own connection, while a separate client
// connection sends input and reads windows back as RGB images for comparison. The two connections
// share Xlib's error handler, which is process-wide and is replaced by either constructor.
extern char** environ;

namespace twosets::e2e {

// Never negative: poll() takes a negative timeout as "wait for ever", and the wait for the
// server's display number passes this value on to it.
Ms Deadline::Left() const {
  const auto left = std::chrono::duration_cast<Ms>(end_ - Clock::now());
  return std::max(left, Ms(0));
}

// The condition is tested before the deadline, so even a zero timeout tries it once, and it is
// tried again after the last sleep. With 12 ms and a step of 5 the sleeps are about 5, 5 and 2 ms.
bool WaitUntil(const std::function<bool()>& ready, Ms timeout, Ms step) {
  const Deadline deadline(timeout);
  for (;;) {
    if (ready()) return true;
    if (deadline.Passed()) return false;
    SleepFor(std::min(step, deadline.Left()));
  }
}

void SleepFor(Ms duration) { std::this_thread::sleep_for(duration); }

// ---------------------------------------------------------------------------------------------
// Child processes.

namespace {

// The '=' must follow directly, so "DISPLAY" matches "DISPLAY=:1" but not "DISPLAYS=1". Reading
// entry[name.size()] stays inside the string because the comparison before it has already matched
// that many characters.
bool HasName(const char* entry, const std::string& name) {
  return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

// Without an '=' find() gives npos and the whole text counts as the name.
std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

// Names about to be set are first dropped from the inherited environment; otherwise both values
// would be passed on and getenv() could find the old one. A name in both lists ends up set, since
// setEnv is appended after the filter.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> removed = options.unsetEnv;
  for (const std::string& s : options.setEnv) removed.push_back(NameOf(s));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const bool drop = std::any_of(removed.begin(), removed.end(),
                                  [&](const std::string& name) { return HasName(*e, name); });
    if (!drop) env.emplace_back(*e);
  }
  env.insert(env.end(), options.setEnv.begin(), options.setEnv.end());
  return env;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// exec has used them. The null at the end is what execvpe takes as the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

// The argument and environment arrays are built before the fork. The test process has other
// threads, and if one of them held the allocator's lock at the fork, an allocation in the child
// could hang for ever.
Child::Child(const ChildOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("Child: no program given");
  std::vector<std::string> argv = options.argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  int out[2];
  int err[2];
  // Close-on-exec keeps these ends out of other children. One that inherited a write end would
  // hold the pipe open, and the reader would see no end of file when this child exits.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("pipe2 failed");
  }
  const pid_t parent = getpid();
  const int keepFd = options.inheritFd;
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed or killed test takes its children with it
    // If the parent died between fork and prctl, the death signal was armed too late and would not
    // come; a changed parent pid shows that.
    if (getppid() != parent) _exit(127);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // A descriptor made by dup2 does not carry the close-on-exec flag, so the new standard streams
    // survive exec while the original pipe ends close.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The descriptor keeps its number and only loses its close-on-exec flag, so the caller can
    // name that number in the program's arguments.
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    // Reached only when exec has failed. Standard error is already the pipe, so the message turns
    // up in Stderr() and the failure shows as exit code 127, as in a shell.
    const char message[] = "exec failed: ";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    (void)!write(STDERR_FILENO, argvPointers[0], std::strlen(argvPointers[0]));
    (void)!write(STDERR_FILENO, "\n", 1);
    // Not exit(): that would run the test process's exit handlers and flush its copied stdio
    // buffers a second time.
    _exit(127);
  }
  // The parent's copies of the write ends must go, or the reader would wait for an end of file
  // that its own process holds back.
  close(out[1]);
  close(err[1]);
  // A constructor that throws gets no destructor call, so the read ends are closed by hand.
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("fork failed");
  }
  pid_ = pid;
  stdoutFd_ = out[0];
  stderrFd_ = err[0];
  // Started last, because the thread reads both descriptors as soon as it runs.
  reader_ = std::thread([this] { ReadOutput(); });
}

// A child that was not waited for is killed and reaped here, so it neither outlives the object nor
// stays a zombie. The stop flag has to be set before the join: a grandchild that holds a pipe open
// would otherwise keep the reader going.
Child::~Child() {
  if (!status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
  }
  stopReading_ = true;
  reader_.join();
}

// One thread drains both pipes, so the child cannot block on a full pipe while the test waits for
// it to exit. The thread owns the two read ends and closes them itself; the texts are shared with
// Stdout() and Stderr() under the mutex.
void Child::ReadOutput() {
  struct Stream {
    int fd;
    std::string* text;
  };
  Stream streams[2] = {{stdoutFd_, &stdout_}, {stderrFd_, &stderr_}};
  int openCount = 2;
  // After the child has gone, reading stops at the end of both pipes, or soon after being told
  // to stop (a grandchild may still hold a pipe).
  while (openCount > 0) {
    pollfd fds[2];
    int n = 0;
    for (const Stream& s : streams) {
      // A closed stream is left out, so a place in fds does not tell which stream it is; that is
      // why the stream is looked up by descriptor below.
      if (s.fd >= 0) fds[n++] = {s.fd, POLLIN, 0};
    }
    // The 20 ms limit bounds how long a stop request goes unnoticed. The flag is looked at only
    // when nothing is ready, so output already waiting in the pipes is taken first.
    const int ready = poll(fds, static_cast<nfds_t>(n), 20);
    if (ready <= 0) {
      if (stopReading_) break;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Stream& s = fds[i].fd == streams[0].fd ? streams[0] : streams[1];
      char buffer[4096];
      const ssize_t got = read(s.fd, buffer, sizeof buffer);
      if (got > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        s.text->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // End of file or a real error ends this stream; after an interrupted read it stays open
        // and is polled again.
        close(s.fd);
        s.fd = -1;
        --openCount;
      }
    }
  }
  for (Stream& s : streams) {
    if (s.fd >= 0) close(s.fd);
  }
  // Set after the last append, so WaitExit can take it as the sign that the collected output is
  // complete.
  readerDone_ = true;
}

// Gives the exit code, or 128 plus the signal number as a shell does: SIGKILL, 9, becomes 137. No
// value means the child still runs. The status is kept, since a process can be reaped only once,
// and later calls answer from it; a zero timeout makes a single check.
std::optional<int> Child::WaitExit(Ms timeout) {
  const Deadline deadline(timeout);
  while (!status_) {
    int status = 0;
    rusage usage{};
    // wait4 also hands over the child's resource usage, which can no longer be had from /proc once
    // the child is reaped.
    const pid_t got = wait4(pid_, &status, WNOHANG, &usage);
    if (got == pid_) {
      status_ = status;
      const auto ms = [](const timeval& t) {
        // Seconds and microseconds to whole milliseconds: 1 s and 250000 us give 1250.
        return Ms(static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_usec / 1000);
      };
      cpuAtEnd_ = ms(usage.ru_utime) + ms(usage.ru_stime);
      // Let the reader take what the child wrote last.
      WaitUntil([this] { return readerDone_.load(); }, Ms(500), Ms(1));
      break;
    }
    if (got < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (deadline.Passed()) return std::nullopt;
    SleepFor(Ms(1));
  }
  if (WIFEXITED(*status_)) return WEXITSTATUS(*status_);
  if (WIFSIGNALED(*status_)) return 128 + WTERMSIG(*status_);
  return *status_;
}

// Not a mere query: if the child has just ended, this reaps it and may wait up to 500 ms for the
// reader to finish.
bool Child::Running() { return !WaitExit(Ms(0)).has_value(); }

// After reaping, the system may give the pid to another process, so no signal is sent once the
// status is known.
void Child::Kill(int signal) {
  if (!status_) kill(pid_, signal);
}

// A running child is measured from /proc; an ended one answers with the total that WaitExit stored
// when it reaped it.
Ms Child::CpuTime() {
  if (!Running()) return cpuAtEnd_;
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold spaces: the state
  // is field 3, user time field 14 and system time field 15, in clock ticks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return cpuAtEnd_;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  int64_t ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stoll(field);
  }
  const long perSecond = sysconf(_SC_CLK_TCK);
  // At 100 ticks a second, 250 ticks are 2500 ms.
  return Ms(perSecond > 0 ? ticks * 1000 / perSecond : 0);
}

// Asks first and forces later: SIGTERM, then SIGKILL if the grace period runs out. The second wait
// reaps the killed child.
void Child::Stop(Ms grace) {
  if (status_) return;
  kill(pid_, SIGTERM);
  if (WaitExit(grace)) return;
  kill(pid_, SIGKILL);
  WaitExit(Ms(5000));
}

// Returns a copy made under the lock, since the reader may be appending. While the child runs,
// this is the output so far.
std::string Child::Stdout() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stdout_;
}

std::string Child::Stderr() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stderr_;
}

// Running() comes first because it fills status_, which the next line dereferences.
std::string Child::Describe() {
  if (Running()) return "still running";
  return DescribeStatus(*status_);
}

// ---------------------------------------------------------------------------------------------
// The X server.

XServer::XServer(int width, int height, Ms timeout) {
  // Xvfb picks a free display number itself and writes it to the descriptor named after
  // -displayfd, so servers started side by side do not collide over a number.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  ChildOptions options;
  options.argv = {
      "Xvfb",      "-displayfd", std::to_string(fds[1]),
      "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
      "-nolisten", "tcp",        "-nocursor",
      "-noreset"};
  // The number in the arguments is of use only if the descriptor survives exec, which inheritFd
  // arranges.
  options.inheritFd = fds[1];
  try {
    child_ = std::make_unique<Child>(options);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // With the test's own write end closed, a server that dies gives end of file here instead of
  // silence until the deadline.
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  const Deadline deadline(timeout);
  std::string number;
  // The number may come in pieces, and only the newline shows that it is whole: "9" and then "9\n"
  // make display ":99".
  while (number.empty() || number.back() != '\n') {
    pollfd p{fds[0], POLLIN, 0};
    // At most 50 ms at a time, so that the check for a server that has exited comes round often.
    const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(deadline.Left().count(), 50)));
    if (ready > 0) {
      char c[16];
      const ssize_t got = read(fds[0], c, sizeof c);
      if (got > 0) number.append(c, static_cast<size_t>(got));
      if (got == 0) break;
    }
    if (deadline.Passed() || !child_->Running()) break;
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    // State and error text are fetched before the reset, which destroys the child that holds them.
    const std::string state = child_->Describe();
    const std::string err = child_->Stderr();
    child_.reset();
    throw std::runtime_error("Xvfb gave no display number (" + state + "): " + err);
  }
  number.pop_back();
  displayName_ = ":" + number;
}

XServer::~XServer() { Stop(); }

pid_t XServer::Pid() const { return child_ ? child_->Pid() : -1; }

// Ends the server with SIGTERM first, so it can shut down in order. Calling it again does nothing,
// which lets the destructor call it after an explicit Stop or Kill.
void XServer::Stop() {
  if (!child_) return;
  child_->Stop(Ms(3000));
  child_.reset();
}

// SIGKILL gives the server no chance to tidy up: its clients lose their connections without
// warning, as in a server crash.
void XServer::Kill() {
  if (!child_) return;
  child_->Kill(SIGKILL);
  child_->WaitExit(Ms(5000));
  child_.reset();
}

// ---------------------------------------------------------------------------------------------
// The window manager.

namespace {

// Set while a window manager's start-up asks for the root's redirect: a second manager fails.
std::atomic<bool> redirectRefused{false};

// The server answers BadAccess when another client already holds the redirect on the root window.
// Xlib ignores the returned value.
int OnRedirectError(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) redirectRefused = true;
  return 0;
}

// Declared ahead because the window manager installs it and the definition stands further down,
// with the client connection.
int OnXError(Display*, XErrorEvent*);

// For format 32 Xlib expects an array of long whatever its size on the machine, and an Atom is an
// unsigned long, so the values pass as they are. An empty span leaves the property with an empty
// list.
void SetAtoms(Display* d, Window w, Atom property, std::span<const Atom> values) {
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
}

// ICCCM's WM_STATE: NormalState 1, IconicState 3.
void SetWmState(Display* d, Window w, long state) {
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  // The second item is the icon window, of which there is none.
  const long data[2] = {state, 0};
  XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data), 2);
}

}  // namespace

WindowManager::WindowManager(const std::string& displayName) {
  // Tried once, without waiting, so the server must already accept connections; it does when
  // XServer's constructor has returned.
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to X display " + displayName);
  // The flag and the error handler belong to the whole process, so managers have to be started one
  // after another.
  redirectRefused = false;
  XSetErrorHandler(OnRedirectError);
  XSelectInput(display_, DefaultRootWindow(display_),
               SubstructureRedirectMask | SubstructureNotifyMask);
  // X errors arrive late. The sync brings a refusal in while OnRedirectError is still installed
  // and before the flag is read.
  XSync(display_, False);
  XSetErrorHandler(OnXError);
  if (redirectRefused) {
    XCloseDisplay(display_);
    throw std::runtime_error("another window manager runs on " + displayName);
  }
  // What EWMH clients look for before they ask for full screen.
  Display* d = display_;
  const Window root = DefaultRootWindow(d);
  // A tiny window, never mapped. The root and the window itself both carry a property that points
  // to it, by which EWMH clients tell a live manager from the remains of one that has gone.
  const Window check = XCreateSimpleWindow(d, root, -1, -1, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(d, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(d, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  const char name[] = "e2e-wm";
  XChangeProperty(d, check, XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  const Atom supported[] = {XInternAtom(d, "_NET_WM_STATE", False),
                            XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False),
                            XInternAtom(d, "_NET_ACTIVE_WINDOW", False)};
  SetAtoms(d, root, XInternAtom(d, "_NET_SUPPORTED", False), supported);
  // The hints have reached the server before the constructor returns, so a program started
  // afterwards finds them. From the next line on the connection belongs to the thread until the
  // destructor has joined it.
  XSync(d, False);
  thread_ = std::thread([this] { Run(); });
}

// The connection may be closed only after the join, since the thread uses it up to its last round.
WindowManager::~WindowManager() {
  stop_ = true;
  thread_.join();
  XCloseDisplay(display_);
}

// Serves map, configure and client messages until told to stop. Windows are not put into frames:
// they stay direct children of the root, so their positions are root coordinates and WaitForWindow
// finds them there.
void WindowManager::Run() {
  Display* d = display_;
  const Atom netState = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom activeWindow = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  const Atom changeState = XInternAtom(d, "WM_CHANGE_STATE", False);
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
    // Events may already sit in Xlib's own queue, where poll on the socket would not see them, so
    // the queue is asked first. The 20 ms limit lets the loop notice stop_.
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 20);
      if (XPending(d) == 0) continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case MapRequest:
        // With the redirect in force, a client's map request only produces this event; the window
        // stays hidden until the manager maps it.
        XMapWindow(d, e.xmaprequest.window);
        SetWmState(d, e.xmaprequest.window, NormalState);
        break;
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        // Granted as asked. The mask in the request says which of these fields the client really
        // set, so the others have no effect.
        XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &changes);
        break;
      }
      case ClientMessage: {
        const XClientMessageEvent& m = e.xclient;
        // One message may change two states at once, so the full-screen atom can stand in either
        // place.
        if (m.message_type == netState && (static_cast<Atom>(m.data.l[1]) == fullScreen ||
                                           static_cast<Atom>(m.data.l[2]) == fullScreen)) {
          const bool isFull = find(m.window) != fullScreened.end();
          const long action = m.data.l[0];  // 0 remove, 1 add, 2 toggle
          // A toggle on a full-screen window gives false and restores it. A request for the state
          // the window already has matches neither branch below and changes nothing.
          const bool wantFull = action == 2 ? !isFull : action == 1;
          if (wantFull && !isFull) {
            XWindowAttributes a;
            // The window may have gone since the message was sent; then there is no place to
            // remember and the event is dropped.
            if (XGetWindowAttributes(d, m.window, &a) == 0) break;
            fullScreened.push_back({m.window, a.x, a.y, a.width, a.height});
            XMoveResizeWindow(d, m.window, 0, 0, static_cast<unsigned>(screenWidth),
                              static_cast<unsigned>(screenHeight));
            const Atom state[] = {fullScreen};
            SetAtoms(d, m.window, netState, state);
          } else if (!wantFull && isFull) {
            // A copy, because erasing the entry would leave a reference to it dangling before the
            // place is used.
            const Saved s = *find(m.window);
            fullScreened.erase(find(m.window));
            XMoveResizeWindow(d, m.window, s.x, s.y, static_cast<unsigned>(s.width),
                              static_cast<unsigned>(s.height));
            SetAtoms(d, m.window, netState, {});
          }
        } else if (m.message_type == changeState && m.data.l[0] == IconicState) {
          // The way back is a plain map request from the client, which the MapRequest case answers
          // by mapping the window and setting NormalState again.
          XUnmapWindow(d, m.window);
          SetWmState(d, m.window, IconicState);
        } else if (m.message_type == activeWindow) {
          XRaiseWindow(d, m.window);
          XSetInputFocus(d, m.window, RevertToPointerRoot, CurrentTime);
        }
        break;
      }
      case DestroyNotify: {
        // X may use a destroyed window's number again, and a leftover entry would make the new
        // window look full screen.
        const auto it = find(e.xdestroywindow.window);
        if (it != fullScreened.end()) fullScreened.erase(it);
        break;
      }
      default:
        break;
    }
    XFlush(d);
  }
}

// ---------------------------------------------------------------------------------------------
// Images.

RgbImage::RgbImage(int w, int h, uint32_t fill) : width(w), height(h) {
  // Three bytes to a pixel, red first, rows packed without padding; the PNG functions rely on this
  // layout.
  rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) Set(x, y, fill);
  }
}

// Returns 0xRRGGBB. There is no range check, so x and y must lie inside the image. In a
// 640-pixel-wide image, (2, 1) starts at byte (640 + 2) * 3 = 1926.
uint32_t RgbImage::At(int x, int y) const {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

void RgbImage::Set(int x, int y, uint32_t colour) {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  rgb[i] = static_cast<uint8_t>(colour >> 16);
  rgb[i + 1] = static_cast<uint8_t>(colour >> 8);
  rgb[i + 2] = static_cast<uint8_t>(colour);
}

// The rectangle must lie wholly inside the image, since neither At nor Set checks its coordinates.
RgbImage RgbImage::Crop(const Rect& r) const {
  RgbImage out(r.width, r.height);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) out.Set(x, y, At(r.x + x, r.y + y));
  }
  return out;
}

RgbImage ReadPng(const std::string& path) {
  png_image image;
  // libpng's simplified interface requires a zeroed structure with the version filled in before
  // the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  // Set after the header is read, this makes libpng convert whatever the file holds to 8-bit RGB,
  // and the buffer size below follows from it.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // The output has no alpha channel, so transparent parts of a picture are blended onto black.
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot read " + path + ": " + message);
  }
  return out;
}

void WritePng(const std::string& path, const RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows follow each other without gaps.
  if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot write " + path + ": " + message);
  }
}

namespace {

bool Ignored(std::span<const Rect> ignore, int x, int y) {
  return std::any_of(ignore.begin(), ignore.end(), [&](const Rect& r) { return r.Contains(x, y); });
}

// Padded to six digits, so 0xFF reads as #0000FF.
std::string Hex(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", colour);
  return text;
}

}  // namespace

ImageDiff CompareImages(const RgbImage& expected, const RgbImage& actual,
                        std::span<const Rect> ignore) {
  // Pictures of different size are reported as such without comparing a single pixel, so the
  // counts and bounds have no meaning then.
  ImageDiff diff;
  if (expected.width != actual.width || expected.height != actual.height) {
    diff.sizeDiffers = true;
    return diff;
  }
  // The bounds start inside out, so the first differing pixel sets all four of them.
  int x0 = expected.width, y0 = expected.height, x1 = -1, y1 = -1;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const uint32_t e = expected.At(x, y);
      const uint32_t a = actual.At(x, y);
      // Equality is tested first, which spares equal pixels the walk through the ignored
      // rectangles.
      if (e == a || Ignored(ignore, x, y)) continue;
      // The scan goes row by row, so the first difference is the topmost one, and the leftmost in
      // its row.
      if (diff.differing++ == 0) {
        diff.firstX = x;
        diff.firstY = y;
        diff.expectedColour = e;
        diff.actualColour = a;
      }
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  // The corners are inclusive, hence the + 1: differences from x 10 to x 14 give a width of 5.
  // DescribeDiff takes the 1 off again to print the range.
  if (diff.differing > 0) diff.bounds = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return diff;
}

std::string DescribeDiff(const ImageDiff& diff, const RgbImage& expected, const RgbImage& actual) {
  std::ostringstream out;
  if (diff.sizeDiffers) {
    out << "expected a " << expected.width << "x" << expected.height << " image, the window showed "
        << actual.width << "x" << actual.height;
    return out.str();
  }
  if (diff.Same()) return "the images are identical";
  out << diff.differing << " pixels differ; the first at (" << diff.firstX << ", " << diff.firstY
      << "): expected " << Hex(diff.expectedColour) << ", the window showed "
      << Hex(diff.actualColour) << "; all differences within x " << diff.bounds.x << ".."
      << diff.bounds.x + diff.bounds.width - 1 << ", y " << diff.bounds.y << ".."
      << diff.bounds.y + diff.bounds.height - 1;
  return out.str();
}

std::string SaveDiffImages(const std::string& dir, const std::string& name,
                           const RgbImage& expected, const RgbImage& actual,
                           std::span<const Rect> ignore) {
  const std::string base = dir + "/" + name;
  WritePng(base + "-expected.png", expected);
  WritePng(base + "-actual.png", actual);
  // A marked picture needs matching pixels, so it is drawn only for equal sizes; the two plain
  // pictures are written in either case.
  if (expected.width == actual.width && expected.height == actual.height) {
    RgbImage marked(expected.width, expected.height);
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        const uint32_t e = expected.At(x, y);
        // The mask drops bits that the shift pushes into the next channel: 0x010000 becomes
        // 0x004000, which would be a false green, and the mask clears it.
        uint32_t colour = (e >> 2) & 0x3F3F3F;  // the expected picture, dimmed, for orientation
        // Checked before the difference, so an ignored area is blue throughout, even where its
        // pixels differ.
        if (Ignored(ignore, x, y)) {
          colour = 0x0000C0;
        } else if (e != actual.At(x, y)) {
          colour = 0xFF0000;
        }
        marked.Set(x, y, colour);
      }
    }
    WritePng(base + "-diff.png", marked);
  }
  return "saved " + base + "-{expected,actual,diff}.png";
}

// ---------------------------------------------------------------------------------------------
// A client connection.

namespace {

// Xlib's default error handler ends the process; a window that goes away while it is being read
// is an expected event here, answered by the call's own result.
int OnXError(Display*, XErrorEvent*) { return 0; }

// Reads text of any type, so a title stored as STRING or as UTF8_STRING will do, up to 1024 units
// of four bytes. A missing property, or one not made of 8-bit items, gives an empty string.
std::string Property(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success) {
    return {};
  }
  std::string value;
  if (data != nullptr) {
    if (format == 8) value.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return value;
}

// The number of zero bits below the mask: 0xFF00 gives 8. A mask of zero gives 0 instead of
// looping for ever.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

XClient::XClient(const std::string& displayName, Ms timeout) {
  XSetErrorHandler(OnXError);
  const Deadline deadline(timeout);
  // Tries again every 10 ms, so a server that is still starting is given until the deadline.
  while ((display_ = XOpenDisplay(displayName.c_str())) == nullptr) {
    if (deadline.Passed()) throw std::runtime_error("cannot connect to X display " + displayName);
    SleepFor(Ms(10));
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (XTestQueryExtension(display_, &event, &error, &major, &minor) == 0) {
    // The destructor does not run after a throwing constructor, so the connection is closed here.
    Close();
    throw std::runtime_error("the X server on " + displayName + " has no XTest extension");
  }
}

XClient::~XClient() { Close(); }

// May be called more than once. Afterwards the calls that go through Live() throw.
void XClient::Close() {
  if (display_ == nullptr) return;
  XCloseDisplay(display_);
  display_ = nullptr;
}

// Looks through the root's direct children for a visible window with exactly this title, under
// either the EWMH or the older name property. keepWaiting lets the caller give up before the
// deadline, for instance when the program has ended.
std::optional<WindowId> XClient::WaitForWindow(std::string_view title, Ms timeout,
                                               const std::function<bool()>& keepWaiting) {
  Display* const d = Live();
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Deadline deadline(timeout);
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<WindowId> found;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && !found; ++i) {
        const Window w = children[i];
        if ((Property(d, w, netName) == title || Property(d, w, XA_WM_NAME) == title) &&
            Viewable(w)) {
          found = w;
        }
      }
      // Xlib allocates the list anew on each query, so every round has to free its own.
      if (children != nullptr) XFree(children);
    }
    if (found) return found;
    if (deadline.Passed() || (keepWaiting && !keepWaiting())) return std::nullopt;
    SleepFor(Ms(5));
  }
}

bool XClient::Viewable(WindowId window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(Live(), window, &attributes) == 0) return false;
  return attributes.map_state == IsViewable;
}

std::optional<WindowGeometry> XClient::Geometry(WindowId window) {
  Display* const d = Live();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The position among the attributes is relative to the parent; translating the window's corner
  // gives root coordinates, which XTest input needs.
  if (XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) == 0) {
    return std::nullopt;
  }
  return WindowGeometry{x, y, attributes.width, attributes.height};
}

void XClient::MovePointer(WindowId window, int x, int y) {
  Display* const d = Live();
  const std::optional<WindowGeometry> g = Geometry(window);
  if (!g) return;
  // XTest moves the pointer in root coordinates: with the window at (80, 60), the point (200, 150)
  // becomes (280, 210).
  XTestFakeMotionEvent(d, DefaultScreen(d), g->rootX + x, g->rootY + y, CurrentTime);
  XFlush(d);
}

// The event goes wherever the pointer is at that moment, so the pointer has to be moved first. X
// numbers the buttons 1 left, 2 middle, 3 right.
void XClient::Button(int button, bool down) {
  Display* const d = Live();
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XFlush(d);
}

unsigned XClient::KeycodeFor(unsigned long keysym, bool& shifted) {
  Display* const d = Live();
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (code == 0) {
    throw std::runtime_error("no key on the X keyboard gives keysym " + std::to_string(keysym));
  }
  // The unshifted symbol of the key is compared: 'A' shares its key with 'a', so asking for 'A'
  // reports that Shift is needed.
  shifted = XkbKeycodeToKeysym(d, code, 0, 0) != keysym;
  return code;
}

// Sends the bare key whether or not the symbol needs Shift; holding the modifiers is up to the
// caller, as Tap and TypeText do.
void XClient::Key(unsigned long keysym, bool down) {
  Display* const d = Live();
  bool shifted = false;
  const unsigned code = KeycodeFor(keysym, shifted);
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XFlush(d);
}

// Modifiers go up in the reverse order, as a hand would do it: Ctrl, Shift down, the key, then
// Shift, Ctrl up.
void XClient::Tap(unsigned long keysym, std::initializer_list<unsigned long> modifiers) {
  for (unsigned long m : modifiers) Key(m, true);
  Key(keysym, true);
  Key(keysym, false);
  for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) Key(*m, false);
}

void XClient::TypeText(std::string_view text) {
  for (const char ch : text) {
    // Printable Latin-1 characters have their own code as keysym. Going through unsigned char
    // keeps bytes above 127 from turning into huge numbers by sign extension.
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
  // Window 0 takes the focus away from every window, and the server then discards key presses
  // until a new focus is set.
  XSetInputFocus(d, window == 0 ? None : window, RevertToNone, CurrentTime);
  XSync(d, False);
}

// Sends the message a window manager sends when the user closes a window. It is only a request:
// the program itself decides what to do about it.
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
  // With an empty event mask the server delivers the event to the client that created the window.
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
  // Under a window manager the map is only a request that another thread grants, so the window
  // becomes visible some time after the sync.
  if (!WaitUntil([&] { return Viewable(w); }, timeout)) return std::nullopt;
  return w;
}

void XClient::DestroyWindow(WindowId window) {
  XDestroyWindow(Live(), window);
  XSync(Live(), False);
}

// Unlike DestroyWindow, this makes the server cut the connection of the client that created the
// window, so the program behind it loses its display.
void XClient::KillClient(WindowId window) {
  XKillClient(Live(), window);
  XSync(Live(), False);
}

void XClient::MoveResize(WindowId window, int x, int y, int width, int height) {
  Display* const d = Live();
  XMoveResizeWindow(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(d);
}

void XClient::Iconify(WindowId window) {
  Display* const d = Live();
  // This only sends a WM_CHANGE_STATE message to the root window; the window disappears when a
  // window manager acts on it.
  XIconifyWindow(d, window, DefaultScreen(d));
  XFlush(d);
}

void XClient::Restore(WindowId window) {
  Display* const d = Live();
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
  // Clipped to the window, because XGetImage fails for an area reaching outside it. An area of x
  // -5 and width 20 yields columns 0 to 14, so the result's corner is the clipped one and its size
  // may be smaller than asked.
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, g->width);
  const int y1 = std::min(area.y + area.height, g->height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  XImage* image = XGetImage(Live(), window, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  // The window may have gone or been unmapped since its geometry was read; OnXError swallows the
  // error and the null image reports it.
  if (image == nullptr) return std::nullopt;
  RgbImage out(x1 - x0, y1 - y0);
  const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                       image->blue_mask == 0xFF;
  for (int y = 0; y < out.height; ++y) {
    // Rows are found by bytes_per_line, since the server may pad them beyond the width of the
    // picture.
    const auto* row = reinterpret_cast<const uint8_t*>(image->data) +
                      static_cast<ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < out.width; ++x) {
      if (plain32) {
        // The common case, read straight: blue, green, red, pad.
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
        out.Set(x, y, (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
        continue;
      }
      const unsigned long pixel = XGetPixel(image, x, y);
      uint32_t colour = 0;
      for (const unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
        // Scales a channel of any width to 8 bits.
        const unsigned long value = (pixel & mask) >> Shift(mask);
        // The channel's largest value maps to 255. On a 30-bit screen that is 1023, so 512 becomes
        // 512 * 255 / 1023 = 127. An empty mask gives 0 and avoids the division.
        const unsigned long max = mask >> Shift(mask);
        colour = (colour << 8) | static_cast<uint32_t>(max == 0 ? 0 : value * 255 / max);
      }
      out.Set(x, y, colour);
    }
  }
  XDestroyImage(image);
  return out;
}

// Returns once the server has dealt with everything sent on this connection so far, whereas XFlush
// only sends it.
void XClient::Sync() { XSync(Live(), False); }

// Turns use after Close() into an exception; Xlib itself would dereference the null pointer.
_XDisplay* XClient::Live() const {
  if (display_ == nullptr) throw std::logic_error("XClient: the connection is closed");
  return display_;
}

}  // namespace twosets::e2e
