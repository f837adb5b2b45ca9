// The virtual device: scripted user actions on a virtual clock, the screen in memory, and
// captured output. Waits cost no real time, so a whole session runs in microseconds.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "devices/common/mouse_driver.h"
#include "platform/device.h"

namespace twosets {

// Thrown when the program asks for input after the last scripted action.
struct ScriptExhausted {};

class VirtualDevice : public Device {
 public:
  struct Options {
    bool mouseDriver = true;        // false: no mouse driver answers
    bool display = true;            // false: the graphics screen cannot be started
    bool firstResetAnswers = true;  // false: the driver answers only from its second reset on
    bool keepDriverCalls = true;    // false: DriverCalls() stays empty, for sessions of any length
  };

  VirtualDevice() : VirtualDevice(Options{}) {}
  explicit VirtualDevice(const Options& options);

  // Scripted actions, carried out in order, each once the previous one is over and the program
  // next asks for input. Button actions move the pointer to (x, y) first.
  VirtualDevice& Buttons(int x, int y, uint8_t buttons, int ms);  // press, hold ms, release
  VirtualDevice& Click(int x, int y) { return Buttons(x, y, kLeftButton, kClickMs); }
  VirtualDevice& Hold(int x, int y, int ms) { return Buttons(x, y, kLeftButton, ms); }
  VirtualDevice& Both(int x, int y) { return Buttons(x, y, kLeftButton | kRightButton, kClickMs); }
  VirtualDevice& RightClick();  // where the pointer is
  VirtualDevice& RightHold(int ms);
  VirtualDevice& Move(int x, int y);
  VirtualDevice& Type(std::string_view text);
  VirtualDevice& Enter();
  VirtualDevice& Backspace();
  VirtualDevice& Escape();
  VirtualDevice& Break();       // Ctrl-Break
  VirtualDevice& Close();       // the window is closed
  VirtualDevice& Wait(int ms);  // time passes with no input
  VirtualDevice& FailRead();    // the keyboard read fails
  VirtualDevice& Interrupt();   // a second Ctrl+C from the terminal: the program ends at once
  VirtualDevice& Disconnect();  // the display is lost: the program ends at once
  // The buttons held become buttons, with the pointer at (x, y), until changed.
  VirtualDevice& SetButtons(int x, int y, uint8_t buttons);
  // The actions added from here on happen when the clock reaches ms (each then at once, also
  // during the program's waits, in the order added); -1: the actions are untimed again.
  VirtualDevice& Timed(int64_t ms) {
    timedAt_ = ms;
    atCall_ = -1;
    return *this;
  }
  // A recording's actions: each takes effect at the start of the program's device call `call`
  // (counted from 1: every call that can take input), before the call acts, so that the program
  // sees exactly what it saw when it was recorded; ms only keeps the clock for the trace. A
  // script is either all call-tied or none. When the program would wait for input after the last
  // one (or a key read finds none), the script has run out.
  VirtualDevice& AtCall(int64_t call, int64_t ms) {
    atCall_ = call;
    timedAt_ = ms;
    return *this;
  }
  // How many calls that can take input the program has made.
  int64_t Calls() const { return calls_; }

  // What the program left behind.
  const std::string& Output() const { return output_; }
  const std::vector<MouseRegisters>& DriverCalls() const { return driverCalls_; }
  int64_t Now() const { return now_; }
  bool ScreenOpen() const { return screenOpen_; }
  bool PointerShown() const { return driver_.PointerShown(); }
  int PointerX() const { return driver_.X(); }
  int PointerY() const { return driver_.Y(); }
  const VideoMemory& Screen() const { return video_; }
  // Called with the screen whenever the program receives an Enter key.
  std::function<void(const VideoMemory&)> onEnterKey;
  // Called once the clock has moved on, before what is due then happens: a player that shows the
  // session paces it by this.
  std::function<void(int64_t ms)> onClock;
  // Called when the program asks for input after the last action, which are all forgotten by
  // then: it may add more and returns whether it did. So a long script is handed over in pieces.
  std::function<bool(VirtualDevice&)> onActionsEnd;

  bool OpenScreen() override;
  void CloseScreen() override;
  VideoMemory& Video() override { return video_; }
  void CallMouseDriver(MouseRegisters& regs) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void Delay(int ms) override;
  void WriteOutput(std::string_view text) override { output_.append(text); }

  static constexpr int kClickMs = 50;
  // Virtual time that a query costs when nothing is due, as a polling loop on a real machine.
  static constexpr int kIdlePollMs = kBusyQueryMs;

 private:
  enum class ActionKind {
    kButtons,
    kButtonState,
    kMove,
    kKey,
    kBreak,
    kClose,
    kInterrupt,
    kDisconnect,
    kWait
  };
  struct Action {
    ActionKind kind;
    int x = 0;
    int y = 0;
    uint8_t buttons = 0;
    int ms = 0;
    Key key{};
    bool atPointer = false;  // a button action where the pointer already is
    int64_t at = -1;         // a timed action's time
    int64_t call = -1;       // a recorded action's device call
  };
  enum class EventKind : uint8_t {
    kPointer,
    kNothing,
    kKey,
    kBreak,
    kClose,
    kInterrupt,
    kDisconnect
  };
  struct TimedEvent {
    int64_t time;
    EventKind kind;  // kNothing only lets time pass
    PointerEvent event{};
    Key key{};
  };

  VirtualDevice& Add(Action action);
  // Whether an action is left, asking onActionsEnd for more once the list is used up.
  bool HaveNextAction();
  void BeginNextAction();
  void Begin(const Action& action);
  // Begins the timed actions that come next: their input waits in the timeline for its time.
  void ScheduleTimed();
  void Schedule(const TimedEvent& event);
  // When the key wait ends: at the first key, break or close to come, else the timeline's end.
  int64_t KeyWaitEnd() const;
  void ApplyDue();
  void AdvanceForQuery();
  // Counts a call that can take input; in a recording, applies the input it took.
  void BeginCall();
  // Tells onClock of a clock that has moved on.
  void NoteClock() {
    if (onClock && now_ != notedClock_) {
      notedClock_ = now_;
      onClock(now_);
    }
  }
  // Carries out a recorded action at once.
  void ApplyRecorded(const Action& action);
  // The program ends at once: an interrupt's or a lost display's end.
  [[noreturn]] void EndAtOnce(ActionKind kind);

  Options options_;
  VideoMemory video_;
  EmulatedMouseDriver driver_;
  PointerQueue due_;
  std::deque<TimedEvent> timeline_;
  std::deque<Key> keys_;
  std::vector<Action> actions_;
  size_t nextAction_ = 0;
  int64_t timedAt_ = -1;
  int64_t atCall_ = -1;
  int64_t calls_ = 0;
  bool recorded_ = false;  // the actions are a recording's, tied to calls
  int64_t now_ = 0;
  int64_t notedClock_ = 0;
  int rawX_ = kScreenWidth / 2;
  int rawY_ = kScreenHeight / 2;
  bool breakNoted_ = false;
  bool screenOpen_ = false;
  int resets_ = 0;
  std::string output_;
  std::vector<MouseRegisters> driverCalls_;
};

}  // namespace twosets
