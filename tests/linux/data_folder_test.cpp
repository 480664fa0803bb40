#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linux/data_folder.h"
#include "test_files.h"

namespace {

// A scratch tree to lay a program and its pictures out in, as a build or an install has them.
class DataFolder : public ::testing::Test {
 protected:
  // Makes the folders of `path` (relative to the scratch tree) and an empty file there.
  std::string Put(const std::string& path) {
    std::filesystem::path full = std::filesystem::path(root) / path;
    std::filesystem::create_directories(full.parent_path());
    WriteFile(full.string(), "");
    return full.string();
  }
  std::string Found(const std::string& programPath) {
    char* folder = DefaultDataFolder(programPath.c_str());
    std::string result = folder ? folder : "(null)";
    free(folder);
    return result;
  }
  ScratchDirectory scratch;
  // Resolved, since the installed layout's answer is.
  std::string root = std::filesystem::canonical(scratch.path).string();
};

// Each layout: where the program is, which folders of the tree hold a picture, and the
// folder it reads (relative to the scratch tree).
TEST_F(DataFolder, FoundFromTheProgramsOwnPath) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<const char*> pictures;
    const char* found;
  } cases[] = {
      {"a build tree: beside the program", "build/linux/mirvane", {"build/linux"}, "build/linux/"},
      {"installed under /usr", "usr/libexec/xscreensaver/mirvane", {"usr/share/mirvane"}, "usr/share/mirvane/"},
      {"installed under /usr/local", "usr/local/libexec/xscreensaver/mirvane", {"usr/local/share/mirvane"},
       "usr/local/share/mirvane/"},
      {"installed under a prefix with a space", "opt/my saver/libexec/xscreensaver/mirvane",
       {"opt/my saver/share/mirvane"}, "opt/my saver/share/mirvane/"},
      {"in bin under /usr", "usr/bin/mirvane-wayland", {"usr/share/mirvane"}, "usr/share/mirvane/"},
      {"in bin under ~/.local", "home/me/.local/bin/mirvane-wayland", {"home/me/.local/share/mirvane"},
       "home/me/.local/share/mirvane/"},
      {"in bin under a prefix with a space", "opt/my saver/bin/mirvane-wayland", {"opt/my saver/share/mirvane"},
       "opt/my saver/share/mirvane/"},
      // Only a folder named bin is one level below the prefix.
      {"in a folder named bin2", "srv/games/bin2/mirvane-wayland", {"srv/games/share/mirvane"},
       "srv/games/bin2/../../share/mirvane/"},
      {"pictures beside the program win over an installed folder", "usr/libexec/xscreensaver/mirvane",
       {"usr/libexec/xscreensaver", "usr/share/mirvane"}, "usr/libexec/xscreensaver/"},
      // With neither, the installed folder is named as it would be, so a missing picture's
      // message shows where it was looked for.
      {"no pictures anywhere", "usr/libexec/xscreensaver/mirvane", {},
       "usr/libexec/xscreensaver/../../share/mirvane/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root + "/tree");
    std::string program = Put(std::string("tree/") + c.program);
    for (const char* folder : c.pictures) Put(std::string("tree/") + folder + "/background.bmp");
    EXPECT_EQ(Found(program), root + "/tree/" + c.found);
  }
}

// The scratch tree is the current folder.
TEST_F(DataFolder, RelativeProgramPaths) {
  Put("bin/mirvane");
  Put("bin/background.bmp");
  EXPECT_EQ(Found("bin/mirvane"), "bin/");
  Put("background.bmp");
  EXPECT_EQ(Found("mirvane"), "./");
}

TEST(FolderWithSlash, AddsOneSlashOnlyWhereMissing) {
  for (auto [given, expected] : {std::pair{"pictures", "pictures/"}, std::pair{"pictures/", "pictures/"},
                                 std::pair{"/", "/"}, std::pair{"a b", "a b/"}}) {
    char* folder = FolderWithSlash(given);
    EXPECT_STREQ(folder, expected);
    free(folder);
  }
}

}  // namespace
