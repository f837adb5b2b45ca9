// A run of the real twosets in a private X server, driven by real input, with every action also
// written into a replay script, and every screen compared with what twosets-replay renders.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/common/layout.h"
#include "devices/common/pointer_image.h"
#include "devices/common/user_action.h"
#include "harness/child.h"
#include "harness/image.h"
#include "harness/openbox.h"
#include "harness/window_manager.h"
#include "harness/x_client.h"
#include "harness/x_server.h"
#include "progress/phase.h"

namespace twosets::e2e {

// The built programs; the environment variables TWOSETS_E2E_PROGRAM and TWOSETS_E2E_REPLAY
// override them (to run the suite against another build of the program).
std::string ProgramPath();
std::string ReplayPath();
// The environment for starting the program: DISPLAY (none when empty), no other window system,
// and, in sanitizer builds, the suppressions of leaks inside the system libraries. shellBefore,
// when given, is run by sh before it becomes the program (limits, closed descriptors).
ChildOptions ProgramOptions(const std::string& display, const std::string& shellBefore = "");
// The test's own folder for screenshots, scripts and replay output, emptied on first use; under
// the build folder, or under TWOSETS_E2E_ARTIFACTS when that is set.
std::string ArtifactDir(const std::string& testName);

struct ReplayResult {
  int exitCode = -1;
  std::string stdoutText;
  std::string stderrText;
  std::string dir;  // where its PNGs and report are
};

// Runs twosets-replay on a script into dir.
ReplayResult RunReplay(const std::string& script, const std::string& dir);

// The 640 x 480 screen pictured in a window of the given size, as the device lays it out by
// default: the scaling rule with the fit allowed, centred, black bars around.
PictureLayout LayoutFor(int windowWidth, int windowHeight, bool wholeScalesOnly = false);
// The window pixels that show the screen rectangle r, blended edges included.
Rect WindowRect(const PictureLayout& layout, const Rect& r, int windowWidth, int windowHeight);
// The window pixel, on one axis, whose area begins inside screen pixel s and so maps back to it.
int WindowPixel(int s, int size, int screenSize, int offset);
// The window's picture of a screen (for comparison at any scale), as the device's scaler draws
// it.
RgbImage PictureInWindow(const RgbImage& screen, int windowWidth, int windowHeight,
                         bool wholeScalesOnly = false);
// The screen inside a window's picture, one pixel per screen pixel (at a fit, sampled where each
// screen pixel's area begins).
RgbImage ScreenFromWindow(const RgbImage& window, bool wholeScalesOnly = false);

// Whether image shows the device's pointer with its hot spot at (x, y), each screen pixel drawn
// as scale x scale image pixels.
bool PointerShownAt(const RgbImage& image, int x, int y, int scale = 1);
// The same in an image of window pixels laid out as given (offsets relative to the image): only
// the image pixels that lie wholly inside one screen pixel are looked at, since the others blend.
bool PointerShownIn(const RgbImage& image, const PictureLayout& layout, int x, int y);

class Session {
 public:
  struct Options {
    Ms window{kPatience};  // the program's window to appear
    Ms ready{kPatience};   // the program to react to an input (pointer back, press taken)
    Ms screen{kPatience};  // the window to show an expected screen
    bool windowManager = true;
    bool openbox = false;   // with windowManager: Debian's openbox in place of the harness's own
    int screenWidth = 800;  // the X screen; the window opens at the largest scale that fits it
    int screenHeight = 600;
    int screenDepth = 24;
    std::string shellBefore;  // sh commands run before the program ("ulimit -s 256; exec >&-")
    std::vector<std::string> arguments;    // the program's command line after its name
    std::vector<std::string> environment;  // "NAME=value" for the program, over the inherited
  };

  // How the window loses the keyboard focus while a button is held.
  enum class FocusLoss : uint8_t {
    kOtherWindow,  // another client's window takes it
    kMinimised,    // the window is minimised (and restored after the release)
  };

  // Starts an Xvfb of its own (800 x 600 unless the options say otherwise) with a window
  // manager, the program in it, and waits for the program's window; gives it the keyboard focus
  // and puts the pointer where the program expects it at start.
  explicit Session(std::string testName);
  Session(std::string testName, Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Does the action with real X input, as the method of its verb below; an action that a replay
  // script cannot say (a right-button hold, a failed keyboard read) fails the test.
  void Do(const UserAction& action);
  // The user's actions. Each is done with real X input, waiting (with a deadline) until the
  // program has taken it where that can be seen, and is written into the replay script. An
  // action that leaves a screen first checks that the window shows what the replay renders:
  // the entry (outside the pointer) before the second set ends, each analysis screen before
  // the key that leaves it. A failed check or wait throws, after saving the pictures.
  void Click(int x, int y);       // the left button held 60 to 120 ms, as by hand
  void QuickClick(int x, int y);  // press and release sent together (a touchpad tap)
  void Hold(int x, int y, int ms);
  void Both(int x, int y);  // right and left pressed together
  void RightClick();        // where the pointer is
  void Move(int x, int y);
  // The window changed under the pointer, which rested: the session takes the screen pixel now
  // under the real pointer, and during an entry the window must show the program's pointer
  // there. Gives that pixel.
  std::pair<int, int> PointerRests();
  void Type(std::string_view text);
  void Backspace();
  void Escape();
  void Enter();
  void Break();  // Ctrl+C
  void Close();  // the window manager's close request
  void Wait(int ms);
  // Alt+Enter and F11: the device keeps them (full screen), so nothing goes into the script.
  void AltEnter();
  void F11();
  // A key the device keeps for itself (F12, Print): nothing goes into the script.
  void DeviceKey(unsigned long keysym);
  // F9: whole-number scales only, or the fit again; the session lays its pictures out so too.
  void ToggleWholeScales();
  // (Keys typed during an entry wait in the program's queue for the first Enter wait; the
  // session does not follow an Enter typed that early.)

  // Window changes that the program must absorb; nothing goes into the script. The window is
  // resized (and centred on the screen) as through the window manager, or minimised for ms and
  // restored with the focus back; during an entry the session then waits until the pointer is
  // shown again where the program had it.
  void Resize(int width, int height);
  void MinimiseAndRestore(int ms);
  // The left button pressed at (x, y) and held for ms, but the focus leaves the window as soon
  // as the press is taken and comes back after the release: the program must take it as
  // released at once, so the script says "click".
  void HoldAcrossFocusLoss(int x, int y, int ms, FocusLoss how);

  // Checks the current screen now (an analysis screen; the entry only as the second set ends).
  void CheckScreen();
  // The X server goes away under the program (this process's own connections close first).
  void StopServer();
  // The same, but the server is killed (SIGKILL) and closes nothing itself.
  void KillServer();

  // The program's exit code once it ends within timeout (nullopt if it does not).
  std::optional<int> WaitExit(Ms timeout);
  std::string ProgramStdout() const { return program_->Stdout(); }
  // How the program stands, with what it wrote on stderr, for failure messages.
  std::string ProgramReport();
  // The whole script so far through the replay: its exit code and standard output are the
  // program's as the virtual device sees them.
  ReplayResult ReplayAll();

  // The replay's picture that the last check compared the window with.
  const RgbImage& LastExpected() const { return lastExpected_; }
  // Where the program is, as the actions so far lead it.
  ProgramPhase CurrentPhase() const { return phase_; }
  // The script as the session meant it: each action once, as it was asked for.
  std::string Script() const;
  const std::string& Artifacts() const { return dir_; }
  XServer& Server() { return *server_; }
  XClient& Client() { return *client_; }
  Child& Program() { return *program_; }
  WindowId Window() const { return window_; }

 private:
  void Record(const UserAction& action);
  // A left-button press at (x, y) that the harness held for `held`, from just before the press
  // to the release's arrival at the server: the program adds a further point each time its
  // 300 ms wait ends with the button down, so a hold the machine stretched past it may have
  // added some. Which it did, the window shows at the next check.
  void RecordPress(const UserAction& action, Ms held);
  // Presses the left button at the pointer and releases it no sooner than hold (a hold of more
  // than one point only once the window shows them all); during an entry, waits until the
  // window shows the point taken. Gives how long the button really was held.
  Ms PressLeft(Ms hold, int points);
  // The right button (and the left one after it) held and released; the set ends. The title
  // then shows the next phase, and a second set's entry the pointer.
  void PressRight(bool withLeft);
  // The window pixels where the program numbers a point taken at the pointer.
  std::optional<RgbImage> CaptureLabel();
  // Waits until those pixels differ from label (a point numbered there), and keeps the new ones.
  void WaitPointTaken(std::optional<RgbImage>& label, std::string_view why);
  // Waits until the window's title reads title (or, with orEnd, the program has ended).
  void WaitTitle(std::string_view title, std::string_view why, bool orEnd = false);
  // Every script the session's actions may have been taken as (the first as meant).
  std::vector<std::string> Scripts() const;
  // The way the window showed, out of Scripts(): the session goes on from that one.
  void Settle(size_t way);
  // Each script in Scripts() through the replay into a folder of its own under dir; the picture
  // file of each that rendered it (empty if none did), after failing when none did.
  std::vector<RgbImage> ReplayedScreens(const std::string& dir, std::string_view name);
  bool InEntry() const {
    return phase_ == ProgramPhase::kFirstEntry || phase_ == ProgramPhase::kSecondEntry;
  }
  // The pointer as the program's driver places it: the last position, clamped to the window.
  int PointerX() const;
  int PointerY() const;
  Ms PressMs();
  std::optional<RgbImage> CaptureScreen();
  // Waits until the pointer is shown (or gone) at its position; throws with what was seen.
  void WaitPointer(bool shown, std::string_view why);
  void MoveAndWait(int x, int y);
  // The real pointer to the screen position (x, y) in the window as it is now laid out.
  void PlacePointer(int x, int y);
  void WaitViewable(bool viewable, std::string_view why);
  void CheckAnalysisScreen(std::string_view name);
  void CheckEntry();
  // Waits until the window shows one of the expected pictures; which, or fails with the first.
  size_t CheckAgainst(const std::vector<RgbImage>& expected, std::string_view name,
                      std::span<const Rect> ignore);
  [[noreturn]] void Fail(const std::string& message);

  std::string name_;
  Options options_;
  std::string dir_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<WindowManager> windowManager_;
  std::unique_ptr<Openbox> openbox_;
  std::unique_ptr<XClient> client_;
  std::unique_ptr<Child> program_;
  WindowId window_ = 0;
  std::optional<WindowId> otherWindow_;  // the other client's window that takes the focus
  // The script, an action at a time: as meant, and the ways the program may have taken it (the
  // meant first until a check settles it).
  struct Step {
    std::string meant;
    std::vector<std::string> ways;
  };
  std::vector<Step> script_;
  ProgramPhase phase_ = ProgramPhase::kFirstEntry;
  int pointerX_ = 320;
  int pointerY_ = 240;
  std::pair<int, int> placed_{-1, -1};  // where PlacePointer last put the real pointer
  int presses_ = 0;
  bool wholeScalesOnly_ = false;
  int checks_ = 0;
  RgbImage lastExpected_;
};

}  // namespace twosets::e2e
