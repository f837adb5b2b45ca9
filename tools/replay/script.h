// The replay script: the actions it can hold and the parser that reads them from text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twosets {

enum class ScriptVerb : uint8_t {
  kClick,       // click X Y
  kHold,        // hold X Y MS
  kBoth,        // both X Y
  kRightClick,  // rclick
  kMove,        // move X Y
  kType,        // type TEXT
  kEnter,       // enter
  kBackspace,   // backspace
  kEscape,      // esc
  kBreak,       // break
  kClose,       // close
  kWait,        // wait MS
};

struct ScriptAction {
  ScriptVerb verb = ScriptVerb::kEnter;
  int x = 0;
  int y = 0;
  int ms = 0;
  std::string text{};  // the characters of a type action
  int line = 0;        // where the action stands in the script, from 1

  friend bool operator==(const ScriptAction&, const ScriptAction&) = default;
};

struct ParsedScript {
  std::vector<ScriptAction> actions;
  // One "FILE:LINE: message" per bad line, in line order; empty when the script is clean.
  std::vector<std::string> errors;
};

// A mouse driver takes signed 16-bit coordinates; the pointer window clamps them to the screen.
inline constexpr int kMinCoordinate = -32768;
inline constexpr int kMaxCoordinate = 32767;
// An hour of virtual time is more than any session needs.
inline constexpr int kMaxMs = 3'600'000;
// Longer lines are refused rather than read: no action needs more.
inline constexpr size_t kMaxLineBytes = 4096;
// The parser stops collecting errors after this many and says that more were left out.
inline constexpr size_t kMaxErrors = 20;

// Reads a whole script; fileName only names the script in error messages.
ParsedScript ParseScript(std::string_view text, std::string_view fileName);

// The script's syntax in a few lines, for usage messages.
std::string_view ScriptSyntax();

}  // namespace twosets
