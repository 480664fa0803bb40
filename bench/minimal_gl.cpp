// The least a Windows OpenGL program does before its first frame: a window of the saver's
// default size, a double-buffered context, one cleared frame presented, then exit. Its
// start-up under Wine is the reference the saver's own start-up is measured against.
#include <windows.h>
#include <GL/gl.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  const int width = 800;
  const int height = 600;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "MinimalGl";
  if (!RegisterClassA(&windowClass)) return 2;
  HWND window = CreateWindowExA(0, "MinimalGl", "MinimalGl", WS_POPUP, 0, 0, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 3;
  HDC dc = GetDC(window);
  ShowWindow(window, showCommand);

  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  format.cDepthBits = 24;
  int formatIndex = ChoosePixelFormat(dc, &format);
  if (formatIndex == 0 || !SetPixelFormat(dc, formatIndex, &format)) return 4;
  HGLRC context = wglCreateContext(dc);
  if (context == nullptr || !wglMakeCurrent(dc, context)) return 5;

  // Whatever showing the window queued is handled first, as any message loop would.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFlush();
  SwapBuffers(dc);

  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return 0;
}
