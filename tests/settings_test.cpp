/*
 * Checks how ReadSettings turns the lines of Mirvane.ini into the global settings record. Each
 * test starts from ResetProgramState with shell.programDirectory pointing into a scratch
 * directory, writes the file there or leaves it out, calls ReadSettings, then compares settings
 * and the fake host's call log. The directory must be set before the call, because that is where
 * ReadSettings looks for the file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include "fake_host.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "test_files.h"

namespace {

struct SettingsCase {
  const char* name;
  std::string fileText;
  Settings expected;
};

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    shell.programDirectory = strdup(kRunDirectory);
  }
  ScratchDirectory scratch;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST_F(SettingsFile, MissingFileBeepsOnceAndKeepsDefaults) {
  ReadSettings();
  EXPECT_EQ(fake.calls, std::vector<std::string>{"Beep(0, 0)"});
  Settings defaults;
  EXPECT_EQ(0, memcmp(&settings, &defaults, sizeof defaults));
}

TEST_F(SettingsFile, ReadsEachLineAsTheFileHasIt) {
  // The two long-line cases turn on pieces of 255 characters. 251 spaces and "1234" fill one piece
  // exactly, so the line end left over reads as a line of its own and gives 0, and 99 lands in the
  // third field.
  const SettingsCase cases[] = {
      {"plain", "1024\n768\n128\n64\n16\n5\n10\n", {1024, 768, 128, 64, 16, 5, 10}},
      {"dashes take the desktop size", "-\n-\n256\n256\n32\n20\n72\n", {1024, 768, 256, 256, 32, 20, 72}},
      {"dash only as first character", " -\n -7\n-3\n", {0, -7, -3, 256, 32, 20, 72}},
      {"text after the number is ignored", "1024x768\n600 pixels\n", {1024, 600, 256, 256, 32, 20, 72}},
      {"letters give zero", "wide\nhigh\nbig\n", {0, 0, 0, 256, 32, 20, 72}},
      {"values are stored unchecked", "0\n0\n0\n-256\n100000\n-3\n0\n", {0, 0, 0, -256, 100000, -3, 0}},
      {"short file keeps the missing lines' defaults", "1024\n768\n", {1024, 768, 256, 256, 32, 20, 72}},
      {"last line without a line end", "640\n480\n64\n64\n8\n2\n3", {640, 480, 64, 64, 8, 2, 3}},
      {"empty file keeps every default", "", {800, 600, 256, 256, 32, 20, 72}},
      {"lines after the seventh are not read", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", {1, 2, 3, 4, 5, 6, 7}},
      {"windows line ends", "1024\r\n768\r\n-\r\n", {1024, 768, 0, 256, 32, 20, 72}},
      {"a 255-character line leaves its line end as a further line",
       Repeat(' ', 251) + "1234\n" + "99\n", {1234, 0, 99, 256, 32, 20, 72}},
      {"a longer line is read in pieces that shift later values",
       Repeat(' ', 250) + "12345" + "678\n" + "5\n", {12345, 678, 5, 256, 32, 20, 72}},
      {"numbers too large for an int saturate", Repeat('9', 40) + "\n1\n-" + Repeat('9', 40) + "\n",
       {2147483647, 1, -2147483647 - 1, 256, 32, 20, 72}},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the defaults, so a value read for an earlier case cannot pass for one
    // that a short file left alone.
    settings = Settings();
    fake.calls.clear();
    WriteFile(RunPath("Mirvane.ini"), c.fileText);
    ReadSettings();
    EXPECT_EQ(settings.screenWidth, c.expected.screenWidth);
    EXPECT_EQ(settings.screenHeight, c.expected.screenHeight);
    EXPECT_EQ(settings.backdropSize, c.expected.backdropSize);
    EXPECT_EQ(settings.overlaySize, c.expected.overlaySize);
    EXPECT_EQ(settings.walkerSize, c.expected.walkerSize);
    EXPECT_EQ(settings.walkerCount, c.expected.walkerCount);
    EXPECT_EQ(settings.stripCount, c.expected.stripCount);
    EXPECT_EQ(CallCount("Beep"), 0);
  }
}

TEST_F(SettingsFile, DashesAskTheScreenForWidthAndHeightOnly) {
  WriteFile(RunPath("Mirvane.ini"), "-\n-\n-\n");
  ReadSettings();
  // The whole log is compared, so the third dash must make no call; it is parsed as a number and
  // gives 0.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"GetSystemMetrics(0)", "GetSystemMetrics(1)"}));
  EXPECT_EQ(settings.backdropSize, 0);
}

TEST_F(SettingsFile, ADirectoryLongerThanAnyFixedBufferStillFindsTheFile) {
  // Two names of 200 characters, because file systems commonly cap a single name at 255; joined
  // they pass Windows' MAX_PATH of 260.
  std::string nested = Repeat('d', 200) + "/" + Repeat('e', 200);
  std::filesystem::create_directories(nested);
  // SetUp's copy is heap memory held by shell, so it is freed before the pointer is replaced.
  free(shell.programDirectory);
  shell.programDirectory = strdup((nested + "/x\\").c_str());
  WriteFile(nested + "/x\\Mirvane.ini", "1234\n");
  ReadSettings();
  EXPECT_EQ(settings.screenWidth, 1234);
}

}  // namespace
