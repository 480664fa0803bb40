/*
 * Lets the program's own Win32 and WGL calls link against functions that log themselves, answer
 * from the script in `fake` and keep what they learn there. Registering the class stores the
 * window procedure, creating the window stores the size, and queued messages then come back to
 * that procedure through PeekMessageA and DispatchMessageA. With `realGl` set, the WGL calls also
 * drive an EGL pbuffer held in `gl`, and each swap copies its pixels into `fake.frame`. State is
 * global, so a test calls ResetFake before writing its script, and the window must exist before
 * the context that takes its size.
 */
#include "fake_host.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stdarg.h>
#include <stdio.h>

#include "heap_count.h"

FakeHost fake;

// Made-up non-null values: they are only compared or passed around, never dereferenced.
static HWND const kWindow = reinterpret_cast<HWND>(0x1001);
static HDC const kDc = reinterpret_cast<HDC>(0x2001);
static HGLRC const kContext = reinterpret_cast<HGLRC>(0x3001);
static HANDLE const kMutex = reinterpret_cast<HANDLE>(0x4001);

// Win32's values for what only the fake's default handling needs.
static const UINT kWmSysCommand = 0x0112;
static const WPARAM kScClose = 0xF060;
static const WPARAM kVkF4 = 0x73;
static const LPARAM kAltHeld = 1 << 29;  // a key message's context code

// The real off-screen context behind kContext when the script asks for real drawing.
struct OffscreenGl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
};
// Kept outside FakeHost because display and config outlive ResetFake; only surface and context
// belong to one run.
static OffscreenGl gl;
static DWORD lastError = 0;

static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Entries are cut at 511 characters, which matters when a test compares long text.
static void Log(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  UncountedHeap systemsOwn;
  fake.calls.push_back(line);
}

// Logs only whether a handle was null, so expected lines don't depend on handle values.
static const char* Name(const void* handle) { return handle ? "handle" : "null"; }

// A window the default handling has destroyed is named so in the log.
static const char* WindowName(HWND window) {
  return window == kWindow && fake.windowDestroyed ? "destroyed window" : Name(window);
}

// `gl.display` is set last, so a failure at any step leaves it unset and the next call tries again
// from the start.
static bool OpenOffscreenDisplay() {
  if (gl.display != EGL_NO_DISPLAY) return true;
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return false;
  // The surfaceless platform needs no display server, so tests can draw on a headless machine.
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                               EGL_DEPTH_SIZE, 24, EGL_NONE};
  EGLint found = 0;
  // eglChooseConfig can succeed with no match, hence the separate check of `found`.
  if (!eglChooseConfig(display, attributes, &gl.config, 1, &found) || found == 0) return false;
  // EGL creates OpenGL ES contexts unless desktop OpenGL is bound first.
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  gl.display = display;
  return true;
}

static void EndOffscreenContext() {
  if (gl.context == EGL_NO_CONTEXT) return;
  // Unbinding comes first because EGL puts off destroying a context or surface that is still
  // current.
  eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(gl.display, gl.context);
  eglDestroySurface(gl.display, gl.surface);
  // Clearing this turns later calls here into no-ops and tells SwapBuffers there is nothing to
  // read.
  gl.context = EGL_NO_CONTEXT;
  gl.surface = EGL_NO_SURFACE;
}

void ResetFake() {
  EndOffscreenContext();
  fake = FakeHost();
  lastError = 0;
}

// lParam comes to 0x203E0001; its bit 29 is the one DefWindowProcA tests before it starts closing
// the window.
void QueueAltF4() { QueueMessage(WM_SYSKEYDOWN, kVkF4, kAltHeld | 0x003E0001); }

void QueueMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = kWindow;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  UncountedHeap systemsOwn;
  fake.queue.push_back(m);
}

// Matching by prefix lets "wglMakeCurrent(handle, null)" also find the entry that ends in a live
// texture count. An empty prefix matches the first entry.
int CallIndex(const std::string& prefix) {
  for (size_t i = 0; i < fake.calls.size(); ++i) {
    if (fake.calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

int CallCount(const std::string& prefix) {
  int count = 0;
  for (const std::string& call : fake.calls) count += call.compare(0, prefix.size(), prefix) == 0;
  return count;
}

// Points into the script's own string, so assigning `commandLine` or calling ResetFake may
// invalidate it.
LPSTR GetCommandLineA() { return &fake.commandLine[0]; }

HANDLE CreateMutexA(void* attributes, BOOL initialOwner, LPCSTR name) {
  Log("CreateMutexA(%s, %d, \"%s\")", Name(attributes), initialOwner, name);
  // The handle is valid even when another instance is played, so the caller can tell only from
  // GetLastError.
  lastError = fake.mutexLastError;
  return kMutex;
}

DWORD GetLastError() { return lastError; }

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  // A null mode restores the default display mode; it succeeds whatever `displayResult` says, so a
  // scripted failure hits only the switch to a new mode.
  if (mode == nullptr) {
    Log("ChangeDisplaySettingsA(null, %u)", flags);
    return DISP_CHANGE_SUCCESSFUL;
  }
  Log("ChangeDisplaySettingsA(%ux%u, fields 0x%x, size %u, %u)", mode->dmPelsWidth,
      mode->dmPelsHeight, mode->dmFields, mode->dmSize, flags);
  return fake.displayResult;
}

int GetSystemMetrics(int index) {
  Log("GetSystemMetrics(%d)", index);
  return index == SM_CXSCREEN ? fake.screenWidth : index == SM_CYSCREEN ? fake.screenHeight : 0;
}

BOOL Beep(DWORD frequency, DWORD duration) {
  Log("Beep(%u, %u)", frequency, duration);
  return TRUE;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  Log("MessageBoxA(%s, \"%s\", \"%s\", 0x%x)", Name(owner), text, caption, style);
  // The low four bits choose the buttons, so icon flags don't matter: 0x24 & 0xF is 4, MB_YESNO.
  return (style & 0xF) == MB_YESNO ? fake.yesNoAnswer : 1;
}

ATOM RegisterClassA(const WNDCLASSA* c) {
  Log("RegisterClassA(style 0x%x, %s, extra %d %d, icon %s, cursor %s, brush %s, menu %s, \"%s\")",
      c->style, c->lpfnWndProc ? "proc" : "null", c->cbClsExtra, c->cbWndExtra, Name(c->hIcon),
      Name(c->hCursor), Name(c->hbrBackground), Name(c->lpszMenuName), c->lpszClassName);
  if (fake.registerClassFails) return 0;
  fake.windowProcedure = c->lpfnWndProc;
  return 1;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE, void* param) {
  Log("CreateWindowExA(0x%x, \"%s\", \"%s\", 0x%x, %d, %d, %d, %d, %s, %s, %s)", exStyle,
      className, title, style, x, y, width, height, Name(parent), Name(menu), Name(param));
  if (fake.createWindowFails) return nullptr;
  fake.windowWidth = width;
  fake.windowHeight = height;
  return kWindow;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // The name is an integer resource id carried in a pointer; printing it as a string would read a
  // bad address.
  Log("LoadIconA(%u)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
  return reinterpret_cast<HICON>(0x5001);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  Log("LoadCursorA(%u)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
  return reinterpret_cast<HCURSOR>(0x5002);
}

HDC GetDC(HWND window) {
  Log("GetDC(%s)", Name(window));
  return window ? kDc : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
  Log("ReleaseDC(%s, %s)", WindowName(window), Name(dc));
  return window && dc;
}

BOOL ShowWindow(HWND window, int showCommand) {
  Log("ShowWindow(%s, %d)", Name(window), showCommand);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Log("SetWindowPos(%s, %s, %d, %d, %d, %d, %u)", Name(window),
      insertAfter == HWND_TOPMOST ? "topmost" : Name(insertAfter), x, y, width, height, flags);
  return TRUE;
}

int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* r) {
  Log("ChoosePixelFormat(size %u, version %u, flags 0x%x, type %u, colour %u, depth %u)", r->nSize,
      r->nVersion, r->dwFlags, r->iPixelType, r->cColorBits, r->cDepthBits);
  return fake.chosenFormat;
}

BOOL SetPixelFormat(HDC, int format, const PIXELFORMATDESCRIPTOR*) {
  Log("SetPixelFormat(%d)", format);
  return !fake.setPixelFormatFails;
}

int DescribePixelFormat(HDC, int format, UINT bytes, PIXELFORMATDESCRIPTOR* description) {
  Log("DescribePixelFormat(%d, %u)", format, bytes);
  if (fake.describeFails) return 0;
  // Only the two depths are filled in; the caller's other fields stay as they were.
  description->cColorBits = static_cast<BYTE>(fake.formatColourBits);
  description->cDepthBits = 32;
  return 1;
}

HGLRC wglCreateContext(HDC dc) {
  Log("wglCreateContext(%s)", Name(dc));
  if (fake.createContextFails) return nullptr;
  if (fake.realGl) {
    if (!OpenOffscreenDisplay()) {
      // Printed because the null returned here looks just like a scripted `createContextFails`.
      fprintf(stderr, "fake host: no off-screen OpenGL\n");
      return nullptr;
    }
    const EGLint size[] = {EGL_WIDTH, fake.windowWidth, EGL_HEIGHT, fake.windowHeight, EGL_NONE};
    gl.surface = eglCreatePbufferSurface(gl.display, gl.config, size);
    gl.context = eglCreateContext(gl.display, gl.config, EGL_NO_CONTEXT, nullptr);
  }
  return kContext;
}

// Whether GL texture names 1 to 16 are still alive: textures deleted before the context
// is unbound leave none.
static int LiveTextures() {
  int live = 0;
  for (GLuint name = 1; name <= 16; ++name) live += glIsTexture(name) == GL_TRUE;
  return live;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  // Handled before the general case because glIsTexture needs a current context: textures are
  // counted, then it is unbound.
  if (context == nullptr && gl.context != EGL_NO_CONTEXT) {
    Log("wglMakeCurrent(%s, null) live textures %d", Name(dc), LiveTextures());
    eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return TRUE;
  }
  Log("wglMakeCurrent(%s, %s)", Name(dc), Name(context));
  // The scripted failure applies to binding only; releasing the context still succeeds.
  if (context != nullptr && fake.makeCurrentFails) return FALSE;
  if (context != nullptr && gl.context != EGL_NO_CONTEXT) {
    return eglMakeCurrent(gl.display, gl.surface, gl.surface, gl.context);
  }
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  Log("wglDeleteContext(%s)", Name(context));
  if (context != nullptr) EndOffscreenContext();
  return context != nullptr;
}

// The frame is captured before `onSwap` runs, so the callback can inspect the picture just
// presented. The pbuffer itself is not swapped, so later drawing lands on the same pixels.
BOOL SwapBuffers(HDC dc) {
  Log("SwapBuffers(%s)", Name(dc));
  ++fake.swaps;
  if (gl.context != EGL_NO_CONTEXT) {
    // Four bytes a pixel: 1280 x 720 takes 3,686,400. Rows are multiples of four bytes, so GL's
    // default pack alignment adds no padding.
    fake.frame.resize(static_cast<size_t>(fake.windowWidth) * fake.windowHeight * 4);
    glReadPixels(0, 0, fake.windowWidth, fake.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, fake.frame.data());
  }
  if (fake.onSwap) fake.onSwap(fake.swaps);
  // `runaway` makes this post a single WM_QUIT, though swaps may go on until the program reads it.
  if (fake.swaps >= fake.maxSwaps && !fake.runaway) {
    fake.runaway = true;
    PostQuitMessage(0);
  }
  return TRUE;
}

BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT remove) {
  // An empty queue is not logged, so an idle loop doesn't flood the log.
  if (fake.queue.empty()) return FALSE;
  *message = fake.queue.front();
  if (remove & PM_REMOVE) fake.queue.pop_front();
  Log("PeekMessageA -> 0x%x", message->message);
  return TRUE;
}

// Like Windows, a key press also brings its character message.
BOOL TranslateMessage(const MSG* message) {
  Log("TranslateMessage(0x%x)", message->message);
  if (message->message != WM_KEYDOWN) return FALSE;
  // Goes behind messages already waiting, and carries the key code unchanged, with no keyboard
  // layout applied.
  QueueMessage(WM_CHAR, message->wParam, message->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
  Log("DispatchMessageA(0x%x)", message->message);
  if (fake.windowProcedure == nullptr) return 0;
  return fake.windowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

// Windows' default handling of what closes a window: Alt+F4 becomes the system command
// SC_CLOSE, which becomes WM_CLOSE, which destroys the window; each is sent to the window
// procedure in turn, and destroying the window sends it WM_DESTROY.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log("DefWindowProcA(0x%lx, 0x%x, 0x%lx, 0x%lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)),
      message, static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
  if (fake.windowProcedure == nullptr) return 0;
  if (message == WM_SYSKEYDOWN && wParam == kVkF4 && (lParam & kAltHeld)) {
    // The chain goes on only if the window procedure passes each message back here; one that
    // handles the system command itself stops the close.
    fake.windowProcedure(window, kWmSysCommand, kScClose, 0);
  } else if (message == kWmSysCommand && (wParam & 0xFFF0) == kScClose) {
    fake.windowProcedure(window, WM_CLOSE, 0, 0);
  } else if (message == WM_CLOSE) {
    Log("DestroyWindow(%s)", WindowName(window));
    // Set before WM_DESTROY is sent, so a ReleaseDC made while handling it is logged with
    // "destroyed window".
    fake.windowDestroyed = true;
    fake.windowProcedure(window, WM_DESTROY, 0, 0);
  }
  return 0;
}

void PostQuitMessage(int exitCode) {
  Log("PostQuitMessage(%d)", exitCode);
  // Queued last, so messages already waiting are delivered before the loop sees the quit.
  QueueMessage(WM_QUIT, static_cast<WPARAM>(exitCode));
}

BOOL GetCursorPos(POINT* point) {
  Log("GetCursorPos");
  // On failure `point` is left untouched.
  if (!fake.cursorReadable) return FALSE;
  *point = fake.cursor;
  return TRUE;
}

int ShowCursor(BOOL show) {
  Log("ShowCursor(%d)", show);
  // As in Windows this is a counter, not a switch: hiding once from 0 gives -1, and two hides need
  // two shows.
  fake.cursorShowCount += show ? 1 : -1;
  return fake.cursorShowCount;
}

DWORD GetTickCount() {
  // Returns the time before the step: with `ticksPerRead` at 16, reads give 1000, 1016, 1032. At
  // the default 0 the clock stands still unless the test moves it.
  DWORD now = fake.ticks;
  fake.ticks += fake.ticksPerRead;
  return now;
}
