// What a user does, as one value: the vocabulary of replay scripts, fuzzed sessions and
// end-to-end runs, and how a replay script writes each action.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace twosets {

enum class UserVerb : uint8_t {
  kClick,       // the left button pressed at (x, y), held a short while, released
  kHold,        // the same, held ms
  kBoth,        // left and right pressed together at (x, y), for a short while
  kRightClick,  // the right button pressed and released where the pointer is
  kRightHold,   // the same, held ms
  kMove,        // the pointer to (x, y)
  kType,        // the characters of text
  kEnter,
  kBackspace,
  kEscape,
  kBreak,       // Ctrl+Break
  kClose,       // the window is closed
  kWait,        // ms pass with no input
  kFailRead,    // the display is lost: the keyboard cannot be read any more
  kButtons,     // the pointer to (x, y), and the buttons held become buttons, until changed
  kInterrupt,   // Ctrl+C a second time from the terminal: the program ends at once
  kDisconnect,  // the display is lost: the program ends at once with its run-time error
};

struct UserAction {
  UserVerb verb = UserVerb::kEnter;
  int x = 0;
  int y = 0;
  int ms = 0;
  std::string text{};
  int buttons = 0;  // the driver's bits: 1 left, 2 right, 4 middle
  // When the action happens on the program's clock (ms from its start); -1: once the actions
  // before it are over and the program next asks for input.
  int at = -1;
  // In a recording: the program's device call at which the input took effect (the count of its
  // calls that can take input, from 1), where a replay applies it, whatever the clock says; -1
  // in a hand-written script.
  int64_t call = -1;

  friend bool operator==(const UserAction&, const UserAction&) = default;
};

// The parts of an action that a script line gives, in their order on the line.
enum class ActionField : uint8_t { kX, kY, kMs, kText, kButtons };

// How a replay script writes one verb: its word and its fields.
struct ScriptForm {
  std::string_view word;
  UserVerb verb;
  std::array<ActionField, 3> fields;
  size_t fieldCount;
};

// Every verb a replay script can say, each once.
std::span<const ScriptForm> ScriptForms();
// The form of a verb, or nullptr when scripts cannot say it.
const ScriptForm* ScriptFormOf(UserVerb verb);
// The field as usage messages name it: "X", "Y", "MS", "TEXT", "B".
std::string_view FieldName(ActionField field);

// A recording's first line names its format: "twosets-recording 1". A script without it is a
// hand-written one.
inline constexpr std::string_view kRecordingTag = "twosets-recording";
inline constexpr int kRecordingVersion = 1;
std::string RecordingFirstLine();

// The action as a replay-script line ("click 100 120", "type hello", "at 1520 buttons 0 100 120",
// "at 1520 call 8812 buttons 0 100 120" in a recording), which reads back as the same action. An
// action that a script cannot say is written as a comment line that tells it.
std::string FormatAction(const UserAction& action);

}  // namespace twosets
