#pragma once

#include "host.h"

// Turns a key press, a request to close the window (Alt+F4), or the window being destroyed
// into the end of the run; everything but the key press and the close request gets the
// default handling, with its own four arguments.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The directory part of a command line that starts with the program's path, quoted or
// not, ending with a backslash; an empty string when the path holds no backslash, so that
// data files are opened from the current directory. Null only when memory runs out.
char* ProgramDirectoryFrom(const char* commandLine);
