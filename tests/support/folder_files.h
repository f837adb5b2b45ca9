// Files and folders for tests that write them: whole-file reads and writes, a fresh folder per
// test, and a folder's entries as the tests compare them.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace twosets {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The folders FreshDir made, removed when the test program ends, so that runs leave nothing in
// the temporary folder.
class FreshDirs {
 public:
  FreshDirs() = default;
  FreshDirs(const FreshDirs&) = delete;
  FreshDirs& operator=(const FreshDirs&) = delete;
  ~FreshDirs() {
    for (const auto& dir : dirs_) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }
  void Add(const std::filesystem::path& dir) { dirs_.push_back(dir); }

 private:
  std::vector<std::filesystem::path> dirs_;
};

// An empty folder of this process's own under the test's temporary folder.
inline std::filesystem::path FreshDir(const std::string& name) {
  static FreshDirs made;
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / (std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  made.Add(dir);
  return dir;
}

// Every entry of a folder with what it is: a file's bytes, "<dir>", "<fifo>" or "-> target".
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else if (entry.is_fifo()) {
      entries[name] = "<fifo>";
    } else {
      entries[name] = ReadFile(entry.path());
    }
  }
  return entries;
}

}  // namespace twosets
