// The host operations every program answers: the few Win32 names the scene and the settings
// reader use. The Windows build sees the real Win32 and OpenGL headers; native builds see our
// own declarations of just these, and each program links its own answers to them.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <GL/gl.h>
#else
#include <GL/gl.h>
#include <stdint.h>

typedef int BOOL;
typedef uint32_t DWORD;
typedef int32_t LONG;

#define TRUE 1
#define FALSE 0

struct POINT {
  LONG x;
  LONG y;
};

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

DWORD GetTickCount();
BOOL GetCursorPos(POINT* point);
int ShowCursor(BOOL show);
BOOL Beep(DWORD frequency, DWORD duration);
int GetSystemMetrics(int index);
#endif
