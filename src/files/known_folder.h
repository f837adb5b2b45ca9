// The user's folder for pictures as Windows' shell names it.
#pragma once
#include <string>

namespace twosets {

// The user's Pictures folder (the shell's known folder, wherever the user moved it), or where
// that does not exist, the Documents folder; in UTF-8. "" when neither exists. Windows only.
std::string KnownPicturesFolder();

}  // namespace twosets
