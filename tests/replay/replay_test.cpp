// The twosets-replay command end to end: sessions against their expected reports, screens and
// trace, a script that runs out, every kind of bad input, and the built executable itself.
#include "replay/replay_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/video_memory.h"
#include "replay/png_file.h"

namespace fs = std::filesystem;

namespace twosets {
namespace {

const fs::path kData = TWOSETS_REPLAY_DATA;
const std::vector<std::string> kAllScreens = {"centroids.png", "circle.png",  "entry.png",
                                              "farthest.png",  "nearest.png", "report.txt"};

// Set on purpose, to rewrite the expected files from what the tool now produces.
bool Regenerating() {
  const char* value = std::getenv("TWOSETS_REGENERATE");
  return value != nullptr && std::string(value) == "1";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A produced file against its expected copy under data/ (or the copy rewritten).
void ExpectSameText(const fs::path& produced, const fs::path& expected) {
  if (Regenerating()) {
    fs::copy_file(produced, expected, fs::copy_options::overwrite_existing);
    return;
  }
  ASSERT_TRUE(fs::exists(expected)) << expected << " is missing; TWOSETS_REGENERATE=1 writes it";
  EXPECT_EQ(ReadFile(produced), ReadFile(expected)) << "from " << expected;
}

// Screens compare by their pixels, so that another zlib's bytes do not matter.
void ExpectSameScreen(const fs::path& produced, const fs::path& expected) {
  if (Regenerating()) {
    fs::create_directories(expected.parent_path());
    fs::copy_file(produced, expected, fs::copy_options::overwrite_existing);
    return;
  }
  std::vector<uint8_t> got;
  std::vector<uint8_t> want;
  std::string error;
  ASSERT_TRUE(ReadScreenPng(produced.string(), got, error)) << error;
  ASSERT_TRUE(ReadScreenPng(expected.string(), want, error))
      << error << "; TWOSETS_REGENERATE=1 writes it";
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = got.size(); i-- > 0;) {
    if (got[i] != want[i]) {
      ++differing;
      first = i;
    }
  }
  EXPECT_EQ(differing, 0u) << expected << ": the first at (" << first % kScreenWidth << ", "
                           << first / kScreenWidth << ") has colour " << int{got[first]}
                           << " instead of " << int{want[first]};
}

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

class ReplayTool : public testing::Test {
 protected:
  void SetUp() override {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::path(testing::TempDir()) / ("replay_" + std::to_string(getpid()) + "_" + test);
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolRun Replay(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunReplayTool(args, in, out, err);
    return {code, out.str(), err.str()};
  }
  ToolRun ReplayData(const std::string& script, bool trace = false) {
    std::vector<std::string> args = {(kData / (script + ".txt")).string(), "--out", dir_.string()};
    if (trace) args.push_back("--trace");
    return Replay(args);
  }
  ToolRun ReplayText(const std::string& script) {
    return Replay({"-", "--out", dir_.string()}, script);
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (!fs::exists(dir_)) return names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

struct SessionCase {
  std::string script;
  int exitCode;
  std::vector<std::string> files;
};

const SessionCase kSessions[] = {
    {"basic", 0, kAllScreens},
    {"pairs", 0, kAllScreens},
    {"clamped", 0, kAllScreens},
    {"break", 255, {"entry.png", "report.txt"}},  // no Enter ever leaves the circle screen
    {"close", 255, {"report.txt"}},
};

TEST_F(ReplayTool, SessionsEndWithTheProgramsCodeAndTheirExpectedReports) {
  for (const SessionCase& c : kSessions) {
    SCOPED_TRACE(c.script);
    fs::remove_all(dir_);
    const ToolRun run = ReplayData(c.script);
    EXPECT_EQ(run.code, c.exitCode);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(), c.files);
    ExpectSameText(dir_ / "report.txt", kData / (c.script + ".report.txt"));
  }
}

TEST_F(ReplayTool, ScreensMatchTheirExpectedPictures) {
  ASSERT_EQ(ReplayData("basic").code, 0);
  for (const char* screen : {"entry", "circle", "nearest", "farthest", "centroids"}) {
    SCOPED_TRACE(screen);
    ExpectSameScreen(dir_ / (std::string(screen) + ".png"),
                     kData / "basic" / (std::string(screen) + ".png"));
  }
}

TEST_F(ReplayTool, TraceListsEveryGraphicsCall) {
  ASSERT_EQ(ReplayData("pairs", true).code, 0);
  ASSERT_TRUE(fs::exists(dir_ / "trace.txt"));
  ExpectSameText(dir_ / "trace.txt", kData / "pairs.trace.txt");
}

// The report's rows are the texts the trace shows on each screen, read as the screen reads.
TEST_F(ReplayTool, ReportAgreesWithTheTracedTexts) {
  ASSERT_EQ(ReplayData("pairs", true).code, 0);
  const std::string trace = ReadFile(dir_ / "trace.txt");
  EXPECT_NE(trace.find("OutTextXY(123, 15, \"-\")\nOutTextXY(131, 15, \"55\")"), std::string::npos);
  const std::string report = ReadFile(dir_ / "report.txt");
  EXPECT_NE(report.find("nearest\nA 1 = 55\nB 1 = -55\nB 2 = -100\nB 3 = 0\nfarthest\n"),
            std::string::npos)
      << report;
}

struct RanOutCase {
  std::string script;
  std::string where;
  std::vector<std::string> files;
  std::string report;
};

const RanOutCase kRanOut[] = {
    {"click 100 100\n",
     "during the first set's entry (a right click ends a set)",
     {"report.txt"},
     ""},
    {"click 100 100\nrclick\nclick 200 150\n",
     "during the second set's entry (a right click ends a set)",
     {"report.txt"},
     ""},
    {"click 100 100\nrclick\nclick 200 150\nrclick\n",
     "on the circle screen (the program waits for Enter)",
     {"circle.png", "entry.png", "report.txt"},
     "circle\nA 1 = 0\nB 1 = 111\n"},
    {"click 100 100\nrclick\nclick 200 150\nrclick\nenter\nenter\ntype no enter",
     "on the farthest-pair screen (the program waits for Enter)",
     {"circle.png", "entry.png", "farthest.png", "nearest.png", "report.txt"},
     ""},
};

TEST_F(ReplayTool, ScriptThatRunsOutSaysWhereAndKeepsWhatWasReached) {
  for (const RanOutCase& c : kRanOut) {
    SCOPED_TRACE(c.script);
    fs::remove_all(dir_);
    const ToolRun run = ReplayText(c.script);
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "twosets-replay: <stdin> ran out " + c.where + "\n");
    EXPECT_EQ(Files(), c.files);
    if (!c.report.empty()) {
      EXPECT_EQ(ReadFile(dir_ / "report.txt"), c.report);
    }
  }
}

// Placeholders in the arguments and messages: $SCRIPT, a file holding the case's script; $DIR,
// the output directory; $MISSING, a file that does not exist.
struct BadCase {
  std::string args;
  std::string script;
  std::string err;
};

const std::string kUsageLine = "usage: twosets-replay SCRIPT --out DIR [--trace]\n";
const BadCase kBad[] = {
    {"$SCRIPT --out $DIR", "click 1 2\nclik 3 4\n", "$SCRIPT:2: unknown action \"clik\"\n"},
    {"$SCRIPT --out $DIR", "wait 1.5", "$SCRIPT:1: wait: MS \"1.5\" is not an integer\n"},
    {"$SCRIPT --out $DIR", "click 1 99999",
     "$SCRIPT:1: click: Y 99999 is out of range -32768..32767\n"},
    {"$SCRIPT --out $DIR", "\n\nhold 1 2\n", "$SCRIPT:3: hold: missing MS (usage: hold X Y MS)\n"},
    {"$SCRIPT --out $DIR --trace", "clik\nenter x\n",
     "$SCRIPT:1: unknown action \"clik\"\n$SCRIPT:2: enter: unexpected \"x\" (usage: enter)\n"},
    {"- --out $DIR", "enter\n\x01", "<stdin>:2: control character 0x01 at column 1\n"},
    {"$MISSING --out $DIR", "", "twosets-replay: $MISSING: No such file or directory\n"},
    {"$SCRIPT --out $DIR --fast", "enter",
     "twosets-replay: unknown option \"--fast\"\n" + kUsageLine},
    {"$SCRIPT", "enter", "twosets-replay: missing --out DIR\n" + kUsageLine},
    {"$SCRIPT --out", "enter", "twosets-replay: --out needs a directory\n" + kUsageLine},
    {"$SCRIPT --out=", "enter", "twosets-replay: --out needs a directory\n" + kUsageLine},
    {"--out $DIR", "enter", "twosets-replay: missing SCRIPT\n" + kUsageLine},
    {"$SCRIPT --out $DIR $SCRIPT", "enter",
     "twosets-replay: unexpected argument \"$SCRIPT\" (one SCRIPT only)\n" + kUsageLine},
    {"$SCRIPT --out $DIR --out=$DIR", "enter", "twosets-replay: --out given twice\n" + kUsageLine},
};

std::string Substituted(std::string text, const std::string& placeholder,
                        const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

TEST_F(ReplayTool, BadInputNamesTheFaultEndsWithCode2AndWritesNothing) {
  const fs::path script = dir_.string() + "_script.txt";
  const std::string missing = dir_.string() + "_missing.txt";
  for (const bool dirExists : {false, true}) {
    for (const BadCase& c : kBad) {
      SCOPED_TRACE(c.args + (dirExists ? ", DIR exists" : ""));
      fs::remove_all(dir_);
      if (dirExists) {
        fs::create_directories(dir_);
        WriteFile(dir_ / "report.txt", "earlier\n");
      }
      WriteFile(script, c.script);
      auto place = [&](std::string text) {
        text = Substituted(text, "$SCRIPT", script.string());
        text = Substituted(text, "$MISSING", missing);
        return Substituted(text, "$DIR", dir_.string());
      };
      std::vector<std::string> args;
      std::istringstream words(place(c.args));
      for (std::string word; words >> word;) args.push_back(word);
      const ToolRun run = Replay(args, c.script);
      EXPECT_EQ(run.code, 2);
      EXPECT_EQ(run.err, place(c.err));
      EXPECT_EQ(run.out, "");
      if (dirExists) {
        EXPECT_EQ(Files(), std::vector<std::string>{"report.txt"});
        EXPECT_EQ(ReadFile(dir_ / "report.txt"), "earlier\n");
      } else {
        EXPECT_FALSE(fs::exists(dir_));
      }
    }
  }
  fs::remove(script);
}

TEST_F(ReplayTool, RefusesAScriptThatIsNoFile) {
  const ToolRun run = Replay({testing::TempDir(), "--out", dir_.string()});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "twosets-replay: " + testing::TempDir() + ": Is a directory\n");
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(ReplayTool, RefusesAnOutputPathThatIsAFile) {
  WriteFile(dir_, "a file");
  const ToolRun run = ReplayText("enter\n");
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err.rfind("twosets-replay: cannot use " + dir_.string() + " as the output", 0), 0u)
      << run.err;
  EXPECT_EQ(ReadFile(dir_), "a file");
  fs::remove(dir_);
}

// A later run replaces the files of an earlier one and leaves none of its own kind behind.
TEST_F(ReplayTool, ReplacesEarlierOutputsAndLeavesOtherFilesAlone) {
  fs::create_directories(dir_ / "sub");
  WriteFile(dir_ / "notes.md", "mine");
  ASSERT_EQ(ReplayData("basic", true).code, 0);
  ASSERT_EQ(Files().size(), 9u);
  ASSERT_EQ(ReplayData("close").code, 255);
  EXPECT_EQ(Files(), (std::vector<std::string>{"notes.md", "report.txt", "sub"}));
  EXPECT_EQ(ReadFile(dir_ / "report.txt"), "");
  EXPECT_EQ(ReadFile(dir_ / "notes.md"), "mine");
}

TEST_F(ReplayTool, PassesOnTheProgramsStandardOutput) {
  const ToolRun run = ReplayText("click 100 100\nrclick\nrclick\nbreak\n");
  EXPECT_EQ(run.code, 255);
  EXPECT_EQ(run.out, "^C\n");
}

TEST_F(ReplayTool, HelpShowsUsageAndSyntax) {
  const ToolRun run = Replay({"--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.rfind(kUsageLine, 0), 0u);
  EXPECT_NE(run.out.find("hold X Y MS"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_));
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReplayTool, ExecutableReadsStandardInputAndEndsWithTheProgramsCode) {
  const std::string exe = std::string("'") + TWOSETS_REPLAY_EXE + "'";
  EXPECT_EQ(Shell(exe + " - --out '" + dir_.string() + "' < '" + (kData / "break.txt").string() +
                  "' > /dev/null"),
            255);
  EXPECT_EQ(Files(), (std::vector<std::string>{"entry.png", "report.txt"}));
  EXPECT_EQ(Shell(exe + " --bogus 2> /dev/null"), 2);
  EXPECT_EQ(Shell("printf 'click 1 1\\nrclick\\n' | " + exe + " - --out '" + dir_.string() +
                  "' 2> /dev/null"),
            3);
}

}  // namespace
}  // namespace twosets
