/*
 * Gives the tests a private directory, plain input files and a fresh program state.
 * ScratchDirectory changes the working directory of the whole process, and the other helpers write
 * relative to it, so it must exist before they are called. WriteRunFiles builds on WriteFile,
 * RunPath and BmpBytes to lay out everything a saver run reads.
 */
#include "test_files.h"

#include "fake_host.h"
#include "scene/scene_state.h"
#include "scene/scene_pictures.h"
#include "shell/shell_state.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

const char kRunDirectory[] = "run\\";

ScratchDirectory::ScratchDirectory() {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/mirvane-test-XXXXXX";
  path = mkdtemp(pattern);
  previous = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

ScratchDirectory::~ScratchDirectory() {
  // Steps out first, so the process is not left in a removed directory.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

static void PutLittleEndian(std::string& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string BmpBytes(int size, const std::function<unsigned(int x, int y)>& colourAt) {
  // Rows are written without padding. A size of 4 gives 12-byte rows, which already end on the
  // four-byte boundary BMP requires, and 48 pixel bytes in all.
  unsigned pixelBytes = static_cast<unsigned>(size * size * 3);
  std::string out = "BM";
  PutLittleEndian(out, 54 + pixelBytes, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<unsigned>(size), 4);
  PutLittleEndian(out, static_cast<unsigned>(size), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, pixelBytes, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);  // palette colours
  PutLittleEndian(out, 0, 4);  // important colours
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      unsigned rgb = colourAt(x, y);
      // BMP stores blue first, then green and red.
      out.push_back(static_cast<char>(rgb & 0xFF));
      out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
      out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
    }
  }
  return out;
}

std::string RunPath(const std::string& fileName) { return kRunDirectory + fileName; }

void WriteRunFiles(const std::string& settingsText, int pictureSize) {
  WriteFile(RunPath("Mirvane.ini"), settingsText);
  for (const char* name : kScenePictures) {
    WriteFile(RunPath(name), BmpBytes(pictureSize, [](int, int) { return 0x808080u; }));
  }
}

void ResetProgramState() {
  ResetFake();
  // Must come before the assignment below, which overwrites the only pointer to the string;
  // freeing null does nothing.
  free(shell.programDirectory);
  shell = ShellState();
  settings = Settings();
  scene = SceneState();
}
