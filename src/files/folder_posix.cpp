// The folder's system calls on POSIX: every name resolved against the folder's descriptor.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <random>

#include "files/folder.h"

namespace twosets {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// The handle field is intptr_t so that one struct serves both systems; here it holds nothing wider
// than an int descriptor.
int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

// A hidden name beside `name` that no other run picks.
std::string TemporaryName(std::string_view name) {
  // Static, so the generator is seeded once per process and each call draws the next number. The
  // process id is mixed in so that two processes handed the same seed value still differ.
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
  // Appended piece by piece: GCC 12 at -O3 takes `"." + std::string` for an overlapping copy.
  std::string temp = ".";
  // For the name "a.txt" and a draw of 42 the result is ".a.txt.42.tmp".
  temp.append(name);
  temp.append(".");
  temp.append(std::to_string(random() % 1'000'000'000));
  temp.append(".tmp");
  return temp;
}

}  // namespace

// The lock is given up first, as Unlock still needs the open descriptor.
Folder::~Folder() {
  Unlock();
  if (handle_ != -1) close(Descriptor(handle_));
}

std::error_code Folder::Open(const std::string& path) {
  // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor
  // out of programs started later.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  handle_ = fd;
  path_ = path;
  return {};
}

std::error_code Folder::CreateTemporary(std::string_view name, std::string& tempName,
                                        NativeFile& file) {
  // Only a taken name is worth another draw; any other error would come back on each attempt, so
  // it ends the loop at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = TemporaryName(name);
    const int fd = openat(Descriptor(handle_), tempName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.handle = fd;
      return {};
    }
    if (errno != EEXIST) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code Folder::Write(NativeFile file, std::string_view bytes) {
  // A write may take fewer bytes than asked: of 10 bytes it may take 4, and the next round offers
  // the remaining 6. EINTR means that nothing was taken, so the same bytes are offered again.
  // Empty input makes no system call.
  while (!bytes.empty()) {
    const ssize_t written = write(Descriptor(file.handle), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

std::error_code Folder::Truncate(NativeFile file, uint64_t size) {
  const int fd = Descriptor(file.handle);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return LastError();
  // ftruncate leaves the write position alone. With a file cut to 100 bytes while the position
  // stood at 130, the next write would leave 30 zero bytes between.
  if (lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) return LastError();
  return {};
}

std::error_code Folder::FlushAndClose(NativeFile& file) {
  // The first error is the one reported, so a failed fsync is not hidden by what close returns.
  std::error_code error;
  if (fsync(Descriptor(file.handle)) != 0) error = LastError();
  // A close can report a delayed write error (network file systems).
  if (close(Descriptor(file.handle)) != 0 && !error) error = LastError();
  file.handle = -1;
  return error;
}

void Folder::Close(NativeFile& file) {
  if (file.IsOpen()) close(Descriptor(file.handle));
  // Resetting the handle makes a second Close do nothing, rather than close a descriptor number
  // the system has since handed out again.
  file.handle = -1;
}

EntryKind Folder::Kind(const std::string& name) const {
  // The entry itself is examined: a symlink to a folder or a device counts as kOther, so a caller
  // may replace the link.
  struct stat status = {};
  if (fstatat(Descriptor(handle_), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return EntryKind::kMissing;
  }
  if (S_ISDIR(status.st_mode)) return EntryKind::kDirectory;
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return EntryKind::kDevice;
  return EntryKind::kOther;
}

std::error_code Folder::Replace(const std::string& from, const std::string& to) {
  // The rename is a single step: whoever opens `to` meanwhile gets either the old entry or the new
  // file, never a gap.
  if (renameat(Descriptor(handle_), from.c_str(), Descriptor(handle_), to.c_str()) != 0) {
    return LastError();
  }
  return {};
}

std::error_code Folder::PlaceNew(const std::string& from, const std::string& to) {
  const int fd = Descriptor(handle_);
#ifdef RENAME_NOREPLACE
  if (renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // These two codes say that the exclusive rename is not supported here, so the link below is
  // tried. A taken name gives EEXIST, which returns at once and compares equal to
  // std::errc::file_exists.
  if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
  // A file system without the exclusive rename: a hard link fails the same way on a taken name.
  if (linkat(fd, from.c_str(), fd, to.c_str(), 0) != 0) return LastError();
  // The file stands at `to` already, so a failure to drop its old name does not undo the success.
  unlinkat(fd, from.c_str(), 0);
  return {};
}

std::error_code Folder::Remove(const std::string& name) {
  if (unlinkat(Descriptor(handle_), name.c_str(), 0) != 0) return LastError();
  return {};
}

std::error_code Folder::KeepAside(const std::string& name, std::string& keptName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    keptName = TemporaryName(name);
    // A hard link of the entry itself: a symlink is linked, not followed.
    if (linkat(Descriptor(handle_), name.c_str(), Descriptor(handle_), keptName.c_str(), 0) == 0) {
      return {};
    }
    // EEXIST concerns the drawn keptName, so another draw can help; a missing `name` cannot be
    // helped that way.
    if (errno != EEXIST) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

void Folder::Flush() { fsync(Descriptor(handle_)); }

std::error_code Folder::Lock() {
  // flock blocks until the lock is free; a signal can interrupt the wait, which then starts over.
  while (flock(Descriptor(handle_), LOCK_EX) != 0) {
    if (errno != EINTR) return LastError();
  }
  locked_ = true;
  return {};
}

void Folder::Unlock() {
  if (locked_) flock(Descriptor(handle_), LOCK_UN);
  locked_ = false;
}

}  // namespace twosets
