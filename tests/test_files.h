// Small files the tests write into a scratch directory of their own.
#pragma once

#include <functional>
#include <string>

// Makes a fresh empty directory, enters it, and leaves it (removed) when the test ends.
struct ScratchDirectory {
  ScratchDirectory();
  ~ScratchDirectory();
  std::string path;
  std::string previous;
};

void WriteFile(const std::string& path, const std::string& bytes);

// A size x size 24-bit picture with its 54-byte header; colourAt(x, y) gives 0xRRGGBB with
// y = 0 the bottom row.
std::string BmpBytes(int size, const std::function<unsigned(int x, int y)>& colourAt);

// The program directory the tests run in: a relative one, since a '/' in the command line
// would decide the saver's mode. "run\" names files with a literal backslash, which the
// native file system takes as part of the name.
extern const char kRunDirectory[];
std::string RunPath(const std::string& fileName);

// Writes the settings file and six plain pictures (size `pictureSize`) into kRunDirectory.
void WriteRunFiles(const std::string& settingsText, int pictureSize = 4);

// Puts the program's own records (shell handles, settings, scene) and the fake host back
// as a new process would find them.
void ResetProgramState();
