// The X11 program's host: the record of the display and window it draws into, which the
// cursor operations, the scene's PresentFrame and the window code work on.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdint.h>

struct X11Host {
  Display* display = nullptr;
  Window window = 0;           // the window drawn into: our own or one handed to us
  int ownWindow = 0;
  int fullscreen = 0;          // our own window over the screen, ended as the Windows saver ends
  Atom protocolsAtom = 0;      // a window manager's messages to our own window
  XVisualInfo* visual = nullptr;  // the window's own visual; the GL context is made for it
  GLXContext context = nullptr;
  // A window handed over is drawn off screen and each frame copied in, so a window its owner
  // destroys under the program costs an X error, never a renderer writing into a vanished
  // window. Our own windows are drawn on directly, and so are handed-over ones where the
  // driver cannot draw off screen.
  int onWindow = 0;
  int doubleBuffered = 0;      // the visual's: frames drawn on the window are swapped in
  Pixmap pixmap = 0;
  GLXPixmap glxPixmap = 0;
  GC copyGc = nullptr;
  int framePending = 0;        // a finished frame not yet copied or swapped in
  int width = 0;               // of the window, and so of the off-screen picture
  int height = 0;
  int hideCursor = 0;          // ShowCursor(FALSE) blanks the cursor over our own full-screen window
  Cursor blankCursor = 0;
  int windowGone = 0;          // destroyed, or named by an X error
  int glxErrorBase = 0;
  int tryingOffscreen = 0;     // a driver's refusal of the off-screen picture is no news
  int namedErrors[16] = {};    // the kinds of X error already named on standard error
  int namedErrorCount = 0;
  int64_t sizeCheckedUs = 0;   // when the window was last asked its size
};

extern X11Host x11;

// x11_window.cpp: asks the window its size, for windows whose owner resizes them without
// telling us.
void CheckWindowSize();
