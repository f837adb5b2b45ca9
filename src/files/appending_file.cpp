// The appending file: created new and moved into place at once, then written line by line.
#include "files/appending_file.h"

#include <filesystem>
#include <system_error>

namespace twosets {
namespace {

namespace fs = std::filesystem;

}  // namespace

AppendingFile::~AppendingFile() { Close(); }

std::string AppendingFile::Create(const std::string& path, std::string_view first) {
  path_ = path;
  const fs::path p(path);
  const std::string name = p.filename().string();
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  const auto fail = [&](std::error_code error) {
    error_ = "cannot write " + path + ": " + error.message();
    return error_;
  };
  if (name.empty() || name == "." || name == "..") {
    return fail(std::make_error_code(std::errc::is_a_directory));
  }
  Folder folder;  // needed only to place the file
  if (const std::error_code error = folder.Open(dir)) return fail(error);
  const EntryKind kind = folder.Kind(name);
  if (kind == EntryKind::kDirectory) return fail(std::make_error_code(std::errc::is_a_directory));
  // A device stays what it is: the recording would replace it with a file (the system's null
  // device too, for a program run as root).
  if (kind == EntryKind::kDevice) {
    error_ = "cannot write " + path + ": it is a device file, which a recording never replaces";
    return error_;
  }
  std::string tempName;
  if (const std::error_code error = folder.CreateTemporary(name, tempName, file_)) {
    return fail(error);
  }
  std::error_code error = Folder::Write(file_, first);
  if (!error) error = folder.Replace(tempName, name);
  if (error) {
    Folder::Close(file_);
    folder.Remove(tempName);
    return fail(error);
  }
  size_ = first.size();
  folder.Flush();
  return "";
}

bool AppendingFile::Append(std::string_view bytes) {
  if (!file_.IsOpen()) return false;
  if (const std::error_code error = Folder::Write(file_, bytes)) {
    error_ = "cannot write " + path_ + ": " + error.message();
    // Part of the bytes may be in: the file keeps only whole lines, so that it replays.
    Folder::Truncate(file_, size_);
    Folder::Close(file_);
    return false;
  }
  size_ += bytes.size();
  return true;
}

void AppendingFile::AppendAtEnd(std::string_view bytes) const {
  if (file_.IsOpen()) Folder::Write(file_, bytes);
}

bool AppendingFile::Close() {
  if (!file_.IsOpen()) return true;
  if (const std::error_code error = Folder::FlushAndClose(file_)) {
    error_ = "cannot write " + path_ + ": " + error.message();
    return false;
  }
  return true;
}

}  // namespace twosets
