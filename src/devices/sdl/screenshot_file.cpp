// The screenshot file: the replay's PNG of a screen, under a new name in the pictures folder.
#include "devices/sdl/screenshot_file.h"

#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "files/indexed_png.h"
#include "files/new_file.h"
#include "platform/video_memory.h"

namespace twosets {

namespace {

std::string Save(std::span<const uint8_t> screen, std::ostream& err) {
  const IndexedImage image{kScreenWidth,
                           kScreenHeight,
                           {screen.begin(), screen.end()},
                           {kPalette.begin(), kPalette.end()}};
  std::string bytes;
  std::string error;
  const auto say = [&err](const std::string& said) {
    err << "twosets: " << said << std::endl;
    return said;
  };
  if (!EncodeIndexedPng(image, bytes, error)) return say("cannot save the screen: " + error);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stem[32];
  std::strftime(stem, sizeof stem, "twosets-%Y%m%d-%H%M%S", &local);
  const std::string folder = PicturesFolder([](const char* name) { return std::getenv(name); });
  const NewFile saved = WriteNewFile(folder, stem, ".png", bytes);
  return say(saved.error.empty() ? "screen saved to " + saved.path
                                 : "cannot save the screen: " + saved.error);
}

}  // namespace

std::string SaveScreenshotFile(std::span<const uint8_t> screen, std::ostream& err) {
  try {
    return Save(screen, err);
  } catch (const std::bad_alloc&) {
    // The picture and its encoding need about a megabyte; the session goes on without it.
    err << "twosets: cannot save the screen: out of memory" << std::endl;
    return {};
  }
}

}  // namespace twosets
