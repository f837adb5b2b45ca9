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

  // Creates the file at path holding first: a new file under a temporary name in its folder,
  // written, then moved over whatever stood at the name (a symlink is replaced, never followed),
  // except a folder or a device file, which stay. A failure leaves what was there. Returns "" or
  // the reason, as "cannot write PATH: reason".
  std::string Create(const std::string& path, std::string_view first = {});
  // Hands the bytes (whole lines) to the system at once, so they outlast the program; false on
  // failure, with the reason in Error(): the file is then cut back to the appends before, whole,
  // and closed.
  bool Append(std::string_view bytes);
  // The same from a signal handler, at the program's abrupt end: no memory, no message.
  void AppendAtEnd(std::string_view bytes) const;
  // Makes what was written durable and closes the file.
  bool Close();
  const std::string& Error() const { return error_; }
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  std::string path_;
  NativeFile file_;
  uint64_t size_ = 0;  // the bytes of the whole appends so far
  std::string error_;
};

}  // namespace twosets
