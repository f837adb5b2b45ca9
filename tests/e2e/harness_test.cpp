// The harness on its own: servers and children stopped by pid, windows read back exactly.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool ...) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "harness/child.h"
#include "harness/image_diff.h"
#include "harness/openbox.h"
#include "harness/png_file.h"
#include "harness/window_manager.h"
#include "harness/window_watch.h"
#include "harness/x_client.h"
#include "harness/x_server.h"

namespace twosets::e2e {
namespace {

bool Alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

int OpenDescriptors() {
  const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<int>(std::distance(begin(entries), end(entries)));
}

TEST(XHarnessChild, CapturesOutputAndExitCodeAndHonoursDeadlines) {
  ChildOptions options;
  options.argv = {"sh", "-c", "echo \"out ${DISPLAY-unset} $EXTRA\"; echo err >&2; exit 3"};
  options.setEnv = {"EXTRA=given"};
  options.unsetEnv = {"DISPLAY"};
  Child child(options);
  EXPECT_EQ(child.WaitExit(kPatience), 3);
  EXPECT_EQ(child.Stdout(), "out unset given\n");
  EXPECT_EQ(child.Stderr(), "err\n");

  pid_t pid = -1;
  {
    ChildOptions sleep;
    sleep.argv = {"sleep", "30"};
    Child sleeper(sleep);
    pid = sleeper.Pid();
    EXPECT_EQ(sleeper.WaitExit(Ms(50)), std::nullopt);
    EXPECT_TRUE(Alive(pid));
  }
  EXPECT_FALSE(Alive(pid));  // killed and reaped by the destructor
}

// A program that cannot be started is an error naming it and the reason, and leaves no pipe
// open and no process behind.
TEST(XHarnessChild, AProgramThatCannotStartIsNamedAndLeavesNothingOpen) {
  const std::string notExecutable = ::testing::TempDir() + "/harness_not_executable";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read);
  const struct {
    std::string program;
    std::string message;
  } cases[] = {
      {"/nonexistent/program", "cannot start /nonexistent/program: No such file or directory"},
      {notExecutable, "cannot start " + notExecutable + ": Permission denied"},
  };
  const int before = OpenDescriptors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ChildOptions options;
    options.argv = {c.program};
    try {
      Child child(options);
      ADD_FAILURE() << "started, " << child.Describe();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
  // The failed children have been reaped: no zombie is left for this process to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(XHarnessServer, ParallelServersGetTheirOwnDisplaysAndStopByPid) {
  pid_t pids[2];
  {
    XServer a(320, 240);
    XServer b(320, 240);
    EXPECT_NE(a.DisplayName(), b.DisplayName());
    pids[0] = a.Pid();
    pids[1] = b.Pid();
    XClient client(a.DisplayName());
    EXPECT_TRUE(Alive(pids[0]));
  }
  EXPECT_FALSE(Alive(pids[0]));
  EXPECT_FALSE(Alive(pids[1]));
}

TEST(XHarnessServer, NoticesAServerThatDiedOnItsOwn) {
  XServer server(320, 240);
  EXPECT_TRUE(server.Running());
  kill(server.Pid(), SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return !server.Running(); }, kPatience));
}

// A window the test draws itself: the read-back must give exactly those pixels.
TEST(XHarnessClient, FindsAWindowByTitleAndReadsItBackPixelForPixel) {
  XServer server(320, 240);
  XClient client(server.DisplayName());
  Display* d = client.Raw();
  WindowWatch watch(client);
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 17, 23, 40, 30, 0, 0,
                                       BlackPixel(d, DefaultScreen(d)));
  XStoreName(d, w, "probe");
  XMapWindow(d, w);
  XSync(d, False);
  const std::optional<WindowId> found = client.WaitForWindow("probe", kPatience);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, w);
  EXPECT_EQ(watch.Update(getpid()), w);  // it names no process, so it counts as anyone's
  EXPECT_EQ(client.WaitForWindow("nothing", Ms(20)), std::nullopt);

  const GC gc = XCreateGC(d, w, 0, nullptr);
  XSetForeground(d, gc, 0xAA00AA);
  XFillRectangle(d, w, gc, 5, 6, 3, 2);
  XSetForeground(d, gc, 0xFFFFFF);
  XDrawPoint(d, w, gc, 39, 29);
  XFreeGC(d, gc);
  client.Sync();

  RgbImage expected(40, 30);
  for (int y = 6; y < 8; ++y) {
    for (int x = 5; x < 8; ++x) expected.Set(x, y, 0xAA00AA);
  }
  expected.Set(39, 29, 0xFFFFFF);
  const std::optional<RgbImage> shown = client.Capture(w);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(CompareImages(expected, *shown).Same())
      << DescribeDiff(CompareImages(expected, *shown), expected, *shown);
  EXPECT_EQ(client.PixelAt(w, 7, 7), 0xAA00AAu);
  EXPECT_EQ(client.PixelAt(w, 39, 29), 0xFFFFFFu);
  EXPECT_EQ(client.PixelAt(w, 40, 29), std::nullopt);  // just outside
  const std::optional<WindowGeometry> g = client.Geometry(w);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rootX, 17);
  EXPECT_EQ(g->rootY, 23);

  // One wrong pixel is found, named and saved; an ignored rectangle hides it.
  expected.Set(6, 6, 0x555555);
  const ImageDiff diff = CompareImages(expected, *shown);
  EXPECT_EQ(diff.differing, 1);
  EXPECT_EQ(DescribeDiff(diff, expected, *shown),
            "1 pixels differ; the first at (6, 6): expected #555555, the window showed #AA00AA; "
            "all differences within x 6..6, y 6..6");
  const Rect ignore[] = {{6, 6, 1, 1}};
  EXPECT_TRUE(CompareImages(expected, *shown, ignore).Same());

  const std::string dir = ::testing::TempDir() + "/harness_diff";
  std::filesystem::create_directories(dir);
  SaveDiffImages(dir, "probe", expected, *shown);
  EXPECT_EQ(ReadPng(dir + "/probe-actual.png"), *shown);
  EXPECT_EQ(ReadPng(dir + "/probe-expected.png"), expected);
  EXPECT_EQ(ReadPng(dir + "/probe-diff.png").At(6, 6), 0xFF0000u);

  XDestroyWindow(d, w);
  client.Sync();
  EXPECT_EQ(client.Capture(w), std::nullopt);  // a vanished window is an answer, not a crash
  EXPECT_EQ(client.PixelAt(w, 0, 0), std::nullopt);
  EXPECT_EQ(watch.Update(getpid()), 0u);
}

// What the harness's window manager does for a user: map, move and resize, iconify and restore,
// full screen and back to the old place.
TEST(XHarnessWindowManager, MapsMovesIconifiesAndTogglesFullScreen) {
  XServer server(320, 240);
  WindowManager manager(server.DisplayName());
  EXPECT_THROW(WindowManager second(server.DisplayName()), std::runtime_error);
  XClient client(server.DisplayName());
  Display* d = client.Raw();
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 20, 40, 30, 0, 0, 0);
  XStoreName(d, w, "managed");
  XMapWindow(d, w);  // a request the manager grants
  XSync(d, False);
  ASSERT_TRUE(client.WaitForWindow("managed", kPatience));
  const auto geometryIs = [&](int x, int y, int width, int height) {
    return WaitUntil(
        [&] {
          const std::optional<WindowGeometry> g = client.Geometry(w);
          return g && g->rootX == x && g->rootY == y && g->width == width && g->height == height;
        },
        kPatience);
  };
  client.MoveResize(w, 50, 60, 70, 80);
  EXPECT_TRUE(geometryIs(50, 60, 70, 80));
  client.Iconify(w);
  EXPECT_TRUE(WaitUntil([&] { return !client.Viewable(w); }, kPatience));
  client.Restore(w);
  EXPECT_TRUE(WaitUntil([&] { return client.Viewable(w); }, kPatience));

  const auto fullScreen = [&](long action) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = action;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(d);
  };
  fullScreen(2);  // toggle
  EXPECT_TRUE(geometryIs(0, 0, 320, 240));
  fullScreen(0);  // remove
  EXPECT_TRUE(geometryIs(50, 60, 70, 80));
}

// openbox as the tests under a reparenting window manager meet it: ready once started, alone on
// its display, framing a window that can still be found and read back, and stopped by pid.
TEST(XHarnessOpenbox, FramesWindowsUntilStoppedByPid) {
  XServer server(320, 240);
  Openbox openbox(server.DisplayName());
  XClient client(server.DisplayName());
  EXPECT_EQ(client.WindowManagerName(), "Openbox");
  EXPECT_THROW(Openbox second(server.DisplayName()), std::runtime_error);
  EXPECT_TRUE(openbox.Running());

  const std::optional<WindowId> w = client.OpenWindow("framed", Rect{10, 20, 40, 30}, kPatience);
  ASSERT_TRUE(w);
  EXPECT_EQ(client.WaitForWindow("framed", kPatience), w);
  EXPECT_TRUE(WaitUntil([&] { return client.Parent(*w) != client.Root(); }, kPatience))
      << "openbox put no frame around the window";
  const std::optional<RgbImage> shown = client.Capture(*w);
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, RgbImage(40, 30, 0xFFFFFF));

  const pid_t pid = openbox.Pid();
  openbox.Stop();
  EXPECT_FALSE(Alive(pid));
  EXPECT_FALSE(openbox.Running());
  EXPECT_EQ(client.WindowManagerName(), std::nullopt);
  EXPECT_TRUE(WaitUntil([&] { return client.Parent(*w) == client.Root(); }, kPatience))
      << "the window was not given back to the root";
}

}  // namespace
}  // namespace twosets::e2e
