// The real twosets started where it can hardly run: no usable display, an X screen SDL gives no
// window surface, standard output closed or a broken pipe, a small stack, Ctrl+C from a terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include "session.h"
#include "steps.h"
#include "support/folder_files.h"

namespace twosets::e2e {
namespace {

constexpr char kGraphicsError[] = "Graphics error:Graphics hardware not detected\n";

void EndWithFourEnters(Session& s) {
  for (int screen = 0; screen < 4; ++screen) s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

// The console's line on standard output, as ever, and on standard error the reason in the
// user's terms; never SDL's word about XDG_RUNTIME_DIR, which points the wrong way.
TEST(Start, WithoutAUsableDisplayTheGraphicsErrorComesWithItsReason) {
  struct Case {
    const char* what;
    int depth;            // an Xvfb of this depth, or none
    const char* display;  // without a server: DISPLAY ("" unset)
    const char* reason;   // the start of the line on standard error
    // Or this start, where SDL 3 (under sdl2-compat) refuses the display at once with its reason.
    const char* sdl3Reason = nullptr;
  };
  const Case kCases[] = {
      {"DISPLAY unset", 0, "", "twosets: cannot open the display: DISPLAY is not set\n"},
      // Xvfb numbers its displays from 0 up; nothing answers this far.
      {"no server at DISPLAY", 0, ":64999",
       "twosets: cannot open the display: no X server answers at DISPLAY=:64999\n"},
      {"an 8-bit screen", 8, nullptr,
       "twosets: the window can show no picture: Unknown window pixel format; no renderer works",
       "twosets: SDL's video cannot use the display at DISPLAY=:"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<XServer> server;
    if (c.depth != 0) server = std::make_unique<XServer>(640, 480, kPatience, c.depth);
    Child program(ProgramOptions(server ? server->DisplayName() : c.display));
    EXPECT_EQ(program.WaitExit(kPatience), 1) << program.Describe() << "\n" << program.Stderr();
    EXPECT_EQ(program.Stdout(), kGraphicsError);
    const std::string err = program.Stderr();
    EXPECT_TRUE(err.rfind(c.reason, 0) == 0 ||
                (c.sdl3Reason != nullptr && err.rfind(c.sdl3Reason, 0) == 0 &&
                 err.find("Palettized") != std::string::npos))
        << err;
    EXPECT_EQ(program.Stderr().find("XDG_RUNTIME_DIR"), std::string::npos) << program.Stderr();
  }
}

// A 30-bit screen has no window surface either; SDL's renderer shows the picture instead, pixel
// for pixel as on any other screen.
TEST(Start, OnA30BitScreenTheRendererShowsEveryScreen) {
  Session::Options options;
  options.screenDepth = 30;
  // The system's GL driver, which SDL unloads at exit, leaves allocations that a sanitizer's
  // leak check can no longer name (nor so be told to ignore).
  options.shellBefore = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"";
  Session s(TestName(), options);
  EnterTwoSets(s);
  EndWithFourEnters(s);
}

// Through the renderer too, a fit is sharp: on a 1366 x 768 screen of 30 bits the window opens at
// 1024 x 768 and every block's inside is exactly its screen pixel, as through the window surface.
TEST(Start, OnA30BitLaptopScreenTheRendererShowsAFitSharp) {
  Session::Options options;
  options.screenDepth = 30;
  options.screenWidth = 1366;
  options.screenHeight = 768;
  options.shellBefore = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"";
  Session s(TestName(), options);
  EnterTwoSets(s);
  s.Type("fit");
  s.CheckScreen();  // the whole window against the replay's screen through the device's scaler
  const std::optional<RgbImage> window = s.Client().Capture(s.Window());
  ASSERT_TRUE(window);
  ASSERT_EQ(window->width, 1024);
  ASSERT_EQ(window->height, 768);
  ExpectSharpFit(*window, s.LastExpected());
  EndWithFourEnters(s);
}

// The screen of 300 KB never lives on the stack.
TEST(Start, OnA256KiBStackTheProgramRunsWhole) {
  Session::Options options;
  options.shellBefore = "ulimit -s 256";
  Session s(TestName(), options);
  EnterTwoSets(s);
  EndWithFourEnters(s);
}

enum class Output : uint8_t { kClosed, kBrokenPipe };
enum class Ending : uint8_t { kBreak, kDisplayLost };

struct OutputCase {
  Output output;
  Ending ending;
};

std::string OutputCaseName(const OutputCase& c) {
  return std::string(c.output == Output::kClosed ? "Closed" : "BrokenPipe") +
         (c.ending == Ending::kBreak ? "Break" : "DisplayLost");
}

class UnwritableOutput : public ::testing::TestWithParam<OutputCase> {};

// With standard output closed, the X connection would take its number and a break's "^C" would
// go to the server; into a pipe nobody reads, the write would kill the program. Either way the
// program ends with its own code.
TEST_P(UnwritableOutput, TheProgramEndsWithItsOwnCode) {
  const OutputCase c = GetParam();
  Session::Options options;
  // The reader of a named pipe opens it and goes, before the program starts.
  options.shellBefore = c.output == Output::kClosed ? "exec >&-"
                                                    : "f=$(mktemp -u) && mkfifo \"$f\" || exit 99\n"
                                                      "{ exec 3<\"$f\"; rm -f \"$f\"; } &\n"
                                                      "exec >\"$f\"";
  Session s(TestName(), options);
  s.Click(200, 200);
  s.RightClick();
  s.Click(300, 300);
  s.RightClick();
  s.CheckScreen();
  if (c.ending == Ending::kBreak) {
    s.Break();
    EXPECT_EQ(s.WaitExit(kPatience), 255) << s.ProgramReport();
  } else {
    s.KillServer();
    EXPECT_EQ(s.WaitExit(kPatience), 100) << s.ProgramReport();
  }
  EXPECT_EQ(s.ProgramStdout(), "");
}

INSTANTIATE_TEST_SUITE_P(Start, UnwritableOutput,
                         ::testing::Values(OutputCase{Output::kClosed, Ending::kBreak},
                                           OutputCase{Output::kClosed, Ending::kDisplayLost},
                                           OutputCase{Output::kBrokenPipe, Ending::kBreak},
                                           OutputCase{Output::kBrokenPipe, Ending::kDisplayLost}),
                         [](const ::testing::TestParamInfo<OutputCase>& p) {
                           return OutputCaseName(p.param);
                         });

// Ctrl+C typed in the terminal that started the program is SIGINT. The first is a break, acted
// on at the next key read, which a point entry never makes; a second one ends the program at once.
TEST(Start, TheFirstInterruptWaitsForAKeyReadTheSecondEndsAtOnce) {
  {
    Session s(TestName() + "/once");
    s.Click(120, 110);
    s.Program().Kill(SIGINT);
    s.Click(260, 200);  // the entry goes on: the click still adds its point
    s.RightClick();
    s.Click(420, 330);
    s.RightClick();  // the circle screen's key read takes the break
    EXPECT_EQ(s.WaitExit(kPatience), 255) << s.ProgramReport();
    EXPECT_EQ(s.ProgramStdout(), "^C\n");
  }
  {
    Session s(TestName() + "/twice");
    s.Click(120, 110);
    s.Program().Kill(SIGINT);
    s.Click(260, 200);
    s.Program().Kill(SIGINT);
    EXPECT_EQ(s.WaitExit(kPatience), 255) << s.ProgramReport();
    EXPECT_EQ(s.ProgramStdout(), "^C\n");
  }
}

}  // namespace
}  // namespace twosets::e2e
