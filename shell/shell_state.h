// The handles the Windows shell holds for the whole run, and the settings it read.
#pragma once

#include "host.h"
#include "settings.h"

struct ShellState {
  HANDLE singleInstanceMutex = nullptr;
  char* programDirectory = nullptr;  // ends with a backslash; every data file is opened from it
  HWND saverWindow = nullptr;
  HDC saverDc = nullptr;
  HGLRC saverGlContext = nullptr;
};

extern ShellState shell;
