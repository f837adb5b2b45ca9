// A run of the real twosets in a private X server, driven by real input, with every action also
// written into a replay script, and every screen compared with what twosets-replay renders.
#include "session.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "devices/common/sharp_scale.h"
#include "devices/common/window_device.h"
#include "harness/image_diff.h"
#include "harness/png_file.h"
#include "platform/video_memory.h"
#include "progress/phase_title.h"
#include "screen/plot_frame.h"

namespace twosets::e2e {
namespace {

namespace fs = std::filesystem;

// Drives the real program in a private X server and keeps a replay script in step with it. Input
// goes to the window as X events, is recorded as script text and, for most pointer actions, is
// followed by a wait for something visible that shows the program took it. Before an action that
// leaves a screen, the script so far is replayed and its picture, scaled as the window scales it,
// is compared with the window. phase_ holds the progress expected of the program and decides which
// waits and checks apply. An expectation that is not met throws through Fail.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A variable that is set but empty counts as unset, so the built-in value still applies.
std::string FromEnvironment(const char* name, const char* builtIn) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : builtIn;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// Keeps the end of a long text, where a failing program's last messages are: 2500 characters
// become "..." and the last 2000.
std::string Tail(const std::string& text, size_t max = 2000) {
  return text.size() <= max ? text : "..." + text.substr(text.size() - max);
}

}  // namespace

std::string ProgramPath() {
  return FromEnvironment("TWOSETS_E2E_PROGRAM", TWOSETS_E2E_PROGRAM_PATH);
}
std::string ReplayPath() { return FromEnvironment("TWOSETS_E2E_REPLAY", TWOSETS_E2E_REPLAY_PATH); }

ChildOptions ProgramOptions(const std::string& display, const std::string& shellBefore) {
  ChildOptions options;
  options.argv = {ProgramPath()};
  // exec keeps the process id: the shell becomes the program.
  if (!shellBefore.empty())
    options.argv = {"sh", "-c", shellBefore + "\nexec \"$0\" \"$@\"", ProgramPath()};
  // Left in place, these could make SDL choose Wayland or another driver instead of the X display
  // given here.
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // With no display given, DISPLAY is removed rather than left alone, so that the program cannot
  // reach the desktop the tests were started from.
  if (display.empty()) {
    options.unsetEnv.push_back("DISPLAY");
  } else {
    options.setEnv.push_back("DISPLAY=" + display);
  }
  const char* lsan = std::getenv("LSAN_OPTIONS");
  std::string suppressions = std::string("suppressions=") + TWOSETS_E2E_LSAN_SUPPRESSIONS;
  // The caller's own options are kept and the suppressions follow them after a colon, the
  // separator between sanitizer options.
  if (lsan != nullptr && *lsan != '\0') suppressions = std::string(lsan) + ":" + suppressions;
  options.setEnv.push_back("LSAN_OPTIONS=" + suppressions + ":print_suppressions=0");
  return options;
}

std::string ArtifactDir(const std::string& testName) {
  const std::string dir =
      FromEnvironment("TWOSETS_E2E_ARTIFACTS", TWOSETS_E2E_ARTIFACTS) + "/" + testName;
  // What an earlier run left goes first. A second call with the same name therefore wipes the
  // first one's files, so sessions that run side by side need different names.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Writes the script into dir, replays it with dir as the place for its pictures and waits up to 30
// s. A replay that does not end is reported in the result, as exit code -1 and a line added to its
// stderr text, not by an exception.
ReplayResult RunReplay(const std::string& script, const std::string& dir) {
  fs::create_directories(dir);
  WriteFile(dir + "/script.txt", script);
  ChildOptions options;
  options.argv = {ReplayPath(), dir + "/script.txt", "--out", dir};
  Child replay(options);
  ReplayResult result;
  result.dir = dir;
  const std::optional<int> code = replay.WaitExit(Ms(30000));
  result.exitCode = code.value_or(-1);
  result.stdoutText = replay.Stdout();
  result.stderrText = replay.Stderr();
  if (!code) result.stderrText += "\n(twosets-replay did not end within 30 s)";
  return result;
}

PictureLayout LayoutFor(int windowWidth, int windowHeight, bool wholeScalesOnly) {
  return ChooseLayout(windowWidth, windowHeight, wholeScalesOnly);
}

Rect WindowRect(const PictureLayout& layout, const Rect& r, int windowWidth, int windowHeight) {
  const SpaceRect b =
      ScaledBounds(layout, {r.x, r.y, r.width, r.height}, windowWidth, windowHeight);
  return {b.x, b.y, b.w, b.h};
}

// Rounds s * size / screenSize up, which gives the first window pixel that begins at or after the
// start of screen pixel s. With 640 screen pixels drawn 960 wide, s = 1 gives (960 + 639) / 640 =
// 2 and s = 2 gives (1920 + 639) / 640 = 3. The product is taken in 64 bits so that it cannot
// overflow an int.
int WindowPixel(int s, int size, int screenSize, int offset) {
  return offset + static_cast<int>((int64_t{s} * size + screenSize - 1) / screenSize);
}

// Starts from an all-black window, so that what lies outside the picture stays black, and runs
// ScaleToSpace over the whole screen to get the picture a window of this size should show.
RgbImage PictureInWindow(const RgbImage& screen, int windowWidth, int windowHeight,
                         bool wholeScalesOnly) {
  const PictureLayout layout = LayoutFor(windowWidth, windowHeight, wholeScalesOnly);
  std::vector<uint32_t> pixels(static_cast<size_t>(windowWidth) * windowHeight, kBlack);
  const ScreenRowSource source = [&screen](int y, int x0, int x1, uint32_t* out) {
    for (int x = x0; x < x1; ++x) *out++ = screen.At(x, y);
  };
  ScaleToSpace(layout, {0, 0, kScreenWidth, kScreenHeight}, source, pixels.data(), windowWidth,
               windowWidth, windowHeight);
  RgbImage window(windowWidth, windowHeight, kBlack);
  for (int y = 0; y < windowHeight; ++y) {
    for (int x = 0; x < windowWidth; ++x) {
      // Drops the top byte, so that only the colour takes part in a comparison.
      window.Set(x, y, pixels[static_cast<size_t>(y) * windowWidth + x] & 0xFFFFFF);
    }
  }
  return window;
}

// Reads one window pixel for each screen pixel, the one WindowPixel picks; a screen pixel that
// falls outside the window keeps the new image's colour. Where the picture is smaller than the
// screen, neighbouring screen pixels read the same window pixel, so this does not undo
// PictureInWindow exactly.
RgbImage ScreenFromWindow(const RgbImage& window, bool wholeScalesOnly) {
  const PictureLayout layout = LayoutFor(window.width, window.height, wholeScalesOnly);
  RgbImage screen(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const int wy = WindowPixel(y, layout.height, kScreenHeight, layout.offsetY);
    for (int x = 0; x < kScreenWidth; ++x) {
      const int wx = WindowPixel(x, layout.width, kScreenWidth, layout.offsetX);
      if (wx >= 0 && wy >= 0 && wx < window.width && wy < window.height) {
        screen.Set(x, y, window.At(wx, wy));
      }
    }
  }
  return screen;
}

// Compares the pointer only at image pixels that lie wholly inside one screen pixel, since one
// across a boundary may hold a mixture of two colours. The first mismatch gives false, and so does
// a pointer of which no pixel could be looked at, so an unreadable place is not taken for a shown
// pointer.
bool PointerShownIn(const RgbImage& image, const PictureLayout& layout, int x, int y) {
  // The image pixel that lies wholly inside screen pixel s on an axis, if any.
  const auto solid = [](int s, int size, int screenSize, int offset) -> std::optional<int> {
    const int d = WindowPixel(s, size, screenSize, 0);
    // Pixel d must end no later than screen pixel s does. With 640 drawn 800 wide, s = 0 gives d =
    // 0 and 640 <= 800, so it is solid; s = 1 gives d = 2 and 3 * 640 = 1920 > 2 * 800 = 1600, so
    // there is none.
    if (int64_t{d + 1} * screenSize > int64_t{s + 1} * size) return std::nullopt;
    return offset + d;
  };
  int looked = 0;
  for (int row = 0; row < kPointerHeight; ++row) {
    const std::optional<int> iy = solid(y + row, layout.height, kScreenHeight, layout.offsetY);
    for (int column = 0; column < kPointerWidth; ++column) {
      const char p = kPointerImage[row][column];
      const std::optional<int> ix = solid(x + column, layout.width, kScreenWidth, layout.offsetX);
      if (p == ' ' || !ix || !iy || *ix < 0 || *iy < 0 || *ix >= image.width ||
          *iy >= image.height) {
        continue;
      }
      ++looked;
      // In the pointer image X is black, a space is left undrawn and any other character is white.
      if (image.At(*ix, *iy) != (p == 'X' ? kBlack : kWhite)) return false;
    }
  }
  return looked > 0;
}

// The device's own pointer image, so that a changed image needs no change here.
bool PointerShownAt(const RgbImage& image, int x, int y, int scale) {
  for (int row = 0; row < kPointerHeight; ++row) {
    for (int column = 0; column < kPointerWidth; ++column) {
      const char p = kPointerImage[row][column];
      // Takes the first image pixel of each scaled square and adds no offset, so the picture has
      // to begin at the image's corner.
      const int ix = (x + column) * scale;
      const int iy = (y + row) * scale;
      if (p == ' ' || ix < 0 || iy < 0 || ix >= image.width || iy >= image.height) continue;
      if (image.At(ix, iy) != (p == 'X' ? kBlack : kWhite)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

Session::Session(std::string testName) : Session(std::move(testName), Options{}) {}

// Brings the parts up in the order they need each other: the server, a window manager to receive
// the window, the connection, then the program. It returns once the window is there at its opening
// size with focus requested and the pointer placed; otherwise it throws. The artifact directory is
// made from name_, so name_ has to be initialised before dir_.
Session::Session(std::string testName, Options options)
    : name_(std::move(testName)), options_(options), dir_(ArtifactDir(name_)) {
  server_ = std::make_unique<XServer>(options_.screenWidth, options_.screenHeight, kPatience,
                                      options_.screenDepth);
  if (options_.windowManager && options_.openbox) {
    openbox_ = std::make_unique<Openbox>(server_->DisplayName());
  } else if (options_.windowManager) {
    windowManager_ = std::make_unique<WindowManager>(server_->DisplayName());
  }
  client_ = std::make_unique<XClient>(server_->DisplayName());
  ChildOptions program = ProgramOptions(server_->DisplayName(), options_.shellBefore);
  program.argv.insert(program.argv.end(), options_.arguments.begin(), options_.arguments.end());
  program.setEnv.insert(program.setEnv.end(), options_.environment.begin(),
                        options_.environment.end());
  program_ = std::make_unique<Child>(program);
  const std::optional<WindowId> window =
      client_->WaitForWindow("TwoSets", options_.window, [this] { return program_->Running(); });
  if (!window) Fail("expected a viewable window titled \"TwoSets\"; none appeared");
  window_ = *window;
  const std::optional<WindowGeometry> g = client_->Geometry(window_);
  const PictureLayout opening = LayoutFor(options_.screenWidth, options_.screenHeight);
  // The size is read once and not waited for, so the window must already have it when it becomes
  // viewable. It has to equal the picture's own size, with no black border.
  if (!g || g->width != opening.width || g->height != opening.height) {
    Fail("expected the window sized by the scaling rule on the " +
         std::to_string(options_.screenWidth) + "x" + std::to_string(options_.screenHeight) +
         " desktop, " + std::to_string(opening.width) + "x" + std::to_string(opening.height) +
         "; it is " + (g ? std::to_string(g->width) + "x" + std::to_string(g->height) : "gone"));
  }
  client_->Focus(window_);
  // The program's driver starts in the middle of the screen; so does the real pointer.
  PlacePointer(pointerX_, pointerY_);
}

// The members go in reverse order: the program (killed by its pid if still running), the
// connection, the window manager, the server.
Session::~Session() = default;

// For an action that can be read in one way only: the line as meant is also its single way.
void Session::Record(const UserAction& action) {
  const std::string line = FormatAction(action) + "\n";
  script_.push_back({line, {line}});
}

// The program's poll after its 300 ms wait comes no sooner than 300 ms after the press reached
// the server, so a release that arrived within 300 ms of it adds no point, and each further
// 300 ms may add one.
constexpr int kPointWaitMs = 300;
// More ways than this, and the session would replay too long to tell them apart.
constexpr size_t kMostWays = 64;

// Records a press by the time it was really down, with one way for each number of points it may
// have added. A click held 650 ms may have added up to 650 / 300 = 2 more, so its ways are the
// line alone, with one further click and with two. A hold of 650 ms already means those 2, so a
// measured 700 ms leaves it with one way.
void Session::RecordPress(const UserAction& action, Ms held) {
  const std::string line = FormatAction(action) + "\n";
  Step step{line, {line}};
  const std::string again = FormatAction({.verb = UserVerb::kClick, .x = action.x, .y = action.y});
  const int meant = action.verb == UserVerb::kHold ? action.ms / kPointWaitMs : 0;
  std::string more;
  for (int extra = 1; extra <= static_cast<int>(held.count()) / kPointWaitMs - meant; ++extra) {
    more += again + "\n";
    step.ways.push_back(step.ways.front() + more);
  }
  script_.push_back(std::move(step));
  // The number of whole scripts is the product of the steps' ways. Six doubtful presses of two
  // ways each give 64, which is still accepted; a seventh gives 128 and fails.
  size_t ways = 1;
  for (const Step& each : script_) ways *= each.ways.size();
  if (ways > kMostWays) {
    Fail("the machine held the harness's button down too long on too many presses (the last " +
         std::to_string(held.count()) + " ms) for the window to tell what the program took");
  }
}

// Joins the lines as they were meant, whatever other ways are open and whichever Settle has kept.
std::string Session::Script() const {
  std::string text;
  for (const Step& step : script_) text += step.meant;
  return text;
}

// Builds every combination of the steps' ways. Two steps with the ways a, b and c, d give ac, bc,
// ad, bd, in that order, and Settle depends on it. Index 0 takes the first way of each step.
std::vector<std::string> Session::Scripts() const {
  std::vector<std::string> scripts{""};
  for (const Step& step : script_) {
    std::vector<std::string> longer;
    for (const std::string& way : step.ways) {
      for (const std::string& before : scripts) longer.push_back(before + way);
    }
    scripts = std::move(longer);
  }
  return scripts;
}

// Keeps the one way of each step that script number way was made of, so that later checks do not
// multiply doubts already resolved. With steps of 2 and 3 ways, number 3 gives 3 % 2 = 1, then 3 /
// 2 = 1 and 1 % 3 = 1: the second way of both.
void Session::Settle(size_t way) {
  // The same order as Scripts(): the first step's ways vary fastest.
  for (Step& step : script_) {
    const size_t n = step.ways.size();
    step.ways = {step.ways[way % n]};
    way /= n;
  }
}

// Hands an action to the method that both performs and records it. The verbs that cannot be acted
// out end in Fail, which throws, so control does not run from one group of cases into the next.
void Session::Do(const UserAction& action) {
  switch (action.verb) {
    case UserVerb::kClick:
      return Click(action.x, action.y);
    case UserVerb::kHold:
      return Hold(action.x, action.y, action.ms);
    case UserVerb::kBoth:
      return Both(action.x, action.y);
    case UserVerb::kRightClick:
      return RightClick();
    case UserVerb::kMove:
      return Move(action.x, action.y);
    case UserVerb::kType:
      return Type(action.text);
    case UserVerb::kEnter:
      return Enter();
    case UserVerb::kBackspace:
      return Backspace();
    case UserVerb::kEscape:
      return Escape();
    case UserVerb::kBreak:
      return Break();
    case UserVerb::kClose:
      return Close();
    case UserVerb::kWait:
      return Wait(action.ms);
    case UserVerb::kRightHold:
    case UserVerb::kFailRead:
    case UserVerb::kInterrupt:
    case UserVerb::kDisconnect:
      Fail("\"" + FormatAction(action) + "\" cannot be replayed, so the session cannot check it");
    case UserVerb::kButtons:
      Fail("\"" + FormatAction(action) + "\" is not acted out: the session acts whole clicks");
  }
}

// The checks look for the pointer within the program's limits, even when the hand was sent beyond
// them; pointerX_ itself keeps the position asked for.
int Session::PointerX() const { return std::clamp<int>(pointerX_, kPointerLeft, kPointerRight); }
int Session::PointerY() const { return std::clamp<int>(pointerY_, kPointerTop, kPointerBottom); }

// Varies the length of presses yet repeats it from run to run: 60, 83, 106, then 60 + 69 % 61 = 68
// ms. The result stays within 60 to 120 ms, well below the 300 ms after which a held button adds
// another point.
Ms Session::PressMs() { return Ms(60 + (presses_++ * 23) % 61); }

// Reads only the small area where a new point's number appears, mapped at the window's present
// size. Two such pictures tell something only if the window kept its size and the pointer its
// place between them.
std::optional<RgbImage> Session::CaptureLabel() {
  const std::optional<WindowGeometry> g = client_->Geometry(window_);
  if (!g) return std::nullopt;
  const PictureLayout layout = LayoutFor(g->width, g->height, wholeScalesOnly_);
  // The number is drawn up and to the right of the point's disc, three digits at most.
  const Rect label =
      WindowRect(layout, {PointerX() + 2, PointerY() - 10, 3 * 8, 8}, g->width, g->height);
  return client_->Capture(window_, label);
}

// Takes any change in the label's area as the sign that a point was added. The caller's label is
// replaced by the new picture, so that the next call waits for a further change, as a hold needs
// for its second and later points. Without a first picture no change can be seen, and the wait
// ends in Fail.
void Session::WaitPointTaken(std::optional<RgbImage>& label, std::string_view why) {
  std::optional<RgbImage> now;
  const bool changed = WaitUntil(
      [&] {
        now = CaptureLabel();
        return (now && label && !(*now == *label)) || !program_->Running();
      },
      options_.ready, Ms(1));
  if (changed && program_->Running()) {
    label = now;
    return;
  }
  Fail("expected the point's number drawn at (" + std::to_string(PointerX() + 2) + ", " +
       std::to_string(PointerY() - 10) + ") (" + std::string(why) + "); " +
       (program_->Running() ? "the window did not change there within the deadline"
                            : "the program ended"));
}

// Presses and releases the left button and returns how long it was down by the clock, for
// RecordPress to judge. The label is captured before the press, because afterwards the new point
// might already be in the picture and no change would follow.
Ms Session::PressLeft(Ms hold, int points) {
  std::optional<RgbImage> label;
  if (InEntry()) label = CaptureLabel();
  const Clock::time_point pressed = Clock::now();
  client_->Button(1, true);
  // A hold waits for each point it is to add, so that none of them depends on the machine's
  // speed; a click is released after its time, whether or not the program has looked yet.
  if (InEntry() && points > 1) {
    for (int point = 1; point <= points; ++point) {
      WaitPointTaken(label, "the held button adds point " + std::to_string(point));
    }
  }
  // The time spent waiting for points counts towards the hold; if it has used up the whole hold,
  // the sleep is zero.
  SleepFor(std::max(std::chrono::duration_cast<Us>(pressed + hold - Clock::now()), Us(0)));
  client_->Button(1, false);
  client_->Sync();  // the release has reached the server
  const Ms held = std::chrono::duration_cast<Ms>(Clock::now() - pressed);
  // A click's point is waited for after the release, so that the wait does not lengthen the press
  // and add points.
  if (InEntry() && points == 1) WaitPointTaken(label, "the program takes the click");
  return held;
}

void Session::PressRight(bool withLeft) {
  // Right first: a poll between the two presses must not see the left button alone.
  const auto press = [&](bool down) {
    // On the way up the left button goes first, so that here too it is not down alone.
    if (!down && withLeft) client_->Button(1, false);
    client_->Button(3, down);
    if (down && withLeft) client_->Button(1, true);
  };
  if (phase_ == ProgramPhase::kFirstEntry) {
    // Still held when the second set's entry begins, after the first one's 600 ms wait, the
    // button would end that one too; pressed and released together, it never is (the program
    // sees the press and then the release, as it sees a quick click).
    press(true);
    press(false);
    client_->Sync();
    // The phase moves on before the waits, so that both the title asked for and a failure's
    // message belong to the new phase.
    phase_ = ProgramPhase::kSecondEntry;
    WaitTitle(PhaseTitle(phase_), "the first set ends");
    // The title only shows that the set has ended. The pointer shows that the new entry is
    // polling, and the next action relies on that.
    WaitPointer(true, "the second set's entry begins");
    return;
  }
  const Deadline held(PressMs());
  press(true);
  SleepFor(held.Left());
  press(false);
  if (phase_ == ProgramPhase::kSecondEntry) {
    phase_ = ProgramPhase::kCircle;
    WaitTitle(PhaseTitle(phase_), "the second set ends", true);
  }
}

// The wait stops at the title or at the program's end, and only orEnd makes the end acceptable.
// Running is asked again after the wait, so a program that showed the title and then died fails
// too, unless orEnd is given.
void Session::WaitTitle(std::string_view title, std::string_view why, bool orEnd) {
  std::string seen;
  if (WaitUntil(
          [&] {
            seen = client_->Title(window_);
            return seen == title || !program_->Running();
          },
          options_.ready) &&
      (orEnd || program_->Running())) {
    return;
  }
  Fail("expected the title \"" + std::string(title) + "\" (" + std::string(why) + "); " +
       (program_->Running() ? "it reads \"" + seen + "\"" : "the program ended"));
}

std::optional<RgbImage> Session::CaptureScreen() {
  const std::optional<RgbImage> window = client_->Capture(window_);
  if (!window) return std::nullopt;
  return ScreenFromWindow(*window, wholeScalesOnly_);
}

// Collects the phase, the script and the program's output, saves the script and throws. Callers go
// on as if a failed check cannot return, so it has to end in the throw. It reads program_, so the
// constructor may call it only after starting the program. The script shown takes the first way of
// each step, which after Settle is the one the window confirmed.
void Session::Fail(const std::string& message) {
  std::ostringstream out;
  out << name_ << ": " << message << "\n  at: " << PhaseName(phase_) << "; the script so far:\n"
      << Scripts().front() << "  the program: " << program_->Describe() << "\n";
  const std::string programOut = program_->Stdout();
  const std::string programErr = program_->Stderr();
  if (!programOut.empty()) out << "  its stdout: " << Tail(programOut) << "\n";
  if (!programErr.empty()) out << "  its stderr: " << Tail(programErr) << "\n";
  out << "  pictures and scripts in " << dir_;
  WriteFile(dir_ + "/script.txt", Scripts().front());
  throw std::runtime_error(out.str());
}

// Waits until the pointer's picture is, or is not, at the expected position. In an entry the
// program shows it while it polls, so the other methods use this as the sign that the next input
// can be sent.
void Session::WaitPointer(bool shown, std::string_view why) {
  // Only the pointer's rectangle is read while waiting: cheap enough to poll every millisecond.
  const auto pointerSeen = [&]() -> std::optional<bool> {
    const std::optional<WindowGeometry> g = client_->Geometry(window_);
    if (!g) return std::nullopt;
    PictureLayout layout = LayoutFor(g->width, g->height, wholeScalesOnly_);
    const Rect area = WindowRect(layout, {PointerX(), PointerY(), kPointerWidth, kPointerHeight},
                                 g->width, g->height);
    const std::optional<RgbImage> part = client_->Capture(window_, area);
    if (!part) return std::nullopt;
    // The capture begins at the area's corner, so the layout is moved by as much: an offset of 100
    // with the area at 340 becomes -240, and positions come out relative to the captured part.
    layout.offsetX -= area.x;
    layout.offsetY -= area.y;
    return PointerShownIn(*part, layout, PointerX(), PointerY());
  };
  const bool ok = WaitUntil(
      [&] {
        // SDL moves the real pointer back to its old spot in the window after a full-screen
        // toggle through the window manager; the hand on the mouse puts it back where it was.
        const std::optional<std::pair<int, int>> real = client_->PointerIn(window_);
        if (shown && real && *real != placed_)
          client_->MovePointer(window_, placed_.first, placed_.second);
        // A window that could not be read gives nullopt, which equals neither true nor false, so
        // the wait goes on.
        return pointerSeen() == shown || !program_->Running();
      },
      options_.ready, Ms(1));
  if (ok && program_->Running()) return;
  const std::optional<RgbImage> seen = CaptureScreen();
  std::string saved;
  if (seen) {
    saved = dir_ + "/" + std::to_string(++checks_) + "-pointer-actual.png";
    WritePng(saved, *seen);
  }
  Fail("expected the pointer " + std::string(shown ? "shown" : "hidden") + " at (" +
       std::to_string(PointerX()) + ", " + std::to_string(PointerY()) + ") (" + std::string(why) +
       "); " +
       (program_->Running() ? "the window did not show it within the deadline"
                            : "the program ended") +
       (saved.empty() ? "" : "; the window showed " + saved));
}

void Session::PlacePointer(int x, int y) {
  const std::optional<WindowGeometry> g = client_->Geometry(window_);
  const PictureLayout layout =
      g ? LayoutFor(g->width, g->height, wholeScalesOnly_) : PictureLayout{};
  // Inside the screen pixel's square: its middle at a whole-number scale, where its area begins
  // at a fit (the pixel that the device maps back to it).
  const int s = layout.wholeScale;
  // A wholeScale of 0 marks a fit. At scale 2 with an offset of 10, x = 100 gives 10 + 200 + 1 =
  // 211, inside the window pixels 210 and 211 that show it. The result is kept because WaitPointer
  // moves the real pointer back to it.
  placed_ = {s != 0 ? layout.offsetX + x * s + s / 2
                    : WindowPixel(x, layout.width, kScreenWidth, layout.offsetX),
             s != 0 ? layout.offsetY + y * s + s / 2
                    : WindowPixel(y, layout.height, kScreenHeight, layout.offsetY)};
  client_->MovePointer(window_, placed_.first, placed_.second);
}

// The expected position is set before the wait, since WaitPointer looks for the pointer there.
// Outside an entry nothing is waited for.
void Session::MoveAndWait(int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  PlacePointer(x, y);
  if (InEntry()) WaitPointer(true, "the program polls at the new position");
}

void Session::WaitViewable(bool viewable, std::string_view why) {
  if (WaitUntil([&] { return client_->Viewable(window_) == viewable; }, options_.ready)) return;
  Fail("expected the window " + std::string(viewable ? "viewable" : "not viewable") + " (" +
       std::string(why) + "); it did not change within the deadline");
}

void Session::Click(int x, int y) {
  MoveAndWait(x, y);
  // PressLeft runs before RecordPress does, because the time it measures decides which ways are
  // recorded.
  RecordPress({.verb = UserVerb::kClick, .x = x, .y = y}, PressLeft(PressMs(), 1));
  if (InEntry()) WaitPointer(true, "the program polls for the next click");
}

// Sends the release straight after the press, so the program may not have polled while the button
// was down. It is recorded as an ordinary click, and PressLeft still expects its point.
void Session::QuickClick(int x, int y) {
  MoveAndWait(x, y);
  RecordPress({.verb = UserVerb::kClick, .x = x, .y = y}, PressLeft(Ms(0), 1));
  if (InEntry()) WaitPointer(true, "the program polls for the next click");
}

// The first point comes with the press and one more after each full 300 ms, so a hold of 450 ms
// waits for 1 + 450 / 300 = 2 points before the button is released.
void Session::Hold(int x, int y, int ms) {
  MoveAndWait(x, y);
  RecordPress({.verb = UserVerb::kHold, .x = x, .y = y, .ms = ms},
              PressLeft(Ms(ms), 1 + ms / kPointWaitMs));
  if (InEntry()) WaitPointer(true, "the program polls for the next click");
}

// The order matters when the second set ends. The action is recorded first, because the replay
// takes the entry's picture only when the set ends; the buttons are pressed last, because the
// window must still show the entry while it is compared.
void Session::Both(int x, int y) {
  MoveAndWait(x, y);
  Record({.verb = UserVerb::kBoth, .x = x, .y = y});
  if (phase_ == ProgramPhase::kSecondEntry) CheckEntry();
  PressRight(true);
}

void Session::RightClick() {
  Record({.verb = UserVerb::kRightClick});
  // As in Both, the entry is compared after the action is recorded and before the button goes
  // down.
  if (phase_ == ProgramPhase::kSecondEntry) CheckEntry();
  PressRight(false);
}

void Session::Move(int x, int y) {
  Record({.verb = UserVerb::kMove, .x = x, .y = y});
  MoveAndWait(x, y);
}

// Works the other way round from Move: it reads where the real pointer is, after the window has
// changed under it, maps that to a screen pixel and records it as a move. placed_ has to take the
// real position as well, or WaitPointer would push the pointer back to the old one.
std::pair<int, int> Session::PointerRests() {
  client_->Sync();
  const std::optional<WindowGeometry> g = client_->Geometry(window_);
  const std::optional<std::pair<int, int>> real = client_->PointerIn(window_);
  if (!g || !real) Fail("the window or the pointer is gone");
  int x = 0;
  int y = 0;
  SpaceToScreen(LayoutFor(g->width, g->height, wholeScalesOnly_), real->first, real->second, x, y);
  Record({.verb = UserVerb::kMove, .x = x, .y = y});
  pointerX_ = x;
  pointerY_ = y;
  placed_ = *real;  // where the hand keeps it
  if (InEntry()) WaitPointer(true, "the window moved under the pointer at rest");
  return {x, y};
}

// The keys are sent without a wait; it is left to the next check to show whether the program took
// them.
void Session::Type(std::string_view text) {
  Record({.verb = UserVerb::kType, .text = std::string(text)});
  client_->TypeText(text);
}

void Session::Backspace() {
  Record({.verb = UserVerb::kBackspace});
  client_->Tap(XK_BackSpace);
}

void Session::Escape() {
  Record({.verb = UserVerb::kEscape});
  client_->Tap(XK_Escape);
}

void Session::Enter() {
  // The screen is compared before the key is recorded, because the replay must run out of input at
  // this very screen, and before the key is sent, because the key leaves it.
  if (!InEntry() && phase_ != ProgramPhase::kClosed) CheckScreen();
  Record({.verb = UserVerb::kEnter});
  client_->Tap(XK_Return);
  // Goes to the next phase by number, so the values of ProgramPhase from kCircle to kClosed must
  // stand in the order of the program's screens. In an entry the phase stays as it is.
  if (phase_ >= ProgramPhase::kCircle && phase_ < ProgramPhase::kClosed) {
    phase_ = static_cast<ProgramPhase>(static_cast<int>(phase_) + 1);
  }
}

void Session::Break() {
  if (!InEntry() && phase_ != ProgramPhase::kClosed) CheckScreen();
  Record({.verb = UserVerb::kBreak});
  client_->Tap(XK_c, {XK_Control_L});
  // Outside an entry the break is taken to end the program. Within one the phase is left alone,
  // and the session goes on from there.
  if (!InEntry()) phase_ = ProgramPhase::kClosed;
}

void Session::Close() {
  if (!InEntry() && phase_ != ProgramPhase::kClosed) CheckScreen();
  Record({.verb = UserVerb::kClose});
  client_->RequestClose(window_);
  // Unlike Break, this ends the session's phases from an entry too, and an entry is not compared
  // first.
  phase_ = ProgramPhase::kClosed;
}

void Session::Wait(int ms) {
  Record({.verb = UserVerb::kWait, .ms = ms});
  SleepFor(Ms(ms));
}

// Sent but not recorded, like F11, DeviceKey and the key of ToggleWholeScales, so the replay's
// script holds nothing of them.
void Session::AltEnter() { client_->Tap(XK_Return, {XK_Alt_L}); }
void Session::F11() { client_->Tap(XK_F11); }

void Session::DeviceKey(unsigned long keysym) { client_->Tap(keysym); }

void Session::ToggleWholeScales() {
  client_->Tap(XK_F9);
  // The flag has to change along with the key, because every later mapping between window and
  // screen takes its layout from it.
  wholeScalesOnly_ = !wholeScalesOnly_;
}

void Session::Resize(int width, int height) {
  // Centres the window: 1000 wide on a desktop of 1400 gives x = 200. A window larger than the
  // desktop starts at 0 rather than at a negative position.
  const int x = std::max(0, (options_.screenWidth - width) / 2);
  const int y = std::max(0, (options_.screenHeight - height) / 2);
  client_->MoveResize(window_, x, y, width, height);
  std::optional<WindowGeometry> g;
  const bool resized = WaitUntil(
      [&] {
        g = client_->Geometry(window_);
        return g && g->width == width && g->height == height;
      },
      options_.ready);
  if (!resized) {
    Fail("expected the window resized to " + std::to_string(width) + "x" + std::to_string(height) +
         "; it is " + (g ? std::to_string(g->width) + "x" + std::to_string(g->height) : "gone"));
  }
  // The real pointer stayed where it was on the desktop; put it back over the same screen pixel.
  PlacePointer(pointerX_, pointerY_);
  if (InEntry()) WaitPointer(true, "the program shows the pointer in the resized window");
}

// The window must be seen to go before the pause begins, or the pause might pass with it still on
// the screen. It must be seen to come back before Focus, since X sets the focus only on a viewable
// window.
void Session::MinimiseAndRestore(int ms) {
  client_->Iconify(window_);
  WaitViewable(false, "minimised");
  SleepFor(Ms(ms));
  client_->Restore(window_);
  WaitViewable(true, "restored");
  client_->Focus(window_);
  PlacePointer(pointerX_, pointerY_);
  if (InEntry()) WaitPointer(true, "the program shows the pointer in the restored window");
}

// Presses the button, takes the focus away while it is down and releases it only then. The program
// must have taken the press before the focus goes, hence the wait for the point. It is recorded as
// a click however long ms is, because the time after the loss is expected to add nothing; only the
// time until then goes to RecordPress. A second window, once opened, is kept for later calls.
void Session::HoldAcrossFocusLoss(int x, int y, int ms, FocusLoss how) {
  if (how == FocusLoss::kOtherWindow && !otherWindow_) {
    // In the desktop's corner, away from the program's window.
    otherWindow_ = client_->OpenWindow("elsewhere", {0, 0, 8, 8}, options_.ready);
    if (!otherWindow_) Fail("expected a second window to take the focus; it did not appear");
  }
  MoveAndWait(x, y);
  // Started before the press and read after the focus has gone, so the time taken by the waits
  // between is part of ms.
  const Deadline held{Ms(ms)};
  std::optional<RgbImage> label = CaptureLabel();
  const Clock::time_point pressed = Clock::now();
  client_->Button(1, true);
  if (InEntry()) WaitPointTaken(label, "the program takes the press");
  if (how == FocusLoss::kOtherWindow) {
    client_->Focus(*otherWindow_);
    client_->Sync();
  } else {
    client_->Iconify(window_);
    WaitViewable(false, "minimised with the button held");
  }
  // Held this long before the focus went, the button may have added points as a hold does.
  RecordPress({.verb = UserVerb::kClick, .x = x, .y = y},
              std::chrono::duration_cast<Ms>(Clock::now() - pressed));
  SleepFor(held.Left());
  client_->Button(1, false);
  if (how == FocusLoss::kMinimised) {
    client_->Restore(window_);
    WaitViewable(true, "restored");
  }
  client_->Focus(window_);
  PlacePointer(pointerX_, pointerY_);
  if (InEntry()) WaitPointer(true, "the program polls for the next click");
}

void Session::CheckScreen() {
  switch (phase_) {
    case ProgramPhase::kFirstEntry:
    case ProgramPhase::kSecondEntry:
      Fail("the entry is checked only as the second set ends");
    case ProgramPhase::kClosed:
      Fail("the program has ended; there is no screen to check");
    default:
      CheckAnalysisScreen(ScreenName(phase_));
  }
}

// Replays every script the session may stand for and returns the pictures in the order of
// Scripts(). A way that rendered no such screen keeps its place as an image of width 0, because
// the index of the match is later handed to Settle.
std::vector<RgbImage> Session::ReplayedScreens(const std::string& dir, std::string_view name) {
  const std::vector<std::string> scripts = Scripts();
  std::vector<RgbImage> screens;
  std::string firstError;
  for (size_t i = 0; i < scripts.size(); ++i) {
    // The ways after the first get directories of their own, way-1 and on, so that a picture left
    // by one is not read as another's.
    const std::string wayDir = i == 0 ? dir : dir + "/way-" + std::to_string(i);
    const ReplayResult replay = RunReplay(scripts[i], wayDir);
    const std::string png = wayDir + "/" + std::string(name) + ".png";
    screens.push_back(fs::exists(png) ? ReadPng(png) : RgbImage{});
    if (i == 0 && screens.back().width == 0) {
      firstError = "twosets-replay rendered no " + std::string(name) +
                   " screen for the script (exit code " + std::to_string(replay.exitCode) +
                   "): " + replay.stderrText;
    }
  }
  // Fails only if no way gave a picture. The first way is then among the failed ones, so
  // firstError has been filled.
  if (std::ranges::all_of(screens, [](const RgbImage& r) { return r.width == 0; })) {
    Fail(firstError);
  }
  return screens;
}

void Session::CheckAnalysisScreen(std::string_view name) {
  // The script so far runs out at this screen's Enter wait, where the replay takes its picture.
  const std::string dir = dir_ + "/" + std::to_string(++checks_) + "-" + std::string(name);
  // The way that matched is settled at once, so that a doubt about an earlier press ends with the
  // first screen that shows it.
  Settle(CheckAgainst(ReplayedScreens(dir, name), name, {}));
}

void Session::CheckEntry() {
  // The script including the action that ends the second set: the replay takes the entry's
  // picture as the screen is cleared for the circle.
  const std::string dir = dir_ + "/" + std::to_string(++checks_) + "-entry";
  const std::vector<RgbImage> screens = ReplayedScreens(dir, "entry");
  // The pointer is drawn over the entry; its rectangle is left out of the comparison.
  const Rect pointer[] = {{PointerX(), PointerY(), kPointerWidth, kPointerHeight}};
  // The replays above take time; this makes sure that the program is at rest in the entry when the
  // comparison starts.
  WaitPointer(true, "the program polls, the entry drawn");
  Settle(CheckAgainst(screens, "entry", pointer));
}

// Reads the window again and again until it equals one of the expected pictures outside the
// ignored rectangles, and returns that picture's index for Settle. If the time runs out or the
// program ends without a match, it saves the pictures and throws, describing the difference from
// the first way.
size_t Session::CheckAgainst(const std::vector<RgbImage>& expected, std::string_view name,
                             std::span<const Rect> ignore) {
  std::optional<RgbImage> seen;
  std::vector<RgbImage> expectedWindow(expected.size());
  std::vector<Rect> ignoreInWindow;
  ImageDiff diff;  // with the first way's picture, for the failure's message
  std::optional<size_t> shown;
  WaitUntil(
      [&] {
        seen = client_->Capture(window_);
        // A window that cannot be read ends the wait only when the program is gone too.
        if (!seen) return !program_->Running();
        const PictureLayout layout = LayoutFor(seen->width, seen->height, wholeScalesOnly_);
        ignoreInWindow.clear();
        for (const Rect& r : ignore) {
          ignoreInWindow.push_back(WindowRect(layout, r, seen->width, seen->height));
        }
        for (size_t i = 0; i < expected.size(); ++i) {
          if (expected[i].width == 0) continue;  // the replay rendered no such screen that way
          RgbImage& window = expectedWindow[i];
          // The scaled pictures are kept from turn to turn and made again only when the window's
          // size has changed, which spares the work on a poll every 2 ms.
          if (window.width != seen->width || window.height != seen->height) {
            window = PictureInWindow(expected[i], seen->width, seen->height, wholeScalesOnly_);
          }
          const ImageDiff d = CompareImages(window, *seen, ignoreInWindow);
          if (i == 0) diff = d;
          if (d.Same()) {
            shown = i;
            return true;
          }
        }
        // Asked after the comparison, so a picture captured just before the program ended can
        // still match.
        return !program_->Running();
      },
      options_.screen, Ms(2));
  if (shown && seen) {
    lastExpected_ = expected[*shown];
    return *shown;
  }
  lastExpected_ = expected.front();
  if (!seen) Fail("expected the " + std::string(name) + " screen; the window could not be read");
  const std::string saved = SaveDiffImages(dir_, std::to_string(checks_) + "-" + std::string(name),
                                           expectedWindow.front(), *seen, ignoreInWindow);
  Fail("expected the window to show the " + std::string(name) + " screen as twosets-replay " +
       "renders it; " + DescribeDiff(diff, expectedWindow.front(), *seen) +
       (program_->Running() ? "" : " (the program ended)") + "; " + saved);
}

// The harness's own connection and the window manager go before the server, so that they do not
// meet a broken connection when it vanishes; the program is left to meet it.
void Session::StopServer() {
  client_->Close();
  windowManager_.reset();
  openbox_.reset();
  server_->Stop();
}

// Keeps the order of StopServer, but the server gets no chance to close its connections itself.
void Session::KillServer() {
  client_->Close();
  windowManager_.reset();
  openbox_.reset();
  server_->Kill();
}

std::optional<int> Session::WaitExit(Ms timeout) { return program_->WaitExit(timeout); }

std::string Session::ProgramReport() {
  const std::string err = program_->Stderr();
  return "the program: " + program_->Describe() +
         (err.empty() ? "" : "; its stderr:\n" + Tail(err));
}

ReplayResult Session::ReplayAll() {
  // Past the last check, a stretched press is taken as meant: the window has shown nothing of it.
  const std::string script = Scripts().front();
  WriteFile(dir_ + "/script.txt", script);
  // Replays into a directory of its own, apart from those of the numbered checks.
  return RunReplay(script, dir_ + "/replay");
}

}  // namespace twosets::e2e
