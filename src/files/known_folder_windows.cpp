// The shell's known folders: Pictures, else Documents.
#include <windows.h>
// After windows.h, as they use its types.
#include <knownfolders.h>
#include <shlobj.h>

#include "files/known_folder.h"

namespace twosets {
namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  result.pop_back();  // the terminating zero
  return result;
}

// The known folder's path when the shell knows it and it is a folder that exists.
std::string ExistingKnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::string found;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      found = Utf8(path);
    }
  }
  CoTaskMemFree(path);  // set even when the call fails
  return found;
}

}  // namespace

std::string KnownPicturesFolder() {
  std::string folder = ExistingKnownFolder(FOLDERID_Pictures);
  if (folder.empty()) folder = ExistingKnownFolder(FOLDERID_Documents);
  return folder;
}

}  // namespace twosets
