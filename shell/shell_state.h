// The handles the shell holds for the whole run, and the settings it read.
#pragma once

#include "host.h"

struct ShellState {
  HANDLE singleInstanceMutex = nullptr;
  char* programDirectory = nullptr;  // ends with a backslash; every data file is opened from it
  HWND saverWindow = nullptr;
  HDC saverDc = nullptr;
  HGLRC saverGlContext = nullptr;
};

struct Settings {
  int screenWidth = 800;
  int screenHeight = 600;
  int backdropSize = 256;
  int overlaySize = 256;
  int walkerSize = 32;
  int walkerCount = 20;
  int stripCount = 72;
};

extern ShellState shell;
extern Settings settings;
