// New files under a name of their own, and the user's pictures folder.
#include "files/new_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/folder.h"
#ifdef _WIN32
#include "files/known_folder.h"
#endif
#include "files/utf8_path.h"

namespace twosets {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// Whether two paths name one folder as written ("/home/u/" and "/home/u/." are "/home/u").
bool SameFolder(const std::string& a, const std::string& b) {
  const auto normal = [](const std::string& path) {
    fs::path p = fs::path(path).lexically_normal();
    return p.has_filename() || !p.has_parent_path() ? p : p.parent_path();
  };
  return normal(a) == normal(b);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted "$HOME/..." or absolute path.
std::string PicturesDirIn(const std::string& file, const std::string& home) {
  // A FIFO or a device there would block the read, or never end it.
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return "";
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    const size_t closing = value.find('"', 1);
    if (value.empty() || value.front() != '"' || closing == std::string::npos) continue;
    value = value.substr(1, closing - 1);
    // $HOME alone or as the first folder: "$HOMEX/Bilder" is no path in the home folder.
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (!value.starts_with("/")) continue;
    found = value;  // the last setting holds
  }
  // A pictures folder set to the home folder itself means none.
  if (!found.empty() && SameFolder(found, home)) {
    return "";
  }
  return found;
}

std::string Shown(const std::string& folder, const std::string& name) {
  return folder == "." ? name : (Utf8Path(folder) / name).string();
}

}  // namespace

std::string PicturesFolder(const EnvironmentLookup& environment) {
#ifdef _WIN32
  // Windows names the user's folders itself; HOME and the XDG settings are not its way.
  const std::string known = KnownPicturesFolder();
  return known.empty() ? "." : known;
#endif
  const char* homeValue = environment("HOME");
  const std::string home = homeValue != nullptr ? homeValue : "";
  const char* configValue = environment("XDG_CONFIG_HOME");
  std::string config = configValue != nullptr && *configValue == '/' ? configValue : "";
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (!config.empty()) {
    const std::string pictures = PicturesDirIn(config + "/user-dirs.dirs", home);
    if (IsFolder(pictures)) return pictures;
  }
  if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
  return ".";
}

NewFile WriteNewFile(const std::string& folder, const std::string& stem, const std::string& ext,
                     std::string_view bytes) {
  NewFile result;
  const std::string first = stem + ext;
  const auto fail = [&](const std::string& name, std::error_code error) {
    result.error = "cannot write " + Shown(folder, name) + ": " + error.message();
    return result;
  };
  Folder dir;
  if (const std::error_code error = dir.Open(folder)) return fail(first, error);
  std::string tempName;
  NativeFile file;
  if (const std::error_code error = dir.CreateTemporary(first, tempName, file)) {
    return fail(first, error);
  }
  std::error_code error = Folder::Write(file, bytes);
  const std::error_code closed = Folder::FlushAndClose(file);
  if (!error) error = closed;
  if (error) {
    dir.Remove(tempName);
    return fail(first, error);
  }
  for (int n = 1; n <= 10000; ++n) {
    const std::string name = n == 1 ? first : stem + "-" + std::to_string(n) + ext;
    error = dir.PlaceNew(tempName, name);
    if (!error) {
      dir.Flush();
      result.path = Shown(folder, name);
      return result;
    }
    if (error != std::errc::file_exists) {
      dir.Remove(tempName);
      return fail(name, error);
    }
  }
  dir.Remove(tempName);
  return fail(first, std::make_error_code(std::errc::file_exists));
}

}  // namespace twosets
