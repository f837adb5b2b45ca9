// twosets-xbench: the real twosets in a private Xvfb, driven by XTest, timed from outside: launch
// to first frame, CPU while it waits for a click and for Enter, peak memory, press to disc.
#include <X11/keysym.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "x_probe.h"

namespace twosets::bench {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x555555;
constexpr uint32_t kMagenta = 0xAA00AA;
constexpr int kMaxClicks = 11;

struct Options {
  std::string program = TWOSETS_PROGRAM;
  std::vector<std::string> args;
  std::vector<std::string> env;
  bool launchOnly = false;  // only the start: first frame, idle CPU, memory
  int runs = 5;
  int clicks = 5;  // in each set
  double idleSeconds = 5;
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
  double peakMib = 0;
  std::vector<double> pressAtRestMs;     // the pointer still for 30 ms before the press
  std::vector<double> pressAfterMoveMs;  // pressed 3 ms after the moved pointer was shown
};

// The plot frame: both axes white, grid lines grey.
const std::vector<ScreenPixel> kPlotFrame = {
    {300, 29, kWhite}, {29, 300, kWhite}, {80, 200, kGrey}, {200, 130, kGrey}};

// Pixels of the device's pointer image with its hot spot at (x, y), clear of the disc there.
std::vector<ScreenPixel> PointerAt(int x, int y) {
  return {{x + 4, y + 8, kWhite}, {x + 2, y + 5, kWhite}};
}

// Polls until ready() holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& ready, double timeoutMs, double stepMs) {
  const auto start = Clock::now();
  for (;;) {
    if (ready()) return true;
    if (MsBetween(start, Clock::now()) > timeoutMs) return false;
    SleepMs(stepMs);
  }
}

// CPU used over some seconds by the program and by the X server, each as % of one core.
struct CpuShare {
  double program;
  double server;
};
CpuShare MeasureIdle(pid_t program, pid_t server, double seconds) {
  const int64_t p0 = CpuTimeNs(program);
  const int64_t s0 = CpuTimeNs(server);
  const auto t0 = Clock::now();
  SleepMs(seconds * 1000);
  const int64_t p1 = CpuTimeNs(program);
  const int64_t s1 = CpuTimeNs(server);
  const double wallNs = MsBetween(t0, Clock::now()) * 1e6;
  return {100.0 * static_cast<double>(p1 - p0) / wallNs,
          100.0 * static_cast<double>(s1 - s0) / wallNs};
}

class Run {
 public:
  Run(XProbe& probe, const Xvfb& server, const Options& options, const std::string& log)
      : probe_(probe), server_(server), options_(options), log_(log) {}

  RunFigures Measure() {
    RunFigures f;
    probe_.Forget();
    // The middle of the desktop: inside the window once it opens.
    probe_.WarpRoot(options_.screenWidth / 2, options_.screenHeight / 2);
    std::vector<std::string> env = options_.env;
    env.push_back("DISPLAY=" + server_.DisplayName());
    std::vector<std::string> argv = {options_.program};
    argv.insert(argv.end(), options_.args.begin(), options_.args.end());
    program_.emplace(argv, env, log_);
    const pid_t pid = program_->Pid();

    bool mapped = false;
    const bool framed = WaitFor(
        [&] {
          probe_.Track(pid);
          if (probe_.HasWindow() != mapped) {
            mapped = probe_.HasWindow();
            if (mapped) f.mappedMs = MsBetween(program_->Started(), Clock::now());
          }
          if (mapped && probe_.Shows(kPlotFrame)) return true;
          Check();
          return false;
        },
        10000, 0.25);
    if (!framed) Fail("the plot frame did not appear within 10 s");
    f.firstFrameMs = MsBetween(program_->Started(), Clock::now());

    SleepMs(500);  // start-up is over
    if (options_.idleSeconds > 0) {
      const CpuShare idle = MeasureIdle(pid, server_.Pid(), options_.idleSeconds);
      f.clickCpu = idle.program;
      f.serverClickCpu = idle.server;
    }
    Check();
    if (options_.launchOnly) {
      f.peakMib = static_cast<double>(PeakResidentKib(pid)) / 1024.0;
      program_.reset();
      return f;
    }

    // The first set is clicked with the pointer at rest; the second just after each move, when
    // the frame limit may hold the disc back.
    EnterSet(1, kWhite, 30, f.pressAtRestMs);
    EnterSet(4, kMagenta, 3, f.pressAfterMoveMs);
    uint64_t screen = ScreenAfter(600, "the circle screen");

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
    f.peakMib = static_cast<double>(PeakResidentKib(pid)) / 1024.0;
    TapEnter();
    const auto code = program_->WaitExit(5000);
    if (!code) Fail("it did not exit within 5 s of the last Enter");
    if (*code != 0) Fail("it ended with exit code " + std::to_string(*code));
    program_.reset();
    return f;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(options_.program + ": " + what + " (its output: " + log_ + ")");
  }

  void Check() {
    if (const auto code = program_->WaitExit(0)) {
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
      probe_.Button(1, true);
      const std::vector<ScreenPixel> disc = {{x - 1, y - 1, colour}};
      if (!WaitFor([&] { return probe_.Shows(disc); }, 2000, 0.1)) {
        Check();
        Fail("the disc at (" + std::to_string(x) + ", " + std::to_string(y) + ") did not show");
      }
      pressToDisc.push_back(MsBetween(press, Clock::now()));
      SleepMs(std::max(0.0, 60 - MsBetween(press, Clock::now())));
      probe_.Button(1, false);
    }
    // The pointer is back once the wait after the last point is over.
    if (x > 0) WaitForPointer(x, y);
    SleepMs(30);
    probe_.Button(3, true);
    SleepMs(60);
    probe_.Button(3, false);
  }

  uint64_t Checksum() {
    probe_.Track(program_->Pid());
    const auto sum = probe_.Checksum();
    if (!sum) Fail("its window could not be read");
    return *sum;
  }

  // Waits for the window to change from before, then to hold still for 100 ms. A screen that
  // may look like the one before (the nearest pair is the farthest when each set holds one
  // point) is taken as shown after a second without change.
  uint64_t NextScreen(uint64_t before, const std::string& name, bool maySeemSame = false) {
    uint64_t now = before;
    if (!WaitFor([&] { return (now = Checksum()) != before; }, maySeemSame ? 1000 : 5000, 5)) {
      Check();
      if (maySeemSame) return before;
      Fail(name + " did not show");
    }
    for (;;) {
      SleepMs(100);
      const uint64_t later = Checksum();
      if (later == now) return now;
      now = later;
    }
  }

  // The screen that follows a wait of waitMs begun by the last input, told from the picture
  // early in the wait.
  uint64_t ScreenAfter(int waitMs, const std::string& name) {
    SleepMs(std::min(100, waitMs / 2));
    return NextScreen(Checksum(), name);
  }

  void TapEnter() {
    probe_.Key(XK_Return, true);
    SleepMs(20);
    probe_.Key(XK_Return, false);
  }

  XProbe& probe_;
  const Xvfb& server_;
  const Options& options_;
  std::string log_;
  std::optional<Process> program_;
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
  PrintRow(options.launchOnly ? "peak resident memory after the start, MiB"
                              : "peak resident memory over the session, MiB",
           Column(runs, [](auto& r) { return r.peakMib; }), 1, "< 16", 16);
  if (options.launchOnly) return;
  const auto presses = [&](std::vector<double> RunFigures::*which, const char* name) {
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
               "usage: %s [--program PATH [--arg ARG]...] [--launch-only] [--runs N]\n"
               "          [--clicks N] [--idle-seconds S] [--screen WxH] [--env NAME=value]...\n"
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
  char dirTemplate[] = "/tmp/twosets-xbench.XXXXXX";
  if (mkdtemp(dirTemplate) == nullptr) return 1;
  const std::string dir = dirTemplate;
  int status = 0;
  try {
    Xvfb server(options.screenWidth, options.screenHeight, dir + "/xvfb.log");
    XProbe probe(server.DisplayName());
    std::vector<RunFigures> runs;
    for (int r = 0; r < options.runs; ++r) {
      const std::string log = dir + "/twosets-" + std::to_string(r + 1) + ".log";
      runs.push_back(Run(probe, server, options, log).Measure());
      const RunFigures& f = runs.back();
      std::fprintf(stderr, "run %d: first frame %.1f ms, idle CPU %.3f %%", r + 1, f.firstFrameMs,
                   f.clickCpu);
      if (!options.launchOnly) std::fprintf(stderr, ", at Enter %.3f %%", f.enterCpu);
      std::fprintf(stderr, "\n");
    }
    Report(options, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    status = 1;
  }
  // The logs are kept when something failed, for the message that names them.
  if (status == 0) std::filesystem::remove_all(dir);
  return status;
}

}  // namespace
}  // namespace twosets::bench

int main(int argc, char** argv) { return twosets::bench::Main(argc, argv); }
