// Fuzz target: the input as a twosets-replay script. The parser must name bad lines clearly and
// line by line, read clean scripts so that printing and re-reading them changes nothing, and a
// clean script, cut to a bounded length, must run as the watched device and the replay agree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "devices/virtual/script.h"
#include "fuzz/user_session.h"
#include "replay/session.h"

namespace twosets {
namespace {

constexpr std::string_view kFileName = "fuzz.txt";
// Long enough for the longest message: a cut word, a usage and a range.
constexpr size_t kMaxMessageBytes = 300;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n", why.c_str());
  std::fflush(stderr);
  std::abort();
}

// The lines as the parser splits them: at LF, a CR before it dropped by the parser itself.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    lines.push_back(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  }
  return lines;
}

// The line number of a "FILE:LINE: message" error, or 0 for the closing "more bad lines" note.
int ErrorLine(const std::string& error) {
  const std::string prefix = std::string(kFileName) + ":";
  if (!error.starts_with(prefix)) Fail("an error does not name the script: " + error);
  size_t i = prefix.size();
  int line = 0;
  while (i < error.size() && error[i] >= '0' && error[i] <= '9') {
    if (line > 100'000'000) Fail("an error's line number is too long: " + error);
    line = line * 10 + (error[i++] - '0');
  }
  if (i == prefix.size()) return 0;
  if (i >= error.size() || error[i] != ':' || line < 1) Fail("a malformed error: " + error);
  return line;
}

void CheckMessages(const ParsedScript& parsed, size_t lineCount) {
  if (parsed.errors.size() > kMaxErrors + 1) Fail("more errors than the parser shows");
  int previous = 0;
  for (size_t i = 0; i < parsed.errors.size(); ++i) {
    const std::string& error = parsed.errors[i];
    if (error.size() > kMaxMessageBytes) Fail("an error message too long to read: " + error);
    for (const char ch : error) {
      if (ch < 0x20 || ch > 0x7E) Fail("an error message with an unprintable byte");
    }
    const int line = ErrorLine(error);
    if (line == 0) {
      if (i + 1 != parsed.errors.size() || i != kMaxErrors) {
        Fail("an error without a line number: " + error);
      }
      continue;
    }
    if (line <= previous) Fail("errors out of line order: " + error);
    if (static_cast<size_t>(line) > lineCount) Fail("an error on a line beyond the end: " + error);
    previous = line;
  }
}

// Each line is read on its own: parsing it alone gives the same error or the same action.
void CheckLineByLine(const ParsedScript& parsed, const std::vector<std::string_view>& lines) {
  if (parsed.errors.size() >= kMaxErrors) return;  // some errors may have been left out
  size_t nextError = 0;
  size_t nextAction = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    // A byte order mark counts only at the script's start: another one, put first, keeps a
    // later line's own mark in the line.
    const std::string line = (i == 0 ? "" : std::string(kByteOrderMark)) + std::string(lines[i]);
    const ParsedScript alone = ParseScript(line, kFileName);
    const bool namedBad =
        nextError < parsed.errors.size() && ErrorLine(parsed.errors[nextError]) == number;
    if (namedBad != !alone.errors.empty()) {
      Fail("line " + std::to_string(number) + " reads differently alone");
    }
    if (namedBad) {
      ++nextError;
      continue;
    }
    for (const UserAction& action : alone.actions) {
      if (nextAction >= parsed.actions.size() || parsed.actions[nextAction] != action ||
          parsed.lines[nextAction] != number) {
        Fail("line " + std::to_string(number) + " gives other actions alone");
      }
      ++nextAction;
    }
  }
  if (nextAction != parsed.actions.size()) Fail("actions that come from no line");
}

// A clean script's actions keep their ranges, and printed and read again they stay the same.
void CheckActions(const std::vector<UserAction>& actions) {
  std::string printed;
  for (const UserAction& a : actions) {
    if (a.x < kMinCoordinate || a.x > kMaxCoordinate || a.y < kMinCoordinate ||
        a.y > kMaxCoordinate || a.ms < 0 || a.ms > kMaxMs) {
      Fail("an action out of range: " + FormatAction(a));
    }
    (printed += FormatAction(a)) += '\n';
  }
  const ParsedScript again = ParseScript(printed, kFileName);
  if (!again.errors.empty()) Fail("a printed action does not read back: " + again.errors[0]);
  if (again.actions.size() != actions.size()) Fail("printed actions read back as other actions");
  for (size_t i = 0; i < actions.size(); ++i) {
    if (again.actions[i] != actions[i]) {
      Fail("printed action reads back differently: " + FormatAction(actions[i]));
    }
  }
}

void FuzzScript(std::string_view text) {
  const ParsedScript parsed = ParseScript(text, kFileName);
  const std::vector<std::string_view> lines = SplitLines(text);
  CheckMessages(parsed, lines.size());
  CheckLineByLine(parsed, lines);
  if (!parsed.errors.empty()) return;
  CheckActions(parsed.actions);

  const std::vector<UserAction> actions(
      parsed.actions.begin(),
      parsed.actions.begin() +
          static_cast<std::ptrdiff_t>(std::min(parsed.actions.size(), kMaxSessionActions)));
  const UserSession session{.actions = actions};
  const RunOutcome outcome = RunAndCheck(session);
  // The replay tool's own runner must see the same end.
  const SessionResult replay = RunSession(actions);
  if (replay.scriptRanOut != outcome.ranOut ||
      (!outcome.ranOut && replay.exitCode != outcome.exitCode)) {
    FailSession(session, "the replay ended with " + std::to_string(replay.exitCode) +
                             ", the watched run with " + std::to_string(outcome.exitCode));
  }
}

}  // namespace
}  // namespace twosets

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twosets::FuzzScript(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
