// The script parser: every action's form, comments and line ends, every kind of bad line, and
// arbitrary bytes.
#include "devices/virtual/script.h"

#include <gtest/gtest.h>

#include <random>

namespace twosets {

// Found by the test framework through the action's namespace.
void PrintTo(const UserAction& a, std::ostream* out) { *out << FormatAction(a); }

namespace {

using V = UserVerb;

// A string literal with its NUL bytes kept.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing NUL, so N - 1 drops just that one. Building the string from the
  // pointer alone would stop at the first NUL inside, and "type a\0b" would turn into the valid
  // line "type a".
  return std::string(literal, N - 1);
}

// One line that must parse into exactly one action.
struct GoodLine {
  std::string line;
  // Fields a row does not name keep UserAction's defaults, so the row for "enter" also says that
  // the parser leaves the other fields as they were.
  UserAction action;
};

// Two tests walk this table: one parses the line, the other writes the action and parses that. A
// new row must therefore be something FormatAction can express. Numbers are judged by value, not
// by digit count, which is why a long run of zeros before 12 is accepted.
const GoodLine kGoodLines[] = {
    {"click 10 20", {.verb = V::kClick, .x = 10, .y = 20}},
    {"  hold 1 2 300  # a long press", {.verb = V::kHold, .x = 1, .y = 2, .ms = 300}},
    {"both\t-5\t+7", {.verb = V::kBoth, .x = -5, .y = 7}},
    {"rclick", {.verb = V::kRightClick}},
    {"move 32767 -32768", {.verb = V::kMove, .x = 32767, .y = -32768}},
    {"move -0 00000000000000000000000000000000000012", {.verb = V::kMove, .x = 0, .y = 12}},
    {"type hello # not a comment  ", {.verb = V::kType, .text = "hello # not a comment  "}},
    {"type  two", {.verb = V::kType, .text = " two"}},  // one blank separates, the next is typed
    {"\ttype\tx", {.verb = V::kType, .text = "x"}},
    {"type #", {.verb = V::kType, .text = "#"}},
    {"enter", {.verb = V::kEnter}},
    {"backspace # erase", {.verb = V::kBackspace}},
    {"esc", {.verb = V::kEscape}},
    {"break", {.verb = V::kBreak}},
    {"close#at once", {.verb = V::kClose}},
    {"interrupt", {.verb = V::kInterrupt}},
    {"at 7 disconnect", {.verb = V::kDisconnect, .at = 7}},
    {"wait 0", {.verb = V::kWait, .ms = 0}},
    {"wait 3600000", {.verb = V::kWait, .ms = 3600000}},
    {Bytes("enter # a NUL \0 and \xFF in a comment"), {.verb = V::kEnter}},
    {"buttons 3 -5 480", {.verb = V::kButtons, .x = -5, .y = 480, .buttons = 3}},
    {"buttons 0 1 2", {.verb = V::kButtons, .x = 1, .y = 2, .buttons = 0}},
    {"at 0 enter", {.verb = V::kEnter, .at = 0}},
    {" at\t2147483647  buttons 7 1 2 # late",
     {.verb = V::kButtons, .x = 1, .y = 2, .buttons = 7, .at = 2147483647}},
    {"at 15 type  a # b", {.verb = V::kType, .text = " a # b", .at = 15}},
    {"at 9 hold 1 2 300", {.verb = V::kHold, .x = 1, .y = 2, .ms = 300, .at = 9}},
};

TEST(ParseScript, ReadsEveryActionForm) {
  for (const GoodLine& c : kGoodLines) {
    SCOPED_TRACE(c.line);
    const ParsedScript script = ParseScript(c.line, "s.txt");
    // Comparing with an empty list, rather than asking for empty(), makes a failure print the
    // messages themselves.
    ASSERT_EQ(script.errors, std::vector<std::string>{});
    ASSERT_EQ(script.actions, std::vector<UserAction>{c.action});
    // The line numbers run parallel to the actions and count from 1.
    EXPECT_EQ(script.lines, std::vector<int>{1});
  }
}

// A written action reads back as itself; one that scripts cannot say is a comment, read as
// nothing.
TEST(FormatAction, ReadsBackThroughTheParser) {
  for (const GoodLine& c : kGoodLines) {
    // The written line may differ from the one in the table: comments and extra blanks are gone,
    // as in "  hold 1 2 300  # a long press". So the actions are compared, not the texts.
    const std::string line = FormatAction(c.action);
    SCOPED_TRACE(line);
    const ParsedScript script = ParseScript(line, "s");
    ASSERT_TRUE(script.errors.empty()) << testing::PrintToString(script.errors);
    EXPECT_EQ(script.actions, std::vector<UserAction>{c.action});
  }
  // The round trip would accept any spelling the parser reads; this pins one exact form.
  EXPECT_EQ(FormatAction({.verb = V::kHold, .x = -3, .y = 40, .ms = 300}), "hold -3 40 300");
  // The third has an empty text, and the parser refuses "type " without TEXT, so no script line
  // could stand for it.
  for (const UserAction& unsaid :
       {UserAction{.verb = V::kRightHold, .ms = 70}, UserAction{.verb = V::kFailRead},
        UserAction{.verb = V::kType}}) {
    const std::string line = FormatAction(unsaid);
    EXPECT_TRUE(line.starts_with("# ")) << line;
    EXPECT_TRUE(ParseScript(line, "s").actions.empty()) << line;
  }
}

TEST(ParseScript, SkipsBlankAndCommentLinesAndKeepsLineNumbers) {
  const ParsedScript script = ParseScript("# a session\n\nclick 1 2\n   \n\t# note\nenter\n", "s");
  ASSERT_TRUE(script.errors.empty());
  ASSERT_EQ(script.actions.size(), 2u);
  // The extra parentheses are needed: the preprocessor does not group by braces, so the comma in
  // {3, 6} would split the macro's arguments.
  EXPECT_EQ(script.lines, (std::vector<int>{3, 6}));
  EXPECT_TRUE(ParseScript("", "s").actions.empty());
  EXPECT_TRUE(ParseScript("\n\n", "s").errors.empty());
}

TEST(ParseScript, TakesLfCrLfAndNoFinalNewlineAlike) {
  // A type action comes first because its text runs to the end of the line: a carriage return left
  // on it would land in TEXT, where it cannot be typed.
  const std::vector<UserAction> expected = {
      {.verb = V::kType, .text = "hi there"},
      {.verb = V::kClick, .x = 3, .y = 4},
  };
  // The fourth text ends in a carriage return with no line feed after it, which still counts as a
  // line end. The last one starts with a UTF-8 byte order mark, which must not become part of the
  // first word.
  for (const char* text :
       {"type hi there\nclick 3 4\n", "type hi there\r\nclick 3 4\r\n", "type hi there\nclick 3 4",
        "type hi there\r\nclick 3 4\r", "\xEF\xBB\xBFtype hi there\nclick 3 4"}) {
    // Wrapped in a string, the text is printed with its carriage returns and byte order mark
    // escaped, so the trace shows which variant failed.
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    const ParsedScript script = ParseScript(text, "s");
    EXPECT_TRUE(script.errors.empty()) << testing::PrintToString(script.errors);
    EXPECT_EQ(script.actions, expected);
    EXPECT_EQ(script.lines, (std::vector<int>{1, 2}));
  }
}

// Line and message are held without their surroundings: each loop places the line in a script and
// puts the matching file and line number before the message.
struct BadLine {
  std::string line;
  std::string message;  // after "s.txt:1: "
};

// Columns count bytes from 1: in "type caf\xC3\xA9" the byte 0xC3 is the ninth. Quoted words and
// numbers are cut after 32 characters, so 60 nines show 32 and "...", while a minus with 30 nines
// shows whole. A number too big for an integer type is reported as out of range, not as malformed.
// Length is judged even for a line of blanks.
const BadLine kBadLines[] = {
    {"clik 1 2", "unknown action \"clik\""},
    {"Click 1 2", "unknown action \"Click\""},
    {"typehello", "unknown action \"typehello\""},
    {"\xFF\xFE \"q\\", "unknown action \"\\xFF\\xFE\""},
    {std::string(100, 'a'), "unknown action \"" + std::string(32, 'a') + "...\""},
    {"click 1", "click: missing Y (usage: click X Y)"},
    {"click", "click: missing X (usage: click X Y)"},
    {"hold 1 2 # ms forgotten", "hold: missing MS (usage: hold X Y MS)"},
    {"wait", "wait: missing MS (usage: wait MS)"},
    {"click 1 2 3", "click: unexpected \"3\" (usage: click X Y)"},
    {"enter now", "enter: unexpected \"now\" (usage: enter)"},
    {"click 1.5 2", "click: X \"1.5\" is not an integer"},
    {"click 0x10 2", "click: X \"0x10\" is not an integer"},
    {"move 1 -", "move: Y \"-\" is not an integer"},
    {"move 1 --2", "move: Y \"--2\" is not an integer"},
    {"click 32768 0", "click: X 32768 is out of range -32768..32767"},
    {"move 0 -32769", "move: Y -32769 is out of range -32768..32767"},
    {"wait -1", "wait: MS -1 is out of range 0..3600000"},
    {"hold 1 1 3600001", "hold: MS 3600001 is out of range 0..3600000"},
    {"wait " + std::string(60, '9'),
     "wait: MS " + std::string(32, '9') + "... is out of range 0..3600000"},
    {"click -" + std::string(30, '9') + " 0",
     "click: X -" + std::string(30, '9') + " is out of range -32768..32767"},
    {"type", "type: missing TEXT (usage: type TEXT)"},
    {"type ", "type: missing TEXT (usage: type TEXT)"},
    {"type# hi", "type: missing TEXT (usage: type TEXT)"},
    {"type caf\xC3\xA9",
     "type: byte 0xC3 at column 9 cannot be typed (TEXT takes printable ASCII only)"},
    {"type a\tb", "type: byte 0x09 at column 7 cannot be typed (TEXT takes printable ASCII only)"},
    {Bytes("type a\0b"),
     "type: byte 0x00 at column 7 cannot be typed (TEXT takes printable ASCII only)"},
    {Bytes("click 1\0 2"), "control character 0x00 at column 8"},
    {"wait 5\x7F", "control character 0x7F at column 7"},
    {"click 1 2\r", "carriage return at column 10 (lines end with LF or CR LF)"},
    {"enter\rclick 1 2", "carriage return at column 6 (lines end with LF or CR LF)"},
    {"buttons 8 1 2", "buttons: B 8 is out of range 0..7"},
    {"buttons 1 2", "buttons: missing Y (usage: buttons B X Y)"},
    {"at", "at: missing MS (usage: at MS ACTION)"},
    {"at 5", "at: missing ACTION (usage: at MS ACTION)"},
    {"at 5 # a comment", "at: missing ACTION (usage: at MS ACTION)"},
    {"at -1 enter", "at: MS -1 is out of range 0..2147483647"},
    {"at 2147483648 enter", "at: MS 2147483648 is out of range 0..2147483647"},
    {"at soon enter", "at: MS \"soon\" is not an integer"},
    {"at 5 at 6 enter", "unknown action \"at\""},
    {"at 5 clik 1 2", "unknown action \"clik\""},
    {"at 5 type", "type: missing TEXT (usage: type TEXT)"},
    {std::string(5000, ' '), "line is 5000 bytes long; at most 4096 are read"},
    {"type " + std::string(5000, 'x'), "line is 5005 bytes long; at most 4096 are read"},
};

TEST(ParseScript, NamesFileLineAndFaultOfEveryBadLine) {
  for (const BadLine& c : kBadLines) {
    // Cutting at 40 bytes keeps the rows of about 5000 bytes from flooding the trace.
    SCOPED_TRACE(testing::PrintToString(c.line.substr(0, 40)));
    // The bad line stands third, between good ones, and keeps nothing from being checked.
    const ParsedScript script = ParseScript("enter\n\n" + c.line + "\r\nenter\n", "s.txt");
    // The list must hold exactly one message, so a line stops at its first fault: the two bad
    // bytes of "caf\xC3\xA9" give one message, not two. It also shows that the good lines around
    // it raise none.
    EXPECT_EQ(script.errors, std::vector<std::string>{"s.txt:3: " + c.message});
  }
}

// A recording's first line names its format; each of its actions then names the device call at
// which it took effect, in order, and only the input as it came: the buttons as they became.
TEST(ParseScript, ARecordingTiesEveryActionToACallOfTheProgram) {
  const std::string first = RecordingFirstLine() + "\n";
  // The literal pins the format's first line, so a change to what RecordingFirstLine returns shows
  // up here.
  EXPECT_EQ(first, "twosets-recording 1\n");
  // Neighbouring actions may share a time and a call, as the two button changes at call 5 do;
  // calls must not go backwards. The last call is the largest one allowed.
  const ParsedScript good =
      ParseScript(first +
                      "# a session\nat 0 call 5 buttons 1 300 300\nat 0 call 5 buttons 0 300 300\n"
                      "at 1000 call 9 type  a\nat 1000 call 1000000000000000 interrupt\n",
                  "r");
  ASSERT_EQ(good.errors, std::vector<std::string>{});
  const std::vector<UserAction> expected = {
      {.verb = V::kButtons, .x = 300, .y = 300, .buttons = 1, .at = 0, .call = 5},
      {.verb = V::kButtons, .x = 300, .y = 300, .buttons = 0, .at = 0, .call = 5},
      {.verb = V::kType, .text = " a", .at = 1000, .call = 9},
      {.verb = V::kInterrupt, .at = 1000, .call = kMaxCall},
  };
  EXPECT_EQ(good.actions, expected);
  for (const UserAction& action : expected) {  // and what the recorder writes reads back
    // The first line goes before each action because a script without it refuses "call N".
    EXPECT_EQ(ParseScript(first + FormatAction(action), "r").actions,
              std::vector<UserAction>{action});
  }
  const BadLine bad[] = {
      {"enter", "in a recording every action is tied to a call (usage: at MS call N ACTION)"},
      {"at 5 enter", "in a recording every action is tied to a call (usage: at MS call N ACTION)"},
      {"at 5 call enter", "at: call N \"enter\" is not an integer"},
      {"at 5 call", "at: missing N (usage: at MS call N ACTION)"},
      {"at 5 call 6", "at: missing ACTION (usage: at MS ACTION)"},
      {"at 5 call 0 enter", "at: call N 0 is out of range 1..1000000000000000"},
      {"at 5 call 2 enter", "at: call 2 comes before call 3 of an earlier line"},
      {"at 5 call 9 click 1 2",
       "click: not in a recording, which says what the buttons became (buttons B X Y)"},
      {"at 5 call 9 wait 10",
       "wait: not in a recording, which says what the buttons became (buttons B X Y)"},
      {"twosets-recording 1", "twosets-recording: only the first line names a recording's format"},
  };
  for (const BadLine& c : bad) {
    SCOPED_TRACE(c.line);
    const ParsedScript script = ParseScript(first + "at 0 call 3 enter\n" + c.line, "r");
    EXPECT_EQ(script.errors, std::vector<std::string>{"r:3: " + c.message});
  }
  // A hand-written script names no calls; an unknown or newer format is refused.
  const BadLine formats[] = {
      {"at 5 call 6 enter", "at: call N is a recording's (its first line: twosets-recording 1)"},
      {"twosets-recording 2",
       "a recording of format 2, newer than this twosets-replay reads (1); a newer "
       "twosets-replay replays it"},
      {"twosets-recording",
       "twosets-recording: the format is a version number (usage: "
       "twosets-recording 1)"},
      {"twosets-recording 0 # old",
       "twosets-recording: the format is a version number (usage: twosets-recording 1)"},
  };
  for (const BadLine& c : formats) {
    SCOPED_TRACE(c.line);
    // The byte order mark before each line must be dropped before the first word is read, or the
    // format line would not be recognised and the messages would not match.
    EXPECT_EQ(ParseScript("\xEF\xBB\xBF" + c.line + "\n", "r").errors,
              std::vector<std::string>{"r:1: " + c.message});
  }
}

// The longest line is read, one byte more is refused, and a CR LF end does not count.
TEST(ParseScript, LineLimitHoldsAtItsEdge) {
  // The limit is 4096 bytes, so this is 4091 characters after the five of "type ".
  const std::string typed(kMaxLineBytes - 5, 'x');  // "type " and the text fill the line
  struct EdgeCase {
    std::string text;
    // Unlike BadLine's message, these are complete, with file and line.
    std::vector<std::string> errors;
    size_t actions;
  };
  // The second text is 4098 bytes long with its CR LF and is still read, since the line itself is
  // 4096. Comments are held to the same limit: one of 4097 bytes is an error although it would
  // have been skipped.
  const EdgeCase kEdges[] = {
      {"type " + typed + "\n", {}, 1},
      {"type " + typed + "\r\n", {}, 1},
      {"# " + std::string(kMaxLineBytes - 2, '#'), {}, 0},
      {"type " + typed + "y\n", {"s:1: line is 4097 bytes long; at most 4096 are read"}, 0},
      {"# " + std::string(kMaxLineBytes - 1, '#'),
       {"s:1: line is 4097 bytes long; at most 4096 are read"},
       0},
  };
  for (const EdgeCase& c : kEdges) {
    // Size and first two bytes tell the cases apart without printing 4 KB of text.
    SCOPED_TRACE(testing::Message() << c.text.size() << " bytes, from " << c.text.substr(0, 2));
    const ParsedScript script = ParseScript(c.text, "s");
    EXPECT_EQ(script.errors, c.errors);
    // This has to stop the test on failure, because actions[0] is read next.
    ASSERT_EQ(script.actions.size(), c.actions);
    if (c.actions == 1) {
      EXPECT_EQ(script.actions[0].text, typed);
    }
  }
}

TEST(ParseScript, ReportsEveryBadLineUpToALimit) {
  const ParsedScript two = ParseScript("clik 1 2\nclick 1 2\nwait x\n", "a/b.txt");
  EXPECT_EQ(two.errors, (std::vector<std::string>{"a/b.txt:1: unknown action \"clik\"",
                                                  "a/b.txt:3: wait: MS \"x\" is not an integer"}));
  std::string many;
  // With a limit of 20 this makes 25 bad lines, five more than are shown.
  for (size_t i = 0; i < kMaxErrors + 5; ++i) many += "nope\n";
  const ParsedScript script = ParseScript(many, "s");
  // The one extra entry is the closing summary, which names the file but no line.
  ASSERT_EQ(script.errors.size(), kMaxErrors + 1);
  EXPECT_EQ(script.errors[kMaxErrors - 1], "s:20: unknown action \"nope\"");
  EXPECT_EQ(script.errors.back(), "s: 5 more bad lines not shown");
}

// Arbitrary bytes, weighted towards the script's own characters, never upset the parser: each
// input parses cleanly or with messages, and what it accepts is well formed.
TEST(ParseScript, SurvivesArbitraryBytes) {
  const std::string alphabet =
      Bytes("click hold both type wait move enter 0123456789-+# \t\r\n\0\xFF\x80");
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = random() % 200;
    for (size_t i = 0; i < length; ++i) {
      // About one character in eight is a random byte; the others come from the alphabet, so that
      // whole verbs and numbers have some chance to form.
      text += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                : alphabet[random() % alphabet.size()];
    }
    const ParsedScript script = ParseScript(text, "f");
    // Only the file name is checked, since the summary of messages left out carries no line
    // number.
    for (const std::string& error : script.errors) ASSERT_EQ(error.substr(0, 2), "f:") << error;
    ASSERT_EQ(script.lines.size(), script.actions.size());
    for (const int line : script.lines) ASSERT_GE(line, 1);
    for (const UserAction& action : script.actions) {
      ASSERT_GE(action.x, kMinCoordinate);
      ASSERT_LE(action.x, kMaxCoordinate);
      ASSERT_GE(action.ms, 0);
      ASSERT_LE(action.ms, kMaxMs);
      // The pair of bounds rejects bytes from 0x80 up whether char is signed or not: as negative
      // values they fail the first, as large ones the second.
      for (char ch : action.text) ASSERT_TRUE(ch >= 0x20 && ch < 0x7F);
    }
  }
}

}  // namespace
}  // namespace twosets
