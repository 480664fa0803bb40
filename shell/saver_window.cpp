/*
 * Builds the saver's window and GL context, shows finished frames and gives the context back.
 * CreateSaverWindow goes step by step, each step needing the one before: class, window, device
 * context, pixel format, GL context, fixed state. It keeps the GL context in shell but only
 * returns the window; RunSaver must store that and its device context before the scene starts,
 * because PresentFrame swaps shell.saverDc.
 */
#include "saver_window.h"

#include <string.h>

#include "gl_state.h"
#include "scene/scene_host.h"
#include "shell_state.h"

static const char kLowColourQuestion[] =
    "Your display does not seem to be set to handle 16-bit or higher display.  This game will "
    "probably look like crap without it.  Do you still wish to run it?";

// Returns null so that a failing step can show its message and leave in one statement.
static HWND Fail(const char* text, UINT style) {
  MessageBoxA(nullptr, text, "Error", style);
  return nullptr;
}

HWND CreateSaverWindow(int width, int height, WNDPROC windowProcedure, HINSTANCE instance) {
  WNDCLASSA windowClass;
  memset(&windowClass, 0, sizeof windowClass);
  // The window keeps one device context for life, so RunSaver's later GetDC gets the one whose
  // pixel format is set here.
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "Mirvane";
  if (!RegisterClassA(&windowClass)) return Fail("Fail on RegisterClass()", MB_OK);

  HWND window = CreateWindowExA(0, "Mirvane", "Mirvane", WS_POPUP, 0, 0, width, height, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return Fail("Fail on CreateWindow()", MB_OK);

  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR format;
  memset(&format, 0, sizeof format);
  format.nSize = 40;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 16;
  // ChoosePixelFormat looks for the nearest format, not an exact match, so these are wishes;
  // DescribePixelFormat then overwrites them with what was really given.
  format.cDepthBits = 100;
  int formatIndex = ChoosePixelFormat(dc, &format);
  if (formatIndex == 0) return Fail("Fail on ChoosePixelFormat()", MB_SYSTEMMODAL);
  if (!SetPixelFormat(dc, formatIndex, &format)) return Fail("Fail on SetPixelFormat()", MB_SYSTEMMODAL);
  if (DescribePixelFormat(dc, formatIndex, 40, &format) == 0) {
    return Fail("Fail on DescribePixelFormat()", MB_SYSTEMMODAL);
  }
  // The question appears only below 16 colour bits, and only No stops the start.
  if (format.cColorBits < 16 &&
      MessageBoxA(nullptr, kLowColourQuestion, "Hey you", MB_SYSTEMMODAL | MB_YESNO) == IDNO) {
    return nullptr;
  }

  shell.saverGlContext = wglCreateContext(dc);
  if (shell.saverGlContext == nullptr) {
    ReleaseDC(window, dc);
    return Fail("Fail on wglCreateContext()", MB_SYSTEMMODAL);
  }
  if (!wglMakeCurrent(dc, shell.saverGlContext)) {
    ReleaseDC(window, dc);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(shell.saverGlContext);
    shell.saverGlContext = nullptr;
    return Fail("Fail on wglCreateContext()", MB_SYSTEMMODAL);
  }

  SetFixedGlState(width, height);
  return window;
}

void PresentFrame() { SwapBuffers(shell.saverDc); }

void ReleaseGlContext() {
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(shell.saverGlContext);
  // Cleared so that a later call cannot pass on a deleted handle.
  shell.saverGlContext = nullptr;
}
