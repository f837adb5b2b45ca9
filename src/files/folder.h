// The system calls under written files: a folder opened once, files created inside it, renames,
// removals and the folder's lock, with a POSIX and a Windows implementation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace twosets {

// A file open for writing; the handle is the system's own (a descriptor, or a Windows HANDLE).
struct NativeFile {
  intptr_t handle = -1;
  bool IsOpen() const { return handle != -1; }
};

// kDevice: a character or block device file.
enum class EntryKind : uint8_t { kMissing, kDirectory, kDevice, kOther };

// A folder held open, so that names inside it cannot be redirected through a symlink on the way.
// Names are single path components; nothing here ever follows a symlink at a name.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens an existing folder.
  std::error_code Open(const std::string& path);
  // Creates a new file for `name` under a name of its own that nothing else uses (never an
  // existing file, never through a symlink); tempName receives that name.
  std::error_code CreateTemporary(std::string_view name, std::string& tempName, NativeFile& file);
  static std::error_code Write(NativeFile file, std::string_view bytes);
  // Cuts the file back to its first `size` bytes, the end where later writes go.
  static std::error_code Truncate(NativeFile file, uint64_t size);
  // Makes the bytes durable and closes the file (also when the flush fails).
  static std::error_code FlushAndClose(NativeFile& file);
  static void Close(NativeFile& file);
  EntryKind Kind(const std::string& name) const;
  // Moves `from` over `to`; whatever `to` was (a file, a symlink, a FIFO) is replaced, not opened.
  std::error_code Replace(const std::string& from, const std::string& to);
  // Moves `from` to `to` only when nothing stands at `to` (file_exists otherwise): a new name
  // that no other writer takes at the same moment.
  std::error_code PlaceNew(const std::string& from, const std::string& to);
  std::error_code Remove(const std::string& name);
  // Gives the entry at `name` a second name of its own, keptName, so that it can be put back.
  std::error_code KeepAside(const std::string& name, std::string& keptName);
  // Makes the folder's new entries durable, where the system allows.
  void Flush();
  // Waits until no other process holds the folder's lock, then holds it until Unlock.
  std::error_code Lock();
  void Unlock();

 private:
  intptr_t handle_ = -1;  // the folder's descriptor; on Windows the lock's mutex
  std::string path_;
  bool locked_ = false;
};

}  // namespace twosets
