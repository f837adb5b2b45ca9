// The twosets-replay command end to end: sessions against their expected reports, screens and
// trace, a script that runs out, every kind of bad input, what stands in DIR, and the built
// executable itself with its standard streams, its memory and runs side by side.
#include "replay/replay_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "devices/virtual/script.h"
#include "platform/video_memory.h"
#include "replay/png_file.h"
#include "support/folder_files.h"

namespace fs = std::filesystem;

namespace twosets {
namespace {

const fs::path kData = TWOSETS_REPLAY_DATA;
// Kept in alphabetical order, because it is compared as a whole with the sorted list from Files().
const std::vector<std::string> kAllScreens = {"centroids.png", "circle.png",  "entry.png",
                                              "farthest.png",  "nearest.png", "report.txt"};

// Set on purpose, to rewrite the expected files from what the tool now produces.
bool Regenerating() {
  // getenv gives null for an unset variable, and a std::string must not be built from null, so
  // that test comes first. Any value other than exactly "1" leaves the expected files alone.
  const char* value = std::getenv("TWOSETS_REGENERATE");
  return value != nullptr && std::string(value) == "1";
}

// A produced file against its expected copy under data/ (or the copy rewritten).
void ExpectSameText(const fs::path& produced, const fs::path& expected) {
  // A regenerating run compares nothing here, so its passing tells nothing about the output; the
  // rewritten files have to be looked at themselves.
  if (Regenerating()) {
    fs::copy_file(produced, expected, fs::copy_options::overwrite_existing);
    return;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so a loop over several
  // sessions still goes on to the next one.
  ASSERT_TRUE(fs::exists(expected)) << expected << " is missing; TWOSETS_REGENERATE=1 writes it";
  EXPECT_EQ(ReadFile(produced), ReadFile(expected)) << "from " << expected;
}

// Screens compare by their pixels, so that another zlib's bytes do not matter.
void ExpectSameScreen(const fs::path& produced, const fs::path& expected) {
  if (Regenerating()) {
    // The pictures have a folder of their own for each session, such as basic/, which may not
    // exist yet the first time they are written.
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
  // Walking from the last pixel down to 0 leaves the lowest differing index in first. The test
  // comes before the decrement, so the unsigned index stops cleanly at 0. With rows of 640 pixels,
  // index 1290 is reported as (10, 2).
  for (size_t i = got.size(); i-- > 0;) {
    if (got[i] != want[i]) {
      ++differing;
      first = i;
    }
  }
  // int{} makes the colours print as numbers; a uint8_t would go to the stream as a character.
  EXPECT_EQ(differing, 0u) << expected << ": the first at (" << first % kScreenWidth << ", "
                           << first / kScreenWidth << ") has colour " << int{got[first]}
                           << " instead of " << int{want[first]};
}

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Gives each test an output directory of its own, named by process id and test name. SetUp clears
// the path but does not create it, so the tool has to, and a test can show that a refused run left
// no directory behind. Most helpers pass dir_ as the tool's --out.
class ReplayTool : public testing::Test {
 protected:
  void SetUp() override {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::path(testing::TempDir()) / ("replay_" + std::to_string(getpid()) + "_" + test);
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool as a function inside the test process, with string streams in place of the
  // standard ones. What depends on real descriptors, limits or a separate process goes through
  // Shell() or Start() instead.
  ToolRun Replay(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunReplayTool(args, in, out, err);
    return {code, out.str(), err.str()};
  }
  // Takes a session's bare name: "basic" runs basic.txt from the data folder. The program's own
  // exit code comes back in the result, so a session that ends with 255 is not a failure here.
  ToolRun ReplayData(const std::string& script, bool trace = false) {
    std::vector<std::string> args = {(kData / (script + ".txt")).string(), "--out", dir_.string()};
    if (trace) args.push_back("--trace");
    return Replay(args);
  }
  // The argument "-" makes the tool read the script from its input stream, and its messages then
  // call the script <stdin>.
  ToolRun ReplayText(const std::string& script) {
    return Replay({"-", "--out", dir_.string()}, script);
  }

  // Lists the names directly in the output directory, subfolders included. They are sorted because
  // directory_iterator promises no order, and a directory that does not exist counts as empty,
  // since iterating over it would throw.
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

// Has to stay below kAllScreens: globals of one file are initialised from top to bottom, and these
// entries copy that list.
const SessionCase kSessions[] = {
    {"basic", 0, kAllScreens},
    {"pairs", 0, kAllScreens},
    {"clamped", 0, kAllScreens},
    {"full_set", 0, kAllScreens},
    {"second_set_full", 0, kAllScreens},
    {"break", 255, {"entry.png", "report.txt"}},  // no Enter ever leaves the circle screen
    {"close", 255, {"report.txt"}},
};

TEST_F(ReplayTool, SessionsEndWithTheProgramsCodeAndTheirExpectedReports) {
  for (const SessionCase& c : kSessions) {
    SCOPED_TRACE(c.script);
    // Without a fresh directory, a picture left by the previous session could stand in for one
    // this session failed to write.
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
  // A negative value of the second set is drawn as two texts, the "-" at x 123 and the digits 8
  // pixels further right. The report has to join them into the single row "B 1 = -55" checked
  // below.
  EXPECT_NE(trace.find("OutTextXY(123, 15, \"-\")\nOutTextXY(131, 15, \"55\")"), std::string::npos);
  const std::string report = ReadFile(dir_ / "report.txt");
  // The screen names on both sides are part of the search, so the four rows must belong to the
  // nearest-pair screen and nothing may stand between them and the next screen.
  EXPECT_NE(report.find("nearest\nA 1 = 55\nB 1 = -55\nB 2 = -100\nB 3 = 0\nfarthest\n"),
            std::string::npos)
      << report;
}

// The field where is the end of the error message, after "ran out". An empty report means that the
// report's text is not compared, not that it must be empty.
struct RanOutCase {
  std::string script;
  std::string where;
  std::vector<std::string> files;
  std::string report;
};

// The scripts stop one stage later each time. In the last, two Enters leave the circle and
// nearest-pair screens, and the typed text without an Enter leaves the program waiting on the
// farthest-pair one. The screen being waited on still gets its picture here, unlike in the "break"
// session above, which ends on the circle screen without circle.png.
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

// Defined before kBad because the table's entries are built from it when the globals are
// initialised.
const std::string kUsageLine = "usage: twosets-replay SCRIPT --out DIR [--trace]\n";
// Faults inside a script are reported as file:line without the usage, and faults in the arguments
// end with the usage line. The row with "clik" and "enter x" has two bad lines and expects both
// messages from a single run, so parsing must go on after the first fault.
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

// Replaces every occurrence. The search goes on behind the inserted value, so a value that itself
// contains the placeholder cannot make the loop run for ever.
std::string Substituted(std::string text, const std::string& placeholder,
                        const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

// Runs every case twice, once with no output directory and once with one holding an earlier
// report. The first shows that a refused run creates nothing, the second that it leaves earlier
// results as they were.
TEST_F(ReplayTool, BadInputNamesTheFaultEndsWithCode2AndWritesNothing) {
  // The script lies beside the output directory, not in it; otherwise writing it would need the
  // directory whose absence is checked below.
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
      // The same replacement is applied to the arguments and to the expected message, so both name
      // exactly the same paths.
      auto place = [&](std::string text) {
        text = Substituted(text, "$SCRIPT", script.string());
        text = Substituted(text, "$MISSING", missing);
        return Substituted(text, "$DIR", dir_.string());
      };
      std::vector<std::string> args;
      // The arguments are split at white space after the paths are put in, so the temporary
      // directory's path must contain no blanks.
      std::istringstream words(place(c.args));
      for (std::string word; words >> word;) args.push_back(word);
      // The case's text is handed over as the input stream as well as in the file, so that the
      // rows with "-" read the same script.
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
  // Code 2 stands for the tool's own refusals, apart from 3 for a script that runs out and from
  // the codes passed on from the program.
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "twosets-replay: " + testing::TempDir() + ": Is a directory\n");
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(ReplayTool, RefusesAnOutputPathThatIsAFile) {
  WriteFile(dir_, "a file");
  const ToolRun run = ReplayText("enter\n");
  EXPECT_EQ(run.code, 2);
  // rfind with position 0 gives 0 only if the message begins with this text. What follows it is
  // left open.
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
  // The six files of kAllScreens, trace.txt, and the two entries that were there before, notes.md
  // and sub.
  ASSERT_EQ(Files().size(), 9u);
  ASSERT_EQ(ReplayData("close").code, 255);
  // The "close" session produces only a report, so the earlier pictures and trace have to go,
  // while names the tool does not use stay.
  EXPECT_EQ(Files(), (std::vector<std::string>{"notes.md", "report.txt", "sub"}));
  EXPECT_EQ(ReadFile(dir_ / "report.txt"), "");
  EXPECT_EQ(ReadFile(dir_ / "notes.md"), "mine");
}

TEST_F(ReplayTool, PassesOnTheProgramsStandardOutput) {
  // The second right click ends an empty second set, so the program reaches its first wait for
  // Enter and acts on the break there.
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

// Gives the exit code of the shell, which is that of the last command it ran, or -1 if the shell
// did not exit normally.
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
  // The shell takes a pipeline's code from its last command, so the 3 is the tool's and not
  // printf's. The doubled backslashes leave \n for printf to turn into line ends. The script ends
  // the first set only and so runs out in the second.
  EXPECT_EQ(Shell("printf 'click 1 1\\nrclick\\n' | " + exe + " - --out '" + dir_.string() +
                  "' 2> /dev/null"),
            3);
}

// The screen of 300 KB never lives on the stack: the whole example runs in 256 KB of it.
TEST_F(ReplayTool, RunsTheExampleOnASmallStack) {
  const std::string exe = std::string("'") + TWOSETS_REPLAY_EXE + "'";
  // The limit is in KB and holds only for this shell and what it starts, not for the test process.
  // With && a shell that cannot set the limit fails the test instead of running the tool without
  // it.
  EXPECT_EQ(Shell("ulimit -s 256 && " + exe + " '" + (kData / "basic.txt").string() + "' --out '" +
                  dir_.string() + "'"),
            0);
  EXPECT_EQ(ReadFile(dir_ / "report.txt"), ReadFile(kData / "basic.report.txt"));
}

// Names of outputs that point out of DIR, or would block whoever opens them, are replaced by the
// run's files; nothing outside DIR is written.
TEST_F(ReplayTool, WritesNothingOutsideDirAndNeverBlocks) {
  const fs::path outside = dir_.string() + "_outside";
  fs::create_directories(outside);
  fs::create_directories(dir_);
  WriteFile(outside / "victim.txt", "precious");
  // One link leads to an existing file, the other to a name not yet there. Writing through the
  // first would change victim.txt, through the second would create created.png.
  fs::create_symlink(outside / "victim.txt", dir_ / "report.txt");
  fs::create_symlink(outside / "created.png", dir_ / "entry.png");
  // Opening a FIFO for writing normally waits until somebody opens it for reading. Nobody does
  // here, so a tool that opened this name directly would hang.
  ASSERT_EQ(mkfifo((dir_ / "circle.png").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir_ / "trace.txt").c_str(), 0644), 0);  // not produced: removed
  const ToolRun run = ReplayData("basic");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Files(), kAllScreens);
  for (const std::string& name : kAllScreens) {
    // symlink_status looks at the entry itself. Plain status would follow a link left in place and
    // could report its target as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / name))) << name;
  }
  ExpectSameText(dir_ / "report.txt", kData / "basic.report.txt");
  // Comparing the whole folder covers both links at once: the old content is unchanged and no
  // second file has appeared.
  EXPECT_EQ(Snapshot(outside), (std::map<std::string, std::string>{{"victim.txt", "precious"}}));
  fs::remove_all(outside);
}

// A directory where an output goes fails the run before any earlier file is replaced or removed.
TEST_F(ReplayTool, DirectoryInTheWayFailsTheRunAndChangesNothing) {
  ASSERT_EQ(ReplayData("basic").code, 0);
  fs::remove(dir_ / "report.txt");
  fs::create_directories(dir_ / "report.txt");
  // The first run had no --trace, so a trace.txt moved in by the failing run would show up as a
  // new entry.
  const std::map<std::string, std::string> before = Snapshot(dir_);
  const ToolRun run =
      ReplayData("pairs", true);  // the trace and the PNGs move in before the report
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "twosets-replay: cannot write " + (dir_ / "report.txt").string() +
                         ": Is a directory\n");
  EXPECT_EQ(Snapshot(dir_), before) << "no file replaced or removed, no temporary file left";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The latter is
// used only in a branch where it is known to exist, since other preprocessors could not parse the
// call.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// How the executable's standard output is connected.
enum class Output { kNull, kClosed, kClosedPipe, kFull };

// Describes one start of the executable. The tests fill it by position, so the order of the fields
// matters, and those left out keep their defaults. The address space is in bytes.
struct Launch {
  std::vector<std::string> args;
  std::string input;  // a file for standard input; empty: standard input is closed
  Output output = Output::kNull;
  rlim_t addressSpace = RLIM_INFINITY;
};

// Starts the built executable; its messages go to errFile.
pid_t Start(const Launch& launch, const fs::path& errFile) {
  int pipeEnds[2] = {-1, -1};
  if (launch.output == Output::kClosedPipe) {
    if (pipe(pipeEnds) != 0) return -1;
    // With no read end left, a write raises SIGPIPE or, where that is ignored, fails with EPIPE.
    close(pipeEnds[0]);  // nobody will ever read
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Descriptors are opened before any is closed, so that none takes a closed one's number.
    dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    switch (launch.output) {
      case Output::kNull:
        dup2(open("/dev/null", O_WRONLY), 1);
        break;
      case Output::kClosed:
        break;
      case Output::kClosedPipe:
        dup2(pipeEnds[1], 1);
        break;
      case Output::kFull:
        // Every write to /dev/full fails as if the disk had no space left, while opening it
        // succeeds.
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
    }
    if (launch.input.empty()) {
      close(0);
    } else {
      dup2(open(launch.input.c_str(), O_RDONLY), 0);
    }
    if (launch.output == Output::kClosed) close(1);
    // The soft and hard limits are set alike, and they survive execv, so they hold for the tool.
    // Being set in the child, they do not touch the test process.
    const rlimit limit{launch.addressSpace, launch.addressSpace};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<char*> argv = {const_cast<char*>(TWOSETS_REPLAY_EXE)};
    for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output copied from
    // the test process, which would otherwise run or appear twice. 127 is the shell's code for a
    // command it cannot find.
    _exit(127);
  }
  // The child has its own copy of the write end; the parent's would otherwise stay open after
  // every such case.
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  return pid;
}

// Waits for one started process. A negative pid, Start()'s sign of failure, is caught first
// because waitpid(-1) would collect any other child. Death by a signal gives 128 plus its number,
// as in shells: SIGPIPE, 13, gives 141, which no case expects.
int Finish(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ReplayTool, StandardStreamsThatFailGiveCode2OrKeepTheProgramsCode) {
  const std::string breakScript = (kData / "break.txt").string();
  const std::string dir = dir_.string();
  struct StreamCase {
    std::string what;
    Launch launch;
    int code;
    std::string err;
  };
  // Losing the program's "^C" does not change its code 255, but --help and --version that cannot
  // be printed end with 2. A folder serves as unreadable input because it can be opened for
  // reading while every read from it fails. Where the script is named as an argument, breakScript
  // as input merely keeps descriptor 0 open.
  const StreamCase kCases[] = {
      {"closed standard input",
       {{"-", "--out", dir}, "", Output::kNull},
       2,
       "twosets-replay: <stdin>: cannot read (standard input is closed or failed)\n"},
      {"standard input that cannot be read",
       {{"-", "--out", dir}, kData.string(), Output::kNull},
       2,
       "twosets-replay: <stdin>: cannot read: Is a directory\n"},
      {"the ^C of a break into a closed pipe",
       {{"-", "--out", dir}, breakScript, Output::kClosedPipe},
       255,
       ""},
      {"the ^C of a break into a full disk",
       {{breakScript, "--out", dir}, breakScript, Output::kFull},
       255,
       ""},
      {"the ^C of a break with standard output closed",
       {{breakScript, "--out", dir}, breakScript, Output::kClosed},
       255,
       ""},
      {"the ^C of a break with standard input and output closed",
       {{breakScript, "--out", dir, "--trace"}, "", Output::kClosed},
       255,
       ""},
      {"--help into a closed pipe",
       {{"--help"}, breakScript, Output::kClosedPipe},
       2,
       "twosets-replay: cannot write the usage to standard output\n"},
      {"--help with standard output closed",
       {{"--help"}, breakScript, Output::kClosed},
       2,
       "twosets-replay: cannot write the usage to standard output\n"},
      {"--help into a full disk",
       {{"--help"}, breakScript, Output::kFull},
       2,
       "twosets-replay: cannot write the usage to standard output\n"},
      {"--version into a full disk",
       {{"--version"}, breakScript, Output::kFull},
       2,
       "twosets-replay: cannot write the version to standard output\n"},
  };
  // Kept outside the output directory, which must not exist after the cases that end with 2.
  const fs::path errFile = dir + "_err.txt";
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    EXPECT_EQ(Finish(Start(c.launch, errFile)), c.code);
    EXPECT_EQ(ReadFile(errFile), c.err);
    if (c.code == 255) {
      std::vector<std::string> files = Files();
      // Only the case with --trace writes this file; taking it out lets one expected list serve
      // all the breaks.
      std::erase(files, "trace.txt");
      EXPECT_EQ(files, (std::vector<std::string>{"entry.png", "report.txt"}));
      EXPECT_EQ(ReadFile(dir_ / "report.txt"), ReadFile(kData / "break.report.txt"));
      // A descriptor left closed would be taken by an output file, which would get the "^C".
      if (fs::exists(dir_ / "trace.txt")) {
        EXPECT_EQ(ReadFile(dir_ / "trace.txt").find("^C"), std::string::npos);
      }
    } else {
      EXPECT_FALSE(fs::exists(dir_));
    }
  }
  fs::remove(errFile);
}

// A script of the largest size, all typed text, runs in little memory; far less memory than it
// needs gives a message and code 2, not an abort.
TEST_F(ReplayTool, LongestScriptRunsInLittleMemoryAndRunningOutIsAnError) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  const fs::path script = dir_.string() + "_long.txt";
  {
    // "type " takes 5 bytes and the line end 1, so each line is exactly kMaxLineBytes long, line
    // end included.
    const std::string line = "type " + std::string(kMaxLineBytes - 6, 'x') + "\n";
    std::ofstream file(script, std::ios::binary);
    // Stops before a line that would pass kMaxScriptBytes, so the file holds whole lines only and
    // stays within the limit. The enclosing block closes it before the tool starts.
    for (size_t size = 0; size + line.size() <= kMaxScriptBytes; size += line.size()) file << line;
  }
  const fs::path errFile = dir_.string() + "_err.txt";
  const std::string dir = dir_.string();
  // 16 MiB of script in 100 MB of address space, where the session once took 600 MB.
  EXPECT_EQ(
      Finish(Start({{script.string(), "--out", dir}, "", Output::kNull, 100u << 20}, errFile)), 3);
  EXPECT_EQ(ReadFile(errFile), "twosets-replay: " + script.string() +
                                   " ran out during the first set's entry (a right click ends a "
                                   "set)\n");
  // A second directory name is used because the first run has already created its own, which would
  // hide whether this one wrote anything. 20u << 20 is 20 MiB, 20,971,520 bytes.
  EXPECT_EQ(Finish(Start({{script.string(), "--out", dir + "_2"}, "", Output::kNull, 20u << 20},
                         errFile)),
            2);
  EXPECT_EQ(ReadFile(errFile), "twosets-replay: out of memory\n");
  EXPECT_FALSE(fs::exists(dir + "_2"));
  fs::remove(script);
  fs::remove(errFile);
}

// Runs into one DIR at the same time: each file whole, and the set always one run's.
TEST_F(ReplayTool, ConcurrentRunsLeaveOneRunsWholeSet) {
  const std::string basic = (kData / "basic.txt").string();
  const std::string close = (kData / "close.txt").string();
  const std::string dir = dir_.string();
  const std::vector<std::string> basicSet = {"centroids.png", "circle.png",  "entry.png",
                                             "farthest.png",  "nearest.png", "report.txt",
                                             "trace.txt"};
  // How the runs overlap is up to the scheduler, so one round proves little. The directory is not
  // cleared between rounds, so later ones also start on the files of earlier ones.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<pid_t> runs;
    // Starts all four before waiting for any. Runs 0 and 2 are "basic" with a trace, 1 and 3 are
    // "close", and each has its own error file, numbered 0 to 3.
    for (int i = 0; i < 2; ++i) {
      runs.push_back(Start({{basic, "--out", dir, "--trace"}, "", Output::kNull},
                           dir + "_err" + std::to_string(2 * i) + ".txt"));
      runs.push_back(Start({{close, "--out", dir}, "", Output::kNull},
                           dir + "_err" + std::to_string(2 * i + 1) + ".txt"));
    }
    EXPECT_EQ(Finish(runs[0]), 0);
    EXPECT_EQ(Finish(runs[1]), 255);
    EXPECT_EQ(Finish(runs[2]), 0);
    EXPECT_EQ(Finish(runs[3]), 255);
    const std::vector<std::string> files = Files();
    // Only two results are allowed: the seven files of "basic" with its report, or the single
    // empty report of "close". A mixture fails either on the names or, if the report of "close"
    // stands among the pictures, on the text.
    if (files == basicSet) {
      ExpectSameText(dir_ / "report.txt", kData / "basic.report.txt");
      // The trace's last call is CloseGraph, so a file that was cut short would not end with it.
      EXPECT_TRUE(ReadFile(dir_ / "trace.txt").ends_with("\nCloseGraph()\n")) << "whole";
    } else {
      EXPECT_EQ(files, std::vector<std::string>{"report.txt"});
      EXPECT_EQ(ReadFile(dir_ / "report.txt"), "");
    }
  }
  for (int i = 0; i < 4; ++i) fs::remove(dir + "_err" + std::to_string(i) + ".txt");
}

}  // namespace
}  // namespace twosets
