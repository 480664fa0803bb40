#pragma once

#include "host.h"

// Turns a key press, or the window being destroyed, into the end of the run; everything
// gets the default handling but the key press.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The directory part of a command line that starts with the program's path, quoted or
// not, ending with a backslash; an empty string when the path holds no backslash, so that
// data files are opened from the current directory. Null only when memory runs out.
char* ProgramDirectoryFrom(const char* commandLine);
