#pragma once

#include "host.h"

// Makes the borderless full-screen window with a current GL context and the fixed GL state
// the drawing relies on. Null after any failure, once its message has been shown.
HWND CreateSaverWindow(int width, int height, WNDPROC windowProcedure, HINSTANCE instance);

// Unbinds and deletes the GL context, if there is one.
void ReleaseGlContext();
