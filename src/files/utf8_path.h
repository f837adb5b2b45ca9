// Paths held as UTF-8 strings, as std::filesystem paths.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace twosets {

// The path that UTF-8 text names. On Windows libstdc++ reads a plain char string in the C
// locale, byte by byte, so a folder such as a user's own Pictures, named in UTF-8, would turn into
// another; its string() is UTF-8 again.
inline std::filesystem::path Utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace twosets
