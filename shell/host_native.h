// The rest of the Win32 types, constants and operations the Windows program uses, declared
// for its native build beside host_ops.h. Values are Win32's own; the layouts hold only the
// fields the program touches.
#pragma once

#include "host_ops.h"

typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint16_t ATOM;
typedef unsigned int UINT;
// Pointer-sized, so that an address or a handle fits in a message argument on a 64-bit build too.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;

#define WINAPI
#define CALLBACK

// Each handle points to a struct that is declared but not defined here, so no code can look inside
// one, and the compiler rejects an HDC passed where an HWND is due.
struct HandleTag;
typedef HandleTag* HANDLE;
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef struct HGLRC__* HGLRC;
typedef struct HINSTANCE__* HINSTANCE;
typedef struct HICON__* HICON;
// Shares HICON's struct, as in Win32, so the two convert freely.
typedef struct HICON__* HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HMENU__* HMENU;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// dmFields names the fields that count: RunSaver sets the width and height bits, 0x00180000
// together.
struct DEVMODEA {
  WORD dmSize;
  DWORD dmFields;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
};

// With so few fields its sizeof is 12 here, against Win32's 40, so callers give the size as a
// number.
struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cDepthBits;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// CreateMutexA still returns a handle when the name is taken; only this error, read straight
// afterwards, tells a second instance.
#define ERROR_ALREADY_EXISTS 183
#define MB_OK 0x0u
#define MB_YESNO 0x4u
#define MB_SYSTEMMODAL 0x1000u
#define IDYES 6
#define IDNO 7
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_BADMODE (-2)
#define CDS_FULLSCREEN 0x4u
#define CS_OWNDC 0x0020u
#define WS_POPUP 0x80000000u
#define SW_SHOWNORMAL 1
// A marker, not a window: -1 is widened to pointer size before the cast, so every bit is set.
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
// A small number in a pointer's place; it must not be read as a string.
#define IDI_WINLOGO ((LPCSTR)(uintptr_t)32517)
#define IDC_ARROW ((LPCSTR)(uintptr_t)32512)
#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_TYPE_RGBA 0
// Without it a message would stay in the queue and be seen again on the next turn.
#define PM_REMOVE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_KEYDOWN 0x0100u
#define WM_CHAR 0x0102u
// A key pressed with Alt arrives as this, not as WM_KEYDOWN, so SaverWindowProc leaves it to the
// default handling.
#define WM_SYSKEYDOWN 0x0104u
#define WM_LBUTTONDOWN 0x0201u

LPSTR GetCommandLineA();
HANDLE CreateMutexA(void* attributes, BOOL initialOwner, LPCSTR name);
DWORD GetLastError();
// A null mode with zero flags goes back to the stored display mode.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
ATOM RegisterClassA(const WNDCLASSA* windowClass);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
BOOL ShowWindow(HWND window, int showCommand);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* description);
HGLRC wglCreateContext(HDC dc);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
BOOL SwapBuffers(HDC dc);
// Returns at once, and is true for WM_QUIT as well, so the loop must test for that message itself.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLineTail,
                   int showCommand);
