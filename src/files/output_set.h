// A set of files written into one folder all or nothing: each to a temporary file of its own,
// then all moved into place together under the folder's lock.
#pragma once
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/folder.h"

namespace twosets {

class OutputSet {
 public:
  // dir is the folder as messages name it; it is created with its parents when missing.
  explicit OutputSet(std::string dir);
  // Removes the temporary files of a set that was not committed: the folder stays as it was.
  virtual ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Each returns false once anything has failed; Error() then names the file and the reason.
  bool Open();
  // Begins the next file of the set, named by one entry of the folder (no '/' or '\\'); the
  // bytes follow through Write.
  bool Start(const std::string& name);
  bool Write(std::string_view bytes);
  bool Add(const std::string& name, std::string_view bytes) { return Start(name) && Write(bytes); }
  // Moves every file into place and removes each of `unproduced` that the folder holds (unless it
  // is a folder), under the folder's lock. A name in the way that no file can replace (a folder)
  // fails the whole set before anything is moved; a move or removal that fails on the way puts
  // back what was there.
  bool Commit(const std::vector<std::string>& unproduced);
  const std::string& Error() const { return error_; }

 protected:
  // Where every byte goes, and how a file moves into place; a test puts failing ones in their
  // place.
  virtual std::error_code WriteBytes(NativeFile file, std::string_view bytes);
  virtual std::error_code ReplaceFile(const std::string& from, const std::string& to);

 private:
  struct Pending {
    std::string name;
    std::string tempName;
  };
  bool Fail(std::string_view verb, const std::string& name, std::error_code error);
  bool FlushBuffer();
  bool FinishCurrent();
  std::string Shown(const std::string& name) const;

  std::string dir_;
  Folder folder_;
  std::vector<Pending> files_;
  NativeFile current_;
  std::string buffer_;
  std::string error_;
  bool opened_ = false;
  bool committed_ = false;
};

}  // namespace twosets
