// The folder's system calls on Windows: exclusive creation, MoveFileExW over the old file, and a
// named mutex per folder in place of a lock on the folder itself.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "files/folder.h"
#include "files/utf8_path.h"

namespace twosets {
namespace {

namespace fs = std::filesystem;

// The codes are Windows' own, so they need system_category for message() to give the matching
// text.
std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The wide path of name in the folder.
std::wstring In(const std::string& folder, std::string_view name) {
  // Both parts are UTF-8 and are joined as paths, then handed to the wide-character calls.
  return (Utf8Path(folder) / Utf8Path(name)).wstring();
}

// A hidden name beside `name` that no other run picks.
std::string TemporaryName(std::string_view name) {
  static std::mt19937_64 random{std::random_device{}() ^ GetCurrentProcessId()};
  // Appended piece by piece: GCC 12 at -O3 takes "." + std::string for an overlapping copy.
  std::string temporary = ".";
  temporary.append(name).append(".").append(std::to_string(random() % 1'000'000'000));
  return temporary.append(".tmp");
}

}  // namespace

Folder::~Folder() {
  // The mutex must be released before its handle is closed. handle_ stays -1 in a folder that was
  // never locked, as Open keeps only the path.
  Unlock();
  if (handle_ != -1) CloseHandle(Handle(handle_));
}

std::error_code Folder::Open(const std::string& path) {
  std::error_code error;
  // Made absolute once, so that a later change of the working directory does not move the folder.
  const fs::path absolute = fs::absolute(Utf8Path(path), error);
  if (error) return error;
  if (!fs::is_directory(absolute, error)) {
    // A clear error here means that the path was examined and is something other than a folder, so
    // a reason has to be supplied.
    return error ? error : std::make_error_code(std::errc::not_a_directory);
  }
  path_ = absolute.string();
  return {};
}

std::error_code Folder::CreateTemporary(std::string_view name, std::string& tempName,
                                        NativeFile& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = TemporaryName(name);
    // FILE_SHARE_DELETE lets the file move into place while it is still being written (a
    // session's record).
    const HANDLE handle = CreateFileW(In(path_, tempName).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW never opens an existing file, so a valid handle means that this call made the
    // file. CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
    if (handle != INVALID_HANDLE_VALUE) {
      file.handle = reinterpret_cast<intptr_t>(handle);
      return {};
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code Folder::Write(NativeFile file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 3 GiB takes
    // three rounds. Casting the full size instead would drop its high bits.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!WriteFile(Handle(file.handle), bytes.data(), chunk, &written, nullptr)) return LastError();
    bytes.remove_prefix(written);
  }
  return {};
}

std::error_code Folder::Truncate(NativeFile file, uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts at the current position, so the pointer has to move first. It then stays at
  // the new end, where the next Write continues.
  if (!SetFilePointerEx(Handle(file.handle), at, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(Handle(file.handle))) {
    return LastError();
  }
  return {};
}

std::error_code Folder::FlushAndClose(NativeFile& file) {
  // The handle is closed even after a failed flush, and the flush's error is kept over a later one
  // from the close.
  std::error_code error;
  if (!FlushFileBuffers(Handle(file.handle))) error = LastError();
  if (!CloseHandle(Handle(file.handle)) && !error) error = LastError();
  file.handle = -1;
  return error;
}

void Folder::Close(NativeFile& file) {
  if (file.IsOpen()) CloseHandle(Handle(file.handle));
  file.handle = -1;
}

EntryKind Folder::Kind(const std::string& name) const {
  // These are the attributes of the entry itself, not of a link's target. A symlink made for a
  // folder carries the directory attribute too, so it counts as kDirectory here. kDevice is not
  // returned by this implementation.
  const DWORD attributes = GetFileAttributesW(In(path_, name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kDirectory : EntryKind::kOther;
}

std::error_code Folder::Replace(const std::string& from, const std::string& to) {
  // MOVEFILE_WRITE_THROUGH holds the call back until the move has reached the disk, which matters
  // because Flush does nothing here.
  if (!MoveFileExW(In(path_, from).c_str(), In(path_, to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  return {};
}

std::error_code Folder::PlaceNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
  if (!MoveFileExW(In(path_, from).c_str(), In(path_, to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    // Both codes for a taken name become the portable file_exists, the value WriteNewFile compares
    // with to go on to its next numbered name.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return std::make_error_code(std::errc::file_exists);
    }
    return LastError();
  }
  return {};
}

std::error_code Folder::Remove(const std::string& name) {
  if (!DeleteFileW(In(path_, name).c_str())) return LastError();
  return {};
}

std::error_code Folder::KeepAside(const std::string& name, std::string& keptName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    keptName = TemporaryName(name);
    // CreateHardLinkW takes the new name first and the existing one second, the reverse of linkat.
    if (CreateHardLinkW(In(path_, keptName).c_str(), In(path_, name).c_str(), nullptr)) {
      return {};
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

void Folder::Flush() {}

std::error_code Folder::Lock() {
  // The mutex is made at the first Lock and kept for later ones; the destructor closes it.
  if (handle_ == -1) {
    // One name per folder, whatever the case or spelling of its path.
    std::wstring key = fs::weakly_canonical(Utf8Path(path_)).wstring();
    // Lower case gives "C:\Data" and "c:\data" the same key, hence the same mutex. Two folders
    // whose hashes happen to agree would merely wait for each other.
    CharLowerW(key.data());
    const std::wstring mutexName =
        L"Local\\twosets-folder-" + std::to_wstring(std::hash<std::wstring>{}(key));
    // When the name exists already, this opens that mutex, which is how processes come to share
    // it. FALSE asks for no ownership yet; the wait below takes it.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr) return LastError();
    handle_ = reinterpret_cast<intptr_t>(mutex);
  }
  const DWORD waited = WaitForSingleObject(Handle(handle_), INFINITE);
  // WAIT_ABANDONED means that the previous owner's thread ended without releasing the mutex.
  // Ownership has passed to this thread all the same, so it counts as locked.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return LastError();
  locked_ = true;
  return {};
}

void Folder::Unlock() {
  // A Windows mutex belongs to the thread that waited for it, so Unlock has to run on the thread
  // that called Lock.
  if (locked_) ReleaseMutex(Handle(handle_));
  locked_ = false;
}

}  // namespace twosets
