// The one place the program learns about its platform. The Windows build sees the real
// Win32 and OpenGL headers; the native build sees our own declarations of the few Win32
// names the program uses, and its tests link a scripted stand-in for them.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <GL/gl.h>
#else
#include "host_native.h"
#endif
