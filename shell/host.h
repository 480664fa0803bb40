// The one place the Windows program learns about its platform. The Windows build sees the
// real Win32 and OpenGL headers; the native build sees our own declarations of the Win32
// names the program uses, and its tests link a scripted stand-in for them.
#pragma once

#include "host_ops.h"
#ifndef _WIN32
#include "host_native.h"
#endif
