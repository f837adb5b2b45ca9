// New files: the pictures folder as the user's settings name it, and a new name beside taken
// ones, never written through a symlink.
#include "files/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/folder_files.h"

namespace fs = std::filesystem;

namespace twosets {
namespace {

// Builds small home and target folders on disk, then checks which folder or file name the code
// under test settles on. The folder lookup gets its environment through a callback, so the tests
// never touch the process's own variables. The settings file has to be in place before that lookup
// runs, and the taken names before the write. The write tests then check the folder's contents as
// well as the returned path and error.
TEST(PicturesFolder, FollowsTheUsersSettingsThenPicturesThenTheCurrentFolder) {
  struct Case {
    const char* name;
    const char* userDirs;  // the settings file's text; nullptr: none
    std::vector<const char*> folders;
    bool configHomeSet;    // XDG_CONFIG_HOME names HOME/conf rather than HOME/.config
    const char* expected;  // under HOME; "." for the current folder
  };
  const Case cases[] = {
      {"the setting",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"Bilder", "Pictures"},
       false,
       "Bilder"},
      {"an absolute setting, after a comment and another folder",
       "# a comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR=\"@/Fotos\"\n",
       {"Fotos"},
       false,
       "Fotos"},
      {"the last of two settings holds",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n",
       {"Bilder", "Fotos"},
       false,
       "Fotos"},
      {"XDG_CONFIG_HOME's settings",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"Bilder"},
       true,
       "Bilder"},
      {"a setting whose folder is missing",
       "XDG_PICTURES_DIR=\"$HOME/Gone\"\n",
       {"Pictures"},
       false,
       "Pictures"},
      {"the home folder itself means none",
       "XDG_PICTURES_DIR=\"$HOME/\"\n",
       {"Pictures"},
       false,
       "Pictures"},
      {"no settings", nullptr, {"Pictures"}, false, "Pictures"},
      {"nothing", nullptr, {}, false, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = FreshDir("new_file_home");
    for (const char* folder : c.folders) fs::create_directories(home / folder);
    const fs::path config = home / (c.configHomeSet ? "conf" : ".config");
    if (c.userDirs != nullptr) {
      fs::create_directories(config);
      std::string text = c.userDirs;
      // The home path is known only at run time, so '@' marks where it goes: "@/Fotos" becomes an
      // absolute path that does not rely on $HOME being expanded.
      if (const size_t at = text.find('@'); at != std::string::npos) {
        text.replace(at, 1, home.string());
      }
      // The stream is a temporary, closed at the end of this statement, so the text is on disk
      // before PicturesFolder looks for it.
      std::ofstream(config / "user-dirs.dirs") << text;
    }
    const std::map<std::string, std::string> environment = {
        {"HOME", home.string()}, {"XDG_CONFIG_HOME", c.configHomeSet ? config.string() : ""}};
    // Answers like getenv: nullptr for a name that is not in the map. The pointers stay valid
    // because the map outlives the call.
    const std::string folder = PicturesFolder([&](const char* name) -> const char* {
      const auto found = environment.find(name);
      return found == environment.end() ? nullptr : found->second.c_str();
    });
    // The current folder is expected as a plain ".", not joined to home.
    EXPECT_EQ(folder, std::string(c.expected) == "." ? "." : (home / c.expected).string());
  }
}

// Only "$HOME/" or "$HOME" alone is the home folder, and a settings file that is a FIFO is not
// read: reading it would block for ever.
TEST(PicturesFolder, TakesNoFolderBesideHomeAndNeverBlocksOnASettingsFileThatIsNoFile) {
  const fs::path home = FreshDir("new_file_home");
  fs::create_directories(home / "Pictures");
  fs::create_directories(home / ".config");
  const fs::path beside = home.string() + "X";  // what "$HOMEX" would become
  // This folder exists, so expanding $HOME inside "$HOMEX" would find it and return it instead of
  // Pictures.
  fs::create_directories(beside / "Bilder");
  const auto lookup = [&](const char* name) -> const char* {
    // Static, so that the returned pointer still has its text after the lambda returns.
    static std::string value;
    value = home.string();
    return std::string_view(name) == "HOME" ? value.c_str() : nullptr;
  };
  std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOMEX/Bilder\"\n";
  EXPECT_EQ(PicturesFolder(lookup), (home / "Pictures").string());
  // mkfifo fails on a name that exists, so the regular file has to go first.
  fs::remove(home / ".config/user-dirs.dirs");
  ASSERT_EQ(mkfifo((home / ".config/user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(PicturesFolder(lookup), (home / "Pictures").string());
  // This folder lies next to home, not within it, so clearing home would leave it behind.
  fs::remove_all(beside);
}

TEST(WriteNewFile, TakesTheNextFreeNameAndNeverWritesThroughASymlink) {
  const fs::path dir = FreshDir("new_file_names");
  const fs::path outside = FreshDir("new_file_outside");
  std::ofstream(dir / "shot.png") << "old";
  // fs::exists follows the link and reports false here, so a check made that way would take
  // shot-2.png for free, and a plain open for writing would create victim.png outside the folder.
  fs::create_symlink(outside / "victim.png", dir / "shot-2.png");  // dangling: nothing there yet
  // shot.png and the link at shot-2.png both count as taken, which leaves shot-3.png.
  const NewFile third = WriteNewFile(dir.string(), "shot", ".png", "new");
  ASSERT_EQ(third.error, "");
  EXPECT_EQ(third.path, (dir / "shot-3.png").string());
  EXPECT_EQ(ReadFile(dir / "shot-3.png"), "new");
  EXPECT_EQ(ReadFile(dir / "shot.png"), "old");
  EXPECT_FALSE(fs::exists(outside / "victim.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "shot-2.png"));
  // Only the three names: no temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 3);
}

TEST(WriteNewFile, AFolderThatCannotBeOpenedIsNamedWithTheReason) {
  // The last part is never created, so opening the folder fails whatever the file name.
  const fs::path dir = FreshDir("new_file_missing") / "gone";
  const NewFile result = WriteNewFile(dir.string(), "shot", ".png", "bytes");
  EXPECT_EQ(result.path, "");
  // The message names the first candidate, without a number, and takes the reason's wording from
  // the system.
  EXPECT_EQ(result.error, "cannot write " + (dir / "shot.png").string() + ": " +
                              std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
}  // namespace twosets
