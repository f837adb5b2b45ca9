// twosets-xbench: the real twosets in a private Xvfb, driven by XTest, timed from outside: launch
// to first frame, CPU while it waits for a click and for Enter and while the pointer sweeps over
// it, peak memory, press to disc.
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/common/layout.h"
#include "harness/child.h"
#include "harness/process_usage.h"
#include "harness/window_watch.h"
#include "harness/x_client.h"
#include "harness/x_server.h"

namespace twosets::bench {
namespace {

using e2e::Child;
using e2e::ChildOptions;
using e2e::Clock;
using e2e::Ms;
using e2e::Us;
using e2e::WindowId;
using e2e::WindowWatch;
using e2e::XClient;
using e2e::XServer;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x555555;
constexpr uint32_t kMagenta = 0xAA00AA;
constexpr int kMaxClicks = 11;

struct Options {
  std::string program = TWOSETS_PROGRAM;
  std::vector<std::string> args;
  std::vector<std::string> env;
  bool launchOnly = false;  // only the start: first frame, idle CPU, memory
  // The first frame is the first pixel that is not black, anywhere in the window: for another
  // program than twosets (an emulator's prompt), measured the same way. Only the start.
  bool anyPicture = false;
  int runs = 5;
  int clicks = 5;  // in each set
  double idleSeconds = 5;
  double sweepSeconds = 5;  // the pointer moved over the window, about 460 moves a second
  std::string label;
  int screenWidth = 800;  // the X screen; 1920 x 1080 makes the window twice the size
  int screenHeight = 600;
};

struct RunFigures {
  double mappedMs = 0;
  double firstFrameMs = 0;
  double clickCpu = 0;  // % of one core
  double enterCpu = 0;
  double serverClickCpu = 0;
  double serverEnterCpu = 0;
  double sweepCpu = 0;
  double serverSweepCpu = 0;
  double peakMib = 0;
  std::vector<double> pressAtRestMs;     // the pointer still for 30 ms before the press
  std::vector<double> pressAfterMoveMs;  // pressed 3 ms after the moved pointer was shown
};

// A pixel of the program's 640 x 480 screen.
struct ScreenPixel {
  int x;
  int y;
  uint32_t rgb;  // 0xRRGGBB
};

// The plot frame: both axes white, grid lines grey.
const std::vector<ScreenPixel> kPlotFrame = {
    {300, 29, kWhite}, {29, 300, kWhite}, {80, 200, kGrey}, {200, 130, kGrey}};

// Pixels of the device's pointer image with its hot spot at (x, y), clear of the disc there.
std::vector<ScreenPixel> PointerAt(int x, int y) {
  return {{x + 4, y + 8, kWhite}, {x + 2, y + 5, kWhite}};
}

// Milliseconds from a to b, as a fraction.
double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

Us UsOf(double ms) {
  return std::chrono::duration_cast<Us>(std::chrono::duration<double, std::milli>(ms));
}

void SleepMs(double ms) { e2e::SleepFor(UsOf(ms)); }

// Polls until ready() holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& ready, int timeoutMs, double stepMs) {
  return e2e::WaitUntil(ready, Ms(timeoutMs), UsOf(stepMs));
}

// The processor time a process has used so far, in nanoseconds (0 once it has gone).
int64_t CpuNs(pid_t pid) { return e2e::ProcessCpuTime(pid).value_or(Ms(0)).count(); }

double PeakMib(pid_t pid) {
  return static_cast<double>(e2e::PeakResidentKib(pid).value_or(-1)) / 1024.0;
}

// CPU used over some seconds by the program and by the X server, each as % of one core.
struct CpuShare {
  double program;
  double server;
};
CpuShare MeasureIdle(pid_t program, pid_t server, double seconds) {
  const int64_t p0 = CpuNs(program);
  const int64_t s0 = CpuNs(server);
  const auto t0 = Clock::now();
  SleepMs(seconds * 1000);
  const int64_t p1 = CpuNs(program);
  const int64_t s1 = CpuNs(server);
  const double wallNs = MsBetween(t0, Clock::now()) * 1e6;
  return {100.0 * static_cast<double>(p1 - p0) / wallNs,
          100.0 * static_cast<double>(s1 - s0) / wallNs};
}

// The pointer moved round a circle of 150 pixels about (x, y) on the root window for some
// seconds, a move every 2.17 ms (about 460 a second, as a mouse moved briskly gives them); the CPU
// used meanwhile by the program and by the X server, each as % of one core.
CpuShare MeasureSweep(XClient& client, int x, int y, pid_t program, pid_t server, double seconds) {
  const int64_t p0 = CpuNs(program);
  const int64_t s0 = CpuNs(server);
  const auto t0 = Clock::now();
  const auto step = UsOf(1000.0 / 460);
  auto next = t0;
  for (int i = 0; MsBetween(t0, Clock::now()) < seconds * 1000; ++i) {
    const double angle = i * 0.05;
    client.MovePointer(client.Root(), x + static_cast<int>(std::lround(150 * std::cos(angle))),
                       y + static_cast<int>(std::lround(150 * std::sin(angle))));
    next += step;
    const auto now = Clock::now();
    if (next > now) e2e::SleepFor(std::chrono::duration_cast<Us>(next - now));
  }
  const int64_t p1 = CpuNs(program);
  const int64_t s1 = CpuNs(server);
  const double wallNs = MsBetween(t0, Clock::now()) * 1e6;
  return {100.0 * static_cast<double>(p1 - p0) / wallNs,
          100.0 * static_cast<double>(s1 - s0) / wallNs};
}

// What the window shows, read back from outside: the program's window as its process maps it,
// the screen's place in it by the device's own layout, its pixels and the pointer moved to them.
class WindowProbe {
 public:
  WindowProbe(XClient& client, WindowWatch& watch) : client_(client), watch_(watch) {}

  // Takes the window events that have arrived for process pid.
  void Track(pid_t pid) {
    const WindowId window = watch_.Update(pid);
    if (window != window_) {
      window_ = window;
      layout_.reset();
    }
  }
  bool HasWindow() const { return window_ != 0; }
  void Forget() {
    watch_.Forget();
    window_ = 0;
    layout_.reset();
  }

  // Whether the window shows every one of the screen pixels (at the window's scale).
  bool Shows(const std::vector<ScreenPixel>& pixels) {
    if (window_ == 0 || !Layout()) return false;
    for (const ScreenPixel& p : pixels) {
      const auto rgb = client_.PixelAt(window_, WindowX(p.x), WindowY(p.y));
      if (!rgb || *rgb != p.rgb) return false;
    }
    return true;
  }

  // Whether the window shows anything but black.
  bool ShowsAnything() {
    const std::optional<e2e::RgbImage> picture = Picture();
    return picture && std::any_of(picture->rgb.begin(), picture->rgb.end(),
                                  [](uint8_t channel) { return channel != 0; });
  }

  // The whole window as shown; nullopt when it cannot be read.
  std::optional<e2e::RgbImage> Picture() {
    if (window_ == 0) return std::nullopt;
    return client_.Capture(window_);
  }

  // The pointer to the middle of a screen pixel.
  void MovePointerTo(int x, int y) {
    if (window_ == 0 || !Layout()) return;
    client_.MovePointer(window_, WindowX(x), WindowY(y));
  }

 private:
  // The screen's place in the window, found once a window.
  const PictureLayout* Layout() {
    if (!layout_) {
      const std::optional<e2e::WindowGeometry> g = client_.Geometry(window_);
      if (!g) return nullptr;
      layout_ = ChooseLayout(g->width, g->height, false);
    }
    return &*layout_;
  }
  // The middle of screen pixel x (or y) in the window.
  int WindowX(int x) const {
    return layout_->offsetX + (2 * x + 1) * layout_->width / (2 * kScreenWidth);
  }
  int WindowY(int y) const {
    return layout_->offsetY + (2 * y + 1) * layout_->height / (2 * kScreenHeight);
  }

  XClient& client_;
  WindowWatch& watch_;
  WindowId window_ = 0;
  std::optional<PictureLayout> layout_;
};

class Run {
 public:
  Run(XClient& client, WindowProbe& probe, XServer& server, const Options& options)
      : client_(client), probe_(probe), server_(server), options_(options) {}

  RunFigures Measure() {
    RunFigures f;
    probe_.Forget();
    // The middle of the desktop: inside the window once it opens.
    client_.MovePointer(client_.Root(), options_.screenWidth / 2, options_.screenHeight / 2);
    ChildOptions child;
    child.argv = {options_.program};
    child.argv.insert(child.argv.end(), options_.args.begin(), options_.args.end());
    child.setEnv = options_.env;
    child.setEnv.push_back("DISPLAY=" + server_.DisplayName());
    program_ = std::make_unique<Child>(child);
    const pid_t pid = program_->Pid();

    bool mapped = false;
    const bool framed = WaitFor(
        [&] {
          probe_.Track(pid);
          if (probe_.HasWindow() != mapped) {
            mapped = probe_.HasWindow();
            if (mapped) f.mappedMs = MsBetween(program_->Started(), Clock::now());
          }
          if (mapped && (options_.anyPicture ? probe_.ShowsAnything() : probe_.Shows(kPlotFrame))) {
            return true;
          }
          Check();
          return false;
        },
        10000, 0.25);
    if (!framed) {
      Fail(options_.anyPicture ? "nothing appeared within 10 s"
                               : "the plot frame did not appear within 10 s");
    }
    f.firstFrameMs = MsBetween(program_->Started(), Clock::now());

    SleepMs(500);  // start-up is over
    if (options_.idleSeconds > 0) {
      const CpuShare idle = MeasureIdle(pid, server_.Pid(), options_.idleSeconds);
      f.clickCpu = idle.program;
      f.serverClickCpu = idle.server;
    }
    Check();
    if (options_.sweepSeconds > 0) {
      const CpuShare sweep =
          MeasureSweep(client_, options_.screenWidth / 2, options_.screenHeight / 2, pid,
                       server_.Pid(), options_.sweepSeconds);
      f.sweepCpu = sweep.program;
      f.serverSweepCpu = sweep.server;
      Check();
    }
    if (options_.launchOnly) {
      f.peakMib = PeakMib(pid);
      program_->Stop(Ms(1000));
      program_.reset();
      return f;
    }

    // The first set is clicked with the pointer at rest; the second just after each move, when
    // the frame limit may hold the disc back.
    EnterSet(1, kWhite, 30, f.pressAtRestMs);
    EnterSet(4, kMagenta, 3, f.pressAfterMoveMs);
    e2e::RgbImage screen = ScreenAfter(600, "the circle screen");

    if (options_.idleSeconds > 0) {
      SleepMs(300);
      const CpuShare idle = MeasureIdle(pid, server_.Pid(), options_.idleSeconds);
      f.enterCpu = idle.program;
      f.serverEnterCpu = idle.server;
    }
    for (const char* name : {"the nearest pair", "the farthest pair", "the centroids"}) {
      TapEnter();
      screen = NextScreen(screen, name, true);
    }
    Check();
    f.peakMib = PeakMib(pid);
    TapEnter();
    const auto code = program_->WaitExit(Ms(5000));
    if (!code) Fail("it did not exit within 5 s of the last Enter");
    if (*code != 0) Fail("it ended with exit code " + std::to_string(*code));
    program_.reset();
    return f;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    const std::string said = program_->Stderr();
    throw std::runtime_error(options_.program + ": " + what +
                             (said.empty() ? "" : "; it said: " + said));
  }

  void Check() {
    if (const auto code = program_->WaitExit(Ms(0))) {
      Fail("it ended early, exit code " + std::to_string(*code));
    }
  }

  void WaitForPointer(int x, int y) {
    if (!WaitFor([&] { return probe_.Shows(PointerAt(x, y)); }, 3000, 1)) {
      Check();
      Fail("its pointer did not show at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
  }

  // Clicks points into one set, in the middles of one row of grid cells, then right-clicks.
  void EnterSet(int row, uint32_t colour, double stillMs, std::vector<double>& pressToDisc) {
    const int y = 55 + 50 * row;
    int x = 0;
    for (int k = 0; k < options_.clicks; ++k) {
      x = 55 + 50 * k;
      probe_.MovePointerTo(x, y);
      WaitForPointer(x, y);
      SleepMs(stillMs);
      const auto press = Clock::now();
      client_.Button(1, true);
      const std::vector<ScreenPixel> disc = {{x - 1, y - 1, colour}};
      if (!WaitFor([&] { return probe_.Shows(disc); }, 2000, 0.1)) {
        Check();
        Fail("the disc at (" + std::to_string(x) + ", " + std::to_string(y) + ") did not show");
      }
      pressToDisc.push_back(MsBetween(press, Clock::now()));
      SleepMs(std::max(0.0, 60 - MsBetween(press, Clock::now())));
      client_.Button(1, false);
    }
    // The pointer is back once the wait after the last point is over.
    if (x > 0) WaitForPointer(x, y);
    SleepMs(30);
    client_.Button(3, true);
    SleepMs(60);
    client_.Button(3, false);
  }

  e2e::RgbImage Picture() {
    probe_.Track(program_->Pid());
    std::optional<e2e::RgbImage> picture = probe_.Picture();
    if (!picture) Fail("its window could not be read");
    return std::move(*picture);
  }

  // Waits for the window to change from before, then to hold still for 100 ms. A screen that
  // may look like the one before (the nearest pair is the farthest when each set holds one
  // point) is taken as shown after a second without change.
  e2e::RgbImage NextScreen(const e2e::RgbImage& before, const std::string& name,
                           bool maySeemSame = false) {
    e2e::RgbImage now = before;
    if (!WaitFor([&] { return (now = Picture()) != before; }, maySeemSame ? 1000 : 5000, 5)) {
      Check();
      if (maySeemSame) return before;
      Fail(name + " did not show");
    }
    for (;;) {
      SleepMs(100);
      e2e::RgbImage later = Picture();
      if (later == now) return now;
      now = std::move(later);
    }
  }

  // The screen that follows a wait of waitMs begun by the last input, told from the picture
  // early in the wait.
  e2e::RgbImage ScreenAfter(int waitMs, const std::string& name) {
    SleepMs(std::min(100, waitMs / 2));
    return NextScreen(Picture(), name);
  }

  void TapEnter() {
    client_.Key(XK_Return, true);
    SleepMs(20);
    client_.Key(XK_Return, false);
  }

  XClient& client_;
  WindowProbe& probe_;
  XServer& server_;
  const Options& options_;
  std::unique_ptr<Child> program_;
};

struct Stats {
  double median;
  double min;
  double max;
};

Stats StatsOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

void PrintRow(const char* figure, std::vector<double> values, int decimals, const char* goal,
              double limit) {
  const Stats s = StatsOf(std::move(values));
  std::string verdict;
  if (limit > 0) verdict = s.median < limit ? " (met)" : " (MISSED)";
  std::printf("| %s | %.*f | %.*f | %.*f | %s%s |\n", figure, decimals, s.median, decimals, s.min,
              decimals, s.max, goal, verdict.c_str());
}

template <typename Get>
std::vector<double> Column(const std::vector<RunFigures>& runs, Get get) {
  std::vector<double> v;
  for (const RunFigures& r : runs) v.push_back(get(r));
  return v;
}

void Report(const Options& options, const std::vector<RunFigures>& runs) {
  std::string command = options.program;
  for (const std::string& a : options.args) command += " " + a;
  std::printf("\n%s%s%s under Xvfb %dx%dx24: %d runs", options.label.c_str(),
              options.label.empty() ? "" : ": ", command.c_str(), options.screenWidth,
              options.screenHeight, options.runs);
  if (options.launchOnly) {
    std::printf(", start only\n");
  } else {
    std::printf(", %d + %d clicks each\n", options.clicks, options.clicks);
  }
  for (const std::string& e : options.env) std::printf("  with %s\n", e.c_str());
  std::printf("\n| figure | median | min | max | goal |\n|---|---|---|---|---|\n");
  PrintRow("launch to window mapped, ms", Column(runs, [](auto& r) { return r.mappedMs; }), 1, "",
           0);
  PrintRow("launch to first frame, ms", Column(runs, [](auto& r) { return r.firstFrameMs; }), 1,
           "< 30", 30);
  if (options.idleSeconds > 0) {
    PrintRow(options.launchOnly ? "CPU idle after the start, % of a core"
                                : "CPU waiting for a click, % of a core",
             Column(runs, [](auto& r) { return r.clickCpu; }), 3, "< 0.3", 0.3);
    PrintRow("X server CPU meanwhile, %", Column(runs, [](auto& r) { return r.serverClickCpu; }), 3,
             "", 0);
    if (!options.launchOnly) {
      PrintRow("CPU waiting for Enter, % of a core",
               Column(runs, [](auto& r) { return r.enterCpu; }), 3, "< 0.3", 0.3);
      PrintRow("X server CPU meanwhile, %", Column(runs, [](auto& r) { return r.serverEnterCpu; }),
               3, "", 0);
    }
  }
  if (options.sweepSeconds > 0) {
    PrintRow(options.launchOnly ? "CPU while the pointer sweeps over the window, % of a core"
                                : "CPU while the pointer sweeps over the entry, % of a core",
             Column(runs, [](auto& r) { return r.sweepCpu; }), 2, "", 0);
    PrintRow("X server CPU meanwhile, %", Column(runs, [](auto& r) { return r.serverSweepCpu; }), 2,
             "", 0);
  }
  PrintRow(options.launchOnly ? "peak resident memory after the start, MiB"
                              : "peak resident memory over the session, MiB",
           Column(runs, [](auto& r) { return r.peakMib; }), 1, "< 16", 16);
  if (options.launchOnly) return;
  using Series = std::vector<double> RunFigures::*;
  const auto presses = [&](Series which, const char* name) {
    std::vector<double> all;
    for (const RunFigures& r : runs) all.insert(all.end(), (r.*which).begin(), (r.*which).end());
    const std::string row = "press to disc in the window, " + std::string(name) + ", ms (" +
                            std::to_string(all.size()) + ")";
    PrintRow(row.c_str(), all, 2, "< 17", 17);
  };
  presses(&RunFigures::pressAtRestMs, "pointer at rest");
  presses(&RunFigures::pressAfterMoveMs, "just after a move");
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--program PATH [--arg ARG]...] [--launch-only | --any-picture]\n"
               "          [--runs N]\n"
               "          [--clicks N] [--idle-seconds S] [--sweep-seconds S] [--screen WxH]\n"
               "          [--env NAME=value]...\n"
               "          [--label TEXT]\n",
               self);
  return 2;
}

int Main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--launch-only") {
      options.launchOnly = true;
      continue;
    }
    if (arg == "--any-picture") {
      options.anyPicture = true;
      options.launchOnly = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(argv[0]);
    const std::string value = argv[++i];
    if (arg == "--program") {
      options.program = std::filesystem::absolute(value).lexically_normal().string();
    } else if (arg == "--runs") {
      options.runs = std::max(1, std::stoi(value));
    } else if (arg == "--clicks") {
      options.clicks = std::clamp(std::stoi(value), 1, kMaxClicks);
    } else if (arg == "--idle-seconds") {
      options.idleSeconds = std::stod(value);
    } else if (arg == "--sweep-seconds") {
      options.sweepSeconds = std::stod(value);
    } else if (arg == "--screen") {
      if (std::sscanf(value.c_str(), "%dx%d", &options.screenWidth, &options.screenHeight) != 2 ||
          options.screenWidth < 640 || options.screenHeight < 480) {
        return Usage(argv[0]);
      }
    } else if (arg == "--arg") {
      options.args.push_back(value);
    } else if (arg == "--env") {
      options.env.push_back(value);
    } else if (arg == "--label") {
      options.label = value;
    } else {
      return Usage(argv[0]);
    }
  }
  if (access(options.program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: no such program: %s\n", argv[0], options.program.c_str());
    return 2;
  }
  try {
    XServer server(options.screenWidth, options.screenHeight);
    XClient client(server.DisplayName());
    WindowWatch watch(client);
    WindowProbe probe(client, watch);
    std::vector<RunFigures> runs;
    for (int r = 0; r < options.runs; ++r) {
      runs.push_back(Run(client, probe, server, options).Measure());
      const RunFigures& f = runs.back();
      std::fprintf(stderr, "run %d: first frame %.1f ms, idle CPU %.3f %%", r + 1, f.firstFrameMs,
                   f.clickCpu);
      if (!options.launchOnly) std::fprintf(stderr, ", at Enter %.3f %%", f.enterCpu);
      std::fprintf(stderr, "\n");
    }
    Report(options, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace twosets::bench

int main(int argc, char** argv) { return twosets::bench::Main(argc, argv); }
