#include "settings.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_ops.h"

Settings settings;

char* JoinFolderFile(const char* folder, const char* fileName) {
  size_t folderLength = strlen(folder);
  size_t nameLength = strlen(fileName);
  char* path = static_cast<char*>(malloc(folderLength + nameLength + 1));
  if (path == nullptr) return nullptr;
  memcpy(path, folder, folderLength);
  memcpy(path + folderLength, fileName, nameLength + 1);
  return path;
}

// atoi's reading (leading blanks, a sign, digits, nothing else), but a number too large for
// an int saturates instead of being undefined.
static int LineToInt(const char* line) {
  long value = strtol(line, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// One line of the file: a line longer than the buffer is read in pieces, each piece taken
// as a line of its own. A line the file no longer has keeps the field as it was.
static void ReadField(FILE* file, int* field, int screenMetric) {
  char line[256];
  if (fgets(line, sizeof line, file) == nullptr) return;
  if (screenMetric >= 0 && line[0] == '-') {
    *field = GetSystemMetrics(screenMetric);
  } else {
    *field = LineToInt(line);
  }
}

void ReadSettings() {
  char* path = DataFilePath("Mirvane.ini");
  FILE* file = path ? fopen(path, "rt") : nullptr;
  free(path);
  if (file == nullptr) {
    Beep(0, 0);
    return;
  }
  ReadField(file, &settings.screenWidth, SM_CXSCREEN);
  ReadField(file, &settings.screenHeight, SM_CYSCREEN);
  ReadField(file, &settings.backdropSize, -1);
  ReadField(file, &settings.overlaySize, -1);
  ReadField(file, &settings.walkerSize, -1);
  ReadField(file, &settings.walkerCount, -1);
  ReadField(file, &settings.stripCount, -1);
  fclose(file);
}
