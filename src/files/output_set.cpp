// The all-or-nothing set: written files wait under temporary names until every one is whole.
#include "files/output_set.h"

#include <algorithm>
#include <filesystem>

namespace twosets {
namespace {

// Writes go out in pieces of this size, so that a long file streams through little memory.
constexpr size_t kBufferBytes = size_t{1} << 16;

}  // namespace

OutputSet::OutputSet(std::string dir) : dir_(std::move(dir)) {}

OutputSet::~OutputSet() {
  Folder::Close(current_);
  if (committed_) return;
  for (const Pending& file : files_) folder_.Remove(file.tempName);
}

std::string OutputSet::Shown(const std::string& name) const {
  return (std::filesystem::path(dir_) / name).string();
}

bool OutputSet::Fail(std::string_view verb, const std::string& name, std::error_code error) {
  if (error_.empty()) {
    error_ = "cannot " + std::string(verb) + " " + (name.empty() ? dir_ : Shown(name)) + ": " +
             error.message();
  }
  return false;
}

bool OutputSet::Open() {
  std::error_code created;
  std::filesystem::create_directories(dir_, created);
  std::error_code error = folder_.Open(dir_);
  if (error) {
    // A folder that could not be made says why; one in the way of a file says that.
    if (created && error == std::errc::no_such_file_or_directory) error = created;
    error_ = "cannot use " + dir_ + " as the output directory: " + error.message();
    return false;
  }
  opened_ = true;
  return true;
}

std::error_code OutputSet::WriteBytes(NativeFile file, std::string_view bytes) {
  return Folder::Write(file, bytes);
}

bool OutputSet::FlushBuffer() {
  if (buffer_.empty()) return true;
  const std::error_code error = WriteBytes(current_, buffer_);
  buffer_.clear();
  return error ? Fail("write", files_.back().name, error) : true;
}

bool OutputSet::FinishCurrent() {
  if (!current_.IsOpen()) return true;
  if (!FlushBuffer()) return false;
  const std::error_code error = Folder::FlushAndClose(current_);
  return error ? Fail("write", files_.back().name, error) : true;
}

bool OutputSet::Start(const std::string& name) {
  if (!error_.empty() || !opened_ || committed_ || !FinishCurrent()) return false;
  // A name is one entry of the folder, never a way out of it.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos) {
    return Fail("write", name, std::make_error_code(std::errc::invalid_argument));
  }
  Pending file{name, {}};
  const std::error_code error = folder_.CreateTemporary(name, file.tempName, current_);
  if (error) return Fail("write", name, error);
  files_.push_back(std::move(file));
  return true;
}

bool OutputSet::Write(std::string_view bytes) {
  if (!error_.empty() || !current_.IsOpen()) return false;
  if (buffer_.size() + bytes.size() < kBufferBytes) {
    buffer_.append(bytes);
    return true;
  }
  if (!FlushBuffer()) return false;
  if (bytes.size() < kBufferBytes) {
    buffer_.append(bytes);
    return true;
  }
  const std::error_code error = WriteBytes(current_, bytes);
  return error ? Fail("write", files_.back().name, error) : true;
}

std::error_code OutputSet::ReplaceFile(const std::string& from, const std::string& to) {
  return folder_.Replace(from, to);
}

bool OutputSet::Commit(const std::vector<std::string>& unproduced) {
  if (!error_.empty() || !opened_ || committed_ || !FinishCurrent()) return false;
  if (const std::error_code error = folder_.Lock()) return Fail("lock", "", error);
  // What a folder in the way would stop is checked before anything moves.
  for (const Pending& file : files_) {
    if (folder_.Kind(file.name) == EntryKind::kDirectory) {
      return Fail("write", file.name, std::make_error_code(std::errc::is_a_directory));
    }
  }
  // Each earlier file keeps a second name until the set is in, so that a failure on the way can
  // put it back; it stays at its own name meanwhile, for readers that take no lock.
  struct Earlier {
    std::string name;
    std::string keptName;  // empty where the file system keeps no second name
  };
  std::vector<Earlier> earlier;
  auto keep = [&](const std::string& name) {
    Earlier entry{name, {}};
    if (folder_.KeepAside(name, entry.keptName)) entry.keptName.clear();
    earlier.push_back(std::move(entry));
  };
  for (const Pending& file : files_) {
    if (folder_.Kind(file.name) != EntryKind::kMissing) keep(file.name);
  }
  std::vector<std::string> removing;
  for (const std::string& name : unproduced) {
    // A folder of that name holds no earlier output: it is left alone.
    const EntryKind kind = folder_.Kind(name);
    if (kind == EntryKind::kMissing || kind == EntryKind::kDirectory) continue;
    keep(name);
    removing.push_back(name);
  }
  std::error_code error;
  std::string failed;
  size_t moved = 0;
  for (; moved < files_.size(); ++moved) {
    error = ReplaceFile(files_[moved].tempName, files_[moved].name);
    if (error) break;
  }
  const bool writing = static_cast<bool>(error);
  if (error) failed = files_[moved].name;
  for (size_t i = 0; !error && i < removing.size(); ++i) {
    error = folder_.Remove(removing[i]);
    if (error) failed = removing[i];
  }
  if (error) {
    // Back as it was: the files moved in give way to the earlier ones, or go where there were
    // none. The rest are still temporary files, which the destructor removes.
    for (size_t i = 0; i < moved; ++i) {
      const auto was = std::find_if(earlier.begin(), earlier.end(),
                                    [&](const Earlier& e) { return e.name == files_[i].name; });
      if (was == earlier.end()) folder_.Remove(files_[i].name);
    }
    for (const Earlier& entry : earlier) {
      if (entry.keptName.empty()) continue;
      folder_.Replace(entry.keptName, entry.name);
      // Where the entry never left its name, the move did nothing: the second name still goes.
      folder_.Remove(entry.keptName);
    }
    files_.erase(files_.begin(), files_.begin() + static_cast<ptrdiff_t>(moved));
    return Fail(writing ? "write" : "remove", failed, error);
  }
  committed_ = true;
  for (const Earlier& entry : earlier) {
    if (!entry.keptName.empty()) folder_.Remove(entry.keptName);
  }
  folder_.Flush();
  folder_.Unlock();
  return true;
}

}  // namespace twosets
