#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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

TEST_F(DataFolder, BuildTreeHasThePicturesBesideTheProgram) {
  std::string program = Put("build/linux/mirvane");
  Put("build/linux/background.bmp");
  EXPECT_EQ(Found(program), root + "/build/linux/");
}

TEST_F(DataFolder, InstalledProgramReadsShareMirvaneOfItsPrefix) {
  for (const char* prefix : {"usr", "usr/local", "opt/my saver"}) {
    SCOPED_TRACE(prefix);
    std::string program = Put(std::string(prefix) + "/libexec/xscreensaver/mirvane");
    Put(std::string(prefix) + "/share/mirvane/background.bmp");
    EXPECT_EQ(Found(program), root + "/" + prefix + "/share/mirvane/");
  }
}

TEST_F(DataFolder, ProgramInBinReadsShareMirvaneOfItsPrefix) {
  for (const char* prefix : {"usr", "home/me/.local", "opt/my saver"}) {
    SCOPED_TRACE(prefix);
    std::string program = Put(std::string(prefix) + "/bin/mirvane-wayland");
    Put(std::string(prefix) + "/share/mirvane/background.bmp");
    EXPECT_EQ(Found(program), root + "/" + prefix + "/share/mirvane/");
  }
  // Only a folder named bin is one level below the prefix.
  std::string program = Put("srv/games/bin2/mirvane-wayland");
  Put("srv/games/share/mirvane/background.bmp");
  EXPECT_EQ(Found(program), root + "/srv/games/bin2/../../share/mirvane/");
}

TEST_F(DataFolder, PicturesBesideTheProgramWinOverAnInstalledFolder) {
  std::string program = Put("usr/libexec/xscreensaver/mirvane");
  Put("usr/libexec/xscreensaver/background.bmp");
  Put("usr/share/mirvane/background.bmp");
  EXPECT_EQ(Found(program), root + "/usr/libexec/xscreensaver/");
}

// With neither, the installed folder is named as it would be, so a missing picture's
// message shows where it was looked for.
TEST_F(DataFolder, NoPicturesAnywhereNamesTheInstalledFolder) {
  std::string program = Put("usr/libexec/xscreensaver/mirvane");
  EXPECT_EQ(Found(program), root + "/usr/libexec/xscreensaver/../../share/mirvane/");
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
