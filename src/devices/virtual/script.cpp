// The script parser: one action a line, comments, and a clear message for every bad line.
#include "devices/virtual/script.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>

namespace twosets {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Enough of a bad word to recognise it; the rest is cut off with "...".
constexpr size_t kMaxShownBytes = 32;
// Far beyond every range, yet small enough that the digits that follow cannot overflow.
constexpr int64_t kSaturatedMagnitude = 1'000'000'000'000'000;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsPrintable(unsigned char ch) { return ch >= 0x20 && ch < 0x7F; }
// Tab separates words; every other control character is refused outside comments.
bool IsControl(unsigned char ch) { return (ch < 0x20 && ch != '\t') || ch == 0x7F; }

// Two upper-case hex digits, without printf: the page carries the parser too, and printf's
// formatting would weigh more than the parser itself.
std::string HexDigits(unsigned char ch) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[ch >> 4], kDigits[ch & 15]};
}

std::string Hex(unsigned char ch) { return "0x" + HexDigits(ch); }

// A word of the script as a message shows it: quoted, unprintable bytes as \xNN, long ones cut.
std::string Shown(std::string_view word) {
  std::string shown = "\"";
  const size_t length = std::min(word.size(), kMaxShownBytes);
  for (size_t i = 0; i < length; ++i) {
    const auto ch = static_cast<unsigned char>(word[i]);
    if (ch == '"' || ch == '\\') {
      shown += '\\';
      shown += static_cast<char>(ch);
    } else if (IsPrintable(ch)) {
      shown += static_cast<char>(ch);
    } else {
      shown += "\\x" + HexDigits(ch);
    }
  }
  if (word.size() > length) shown += "...";
  return shown + "\"";
}

// A number already known to be digits with an optional sign, cut like a word.
std::string ShownNumber(std::string_view number) {
  if (number.size() <= kMaxShownBytes) return std::string(number);
  return std::string(number.substr(0, kMaxShownBytes)) + "...";
}

std::string Usage(const ScriptForm& form) {
  std::string usage(form.word);
  for (size_t i = 0; i < form.fieldCount; ++i) (usage += ' ') += FieldName(form.fields[i]);
  return usage;
}

void SetField(UserAction& action, ActionField field, int value) {
  switch (field) {
    case ActionField::kX:
      action.x = value;
      break;
    case ActionField::kY:
      action.y = value;
      break;
    case ActionField::kMs:
      action.ms = value;
      break;
    case ActionField::kButtons:
      action.buttons = value;
      break;
    case ActionField::kText:
      break;
  }
}

// Decimal digits with an optional sign; magnitudes saturate, so any length is safe to read.
bool ParseInteger(std::string_view word, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  if (i == word.size()) return false;
  int64_t magnitude = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    magnitude = std::min(magnitude * 10 + (word[i] - '0'), kSaturatedMagnitude);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

// Reads line by line, keeping the messages of bad lines.
class ScriptReader::Parser {
 public:
  explicit Parser(std::string_view fileName) : fileName_(fileName) {}

  // Reads one line; true when it holds an action, which then stands in action.
  bool Line(std::string_view line, int number, UserAction& action) {
    number_ = number;
    action_ = &action;
    produced_ = false;
    ReadLine(line);
    return produced_;
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> errors = errors_;
    if (leftOut_ > 0) {
      errors.push_back(std::string(fileName_) + ": " + std::to_string(leftOut_) + " more bad line" +
                       (leftOut_ == 1 ? "" : "s") + " not shown");
    }
    return errors;
  }

 private:
  void ReadLine(std::string_view line) {
    if (line.size() > kMaxLineBytes) {
      return Error("line is " + std::to_string(line.size()) + " bytes long; at most " +
                   std::to_string(kMaxLineBytes) + " are read");
    }
    at_ = -1;
    call_ = -1;
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '#') ++end;
    if (line.substr(start, end - start) == kRecordingTag) return FormatLine(line.substr(end));
    // "at MS ACTION": the action at a time of the program's clock.
    if (line.substr(start, end - start) == "at") {
      if (!TimePrefix(line, start, end)) return;
    }
    if (recording_ && call_ < 0 && end > start) {
      return Error("in a recording every action is tied to a call (usage: at MS call N ACTION)");
    }
    // The text of a type action is taken as it stands, '#' and blanks included.
    if (line.substr(start, end - start) == ScriptFormOf(UserVerb::kType)->word) {
      return TypeLine(line, end);
    }
    const std::string_view content = line.substr(0, line.find('#'));
    for (size_t i = 0; i < content.size(); ++i) {
      const auto ch = static_cast<unsigned char>(content[i]);
      if (ch == '\r') {
        return Error("carriage return at column " + std::to_string(i + 1) +
                     " (lines end with LF or CR LF)");
      }
      if (IsControl(ch)) {
        return Error("control character " + Hex(ch) + " at column " + std::to_string(i + 1));
      }
    }
    const std::vector<std::string_view> words = SplitWords(content.substr(start));
    if (!words.empty()) ActionLine(words);
  }

  // Reads "at MS" from line[start, end) on, leaving start and end around the action's word;
  // false (with the error said) when the time is bad or no action follows.
  bool TimePrefix(std::string_view line, size_t& start, size_t& end) {
    constexpr std::string_view kUsage = " (usage: at MS ACTION)";
    size_t i = end;
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t wordEnd = i;
    while (wordEnd < line.size() && !IsBlank(line[wordEnd]) && line[wordEnd] != '#') ++wordEnd;
    const std::string_view word = line.substr(i, wordEnd - i);
    if (word.empty()) {
      Error("at: missing MS" + std::string(kUsage));
      return false;
    }
    int64_t value = 0;
    if (!ParseInteger(word, value)) {
      Error("at: MS " + Shown(word) + " is not an integer");
      return false;
    }
    if (value < 0 || value > kMaxAtMs) {
      Error("at: MS " + ShownNumber(word) + " is out of range 0.." + std::to_string(kMaxAtMs));
      return false;
    }
    at_ = static_cast<int>(value);
    NextWord(line, wordEnd, start, end);
    // "call N": a recording's device call, where the action takes effect.
    if (line.substr(start, end - start) == "call") {
      if (!CallPrefix(line, start, end)) return false;
    }
    if (end == start) {
      Error("at: missing ACTION" + std::string(kUsage));
      return false;
    }
    return true;
  }

  // The word after `from`, as [start, end).
  static void NextWord(std::string_view line, size_t from, size_t& start, size_t& end) {
    start = from;
    while (start < line.size() && IsBlank(line[start])) ++start;
    end = start;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '#') ++end;
  }

  // Reads "call N" from line[start, end) on, as TimePrefix reads "at MS".
  bool CallPrefix(std::string_view line, size_t& start, size_t& end) {
    if (!recording_) {
      Error("at: call N is a recording's (its first line: " + RecordingFirstLine() + ")");
      return false;
    }
    size_t wordStart = 0;
    size_t wordEnd = 0;
    NextWord(line, end, wordStart, wordEnd);
    const std::string_view word = line.substr(wordStart, wordEnd - wordStart);
    int64_t value = 0;
    if (word.empty()) {
      Error("at: missing N (usage: at MS call N ACTION)");
      return false;
    }
    if (!ParseInteger(word, value)) {
      Error("at: call N " + Shown(word) + " is not an integer");
      return false;
    }
    if (value < 1 || value > kMaxCall) {
      Error("at: call N " + ShownNumber(word) + " is out of range 1.." + std::to_string(kMaxCall));
      return false;
    }
    if (value < lastCall_) {
      Error("at: call " + std::to_string(value) + " comes before call " +
            std::to_string(lastCall_) + " of an earlier line");
      return false;
    }
    call_ = lastCall_ = value;
    NextWord(line, wordEnd, start, end);
    return true;
  }

  // The first line of a recording names its format: "twosets-recording VERSION".
  void FormatLine(std::string_view rest) {
    const std::string tag(kRecordingTag);
    if (number_ != 1) return Error(tag + ": only the first line names a recording's format");
    const std::vector<std::string_view> words = SplitWords(rest.substr(0, rest.find('#')));
    int64_t version = 0;
    if (words.size() != 1 || !ParseInteger(words[0], version) || version < 1) {
      return Error(tag + ": the format is a version number (usage: " + RecordingFirstLine() + ")");
    }
    if (version > kRecordingVersion) {
      return Error("a recording of format " + ShownNumber(words[0]) +
                   ", newer than this twosets-replay reads (" + std::to_string(kRecordingVersion) +
                   "); a newer twosets-replay replays it");
    }
    recording_ = true;
  }

  void Error(const std::string& message) {
    if (errors_.size() < kMaxErrors) {
      errors_.push_back(std::string(fileName_) + ":" + std::to_string(number_) + ": " + message);
    } else {
      ++leftOut_;
    }
  }

  // The keyword "type" ends at wordEnd; one blank separates it from the text.
  void TypeLine(std::string_view line, size_t wordEnd) {
    if (wordEnd + 1 >= line.size() || line[wordEnd] == '#') {
      return Error("type: missing TEXT (usage: type TEXT)");
    }
    const std::string_view text = line.substr(wordEnd + 1);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto ch = static_cast<unsigned char>(text[i]);
      if (!IsPrintable(ch)) {
        return Error("type: byte " + Hex(ch) + " at column " + std::to_string(wordEnd + 2 + i) +
                     " cannot be typed (TEXT takes printable ASCII only)");
      }
    }
    Add({.verb = UserVerb::kType, .text = std::string(text)});
  }

  void ActionLine(const std::vector<std::string_view>& words) {
    const std::span<const ScriptForm> forms = ScriptForms();
    // A type line never comes here: its text is read as it stands, before words are split.
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const ScriptForm& f) {
      return f.word == words[0] && f.verb != UserVerb::kType;
    });
    if (form == forms.end()) return Error("unknown action " + Shown(words[0]));
    const std::string name(form->word);
    const size_t given = words.size() - 1;
    if (given < form->fieldCount) {
      return Error(name + ": missing " + std::string(FieldName(form->fields[given])) +
                   " (usage: " + Usage(*form) + ")");
    }
    if (given > form->fieldCount) {
      return Error(name + ": unexpected " + Shown(words[form->fieldCount + 1]) +
                   " (usage: " + Usage(*form) + ")");
    }
    UserAction action{.verb = form->verb};
    for (size_t i = 0; i < form->fieldCount; ++i) {
      const ActionField field = form->fields[i];
      const std::string argName(FieldName(field));
      const bool isMs = field == ActionField::kMs;
      const bool isButtons = field == ActionField::kButtons;
      const int64_t low = isMs || isButtons ? 0 : kMinCoordinate;
      const int64_t high = isMs ? kMaxMs : isButtons ? kMaxButtons : kMaxCoordinate;
      int64_t value = 0;
      if (!ParseInteger(words[i + 1], value)) {
        return Error(name + ": " + argName + " " + Shown(words[i + 1]) + " is not an integer");
      }
      if (value < low || value > high) {
        return Error(name + ": " + argName + " " + ShownNumber(words[i + 1]) + " is out of range " +
                     std::to_string(low) + ".." + std::to_string(high));
      }
      SetField(action, field, static_cast<int>(value));
    }
    Add(std::move(action));
  }

  void Add(UserAction action) {
    if (recording_ && !Recordable(action.verb)) {
      return Error(std::string(ScriptFormOf(action.verb)->word) +
                   ": not in a recording, which says what the buttons became (buttons B X Y)");
    }
    action.at = at_;
    action.call = call_;
    *action_ = std::move(action);
    produced_ = true;
  }

  // What a recording writes: the input as it came, not the gestures a script may abbreviate.
  static bool Recordable(UserVerb verb) {
    switch (verb) {
      case UserVerb::kClick:
      case UserVerb::kHold:
      case UserVerb::kBoth:
      case UserVerb::kRightClick:
      case UserVerb::kRightHold:
      case UserVerb::kWait:
        return false;
      default:
        return true;
    }
  }

  std::string_view fileName_;
  int number_ = 0;
  size_t leftOut_ = 0;
  std::vector<std::string> errors_;
  UserAction* action_ = nullptr;
  bool produced_ = false;
  int at_ = -1;        // the line's "at MS", or -1
  int64_t call_ = -1;  // the line's "call N", or -1
  int64_t lastCall_ = 0;
  bool recording_ = false;  // the first line named a recording's format
};

ScriptReader::ScriptReader(std::string_view text, std::string_view fileName)
    : text_(text), parser_(std::make_unique<Parser>(fileName)) {
  if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
}

ScriptReader::~ScriptReader() = default;

bool ScriptReader::Next(UserAction& action) {
  while (!text_.empty()) {
    const size_t newline = text_.find('\n');
    std::string_view line = text_.substr(0, newline);
    text_.remove_prefix(newline == std::string_view::npos ? text_.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Line numbers stay exact for any file size the reader lets through.
    if (number_ < std::numeric_limits<int>::max()) ++number_;
    if (parser_->Line(line, number_, action)) return true;
  }
  return false;
}

std::vector<std::string> ScriptReader::Errors() const { return parser_->Errors(); }

ParsedScript ParseScript(std::string_view text, std::string_view fileName) {
  ParsedScript script;
  ScriptReader reader(text, fileName);
  for (UserAction action; reader.Next(action);) {
    script.actions.push_back(std::move(action));
    script.lines.push_back(reader.Line());
  }
  script.errors = reader.Errors();
  return script;
}

std::string_view ScriptSyntax() {
  return "One action a line; '#' starts a comment (except in type lines):\n"
         "  click X Y       press and release the left button at (X, Y), held 50 ms\n"
         "  hold X Y MS     the same, held MS milliseconds\n"
         "  both X Y        left and right buttons together for 50 ms\n"
         "  rclick          press and release the right button where the pointer is\n"
         "  move X Y        move the pointer\n"
         "  type TEXT       type the rest of the line, as it stands\n"
         "  enter | backspace | esc | break | close\n"
         "  wait MS         let MS milliseconds pass with no input\n"
         "  buttons B X Y   the pointer to (X, Y), the buttons held become B (the sum of\n"
         "                  1 left, 2 right, 4 middle; 0 none) until changed\n"
         "  at MS ACTION    the action when the program's clock reaches MS (ms from its\n"
         "                  start), also while it waits: how twosets --record writes\n"
         "  interrupt       a second Ctrl+C from the terminal: the program ends at once\n"
         "  disconnect      the display is lost: the program ends at once\n"
         "X and Y from -32768 to 32767, MS from 0 to 3600000 (at: to 2147483647), B from\n"
         "0 to 7. A recording's first line is \"twosets-recording 1\"; its lines read\n"
         "\"at MS call N ACTION\": the action at the program's N-th device call.\n";
}

}  // namespace twosets
