// The appending file: in its folder, in place at once, over a symlink rather than through it, and
// every byte with the system as soon as it is appended.
#include "files/appending_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/folder_files.h"

namespace fs = std::filesystem;

namespace twosets {
namespace {

TEST(AppendingFile, StandsInPlaceAtOnceAndHoldsEachAppendAsItComes) {
  const fs::path dir = FreshDir("appending_grows");
  const fs::path outside = FreshDir("appending_outside");
  std::ofstream(outside / "victim.txt") << "keep";
  fs::create_symlink(outside / "victim.txt", dir / "session.txt");
  AppendingFile file;
  ASSERT_EQ(file.Create((dir / "session.txt").string()), "");
  EXPECT_FALSE(fs::is_symlink(dir / "session.txt"));  // replaced, not followed
  EXPECT_EQ(ReadFile(outside / "victim.txt"), "keep");
  EXPECT_EQ(ReadFile(dir / "session.txt"), "");
  ASSERT_TRUE(file.Append("click 1 2\n"));
  EXPECT_EQ(ReadFile(dir / "session.txt"), "click 1 2\n");  // before any close
  ASSERT_TRUE(file.Append("enter\n"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(dir / "session.txt"), "click 1 2\nenter\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

// A full disk (here a file size limit): when the first lines cannot be written the file is not
// created and what stood there stays; when a later append fails, the file is cut back to the
// appends before it, whole, and takes no more.
TEST(AppendingFile, AFailedWriteLeavesOnlyWholeAppends) {
  const fs::path dir = FreshDir("appending_full");
  std::ofstream(dir / "session.txt") << "before";
  signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  AppendingFile full;
  const std::string error = full.Create((dir / "session.txt").string(), std::string(30, 'x'));
  AppendingFile file;
  ASSERT_EQ(file.Create((dir / "later.txt").string(), "first\n"), "");
  const bool second = file.Append("second\n");
  const bool third = file.Append("a line too long for the rest\n");
  const bool fourth = file.Append("x\n");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(error, "cannot write " + (dir / "session.txt").string() + ": File too large");
  EXPECT_EQ(ReadFile(dir / "session.txt"), "before");
  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
  EXPECT_FALSE(fourth);
  EXPECT_EQ(file.Error(), "cannot write " + (dir / "later.txt").string() + ": File too large");
  EXPECT_EQ(ReadFile(dir / "later.txt"), "first\nsecond\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
}

TEST(AppendingFile, AFileThatCannotBeCreatedIsNamedWithTheReason) {
  const fs::path dir = FreshDir("appending_fails");
  fs::create_directories(dir / "taken");
  const struct {
    fs::path path;
    std::errc reason;
  } cases[] = {
      {dir / "missing" / "s.txt", std::errc::no_such_file_or_directory},
      {dir / "taken", std::errc::is_a_directory},
      {dir / "taken" / "..", std::errc::is_a_directory},
  };
  for (const auto& c : cases) {
    AppendingFile file;
    EXPECT_EQ(file.Create(c.path.string()),
              "cannot write " + c.path.string() + ": " + std::make_error_code(c.reason).message());
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_TRUE(fs::is_directory(dir / "taken"));
}

TEST(AppendingFile, ADeviceFileStaysWhatItIs) {
  // A null device of the test's own where the test may make one (as root), else the system's,
  // which a user cannot replace anyway: either way a broken check harms nothing.
  const fs::path dir = FreshDir("appending_device");
  fs::path device = dir / "null";
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) device = "/dev/null";
  AppendingFile file;
  EXPECT_EQ(file.Create(device.string()),
            "cannot write " + device.string() +
                ": it is a device file, which a recording never replaces");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}),
            device.parent_path() == dir ? 1 : 0);  // no temporary file left
}

}  // namespace
}  // namespace twosets
