// Files that are only ever added, never replaced: screenshots under a name of their own, and the
// user's pictures folder they go to.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace twosets {

// Reads an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The folder for the user's pictures: XDG_PICTURES_DIR as $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs) sets it, when that folder exists; else ~/Pictures when it exists;
// else the current folder, ".". On Windows: the shell's Pictures folder, else Documents
// (KnownPicturesFolder), else ".".
std::string PicturesFolder(const EnvironmentLookup& environment);

struct NewFile {
  std::string path;   // where the bytes are, when error is empty
  std::string error;  // "cannot write PATH: reason"
};

// Writes bytes as a new file stem + ext in folder, or stem-2 + ext, stem-3 + ext... when the name
// is taken: through a temporary file, never over an existing file, never through a symlink.
NewFile WriteNewFile(const std::string& folder, const std::string& stem, const std::string& ext,
                     std::string_view bytes);

}  // namespace twosets
