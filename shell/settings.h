#pragma once

// The seven numbers of "Mirvane.ini", read once and only read afterwards.
struct Settings {
  int screenWidth = 800;
  int screenHeight = 600;
  int backdropSize = 256;
  int overlaySize = 256;
  int walkerSize = 32;
  int walkerCount = 20;
  int stripCount = 72;
};

extern Settings settings;

// Reads "Mirvane.ini" from the program directory into `settings`; beeps and keeps the
// defaults when the file cannot be opened.
void ReadSettings();

// Joins a folder, ending in its separator, and a bare file name into a new heap string, or
// null when memory runs out. The caller frees it.
char* JoinFolderFile(const char* folder, const char* fileName);

// The path of one of the program's data files: its data folder joined with `fileName`. Each
// program defines it over its own folder.
char* DataFilePath(const char* fileName);
