// The replay script: the parser that reads the user's actions from its text, and its limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/common/user_action.h"

namespace twosets {

struct ParsedScript {
  std::vector<UserAction> actions;
  std::vector<int> lines;  // where each action stands in the script, from 1
  // One "FILE:LINE: message" per bad line, in line order; empty when the script is clean.
  std::vector<std::string> errors;
};

// A mouse driver takes signed 16-bit coordinates; the pointer window clamps them to the screen.
inline constexpr int kMinCoordinate = -32768;
inline constexpr int kMaxCoordinate = 32767;
// An hour of virtual time is more than any session needs.
inline constexpr int kMaxMs = 3'600'000;
// The program's clock of a timed action ("at MS ..."): a session of up to about 24 days.
inline constexpr int kMaxAtMs = 2'147'483'647;
// A recording's device call ("at MS call N ..."): far more than a session makes.
inline constexpr int64_t kMaxCall = 1'000'000'000'000'000;
// The buttons' bits: 1 left, 2 right, 4 middle.
inline constexpr int kMaxButtons = 7;
// Longer lines are refused rather than read: no action needs more.
inline constexpr size_t kMaxLineBytes = 4096;
// A script is read whole; nothing a session needs comes near this size.
inline constexpr size_t kMaxScriptBytes = size_t{16} << 20;
// The parser stops collecting errors after this many and says that more were left out.
inline constexpr size_t kMaxErrors = 20;

// Reads a script's actions one at a time, in order, so that a long script is never held twice.
class ScriptReader {
 public:
  // fileName only names the script in error messages; text must outlive the reader.
  ScriptReader(std::string_view text, std::string_view fileName);
  ~ScriptReader();
  // The next action of the script; false at its end. Bad lines on the way go to Errors().
  bool Next(UserAction& action);
  // Where the action last read stands in the script, from 1.
  int Line() const { return number_; }
  // One "FILE:LINE: message" per bad line read so far, in line order, at most kMaxErrors of them
  // and then a count of the rest.
  std::vector<std::string> Errors() const;

 private:
  class Parser;
  std::string_view text_;
  int number_ = 0;
  std::unique_ptr<Parser> parser_;
};

// Reads a whole script; fileName only names the script in error messages.
ParsedScript ParseScript(std::string_view text, std::string_view fileName);

// The script's syntax in a few lines, for usage messages.
std::string_view ScriptSyntax();

}  // namespace twosets
