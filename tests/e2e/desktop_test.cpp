// What the desktop window adds around the program: titles that say what to do, the screenshot
// key, the recorded session and its replay, playing a script, and the fit of the picture on a
// laptop's screen.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "harness/png_file.h"
#include "progress/phase_title.h"
#include "session.h"
#include "steps.h"
#include "support/folder_files.h"

namespace twosets::e2e {
namespace {

namespace fs = std::filesystem;

// Waits until the window's title reads wanted.
void ExpectTitle(Session& s, const std::string& wanted, Ms within = kPatience) {
  std::string seen;
  const bool shown = WaitUntil(
      [&] {
        seen = s.Client().Title(s.Window());
        return seen == wanted;
      },
      within);
  EXPECT_TRUE(shown) << "expected the title \"" << wanted << "\"; it reads \"" << seen << "\"";
}

TEST(Desktop, TheTitleSaysWhereTheProgramIsAndWhatToDoNext) {
  Session s(TestName());
  ExpectTitle(s, "TwoSets — first set (white): click to add points, right-click to end");
  s.Click(120, 110);
  s.RightClick();
  ExpectTitle(s, "TwoSets — second set (magenta): click to add points, right-click to end");
  s.Click(420, 330);
  s.RightClick();
  ExpectTitle(s, "TwoSets — circle (1 of 4): press Enter");
  s.Enter();
  ExpectTitle(s, "TwoSets — nearest pair (2 of 4): press Enter");
  s.Enter();
  ExpectTitle(s, "TwoSets — farthest pair (3 of 4): press Enter");
  s.Enter();
  ExpectTitle(s, "TwoSets — centroids (4 of 4): press Enter");
  s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

// F12 and Print Screen each keep the screen as the program drew it, the pointer left out, in the
// pictures folder that the user's XDG settings name: the same PNG, byte for byte, as the replay
// writes of that screen. The key never reaches the program, which goes on.
TEST(Desktop, TheScreenshotKeysSaveTheReplaysPngIntoThePicturesFolder) {
  const std::string home = ArtifactDir(TestName() + ".home");
  fs::create_directories(home + "/.config");
  fs::create_directories(home + "/Bilder");
  std::ofstream(home + "/.config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  Session::Options options;
  options.environment = {"HOME=" + home, "XDG_CONFIG_HOME="};
  Session s(TestName(), options);
  EnterTwoSets(s);
  s.Type("hi");
  s.CheckScreen();
  s.Move(300, 200);  // the pointer over the picture: not in the file
  s.DeviceKey(XK_F12);
  s.DeviceKey(XK_Print);
  const std::string prefix = "twosets: screen saved to " + home + "/Bilder/twosets-";
  const std::vector<std::string> saved = WaitForLines(s, prefix, 2);
  ASSERT_EQ(saved.size(), 2u) << s.ProgramReport();
  EXPECT_NE(saved[0], saved[1]);  // the second of the same second gets -2
  const ReplayResult replay = s.ReplayAll();
  ASSERT_EQ(replay.exitCode, 3) << replay.stderrText;  // ran out on the circle screen
  const std::string expected = ReadFile(replay.dir + "/circle.png");
  ASSERT_FALSE(expected.empty());
  for (const std::string& name : saved) {
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{8}-\d{6}(-2)?\.png)"))) << name;
    EXPECT_TRUE(ReadFile(home + "/Bilder/twosets-" + name) == expected) << name;
  }
  // Nobody reads a standard error that is no terminal: the title says it for a few seconds.
  ExpectTitle(s, "TwoSets — screen saved to " + home + "/Bilder/twosets-" + saved[1]);
  ExpectTitle(s, "TwoSets — circle (1 of 4): press Enter", Ms(20000));
  // Nothing reached the program: the echo goes on where "hi" ended.
  s.Type("!");
  s.CheckScreen();
  s.Enter();
  s.Enter();
  s.Enter();
  s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

// On a 1366 x 768 laptop screen the window opens at the fit, 1024 x 768, and full screen keeps it
// filling the height. The picture is sharp: every window pixel that lies within one screen pixel
// has exactly that pixel's colour, and the others (the blocks' edges) lie between the colours of
// the screen pixels they cover. F9 shows it at scale 1 and back.
TEST(Desktop, OnALaptopScreenThePictureFillsTheHeightAndStaysSharp) {
  Session::Options options;
  options.screenWidth = 1366;
  options.screenHeight = 768;
  Session s(TestName(), options);  // the window must open at 1024 x 768
  EnterTwoSets(s);
  s.Type("fit");
  s.CheckScreen();  // the whole window against the replay's screen through the device's scaler
  const RgbImage& screen = s.LastExpected();
  const std::optional<RgbImage> window = s.Client().Capture(s.Window());
  ASSERT_TRUE(window);
  ASSERT_EQ(window->width, 1024);
  ASSERT_EQ(window->height, 768);
  ExpectSharpFit(*window, screen);
  s.ToggleWholeScales();
  s.Type("1");
  s.CheckScreen();  // scale 1 in the middle of the window
  s.ToggleWholeScales();
  s.AltEnter();
  EXPECT_TRUE(WaitUntil(
      [&s] {
        const std::optional<WindowGeometry> g = s.Client().Geometry(s.Window());
        return g && g->width == 1366 && g->height == 768;
      },
      kPatience))
      << "the window did not go full screen";
  s.Type("!");
  s.CheckScreen();  // 1024 x 768 in the middle of the screen
  s.Enter();
  s.Enter();
  s.Enter();
  s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
}

// Raw X input for the recorded sessions: nothing here writes the session's own script, since the
// recording is what these tests replay.
class RawInput {
 public:
  explicit RawInput(Session& s) : s_(s) {}
  // The pointer to screen pixel (x, y) of the window at scale 1, once the program shows it there.
  void MoveTo(int x, int y) {
    s_.Client().MovePointer(s_.Window(), x, y);
    WaitPointer(x, y, true);
  }
  void WaitPointer(int x, int y, bool shown) {
    const bool seen = WaitUntil(
        [&] {
          const std::optional<RgbImage> part =
              s_.Client().Capture(s_.Window(), {x, y, kPointerWidth, kPointerHeight});
          return part && PointerShownAt(*part, 0, 0) == shown;
        },
        kPatience);
    ASSERT_TRUE(seen) << "the pointer was not " << (shown ? "shown" : "hidden") << " at " << x
                      << "," << y;
  }
  void Button(int button, bool down) { s_.Client().Button(button, down); }
  // The pixels where the program numbers a point taken at (x, y): up and to the right of its
  // disc, three digits at most.
  std::optional<RgbImage> Label(int x, int y) {
    return s_.Client().Capture(s_.Window(), {x + 2, y - 10, 3 * 8, 8});
  }
  // Waits until the window shows another number there than before: the point taken, its 300 ms
  // wait begun (the number stays, where the pointer's hiding may pass unseen on a busy machine).
  void WaitNumbered(int x, int y, const std::optional<RgbImage>& before) {
    const bool seen = WaitUntil(
        [&] {
          const std::optional<RgbImage> now = Label(x, y);
          return now && before && !(*now == *before);
        },
        kPatience);
    ASSERT_TRUE(seen) << "no point was numbered at " << x << "," << y;
  }
  // A left click at (x, y), the pointer there already: held 60 ms, then until the window shows
  // the point and the program polls again.
  void Click(int x, int y) {
    const std::optional<RgbImage> before = Label(x, y);
    Button(1, true);
    SleepFor(Ms(60));
    Button(1, false);
    WaitNumbered(x, y, before);
    WaitPointer(x, y, true);
  }

 private:
  Session& s_;
};

// Replays the record so far (it runs out where the program waits) and waits until the window
// shows the screen the replay wrote as `name`. The record is read again while it grows: input
// the test sent may not have reached the program yet.
void ExpectWindowShowsReplay(Session& s, const std::string& record, const std::string& name,
                             int round) {
  const std::string dir = s.Artifacts() + "/replay-" + std::to_string(round);
  std::string replayed;
  std::optional<RgbImage> expected;
  std::optional<RgbImage> seen;
  const bool same = WaitUntil(
      [&] {
        const std::string text = ReadFile(record);
        if (text != replayed) {
          replayed = text;
          const ReplayResult replay = RunReplay(text, dir);
          const std::string png = replay.dir + "/" + name + ".png";
          expected.reset();
          if (fs::exists(png)) expected = ReadPng(png);
        }
        const std::optional<RgbImage> window = s.Client().Capture(s.Window());
        if (window) seen = ScreenFromWindow(*window);
        return expected && seen && *seen == *expected;
      },
      kPatience, Ms(20));
  if (!same && seen) WritePng(s.Artifacts() + "/" + name + "-window.png", *seen);
  EXPECT_TRUE(same) << "the window does not show the recording's " << name << " screen"
                    << (expected ? "" : " (the replay wrote none)") << "; see " << s.Artifacts();
}

// F12 with settings that once blocked or misled it: a user-dirs.dirs that is a FIFO (reading it
// would wait for ever) and XDG_PICTURES_DIR="$HOMEX/Bilder" (not a folder of the home folder). The
// picture goes to ~/Pictures with its one line, nothing is written beside the home folder, and the
// session goes on.
TEST(Desktop, TheScreenshotKeyNeverBlocksAndKeepsToTheFolderMeant) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "$HOMEX");
    const std::string home = ArtifactDir(TestName() + (fifo ? ".fifo" : ".homex")) + "/home";
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/Pictures");
    fs::create_directories(home + "X/Bilder");
    if (fifo) {
      ASSERT_EQ(mkfifo((home + "/.config/user-dirs.dirs").c_str(), 0600), 0);
    } else {
      std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOMEX/Bilder\"\n";
    }
    Session::Options options;
    options.environment = {"HOME=" + home, "XDG_CONFIG_HOME="};
    Session s(TestName() + (fifo ? "/fifo" : "/homex"), options);
    s.Click(200, 200);
    s.DeviceKey(XK_F12);
    const std::vector<std::string> saved =
        WaitForLines(s, "twosets: screen saved to " + home + "/Pictures/twosets-", 1);
    EXPECT_EQ(saved.size(), 1u) << s.ProgramReport();
    s.Click(300, 300);  // the program goes on
    s.RightClick();
    s.RightClick();
    for (int i = 0; i < 4; ++i) s.Enter();
    EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
    EXPECT_TRUE(fs::is_empty(home + "X/Bilder"));
  }
}

// A session recorded with --record replays to the screens the window showed and to its exit
// code: a held button (a point every 300 ms), a press and its release inside the program's wait
// after a point (not seen), both sets, text typed with Backspace and Esc on every screen.
TEST(Desktop, ARecordedSessionReplaysToTheScreensTheWindowShowed) {
  const std::string record = ArtifactDir(TestName() + ".record") + "/session.txt";
  Session::Options options;
  options.arguments = {"--record", record};
  Session s(TestName(), options);
  RawInput raw(s);
  raw.MoveTo(150, 150);
  raw.Button(1, true);  // held: a point at once and after each 300 ms wait
  SleepFor(Ms(700));
  raw.Button(1, false);
  raw.MoveTo(300, 200);
  const std::optional<RgbImage> before = raw.Label(300, 200);
  raw.Button(1, true);
  raw.WaitNumbered(300, 200, before);  // the point is drawn; its 300 ms wait has begun
  raw.Button(1, false);
  raw.Button(1, true);  // inside the wait
  raw.Button(1, false);
  raw.WaitPointer(300, 200, true);
  raw.Button(3, true);
  SleepFor(Ms(60));
  raw.Button(3, false);  // the first set ends
  raw.MoveTo(420, 330);
  raw.Button(1, true);
  SleepFor(Ms(80));
  raw.Button(1, false);
  raw.MoveTo(330, 400);
  raw.Button(3, true);  // both: the second set ends without a point
  raw.Button(1, true);
  SleepFor(Ms(60));
  raw.Button(1, false);
  raw.Button(3, false);
  const char* names[] = {"circle", "nearest", "farthest", "centroids"};
  for (int screen = 0; screen < 4; ++screen) {
    s.Client().TypeText("ab");
    s.Client().Tap(XK_BackSpace);
    s.Client().TypeText("cd e");
    if (screen % 2 == 1) s.Client().Tap(XK_Escape);
    s.Client().TypeText("f");
    ExpectWindowShowsReplay(s, record, names[screen], screen);
    s.Client().Tap(XK_Return);
  }
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  const ReplayResult whole = RunReplay(ReadFile(record), s.Artifacts() + "/replay-whole");
  EXPECT_EQ(whole.exitCode, 0) << whole.stderrText;
  const std::string text = ReadFile(record);
  EXPECT_TRUE(text.starts_with("twosets-recording 1\n# A session of twosets "))
      << text.substr(0, 200);
  EXPECT_NE(text.find(" buttons 3 "), std::string::npos);  // both buttons held together
  EXPECT_NE(text.find(" esc\n"), std::string::npos);
  EXPECT_NE(text.find(" backspace\n"), std::string::npos);
  EXPECT_NE(text.find(" type  \n"), std::string::npos);  // a blank typed
}

// Every ending is in the recording and replays to the same exit code and output: Ctrl+C in the
// window, the window closed or destroyed by another client, Ctrl+C twice in the terminal during an
// entry (the second ends the program at once), the display lost.
TEST(Desktop, EveryRecordedEndingReplaysToTheSameExitCode) {
  enum class How { kBreak, kClose, kDestroy, kInterruptTwice, kDisplayLost };
  struct Case {
    const char* name;
    How how;
    int screens;  // Enters before the end
    int code;
    const char* out;
  };
  const Case cases[] = {
      {"break", How::kBreak, 1, 255, "^C\n"},
      {"close", How::kClose, 0, 255, ""},
      {"destroyed", How::kDestroy, 0, 255, ""},
      {"interrupted twice", How::kInterruptTwice, 0, 255, "^C\n"},
      {"display lost", How::kDisplayLost, 0, 100, "Runtime error 100 at 0000:0000.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string record = ArtifactDir(TestName() + "." + c.name + ".record") + "/session.txt";
    Session::Options options;
    options.arguments = {"--record=" + record};
    Session s(TestName() + "/" + c.name, options);
    RawInput raw(s);
    raw.MoveTo(200, 200);
    raw.Click(200, 200);
    if (c.how == How::kBreak || c.how == How::kClose) {  // both sets, to the first screen
      raw.Button(3, true);
      SleepFor(Ms(60));
      raw.Button(3, false);
      // The second set's entry begins after the first one's wait; a click inside it is not seen.
      ExpectTitle(s, std::string(PhaseTitle(ProgramPhase::kSecondEntry)));
      raw.MoveTo(300, 300);
      raw.Button(3, true);
      SleepFor(Ms(60));
      raw.Button(3, false);
    }
    for (int i = 0; i < c.screens; ++i) {
      ExpectWindowShowsReplay(s, record, "circle", i);
      s.Client().Tap(XK_Return);
    }
    switch (c.how) {
      case How::kBreak:
        s.Client().TypeText("q");
        s.Break();
        break;
      case How::kClose:
        s.Close();
        break;
      case How::kDestroy:
        s.Client().DestroyWindow(s.Window());
        break;
      case How::kInterruptTwice:
        // The second only once the program has taken the first (a break, in the recording): two
        // signals sent before it does arrive as one.
        s.Program().Kill(SIGINT);
        EXPECT_TRUE(WaitUntil(
            [&] { return ReadFile(record).find(" break\n") != std::string::npos; }, kPatience))
            << ReadFile(record);
        s.Program().Kill(SIGINT);
        break;
      case How::kDisplayLost:
        s.KillServer();
        break;
    }
    EXPECT_EQ(s.WaitExit(kPatience), c.code) << s.ProgramReport();
    const ReplayResult replay = RunReplay(ReadFile(record), s.Artifacts() + "/replay-whole");
    EXPECT_EQ(replay.exitCode, c.code) << replay.stderrText << ReadFile(record);
    EXPECT_EQ(replay.stdoutText, s.ProgramStdout());
    EXPECT_EQ(replay.stdoutText, c.out);
  }
}

// A full disk (here a file size limit, with its signal ignored): first lines that cannot be
// written end the program with 2 and the reason before any window, leaving nothing at the name; a
// write that fails later stops the recording with one line, the session goes on, and the file,
// cut back to whole lines, replays to where it stopped.
TEST(Desktop, ARecordingOnAFullDiskSaysSoAndKeepsOnlyWholeLines) {
  const std::string dir = ArtifactDir(TestName());
  {
    ChildOptions options = ProgramOptions("", "trap '' XFSZ; ulimit -f 0");
    options.argv.push_back("--record");
    options.argv.push_back(dir + "/first.txt");
    Child program(options);
    EXPECT_EQ(program.WaitExit(kPatience), 2) << program.Describe();
    EXPECT_EQ(program.Stderr(), "twosets: cannot record the session: cannot write " + dir +
                                    "/first.txt: File too large\n");
    EXPECT_FALSE(fs::exists(dir + "/first.txt"));
  }
  const std::string record = dir + "/later.txt";
  Session::Options options;
  options.shellBefore = "trap '' XFSZ; ulimit -f 1";  // 512 bytes: some twenty lines
  options.arguments = {"--record", record};
  Session s(TestName(), options);
  for (int i = 0; i < 12; ++i) s.Click(60 + 40 * i, 80 + 25 * i);
  s.RightClick();
  s.Click(300, 300);
  s.RightClick();
  for (int i = 0; i < 4; ++i) s.Enter();
  EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();  // the session went on
  EXPECT_EQ(s.Program().Stderr(),
            "twosets: the recording stops: cannot write " + record + ": File too large\n");
  const std::string text = ReadFile(record);
  EXPECT_LE(text.size(), 512u);
  EXPECT_TRUE(text.ends_with("\n")) << text;
  const ReplayResult replay = RunReplay(text, s.Artifacts() + "/replay");
  EXPECT_EQ(replay.exitCode, 3) << replay.stderrText;  // whole lines, run out where they stop
  EXPECT_NE(replay.stderrText.find("ran out during the first set's entry"), std::string::npos)
      << replay.stderrText;
}

// A record that cannot be created is said before any window opens, with exit code 2.
TEST(Desktop, ARecordThatCannotBeCreatedEndsWithTwoBeforeTheWindow) {
  const std::string dir = ArtifactDir(TestName());
  ChildOptions options = ProgramOptions("");  // no display: the program would end with 1
  options.argv.push_back("--record");
  options.argv.push_back(dir + "/missing/session.txt");
  Child program(options);
  EXPECT_EQ(program.WaitExit(kPatience), 2) << program.Describe();
  EXPECT_EQ(program.Stdout(), "");
  EXPECT_EQ(program.Stderr(), "twosets: cannot record the session: cannot write " + dir +
                                  "/missing/session.txt: No such file or directory\n");
}

// Waits until the window shows the screen; false at the deadline.
bool WindowShows(Session& s, const RgbImage& screen) {
  return WaitUntil(
      [&] {
        const std::optional<RgbImage> window = s.Client().Capture(s.Window());
        return window && ScreenFromWindow(*window) == screen;
      },
      kPatience, Ms(20));
}

// twosets --play shows a script in the window at its pace, each screen as the replay renders it,
// and ends with the program's exit code; a script that runs out keeps its last screen until Esc.
TEST(Desktop, PlayShowsAScriptInTheWindowAtItsPace) {
  const std::string dir = ArtifactDir(TestName() + ".scripts");
  const std::string whole = dir + "/whole.txt";
  WriteFile(whole,
            "click 100 100\nclick 300 300\nclick 150 200\nrclick\nclick 200 150\n"
            "click 400 250\nrclick\ntype hello\nwait 1500\nenter\nwait 1500\nenter\n"
            "wait 1500\nenter\nwait 1500\nenter\n");
  const ReplayResult replay = RunReplay(ReadFile(whole), dir + "/replay");
  ASSERT_EQ(replay.exitCode, 0) << replay.stderrText;
  {
    Session::Options options;
    options.arguments = {"--play", whole};
    Session s(TestName(), options);
    for (const char* name : {"circle", "nearest", "farthest", "centroids"}) {
      const RgbImage expected = ReadPng(replay.dir + "/" + name + ".png");
      std::optional<RgbImage> seen;
      const bool shown = WaitUntil(
          [&] {
            const std::optional<RgbImage> window = s.Client().Capture(s.Window());
            if (window) seen = ScreenFromWindow(*window);
            return seen && *seen == expected;
          },
          kPatience, Ms(20));
      if (!shown && seen) WritePng(s.Artifacts() + "/" + name + "-window.png", *seen);
      EXPECT_TRUE(shown) << "the window does not show the played " << name << " screen";
    }
    EXPECT_EQ(s.WaitExit(kPatience), 0) << s.ProgramReport();
  }
  // A script that ends on the circle screen runs out there: the screen stays until Esc.
  const std::string cut = dir + "/cut.txt";
  WriteFile(cut, "click 100 100\nrclick\nclick 200 150\nrclick\n");
  Session::Options options;
  options.arguments = {"--play", cut};
  Session s(TestName() + ".cut", options);
  const RgbImage expected = ReadPng(RunReplay(ReadFile(cut), dir + "/cut").dir + "/circle.png");
  EXPECT_TRUE(WindowShows(s, expected))
      << "the window does not keep the circle screen the script ran out on";
  EXPECT_FALSE(s.WaitExit(Ms(300)).has_value()) << "the window closed on its own";
  s.Client().Tap(XK_Escape);
  EXPECT_EQ(s.WaitExit(kPatience), 3) << s.ProgramReport();
}

// Closing the window of --play, or another program destroying it, ends the show at once, with no
// output: with 255 while the script plays (here inside a ten-minute wait on the circle screen), as
// closing ends the program, and with 3 once the script has run out.
TEST(Desktop, PlayEndsWhenItsWindowIsClosed) {
  const std::string dir = ArtifactDir(TestName() + ".scripts");
  const std::string entries = "click 100 100\nrclick\nclick 200 150\nrclick\n";
  const std::string playing = dir + "/playing.txt";
  WriteFile(playing, entries + "wait 600000\nenter\nenter\nenter\nenter\n");
  const std::string cut = dir + "/cut.txt";
  WriteFile(cut, entries);
  const RgbImage circle = ReadPng(RunReplay(entries, dir + "/replay").dir + "/circle.png");
  struct Case {
    const char* name;
    const std::string& script;
    bool destroyed;  // else the window manager's close request
    int code;
  };
  const Case cases[] = {
      {"closed-playing", playing, false, 255},
      {"destroyed-playing", playing, true, 255},
      {"closed-run-out", cut, false, 3},
      {"destroyed-run-out", cut, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session::Options options;
    options.arguments = {"--play", c.script};
    Session s(TestName() + "/" + c.name, options);
    ASSERT_TRUE(WindowShows(s, circle)) << "the window does not show the circle screen";
    if (c.destroyed) {
      s.Client().DestroyWindow(s.Window());
    } else {
      s.Client().RequestClose(s.Window());
    }
    EXPECT_EQ(s.WaitExit(kPatience), c.code) << s.ProgramReport();
    EXPECT_EQ(s.Program().Stderr(), "");
    EXPECT_EQ(s.ProgramStdout(), "");
  }
}

}  // namespace
}  // namespace twosets::e2e
