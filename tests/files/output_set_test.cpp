// Output sets: what a commit moves in and removes, what stands in the way, and that a failure of
// any kind leaves the folder as it was.
#include "files/output_set.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/folder_files.h"

namespace fs = std::filesystem;

namespace twosets {
namespace {

// A disk that is full once `room` bytes have gone out, and whose move of `failingMove` fails.
class FaultySet : public OutputSet {
 public:
  FaultySet(std::string dir, size_t room, std::string failingMove)
      : OutputSet(std::move(dir)), room_(room), failingMove_(std::move(failingMove)) {}

 protected:
  std::error_code WriteBytes(NativeFile file, std::string_view bytes) override {
    if (bytes.size() > room_) return {ENOSPC, std::generic_category()};
    room_ -= bytes.size();
    return OutputSet::WriteBytes(file, bytes);
  }
  std::error_code ReplaceFile(const std::string& from, const std::string& to) override {
    if (to == failingMove_) return {EIO, std::generic_category()};
    return OutputSet::ReplaceFile(from, to);
  }

 private:
  size_t room_;
  std::string failingMove_;
};

class OutputSetTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::path(testing::TempDir()) / ("files_" + std::to_string(getpid()) + "_" + test);
    fs::remove_all(root_);
    dir_ = root_ / "out";
    fs::create_directories(dir_);
    fs::create_directories(root_ / "outside");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::map<std::string, std::string> Snapshot() const { return twosets::Snapshot(dir_); }

  fs::path root_;
  fs::path dir_;
};

TEST_F(OutputSetTest, MovesTheSetInAndRemovesOnlyTheUnproduced) {
  WriteFile(dir_ / "old.txt", "an earlier run's");
  WriteFile(dir_ / "mine.md", "not an output");
  fs::create_directories(dir_ / "sub.txt");  // named like an output, but no earlier file
  const std::string big(200'000, 'b');       // longer than the write buffer
  {
    OutputSet set(dir_.string());
    ASSERT_TRUE(set.Open());
    ASSERT_TRUE(set.Add("a.txt", "A"));
    ASSERT_TRUE(set.Start("big.bin"));
    for (size_t at = 0; at < big.size(); at += 1000) ASSERT_TRUE(set.Write(big.substr(at, 1000)));
    ASSERT_TRUE(set.Write(big));  // one piece larger than the buffer, straight through
    EXPECT_EQ(Snapshot().count("a.txt"), 0u) << "nothing lands before the commit";
    ASSERT_TRUE(set.Commit({"old.txt", "sub.txt", "never.txt"})) << set.Error();
  }
  const std::map<std::string, std::string> expected = {
      {"a.txt", "A"}, {"big.bin", big + big}, {"mine.md", "not an output"}, {"sub.txt", "<dir>"}};
  EXPECT_EQ(Snapshot(), expected);
}

// A name may already stand for something that must never be written through: the commit puts a
// file in its place and leaves whatever it pointed at alone.
TEST_F(OutputSetTest, ReplacesSymlinksAndFifosWithoutFollowingThem) {
  const fs::path victim = root_ / "outside" / "victim.txt";
  WriteFile(victim, "precious");
  fs::create_symlink("../outside/victim.txt", dir_ / "linked.txt");
  fs::create_symlink("../outside/created.txt", dir_ / "dangling.txt");
  ASSERT_EQ(mkfifo((dir_ / "fifo.txt").c_str(), 0644), 0);
  OutputSet set(dir_.string());
  ASSERT_TRUE(set.Open());
  for (const char* name : {"linked.txt", "dangling.txt", "fifo.txt"}) {
    ASSERT_TRUE(set.Add(name, std::string("new ") + name));
  }
  ASSERT_TRUE(set.Commit({})) << set.Error();
  const std::map<std::string, std::string> expected = {{"dangling.txt", "new dangling.txt"},
                                                       {"fifo.txt", "new fifo.txt"},
                                                       {"linked.txt", "new linked.txt"}};
  EXPECT_EQ(Snapshot(), expected);
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_FALSE(fs::exists(root_ / "outside" / "created.txt"));
}

// Each case fails on one of three files; the folder must come out as it went in.
TEST_F(OutputSetTest, AFailureLeavesTheFolderAsItWasAndSaysWhy) {
  struct FailureCase {
    std::string what;
    size_t room;  // bytes the disk takes
    bool directoryInTheWay;
    std::string failingMove;
    std::string failed;  // the file the message names, and its reason
  };
  const FailureCase kFailures[] = {
      {"a directory at b.txt", SIZE_MAX, true, "", "b.txt: Is a directory"},
      {"a full disk", 3, false, "", "b.txt: No space left on device"},
      // a.txt has moved in by then: the earlier one comes back
      {"a move that fails", SIZE_MAX, false, "b.txt", "b.txt: Input/output error"},
      // b.txt, new in the folder, goes again; the symlink at c.txt keeps no second name
      {"the last move fails", SIZE_MAX, false, "c.txt", "c.txt: Input/output error"},
  };
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteFile(dir_ / "a.txt", "old a");
    fs::create_symlink("../outside/x", dir_ / "c.txt");
    WriteFile(dir_ / "gone.txt", "old gone");
    if (c.directoryInTheWay) fs::create_directories(dir_ / "b.txt");
    const std::map<std::string, std::string> before = Snapshot();
    {
      FaultySet set(dir_.string(), c.room, c.failingMove);
      ASSERT_TRUE(set.Open());
      const bool written =
          set.Add("a.txt", "new") && set.Add("b.txt", "new b") && set.Add("c.txt", "new c");
      EXPECT_FALSE(written && set.Commit({"gone.txt"}));
      EXPECT_EQ(set.Error(), "cannot write " + (dir_ / c.failed).string());
      EXPECT_FALSE(set.Commit({})) << "a failed set stays failed";
    }
    EXPECT_EQ(Snapshot(), before) << "no file replaced or removed, no temporary file left";
  }
}

TEST_F(OutputSetTest, RefusesANameThatLeavesTheFolder) {
  for (const std::string name : {"../escape.txt", "sub/x.txt", ".."}) {
    SCOPED_TRACE(name);
    OutputSet set(dir_.string());
    ASSERT_TRUE(set.Open());
    EXPECT_FALSE(set.Add(name, "x"));
    EXPECT_EQ(set.Error(), "cannot write " + (dir_ / name).string() + ": Invalid argument");
  }
  EXPECT_TRUE(Snapshot().empty());
  EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
}

TEST_F(OutputSetTest, RefusesAFolderThatCannotBeMadeOrIsAFile) {
  WriteFile(root_ / "file", "x");
  for (const fs::path& dir : {root_ / "file", root_ / "file" / "below"}) {
    OutputSet set(dir.string());
    EXPECT_FALSE(set.Open());
    EXPECT_EQ(set.Error(),
              "cannot use " + dir.string() + " as the output directory: Not a directory");
    EXPECT_FALSE(set.Add("a.txt", "a"));
  }
  EXPECT_EQ(ReadFile(root_ / "file"), "x");
}

// Whether a process waits in flock() for the folder's lock: the kernel lists a blocked request
// with "->" before it, against the locked file's inode.
bool SomeoneWaitsForTheLock(const fs::path& dir) {
  struct stat st = {};
  if (stat(dir.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Another writer holds the folder's lock: the set waits and moves in once it is let go.
TEST_F(OutputSetTest, CommitWaitsForTheFoldersLock) {
  const int other = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  OutputSet set(dir_.string());
  ASSERT_TRUE(set.Open());
  ASSERT_TRUE(set.Add("a.txt", "a"));
  bool committed = false;
  std::thread commit([&] { committed = set.Commit({}); });
  // Until the commit waits for the lock, however slow the machine is to get there (a minute at
  // most); then nothing may have moved in.
  bool waiting = false;
  for (int ms = 0; ms < 60000 && !waiting; ++ms) {
    waiting = SomeoneWaitsForTheLock(dir_);
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(waiting) << "the commit never waited for the folder's lock";
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
  flock(other, LOCK_UN);
  close(other);
  commit.join();
  EXPECT_TRUE(committed) << set.Error();
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), "a");
}

}  // namespace
}  // namespace twosets
