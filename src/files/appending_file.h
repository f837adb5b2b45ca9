// A file written as it goes: a session's record, which a crash must not take away.
#pragma once
#include <string>
#include <string_view>

#include "files/folder.h"

namespace twosets {

class AppendingFile {
 public:
  AppendingFile() = default;
  ~AppendingFile();
  AppendingFile(const AppendingFile&) = delete;
  AppendingFile& operator=(const AppendingFile&) = delete;

  // Creates the file at path, empty: a new file under a temporary name in its folder, moved over
  // whatever stood at the name (a symlink is replaced, never followed), except a folder or a
  // device file, which stay. Returns "" or the reason, as "cannot write PATH: reason".
  std::string Create(const std::string& path);
  // Hands the bytes to the system at once, so they outlast the program; false on failure, with
  // the reason in Error().
  bool Append(std::string_view bytes);
  // Makes what was written durable and closes the file.
  bool Close();
  const std::string& Error() const { return error_; }
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  std::string path_;
  NativeFile file_;
  std::string error_;
};

}  // namespace twosets
